/*
 * Runs the favourite dialog, in which two pages and the frame around them work on the caller's
 * single record. The action page writes the chosen id into it as soon as the list changes, and in
 * delete mode copies the whole stored favourite over it, then has the information page show it.
 * Name, export file and export mode stay in the controls until ValidateAndClose writes them. The
 * record can therefore have changed even when the dialog is cancelled, so the caller must go by
 * the dialog's result.
 */
#include "results/ui/DlgFavoris.h"

#include "LangIds.h"
#include "controls/MyEdit.h"
#include "controls/Translate.h"
#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "experiment/Favoris.h"
#include "platform/UiServices.h"
#include "protocol/Protocol.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace
{

// Returns a pointer into the protocol's own list, or null when no report has the id; it must not
// be kept beyond the report's life.
const CResultProperties* FindReport(const CProtocol& protocol, int id)
{
    for (const auto& result : protocol.m_Results)
        if (result->m_Id == id)
            return result.get();
    return nullptr;
}

const CFilter* FindFilter(const CProtocol& protocol, int id)
{
    for (const auto& filter : protocol.m_Filters)
        if (filter->m_Id == id)
            return filter.get();
    return nullptr;
}

// The filter that an export file's extension stands for, from 1.
int ExportFilterIndex(const wxString& path)
{
    // The last four characters are compared in lower case, so "RUN.XLS" gives 2. A longer
    // extension loses its dot, as "xlsx" does, and ends at 1 like an empty path.
    const wxString end = path.Right(4).Lower();
    if (end == ".xls")
        return 2;
    if (end == ".txt")
        return 3;
    if (end == ".csv")
        return 4;
    return 1;
}

} // namespace

CViewFavInfos::CViewFavInfos(wxWindow* parent, CFavoris& favorite, bool deleteMode,
                             const CExperiment& experiment)
    : wxPanel(parent, IDD), m_Favorite(favorite), m_bDelete(deleteMode), m_Experiment(experiment)
{
    auto* general = new wxStaticBoxSizer(wxVERTICAL, this, " General information ");
    general->GetStaticBox()->SetId(IDC_GENERAL);
    auto* grid = new wxFlexGridSizer(2, FromDIP(wxSize(8, 6)));
    grid->AddGrowableCol(1);
    // Adds one label and value pair to the grid and stores the value's control in the member
    // passed by reference, so that RefreshInfos can fill it later.
    const auto row = [&](int labelId, const char* label, int id, wxStaticText*& text)
    {
        grid->Add(new wxStaticText(general->GetStaticBox(), labelId, label), 0, wxALIGN_CENTER_VERTICAL);
        text = new wxStaticText(general->GetStaticBox(), id, wxString(), wxDefaultPosition,
                                FromDIP(wxSize(300, -1)), wxST_ELLIPSIZE_END);
        grid->Add(text, 1, wxEXPAND);
    };
    row(IDC_PROTOCOL_LABEL, "Protocol :", IDC_PROTOCOL, m_pProtocol);
    row(IDC_REPORT_LABEL, "Report :", IDC_REPORT, m_pReport);
    row(IDC_FILTER_LABEL, "Filter :", IDC_FILTER, m_pFilter);
    general->Add(grid, 0, wxEXPAND | wxALL, FromDIP(6));

    auto* exportBox = new wxStaticBoxSizer(wxVERTICAL, this, " Export of the results ");
    exportBox->GetStaticBox()->SetId(IDC_EXPORT);
    wxWindow* box = exportBox->GetStaticBox();
    auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
    fileRow->Add(new wxStaticText(box, IDC_FILE_LABEL, "File :"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                 FromDIP(8));
    m_pFile = new CMyEdit(box, IDC_FILE, wxString(), wxDefaultPosition, FromDIP(wxSize(300, -1)));
    m_pFile->m_bTextMode = true;
    fileRow->Add(m_pFile, 1, wxEXPAND);
    m_pBrowse = new wxButton(box, IDC_BROWSE, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    fileRow->Add(m_pBrowse, 0, wxLEFT, FromDIP(4));
    exportBox->Add(fileRow, 0, wxEXPAND | wxALL, FromDIP(6));
    // wxRB_GROUP starts the group and the next radio button joins it, which makes the two exclude
    // each other.
    m_pReplace =
        new wxRadioButton(box, IDC_REPLACE, "Replace the file", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_pUpdate = new wxRadioButton(box, IDC_UPDATE, "Update the file ( only the first columns are changed )");
    exportBox->Add(m_pReplace, 0, wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(6));
    exportBox->Add(m_pUpdate, 0, wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(6));

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(general, 0, wxEXPAND | wxALL, FromDIP(8));
    top->Add(exportBox, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(8));
    SetSizer(top);
    TranslateDialog(AppCore().m_LangDb, this, IDD);
    m_pBrowse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); });
    // Deleting only shows what the favourite records, so its export settings are locked.
    if (m_bDelete)
    {
        m_pBrowse->Hide();
        m_pReplace->Disable();
        m_pUpdate->Disable();
        m_pFile->SetEditable(false);
    }
    RefreshInfos();
}

wxTextCtrl* CViewFavInfos::GetFileEdit() const
{
    // The conversion to the base class needs the full CMyEdit type, which the header only forward
    // declares; hence the body is here.
    return m_pFile;
}

// Copies the record into the controls, overwriting a path or mode edited since. The names are
// looked up by id in the experiment, and a filter that is not found shows as an empty text.
void CViewFavInfos::RefreshInfos()
{
    const CProtocol* protocol = m_Experiment.FindProtocol(m_Favorite.m_IdProtocol);
    if (protocol)
    {
        m_pProtocol->SetLabel(protocol->m_Name);
        // A report that is gone leaves what the texts showed.
        if (const CResultProperties* report = FindReport(*protocol, m_Favorite.m_IdReport))
        {
            m_pReport->SetLabel(report->m_Name);
            const CFilter* filter = FindFilter(*protocol, m_Favorite.m_IdFilter);
            m_pFilter->SetLabel(filter ? filter->m_Name : wxString());
        }
    }
    else
    {
        m_pProtocol->SetLabel(wxString());
        m_pReport->SetLabel(wxString());
        m_pFilter->SetLabel(wxString());
    }
    // ChangeValue sets the text without sending a text event, unlike SetValue.
    m_pFile->ChangeValue(m_Favorite.m_File);
    m_pReplace->SetValue(!m_Favorite.m_bUpdateFile);
    m_pUpdate->SetValue(m_Favorite.m_bUpdateFile);
}

void CViewFavInfos::OnBrowse()
{
    platform::FileDialogRequest request;
    const wxString current = m_pFile->GetValue();
    request.defaultFile = current;
    request.wildcard = FilterWildcard(IDS_FILTER_EXPORT_FILES);
    // ExportFilterIndex counts from 1 and the request from 0: a .csv path gives 4 - 1 = 3.
    request.filterIndex = ExportFilterIndex(current) - 1;
    // Choosing a path writes nothing, and the update mode is meant for a file that exists, so no
    // overwrite question is asked.
    request.overwritePrompt = false;
    // Without a current path the dialog starts in the experiment's folder.
    if (current.empty())
        request.defaultDir = m_Experiment.GetFolder();
    wxString path;
    // A cancelled dialog leaves the edit as it was.
    if (platform::Ui().FileSave(request, path))
        m_pFile->ChangeValue(path);
}

wxString CViewFavInfos::GetFile() const
{
    return m_pFile->GetValue();
}

bool CViewFavInfos::IsUpdateChosen() const
{
    return m_pUpdate->GetValue();
}

CViewFavAction::CViewFavAction(CDlgFavoris* dialog, CFavoris& favorite, bool deleteMode,
                               const CExperiment& experiment, CViewFavInfos* infos)
    : wxPanel(dialog, IDD), m_pDialog(dialog), m_Favorite(favorite), m_bDelete(deleteMode),
      m_Experiment(experiment), m_pInfos(infos)
{
    m_pHint = new wxStaticText(this, IDC_HINT, "To change an existing favourite, choose it in the list.");
    m_pCombo = new wxChoice(this, IDC_FAVORITES, wxDefaultPosition, FromDIP(wxSize(360, -1)));
    m_pName = new wxTextCtrl(this, IDC_NAME, wxString(), wxDefaultPosition, FromDIP(wxSize(300, -1)));
    m_pAdd = new wxButton(this, IDC_ADD, "Add");
    m_pModify = new wxButton(this, IDC_MODIFY, "Modify");
    auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
    nameRow->Add(new wxStaticText(this, IDC_NAME_LABEL, "Name :"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                 FromDIP(8));
    nameRow->Add(m_pName, 1, wxALIGN_CENTER_VERTICAL);
    // The two buttons take one place: only one shows.
    nameRow->Add(m_pAdd, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, FromDIP(8));
    nameRow->Add(m_pModify, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, FromDIP(8));
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_pHint, 0, wxLEFT | wxRIGHT | wxTOP, FromDIP(8));
    top->Add(m_pCombo, 0, wxEXPAND | wxALL, FromDIP(8));
    top->Add(nameRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(8));
    SetSizer(top);
    TranslateDialog(AppCore().m_LangDb, this, IDD);

    if (m_bDelete)
    {
        // Set after TranslateDialog, so these texts stand whatever the translation put there.
        m_pHint->SetLabel(LangString(IDS_MSG_SELECT_FAVOURITE_DELETE_LIST));
        m_pModify->SetLabel(LangString(IDS_DELETE));
        m_pAdd->Hide();
        m_pName->SetEditable(false);
    }
    else
    {
        // m_Ids runs parallel to the list, one id per entry in the same order. The "add" entry has
        // id -1 and comes first, so in add mode the first favourite is at index 1; in delete mode
        // it is at index 0.
        m_pCombo->Append(LangString(IDS_ADD_A_FAVORITE));
        m_Ids.push_back(-1);
        if (m_Favorite.m_Id < 0)
            m_pCombo->SetSelection(0);
    }
    for (const auto& f : m_Experiment.m_Favorites)
    {
        m_pCombo->Append(f->m_Name);
        m_Ids.push_back(f->m_Id);
        if (f->m_Id == m_Favorite.m_Id)
            m_pCombo->SetSelection(static_cast<int>(m_Ids.size()) - 1);
    }
    m_pCombo->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnSelChange(); });
    m_pAdd->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAdd(); });
    m_pModify->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnModify(); });
    // Called once by hand, because setting the selection in code sends no choice event. It brings
    // buttons, name and record in line with the initial selection, or disables both buttons when
    // nothing is selected.
    OnSelChange();
}

void CViewFavAction::OnSelChange()
{
    const int selection = m_pCombo->GetSelection();
    if (selection == wxNOT_FOUND)
    {
        m_pAdd->Disable();
        m_pModify->Disable();
        return;
    }
    m_pAdd->Enable();
    m_pModify->Enable();
    // In add mode only the id changes: the protocol, report and filter of the view being saved
    // stay in the record.
    m_Favorite.m_Id = m_Ids[static_cast<std::size_t>(selection)];
    if (m_bDelete)
    {
        // The whole stored favourite is copied, so the information page, which refers to the same
        // record, shows its details after the refresh. An id that is no longer stored resets the
        // record.
        if (const CFavoris* stored = FindFavorite(m_Experiment.m_Favorites, m_Favorite.m_Id))
            m_Favorite = *stored;
        else
            m_Favorite.Reset();
        if (m_pInfos)
            m_pInfos->RefreshInfos();
    }
    UpdateName();
}

// Switches between the two uses of the name row. An existing favourite shows Modify and its stored
// name; id -1 shows Add and a name proposed from the view.
void CViewFavAction::UpdateName()
{
    if (m_Favorite.m_Id != -1)
    {
        const CFavoris* stored = FindFavorite(m_Experiment.m_Favorites, m_Favorite.m_Id);
        m_pModify->Show();
        m_pAdd->Hide();
        m_pName->ChangeValue(stored ? stored->m_Name : wxString());
        // Add and Modify share one place in the row, so the sizer must run again after one is
        // shown and the other hidden.
        Layout();
        return;
    }
    m_pAdd->Show();
    m_pModify->Hide();
    wxString name;
    if (const CProtocol* protocol = m_Experiment.FindProtocol(m_Favorite.m_IdProtocol))
        if (const CResultProperties* report = FindReport(*protocol, m_Favorite.m_IdReport))
        {
            const CFilter* filter = FindFilter(*protocol, m_Favorite.m_IdFilter);
            // Report "Speed" with filter "Day" proposes "Speed ( Day )", and without a filter just
            // "Speed". If the protocol or the report is not found, the name stays empty and the
            // user has to type one.
            name = filter ? wxString::Format("%s ( %s )", report->m_Name, filter->m_Name) : report->m_Name;
        }
    m_pName->ChangeValue(name);
    // Selected and focused so that typing replaces the proposal at once.
    m_pName->SelectAll();
    m_pName->ShowPosition(m_pName->GetLastPosition());
    m_pName->SetFocus();
    Layout();
}

void CViewFavAction::OnAdd()
{
    m_pDialog->ValidateAndClose();
}

void CViewFavAction::OnModify()
{
    const int selection = m_pCombo->GetSelection();
    // The id is taken from the list again, but -1, the "add" entry, is never written over the
    // record's id here.
    if (selection != wxNOT_FOUND && m_Ids[static_cast<std::size_t>(selection)] >= 0)
        m_Favorite.m_Id = m_Ids[static_cast<std::size_t>(selection)];
    m_pDialog->ValidateAndClose();
}

CDlgFavoris::CDlgFavoris(wxWindow* parent, CFavoris& favorite, int mode, const CExperiment& experiment)
    : CPositionDialog(parent, IDD, "Favourites", wxString(), wxDEFAULT_DIALOG_STYLE), m_Favorite(favorite),
      m_nMode(mode)
{
    // The information page must exist first: the action page's constructor already runs
    // OnSelChange, which in delete mode refreshes it through the pointer passed here.
    m_pInfos = new CViewFavInfos(this, favorite, mode == 1, experiment);
    m_pAction = new CViewFavAction(this, favorite, mode == 1, experiment, m_pInfos);
    auto* top = new wxBoxSizer(wxVERTICAL);
    // When deleting, the choice comes first and the details follow from it; when adding, the
    // details of the view come first and the name below them.
    if (mode == 1)
    {
        top->Add(m_pAction, 0, wxEXPAND);
        top->Add(m_pInfos, 0, wxEXPAND);
    }
    else
    {
        top->Add(m_pInfos, 0, wxEXPAND);
        top->Add(m_pAction, 0, wxEXPAND);
    }
    // The row has only Cancel, as the action page's buttons do the confirming through
    // ValidateAndClose.
    top->Add(CreateButtonRow(DLG_BUTTONS_CANCEL), 0, wxEXPAND | wxALL, FromDIP(8));
    SetInitialFocus(mode == 1 ? static_cast<wxWindow*>(m_pAction->GetCombo()) : m_pAction->GetNameEdit());
    FinishLayout(top);
}

bool CDlgFavoris::ValidateAndClose()
{
    wxTextCtrl* edit = m_pAction->GetNameEdit();
    // Trimmed at both ends, so a name of blanks counts as empty and "  Run 1 " is stored as "Run
    // 1".
    const wxString name = wxString(edit->GetValue()).Trim(true).Trim(false);
    if (name.empty())
    {
        platform::Ui().MessageBox(LangString(IDS_PLEASE_ENTER_A_NAME), "Morvena", MB_OK | MB_ICONWARNING);
        edit->SelectAll();
        edit->ShowPosition(edit->GetLastPosition());
        edit->SetFocus();
        return false;
    }
    // Written only once the name is accepted, and before the dialog closes, so the caller finds
    // the record complete on IDOK. The id is already in it from the list.
    m_Favorite.m_Name = name;
    m_Favorite.m_File = m_pInfos->GetFile();
    m_Favorite.m_bUpdateFile = m_pInfos->IsUpdateChosen();
    CloseDialog(IDOK);
    return true;
}
