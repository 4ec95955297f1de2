#pragma once

// The export video dialog: the frame range (whole video, analysis period or a chosen period) and
// the area (whole frame, arena, the part visible in the picture, or a rectangle drawn on it) of
// the current test's video, shown with its overlays by an engine of the dialog's own.
// User-interface thread.

#include "controls/PositionDialog.h"
#include "video/EngineMessages.h"
#include "video/VideoEngine.h"
#include "video/VideoExport.h"
#include "zones/Geometry.h"

class CTestViewContext;
class CMyEdit;
class CMyPict;
class CReadOnlyCB;
class CTestRecord;
class CVideoFile;
class CViewCmdBar;
class wxSlider;
class wxSpinButton;
class wxSpinEvent;
class wxThreadEvent;

class CDlgExportVideo : public CPositionDialog, public CEngineMessagePoster
{
public:
    enum
    {
        IDD = 536,
        IDC_START_LABEL = 1412,
        IDC_END_LABEL = 1414,
        IDC_AREA = 1417,
        IDC_MARGIN_LABEL = 1418,
        IDC_MARGIN = 1419,
        IDC_PIXELS = 1420,
        IDC_START = 1423,
        IDC_END = 1424,
        IDC_RANGE = 1425,
        IDC_START_SPIN = 1426,
        IDC_END_SPIN = 1427,
        IDC_SET_START = 1428,
        IDC_SET_END = 1429,
        IDC_SLIDER = 1430,
        IDC_RANGE_MARK = 1432,
        IDC_DURATION_BOX = 1433,
        IDC_AREA_BOX = 1434,
        IDC_PICTURE = 2317,
    };
    // Items of the range and area choices.
    enum Range
    {
        kRangeWhole,
        kRangeAnalysis,
        kRangeChosen
    };
    enum Area
    {
        kAreaWhole,
        kAreaArena,
        kAreaVisible,
        kAreaDrawn
    };

    CDlgExportVideo(wxWindow* parent, CTestViewContext& experiment);
    ~CDlgExportVideo() override;

    // The result after OK: range, and the crop (empty: the whole frame).
    const tExportVideoSettings& GetSettings() const { return m_settings; }
    const CRect& GetArenaBounds() const { return m_rcArena; }

    void ApplyRangeChoice(int item);
    void ApplyAreaChoice(int item);
    void StepStart(bool forward);
    void StepEnd(bool forward);
    void SetStartHere();
    void SetEndHere();
    // The range bar's span in the bar's coordinates; empty when it is hidden.
    wxRect GetRangeMarkSpan() const;

    CVideoEngine& GetEngine() { return m_engine; }
    CMyPict* GetPicture() const { return m_pPict; }
    CReadOnlyCB* GetRangeChoice() const { return m_pRange; }
    CReadOnlyCB* GetAreaChoice() const { return m_pArea; }
    CMyEdit* GetMarginEdit() const { return m_pMargin; }
    wxSlider* GetSlider() const { return m_pSlider; }

    bool TransferDataFromWindow() override;

private:
    void OnAppMessage(wxThreadEvent& event);
    void OnSpin(wxSpinEvent& event);
    void ShowStart();
    void ShowEnd();
    void UpdateRangeMark();
    void SeekTo(int frame);
    int VideoFrames() const;
    // The part of the image the picture shows.
    CRect VisibleRect() const;

    CTestViewContext& m_Experiment;
    CTestRecord* m_pTest = nullptr;
    const CVideoFile* m_pVideo = nullptr;
    tExportVideoSettings m_settings;
    CRect m_rcArena{0, 0, 0, 0};
    CVideoEngine m_engine;

    CViewCmdBar* m_pBar = nullptr;
    CMyPict* m_pPict = nullptr;
    wxSlider* m_pSlider = nullptr;
    wxWindow* m_pRangeMark = nullptr;
    CReadOnlyCB* m_pRange = nullptr;
    CMyEdit* m_pStart = nullptr;
    CMyEdit* m_pEnd = nullptr;
    wxSpinButton* m_pStartSpin = nullptr;
    wxSpinButton* m_pEndSpin = nullptr;
    CReadOnlyCB* m_pArea = nullptr;
    CMyEdit* m_pMargin = nullptr;
    wxWindow* m_pMarginLabel = nullptr;
    wxWindow* m_pPixels = nullptr;
};
