#pragma once

// The heat-map settings of the open experiment (colour scheme, stamp size, blur), previewed at
// once on the picture of the view that opened the dialog, with that view's legend; Cancel draws
// both again as they were.

#include "controls/PositionDialog.h"
#include "results/ui/UnitCombos.h"

#include <opencv2/core/mat.hpp>

#include <functional>

class CTestViewContext;
class CMyEdit;
class CMyPict;
class wxCheckBox;
class wxSpinButton;
class wxSpinEvent;

class CDlgHeatMapConfig : public CPositionDialog
{
public:
    enum
    {
        IDD = 638,
        IDC_SCHEME_LABEL = 1614,
        IDC_SCHEME = 1615,
        IDC_STAMP = 1617,
        IDC_BLUR = 1619,
        IDC_STAMP_LABEL = 1621,
        IDC_STAMP_SPIN = 1622,
        IDC_BLUR_SPIN = 1623,
        IDC_BLUR_CHECK = 1121,
        IDC_AUTO = 1625,
    };
    static constexpr int kStampMin = 10;
    static constexpr int kStampMax = 50;

    // preview: the picture the settings are tried on; may be null.
    CDlgHeatMapConfig(wxWindow* parent, CTestViewContext& experiment, CMyPict* preview);

    // Told each preview: the settings tried, the map drawn with them and its largest cell time, so
    // that the view keeps showing it, with its legend, until the dialog closes.
    std::function<void(int scheme, int stamp, int blur, const cv::Mat& image, double maximumSeconds)>
        m_previewShown;

    void OnSchemeChanged();
    // A click of the stamp's arrows: step added, held to 10..50.
    void OnStampSpin(int step);
    void OnAutoStamp();
    // The current test's heat map with the dialog's values, into the picture.
    void Preview();
    bool TransferDataFromWindow() override;
    // Cancel: the picture drawn with the settings in force.
    void RestorePicture();

    tDataChoice& Scheme() { return m_Scheme; }
    CMyEdit* GetStampEdit() const { return m_pStamp; }
    wxSpinButton* GetStampSpin() const { return m_pStampSpin; }
    wxCheckBox* GetAutoCheck() const { return m_pAuto; }
    int GetStamp() const { return m_nStamp; }
    int GetPreviewCount() const { return m_nPreviews; }
    // What the last preview drew; empty when the test's video is not found.
    const cv::Mat& GetPreviewImage() const { return m_Preview; }

private:
    void LoadSettings();
    void ShowStamp();

    CTestViewContext& m_Experiment;
    CMyPict* m_pPreview;
    int m_nScheme = 2;
    int m_nStamp = 20;
    int m_nBlur = 0;
    int m_nPreviews = 0;
    cv::Mat m_Preview;
    tDataChoice m_Scheme;
    CMyEdit* m_pStamp = nullptr;
    CMyEdit* m_pBlur = nullptr;
    wxSpinButton* m_pStampSpin = nullptr;
    wxSpinButton* m_pBlurSpin = nullptr;
    wxCheckBox* m_pBlurCheck = nullptr;
    wxCheckBox* m_pAuto = nullptr;
};
