#pragma once

// The current-test pane: the information group with the test's description, and the analysis
// group with the panel from which the analysis is started, followed and stopped. The tasks of the
// detection settings, arena and zone adjustment and behaviour scoring join the analysis group once
// their views exist. User-interface thread.

#include "app/ui/MyDockablePane.h"
#include "app/ui/TestPanels.h"
#include "detect/ui/DetectionHost.h"

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class CExperiment;
class CTestViewContext;
class CMyPict;
class CPointsList;
class CViewAdjustArena;
class CViewAdjustZones;
class CWndColorScheme;
class CViewTestBehavior;
class CPPHtmlStatic;
class CVideoEngine;
class CViewDetection;
class wxButton;
class wxStaticText;
class wxThreadEvent;

// What the pane's links reach above it. Unset hooks do nothing.
struct tTestPaneHooks
{
    std::function<bool()> m_isAnalysing;
    std::function<bool()> m_isRecording;
    std::function<bool()> m_isBusy;
    std::function<CVideoEngine*()> m_engine;
    std::function<void()> m_startAnalysis;
    std::function<void()> m_stopAnalysis;
    std::function<void()> m_deleteAnalysis;
    std::function<void(bool byProtocol)> m_startRecording;
    std::function<void()> m_stopRecording;
    std::function<void()> m_keepRecording;
    std::function<void()> m_discardRecording;
    // The ribbon's state buttons, while the current-test page shows.
    std::function<void(const std::vector<int>& commands)> m_setStateButtons;
    // The main window's refresh of the current-test panels (status code 1).
    std::function<void()> m_testChanged;
    // The application's current-test mode flag (hides the ribbon's other categories).
    std::function<void(int state)> m_setEditState;
    // The editing mode of the current-test page's picture.
    std::function<void(int mode)> m_setPictureMode;
    std::function<void()> m_repaintPicture;
    // The current-test page's picture; null when none.
    std::function<CMyPict*()> m_picture;
    // The time of the frame the current-test page shows, ms; false without one.
    std::function<bool(std::uint32_t& ms)> m_currentMs;
    std::function<void()> m_scoreBehaviours;
    // After the current test's recorded behaviours were cleared: the panels and the chart again.
    std::function<void()> m_behavioursCleared;
    // The current test's dialog, its video chosen among the experiment's, a video file attached
    // to it; the properties of a video of the experiment.
    std::function<void()> m_editTest;
    std::function<void()> m_selectVideo;
    std::function<void()> m_addVideoFile;
    std::function<void(int idVideo)> m_editVideo;
    // What the detection settings reach; the pane sets its m_leave.
    tDetectionHost m_detection;
};

// What both panels share: the text with its links, sent here as numbers, and a new build whenever
// the width changes.
class CTestPanelPage : public wxPanel
{
public:
    CTestPanelPage(wxWindow* parent, CExperiment* experiment, const tTestPaneHooks& hooks);

    virtual void Build() = 0;
    virtual void OnLink(int code) = 0;
    CPPHtmlStatic* GetHtml() const { return m_html; }

protected:
    // Sets the text at the panel's width; returns its measured height.
    int SetText(const wxString& html);

    CExperiment* m_pExperiment;
    const tTestPaneHooks& m_hooks;
    CPPHtmlStatic* m_html = nullptr;

private:
    void OnAppMessage(wxThreadEvent& event);
    void OnSize(wxSizeEvent& event);

    int m_nLastWidth = -1;
};

// The information panel: the text and its links.
class CViewTestInfos : public CTestPanelPage
{
public:
    CViewTestInfos(wxWindow* parent, CExperiment* experiment, const tTestPaneHooks& hooks);

    void Build() override { BuildTestInfosHtml(); }
    void BuildTestInfosHtml();
    void OnLink(int code) override;
    // The height the text needs: max(50, text) + 10.
    int GetWantedHeight() const { return m_nWantedHeight; }
    std::function<void()> m_relayout;
    // The arena (kTestLinkAdjustArena) or movable-zone (kTestLinkAdjustZones) mode; unset, their
    // links are not offered.
    std::function<void(int link)> m_openMode;
    // The detection settings; unset, their link is not offered.
    std::function<void()> m_openDetection;
    // Asks what to do with a video no test uses any more: 0 keep, 1 edit it, 2 delete it.
    std::function<int(const wxString& message)> m_askUnusedVideo;
    void RemoveTestSource();

private:
    int m_nWantedHeight = 60;
};

// The analysis panel: the text that follows the test's state, the Save and Cancel buttons of a
// finished recording.
class CViewTestAnalyse : public CTestPanelPage
{
public:
    CViewTestAnalyse(wxWindow* parent, CExperiment* experiment, const tTestPaneHooks& hooks);

    void Build() override { BuildTestPanelHtml(); }
    void BuildTestPanelHtml();
    void OnLink(int code) override;
    const tTestPanelHtml& GetBuilt() const { return m_built; }
    CPointsList* GetPoints() const { return m_points; }
    CWndColorScheme* GetLegend() const { return m_legend; }
    CMyPict* GetHeatmapPicture() const { return m_heat; }
    // The image widened by the legend above it, to a file the user names.
    void SaveSnapshotWithLegend(const cv::Mat& image);
    // The image SaveSnapshotWithLegend hands to the save dialog.
    cv::Mat ComposeSnapshotWithLegend(const cv::Mat& image);
    wxButton* GetSaveButton() const { return m_btnSave; }
    wxButton* GetCancelButton() const { return m_btnCancel; }
    // Save and Cancel of a finished recording.
    void OnRecordingButton(bool keep);
    // The current test's behaviour occurrences erased, asked first, and stored.
    void ClearRecordedBehaviors();

private:
    // The heat-map picture's own commands: settings, snapshot, schemes, time format.
    bool OnHeatmapCommand(int command);

    // What the test's heat map is drawn from: the panel's size is not part of it.
    struct tHeatmapKey
    {
        int m_nTest = -1;
        int m_nSource = -1;
        int m_nVideoWidth = 0;
        int m_nVideoHeight = 0;
        wxString m_strArena;
        int m_nSamples = 0;
        std::uint64_t m_nTrackHash = 0;
        int m_nScheme = 0;
        int m_nStamp = 0;
        int m_nBlur = 0;
        bool m_bSecondsOnly = false;
        bool operator==(const tHeatmapKey&) const = default;
    };
    struct tHeatmapSettings
    {
        int m_nScheme = 0;
        int m_nStamp = 0;
        int m_nBlur = 0;
    };
    static tHeatmapKey HeatmapKeyOf(const CTestViewContext& experiment, const tHeatmapSettings& settings);

    CPointsList* m_points = nullptr;
    CWndColorScheme* m_legend = nullptr;
    CMyPict* m_heat = nullptr;
    // The last heat map drawn, and what it was drawn from.
    std::optional<tHeatmapKey> m_heatKey;
    // The settings tried while the settings dialog is open: the panel shows their map.
    std::optional<tHeatmapSettings> m_preview;
    cv::Mat m_heatImage;
    double m_dHeatMaximum = 0;
    wxButton* m_btnSave = nullptr;
    wxButton* m_btnCancel = nullptr;
    tTestPanelHtml m_built;
    // Runs while the text says the analysis waits for the protocol's start.
    wxTimer m_waitForStart;
};

class CPaneTest : public CMyTasksPane
{
public:
    // experiment: not owned, outlives the pane; may be null.
    CPaneTest(wxWindow* parent, CExperiment* experiment, tTestPaneHooks hooks);

    CViewTestInfos* GetInfos() const { return m_infos; }
    CViewTestAnalyse* GetAnalyse() const { return m_analyse; }
    // The sentence shown in place of the groups while no test is current.
    wxStaticText* GetNoTestText() const { return m_noTest; }
    // Both panels are built again.
    void Rebuild();
    void ApplyLanguage();
    void CollapseGroup(int group, bool collapse);
    bool IsGroupCollapsed(int group) const;
    // The information group fits its text; the analysis group takes the rest.
    void LayoutGroups();
    // The analysis group shows the recorded behaviours and the picture takes the behaviour keys.
    void ShowBehaviorScoring(bool on);
    bool IsScoring() const { return m_bScoring; }
    CViewTestBehavior* GetBehavior() const { return m_behavior; }
    // The detection settings of the current test in place of the analysis panel, on a backup of
    // its analysis; false leaves them (the view calls it once kept or dropped).
    void ShowDetectionSettings(bool show);
    bool IsDetectionShown() const;
    // Made at the first showing.
    CViewDetection* GetDetectionView() const { return m_detect; }
    // The current test's arena, or its movable zones, moved in the picture; false leaves the mode
    // (the page calls it once its moves are kept or dropped).
    void ShowArenaAdjust(bool on);
    void ShowZonesAdjust(bool on);
    bool IsArenaAdjustShown() const { return m_nAdjust == kAdjustArena; }
    bool IsZonesAdjustShown() const { return m_nAdjust == kAdjustZones; }
    // Made at the first showing.
    CViewAdjustArena* GetArenaView() const { return m_arenaView; }
    CViewAdjustZones* GetZonesView() const { return m_zonesView; }
    // The open detection settings or adjustment is left, asking first about what it would lose;
    // false when the user stays in it.
    bool EndEditing(bool rememberable);

    enum
    {
        GROUP_INFOS,
        GROUP_ANALYSIS
    };

private:
    void OnClose();
    CTestViewContext* ModeExperiment() const;
    void UpdateAnalysisCaption();
    void TranslateAdjustViews();
    // The analysis group shows task (null: the analysis panel) in place of the others.
    void ShowAdjustTask(wxWindow* task);
    // On: the picture takes the keys; off: it leaves its editing mode.
    void FocusOrResetPicture(bool focus);

    enum
    {
        kAdjustNone,
        kAdjustArena,
        kAdjustZones
    };

    tTestPaneHooks m_hooks;
    // Stands for the two groups while no test is current.
    wxStaticText* m_noTest = nullptr;
    wxStaticText* m_captions[2] = {};
    wxWindow* m_bodies[2] = {};
    bool m_collapsed[2] = {};
    CViewTestInfos* m_infos = nullptr;
    CViewTestAnalyse* m_analyse = nullptr;
    CViewTestBehavior* m_behavior = nullptr;
    CExperiment* m_pExperiment = nullptr;
    bool m_bScoring = false;
    CViewDetection* m_detect = nullptr;
    CViewAdjustArena* m_arenaView = nullptr;
    CViewAdjustZones* m_zonesView = nullptr;
    int m_nAdjust = kAdjustNone;
};
