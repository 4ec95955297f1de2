#pragma once

// The reference-image wizard: the current test's video on the left with its own engine and
// command bar, the image being built on the right, and a text under them whose links lead from
// step to step. Every patch and colour fill is written into the recipe as it is made, so that the
// recipe replayed gives the image shown.

#include "controls/PositionDialog.h"
#include "video/EngineMessages.h"
#include "video/VideoEngine.h"
#include "video/ui/PictHost.h"

#include <opencv2/core.hpp>

#include <functional>

class CTestViewContext;
class CMyPict;
class CPPHtmlStatic;
class CSplitterControl;
class CViewCmdBar;
class wxButton;
class wxPanel;
class wxStaticText;

// The wizard's steps, in the order of their texts. Two ways lead from the choice: a whole frame,
// or patches over the animal; both can go on to colour fills.
enum class WizardStep
{
    Intro,
    ChooseWay,
    TakeBase,
    DrawAroundAnimal,
    TakePatch,
    PatchTaken,
    FrameTaken,
    TakeEmptyFrame,
    PickColour,
    Filled,
    Fills,
    FillsExplained,
    FillKept,
    DrawNextFill,
    PickNextColour
};

class CDlgWizardImgRef : public CPositionDialog, public IPictCompanion, public CEngineMessagePoster
{
public:
    enum
    {
        IDD = 1483,
        IDC_VIDEO_LABEL = 1665,
        IDC_REF_LABEL = 1666,
        IDC_BITMAP = 1663,
        IDC_STEP = 1662,
        IDC_RESTART = 1407,
        IDC_HELP = 1012
    };
    static constexpr int kIdPicture = 2317;
    static constexpr int kHelpTopic = 930;
    static constexpr int kFillHelpTopic = 200;

    CDlgWizardImgRef(wxWindow* parent, CTestViewContext* experiment, const wxString& recipe);
    ~CDlgWizardImgRef() override;

    // The recipe being built; read it after IDOK.
    wxString m_strRefFrames;
    wxString m_strRefFramesAtEntry;
    cv::Mat m_imgColour;
    cv::Mat m_imgGrey;
    WizardStep m_Step = WizardStep::Intro;
    int m_nShownStep = 0;
    // Red, green, blue of the last pick; unset until the first.
    int m_rgbPicked[3] = {0, 0, 0};
    bool m_bPicked = false;
    // Opens the help pages; unset does nothing.
    std::function<void(int topic)> m_help;

    void ShowStep();
    // code: the number of the link clicked in the step's text.
    void OnStepLink(int code);
    void OnPictureClick(cv::Point point);
    void OnPictPointPicked(CMyPict& picture, cv::Point point) override
    {
        (void)picture, OnPictureClick(point);
    }
    void Restart();
    // OK: the pending colour fill written, then IDOK with a recipe.
    void OnOk();
    void OnEscape() override;
    // A key the wizard acts on; false for the others.
    bool HandleKey(int keyCode, bool shift);
    // Where the bar between the pictures stands, as a share of the width: 0.25 to 0.75.
    void SetSplitRatio(double ratio);
    double GetSplitRatio() const { return m_dSplitRatio; }

    CVideoEngine& GetEngine() { return m_engine; }
    CMyPict* GetVideoPicture() const { return m_pVideo; }
    CMyPict* GetRefPicture() const { return m_pRef; }
    CPPHtmlStatic* GetStepText() const { return m_pStep; }
    CViewCmdBar* GetCmdBar() const { return m_pCmdBar; }
    wxPanel* GetBody() const { return m_pBody; }

private:
    void TakeFrame();
    // The drawn rectangle's patch from the frame shown; false, told, without one.
    bool TakePatch();
    void ShowGrey();
    bool DrawnRect(CRect& rect) const;
    // The steps that take a colour clicked on the video.
    bool IsPickStep() const;
    void Warn();
    void AppendFill(const CRect& rect);
    void LayoutBody();
    void OnNewFrame();
    void OnKey(wxKeyEvent& event);

    CTestViewContext* m_pExperiment;
    CVideoEngine m_engine;
    double m_dSplitRatio = 0.5;
    wxPanel* m_pBody = nullptr;
    wxStaticText* m_pVideoLabel = nullptr;
    wxStaticText* m_pRefLabel = nullptr;
    CMyPict* m_pVideo = nullptr;
    CMyPict* m_pRef = nullptr;
    CViewCmdBar* m_pCmdBar = nullptr;
    CSplitterControl* m_pSplitter = nullptr;
    CPPHtmlStatic* m_pStep = nullptr;
    wxButton* m_pRestart = nullptr;
    wxButton* m_pOk = nullptr;
    wxButton* m_pCancel = nullptr;
};
