/*
 * Joins an engine, a command bar and a picture into one page. The constructor connects the three
 * before binding the size and message handlers. After that, kMsgNewFrame leads to OnNewFrame,
 * which takes text and picture from the engine's snapshot under its lock, and kMsgCameraLost leads
 * to OnCameraLost. The application's callbacks may be unset, so each is tested before its call.
 */
#include "video/ui/ViewVideo.h"

#include "core/AppMessages.h"
#include "video/ui/MyPict.h"
#include "video/ui/PictMenu.h"
#include "video/ui/ViewCmdBar.h"

CViewVideo::CViewVideo(wxWindow* parent, wxWindowID id) : wxWindow(parent, id), CEngineMessagePoster(this)
{
    m_pict = new CMyPict(this, IDC_PICTURE);
    // An ordinary picture showing the tests that use the video, over the frame alone.
    m_pict->m_nOwnerKind = 1;
    m_pict->SetMode(kPictVideoUses, nullptr, true);
    m_pict->m_arenas.RemoveAll();
    m_pict->m_videoUses.RemoveAll();
    m_pict->m_bShowOverlays = false;
    m_pict->SetEngine(&m_engine);
    m_pict->SetLabels(&m_labels);
    InstallPictMenu(*m_pict);
    m_bar = new CViewCmdBar(this);
    m_bar->SetFocusWindow(m_pict);
    m_bar->LoadImages();
    m_engine.LoadCaptionText();
    m_engine.SetPicture(m_pict);
    m_bar->SetEngine(&m_engine);
    m_engine.SetViewListener(this);
    // The recording flow uses the protocol of the current video.
    m_engine.Run().SetUseVideoProtocol(true);
    Bind(wxEVT_SIZE, &CViewVideo::OnSize, this);
    Bind(platform::EVT_APP_MESSAGE, &CViewVideo::OnAppMessage, this);
}

CViewVideo::~CViewVideo()
{
    // The engine's threads stop before the windows they post to go.
    m_engine.StopThreads();
    m_engine.SetViewListener(nullptr);
    m_engine.SetPicture(nullptr);
    // The base class destroys the child windows after the m_engine member is gone, so the bar has
    // to let go of it here.
    m_bar->SetEngine(nullptr);
}

void CViewVideo::OnSize(wxSizeEvent& event)
{
    event.Skip();
    const wxSize client = GetClientSize();
    const int barHeight = m_bar->GetSize().y;
    m_bar->SetSize(0, 0, client.x, barHeight);
    m_bar->Show();
    m_bar->Refresh();
    m_bar->Update();
    // With an 800 by 600 client and a bar 30 high, the picture gets 800 by 570 at y 30; a client
    // lower than the bar gives height 0, not a negative one.
    m_pict->SetSize(0, barHeight, client.x, std::max(0, client.y - barHeight));
}

void CViewVideo::OnAppMessage(wxThreadEvent& event)
{
    const platform::AppMessage message = platform::GetAppMessage(event);
    switch (message.message)
    {
    case kMsgNewFrame:
        OnNewFrame();
        break;
    case kMsgCameraLost:
        OnCameraLost();
        break;
    default:
        event.Skip();
        break;
    }
}

void CViewVideo::OnNewFrame()
{
    bool statusChanged = false;
    {
        // Held over text, status and picture so that all three come from the same frame.
        CRecursiveLockGuard hold(m_engine.Snapshot().m_lock, INFINITE);
        CFrameSnapshot& snapshot = m_engine.Snapshot();
        m_bar->SetPositionText(&snapshot.m_strText, snapshot.m_dFps, snapshot.m_nFpsLevel, true);
        if (m_setRecordStatus)
        {
            const bool recording = m_isRecording && m_isRecording();
            statusChanged = m_setRecordStatus(recording ? &snapshot.m_strText : nullptr);
        }
        m_pict->ShowBufferedFrame(snapshot);
    }
    m_pict->Refresh(true);
    m_engine.SetFrameShown(true);
    // The rebuild waits until the lock is released.
    if (statusChanged && m_rebuildInfos)
        m_rebuildInfos();
}

void CViewVideo::OnCameraLost()
{
    m_engine.CloseSource(true);
    if (m_reopenSource)
        m_reopenSource();
}
