/*
 * Edits one video record on a private copy, m_video, and hands it back only on OK. The constructor
 * builds the controls and shows either the protocol list or the file path, depending on whether
 * the video is a recording. UpdateInfos renders the copy's uses as HTML; a clicked link comes back
 * through OnAppMessage to OnHtmlLink, which changes the uses in the copy and renders again.
 * TransferDataFromWindow reads the controls into the copy, then either puts it into the
 * experiment's current record or passes it to UpdateVideo.
 */
#include "experiment/ui/DlgVideo.h"

#include "experiment/ui/DlgVideoUseDragDrop.h"
#include "experiment/ui/ViewVideoUseTest.h"

#include "controls/FilenameEdit.h"
#include "controls/PPHtmlStatic.h"
#include "controls/ReadOnlyCB.h"
#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "experiment/InfosTest.h"
#include "experiment/VideoUses.h"
#include "platform/AppMessage.h"
#include "platform/UiServices.h"
#include "protocol/Protocol.h"

#include "LangIds.h"

#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace
{

constexpr int kInfoWidth = 420;
constexpr int kInfoMinHeight = 120;

// Multi-line text controls give back "\n" whatever was put in. The notes pass through here both
// when shown and when compared on OK, so stored "a\r\nb" left untouched equals the control's
// "a\nb" and does not count as a change.
wxString WithoutCarriageReturns(wxString text)
{
    text.Replace("\r\n", "\n");
    return text;
}

} // namespace

// The pointer is kept as well as the copy: OK compares with the record and may write through it,
// so video must outlive the dialog.
CDlgVideo::CDlgVideo(wxWindow* parent, CExperiment& experiment, CVideoFile* video, const wxString& extraHtml)
    : CPositionDialog(parent, IDD, "Video", wxString(), wxDEFAULT_DIALOG_STYLE), m_Experiment(experiment),
      m_pVideo(video), m_video(*video), m_strExtraHtml(extraHtml)
{
    // A recording still pending counts as recorded: it has a protocol to choose and no file path
    // to edit.
    m_bRecorded = (m_video.m_Status & (CVideoFile::kRecorded | CVideoFile::kPendingRecording)) != 0;
    // The default assignment; the member is public, so an owner can replace it after construction.
    // The copy is overwritten only on OK, so a cancelled assignment leaves it as it was passed.
    m_RunAssignment = [this](CVideoFile& copy)
    {
        CDlgVideoUseDragDrop assign(this, m_Experiment, copy);
        if (assign.ShowModal() != IDOK)
            return false;
        copy = assign.GetPanel()->GetVideo();
        return true;
    };
    const int m = FromDIP(8);

    auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
    nameRow->Add(new wxStaticText(this, IDC_NAME_LABEL, "Name :"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, m);
    m_pName = new wxTextCtrl(this, IDC_NAME, m_video.GetDisplayName());
    nameRow->Add(m_pName, 1, wxALIGN_CENTER_VERTICAL);

    auto* sourceBox = new wxStaticBox(this, IDC_SOURCE_BOX, " Source ");
    auto* source = new wxStaticBoxSizer(sourceBox, wxHORIZONTAL);
    m_pProtocolLabel = new wxStaticText(sourceBox, IDC_PROTOCOL_LABEL, "Protocol :");
    m_pProtocol = new CReadOnlyCB(sourceBox, IDC_PROTOCOL);
    m_pFileLabel = new wxStaticText(sourceBox, IDC_FILE_LABEL, "File :");
    m_pFile = new CFilenameEdit(sourceBox, IDC_FILE);
    source->Add(m_pProtocolLabel, 0, wxALIGN_CENTER_VERTICAL | wxALL, m);
    source->Add(m_pProtocol, 1, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM | wxRIGHT, m);
    source->Add(m_pFileLabel, 0, wxALIGN_CENTER_VERTICAL | wxALL, m);
    source->Add(m_pFile, 1, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM | wxRIGHT, m);

    auto* detailBox = new wxStaticBox(this, IDC_DETAIL_BOX, " Detail ");
    auto* detail = new wxStaticBoxSizer(detailBox, wxVERTICAL);
    // In pixels of this display, as UpdateInfos compares it directly with measured text heights.
    m_nInfoMinHeight = FromDIP(kInfoMinHeight);
    m_pInfo = new CPPHtmlStatic(detailBox, IDC_INFO, wxString(), wxDefaultPosition,
                                wxSize(FromDIP(kInfoWidth), m_nInfoMinHeight));
    m_pInfo->SetMinSize(wxSize(FromDIP(kInfoWidth), m_nInfoMinHeight));
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const auto colour = platform::Colour(face.GetRGB());
    m_pInfo->SetBkColors(colour, colour, colour);
    // A clicked link arrives as this message with the link's code in wParam; OnAppMessage tests
    // for the same number.
    m_pInfo->SetLinkTarget(this, WM_APP + kLinkMessage);
    m_pInfo->CreateToolTip();
    detail->Add(m_pInfo, 1, wxEXPAND | wxALL, m);

    auto* notesLabel = new wxStaticText(this, IDC_NOTES_LABEL, "Notes :");
    m_pNotes = new wxTextCtrl(this, IDC_NOTES, WithoutCarriageReturns(m_video.m_Notes), wxDefaultPosition,
                              wxSize(-1, FromDIP(70)), wxTE_MULTILINE);

    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(nameRow, 0, wxEXPAND | wxBOTTOM, m);
    left->Add(source, 0, wxEXPAND | wxBOTTOM, m);
    left->Add(detail, 1, wxEXPAND | wxBOTTOM, m);
    left->Add(notesLabel, 0, wxBOTTOM, m / 2);
    left->Add(m_pNotes, 0, wxEXPAND);

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    auto* ok = new wxButton(this, IDOK, LangString(IDS_BUTTON_OK));
    ok->SetDefault();
    buttons->Add(ok, 0, wxEXPAND | wxBOTTOM, m);
    buttons->Add(new wxButton(this, IDCANCEL, LangString(IDS_CANCEL)), 0, wxEXPAND);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(left, 1, wxEXPAND | wxALL, FromDIP(12));
    top->Add(buttons, 0, wxTOP | wxRIGHT, FromDIP(12));

    // Both pairs of controls exist and one is hidden. TransferDataFromWindow asks whether the file
    // field is shown to know which pair to read.
    if (m_bRecorded)
    {
        FillProtocols();
        m_pFileLabel->Hide();
        m_pFile->Hide();
    }
    else
    {
        m_pFile->SetPath(m_video.GetFilePath(true));
        m_pProtocolLabel->Hide();
        m_pProtocol->Hide();
    }
    Bind(platform::EVT_APP_MESSAGE, &CDlgVideo::OnAppMessage, this);
    FinishLayout(top);
    // Comes after FinishLayout, which receives the sizer: UpdateInfos uses GetSizer() unchecked
    // and measures the text at the panel's width.
    UpdateInfos();
    SetInitialFocus(m_pName);
}

// Lists the webcam protocols the recording may belong to. Once its file exists the protocol is
// settled and only its own is offered; without a file any of them can be chosen. With webcam
// protocols 3 and 5 and a video of protocol 5, an existing file lists 5 alone, a missing one lists
// both with 5 selected.
void CDlgVideo::FillProtocols()
{
    const bool fileExists = wxFileExists(m_video.GetFilePath());
    std::vector<const CProtocol*> cameras;
    for (const auto& p : m_Experiment.Protocols())
    {
        if (p->m_Zones.m_bWebcam && (!fileExists || p->m_Id == m_video.m_IdProtocol))
            cameras.push_back(p.get());
    }
    // The list is sorted by name.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const CProtocol* a, const CProtocol* b)
                     { return a->m_Name.CmpNoCase(b->m_Name) < 0; });
    int selected = wxNOT_FOUND;
    for (const CProtocol* p : cameras)
    {
        // The entry carries a pointer to the experiment's own protocol, not a copy;
        // TransferDataFromWindow reads the id through it.
        const int item = m_pProtocol->Append(p->m_Name, const_cast<CProtocol*>(p));
        if (p->m_Id == m_video.m_IdProtocol)
            selected = item;
    }
    if (selected == wxNOT_FOUND && fileExists)
    {
        // A stored recording of a protocol that is no camera protocol here keeps its protocol.
        m_pProtocol->Clear();
        // The null data marks an entry that is no choice: TransferDataFromWindow finds no protocol
        // behind it and leaves the stored id alone.
        selected = m_pProtocol->Append(LangString(IDS_UNKNOWN), static_cast<void*>(nullptr));
    }
    else if (selected == wxNOT_FOUND && !cameras.empty())
        selected = 0;
    // Nothing is selected only when there is neither a file nor a webcam protocol; the list is
    // then empty.
    if (selected != wxNOT_FOUND)
        m_pProtocol->SetSelection(selected);
}

void CDlgVideo::UpdateInfos()
{
    wxString html = m_video.BuildInfosHtml(631, -1, -2, MakeVideoTestLookup(m_Experiment));
    if (!m_strExtraHtml.empty())
        html += m_strExtraHtml;
    const int width = m_pInfo->GetSize().x;
    // The height depends on where lines wrap, hence the measure at the present width. With a
    // minimum of 120, a text 90 high gets 120 and one 300 high gets 300.
    const int height = std::max(m_pInfo->MeasureText(html, width).y, m_nInfoMinHeight);
    m_pInfo->SetMinSize(wxSize(width, height));
    m_pInfo->SetLabel(html);
    // The dialog follows the panel's height, never below what it started with.
    SetMinSize(wxDefaultSize);
    // Takes the smallest size from the sizer, which now holds the panel's new minimum, and fits
    // the window to it, so the dialog also shrinks after a use is removed.
    GetSizer()->SetSizeHints(this);
    Layout();
}

void CDlgVideo::OnAppMessage(wxThreadEvent& event)
{
    const platform::AppMessage message = platform::GetAppMessage(event);
    if (message.message == WM_APP + kLinkMessage)
        OnHtmlLink(static_cast<int>(message.wParam));
    else
        event.Skip();
}

// Apart from kLinkAssign, a code stands for a position in m_Uses: 503 is m_Uses[3]. Both kinds of
// link change the working copy only, so Cancel drops their effect.
void CDlgVideo::OnHtmlLink(int code)
{
    platform::UiServices& ui = platform::Ui();
    if (code == kLinkAssign)
    {
        int fitting = 0;
        const wxString free = m_video.GetFreeArenasText(GetVideoProtocols(m_Experiment), fitting);
        if (free.empty())
        {
            // The text tells why there is no arena: nothing fitting at all, fitting ones with uses
            // already present, or fitting ones without a use.
            const int text = fitting == 0 ? IDS_NO_FREE_ARENA
                                          : (!m_video.m_Uses.empty() ? IDS_MSG_VIDEO_ARENAS_TAKEN
                                                                     : IDS_MSG_VIDEO_NO_ARENA);
            ui.MessageBox(LangString(text), LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
            return;
        }
        // The typed name goes in first, because the assignment window puts the display name in its
        // title.
        if (m_pName->GetValue() != m_video.GetDisplayName())
            m_video.m_Name = m_pName->GetValue();
        // A second copy, so that a cancelled or unchanged assignment leaves m_video as it is and
        // needs no new description.
        CVideoFile copy = m_video;
        if (m_RunAssignment && m_RunAssignment(copy) && !(copy == m_video))
        {
            m_video = copy;
            UpdateInfos();
        }
        return;
    }
    if (code < kLinkFirstUse || code > kLinkLastUse)
        return;
    const std::size_t index = static_cast<std::size_t>(code - kLinkFirstUse);
    const bool inList = index < m_video.m_Uses.size();
    // A use whose test is no longer found has nothing that could refuse, so it is removed without
    // a check.
    const CInfosTest* test = inList ? m_Experiment.FindTest(m_video.m_Uses[index].m_IdTest) : nullptr;
    if (test)
    {
        // A result other than zero is the id of the text that explains the refusal.
        if (const int refusal = GetUseRemovalRefusal(GetUseLock(m_Experiment, *test)))
        {
            ui.MessageBox(LangString(refusal), LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
            return;
        }
    }
    if (inList)
        m_video.m_Uses.erase(m_video.m_Uses.begin() + static_cast<std::ptrdiff_t>(index));
    // The links carry positions, which shift after a removal: without use 0, the former use 1
    // answers to 500. The description must therefore be built again before the next click.
    UpdateInfos();
}

bool CDlgVideo::TransferDataFromWindow()
{
    // A field left as shown changes nothing: an unnamed video shows a name made for it.
    if (m_pName->GetValue() != m_video.GetDisplayName())
        m_video.m_Name = m_pName->GetValue();
    if (m_pFile->IsShown())
    {
        if (m_pFile->GetPath() != m_video.GetFilePath(true))
            m_video.m_File = m_pFile->GetPath();
    }
    else if (const int item = m_pProtocol->GetSelection(); item != wxNOT_FOUND)
    {
        if (const auto* protocol = static_cast<const CProtocol*>(m_pProtocol->GetClientData(item)))
            m_video.m_IdProtocol = protocol->m_Id;
    }
    if (m_pNotes->GetValue() != WithoutCarriageReturns(m_video.m_Notes))
        m_video.m_Notes = m_pNotes->GetValue();

    // The address decides, not the id: a stored video opened through its record in the map goes on
    // to the write below.
    if (m_pVideo == &m_Experiment.m_CurrentVideo)
    {
        // The caller stores the recording later.
        *m_pVideo = m_video;
        return true;
    }
    // An unchanged stored video closes as Cancel, so callers see that nothing was written. A video
    // without an id yet (below 0) goes to UpdateVideo even when unchanged.
    if (m_video.m_Id >= 0 && m_video == *m_pVideo)
    {
        CloseDialog(IDCANCEL);
        return false;
    }
    // A failed write was told; the dialog stays with what was typed.
    return m_Experiment.UpdateVideo(m_video, true, true, false) != nullptr;
}

// False also covers a read-only experiment, where no dialog opens, and an OK that changed nothing
// in a stored video.
bool EditCurrentVideo(CExperiment& experiment, wxWindow* parent)
{
    if (experiment.IsReadOnly(true))
        return false;
    CVideoFile* stored = experiment.FindVideo(experiment.m_CurrentVideo.m_Id);
    CDlgVideo dlg(parent, experiment, stored ? stored : &experiment.m_CurrentVideo);
    return dlg.ShowModal() == IDOK;
}
