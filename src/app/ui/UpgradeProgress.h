#pragma once

#include "experiment/ExperimentUpgrade.h"

class CDlgProgress;
class wxWindow;

// The progress window of one upgrade: made when the upgrade first counts its tests, so that a
// file with nothing to convert one by one shows none; destroyed by Close or with the object.
// User-interface thread only (the upgrade runs on it).
class CUpgradeProgressWindow : public CUpgradeProgress
{
public:
    explicit CUpgradeProgressWindow(wxWindow* parent) : m_pParent(parent) {}
    ~CUpgradeProgressWindow() override;
    CUpgradeProgressWindow(const CUpgradeProgressWindow&) = delete;
    CUpgradeProgressWindow& operator=(const CUpgradeProgressWindow&) = delete;

    void SetRange(int count) override;
    void Step() override;
    void SetText(const wxString& text, bool marquee) override;
    void Pump() override;
    void Close() override;

    // Null until the first count and after Close.
    CDlgProgress* GetWindow() const { return m_pWindow; }
    // How many windows this upgrade made.
    int GetWindowsMade() const { return m_nWindowsMade; }

private:
    wxWindow* m_pParent;
    CDlgProgress* m_pWindow = nullptr;
    int m_nRange = 0;
    int m_nDone = 0;
    int m_nWindowsMade = 0;
};
