#pragma once

// Picks the still image a camera protocol keeps: a frame of the current test's video, of an image
// or video file, of a video of the experiment or of a test's video, played in a picture of the
// dialog's own. Only sources of the protocol's shape are taken; OK gives the frame shown.
// User-interface thread only.

#include "controls/PositionDialog.h"
#include "video/EngineMessages.h"
#include "video/VideoEngine.h"

#include <opencv2/core/mat.hpp>

class CComboTree;
class CExperiment;
class CMyPict;
class CReadOnlyCB;
class CViewCmdBar;
class wxRadioButton;
class wxTextCtrl;
class wxThreadEvent;

class CDlgProtScreeshot : public CPositionDialog, public CEngineMessagePoster
{
public:
    enum
    {
        IDD = 648,
        IDC_LABEL = 1634,
        IDC_FROM_CURRENT = 1632,
        IDC_FROM_FILE = 1496,
        IDC_PATH = 1117,
        IDC_BROWSE = 1012,
        IDC_FROM_VIDEO = 1497,
        IDC_VIDEOS = 1633,
        IDC_FROM_TEST = 1499,
        IDC_TESTS = 1635,
        IDC_PICTURE = 2317,
    };

    CDlgProtScreeshot(wxWindow* parent, CExperiment& experiment, int protocolWidth, int protocolHeight);
    ~CDlgProtScreeshot() override;

    // Valid after OK: the frame shown, in colour.
    const cv::Mat& GetResult() const { return m_Result; }

    // Opens the source at the frame; userFile: chosen by the user (the refusal says so);
    // keepTree: the test list keeps its choice on failure. True when OK became possible.
    bool LoadSource(const wxString& path, int frame, bool userFile, bool keepTree);
    void OnBrowse();
    void OnFromCurrentTest();
    void OnVideoSelected();
    void OnTestSelected();

    wxRadioButton* GetRadio(int id) const;
    CReadOnlyCB* GetVideos() const { return m_pVideos; }
    CComboTree* GetTests() const { return m_pTests; }
    CMyPict* GetPicture() const { return m_pPict; }
    CVideoEngine& GetEngine() { return m_Engine; }

    bool TransferDataFromWindow() override;

private:
    void CheckOnly(int id);
    void ResetVideos();
    void ResetTests();
    void FillTests();
    void OnAppMessage(wxThreadEvent& event);

    CExperiment& m_Experiment;
    int m_nWidth;
    int m_nHeight;
    CVideoEngine m_Engine;
    cv::Mat m_Result;
    CViewCmdBar* m_pBar = nullptr;
    CMyPict* m_pPict = nullptr;
    wxTextCtrl* m_pPath = nullptr;
    CReadOnlyCB* m_pVideos = nullptr;
    CComboTree* m_pTests = nullptr;
};
