#pragma once

#include "video/EngineMessages.h"

#include <wx/timer.h>
#include <wx/window.h>

#include <array>
#include <chrono>
#include <cstdint>

class CMainFrame;
class CMyPict;
class CViewVideo;
class CViewTest;
class CViewLstVideos;
class CVideoEngine;
class CViewHome;
struct CAppState;
class wxCommandEvent;
class wxThreadEvent;

// The window that fills the main frame's client area and shows one of the eight main pages.
// Every page switch of the program goes through ShowPage, which also decides which of the
// frame's panes show. It owns its pages (child windows). User-interface thread only.
class CChildView : public wxWindow, public CEngineMessagePoster
{
public:
    enum Page
    {
        PAGE_HOME = 0,
        PAGE_EXPERIMENT = 1,
        PAGE_ANIMALS = 2,
        PAGE_TESTS = 3,
        PAGE_TEST = 4,
        PAGE_RESULTS = 5,
        PAGE_VIDEOS = 6,
        PAGE_VIDEO = 7,
        PAGE_COUNT = 8
    };

    // frame: the main frame whose panes follow the pages; it outlives the view.
    CChildView(CMainFrame* frame, CAppState& state);
    ~CChildView() override;

    // Makes the window and its pages; false when it cannot be made.
    bool Create(wxWindow* parent, wxWindowID id);

    // Switches to a page (0 to 7; another value changes no page and no pane). reopenSource
    // matters only for the current-test page: the test's video is opened again when the engine
    // shows another file.
    void ShowPage(int page, bool bReopenSource);
    int GetPage() const { return m_nPage; }
    bool IsSwitching() const { return m_bSwitching; }
    // The window of a page; null outside 0 to 7.
    wxWindow* GetPageWindow(int page) const;
    CViewHome* GetHomePage() const;

    // The application's engine reports its frames to this view, which shows them in picture (the
    // current-test page's). Neither is owned; both outlive the view or are detached first with
    // null. Detaching clears the engine's view and picture.
    void AttachEngine(CVideoEngine* engine, CMyPict* picture);
    // The engine shows its frames in the current-test page's picture.
    void AttachEngine(CVideoEngine* engine) { AttachEngine(engine, m_pTestPicture); }
    CVideoEngine* GetEngine() const { return m_pEngine; }
    // The current-test page's picture, the main picture of the program.
    CMyPict* GetTestPicture() const { return m_pTestPicture; }
    // The current-test page: bar, picture, splitter and speed chart.
    CViewTest* GetTestView() const;
    // The video page, with its own engine.
    CViewVideo* GetVideoPage() const;
    // The videos list page; null without an experiment object.
    CViewLstVideos* GetVideosPage() const;

    // Offers a command to the page shown, then to the view; true when one of them handled it.
    bool RouteCommand(wxEvent& event);
    // Shows at once a run's frame held back for the display rate; before the run's end is handled,
    // so the last frame shown is the one the engine reported last. The run's display ends.
    void FlushRunFrame();
    // While an analysis shows its frames, the command states are updated at most this often.
    static constexpr int kRunUpdateUiMs = 250;
    // A run's frames are shown at most this often: the engine is never held by the painting of
    // frames it produces faster than a screen shows them.
    static constexpr int kRunFrameIntervalMs = 40;
    // Run frames shown since the view was made (for tests).
    int GetRunFramesShown() const { return m_nRunFramesShown; }

private:
    void CreatePages();
    void SetPanesForPage(int page);
    void StopVideoOfPage(int page);
    void RefreshPage(int page, bool bReopenSource);
    void LayoutPages();
    void OnSize(wxSizeEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnAppMessage(wxThreadEvent& event);
    // The engine's new frame: drawn into the current-test page.
    void OnNewFrame(std::intptr_t bSamplesAdded, std::intptr_t runFrame);
    void ShowNewFrame(std::intptr_t bSamplesAdded, std::intptr_t runFrame);
    // The camera stopped giving frames.
    void OnCameraLost();
    // The ribbon's zoom buttons and combo act on the current-test page's picture.
    void OnZoomCommand(wxCommandEvent& event);

    CMainFrame* m_pFrame;
    CAppState& m_State;
    int m_nPage = PAGE_HOME;
    bool m_bSwitching = false;
    std::array<wxWindow*, PAGE_COUNT> m_pPages{};
    CVideoEngine* m_pEngine = nullptr;
    CMyPict* m_pPicture = nullptr;
    CMyPict* m_pTestPicture = nullptr;
    // A run's frame reported within kRunFrameIntervalMs of the last one shown waits for this
    // timer; the engine posts no other until it is shown.
    wxTimer m_runFrameTimer;
    bool m_bRunFramePending = false;
    std::intptr_t m_nPendingSamples = 0;
    std::chrono::steady_clock::time_point m_lastRunFrame{};
    int m_nRunFramesShown = 0;
    bool m_bRunDisplay = false;
    long m_nUpdateUiBefore = 0;
};
