#pragma once

// Diagnostics of an engine's file reader, from the picture menu's debug submenu: seeks by time or
// frame, reads the position back, steps the time until the reader moves, times the intervals
// between successive frames, and picks the reader's and the recorder's back-ends. Every command
// first stops the engine's threads, which would otherwise move the reader meanwhile. Modeless;
// the window hides when closed and goes with its parent. User-interface thread only.

#include "controls/PositionDialog.h"

#include <functional>

class CMyEdit;
class CReadOnlyCB;
class CVideoEngine;
class wxTextCtrl;

class CDlgDebug : public CPositionDialog
{
public:
    enum
    {
        IDD = 654,
        IDC_READER = 1655,
        IDC_WRITER = 1658,
        IDC_GET = 1657,
        IDC_FPS = 1015,
        IDC_STEP_COUNT = 1640,
        IDC_STEP = 1641,
        IDC_TARGET = 1642,
        IDC_SEEK_MS = 1643,
        IDC_MS_MINUS = 1646,
        IDC_MS_PLUS = 1647,
        IDC_SEEK_FRAME = 1652,
        IDC_FRAME_MINUS = 1653,
        IDC_FRAME_PLUS = 1654,
        IDC_SET_FRAME = 1662,
        IDC_POSITION_MS = 1644,
        IDC_POSITION_FRAME = 1649,
        IDC_READ = 1645,
        IDC_NEXT = 1089,
        IDC_NEXT_STEPS = 1648,
        IDC_FREE_TIMES = 1660,
        IDC_RESET_EXTRA = 1661,
        IDC_RUN_COUNT = 1659,
        IDC_RUN = 1651,
        IDC_RUN_LINES = 1650,
        IDC_MIN = 1163,
        IDC_MAX = 1165,
    };

    // engine: the engine the dialog works on, looked up again by every command; null does nothing.
    CDlgDebug(wxWindow* parent, std::function<CVideoEngine*()> engine);

    void ShowSettings();
    void StepFrames();
    void ReadPosition();
    void SeekMs(int change);
    void SeekFrame(int change);
    void SetReaderFrame();
    void StepUntilMoved();
    void FreeTimes();
    void ResetExtraFrames();
    void RunTiming();
    void OnReaderChosen();
    void OnWriterChosen();
    bool IsRunning() const { return m_bRunning; }

    // A line of the timing run: the first keeps its decimal point, the others take a comma.
    static wxString FormatTimingLine(int frame, double ms, double delta, bool first);

    CMyEdit* GetEdit(int id) const;
    CReadOnlyCB* GetReader() const { return m_pReader; }
    CReadOnlyCB* GetWriter() const { return m_pWriter; }
    wxTextCtrl* GetRunLines() const { return m_pLines; }
    // The whole text of the last timing run.
    const wxString& GetRunText() const { return m_strRun; }

    void OnEscape() override;

private:
    // The engine with its threads stopped; null without one.
    CVideoEngine* Engine();
    void ShowPosition(double ms, int frame);
    // The target moved by change (-1, 0, +1); false when it may not go below 0.
    bool StepTarget(int change);
    int SeekEngineFrame(CVideoEngine& engine, int frame);

    std::function<CVideoEngine*()> m_Engine;
    CReadOnlyCB* m_pReader = nullptr;
    CReadOnlyCB* m_pWriter = nullptr;
    wxTextCtrl* m_pFps = nullptr;
    wxTextCtrl* m_pLines = nullptr;
    wxString m_strRun;
    bool m_bRunning = false;
};
