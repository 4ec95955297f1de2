/*
 * Builds the tooltip text of a test by appending one indented line per non-empty field value,
 * first for the test, then for its animal when the context finds one.
 */
#include "reports/ui/TestTipText.h"

#include "animals/Animal.h"
#include "core/AppCore.h"
#include "experiment/InfosTest.h"

#include "LangIds.h"

wxString TestTipText(const CInfosTest& test, const CInfosTestContext& context)
{
    const CFieldArray& fields = context.GetFields();
    // A test without a title of its own gets the one the context formats.
    const wxString title = test.m_Title.empty() ? context.FormatTestTitle(test) : test.m_Title;
    wxString text = FormatLang(IDS_TEST_TITLE_FMT, title);
    for (const auto& value : test.m_Fields)
    {
        // Null values and empty texts add no line.
        const wxString line = value ? value->GetText(true, false, fields, {}) : wxString();
        if (!line.empty())
            text += "\r\n  " + line;
    }
    if (const CAnimal* animal = context.FindAnimal(test.m_IdAnimal))
    {
        text += "\r\n\r\n" + FormatLang(IDS_ANIMAL_NAME_FMT, animal->m_Name);
        // The context's field list drives this loop, so the animal's lines follow that list's
        // order.
        for (const auto& field : fields)
        {
            const tFieldContent* value =
                field ? context.FindAnimalFieldContent(animal->m_Id, field->m_Id) : nullptr;
            const wxString line = value ? value->GetText(true, false, fields, {}) : wxString();
            if (!line.empty())
                text += "\r\n  " + line;
        }
    }
    return text;
}
