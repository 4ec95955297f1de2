#pragma once

// The strip of transport, zoom and recording buttons with the position text, over or under the
// picture of every window that shows an engine's frames. It turns clicks into engine and zoom
// commands and follows the engine's source state (kMsgSourceState). User-interface thread only.

#include "video/EngineMessages.h"

#include <wx/bitmap.h>
#include <wx/panel.h>

#include <cstdint>
#include <memory>

class CVideoEngine;
class wxBitmapButton;
class wxMenu;
class wxThreadEvent;

// What the bar asks of the application: the run states, the current test and video, and the
// recording commands. Installed once by the application; without it the record buttons stay
// hidden and do nothing.
class ICmdBarHost
{
public:
    virtual ~ICmdBarHost() = default;
    // The application's engine (the current-test page's) and the video page's.
    virtual bool IsAppEngine(const CVideoEngine* engine) const = 0;
    virtual bool IsVideoPageEngine(const CVideoEngine* engine) const = 0;
    // A current test (id 0 or more) that is not excluded.
    virtual bool IsCurrentTestUsable() const = 0;
    virtual bool IsCurrentTestAnalysed() const = 0;
    virtual bool IsAnalysing() const = 0;
    virtual bool IsRecording() const = 0;
    // The current video's status flags and whether it has an acquisition date.
    virtual int GetCurrentVideoStatus() const = 0;
    virtual bool CurrentVideoHasDate() const = 0;
    virtual void StartRecording(bool byProtocol) = 0;
    virtual void StopRecordVideo() = 0;
};

// Shown and enabled flags of the bar's state-driven buttons.
struct tCmdBarButtons
{
    struct Button
    {
        bool shown = true;
        bool enabled = true;
        bool operator==(const Button&) const = default;
    };
    Button first, previous, next, last, play, pause, recordNow, recordProtocol, stopRecord;
    bool operator==(const tCmdBarButtons&) const = default;
};

// What the state rules read besides the mask.
struct tCmdBarContext
{
    bool appEngine = false;
    bool videoPageEngine = false;
    bool testUsable = false;
    bool testAnalysed = false;
    // The bar's engine has a camera open.
    bool cameraOpen = false;
    bool analysing = false;
    bool recording = false;
    int videoStatus = 0;
    bool videoHasDate = false;
};

// The buttons after the source state mask: from the buttons as they are, since some rules keep a
// button's visibility.
tCmdBarButtons ApplySourceState(tCmdBarButtons buttons, std::int64_t mask, const tCmdBarContext& context);

// The zoom table's steps, "%d %%" under the commands from 32941 (as menu ids).
void AppendZoomSteps(wxMenu* menu);

class CViewCmdBar : public wxPanel, public CEngineMessagePoster
{
public:
    enum
    {
        IDC_POSITION = 1013,
        IDC_POSITION2 = 1015,
        IDC_PLAY = 1018,
        IDC_PAUSE = 1019,
        IDC_PREVIOUS = 1020,
        IDC_FIRST = 1021,
        IDC_LAST = 1022,
        IDC_NEXT = 1023,
        IDC_RECORD_NOW = 1026,
        IDC_STOP_RECORD = 1027,
        IDC_RECORD_PROTOCOL = 1028,
        IDC_ZOOM_IN = 1029,
        IDC_ZOOM_OUT = 1030,
        IDC_ZOOM_MENU = 1031,
    };
    // The zoom commands the picture answers.
    static constexpr int kZoomFit = 32932;
    static constexpr int kZoomIn = 32937;
    static constexpr int kZoomOut = 32938;
    static constexpr int kZoomFirstStep = 32941;
    static constexpr int kZoomLastStep = 32971;
    static constexpr int kZoomStepCount = 14;

    explicit CViewCmdBar(wxWindow* parent, wxWindowID id = wxID_ANY);
    ~CViewCmdBar() override;

    static void SetHost(ICmdBarHost* host);
    static ICmdBarHost* GetHost();

    // The engine driven by the bar (its m_pCmdBar is set to the bar; null detaches) and the
    // picture that gets the focus back and the zoom commands, as command events of the ids above.
    void SetEngine(CVideoEngine* engine);
    CVideoEngine* GetEngine() const { return m_pEngine; }
    void SetFocusWindow(wxWindow* picture) { m_pFocusWnd = picture; }
    // The state icons: 0 no entry, 1 warning, 2 tick.
    void LoadImages();

    // Null text keeps the previous one; state bit 0x10000 shows the icon of its low 16 bits. The
    // rate is not shown. With immediate false the text shows at the next kMsgSourceState.
    void SetPositionText(const wxString* text, double rate, int state, bool immediate);
    const wxString& GetPositionText() const { return m_strPosition; }
    bool IsPositionTextShown() const;
    // The icon shown beside the text, -1 for none.
    int GetShownIcon() const { return m_nShownIcon; }

    void ApplyLanguage();

    // Runs a command as a click of its button or an entry of its menu would.
    void RunCommand(int id);
    // Speed factor and direction of a speed menu entry (a click on the play face is normal speed);
    // false for another id.
    static bool SpeedOfCommand(int id, int& factor, bool& faster);
    wxMenu* GetSpeedMenu() const { return m_menuPlay.get(); }
    wxMenu* GetZoomMenu() const { return m_menuZoom.get(); }
    wxBitmapButton* GetButton(int id) const;
    tCmdBarButtons GetButtons() const;

private:
    class PositionText;

    void CreateControls();
    void BuildMenus();
    void SetTooltips();
    void OnButton(wxCommandEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnAppMessage(wxThreadEvent& event);
    void OnSourceState(std::intptr_t wParam, std::intptr_t lParam, const wxString& text);
    void OnSize(wxSizeEvent& event);
    void OnDestroy(wxWindowDestroyEvent& event);
    void ShowPositionText();
    // The icon of m_nState's bit 0x10000 beside the text.
    void ShowStateIcon();
    void SetButtons(const tCmdBarButtons& buttons);
    void PopupMenuOf(wxMenu* menu, wxWindow* button);
    void FocusPicture();
    void LayoutControls();

    CVideoEngine* m_pEngine = nullptr;
    wxWindow* m_pFocusWnd = nullptr;
    wxString m_strPosition;
    int m_nState = 0;
    bool m_bImages = false;
    int m_nShownIcon = -1;
    PositionText* m_stPosition = nullptr;
    wxBitmapButton* m_btnPlay = nullptr;
    wxBitmapButton* m_btnPause = nullptr;
    wxBitmapButton* m_btnFirst = nullptr;
    wxBitmapButton* m_btnPrevious = nullptr;
    wxBitmapButton* m_btnNext = nullptr;
    wxBitmapButton* m_btnLast = nullptr;
    wxBitmapButton* m_btnZoomOut = nullptr;
    wxBitmapButton* m_btnZoomMenu = nullptr;
    wxBitmapButton* m_btnZoomIn = nullptr;
    wxBitmapButton* m_btnRecordNow = nullptr;
    wxBitmapButton* m_btnStopRecord = nullptr;
    wxBitmapButton* m_btnRecordProtocol = nullptr;
    std::unique_ptr<wxMenu> m_menuPlay;
    std::unique_ptr<wxMenu> m_menuZoom;
};
