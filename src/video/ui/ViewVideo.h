#pragma once

// The video page: a command bar over a picture, with an engine of its own that plays the current
// video or records from the camera into a new one. User-interface thread only.

#include "video/EngineMessages.h"
#include "video/VideoEngine.h"
#include "video/ui/VideoLabels.h"

#include <wx/window.h>

#include <functional>

class CMyPict;
class CViewCmdBar;
class wxThreadEvent;

class CViewVideo : public wxWindow, public CEngineMessagePoster
{
public:
    static constexpr int IDC_PICTURE = 2317;

    CViewVideo(wxWindow* parent, wxWindowID id);
    ~CViewVideo() override;

    CVideoEngine& GetEngine() { return m_engine; }
    CViewCmdBar* GetBar() const { return m_bar; }
    CMyPict* GetPicture() const { return m_pict; }

    // Who hears the ends of the engine's recordings and analyses (the main window).
    void SetEngineOwner(IEngineListener* owner) { m_engine.SetOwnerListener(owner); }

    // Filled by the application. The current video's source opened again (after the camera
    // stopped delivering frames); the recording status handed to the video pane's panel (null
    // when not recording), which answers whether it changed, and its rebuild.
    std::function<void()> m_reopenSource;
    std::function<bool()> m_isRecording;
    std::function<bool(const wxString*)> m_setRecordStatus;
    std::function<void()> m_rebuildInfos;

private:
    void OnSize(wxSizeEvent& event);
    void OnAppMessage(wxThreadEvent& event);
    void OnNewFrame();
    void OnCameraLost();

    CVideoEngine m_engine;
    CVideoLabels m_labels;
    CViewCmdBar* m_bar = nullptr;
    CMyPict* m_pict = nullptr;
};
