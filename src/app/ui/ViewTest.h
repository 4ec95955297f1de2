#pragma once

// The current-test page: the video's command bar and picture above a splitter, the speed chart
// below it, or a placeholder when neither has anything to show; the chart window itself; and the
// colour legend of a heat map. User-interface thread.

#include "results/SpeedChart.h"

#include <wx/bitmap.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

class CExperiment;
class CMyPict;
class CSplitterControl;
class CVideoEngine;
class CViewCmdBar;
class CViewDummy;
class wxMenu;
class wxThreadEvent;

// What the chart reaches above it. Unset hooks do nothing.
struct tSpeedViewHooks
{
    std::function<CExperiment*()> m_experiment;
    // The engine the chart follows and seeks.
    std::function<CVideoEngine*()> m_engine;
    std::function<bool()> m_isAnalysing;
    std::function<bool()> m_isRecording;
    // A track sample's row in the points list: shown, and selected when asked.
    std::function<void(int index, bool select)> m_showPointRow;
};

class CViewSpeed : public wxWindow
{
public:
    static constexpr int kId = 2318;
    enum
    {
        kMenuId = 420,
        kTimeFullScreen = 32903,
        kTimeZoomOut = 32904,
        kTimeZoomIn = 32905,
        kSpeedAuto = 32861,
        kSaveAsBitmap = 32920,
        kExportZones = 33141,
    };

    CViewSpeed(wxWindow* parent, tSpeedViewHooks hooks);

    CSpeedChart& GetChart() { return m_Chart; }
    void ResetData(bool redraw);
    int GetMinimumHeight() const;
    // The frame shown moved to ms.
    void SetCurrentTime(std::uint32_t ms);
    void ForceRedraw();
    // While a run goes on the chart is drawn at most this often.
    static constexpr int kRunDrawIntervalMs = 100;
    // The run's time of the last drawing (0 for a drawing outside a run).
    std::uint32_t GetDrawnRunMs() const { return m_nDrawnRunMs; }
    // The video file, the language or the settings may have changed: read them at the next drawing.
    void ForgetSteadyInput() { m_steady.reset(); }
    // The cached drawing, without the cursor, as an 8-bit BGRA image.
    cv::Mat GetCachedImage() const;
    void SaveAsImage();
    // With the experiment's Infos and the user's history.
    void LoadViewSettings();
    void SaveViewSettings();
    std::unique_ptr<wxMenu> BuildMenu() const;
    void RunCommand(int id);
    // Tests open the menu through this instead of the toolkit's popup.
    std::function<void(wxMenu&)> m_popup;

private:
    tSpeedChartInput MakeInput() const;
    void RenderCache();
    // Draws the run's latest time now.
    void DrawLive();
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void SetDragCursor();
    // A click at x, y moves the video (or, without one, the track) there.
    void SeekAt(int x, int y);
    bool HasTest() const;

    // What the drawing reads that stays put from frame to frame: the video file's presence on disk,
    // the texts, the font and the unit. Taken again for another test, video or language, and at
    // every full drawing asked from outside.
    struct tSteadyInput
    {
        const CExperiment* m_pExperiment = nullptr;
        int m_nTest = -1;
        int m_nSource = -1;
        int m_nLanguage = -1;
        tSpeedChartInput m_in;
    };
    const tSpeedChartInput& SteadyInput(const CExperiment& experiment) const;

    tSpeedViewHooks m_hooks;
    mutable std::optional<tSteadyInput> m_steady;
    CSpeedChart m_Chart;
    wxBitmap m_cache;
    bool m_bFullRedraw = true;
    std::uint32_t m_nLastLiveMs = 0;
    std::uint32_t m_nPendingLiveMs = 0;
    std::uint32_t m_nDrawnRunMs = 0;
    std::chrono::steady_clock::time_point m_lastLiveDraw{};
    // The time of the run's last frame while an analysis runs.
    std::uint32_t m_nRunMs = 0;
    // The test the kept stays and gaps belong to.
    int m_nTestId = -1;
    wxTimer m_blink;
    wxTimer m_liveTimer;
};

// The legend above a heat map: the scheme's bar, "0 s" and the largest cell time.
class CWndColorScheme : public wxWindow
{
public:
    static constexpr int kId = 2319;

    explicit CWndColorScheme(wxWindow* parent);
    int GetLegendHeight();
    void DrawLegend(wxDC& dc, const wxRect& rect);
    // secondsOnly: the experiment's legend format.
    void Set(int scheme, double maximumSeconds, bool secondsOnly);
    int GetScheme() const { return m_nScheme; }
    double GetMaximum() const { return m_dMaximum; }

private:
    void OnPaint(wxPaintEvent& event);

    int m_nScheme = 0;
    double m_dMaximum = 0;
    bool m_bSecondsOnly = false;
    int m_nLegendHeight = -1;
};

class CViewTest : public wxWindow
{
public:
    CViewTest(wxWindow* parent, wxWindowID id, tSpeedViewHooks hooks);
    ~CViewTest() override;

    CMyPict* GetPicture() const { return m_pict; }
    CViewSpeed* GetSpeed() const { return m_speed; }
    CViewCmdBar* GetCmdBar() const { return m_bar; }
    CSplitterControl* GetSplitter() const { return m_splitter; }
    wxWindow* GetPlaceholder() const;
    int GetLayoutMode() const { return m_nMode; }
    double GetSplitRatio() const { return m_dSplitRatio; }
    // The experiment whose display options choose the mode; may be null.
    void SetExperiment(CExperiment* experiment) { m_pExperiment = experiment; }
    // The bar drives this engine (null detaches).
    void SetEngine(CVideoEngine* engine);

    // 0 picture, 1 chart, 2 both, 3 neither, from the display options.
    int ComputeLayoutMode() const;
    void UpdateLayoutMode();
    void RefreshLayout(bool resetZoneRows, bool force);
    void RecalcLayout();

private:
    void ApplyLayoutMode();
    void OnSplitterMoved(wxThreadEvent& event);

    CExperiment* m_pExperiment = nullptr;
    double m_dSplitRatio = 0.5;
    int m_nMode = 0;
    CViewCmdBar* m_bar = nullptr;
    CSplitterControl* m_splitter = nullptr;
    CMyPict* m_pict = nullptr;
    CViewSpeed* m_speed = nullptr;
    wxWindow* m_placeholder = nullptr;
};
