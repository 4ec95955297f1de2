/*
 * Checks the dialog that edits one field and the dialog that lists the fields, both working on the
 * experiment that the fixture opens. The tests fill controls and mostly call the handlers
 * directly, then compare the dialog's copy, the experiment in memory and the rows of the working
 * file. An edit reaches the last two only through TransferDataFromWindow, which the tests call
 * themselves or reach by clicking OK. Message boxes are recorded in m_ui, and the answer to a
 * question has to be queued before the call that asks it.
 */
#include "animals/ui/DlgField.h"
#include "animals/ui/DlgFields.h"

#include "controls/ReadOnlyCB.h"
#include "protocol/Protocol.h"
#include "zones/DrawRect.h"

#include "ExperimentFixture.h"
#include "controls/DialogDriver.h"
#include "controls/Screenshot.h"

#include <wx/bmpbuttn.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

namespace
{

class FieldDialogs : public ExperimentUiTest
{
protected:
    // A null field opens the dialog for a new one. The dialog is shown without a modal loop, so
    // the test keeps control and decides when the data is transferred.
    std::unique_ptr<CDlgField> Open(CField* field, int category = kFieldOfAnimals)
    {
        auto dlg = std::make_unique<CDlgField>(nullptr, m_experiment, field, category, true);
        dlg->Show();
        return dlg;
    }
    // Texts come back from top to bottom, so a comparison with the result checks the order of the
    // rows as well.
    static std::vector<wxString> Rows(wxListCtrl* list, int column = 0)
    {
        std::vector<wxString> rows;
        for (long i = 0; i < list->GetItemCount(); ++i)
            rows.push_back(list->GetItemText(i, column));
        return rows;
    }
    // Selects that row alone. A row of -1 matches no index and so clears the whole selection.
    static void Select(wxListCtrl* list, long row)
    {
        for (long i = 0; i < list->GetItemCount(); ++i)
            list->SetItemState(i, i == row ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    }
};

TEST_F(FieldDialogs, NamesAreUniqueCaseSensitivelyAndANewFieldIsStored)
{
    auto dlg = Open(nullptr);
    auto* name = Child<wxTextCtrl>(dlg.get(), CDlgField::IDC_NAME);
    // "Dose" is a field of tests while the dialog is opened for animals, so a name must be unique
    // across both categories.
    const std::pair<const char*, const char*> refused[] = {
        {"", "Please enter a name for the user field."},
        {"Dose", "A field named 'Dose' already exists.\nPlease enter another name."},
    };
    for (const auto& [text, box] : refused)
    {
        // Boxes pile up in the recorder. Without this the second round would also see the box of
        // the first.
        m_ui.Clear();
        name->SetValue(text);
        EXPECT_FALSE(dlg->TransferDataFromWindow()) << text;
        EXPECT_EQ(std::vector<wxString>{box}, BoxTexts());
    }
    name->SetValue("dose");
    auto* type = Child<CReadOnlyCB>(dlg.get(), CDlgField::IDC_TYPE);
    type->SetSelection(kFieldChoice);
    // The handler is called by hand after the selection is set, so the dialog is in its choice
    // state before choices are added.
    dlg->OnSelChangeType();
    dlg->AddChoice();
    dlg->AddChoice();
    m_ui.Clear();
    ASSERT_TRUE(dlg->TransferDataFromWindow());
    const int id = dlg->GetCopy().m_Id;
    // The fixture's highest field id is 8, so a greater one shows that no existing field was
    // reused.
    EXPECT_GT(id, 8);
    ASSERT_NE(nullptr, m_experiment.FindField(id));
    EXPECT_EQ(2u, m_experiment.FindField(id)->m_Choices.size());
    EXPECT_EQ(
        (std::vector<wxString>{"New choice 1", "New choice 2"}),
        Query(wxString::Format("select Name from Choices where IdField=%d order by Ordre", id).utf8_str()));
    // Type 2 is the choice type, category 0 the animals, and -1 stands for a field that belongs to
    // all protocols.
    EXPECT_EQ((std::vector<wxString>{"dose|2|0|-1"}),
              Query(wxString::Format("select Name, Type, Category, IdProtocol from Fields where Id=%d", id)
                        .utf8_str()));
}

TEST_F(FieldDialogs, NewChoicesTakeTheSmallestFreeNumberAndEnterAddsOne)
{
    CField* sex = m_experiment.FindField(6);
    // The names are changed before the dialog opens because it works on its own copy of the field.
    // With 1 and 3 taken the free number is 2; counting the choices and adding one would give 3
    // again.
    sex->m_Choices[0]->m_Name = "New choice 1";
    sex->m_Choices[1]->m_Name = "New choice 3";
    auto dlg = Open(sex);
    PressKey(dlg.get(), WXK_RETURN);
    EXPECT_EQ((std::vector<wxString>{"New choice 1", "New choice 3", "New choice 2"}),
              Rows(dlg->GetChoiceList()));
    PressKey(dlg.get(), WXK_ESCAPE);
    EXPECT_TRUE(dlg->IsShown()) << "Escape leaves the dialog open";
    EXPECT_EQ(3u, dlg->GetCopy().m_Choices.size());
    EXPECT_EQ(2u, sex->m_Choices.size()) << "the field changes only on OK";
}

TEST_F(FieldDialogs, ChoicesMoveAndDeleteWithTheirButtons)
{
    auto dlg = Open(m_experiment.FindField(6));
    // The rows are now Male, Female, New choice 1.
    dlg->AddChoice();
    wxListCtrl* list = dlg->GetChoiceList();
    auto* top = Child<wxBitmapButton>(dlg.get(), CDlgField::IDC_TOP);
    auto* down = Child<wxBitmapButton>(dlg.get(), CDlgField::IDC_DOWN);
    auto* remove = Child<wxBitmapButton>(dlg.get(), CDlgField::IDC_DELETE);
    Select(list, -1);
    dlg->UpdateChoiceButtons();
    EXPECT_FALSE(remove->IsEnabled());
    EXPECT_FALSE(top->IsEnabled());
    Select(list, 0);
    dlg->UpdateChoiceButtons();
    EXPECT_FALSE(top->IsEnabled()) << "the first row cannot climb";
    EXPECT_TRUE(down->IsEnabled());
    // Moves the selected Male from the first row to the last.
    dlg->MoveChoice(3);
    EXPECT_EQ((std::vector<wxString>{"Female", "New choice 1", "Male"}), Rows(list));
    EXPECT_FALSE(down->IsEnabled()) << "the moved row stays selected, last";
    // Adds Female to the selection, which still holds Male in row 2. The unselected New choice 1
    // between them must survive the deletion.
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    dlg->UpdateChoiceButtons();
    EXPECT_FALSE(top->IsEnabled()) << "several rows: no move";
    EXPECT_TRUE(remove->IsEnabled());
    m_ui.QueueAnswer(IDYES);
    dlg->DeleteChoices();
    EXPECT_EQ((std::vector<wxString>{"New choice 1"}), Rows(list));
    // The stored choices 20 and 21 go only with this transfer; until then the deletion exists in
    // the dialog's copy.
    ASSERT_TRUE(dlg->TransferDataFromWindow());
    EXPECT_EQ((std::vector<wxString>{"New choice 1"}), Query("select Name from Choices where IdField=6"));
}

TEST_F(FieldDialogs, AnExistingFieldKeepsItsTypeAndCategory)
{
    auto dlg = Open(m_experiment.FindField(7), kFieldOfTests);
    EXPECT_FALSE(Child<wxWindow>(dlg.get(), CDlgField::IDC_TYPE)->IsEnabled());
    EXPECT_FALSE(Child<wxWindow>(dlg.get(), CDlgField::IDC_CATEGORY)->IsEnabled());
    auto* protocol = Child<CReadOnlyCB>(dlg.get(), CDlgField::IDC_PROTOCOL);
    EXPECT_TRUE(protocol->IsEnabled());
    EXPECT_EQ("Open field", protocol->GetString(unsigned(protocol->GetSelection())));
    // The selection is a position in the list, not a protocol id: entry 2 is protocol 4, "Maze",
    // as the stored row shows.
    protocol->SetSelection(2);
    ASSERT_TRUE(dlg->TransferDataFromWindow());
    EXPECT_EQ((std::vector<wxString>{"4|1"}), Query("select IdProtocol, Category from Fields where Id=7"));
    EXPECT_EQ(4, m_experiment.FindField(7)->m_IdProtocol);
}

TEST_F(FieldDialogs, TheFieldsListShowsEveryFieldAndRefusesToDeleteAZoneList)
{
    CField* zones = m_experiment.FindField(7);
    // Changed in memory before the list dialog is built, so that Dose appears there as a zone
    // list.
    zones->m_Type = kFieldZoneChoice;
    auto orphan = std::make_unique<CField>();
    orphan->m_Id = 40;
    orphan->m_Name = "Orphan";
    orphan->m_Type = kFieldText;
    orphan->m_Category = kFieldOfTests;
    // No protocol has the id 77, so the list must show "None", whereas -1 shows "All protocols".
    orphan->m_IdProtocol = 77;
    m_experiment.Fields().Add(std::move(orphan));
    CDlgFields dlg(nullptr, m_experiment);
    dlg.Show();
    wxListCtrl* list = dlg.GetList();
    EXPECT_EQ((std::vector<wxString>{"Weight", "Sex", "Origin", "Dose", "Orphan"}), Rows(list));
    EXPECT_EQ(
        (std::vector<wxString>{"All protocols", "All protocols", "All protocols", "Open field", "None"}),
        Rows(list, 3));
    EXPECT_EQ((std::vector<wxString>{"Numeric", "Choice", "Text", "Zone list", "Text"}), Rows(list, 2));

    // Row 3 is Dose. No answer is queued, since the refusal only informs and asks nothing.
    Select(list, 3);
    dlg.UpdateButtons();
    dlg.OnDelete();
    EXPECT_EQ(1u, m_ui.Boxes().size());
    EXPECT_EQ("Information", m_ui.Boxes().front().caption);
    EXPECT_NE(nullptr, m_experiment.FindField(7));

    m_ui.Clear();
    // Row 1 is Sex, a choice field, so its rows in Choices must go together with the field.
    Select(list, 1);
    m_ui.QueueAnswer(IDYES);
    dlg.OnDelete();
    EXPECT_EQ(std::vector<wxString>{"Are you sure you want to delete the field : 'Sex'?"}, BoxTexts());
    EXPECT_EQ(nullptr, m_experiment.FindField(6));
    EXPECT_TRUE(Query("select Id from Fields where Id=6").empty());
    EXPECT_TRUE(Query("select Id from Choices where IdField=6").empty());
    EXPECT_EQ((std::vector<wxString>{"Weight", "Origin", "Dose", "Orphan"}), Rows(list));

    m_experiment.Document().SetReadOnlyFlag(true);
    m_ui.Clear();
    dlg.OnNew();
    EXPECT_EQ(std::vector<wxString>{"Read only"}, BoxTexts());
    m_experiment.Document().SetReadOnlyFlag(false);
}

TEST_F(FieldDialogs, TheFieldsListShowsTheFieldMadeOrRenamedInItsDialog)
{
    CDlgFields dlg(nullptr, m_experiment);
    dlg.Show();
    wxListCtrl* list = dlg.GetList();
    const std::size_t before = Rows(list).size();
    // The driver has to exist before OnNew, because the field dialog is open only during that
    // call. The first function tells when the dialog is up, the second fills it in and clicks OK.
    DialogDriver make([] { return FindShown<CDlgField>() != nullptr; },
                      []
                      {
                          CDlgField* field = FindShown<CDlgField>();
                          Child<wxTextCtrl>(field, CDlgField::IDC_NAME)->SetValue("Litter");
                          Click(field->FindWindow(IDOK));
                      });
    dlg.OnNew();
    // Checked first, so that a dialog that never opened fails here and not as a missing row.
    ASSERT_TRUE(make.Ran());
    ASSERT_EQ(Rows(list).size(), before + 1);
    EXPECT_EQ(Rows(list).back(), "Litter");

    // Row 0 is Weight, and the renamed field must keep that place.
    Select(list, 0);
    DialogDriver rename([] { return FindShown<CDlgField>() != nullptr; },
                        []
                        {
                            CDlgField* field = FindShown<CDlgField>();
                            Child<wxTextCtrl>(field, CDlgField::IDC_NAME)->SetValue("Mass");
                            Click(field->FindWindow(IDOK));
                        });
    dlg.OnEdit();
    ASSERT_TRUE(rename.Ran());
    EXPECT_EQ(Rows(list).front(), "Mass");
}

TEST_F(FieldDialogs, ScreenshotsInBothLanguages)
{
    // The language identifiers of English and French. The language is set before the dialogs are
    // built, so their texts are made in it.
    for (const int language : {1033, 1036})
    {
        AppCore().m_Language.SetInterfaceLanguage(language);
        auto dlg = Open(m_experiment.FindField(6));
        SaveScreenshot(dlg.get(), language == 1033 ? "field-en" : "field-fr");
        CDlgFields fields(nullptr, m_experiment);
        fields.Show();
        SaveScreenshot(&fields, language == 1033 ? "fields-en" : "fields-fr");
    }
}

} // namespace
