/*
 * Fills three pages from one filter and turns the state of their controls back into filter data.
 * The simple and formula pages both run Analyse while they are built and again from their button:
 * it has CFilter::GetFilteredTestIds evaluate the conditions against a CEvaluatorTestSource and
 * passes the resulting id list to the shared ShowTests. The dialog works on its own copy of the
 * filter, and the simple page on a further copy, so previews never touch what the dialog returns.
 * That copy changes only in TransferDataFromWindow, once its checks have passed, and the caller
 * then reads it through GetFilter.
 */
#include "results/ui/DlgFilters.h"

#include "LangIds.h"
#include "animals/Animal.h"
#include "animals/Field.h"
#include "controls/Translate.h"
#include "core/AppCore.h"
#include "core/LangFormat.h"
#include "core/Localisation.h"
#include "experiment/Experiment.h"
#include "platform/UiServices.h"
#include "protocol/Protocol.h"
#include "reports/ui/ColVisible.h"
#include "reports/ui/ReportGridCtrl.h"
#include "results/EvaluatorTestSource.h"
#include "results/FormulaTags.h"
#include "results/ui/PagedLayout.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

namespace
{

// Returns a reference to one of the two arrays, without a copy. The pages keep the raw fields
// pointer for their whole life, so a caller that passes its own array must keep it alive as long
// as the dialog.
const CFieldArray& FieldsOf(const CExperiment& experiment, const CFieldArray* fields)
{
    return fields ? *fields : experiment.Fields();
}

// What double-clicking a tree item inserts into the formula.
class CInsertText : public wxTreeItemData
{
public:
    // The tree control owns its item data and deletes it with the item, so the objects FillTree
    // creates with new need no delete here.
    explicit CInsertText(const wxString& text) : m_Text(text) {}
    wxString m_Text;
};

// Gives the grids of all three pages the grouping of the experiment. Each page calls it in its
// constructor, before the first BuildGroupTree on that grid.
void SetUpGrid(CReportGridCtrl* grid, const CExperiment& experiment)
{
    grid->SetTitleColumnOnly();
    grid->GetModel().SetGroupBy(experiment.m_strGroupBy, experiment.m_nOrderField);
}

} // namespace

// One hook shared by all instances of the dialog. While it is empty the help button does nothing.
std::function<void(int topic)> CDlgFilters::s_ShowHelp;

// Tree page

CViewFilterTree::CViewFilterTree(wxWindow* parent, CExperiment& experiment, int idProtocol,
                                 const wxString& list)
    : wxPanel(parent, IDD)
{
    m_pGrid = new CReportGridCtrl(this, IDC_GRID, experiment);
    m_pGrid->m_nCheckStyle = 2;
    m_pGrid->GetModel().m_bPropagateChecks = true;
    SetUpGrid(m_pGrid, experiment);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_pGrid, 1, wxEXPAND);
    SetSizer(top);
    m_pGrid->DeleteAllRows();
    // A negative protocol id leaves the grid empty, and GetCheckedTestIds then works on a model
    // without a built tree.
    if (idProtocol >= 0)
    {
        CReportGridModel& model = m_pGrid->GetModel();
        // The tree is built with an empty id list, so no selection of tests is asked for. The
        // stored list only decides which boxes are ticked afterwards, and RefillRows comes last so
        // that the rows are made from the finished model.
        model.BuildGroupTree(idProtocol, "", "");
        if (!list.empty())
        {
            // These flags gather results across the roots because the call needs them; nothing
            // here reads them afterwards.
            bool anyChecked = false;
            bool anyUnchecked = false;
            for (const auto& root : model.m_Roots)
                model.CheckTestsInList(root.get(), list, anyChecked, anyUnchecked);
        }
        m_pGrid->RefillRows();
    }
}

wxString CViewFilterTree::GetCheckedTestIds() const
{
    return m_pGrid->GetModel().GetCheckedTestIds();
}

// Preview

CViewFilterPreview::CViewFilterPreview(wxWindow* parent, int id, CExperiment& experiment, int idProtocol)
    : wxPanel(parent, id), m_Experiment(experiment), m_nProtocol(idProtocol)
{
    // The base class creates the label and the grid but puts them in no sizer. Each derived
    // constructor must place m_pCount and m_pGrid in its own layout.
    m_pCount = new wxStaticText(this, 1301, "List of selected tests :");
    m_pGrid = new CReportGridCtrl(this, 1172, experiment);
    m_pGrid->SetMinSize(FromDIP(wxSize(400, 200)));
    SetUpGrid(m_pGrid, experiment);
}

// Analyse calls this before it evaluates, so an old result never stays on screen next to a formula
// that fails.
void CViewFilterPreview::ClearTests()
{
    m_pGrid->DeleteAllRows();
    // Both previews take the formula page's text.
    wxString text = "List of selected tests :";
    // 470 and 1301 are the values of CViewFilterMath::IDD and its IDC_COUNT. The layout is redone
    // afterwards because the new label can have another width.
    m_pCount->SetLabel(GetLangDialogString(AppCore().m_LangDb, text, 470, 1301));
    Layout();
}

// Expects the list GetFilteredTestIds returns. It rebuilds the group tree for just those tests,
// with the grid frozen so that the emptied state is not painted in between.
void CViewFilterPreview::ShowTests(const wxString& ids)
{
    wxBusyCursor wait;
    m_pGrid->Freeze();
    m_pGrid->DeleteAllRows();
    // No passing test: a list that names none.
    m_pGrid->GetModel().BuildGroupTree(m_nProtocol, ids.empty() ? kNoTestIdList : ids, "");
    m_pGrid->RefillRows();
    m_pGrid->Thaw();
    // kNoTestIdList is a list whose one entry stands for no test, so that entry is taken off the
    // count. A list naming tests 3 and 7 gives 2 and the plural text; an empty list or
    // kNoTestIdList gives 0, which takes the singular text just as 1 does.
    const int count = static_cast<int>(ParseIdList(ids).size()) - (ids == kNoTestIdList ? 1 : 0);
    const wxString tests = FormatLang(count < 2 ? IDS_N_TEST : IDS_N_TESTS, count);
    m_pCount->SetLabel(FormatLang(IDS_LIST_OF_SELECTED_TESTS, tests));
    Layout();
}

// Formula page

CViewFilterMath::CViewFilterMath(wxWindow* parent, CExperiment& experiment, int idProtocol,
                                 const wxString& stored, const CFieldArray* fields)
    : CViewFilterPreview(parent, IDD, experiment, idProtocol), m_pFields(fields)
{
    m_pFormula = new wxTextCtrl(this, IDC_FORMULA, wxString(), wxDefaultPosition, FromDIP(wxSize(400, 70)),
                                wxTE_MULTILINE);
    m_pSyntax = new wxTreeCtrl(this, IDC_SYNTAX, wxDefaultPosition, FromDIP(wxSize(280, -1)),
                               wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT | wxTR_LINES_AT_ROOT | wxBORDER_THEME);
    m_pOperators = new wxTreeCtrl(this, IDC_OPERATORS, wxDefaultPosition, FromDIP(wxSize(280, -1)),
                                  wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT | wxTR_LINES_AT_ROOT | wxBORDER_THEME);
    auto* analyse = new wxButton(this, IDC_ANALYSE, "Analyse");
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(new wxStaticText(this, 1296, "Formula :"), 0, wxBOTTOM, FromDIP(4));
    left->Add(m_pFormula, 0, wxEXPAND | wxBOTTOM, FromDIP(6));
    auto* countRow = new wxBoxSizer(wxHORIZONTAL);
    countRow->Add(m_pCount, 1, wxALIGN_CENTER_VERTICAL);
    countRow->Add(analyse, 0);
    left->Add(countRow, 0, wxEXPAND | wxBOTTOM, FromDIP(4));
    left->Add(m_pGrid, 1, wxEXPAND);
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(new wxStaticText(this, 1299, "Syntax :"), 0, wxBOTTOM, FromDIP(4));
    right->Add(m_pSyntax, 1, wxEXPAND | wxBOTTOM, FromDIP(6));
    right->Add(new wxStaticText(this, 1300, "Operators :"), 0, wxBOTTOM, FromDIP(4));
    right->Add(m_pOperators, 1, wxEXPAND);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(left, 1, wxEXPAND | wxRIGHT, FromDIP(8));
    row->Add(right, 0, wxEXPAND);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(row, 1, wxEXPAND);
    auto* hint = new wxStaticText(this, 1305,
                                  "Double-click a syntax item or an operator to insert it into the formula.");
    hint->Wrap(FromDIP(680));
    top->Add(hint, 0, wxTOP, FromDIP(6));
    SetSizer(top);
    // Runs once the controls exist, since it works on the children of this window.
    TranslateDialog(AppCore().m_LangDb, this, IDD);

    // The first flag picks the direction: true turns the stored tags into the text shown, and
    // GetFormula passes false to go back. ChangeValue sets the text without sending a text event.
    m_pFormula->ChangeValue(TranslateFormulaTags(stored, true, true, experiment, m_pFields));
    FillTree(m_pSyntax, true, false);
    FillTree(m_pOperators, false, true);
    for (wxTreeCtrl* tree : {m_pSyntax, m_pOperators})
        tree->Bind(wxEVT_TREE_ITEM_ACTIVATED,
                   [this, tree](wxTreeEvent& event) { InsertItem(tree, event.GetItem()); });
    analyse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Analyse(); });
    // The preview is filled at once, so a stored formula that cannot be evaluated shows its error
    // while the dialog is being built.
    Analyse();
}

// Turns the flat item list into tree nodes. The flags choose what FillVariableTree delivers, so
// the same code serves the syntax tree and the operator tree.
void CViewFilterMath::FillTree(wxTreeCtrl* tree, bool variables, bool operators)
{
    std::vector<tFormulaTreeItem> items;
    CMathExpression expression;
    expression.FillVariableTree(items, variables, operators, m_nProtocol, m_Experiment, m_pFields);
    const wxTreeItemId root = tree->AddRoot(wxString());
    std::vector<wxTreeItemId> ids;
    for (const tFormulaTreeItem& item : items)
    {
        // ids runs parallel to items, so m_Parent can be used as an index into it, provided the
        // parent comes earlier in the list. With three nodes made so far, a parent of 1 gives
        // ids[1], while -1 or 5 puts the item directly under the hidden root.
        const wxTreeItemId parent =
            item.m_Parent >= 0 && item.m_Parent < static_cast<int>(ids.size()) ? ids[item.m_Parent] : root;
        ids.push_back(
            tree->AppendItem(parent, item.m_Text, -1, -1, new CInsertText(GetTreeInsertText(item))));
    }
    // Expanding waits for a second pass because a node can only be opened once its children have
    // been added.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].m_bExpanded)
            tree->Expand(ids[i]);
}

// Items without insert text are ignored, so double-clicking them leaves the formula alone.
void CViewFilterMath::InsertItem(wxTreeCtrl* tree, const wxTreeItemId& item)
{
    const auto* data = item.IsOk() ? static_cast<CInsertText*>(tree->GetItemData(item)) : nullptr;
    if (!data || data->m_Text.empty())
        return;
    // WriteText inserts at the caret and replaces a selection if there is one.
    m_pFormula->WriteText(data->m_Text);
    // Focus is moved only after the tree has finished handling the double-click, as the tree could
    // otherwise take it back.
    CallAfter([this] { m_pFormula->SetFocus(); });
}

// An empty edit box gives an empty string without going through the tag translation.
wxString CViewFilterMath::GetFormula() const
{
    const wxString text = m_pFormula->GetValue();
    return text.empty() ? wxString() : TranslateFormulaTags(text, false, true, m_Experiment, m_pFields);
}

// Evaluates the text as it stands in the edit box, through a temporary filter of type 0 whose own
// formula stays unset. Unsaved edits can thus be tried out without changing the dialog's filter.
void CViewFilterMath::Analyse()
{
    ClearTests();
    CFilter filter;
    filter.m_Type = 0;
    filter.m_IdProtocol = m_nProtocol;
    const wxString formula = m_pFormula->GetValue();
    CEvaluatorTestSource source(m_Experiment, m_pFields);
    const wxString ids = filter.GetFilteredTestIds(&formula, false, source);
    // The error state belongs to the expression inside source, so it can only be read after
    // GetFilteredTestIds has run. On an error the page keeps the emptied grid and the plain label
    // from ClearTests.
    if (source.GetExpression().HasError())
    {
        platform::Ui().MessageBox(source.GetExpression().GetErrorText(), "Morvena", MB_OK | MB_ICONWARNING);
        return;
    }
    ShowTests(ids);
}

// Simple page

CViewFilterSimple::CViewFilterSimple(wxWindow* parent, CExperiment& experiment, const CFilter& filter,
                                     const CFieldArray* fields)
    : CViewFilterPreview(parent, IDD, experiment, filter.m_IdProtocol), m_Filter(filter), m_pFields(fields)
{
    auto* grid = new wxFlexGridSizer(2, FromDIP(wxSize(8, 6)));
    grid->AddGrowableCol(0);
    grid->AddGrowableCol(1);
    // Windows take their tab order from the order of creation, so both field choices are made
    // before both value lists, matching the rows of the grid.
    for (tCondition* c : {&m_First, &m_Second})
        c->m_pField = new wxChoice(this, c == &m_First ? IDC_FIELD1 : IDC_FIELD2);
    grid->Add(m_First.m_pField, 0, wxEXPAND);
    grid->Add(m_Second.m_pField, 0, wxEXPAND);
    for (tCondition* c : {&m_First, &m_Second})
        c->m_pValues = new wxCheckListBox(this, c == &m_First ? IDC_VALUES1 : IDC_VALUES2, wxDefaultPosition,
                                          FromDIP(wxSize(200, 130)));
    grid->Add(m_First.m_pValues, 1, wxEXPAND);
    grid->Add(m_Second.m_pValues, 1, wxEXPAND);
    m_pLogic = new wxChoice(this, IDC_LOGIC);
    auto* analyse = new wxButton(this, IDC_ANALYSE, "Analyse");
    auto* logicRow = new wxBoxSizer(wxHORIZONTAL);
    logicRow->Add(m_pLogic, 0, wxALIGN_CENTER_VERTICAL);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 0, wxEXPAND | wxBOTTOM, FromDIP(6));
    top->Add(logicRow, 0, wxBOTTOM, FromDIP(6));
    auto* countRow = new wxBoxSizer(wxHORIZONTAL);
    countRow->Add(m_pCount, 1, wxALIGN_CENTER_VERTICAL);
    countRow->Add(analyse, 0);
    top->Add(countRow, 0, wxEXPAND | wxBOTTOM, FromDIP(4));
    top->Add(m_pGrid, 1, wxEXPAND);
    SetSizer(top);
    // Uses the formula page's dialog id instead of this page's own 1470. The two pages share the
    // control ids of the count label and the Analyse button.
    TranslateDialog(AppCore().m_LangDb, this, CViewFilterMath::IDD);

    // m_nStored remembers the field whose values are listed, so that OnFieldChanged can recognise
    // a real change.
    m_First.m_nStored = m_Filter.m_IdField1;
    m_Second.m_nStored = m_Filter.m_IdField2;
    // For each condition the field must be selected before the values are filled, because
    // FillValueTree reads the selected row to know what to list.
    FillFieldCombo(m_First, m_Filter.m_IdField1);
    FillValueTree(m_First, m_Filter.m_Values1);
    FillFieldCombo(m_Second, m_Filter.m_IdField2);
    FillValueTree(m_Second, m_Filter.m_Values2);
    // Row 0 is AND and row 1 is OR; the selection below and GetConditions rely on this order. The
    // operator in brackets is cut out of the text, so "And ( && )" would be shown as "And".
    for (int id : {IDS_AND, IDS_OR})
    {
        wxString text = LangString(id);
        text.Replace(id == IDS_AND ? "( && )" : "( || )", wxString());
        m_pLogic->Append(text.Trim(true).Trim(false));
    }
    m_pLogic->SetSelection(m_Filter.m_BothConditions ? 0 : 1);
    for (tCondition* c : {&m_First, &m_Second})
        c->m_pField->Bind(wxEVT_CHOICE, [this, c](wxCommandEvent&) { OnFieldChanged(*c); });
    analyse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Analyse(); });
    Analyse();
}

// Fills the choice and m_FieldIds in step, so that a row number leads to its field id. Two ids are
// special: -2 is the blank row for no condition and -1 stands for the animal; ids from 0 up are
// real fields.
void CViewFilterSimple::FillFieldCombo(tCondition& condition, int selected)
{
    condition.m_pField->Clear();
    condition.m_FieldIds.clear();
    const auto add = [&](const wxString& text, int id)
    {
        condition.m_pField->Append(text);
        condition.m_FieldIds.push_back(id);
    };
    add(" ", -2);
    const CFieldArray& fields = FieldsOf(m_Experiment, m_pFields);
    add(GetTestColumnName(4, false, false, &fields), -1);
    for (const auto& field : fields)
    {
        // Only fields with a fixed set of choices can be offered, since the value list is made of
        // check boxes.
        if (field->m_Type != kFieldChoice && field->m_Type != kFieldZoneChoice)
            continue;
        // A negative protocol id on a field means it is not tied to one protocol. For protocol 4,
        // fields with -1 or 4 are kept and one with 7 is left out.
        if (field->m_IdProtocol >= 0 && field->m_IdProtocol != m_nProtocol)
            continue;
        add(field->m_Name, field->m_Id);
    }
    // A stored id that is not among the rows falls back to row 0, the blank one.
    int index = 0;
    for (std::size_t i = 0; i < condition.m_FieldIds.size(); ++i)
        if (condition.m_FieldIds[i] == selected)
            index = static_cast<int>(i);
    condition.m_pField->SetSelection(index);
}

// Lists the values of the selected field and ticks those whose id is in checked. Animals are
// listed for -1 and the choices of the field for a real id; the blank row leaves the list empty.
void CViewFilterSimple::FillValueTree(tCondition& condition, const wxString& checked)
{
    condition.m_pValues->Freeze();
    condition.m_pValues->Clear();
    condition.m_ValueIds.clear();
    const int selection = condition.m_pField->GetSelection();
    const int idField = selection >= 0 ? condition.m_FieldIds[static_cast<std::size_t>(selection)] : -2;
    const auto add = [&](const wxString& text, int id)
    {
        // The box is not sorted, so Append adds at the end and the new row has the same index in
        // m_ValueIds. Sorting the control would break that link.
        const int index = condition.m_pValues->Append(text);
        condition.m_ValueIds.push_back(id);
        condition.m_pValues->Check(static_cast<unsigned>(index), IdListContains(checked, id));
    };
    if (idField == -1)
        for (const auto& animal : m_Experiment.Animals())
            add(animal->m_Name, animal->m_Id);
    else if (idField >= 0)
        for (const auto& field : FieldsOf(m_Experiment, m_pFields))
            if (field->m_Id == idField)
                for (const auto& choice : field->m_Choices)
                    add(choice->GetText(false, {}), choice->m_Id);
    condition.m_pValues->Thaw();
}

void CViewFilterSimple::OnFieldChanged(tCondition& condition)
{
    const int selection = condition.m_pField->GetSelection();
    const int id = selection >= 0 ? condition.m_FieldIds[static_cast<std::size_t>(selection)] : -2;
    // Choosing the same field again keeps the ticks. For another field the list is rebuilt with
    // nothing ticked, because the old value ids belong to the former field.
    if (id == condition.m_nStored)
        return;
    condition.m_nStored = id;
    FillValueTree(condition, wxString());
}

// Writes both conditions and their link into the given filter and leaves its type alone. Analyse
// uses it on the page's own copy and the dialog uses it at OK.
void CViewFilterSimple::GetConditions(CFilter& filter) const
{
    const auto read = [](const tCondition& c, int& idField, wxString& values)
    {
        values.clear();
        const int selection = c.m_pField->GetSelection();
        if (selection < 0)
        {
            idField = -2;
            return;
        }
        idField = c.m_FieldIds[static_cast<std::size_t>(selection)];
        std::vector<int> ids;
        for (unsigned i = 0; i < c.m_pValues->GetCount(); ++i)
            if (c.m_pValues->IsChecked(i))
                ids.push_back(c.m_ValueIds[i]);
        values = FormatIdList(ids);
    };
    read(m_First, filter.m_IdField1, filter.m_Values1);
    // Anything but row 1 counts as AND, including no selection at all.
    filter.m_BothConditions = m_pLogic->GetSelection() != 1;
    read(m_Second, filter.m_IdField2, filter.m_Values2);
}

void CViewFilterSimple::Analyse()
{
    GetConditions(m_Filter);
    // The dialog may have been opened with a filter of another type, so the type is set to 2 to
    // have the two conditions evaluated.
    m_Filter.m_Type = 2;
    ClearTests();
    CEvaluatorTestSource source(m_Experiment, m_pFields);
    ShowTests(m_Filter.GetFilteredTestIds(nullptr, false, source));
}

// Dialog

CDlgFilters::CDlgFilters(wxWindow* parent, CExperiment& experiment, const CFilter& filter,
                         const CProtocol* protocol, const CFieldArray* fields)
    : CPositionDialog(parent, IDD, "Filters", "Filters"), m_Experiment(experiment), m_Filter(filter),
      m_pProtocol(protocol)
{
    m_pPages = new wxListBox(this, IDC_PAGES, wxDefaultPosition, FromDIP(wxSize(240, -1)));
    // The order of these texts, the order of AddPage below and the values of the Page enum must
    // agree, since one number serves as index for all three.
    for (int id : {IDS_TREEVIEW, IDS_LOGICAL_CONDITION_SIMPLIFIED, IDS_LOGICAL_CONDITION})
        m_pPages->Append(LangString(id));
    m_pName = new wxTextCtrl(this, IDC_NAME, wxString(), wxDefaultPosition, FromDIP(wxSize(300, -1)));
    // The book's smallest size holds the largest page.
    m_pBook = new wxSimplebook(this);
    m_pTree = new CViewFilterTree(m_pBook, experiment, m_Filter.m_IdProtocol, m_Filter.m_List);
    m_pSimple = new CViewFilterSimple(m_pBook, experiment, m_Filter, fields);
    m_pMath = new CViewFilterMath(m_pBook, experiment, m_Filter.m_IdProtocol, m_Filter.m_Formule, fields);
    auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
    nameRow->Add(new wxStaticText(this, IDC_NAME_LABEL, "Name :"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                 FromDIP(8));
    nameRow->Add(m_pName, 1);
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(nameRow, 0, wxEXPAND | wxBOTTOM, FromDIP(8));
    for (wxWindow* page : {static_cast<wxWindow*>(m_pTree), static_cast<wxWindow*>(m_pSimple),
                           static_cast<wxWindow*>(m_pMath)})
    {
        page->SetMinSize(FromDIP(wxSize(-1, 380)));
        m_pBook->AddPage(page, wxString());
    }
    right->Add(m_pBook, 1, wxEXPAND);
    wxSizer* top = LayoutPagedDialog(*this, m_pPages, right);
    m_pPages->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { SelectPage(m_pPages->GetSelection()); });
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&)
        {
            if (s_ShowHelp)
                s_ShowHelp(GetHelpTopic());
        },
        IDHELP);
    // An id of -1 marks a new filter: its name box stays empty and gets the focus.
    if (m_Filter.m_Id != -1)
        m_pName->ChangeValue(m_Filter.m_Name);
    else
        SetInitialFocus(m_pName);
    // Type 0 opens the formula page, type 2 the simple page and any other type the tree.
    // TransferDataFromWindow maps the page back to 0, 2 or 1, so a filter of type 2 opens on page
    // 1 and is saved as 2 again.
    SelectPage(m_Filter.m_Type == 0 ? PAGE_FORMULA : m_Filter.m_Type == 2 ? PAGE_SIMPLE : PAGE_TREE);
    FinishLayout(top);
}

// Keeps the list, the book and m_nPage on the same page, whether the call comes from a click or
// from code. Neither setter sends a selection event, so the list handler is not entered again.
void CDlgFilters::SelectPage(int page)
{
    // Also catches the -1 that the list returns when no row is selected.
    if (page < PAGE_TREE || page > PAGE_FORMULA)
        return;
    m_nPage = page;
    m_pBook->ChangeSelection(static_cast<std::size_t>(page));
    m_pPages->SetSelection(page);
}

int CDlgFilters::GetHelpTopic() const
{
    return m_nPage == PAGE_TREE ? 1013 : m_nPage == PAGE_SIMPLE ? 470 : 1012;
}

// All checks come before the first write to m_Filter, so a refusal leaves it unchanged. Returning
// false keeps the dialog open.
bool CDlgFilters::TransferDataFromWindow()
{
    if (!m_bSkipReadOnlyCheck && m_Experiment.IsReadOnly(true))
        return false;
    // Spaces at both ends are dropped first, so a name made only of spaces counts as empty.
    const wxString name = wxString(m_pName->GetValue()).Trim(true).Trim(false);
    if (name.empty())
    {
        platform::Ui().MessageBox(LangString(IDS_PLEASE_ENTER_A_NAME), "Morvena", MB_OK | MB_ICONWARNING);
        m_pName->SetFocus();
        return false;
    }
    // Only a new filter is compared with the names in the protocol, as an existing one could meet
    // its own entry there. The comparison is exact, including case.
    if (m_Filter.m_Id == -1 && m_pProtocol)
        for (const auto& other : m_pProtocol->m_Filters)
            if (other->m_Name == name)
            {
                platform::Ui().MessageBox(FormatLang(IDS_MSG_FILTER_NAMED_ALREADY_EXISTS, name), "Morvena",
                                          MB_OK | MB_ICONWARNING);
                m_pName->SetFocus();
                return false;
            }
    m_Filter.m_Name = name;
    // The three forms are all saved whichever page is shown, and the type alone tells which one
    // applies. Switching the type later therefore finds the other forms still filled in.
    m_Filter.m_Type = m_nPage == PAGE_SIMPLE ? 2 : m_nPage == PAGE_FORMULA ? 0 : 1;
    m_Filter.m_List = m_pTree->GetCheckedTestIds();
    m_Filter.m_Formule = m_pMath->GetFormula();
    m_pSimple->GetConditions(m_Filter);
    return true;
}
