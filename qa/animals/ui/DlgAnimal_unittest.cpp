/*
 * Tests the dialog that creates or edits an animal. Each test opens it on the fixture's
 * experiment, changes its controls as a user would, then calls TransferDataFromWindow, which
 * checks the input and stores it. The outcome is compared in three places that must agree: the
 * rows read back with SQL, the animals in memory, and the message boxes recorded in m_ui. A
 * refused or failed store must leave both the row and the animal in memory as they were.
 */
#include "animals/ui/DlgAnimal.h"

#include "controls/MyEdit.h"
#include "controls/MyPropertyGridProperty.h"
#include "controls/RangeSlider.h"
#include "controls/ReadOnlyCB.h"
#include "core/AppMessages.h"
#include "platform/AppMessage.h"

#include "ExperimentFixture.h"
#include "controls/Screenshot.h"

#include <wx/propgrid/manager.h>
#include <wx/textctrl.h>

namespace
{

class AnimalDialog : public ExperimentUiTest
{
protected:
    // Without an animal the dialog is for a new one. It is shown but not run modally, so the test
    // keeps control and calls the handlers itself; the returned pointer owns it.
    std::unique_ptr<CDlgAnimal> Open(CAnimal* animal = nullptr)
    {
        auto dlg = std::make_unique<CDlgAnimal>(nullptr, m_experiment, animal);
        dlg->Show();
        return dlg;
    }
    static wxTextCtrl* Edit(CDlgAnimal& dlg, int id) { return Child<wxTextCtrl>(&dlg, id); }
    // Grid properties are named after the field's id, such as "field5". A field that is not in the
    // grid gives null.
    static wxPGProperty* Property(CDlgAnimal& dlg, int idField)
    {
        return dlg.GetGrid()->GetPropertyByName(wxString::Format("field%d", idField));
    }
    // The grid as the user leaves it: the value put and the grid told.
    static void ChangeProperty(CDlgAnimal& dlg, int idField, const wxVariant& value)
    {
        dlg.GetGrid()->GetGrid()->ChangePropertyValue(Property(dlg, idField), value);
    }
    // The handler is called explicitly after the selection, so that the custom edits are shown or
    // hidden before a test looks at them.
    static void SelectSize(CDlgAnimal& dlg, int data)
    {
        dlg.SelectData(dlg.GetSizeCombo(), data);
        dlg.OnSelChangeSize();
    }
};

TEST_F(AnimalDialog, NewAnimalStartsOnTheFirstProtocolAndIsAddedOnlyOnceStored)
{
    auto dlg = Open();
    EXPECT_EQ("", Edit(*dlg, CDlgAnimal::IDC_NAME)->GetValue());
    EXPECT_EQ(3, dlg->GetSelectedData(dlg->GetProtocolCombo()));
    EXPECT_EQ(-1, dlg->GetSelectedData(dlg->GetArenaCombo()));
    EXPECT_EQ(CDlgAnimal::kExperimentSize, dlg->GetSelectedData(dlg->GetSizeCombo()));

    struct Case
    {
        const char* name;
        const char* box;
    };
    const Case refused[] = {
        {"", "Please enter the name of the animal."},
        {"Rex", "An animal named 'Rex' already exists.\nPlease enter another name."},
    };
    for (const Case& c : refused)
    {
        // Emptied for each case, so that the comparison below sees only the box of this attempt.
        m_ui.Clear();
        Edit(*dlg, CDlgAnimal::IDC_NAME)->SetValue(c.name);
        EXPECT_FALSE(dlg->TransferDataFromWindow()) << c.name;
        EXPECT_EQ(std::vector<wxString>{c.box}, BoxTexts()) << c.name;
        EXPECT_EQ("Error", m_ui.Boxes().front().caption);
    }
    // Neither opening the dialog nor the two refusals added an animal.
    EXPECT_EQ(2u, m_experiment.Animals().size());

    m_ui.Clear();
    // Names differ by their case.
    Edit(*dlg, CDlgAnimal::IDC_NAME)->SetValue("rex");
    // The apostrophes must come back unchanged from the database.
    Edit(*dlg, CDlgAnimal::IDC_NOTES)->SetValue("o'brien's");
    dlg->SelectData(dlg->GetProtocolCombo(), 3);
    // Changing the protocol refills the arenas and selects the main one, so the arena has to be
    // chosen after this call.
    dlg->OnSelChangeProtocol();
    dlg->SelectData(dlg->GetArenaCombo(), 1);
    ASSERT_TRUE(dlg->TransferDataFromWindow());
    EXPECT_TRUE(m_ui.Boxes().empty());
    // The default arena text ends with protocol 3 and arena 1, as selected above.
    EXPECT_EQ((std::vector<wxString>{"3|rex|o'brien's|Exp|0,3,1"}),
              Query("select Id, Name, Notes, AnimalSize, DefaultArena from Animals where Name='rex'"));
    ASSERT_EQ(3u, m_experiment.Animals().size());
    EXPECT_EQ(3, m_experiment.Animals().back()->m_Id);
    EXPECT_EQ(3, dlg->GetCopy().m_Id);
    EXPECT_EQ((std::vector<Posted>{{kMsgRefreshPanes, 2, 3}}), m_Posted);
}

// In the longer stored texts the third number is the class, -1 for a custom size, and the last two
// are the bounds: typing 30 and 90 gives "0|1|-1|20|60|30|90". The experiment's size is stored as
// the word Exp alone.
TEST_F(AnimalDialog, SizesAreStoredAsChosen)
{
    struct Case
    {
        const char* what;
        int entry;
        int min;
        int max;
        const char* stored;
        int classReadBack;
    };
    const Case cases[] = {
        {"the experiment's", CDlgAnimal::kExperimentSize, 0, 0, "Exp", 6},
        {"a class", 4, 0, 0, "0|1|4|55|125|80|240", 4},
        // Kept as typed; read back, bounds that do not increase give the default range.
        {"custom, not increasing", CDlgAnimal::kCustomSize, 60, 50, "0|1|-1|43|36|60|50", 6},
        {"custom", CDlgAnimal::kCustomSize, 30, 90, "0|1|-1|20|60|30|90", -1},
    };
    // Every case edits animal 2 again, starting from the size the previous case stored.
    for (const Case& c : cases)
    {
        auto dlg = Open(m_experiment.FindAnimal(2));
        SelectSize(*dlg, c.entry);
        const bool custom = c.entry == CDlgAnimal::kCustomSize;
        EXPECT_EQ(custom, Child<CMyEdit>(dlg.get(), CAnimalSizeControls::IDC_MIN)->IsShown()) << c.what;
        EXPECT_EQ(!custom, Child<wxWindow>(dlg.get(), CAnimalSizeControls::IDC_RANGE_TEXT)->IsShown())
            << c.what;
        if (custom)
        {
            Child<CMyEdit>(dlg.get(), CAnimalSizeControls::IDC_MIN)->SetIntValue(c.min);
            Child<CMyEdit>(dlg.get(), CAnimalSizeControls::IDC_MAX)->SetIntValue(c.max);
        }
        ASSERT_TRUE(dlg->TransferDataFromWindow()) << c.what;
        EXPECT_EQ(std::vector<wxString>{c.stored}, Query("select AnimalSize from Animals where Id=2"))
            << c.what;
        // Parsed into a new animal, so the class can only come from the stored text.
        CAnimal read;
        read.ParseSize(c.stored, 0, 0);
        EXPECT_EQ(c.classReadBack, read.m_Size.m_Class) << c.what;
        EXPECT_EQ(wxString(c.stored), m_experiment.FindAnimal(2)->FormatSize()) << c.what;
    }
}

TEST_F(AnimalDialog, SpinsPushAndPullTheOtherBound)
{
    auto dlg = Open(m_experiment.FindAnimal(2));
    SelectSize(*dlg, CDlgAnimal::kCustomSize);
    auto* min = Child<CMyEdit>(dlg.get(), CAnimalSizeControls::IDC_MIN);
    auto* max = Child<CMyEdit>(dlg.get(), CAnimalSizeControls::IDC_MAX);
    EXPECT_EQ(30, min->GetIntValue());
    EXPECT_EQ(70, max->GetIntValue());
    struct Step
    {
        bool isMin;
        int delta;
        int low;
        int high;
    };
    // The steps build on each other, from 30 and 70. 30+45 is 75, above 70, so Max follows to 75;
    // 75-50 is 25, so Min follows down to 25. 25-40 would be -15 and stops at 0, and 25+700 stops
    // at 600.
    const Step steps[] = {
        {true, 45, 75, 75},   // Min past Max pushes Max
        {false, -50, 25, 25}, // Max below Min pulls Min
        {true, -40, 0, 25},   // held at the slider's minimum
        {false, 700, 0, 600}, // and at its maximum
    };
    for (const Step& s : steps)
    {
        dlg->MoveRangeBound(s.isMin, s.delta);
        EXPECT_EQ(s.low, min->GetIntValue());
        EXPECT_EQ(s.high, max->GetIntValue());
        // The slider's zone has to follow the edits at each step.
        auto* range = Child<CRangeSlider>(dlg.get(), CAnimalSizeControls::IDC_RANGE);
        EXPECT_EQ(s.low, range->m_Zones.front().nLowValue);
        EXPECT_EQ(s.high, range->m_Zones.front().nHighValue);
    }
    // A drag on the slider reaches the edits through the slider's message.
    auto* range = Child<CRangeSlider>(dlg.get(), CAnimalSizeControls::IDC_RANGE);
    range->m_Zones.front().nLowValue = 40;
    range->m_Zones.front().nHighValue = 120;
    // The message carries only the low value, 40, yet Max must become 120. Both bounds are
    // therefore set on the slider's zone before it is sent.
    platform::SendAppMessage(range->GetParent(), WM_RANGESLIDER_MOVED, CAnimalSizeControls::IDC_RANGE, 40);
    EXPECT_EQ(40, min->GetIntValue());
    EXPECT_EQ(120, max->GetIntValue());
}

TEST_F(AnimalDialog, FieldValuesEditedInTheGridAreStored)
{
    auto dlg = Open(m_experiment.FindAnimal(1));
    EXPECT_EQ("Weight ( g )", Property(*dlg, 5)->GetLabel());
    EXPECT_EQ(nullptr, Property(*dlg, 7)) << "a test field";
    // A decimal comma is accepted; the stored text uses a point and six decimals, 1.500000.
    ChangeProperty(*dlg, 5, wxVariant("1,5"));
    // The grid's value for a choice is not the choice's id: 1 here is stored as 21, which reads
    // back as Female.
    ChangeProperty(*dlg, 6, wxVariant(1L));
    ChangeProperty(*dlg, 8, wxVariant("north"));
    ASSERT_TRUE(dlg->TransferDataFromWindow());
    EXPECT_EQ((std::vector<wxString>{"5;1;1.500000|6;2;21|8;0;north|"}),
              Query("select Fields from Animals where Id=1"));
    EXPECT_EQ("Female", m_experiment.FindField(6)->GetChoiceText(
                            m_experiment.FindAnimalFieldContent(1, 6)->m_IdChoice, false, nullptr));

    // A value with the separators of the stored text would be cut: refused, nothing written.
    auto again = Open(m_experiment.FindAnimal(1));
    ChangeProperty(*again, 8, wxVariant("north|south"));
    m_ui.Clear();
    EXPECT_FALSE(again->TransferDataFromWindow());
    ASSERT_EQ(1u, m_ui.Boxes().size());
    EXPECT_TRUE(m_ui.Boxes()[0].text.StartsWith("The value of 'Origin' cannot hold")) << m_ui.Boxes()[0].text;
    // The whole row still holds the first dialog's values.
    EXPECT_EQ((std::vector<wxString>{"5;1;1.500000|6;2;21|8;0;north|"}),
              Query("select Fields from Animals where Id=1"));
}

TEST_F(AnimalDialog, AFailedWriteKeepsTheDialogAndItsEdits)
{
    auto dlg = Open(m_experiment.FindAnimal(2));
    Edit(*dlg, CDlgAnimal::IDC_NAME)->SetValue("Ada renamed");
    // A second connection to the same file. Its update holds SQLite's write lock until the
    // rollback, so the dialog's own write fails meanwhile.
    SQLite::Database locker;
    ASSERT_EQ(SQLITE_OK, locker.Open(m_experiment.GetWorkingPath()));
    ASSERT_TRUE(locker.BeginTransaction());
    ASSERT_EQ(SQLITE_OK, locker.Execute("update Animals set Notes='held' where Id=1"));
    EXPECT_FALSE(dlg->TransferDataFromWindow());
    EXPECT_FALSE(m_ui.Boxes().empty()) << "the failure is told";
    // The failed write must not reach the animal in memory, while the edit keeps the typed name
    // for another try.
    EXPECT_EQ("Ada", m_experiment.FindAnimal(2)->m_Name);
    EXPECT_EQ("Ada renamed", Edit(*dlg, CDlgAnimal::IDC_NAME)->GetValue());
    // Frees the lock and drops the 'held' note; the same dialog then stores the edits it kept.
    locker.RollbackTransaction();
    m_ui.Clear();
    ASSERT_TRUE(dlg->TransferDataFromWindow());
    EXPECT_EQ("Ada renamed", m_experiment.FindAnimal(2)->m_Name);

    auto added = Open();
    Edit(*added, CDlgAnimal::IDC_NAME)->SetValue("Zoe");
    ASSERT_TRUE(locker.BeginTransaction());
    ASSERT_EQ(SQLITE_OK, locker.Execute("update Animals set Notes='held' where Id=1"));
    EXPECT_FALSE(added->TransferDataFromWindow());
    EXPECT_EQ(2u, m_experiment.Animals().size()) << "not added without its row";
    locker.RollbackTransaction();
}

TEST_F(AnimalDialog, AReadOnlyExperimentRefusesBeforeAnything)
{
    auto dlg = Open(m_experiment.FindAnimal(2));
    Edit(*dlg, CDlgAnimal::IDC_NAME)->SetValue("changed");
    // Set after the dialog is open and edited, so the refusal has to come from the check made when
    // storing.
    m_experiment.Document().SetReadOnlyFlag(true);
    EXPECT_FALSE(dlg->TransferDataFromWindow());
    EXPECT_EQ(std::vector<wxString>{"Read only"}, BoxTexts());
    EXPECT_EQ((std::vector<wxString>{"Ada"}), Query("select Name from Animals where Id=2"));
    m_experiment.Document().SetReadOnlyFlag(false);
}

TEST_F(AnimalDialog, AnotherProtocolSelectsItsMainArena)
{
    auto dlg = Open(m_experiment.FindAnimal(1));
    // -3 means that no entry is selected, unlike -1 in the arena combo, which is a real entry, the
    // main arena.
    EXPECT_EQ(-3, dlg->GetSelectedData(dlg->GetProtocolCombo())) << "no default arena: nothing selected";
    EXPECT_EQ(0u, dlg->GetArenaCombo()->GetCount());
    dlg->SelectData(dlg->GetProtocolCombo(), 3);
    dlg->OnSelChangeProtocol();
    // The arena combo was empty until the protocol's handler filled it; the main arena is one of
    // the three entries.
    EXPECT_EQ(3u, dlg->GetArenaCombo()->GetCount());
    EXPECT_EQ(-1, dlg->GetSelectedData(dlg->GetArenaCombo()));
    EXPECT_EQ("Main arena", dlg->GetArenaCombo()->GetString(unsigned(dlg->GetArenaCombo()->GetSelection())));
}

TEST_F(AnimalDialog, ScreenshotsInBothLanguages)
{
    for (const int language : {1033, 1036})
    {
        AppCore().m_Language.SetInterfaceLanguage(language);
        for (const bool custom : {false, true})
        {
            // A new dialog for each picture, opened after the language is set, gives four:
            // animal-en, animal-en-custom and the same two for fr.
            auto dlg = Open(m_experiment.FindAnimal(2));
            if (custom)
                SelectSize(*dlg, CDlgAnimal::kCustomSize);
            EXPECT_EQ(language == 1033 ? "Animal" : "Animal", dlg->GetTitle());
            SaveScreenshot(dlg.get(), wxString::Format("animal-%s%s", language == 1033 ? "en" : "fr",
                                                       custom ? "-custom" : ""));
        }
    }
}

} // namespace
