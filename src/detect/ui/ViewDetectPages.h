#pragma once

// The method pages of the detection settings: each edits the view's one parameter record and has
// the view hand it to the engine after every change, so the shown frame follows at once.

#include "detect/ui/DetectionHost.h"

#include <wx/panel.h>

#include <functional>
#include <vector>

class CParamsDetection;
class CRangeSlider;
class CReadOnlyCB;
class wxBitmapButton;
class wxButton;
class wxCheckBox;
class wxSlider;
class wxSpinButton;
class wxShowEvent;
class wxSpinEvent;
class wxStaticText;
class wxTextCtrl;
class wxThreadEvent;

class CViewDetectPage : public wxPanel
{
public:
    // apply: the view's apply step (the record to the engine, the frame detected again).
    CViewDetectPage(wxWindow* parent, int dialogId, CParamsDetection* params, std::function<void()> apply);

    virtual void UpdateControls() {}
    virtual void ApplyLanguage();
    // Every child but the information pictures.
    virtual void EnableChildren(bool enable);
    int GetDialogId() const { return m_nDialogId; }
    bool IsBuildPending() const { return m_bPending; }

protected:
    // A range slider of one zone with its two edits and spins, notifying through onChanged.
    struct tRangeRow
    {
        CRangeSlider* m_pSlider = nullptr;
        wxTextCtrl* m_pLow = nullptr;
        wxTextCtrl* m_pHigh = nullptr;
        wxSpinButton* m_pLowSpin = nullptr;
        wxSpinButton* m_pHighSpin = nullptr;
        void Show(int low, int high) const;
        void Get(int& low, int& high) const;
    };
    tRangeRow MakeRangeRow(wxWindow* parent, int sliderId, int lowId, int highId, int lowSpinId,
                           int highSpinId, int min, int max);
    wxSizer* LayoutRangeRow(const tRangeRow& row, wxStaticText* label);
    // The slider's notifications of this page, by slider id.
    void BindSliderMessages(std::function<void(int sliderId)> onChanged);
    // BuildReference now when the page shows, else as soon as it shows, however late: a change
    // made while it is hidden is never lost to a slow display.
    void BuildWhenShown();
    virtual void BuildReference() {}

    CParamsDetection* m_pParams;
    std::function<void()> m_apply;
    int m_nDialogId;
    std::vector<wxWindow*> m_infoImages;
    // Wrapped again at every language change.
    std::vector<wxStaticText*> m_hints;

private:
    void OnShow(wxShowEvent& event);

    bool m_bPending = false;
};

class CViewDetectGray : public CViewDetectPage
{
public:
    enum
    {
        IDD = 390,
        IDC_LABEL = 1045,
        IDC_RANGE = 1031,
        IDC_LOW = 1037,
        IDC_HIGH = 1038,
        IDC_LOW_SPIN = 1068,
        IDC_HIGH_SPIN = 1069,
        IDC_HINT = 1263,
        IDC_INFO = 1093
    };
    CViewDetectGray(wxWindow* parent, CParamsDetection* params, std::function<void()> apply);
    void UpdateControls() override;
    void OnRangeChanged();
    void StepRange(bool lowEnd, int delta);
    const tRangeRow& GetRow() const { return m_row; }

private:
    tRangeRow m_row;
};

class CViewDetectColor : public CViewDetectPage
{
public:
    enum
    {
        IDD = 394,
        IDC_LABEL = 1045,
        IDC_TOLERANCE = 1133,
        IDC_HINT = 1263,
        IDC_INFO = 1093
    };
    CViewDetectColor(wxWindow* parent, CParamsDetection* params, std::function<void()> apply);
    void UpdateControls() override;
    void OnToleranceChanged();
    wxSlider* GetSlider() const { return m_pSlider; }

private:
    wxSlider* m_pSlider = nullptr;
};

// The hue, saturation and value ranges: hue shown doubled, near degrees, the others in percent.
class CViewDetectRgbOrHsv : public CViewDetectPage
{
public:
    enum
    {
        IDD = 393,
        IDC_HUE_LABEL = 1045,
        IDC_SAT_LABEL = 1046,
        IDC_VAL_LABEL = 1047,
        IDC_HUE = 1031,
        IDC_SAT = 1033,
        IDC_VAL = 1035,
    };
    CViewDetectRgbOrHsv(wxWindow* parent, CParamsDetection* params, std::function<void()> apply);
    void UpdateControls() override;
    void ApplyLanguage() override;
    void OnRangeChanged(int row);
    void StepRange(int row, bool lowEnd, int delta);
    const tRangeRow& GetRow(int row) const { return m_rows[row]; }

private:
    tRangeRow m_rows[3];
    wxStaticText* m_labels[3] = {};
};

// Mode 0: the automatic set-up, or the recipe the reference-image wizard wrote.
class CViewDetectAuto : public CViewDetectPage
{
public:
    enum
    {
        IDD = 1482,
        IDC_GROUP = 1664,
        IDC_REFERENCE = 1191,
        IDC_WIZARD = 1189
    };
    static constexpr int kItemAutomatic = -1000;
    static constexpr int kItemRecipe = -1001;

    CViewDetectAuto(wxWindow* parent, CParamsDetection* params, std::function<void()> apply,
                    const tDetectionHost& host);
    void UpdateControls() override;
    void ApplyLanguage() override;
    // Builds the reference now when the page shows, else as soon as it shows.
    void Apply();
    void OnSelChangeReference();
    // The wizard on the parameters' recipe; OK takes the recipe it wrote.
    void RunImgRefWizard();
    CReadOnlyCB* GetCombo() const { return m_pCombo; }

private:
    void BuildReference() override;

    const tDetectionHost& m_host;
    CReadOnlyCB* m_pCombo = nullptr;
    wxButton* m_pWizard = nullptr;
    std::vector<int> m_items;
};

// Modes 4 and 5: the reference image grabbed, patched, chosen from the library or stored there;
// the threshold and, in mode 5, the channel.
class CViewDetectImgDiff : public CViewDetectPage
{
public:
    enum
    {
        IDD = 395,
        IDC_GROUP = 1664,
        IDC_REFERENCE = 1191,
        IDC_SELECT = 1186,
        IDC_NEW = 1188,
        IDC_GRAB_ALL = 1012,
        IDC_GRAB_SELECTION = 1183,
        IDC_SAVE = 1187,
        IDC_WIZARD = 1189,
        IDC_VIEW = 1148,
        IDC_THRESHOLD_GROUP = 1336,
        IDC_THRESHOLD = 1133,
        IDC_THRESHOLD_VALUE = 1144,
        IDC_THRESHOLD_SPIN = 1145,
        IDC_AUTO = 1121,
        IDC_CHANNEL_LABEL = 1334,
        IDC_CHANNEL = 1333
    };
    // Entries of the reference combo besides the library's images.
    static constexpr int kEntryNew = 0;
    static constexpr int kEntryUnsaved = -1;
    static constexpr int kEntryNone = -2;
    static constexpr int kEntryNotFound = -3;

    CViewDetectImgDiff(wxWindow* parent, CParamsDetection* params, std::function<void()> apply,
                       const tDetectionHost& host);
    ~CViewDetectImgDiff() override;
    void UpdateControls() override;
    void ApplyLanguage() override;
    // Mode 5 shows the channel and hides the wizard; mode 4 the reverse.
    void ShowModeControls();
    void FillReferenceCombo(int selectId);
    void ApplyReferenceSelection();
    void OnReferenceChanged();
    void OnNewImage();
    void OnGrabAll();
    void OnGrabSelection();
    void OnSelectImage();
    void OnSaveImage();
    void OnWizard();
    void OnThreshold(int value);
    void OnAutoThreshold();
    void OnChannelChanged();
    // Builds the reference from its recipe now, or as soon as the page shows.
    void PrepareReferenceWhenShown();
    void UpdateViewWindow();
    void UpdatePictureMode();

    // A grabbed image not in the library yet.
    bool m_bNewImage = false;

    CReadOnlyCB* GetCombo() const { return m_pCombo; }
    int GetEntryData(int index) const;
    int GetSelectedData() const;
    wxCheckBox* GetViewBox() const { return m_pView; }
    wxSlider* GetSlider() const { return m_pSlider; }

private:
    void AddEntry(const wxString& text, int data);
    void RemoveEntry(int index);
    void BuildReference() override;
    void ThroughJpeg();
    bool RefusedReadOnly() const;

    const tDetectionHost& m_host;
    CReadOnlyCB* m_pCombo = nullptr;
    std::vector<int> m_entries;
    wxBitmapButton* m_pSelect = nullptr;
    wxBitmapButton* m_pNew = nullptr;
    wxButton* m_pGrabAll = nullptr;
    wxButton* m_pGrabSelection = nullptr;
    wxBitmapButton* m_pSave = nullptr;
    wxButton* m_pWizard = nullptr;
    wxCheckBox* m_pView = nullptr;
    wxSlider* m_pSlider = nullptr;
    wxTextCtrl* m_pValue = nullptr;
    wxSpinButton* m_pSpin = nullptr;
    wxCheckBox* m_pAuto = nullptr;
    wxStaticText* m_pChannelLabel = nullptr;
    CReadOnlyCB* m_pChannel = nullptr;
};
