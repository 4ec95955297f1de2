/*
 * Edits the naming template in display form while keeping a tag form for storage, with
 * TranslateFormulaTags converting both ways against one field list. The check box decides which
 * template is in force: checked, the edit is disabled and shows the default; unchecked, it shows
 * the user's own text held in m_strTemplate. Typing, inserting from the tree and switching the box
 * all end in UpdateExample, which expands the template into a sample title. On OK, m_strTemplate
 * changes from display form to tag form, and an empty string stands for the default.
 */
#include "protocol/ui/DlgNameTestAuto.h"

#include "core/AppCore.h"
#include "experiment/ProtocolEditorContext.h"
#include "protocol/Protocol.h"
#include "results/FormulaTags.h"

#include "LangIds.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

std::function<void(int topic)> CDlgNameTestAuto::s_ShowHelp;

namespace
{

// The tree's elements carry the text they insert; groups carry none.
class CInsertText final : public wxTreeItemData
{
public:
    explicit CInsertText(const wxString& text) : m_strText(text) {}
    wxString m_strText;
};

} // namespace

// The order of the fill matters: the stored template is translated into m_strTemplate first, the
// box is then checked when that text is empty, and UpdateTemplateEdit and UpdateExample read both.
// The handlers are bound last, after the first fill is complete.
CDlgNameTestAuto::CDlgNameTestAuto(wxWindow* parent, const CProtocolEditorContext& experiment,
                                   const CProtocol& protocol, const CFieldArray* fields)
    : CPositionDialog(parent, IDD, "Test naming rule", "NameTestAuto"), m_Experiment(experiment),
      m_Protocol(protocol), m_pFields(fields)
{
    const int gap = FromDIP(7);
    m_pTemplate = new wxTextCtrl(this, IDC_TEMPLATE, wxString(), wxDefaultPosition, FromDIP(wxSize(360, -1)));
    m_pDefault = new wxCheckBox(this, IDC_DEFAULT, "Default value");
    m_pTree = new wxTreeCtrl(this, IDC_TREE, wxDefaultPosition, FromDIP(wxSize(360, 220)),
                             wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT | wxTR_SINGLE);
    m_pExample =
        new wxTextCtrl(this, IDC_EXAMPLE, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY);

    auto* name = new wxBoxSizer(wxHORIZONTAL);
    name->Add(new wxStaticText(this, IDC_TEMPLATE_LABEL, "Name : "), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
              gap);
    name->Add(m_pTemplate, 1, wxALIGN_CENTER_VERTICAL);
    auto* example = new wxBoxSizer(wxHORIZONTAL);
    example->Add(new wxStaticText(this, IDC_EXAMPLE_LABEL, "Example :"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                 gap);
    example->Add(m_pExample, 1, wxALIGN_CENTER_VERTICAL);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(name, 0, wxEXPAND | wxALL, gap);
    top->Add(m_pDefault, 0, wxLEFT | wxRIGHT | wxBOTTOM, gap);
    top->Add(new wxStaticText(this, IDC_INSTRUCTION, "Double-click an element to insert it:"), 0,
             wxLEFT | wxRIGHT, gap);
    top->Add(m_pTree, 1, wxEXPAND | wxALL, gap);
    top->Add(example, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL | DLG_BUTTONS_HELP), 0, wxEXPAND | wxALL, gap);

    FillTree();
    m_strTemplate = TranslateFormulaTags(protocol.m_NameTestAuto, true, false, experiment, &Fields());
    m_pDefault->SetValue(m_strTemplate.empty());
    UpdateTemplateEdit();
    UpdateExample();
    FinishLayout(top);
    SetInitialFocus(m_pTemplate);

    m_pTemplate->Bind(wxEVT_TEXT,
                      [this](wxCommandEvent&)
                      {
                          // While UpdateTemplateEdit fills the field, its text must not be taken
                          // for typing: UpdateExample would copy it into m_strTemplate.
                          if (!m_bUpdating)
                              UpdateExample();
                      });
    m_pDefault->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnDefaultClicked(); });
    m_pTree->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent&) { InsertSelectedElement(); });
    const auto help = [](auto&)
    {
        // The function is empty until it has been installed, and calling an empty std::function
        // throws.
        if (s_ShowHelp)
            s_ShowHelp(kHelpTopic);
    };
    Bind(wxEVT_BUTTON, help, IDHELP);
    Bind(wxEVT_HELP, help);
}

// Every translation and expansion here goes through this one list, so that a tag shown by name is
// turned back by the same fields.
const CFieldArray& CDlgNameTestAuto::Fields() const
{
    return m_pFields ? *m_pFields : m_Experiment.GetFields();
}

// The three built-in elements are listed in every case, the two field groups only when the caller
// passed a list. An animal field is listed whatever its protocol. A test field must belong to this
// protocol or carry -1 or -2: while protocol 3 is edited, a test field of protocol 5 is left out.
void CDlgNameTestAuto::FillTree()
{
    const wxTreeItemId root = m_pTree->AddRoot(wxString());
    wxTreeItemId first;
    for (int id : {IDS_ANIMAL_COLUMN, IDS_PROTOCOL, IDS_ARENA})
    {
        const wxString text = FormatDisplayTag(LangString(id));
        // The tree owns the item data and deletes it with the item.
        const wxTreeItemId item = m_pTree->AppendItem(root, text, -1, -1, new CInsertText(text));
        if (!first.IsOk())
            first = item;
    }
    if (m_pFields)
    {
        const wxString fieldsText = LangString(IDS_USER_DEFINED_FIELDS);
        const wxTreeItemId tests = m_pTree->AppendItem(
            root, wxString::Format("%s ( %s )", LangString(IDS_LIST_OF_TESTS), fieldsText));
        const wxTreeItemId animals = m_pTree->AppendItem(
            root, wxString::Format("%s ( %s )", LangString(IDS_LIST_OF_ANIMALS), fieldsText));
        for (const auto& field : *m_pFields)
        {
            const wxString text = FormatDisplayTag(field->m_Name);
            if (field->m_Category == kFieldOfAnimals)
                m_pTree->AppendItem(animals, text, -1, -1, new CInsertText(text));
            else if (field->m_IdProtocol == m_Protocol.m_Id || field->m_IdProtocol == -1 ||
                     field->m_IdProtocol == -2)
                m_pTree->AppendItem(tests, text, -1, -1, new CInsertText(text));
        }
        m_pTree->Expand(tests);
        m_pTree->Expand(animals);
    }
    // Expanding the groups can scroll the tree, so the first element is brought back into view.
    if (first.IsOk())
        m_pTree->ScrollTo(first);
}

void CDlgNameTestAuto::InsertSelectedElement()
{
    if (m_pDefault->GetValue())
        return;
    const wxTreeItemId item = m_pTree->GetSelection();
    // The two groups have no data, so the cast gives null for them and a double click on a group
    // inserts nothing.
    const auto* data = item.IsOk() ? dynamic_cast<CInsertText*>(m_pTree->GetItemData(item)) : nullptr;
    if (!data)
        return;
    // WriteText raises the text event, unlike ChangeValue, and that event refreshes the example.
    m_pTemplate->WriteText(data->m_strText);
    // The tree keeps the focus until its double click is over.
    CallAfter([this] { m_pTemplate->SetFocus(); });
}

void CDlgNameTestAuto::UpdateTemplateEdit()
{
    // ChangeValue sends no text event by itself; the flag also shuts out the handler for anything
    // else that happens during the fill.
    m_bUpdating = true;
    if (m_pDefault->GetValue())
    {
        m_pTemplate->Disable();
        const wxString defaultTemplate =
            m_Experiment.BuildDefaultTestNameTemplate(m_Protocol.m_Id, &Fields());
        m_pTemplate->ChangeValue(TranslateFormulaTags(defaultTemplate, true, false, m_Experiment, &Fields()));
    }
    else
    {
        m_pTemplate->Enable();
        // Brings back what the user had typed before the default was switched on; the default
        // branch leaves m_strTemplate alone for this purpose.
        m_pTemplate->ChangeValue(m_strTemplate);
    }
    m_bUpdating = false;
}

wxString CDlgNameTestAuto::ToTagForm(const wxString& display) const
{
    // The first flag picks the direction: true gives the display form, as in the constructor, and
    // false the tag form.
    return TranslateFormulaTags(display, false, false, m_Experiment, &Fields());
}

void CDlgNameTestAuto::UpdateExample()
{
    wxString tags;
    if (m_pDefault->GetValue())
        tags = m_Experiment.BuildDefaultTestNameTemplate(m_Protocol.m_Id, &Fields());
    else
    {
        // Only the user's own text is remembered here. Storing the default text as well would lose
        // the user's template as soon as the box was checked.
        m_strTemplate = m_pTemplate->GetValue();
        tags = ToTagForm(m_strTemplate);
    }
    m_pExample->ChangeValue(tags.empty() ? wxString()
                                         : m_Experiment.ExpandTestNameTemplate(tags, m_Protocol, &Fields()));
}

void CDlgNameTestAuto::OnDefaultClicked()
{
    // The edit has to be refilled before the example is computed, because with the box unchecked
    // UpdateExample reads the template back from the edit.
    UpdateTemplateEdit();
    UpdateExample();
    m_pTemplate->SetInsertionPointEnd();
    m_pTemplate->ShowPosition(m_pTemplate->GetLastPosition());
    if (!m_pDefault->GetValue())
        m_pTemplate->SetFocus();
}

bool CDlgNameTestAuto::TransferDataFromWindow()
{
    // From here on m_strTemplate holds the tag form, so it must not be put back into the edit. An
    // own template left empty gives the same result as the checked box: the default one.
    m_strTemplate = m_pDefault->GetValue() ? wxString() : ToTagForm(m_pTemplate->GetValue());
    return true;
}
