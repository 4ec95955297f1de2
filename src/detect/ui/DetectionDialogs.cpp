/*
 * Four dialogs around the images and settings of detection: one asks for a name to save a
 * reference image under, one floats a picture beside the program, one lists the stored reference
 * images, and one picks a test to import settings from. The reference list is loaded once into
 * m_images, whose order matches the rows of the list control, so a deletion has to change both.
 * Selecting a row loads its picture from the database, and deletions and renames reach the screen
 * only after their transaction has been committed. The floating picture exists at most once at a
 * time through g_floating, while the other dialogs hand their result back in members that the
 * caller reads after closing.
 */
#include "detect/ui/DetectionDialogs.h"

#include "animals/Animal.h"
#include "controls/MsgBox.h"
#include "core/AppCore.h"
#include "experiment/ExperimentDb.h"
#include "experiment/RecordRows.h"
#include "experiment/TestRecord.h"
#include "experiment/TestRepository.h"
#include "experiment/TestViewContext.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "video/ui/MyPict.h"

#include "LangIds.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <set>

namespace
{

// Database work in these dialogs opens its own connection for the operation at hand, read-only for
// loading and writable for a deletion or a rename.
bool OpenDb(SQLite::Database& db, bool readOnly)
{
    return OpenExperimentDb(db, nullptr, readOnly, false, false);
}

// The current floating picture, or null. ShowFloatingImage sets it; CloseFloatingImageWindow or
// the window's destructor clears it.
CDlgShowImg* g_floating = nullptr;

} // namespace

// ---------------------------------------------------------------------------------------------
// CDlgSaveImg

CDlgSaveImg::CDlgSaveImg(wxWindow* parent)
    : CPositionDialog(parent, IDD, "Confirmation", wxString(), wxDEFAULT_DIALOG_STYLE), m_bConfirm(true)
{
    Build(0);
}

// This form asks only for a name, under the message of the given id; the other constructor asks
// whether to save at all and can remember a No.
CDlgSaveImg::CDlgSaveImg(wxWindow* parent, int messageId)
    : CPositionDialog(parent, IDD, "Confirmation", wxString(), wxDEFAULT_DIALOG_STYLE), m_bConfirm(false)
{
    Build(messageId);
}

// Builds both forms from the same controls. The full question is laid out first, and the name-only
// form then hides and relabels parts of it. messageId is read in that second form only, so the
// other constructor can pass 0.
void CDlgSaveImg::Build(int messageId)
{
    const int border = FromDIP(12);
    // The question on a white band, as the program's message boxes show theirs.
    auto* band = new wxPanel(this);
    band->SetBackgroundColour(*wxWHITE);
    auto* icon = new wxStaticBitmap(
        band, IDC_ICON,
        wxArtProvider::GetBitmap(m_bConfirm ? wxART_INFORMATION : wxART_QUESTION, wxART_MESSAGE_BOX));
    auto* message = new wxStaticText(
        band, IDC_MESSAGE,
        "Would you like to save the reference image.\n\nIf yes, enter a name and click 'Yes'");
    auto* bandRow = new wxBoxSizer(wxHORIZONTAL);
    bandRow->Add(icon, 0, wxALL, border);
    bandRow->Add(message, 1, wxTOP | wxBOTTOM | wxRIGHT, border);
    band->SetSizer(bandRow);

    auto* nameLabel = new wxStaticText(this, IDC_NAME_LABEL, "Name :");
    m_pName = new wxTextCtrl(this, IDC_NAME, wxString(), wxDefaultPosition, FromDIP(wxSize(260, -1)));
    m_pDontAsk = new wxCheckBox(this, IDC_DONT_ASK, "Do not ask again");
    auto* yes = new wxButton(this, IDC_YES, "Yes");
    auto* no = new wxButton(this, IDC_NO, "No");
    auto* cancel = new wxButton(this, IDC_CANCEL, "Cancel");
    auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
    nameRow->Add(nameLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(6));
    nameRow->Add(m_pName, 1, wxALIGN_CENTER_VERTICAL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(m_pDontAsk, 0, wxALIGN_CENTER_VERTICAL);
    buttons->AddStretchSpacer();
    buttons->Add(yes, 0, wxLEFT, FromDIP(6));
    buttons->Add(no, 0, wxLEFT, FromDIP(6));
    buttons->Add(cancel, 0, wxLEFT, FromDIP(6));
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(band, 0, wxEXPAND);
    top->Add(nameRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);
    top->Add(buttons, 0, wxEXPAND | wxALL, border);

    yes->Bind(wxEVT_BUTTON,
              [this](wxCommandEvent&)
              {
                  // The name is stored before closing, trimmed in the same way as in
                  // UpdateButtons, so a Yes comes with a name that is not blank.
                  m_strName = m_pName->GetValue().Strip(wxString::both);
                  CloseDialog(IDYES);
              });
    no->Bind(wxEVT_BUTTON,
             [this](wxCommandEvent&)
             {
                 // No is the one answer that can be remembered, because ticking the box disables
                 // Yes and Cancel. Ask reads the same setting back before it shows the dialog.
                 if (m_bConfirm && m_pDontAsk->GetValue())
                     platform::SettingsStore::Get().WriteInt("MsgBox",
                                                             wxString::Format("%d", kMsgIdKeepImage), IDNO);
                 CloseDialog(IDNO);
             });
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CloseDialog(IDCANCEL); });
    m_pName->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { UpdateButtons(); });
    m_pDontAsk->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateButtons(); });
    SetInitialFocus(m_pName);
    FinishLayout(top);
    if (!m_bConfirm)
    {
        // Only a name to give: no remembered answer, no No.
        m_pDontAsk->Hide();
        no->Hide();
        message->SetLabel(LangString(messageId));
        yes->SetLabel(LangString(IDS_OK));
    }
    // Wrapping has to follow SetLabel, since it puts line breaks into the current text. The band
    // and the dialog are then measured again, because FinishLayout ran with the earlier label.
    message->Wrap(FromDIP(320));
    band->Layout();
    GetSizer()->SetSizeHints(this);
    yes->SetDefault();
    // Sets the starting state: the name is still empty, so Yes begins disabled.
    UpdateButtons();
}

// A ticked box leaves No as the only way to answer. Otherwise Yes needs a name, and one of spaces
// alone counts as empty. In the name-only form the hidden box stays unticked, so the name alone
// decides.
void CDlgSaveImg::UpdateButtons()
{
    const bool ask = !m_pDontAsk->GetValue();
    if (wxWindow* yes = FindWindow(IDC_YES))
        yes->Enable(ask && !m_pName->GetValue().Strip(wxString::both).empty());
    if (wxWindow* cancel = FindWindow(IDC_CANCEL))
        cancel->Enable(ask);
}

// Returns IDYES, IDNO or IDCANCEL when the dialog is shown. A remembered answer is returned as
// stored, without showing anything; -1 stands for none.
int CDlgSaveImg::Ask()
{
    if (m_bConfirm)
    {
        const long remembered =
            platform::SettingsStore::Get().ReadInt("MsgBox", wxString::Format("%d", kMsgIdKeepImage), -1);
        if (remembered != -1)
            return static_cast<int>(remembered);
    }
    const int answer = ShowModal();
    // Closing the window in some other way counts as Cancel.
    return answer == IDYES || answer == IDNO ? answer : IDCANCEL;
}

// ---------------------------------------------------------------------------------------------
// CDlgShowImg

CDlgShowImg::CDlgShowImg(wxWindow* parent, const cv::Mat& image, wxCheckBox* checkBox)
    : CPositionDialog(parent, IDD, "Image", "ShowImg"), m_pCheckBox(checkBox)
{
    m_pPict = new CMyPict(this, IDC_PICT, wxDefaultPosition, FromDIP(wxSize(320, 240)), false);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_pPict, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(8));
    auto* close = new wxButton(this, IDCANCEL, "Close");
    top->Add(close, 0, wxALIGN_RIGHT | wxALL, FromDIP(8));
    FinishLayout(top);
    // The picture control has to exist before SetImage uses it.
    SetImage(image, checkBox);
}

CDlgShowImg::~CDlgShowImg()
{
    // The comparison matters because a destroyed top-level window may be deleted later, when
    // g_floating can already point to a newer one.
    if (g_floating == this)
        g_floating = nullptr;
    // The box shows whether the picture is open, so it is unticked when the window goes. It has to
    // outlive the window, or be null.
    if (m_pCheckBox)
        m_pCheckBox->SetValue(false);
}

void CDlgShowImg::SetImage(const cv::Mat& image, wxCheckBox* checkBox)
{
    // The clone gives the window its own pixels, so the caller may reuse or free its image. The
    // control receives a pointer to m_image, which is why the copy is a member and not a local.
    m_image = image.clone();
    m_pCheckBox = checkBox;
    m_pPict->SetMessageText(wxString(), 0);
    m_pPict->SetImage(&m_image, 0, true);
    m_pPict->SetFitToWindow();
}

void CDlgShowImg::OnEscape()
{
    // The window is shown without a modal loop, so leaving it means deleting it; the destructor
    // then clears the pointer and the box.
    Destroy();
}

// A second call reuses the open window with its new image and box; parent matters only when the
// window is created.
void ShowFloatingImage(wxWindow* parent, const cv::Mat& image, wxCheckBox* checkBox)
{
    if (g_floating == nullptr)
    {
        g_floating = new CDlgShowImg(parent, image, checkBox);
        g_floating->Show();
    }
    else
    {
        g_floating->SetImage(image, checkBox);
        g_floating->Raise();
    }
}

void CloseFloatingImageWindow()
{
    if (CDlgShowImg* window = g_floating)
    {
        // The pointer is cleared before Destroy, whose deletion may come later; a
        // ShowFloatingImage in between then creates a new window instead of filling the one that
        // is going.
        g_floating = nullptr;
        window->Destroy();
    }
}

CDlgShowImg* GetFloatingImageWindow()
{
    return g_floating;
}

// ---------------------------------------------------------------------------------------------
// CDlgImgRef

CDlgImgRef::CDlgImgRef(wxWindow* parent, CTestViewContext* experiment, bool selectMode, bool colourOnly,
                       int selectedId)
    : CPositionDialog(parent, IDD, "Reference Images", "ImgRef"), m_nSelectedId(selectedId),
      m_pExperiment(experiment), m_bSelectMode(selectMode)
{
    {
        // The block ends the busy cursor and the connection's scope before the controls are built.
        // Without an experiment, or if the database does not open, the list stays empty.
        wxBusyCursor wait;
        SQLite::Database db;
        if (experiment != nullptr && OpenDb(db, true))
            LoadImgRefList(db, m_images, colourOnly);
    }
    const int gap = FromDIP(8);
    m_pImages = new wxListCtrl(this, IDC_IMAGES, wxDefaultPosition, FromDIP(wxSize(220, 200)),
                               wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_EDIT_LABELS);
    m_pImages->AppendColumn(LangString(IDS_NAME), wxLIST_FORMAT_LEFT, FromDIP(120));
    m_pImages->AppendColumn(LangString(IDS_USED_IN), wxLIST_FORMAT_RIGHT, FromDIP(90));
    m_pTests = new wxListCtrl(this, IDC_TESTS, wxDefaultPosition, FromDIP(wxSize(220, 140)),
                              wxLC_REPORT | wxLC_SINGLE_SEL);
    m_pTests->AppendColumn(LangString(IDS_ID), wxLIST_FORMAT_LEFT, FromDIP(40));
    m_pTests->AppendColumn(LangString(IDS_TEST), wxLIST_FORMAT_LEFT, FromDIP(90));
    m_pTests->AppendColumn(LangString(IDS_ANIMAL), wxLIST_FORMAT_LEFT, FromDIP(90));
    m_pDelete = new wxBitmapButton(this, IDC_DELETE, wxArtProvider::GetBitmap(wxART_DELETE, wxART_BUTTON));
    m_pPict = new CMyPict(this, IDC_PICT, wxDefaultPosition, FromDIP(wxSize(360, 270)), false);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(m_pImages, 1, wxEXPAND);
    left->Add(m_pDelete, 0, wxTOP | wxBOTTOM, gap);
    left->Add(m_pTests, 1, wxEXPAND);
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(left, 0, wxEXPAND | wxRIGHT, gap);
    body->Add(m_pPict, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    auto* ok = new wxButton(this, IDOK, "OK");
    buttons->Add(ok, 0, wxRIGHT, gap);
    buttons->Add(new wxButton(this, IDCANCEL, "Close"));
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(body, 1, wxEXPAND | wxALL, gap);
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    // The OK button appears only when the dialog is used to choose an image; otherwise it is for
    // managing the list.
    ok->Show(m_bSelectMode);

    m_pImages->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) { ShowImage(event.GetIndex()); });
    m_pImages->Bind(wxEVT_LIST_ITEM_DESELECTED,
                    [this](wxListEvent&)
                    {
                        // Moving from one row to another also deselects the old one, so the view
                        // is cleared only when no row is left selected.
                        if (SelectedIndex() < 0)
                            ClearSelectionView();
                    });
    m_pImages->Bind(wxEVT_LIST_KEY_DOWN,
                    [this](wxListEvent& event)
                    {
                        if (event.GetKeyCode() == WXK_DELETE)
                            OnDelete();
                    });
    m_pImages->Bind(wxEVT_LIST_BEGIN_LABEL_EDIT,
                    [this](wxListEvent& event)
                    {
                        // A read-only experiment refuses the edit before it starts; Rename checks
                        // again before it writes.
                        if (event.GetIndex() < 0 ||
                            (m_pExperiment != nullptr && m_pExperiment->IsReadOnly(true)))
                            event.Veto();
                    });
    m_pImages->Bind(wxEVT_LIST_END_LABEL_EDIT, &CDlgImgRef::OnEndRename, this);
    m_pDelete->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDelete(); });
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); });
    FillImages();
    FinishLayout(top);
}

// Row i is filled from m_images[i], and later code relies on that match. The row for m_nSelectedId
// is selected and shown, or the view is cleared when no row has it.
void CDlgImgRef::FillImages()
{
    wxBusyCursor wait;
    const int current = m_pExperiment != nullptr ? m_pExperiment->CurrentTestRecord().m_Id : -1;
    int selected = -1;
    for (size_t i = 0; i < m_images.size(); ++i)
    {
        tTypeImgRef& image = m_images[i];
        // The addition is made in memory only. The ids stand between commas, so ",5," cannot match
        // inside ",15,". With test 5 open, ",3,7," becomes ",3,7,5," and a count of 2 becomes 3;
        // an empty list becomes ",5,". This comes before the row is written, so the column shows
        // the raised count.
        if (image.m_Id == m_nSelectedId && m_nSelectedId >= 1 && current >= 0)
        {
            // The test being edited uses the image too, once.
            const wxString mark = wxString::Format(",%d,", current);
            if (!image.m_TestIds.Contains(mark))
            {
                image.m_TestIds =
                    image.m_TestIds.empty() ? mark : image.m_TestIds + wxString::Format("%d,", current);
                ++image.m_nTests;
            }
        }
        const long row = m_pImages->InsertItem(static_cast<long>(i), image.m_Name);
        m_pImages->SetItem(row, 1,
                           FormatLang(image.m_nTests >= 2 ? IDS_N_TESTS : IDS_N_TEST, image.m_nTests));
        m_pImages->SetItemData(row, image.m_Id);
        if (image.m_Id == m_nSelectedId)
            selected = static_cast<int>(row);
    }
    if (selected >= 0)
    {
        m_pImages->SetItemState(selected, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        m_pImages->EnsureVisible(selected);
        ShowImage(selected);
    }
    else
        ClearSelectionView();
}

// Gives -1 when no row is selected.
int CDlgImgRef::SelectedIndex() const
{
    return static_cast<int>(m_pImages->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

// Fills the tests and the picture for one row and enables the buttons that ClearSelectionView
// disables.
void CDlgImgRef::ShowImage(int index)
{
    if (index < 0 || index >= static_cast<int>(m_images.size()))
        return;
    m_pDelete->Enable();
    if (wxWindow* ok = FindWindow(IDOK))
        ok->Enable();
    m_pTests->Freeze();
    m_pTests->DeleteAllItems();
    const tTypeImgRef& image = m_images[static_cast<size_t>(index)];
    for (const wxString& part : wxSplit(image.m_TestIds, ','))
    {
        long id = 0;
        // The commas around the ids give empty pieces, which are skipped. An id that FindTest does
        // not know is skipped below, so fewer rows may appear than the count says.
        if (part.empty() || !part.ToLong(&id) || m_pExperiment == nullptr)
            continue;
        const CInfosTest* test = m_pExperiment->FindTest(static_cast<int>(id));
        if (test == nullptr)
            continue;
        const long row = m_pTests->InsertItem(m_pTests->GetItemCount(), wxString::Format("%ld", id));
        m_pTests->SetItem(row, 1,
                          test->m_Title.empty() ? m_pExperiment->FormatTestTitle(*test) : test->m_Title);
        if (const CAnimal* animal = m_pExperiment->FindAnimal(test->m_IdAnimal))
            m_pTests->SetItem(row, 2, animal->m_Name);
    }
    m_pTests->Thaw();
    SQLite::Database db;
    cv::Mat read;
    // The picture is replaced only after a successful read of an image that is not empty.
    if (OpenDb(db, true) && LoadImgRef(db, read, image.m_Id, true) && !read.empty())
    {
        // The assignment shares the pixels by reference count, so they stay alive in m_shown when
        // the local matrix goes; the control is given a pointer to that member.
        m_shown = read;
        m_pPict->SetMessageText(wxString(), 0);
        m_pPict->SetImage(&m_shown, 0, true);
        m_pPict->SetFitToWindow();
    }
}

void CDlgImgRef::ClearSelectionView()
{
    m_pTests->DeleteAllItems();
    m_pDelete->Disable();
    if (wxWindow* ok = FindWindow(IDOK))
        ok->Disable();
    m_shown.release();
    m_pPict->SetImage(nullptr, -1, false);
    // The message depends on m_images: an empty list says there is no image, otherwise the user is
    // asked to click one. A deletion must therefore update m_images before calling this.
    m_pPict->SetMessageText(
        LangString(m_images.empty() ? IDS_NO_REFERENCE_IMAGE : IDS_MSG_CLICK_LIST_SELECT_IMAGE), 0);
    m_pPict->Refresh(false);
}

void CDlgImgRef::OnDelete()
{
    const int index = SelectedIndex();
    if (index < 0 || m_pExperiment == nullptr || m_pExperiment->IsReadOnly(true))
        return;
    // A copy, because the entry itself is erased further down.
    const tTypeImgRef image = m_images[static_cast<size_t>(index)];
    const bool used = image.m_nTests > 0;
    const int answer = platform::Ui().ShowMsgBox(
        used ? kMsgIdDeleteUsed : kMsgIdDelete, 3,
        LangString(used ? IDS_MSG_DELETE_USED_IMAGE : IDS_MSG_DELETE_IMAGE), LangString(IDS_CONFIRMATION),
        MB_YESNO | (used ? MB_ICONWARNING : MB_ICONQUESTION));
    if (answer != IDYES)
        return;
    SQLite::Database db;
    if (!OpenDb(db, false))
        return;
    SQLite::Transaction write(db);
    if (write)
        DeleteImgRef(db, image.m_Id);
    // Until the commit succeeds neither the rows nor m_images are touched, so a failed write
    // leaves the dialog as it was.
    if (!CommitExperimentWrite(write))
        return;
    m_pImages->DeleteItem(index);
    m_images.erase(m_images.begin() + index);
    m_bDeleted = true;
    // The row that moved up takes the selection: deleting row 1 of 4 selects the former row 2,
    // while deleting row 3 leaves nothing at that place and clears the view. This has to follow
    // the erase, since the selection event makes ShowImage index m_images.
    if (index < m_pImages->GetItemCount())
        m_pImages->SetItemState(index, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    else
        ClearSelectionView();
}

// Returns true only when the new name has been written. An empty name brings a message; an
// unchanged one, or a read-only experiment, ends quietly with false.
bool CDlgImgRef::Rename(int index, const wxString& name)
{
    if (index < 0 || index >= static_cast<int>(m_images.size()))
        return false;
    tTypeImgRef& image = m_images[static_cast<size_t>(index)];
    if (name.empty())
    {
        platform::Ui().MessageBox(LangString(IDS_PLEASE_ENTER_A_NAME), LangString(IDS_ERROR),
                                  MB_OK | MB_ICONWARNING);
        return false;
    }
    if (name == image.m_Name || m_pExperiment == nullptr || m_pExperiment->IsReadOnly(true))
        return false;
    SQLite::Database db;
    if (!OpenDb(db, false))
        return false;
    SQLite::Transaction write(db);
    if (write)
        RenameImgRef(db, image.m_Id, name);
    if (!CommitExperimentWrite(write))
        return false;
    // Memory and list take the name after the commit, so both keep the old one if the write fails.
    image.m_Name = name;
    m_pImages->SetItemText(index, name);
    return true;
}

void CDlgImgRef::OnEndRename(wxListEvent& event)
{
    // A cancelled edit must not reach Rename, which would treat its label as a new name.
    if (event.IsEditCancelled())
        return;
    // The list shows the stored name, whatever the write gave.
    event.Veto();
    Rename(static_cast<int>(event.GetIndex()), event.GetLabel().Strip(wxString::both));
}

// Offers the clean-up only if an image was deleted while the dialog was open. m_cleanUp may be
// unset, and is tested before it is called.
void CDlgImgRef::AskCleanUp()
{
    if (!m_bDeleted)
        return;
    if (platform::Ui().MessageBox(LangString(IDS_MSG_DELETED_SOME_IMAGES_WOULD), LangString(IDS_CONFIRMATION),
                                  MB_YESNO | MB_ICONQUESTION) == IDYES &&
        m_cleanUp)
        m_cleanUp();
}

void CDlgImgRef::OnOk()
{
    const int index = SelectedIndex();
    // Checked before the clean-up question, so that a click without a selection keeps the dialog
    // open and asks nothing more.
    if (index < 0)
    {
        platform::Ui().MessageBox(LangString(IDS_MSG_SELECT_IMAGE_LIST), LangString(IDS_ERROR),
                                  MB_OK | MB_ICONWARNING);
        return;
    }
    AskCleanUp();
    // This is the result the caller reads after IDOK.
    m_nSelectedId = m_images[static_cast<size_t>(index)].m_Id;
    CloseDialog(IDOK);
}

// Leaving without a choice still offers the clean-up, since the deletions are already committed.
// m_nSelectedId keeps the value given to the constructor.
void CDlgImgRef::OnEscape()
{
    AskCleanUp();
    CloseDialog(IDCANCEL);
}

// ---------------------------------------------------------------------------------------------
// CDlgImportDetection

CDlgImportDetection::CDlgImportDetection(wxWindow* parent, CTestViewContext& experiment)
    : CPositionDialog(parent, IDD, "Import detection settings"), m_experiment(experiment)
{
    const int gap = FromDIP(8);
    m_pList = new wxListCtrl(this, IDC_TESTS, wxDefaultPosition, FromDIP(wxSize(360, 260)),
                             wxLC_REPORT | wxLC_SINGLE_SEL);
    m_pList->AppendColumn(LangString(IDS_ID), wxLIST_FORMAT_LEFT, FromDIP(50));
    m_pList->AppendColumn(LangString(IDS_TEST), wxLIST_FORMAT_LEFT, FromDIP(160));
    m_pList->AppendColumn(LangString(IDS_ANIMAL), wxLIST_FORMAT_LEFT, FromDIP(120));
    m_pAll = new wxCheckBox(this, IDC_ALL, "All tests");
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_pList, 1, wxEXPAND | wxALL, gap);
    top->Add(m_pAll, 0, wxLEFT | wxRIGHT, gap);
    top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxALL, gap);
    m_pAll->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { Fill(); });
    m_pList->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { UpdateOk(); });
    m_pList->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { UpdateOk(); });
    FinishLayout(top);
    // The first fill runs with the box unticked, so the list starts with the analysed tests.
    Fill();
}

void CDlgImportDetection::Fill()
{
    m_pList->Freeze();
    m_pList->DeleteAllItems();
    const bool all = m_pAll->GetValue();
    for (const auto& [id, test] : m_experiment.Tests())
    {
        // The current test is left out even when the box is ticked, as it would import from
        // itself. Ticking the box adds the tests that are not analysed.
        if (test == nullptr || id == m_experiment.CurrentTestRecord().m_Id || (!all && !test->IsAnalysed()))
            continue;
        const long row = m_pList->InsertItem(m_pList->GetItemCount(), wxString::Format("%d", id));
        m_pList->SetItem(row, 1, test->m_Title.empty() ? m_experiment.FormatTestTitle(*test) : test->m_Title);
        if (const CAnimal* animal = m_experiment.FindAnimal(test->m_IdAnimal))
            m_pList->SetItem(row, 2, animal->m_Name);
        // Rows skip some tests, so a row number does not identify one; the id is kept with the row
        // for TransferDataFromWindow.
        m_pList->SetItemData(row, id);
    }
    m_pList->Thaw();
    // Refilling drops the selection, so OK has to be disabled again.
    UpdateOk();
}

void CDlgImportDetection::UpdateOk()
{
    if (wxWindow* ok = GetButton(IDOK))
        ok->Enable(m_pList->GetSelectedItemCount() == 1);
}

// Stores the chosen test's id, or -1 without a selection. Returning false is the wxWidgets way to
// keep the dialog open on OK.
bool CDlgImportDetection::TransferDataFromWindow()
{
    const long row = m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    m_nTestId = row < 0 ? -1 : static_cast<int>(m_pList->GetItemData(row));
    return m_nTestId >= 0;
}
