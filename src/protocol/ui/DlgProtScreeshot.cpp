/*
 * Lets the user pick one video frame or image out of four kinds of source and hands it back as a
 * BGR matrix. Whatever the source, the handlers reduce it to a path and a frame and go through
 * LoadSource, which opens it in the dialog's own engine, checks its shape and enables or disables
 * OK. The engine's frames come back as application messages and are drawn into the picture, from
 * which TransferDataFromWindow takes the result. Choosing one source resets the controls of the
 * others, so that the dialog shows a single choice.
 */
#include "protocol/ui/DlgProtScreeshot.h"

#include "controls/ComboTree.h"
#include "controls/ReadOnlyCB.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "experiment/Experiment.h"
#include "experiment/TestTree.h"
#include "experiment/TestTreeFill.h"
#include "platform/UiServices.h"
#include "protocol/ui/ProtocolUi.h"
#include "protocol/ui/StoredImage.h"
#include "video/ui/MyPict.h"
#include "video/ui/ViewCmdBar.h"

#include "LangIds.h"

#include <opencv2/imgproc.hpp>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{

// The in-memory tree of tests into the drop-down's tree.
void CopyTree(const ITestTree& from, ITestTree::Item item, wxTreeCtrl& to, const wxTreeItemId& parent,
              CTreeCombo& combo)
{
    // Copies depth first, and a null item ends each level. Every copied node carries the id of its
    // source node as its value, which is what OnTestSelected reads later. A node is expanded only
    // after its children were added, since an item without children has nothing to expand.
    for (ITestTree::Item child = from.GetFirstChild(item); child; child = from.GetNextSibling(child))
    {
        const wxTreeItemId added = to.AppendItem(parent, from.GetItemText(child), from.GetItemImage(child));
        combo.SetItemValue(added, from.GetItemData(child).m_Id);
        CopyTree(from, child, to, added, combo);
        if (from.IsExpanded(child))
            to.Expand(added);
    }
}

} // namespace

// Builds the controls, ties the engine to the picture and the bar, fills both lists, and only then
// binds the handlers. The two sizes are those of the protocol; every source is compared with their
// aspect.
CDlgProtScreeshot::CDlgProtScreeshot(wxWindow* parent, CExperiment& experiment, int protocolWidth,
                                     int protocolHeight)
    : CPositionDialog(parent, IDD, "Stored image"), CEngineMessagePoster(this), m_Experiment(experiment),
      m_nWidth(protocolWidth), m_nHeight(protocolHeight)
{
    const int m = FromDIP(8);
    auto* fromCurrent = new wxRadioButton(this, IDC_FROM_CURRENT, "from the current test.", wxDefaultPosition,
                                          wxDefaultSize, wxRB_GROUP);
    auto* fromFile = new wxRadioButton(this, IDC_FROM_FILE, "from an image or video file.");
    m_pPath = new wxTextCtrl(this, IDC_PATH, wxString(), wxDefaultPosition, FromDIP(wxSize(300, -1)),
                             wxTE_READONLY);
    auto* browse = new wxButton(this, IDC_BROWSE, "Open");
    auto* fromVideo = new wxRadioButton(this, IDC_FROM_VIDEO, "from a video of the experiment.");
    m_pVideos = new CReadOnlyCB(this, IDC_VIDEOS, wxDefaultPosition, FromDIP(wxSize(300, -1)));
    auto* fromTest = new wxRadioButton(this, IDC_FROM_TEST, "from a test.");
    m_pTests = new CComboTree(this, IDC_TESTS, wxDefaultPosition, FromDIP(wxSize(300, -1)));
    m_pTests->m_strPlaceholder = LangString(IDS_CHOOSE_A_TEST);
    // A group box's radio buttons would not be checked one at a time by their handlers.
    fromCurrent->SetValue(false);

    m_pBar = new CViewCmdBar(this);
    m_pPict = new CMyPict(this, IDC_PICTURE);
    m_pPict->SetMinSize(FromDIP(wxSize(400, 300)));
    m_pPict->SetEngine(&m_Engine);
    m_pBar->SetFocusWindow(m_pPict);
    m_pBar->LoadImages();
    m_pBar->SetEngine(&m_Engine);
    m_Engine.LoadCaptionText();
    m_Engine.SetPicture(m_pPict);
    m_Engine.SetViewListener(this);

    auto* grid = new wxFlexGridSizer(2, m / 2, m);
    grid->AddGrowableCol(1);
    grid->Add(fromCurrent, 0, wxALIGN_CENTER_VERTICAL);
    grid->AddSpacer(0);
    grid->Add(fromFile, 0, wxALIGN_CENTER_VERTICAL);
    auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
    fileRow->Add(m_pPath, 1, wxALIGN_CENTER_VERTICAL);
    fileRow->Add(browse, 0, wxLEFT, m / 2);
    grid->Add(fileRow, 1, wxEXPAND);
    grid->Add(fromVideo, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pVideos, 1, wxEXPAND);
    grid->Add(fromTest, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pTests, 1, wxEXPAND);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, IDC_LABEL, "Select an image from:"), 0, wxLEFT | wxRIGHT | wxTOP, m);
    top->Add(grid, 0, wxEXPAND | wxALL, m);
    top->Add(m_pBar, 0, wxEXPAND | wxLEFT | wxRIGHT, m);
    top->Add(m_pPict, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, m);
    top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, m);

    // The current test's video is offered when it is there and of the protocol's shape.
    bool currentUsable = false;
    const CTestRecord& current = m_Experiment.m_CurrentTest;
    if (current.m_Id >= 0 && current.IsAcquired(m_Experiment))
        if (const CVideoFile* video = current.GetVideo(m_Experiment))
        {
            const wxString path = video->GetFilePath();
            currentUsable = !path.empty() && wxFileName::FileExists(path) &&
                            HasProtocolAspect(video->m_Width, video->m_Height, m_nWidth, m_nHeight);
        }
    fromCurrent->Enable(currentUsable);

    ResetVideos();
    FillTests();

    fromCurrent->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnFromCurrentTest(); });
    fromFile->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnBrowse(); });
    browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); });
    // Checking this button loads nothing yet: it opens the list, and the choice made there reaches
    // OnVideoSelected. The test button works the same way with its tree.
    fromVideo->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_pVideos->Popup(); });
    m_pVideos->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnVideoSelected(); });
    fromTest->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_pTests->ToggleDropDown(); });
    m_pTests->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnTestSelected(); });
    Bind(platform::EVT_APP_MESSAGE, &CDlgProtScreeshot::OnAppMessage, this);

    FinishLayout(top);
    // An empty path is not an error: it leaves the blank picture and a disabled OK, without a
    // message.
    LoadSource(wxString(), 0, false, false);
}

// The threads stop first, because they post to this dialog and draw for its picture. The engine is
// a member and is destroyed before the base class destroys the child windows, so the bar has to
// let go of it here.
CDlgProtScreeshot::~CDlgProtScreeshot()
{
    m_Engine.StopThreads();
    m_Engine.CloseSource(false);
    m_Engine.SetViewListener(nullptr);
    m_Engine.SetPicture(nullptr);
    m_pBar->SetEngine(nullptr);
}

wxRadioButton* CDlgProtScreeshot::GetRadio(int id) const
{
    // Gives null when the id is missing or is not a radio button. CheckOnly uses the result
    // unchecked, so its four ids must all exist.
    return dynamic_cast<wxRadioButton*>(FindWindow(id));
}

void CDlgProtScreeshot::CheckOnly(int id)
{
    for (int radio : {IDC_FROM_CURRENT, IDC_FROM_FILE, IDC_FROM_VIDEO, IDC_FROM_TEST})
        GetRadio(radio)->SetValue(radio == id);
}

// Entry 0 is the prompt and carries a null pointer, so selecting it means no video. The other
// entries carry pointers to videos that belong to the experiment; the dialog never deletes them.
void CDlgProtScreeshot::ResetVideos()
{
    m_pVideos->Clear();
    m_pVideos->Append(LangString(IDS_CHOOSE_A_PROTOCOL_VIDEO), static_cast<void*>(nullptr));
    for (const tVideoComboItem& item : m_Experiment.Videos().ListForCombo(m_nWidth, m_nHeight))
        m_pVideos->Append(item.m_Text, item.m_pVideo);
    m_pVideos->SetSelection(0);
}

void CDlgProtScreeshot::ResetTests()
{
    m_pTests->ClearSelection();
}

// FillTestTree works on an ITestTree, so the tests are first gathered in a temporary one and then
// copied into the drop-down's control. Clearing the control first keeps a second call from
// doubling the entries.
void CDlgProtScreeshot::FillTests()
{
    CTreeCombo& tree = m_pTests->GetTree();
    tree.DeleteAllItems();
    // The drop-down hides its own root: "Tests" is the first item under it.
    const wxTreeItemId hidden = tree.AddRoot(wxString());
    const wxTreeItemId root = tree.AppendItem(hidden, LangString(IDS_TESTS), 7);
    CTestTree tests;
    const ITestTree::Item from = tests.AddRoot(LangString(IDS_TESTS), 7);
    FillTestTree(m_Experiment, tests, from, wxString(), {true, true, true, true});
    CopyTree(tests, from, tree, root, tree);
    tree.Expand(root);
}

// The old source is closed before anything is checked, so a refused path does not bring back the
// previous picture. With a protocol of 640 x 480, for instance, a file of another aspect is
// opened, found unsuitable and closed again further down, since the size is known only once it is
// open.
bool CDlgProtScreeshot::LoadSource(const wxString& path, int frame, bool userFile, bool keepTree)
{
    m_Engine.CloseSource(true);
    const wxString trimmed = wxString(path).Trim(true).Trim(false);
    int refusal = 0;
    if (!trimmed.empty())
    {
        // A still image of the set-up serves as well as a video's frame.
        if (!wxFileName::FileExists(trimmed) || m_Engine.OpenVideoFile(&trimmed, nullptr, true) != kOpenDone)
            refusal = IDS_MSG_CANNOT_OPEN_IMAGE_SOURCE;
        else if (!HasProtocolAspect(m_Engine.Source().GetWidth(), m_Engine.Source().GetHeight(), m_nWidth,
                                    m_nHeight))
            refusal = userFile ? IDS_MSG_FILE_SIZE_DIFFERENT_PROTOCOL : IDS_MSG_VIDEO_SIZE_DIFFERENT_PROTOCOL;
        else
        {
            // Frame 0 is what a newly opened source starts from, so only a later frame needs a
            // jump.
            if (frame > 0)
                m_Engine.GotoFrame(frame);
            if (wxWindow* ok = FindWindow(IDOK))
                ok->Enable();
            return true;
        }
    }
    // Reached with the source still open when only its aspect was refused. From here on every
    // failure ends alike: source closed, OK disabled, path and video choice reset, blank picture.
    m_Engine.CloseSource(true);
    if (wxWindow* ok = FindWindow(IDOK))
        ok->Disable();
    m_pPath->ChangeValue(wxString());
    m_pVideos->SetSelection(0);
    // The test list is spared when the choice came from it, so the user still sees which test had
    // no usable video.
    if (!keepTree)
        ResetTests();
    // Zero means that no path was given, which needs no message.
    if (refusal != 0)
        platform::Ui().MessageBox(LangString(refusal), LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
    m_pPict->SetBlankImage(LangString(IDS_MSG_NO_IMAGE_SOURCE), 1, m_nWidth, m_nHeight);
    m_pPict->Refresh(false);
    return false;
}

// Serves both the radio button and the Open button, so it checks the radio button itself. Leaving
// the file dialog without a file returns before LoadSource, and whatever was loaded before stays
// loaded.
void CDlgProtScreeshot::OnBrowse()
{
    m_pPath->ChangeValue(wxString());
    m_pVideos->SetSelection(0);
    ResetTests();
    CheckOnly(IDC_FROM_FILE);
    platform::FileDialogRequest request;
    request.wildcard = FilterWildcard(IDS_FILTER_VIDEO_IMAGE_FILES);
    std::vector<wxString> paths;
    if (!platform::Ui().FileOpen(request, paths) || paths.empty())
        return;
    m_pPath->ChangeValue(paths.front());
    if (LoadSource(paths.front(), 0, true, false))
        m_pPath->ChangeValue(paths.front());
}

void CDlgProtScreeshot::OnFromCurrentTest()
{
    m_pPath->ChangeValue(wxString());
    m_pVideos->SetSelection(0);
    ResetTests();
    wxString path;
    int frame = 0;
    const CTestRecord& current = m_Experiment.m_CurrentTest;
    if (current.m_Id >= 0)
        if (const CVideoFile* video = current.GetVideo(m_Experiment))
            path = video->GetFilePath();
    // Starts at the frame the current test's own engine stands on, so the user gets the picture
    // seen there; without such an engine it starts at frame 0.
    if (m_Experiment.CurrentTest().View().m_pEngine)
        frame = m_Experiment.CurrentTest().View().m_pEngine->Source().GetCurrentFrame();
    LoadSource(path, frame, false, false);
}

void CDlgProtScreeshot::OnVideoSelected()
{
    // The list can be used without checking its radio button first; the button and the other
    // sources are then brought into line here.
    if (!GetRadio(IDC_FROM_VIDEO)->GetValue())
    {
        m_pPath->ChangeValue(wxString());
        ResetTests();
        CheckOnly(IDC_FROM_VIDEO);
    }
    const int selection = m_pVideos->GetSelection();
    // Covers the prompt at 0 as well as wxNOT_FOUND, which is -1.
    if (selection <= 0)
        return;
    const auto* video = static_cast<const CVideoFile*>(m_pVideos->GetClientData(unsigned(selection)));
    if (video && LoadSource(video->GetFilePath(), 0, false, false))
        m_pVideos->SetSelection(selection);
}

void CDlgProtScreeshot::OnTestSelected()
{
    if (!GetRadio(IDC_FROM_TEST)->GetValue())
    {
        m_pPath->ChangeValue(wxString());
        m_pVideos->SetSelection(0);
        CheckOnly(IDC_FROM_TEST);
    }
    const int idTest = m_pTests->GetTree().GetSelectedData();
    if (idTest < 0)
        return;
    const CInfosTest* test = m_Experiment.FindTest(idTest);
    const CVideoFile* video = test ? test->GetVideo(m_Experiment) : nullptr;
    // A test that is not found or has no video gives an empty path, which blanks the picture and
    // disables OK without a message.
    LoadSource(video ? video->GetFilePath() : wxString(), 0, false, true);
}

// Refuses OK while the picture shows no image. The result always owns its pixels: grey and
// four-channel images are converted into m_Result, and the others are cloned, so it outlives the
// picture's buffer.
bool CDlgProtScreeshot::TransferDataFromWindow()
{
    const cv::Mat image = m_pPict->ShownImage();
    if (image.empty())
        return false;
    if (image.channels() == 1)
        cv::cvtColor(image, m_Result, cv::COLOR_GRAY2BGR);
    else if (image.channels() == 4)
        cv::cvtColor(image, m_Result, cv::COLOR_BGRA2BGR);
    else
        m_Result = image.clone();
    return true;
}

void CDlgProtScreeshot::OnAppMessage(wxThreadEvent& event)
{
    if (platform::GetAppMessage(event).message != kMsgNewFrame)
    {
        // Skipping passes the message on to other handlers.
        event.Skip();
        return;
    }
    ShowEngineFrame(m_Engine, *m_pBar, *m_pPict);
}
