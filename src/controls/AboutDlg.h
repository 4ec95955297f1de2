#pragma once

#include "controls/PositionDialog.h"

#include <wx/timer.h>

#include <functional>

class wxButton;
class wxGauge;
class wxStaticText;

inline constexpr int IDD_ABOUTBOX = 100;

// The About box, and the start-up splash when given a display time. As a splash it is made on
// the heap and shown modeless; it closes itself when its time is up and deletes itself after its
// window is gone. User-interface thread only.
class CDlgAbout : public CPositionDialog
{
public:
    CDlgAbout();
    // Builds the modal About box at once.
    explicit CDlgAbout(wxWindow* parent);
    ~CDlgAbout() override;

    // Milliseconds the splash stays up; 0 for the About box. Set before Create.
    void SetDuration(int milliseconds) { m_nDuration = milliseconds; }
    int GetDuration() const { return m_nDuration; }
    // Called once when a splash's window is destroyed (the application forgets its pointer).
    void SetOnClosed(std::function<void()> onClosed) { m_OnClosed = std::move(onClosed); }

    bool Create(wxWindow* parent);
    int DoModal() { return ShowModal(); }

    int GetTicks() const { return m_nTicks; }
    bool IsTimerRunning() const { return m_Timer.IsRunning(); }
    wxGauge* GetProgress() const { return m_pProgress; }
    wxStaticText* GetVersionText() const { return m_pVersion; }
    wxStaticText* GetProgressText() const { return m_pProgressText; }
    wxButton* GetOkButton() const { return m_pOk; }

private:
    void OnTimer(wxTimerEvent& event);
    void NotifyClosed();

    int m_nDuration = 0;
    int m_nTicks = 0;
    wxTimer m_Timer;
    std::function<void()> m_OnClosed;
    bool m_bClosedNotified = false;
    wxBitmap m_Picture;
    wxStaticText* m_pVersion = nullptr;
    wxStaticText* m_pMaker = nullptr;
    wxStaticText* m_pProgressText = nullptr;
    wxGauge* m_pProgress = nullptr;
    wxButton* m_pOk = nullptr;
};
