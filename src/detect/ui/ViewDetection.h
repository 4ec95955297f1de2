#pragma once

// The detection settings of the current test, shown in the current-test pane: the mode with its
// page, the size filter, a trial analysis, and keeping or leaving the settings. The view edits a
// copy of the test's parameters and hands it to the engine after every change, so the picture
// shows the detection of the settings being edited; nothing is written until they are kept.

#include "detect/ParamsDetection.h"
#include "detect/ui/DetectionHost.h"
#include "video/ui/PictHost.h"

#include <wx/panel.h>

#include <optional>
#include <vector>

class CRangeSlider;
class CReadOnlyCB;
class CViewDetectAuto;
class CViewDetectColor;
class CViewDetectGray;
class CViewDetectImgDiff;
class CViewDetectPage;
class CViewDetectRgbOrHsv;
class wxBitmapButton;
class wxButton;
class wxSpinButton;
class wxStaticText;
class wxTextCtrl;

class CViewDetection : public wxPanel, public IPictCompanion
{
public:
    enum
    {
        IDD = 391,
        IDC_MODE_LABEL = 1131,
        IDC_MODE = 1029,
        IDC_IMPORT = 3,
        IDC_SIZE_GROUP = 1207,
        IDC_SIZE_FILTER = 1343,
        IDC_SIZE_TEXT = 1048,
        IDC_EDIT_ANIMAL = 1012,
        IDC_RANGE = 1036,
        IDC_MIN_LABEL = 1140,
        IDC_MAX_LABEL = 1141,
        IDC_MIN = 1043,
        IDC_MIN_SPIN = 1075,
        IDC_MAX = 1044,
        IDC_MAX_SPIN = 1076,
        IDC_ANALYSE = 1005,
        IDC_STOP = 1025,
        IDC_HELP = 9
    };
    // The remembered answers of the two questions.
    static constexpr int kMsgIdModifyAnalysed = 12;
    static constexpr int kMsgIdLeave = 16;

    CViewDetection(wxWindow* parent, const tDetectionHost& host);

    void ApplyLanguage();
    // Shows a copy of params; null shows the defaults.
    void SetParams(const CParamsDetection* params);
    // The end of a trial analysis.
    void EnableControls();
    // Leaves the settings, asking first when something would be lost. False when the user chose to
    // stay.
    bool CheckUnsavedChanges(bool rememberAnswer);
    // OK. False when the view stays.
    bool SaveSettings();
    void OnAnalyse();
    void OnStop();
    void OnImport();
    void OnHelp();
    void OnEditAnimal();

    void ApplyMode();
    void OnSizeFilterChanged();
    void UpdateAnimalSizeText();
    void OnSizeRangeChanged();
    void StepSizeRange(bool lowEnd, int delta);

    // The record handed to the engine, the frame detected again.
    void Apply();

    // Mode 2 of the picture: the clicked point sets the parameters of the mode.
    void OnPictPointPicked(CMyPict& picture, cv::Point point) override;

    CParamsDetection& GetParams() { return m_params; }
    CReadOnlyCB* GetModeCombo() const { return m_pMode; }
    CReadOnlyCB* GetSizeCombo() const { return m_pSizeFilter; }
    CRangeSlider* GetRange() const { return m_pRange; }
    wxTextCtrl* GetMinEdit() const { return m_pMin; }
    wxTextCtrl* GetMaxEdit() const { return m_pMax; }
    wxStaticText* GetSizeText() const { return m_pSizeText; }
    wxButton* GetAnalyseButton() const { return m_pAnalyse; }
    wxButton* GetStopButton() const { return m_pStop; }
    CViewDetectGray* GetGrayPage() const { return m_pGray; }
    CViewDetectColor* GetColorPage() const { return m_pColor; }
    CViewDetectRgbOrHsv* GetHsvPage() const { return m_pHsv; }
    CViewDetectImgDiff* GetImgDiffPage() const { return m_pImgDiff; }
    CViewDetectAuto* GetAutoPage() const { return m_pAuto; }
    CViewDetectPage* GetShownPage() const;
    // Modes in the order the combo lists them.
    static const std::vector<DetectionMode>& ModeOrder();

private:
    void SelectMode(DetectionMode mode);
    // The page that sets the mode's parameters.
    CViewDetectPage* PageOf(DetectionMode mode) const;
    std::optional<DetectionMode> SelectedMode() const;
    void ShowSizeControls();
    void EnableEditing(bool enable);
    void Leave(bool resume);
    // The analysis and parameters the test had on entry, both backups dropped, the settings left.
    void RestoreEntryAndLeave();
    wxWindow* Owner() const;
    CVideoEngine* Engine() const;

    const tDetectionHost& m_host;
    CParamsDetection m_params;
    CReadOnlyCB* m_pMode = nullptr;
    wxButton* m_pImport = nullptr;
    CReadOnlyCB* m_pSizeFilter = nullptr;
    wxStaticText* m_pSizeText = nullptr;
    wxBitmapButton* m_pEditAnimal = nullptr;
    CRangeSlider* m_pRange = nullptr;
    wxStaticText* m_pMinLabel = nullptr;
    wxStaticText* m_pMaxLabel = nullptr;
    wxTextCtrl* m_pMin = nullptr;
    wxTextCtrl* m_pMax = nullptr;
    wxSpinButton* m_pMinSpin = nullptr;
    wxSpinButton* m_pMaxSpin = nullptr;
    wxButton* m_pAnalyse = nullptr;
    wxButton* m_pStop = nullptr;
    wxButton* m_pOk = nullptr;
    wxButton* m_pCancel = nullptr;
    wxButton* m_pHelp = nullptr;
    CViewDetectGray* m_pGray = nullptr;
    CViewDetectColor* m_pColor = nullptr;
    CViewDetectRgbOrHsv* m_pHsv = nullptr;
    CViewDetectImgDiff* m_pImgDiff = nullptr;
    CViewDetectAuto* m_pAuto = nullptr;
    wxSizer* m_pPages = nullptr;
};
