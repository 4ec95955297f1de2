#pragma once

// The upper panel of the current-video pane: the current video described in the HTML subset, with
// the links that edit it, assign it to tests, open its tests, switch the test labels, and record
// from the camera; the keep and discard buttons of a finished recording. User-interface thread.

#include "experiment/VideoFile.h"

#include <wx/panel.h>

#include <cstdint>
#include <functional>

class CExperiment;
class CPPHtmlStatic;
class CProtocol;
class CVideoEngine;
class wxButton;
class wxThreadEvent;

// What the description is made from.
struct tVideoInfosContext
{
    const CVideoFile* video = nullptr;
    // The protocol of the video; null when not found.
    const CProtocol* protocol = nullptr;
    // The engine of the page shown (the video page's, the current test's); null on other pages.
    const CVideoEngine* engine = nullptr;
    bool paneTask = false;
    bool appRecording = false;
    bool showLabels = true;
    bool debugVideoInfos = false;
    wxString recordStatus;
    VideoTestLookup tests;
    // The pixel width of a label's text; null: 80.
    std::function<int(const wxString&)> measure;
};

// The states the panel shows.
enum class eVideoInfosState
{
    Described,
    KeepOrDiscard,
    NothingToShow,
    ReadyToRecord,
    CameraFailure,
    Recording,
    // A camera video while no engine shows it, or a recording of another engine.
    Waiting,
};

struct tVideoInfosHtml
{
    wxString html;
    eVideoInfosState state = eVideoInfosState::NothingToShow;
    bool keepOrDiscard = false;
    bool canRecord = false;
    bool recording = false;
};

tVideoInfosHtml BuildVideoInfosHtml(const tVideoInfosContext& context);

class CViewVideoInfos : public wxPanel
{
public:
    enum
    {
        IDC_HTML = 1090,
        IDC_KEEP = 1181,
        IDC_DISCARD = 1012,
    };

    // experiment: not owned, outlives the panel; null shows nothing.
    CViewVideoInfos(wxWindow* parent, wxWindowID id, CExperiment* experiment);

    // Builds the description, lays out the text and the buttons; relayout runs afterwards.
    void BuildVideoInfosHtml();
    // True when the text differs from the last one (null counts as empty).
    bool SetRecordStatus(const wxString* text);
    // The link commands; refused (7 to 30) while the experiment is read-only.
    void OnLink(int code);
    // The link beside test i of the video's uses; i-th of the links numbered from 1000.
    static int TestLinkCode(int index);

    // Filled by the application: the engine of the page shown, whether it records, the pane's task
    // flag, the relayout of the pane, and the commands that live above the panel. Unset: nothing.
    std::function<CVideoEngine*()> m_engineOfPage;
    std::function<bool()> m_isRecording;
    std::function<bool()> m_isPaneTask;
    std::function<void()> m_relayout;
    std::function<void()> m_invalidatePicture;
    std::function<void(bool byProtocol)> m_startRecording;
    std::function<void()> m_keepRecording;
    std::function<void()> m_discardRecording;
    // The pane's test selection, opened when some arena can still take the video.
    std::function<void()> m_assignTests;
    // Brings the current test's page or category forward, once a link made a test current.
    std::function<void()> m_showTestPage;

    const tVideoInfosHtml& GetBuilt() const { return m_built; }
    CPPHtmlStatic* GetHtml() const { return m_html; }
    wxButton* GetKeepButton() const { return m_btnKeep; }
    wxButton* GetDiscardButton() const { return m_btnDiscard; }

private:
    void OnAppMessage(wxThreadEvent& event);
    void OnSize(wxSizeEvent& event);

    CExperiment* m_pExperiment;
    wxString m_strRecordStatus;
    CPPHtmlStatic* m_html = nullptr;
    wxButton* m_btnKeep = nullptr;
    wxButton* m_btnDiscard = nullptr;
    tVideoInfosHtml m_built;
    int m_nLastWidth = -1;
};
