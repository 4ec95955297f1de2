#pragma once

// The protocol editor's source page: a video file, or a camera with its resolution and rate,
// opened in the editor's engine and shown in its picture; the zones follow a change of the
// picture's size. Below it, for a camera, the recording options. The page writes the layer's
// Source, Webcam, Width, Height and MaxFps and the protocol's recording fields in SaveSettings.
// User-interface thread only.

#include "platform/VideoDevices.h"

#include <wx/panel.h>

#include <functional>
#include <vector>

class CDlgProtocol;
class CFilenameEdit;
class CLstZones;
class CMyEdit;
class CProtocol;
class CReadOnlyCB;
class wxBitmapButton;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxStaticBoxSizer;
class wxStaticText;
class wxTextCtrl;

// The recording options of a camera protocol.
class CViewRecord : public wxPanel
{
public:
    enum
    {
        IDD = 383,
        IDC_GROUP = 1233,
        IDC_DELAY_LABEL = 1234,
        IDC_DELAY = 1134,
        IDC_DELAY_UNIT = 1135,
        IDC_MAX_CHECK = 1103,
        IDC_MAX = 1104,
        IDC_MAX_UNIT = 1101,
        IDC_FORMAT_LABEL = 1064,
        IDC_FORMAT = 1058,
    };

    explicit CViewRecord(wxWindow* parent);

    void LoadFromProtocol(const CProtocol& protocol);
    void StoreIntoProtocol(CProtocol& protocol) const;
    // The value and unit stay shown only while a maximum applies.
    void UpdateMaxDurationControls();

    CMyEdit* GetDelay() const { return m_pDelay; }
    wxChoice* GetDelayUnit() const { return m_pDelayUnit; }
    wxCheckBox* GetMaxCheck() const { return m_pMaxCheck; }
    CMyEdit* GetMax() const { return m_pMax; }
    wxChoice* GetMaxUnit() const { return m_pMaxUnit; }
    wxChoice* GetFormat() const { return m_pFormat; }

private:
    void FillFormats(std::uint32_t current);

    CMyEdit* m_pDelay = nullptr;
    wxChoice* m_pDelayUnit = nullptr;
    wxCheckBox* m_pMaxCheck = nullptr;
    CMyEdit* m_pMax = nullptr;
    wxChoice* m_pMaxUnit = nullptr;
    wxChoice* m_pFormat = nullptr;
};

class CViewSrc : public wxPanel
{
public:
    enum
    {
        IDD = 1466,
        IDC_GROUP = 1086,
        IDC_FILE = 1114,
        IDC_CAMERA = 1115,
        IDC_SOURCE_LABEL = 1006,
        IDC_DEVICES = 1007,
        IDC_PATH = 1117,
        IDC_SELECT = 1122,
        IDC_REFRESH = 1008,
        IDC_RESOLUTION_LABEL = 1053,
        IDC_RESOLUTIONS = 1087,
        IDC_SIZE = 1118,
        IDC_REFRESH_RESOLUTIONS = 1009,
        IDC_RATE_LABEL = 1063,
        IDC_RATES = 1138,
        IDC_DIFFERENT_SIZES = 1121,
        IDC_STORED_IMAGE = 1638,
    };
    // Item data of the device list: a listed device, a camera that is not connected, the
    // placeholder.
    static constexpr int kDeviceListed = 0;
    static constexpr int kDeviceMissing = -1;
    static constexpr int kDevicePlaceholder = -2;

    CViewSrc(wxWindow* parent, CDlgProtocol& editor);

    // Opens the source the controls name and shows it; true when the engine has one open.
    bool UpdateVideoSource();
    // The controls into the layer and the protocol.
    void SaveSettings();
    void RefreshDevices(bool reopen);
    void UpdateResolutions(bool addIfMissing, bool probe);
    // The size of the resolution list's choice; (-1, -1) without one.
    wxSize GetChosenResolution() const;
    void OnSourceKind(bool camera);
    void OnSelectFile();
    // Sets the file as if the user chose it, with the question when it lies outside the
    // experiment's folder; false when it was not taken.
    bool ChooseFile(const wxString& path);

    bool IsCameraMode() const;
    // The page has once filled its device list for an open camera source.
    bool HasCameraList() const { return m_bCameraListFilled; }
    // The validation of the editor: a source chosen and its size known.
    bool HasUsableSource() const;

    CReadOnlyCB* GetDevices() const { return m_pDevices; }
    CFilenameEdit* GetPath() const { return m_pPath; }
    wxTextCtrl* GetSizeText() const { return m_pSize; }
    wxRadioButton* GetFileRadio() const { return m_pFileRadio; }
    wxRadioButton* GetCameraRadio() const { return m_pCameraRadio; }
    wxChoice* GetResolutions() const { return m_pResolutions; }
    wxCheckBox* GetDifferentSizes() const { return m_pDifferentSizes; }
    CViewRecord* GetRecord() const { return m_pRecord; }

    // The capture devices; the system's unless replaced.
    std::function<std::vector<platform::tVideoDevice>()> m_enumDevices;

private:
    void BuildControls();
    void ShowCameraLayout(bool camera);
    // The picture: an empty image of the layer's size with a message.
    void ShowBlank(const wxString& text);
    void ApplyNewSize(int width, int height);
    void OnDeviceChosen();
    void AfterSourceChange();
    int GetDeviceData() const;

    CDlgProtocol& m_Editor;
    CLstZones& m_Zones;
    CProtocol& m_Protocol;
    bool m_bResolutionsLoaded = false;
    bool m_bCameraListFilled = false;
    // A source never chosen starts on the camera only when one is connected; decided once the
    // device list is first read.
    bool m_bCameraByDefault = false;
    wxRadioButton* m_pFileRadio = nullptr;
    wxRadioButton* m_pCameraRadio = nullptr;
    wxStaticText* m_pSourceLabel = nullptr;
    CReadOnlyCB* m_pDevices = nullptr;
    CFilenameEdit* m_pPath = nullptr;
    wxButton* m_pSelect = nullptr;
    wxBitmapButton* m_pRefresh = nullptr;
    wxStaticText* m_pResolutionLabel = nullptr;
    wxChoice* m_pResolutions = nullptr;
    wxTextCtrl* m_pSize = nullptr;
    wxBitmapButton* m_pRefreshResolutions = nullptr;
    wxStaticText* m_pRateLabel = nullptr;
    wxChoice* m_pRates = nullptr;
    wxCheckBox* m_pDifferentSizes = nullptr;
    wxBitmapButton* m_pStoredImage = nullptr;
    CViewRecord* m_pRecord = nullptr;
};
