/*
 * Walks the user through building a reference image from the current test's video, and records
 * each kept action as text in m_strRefFrames so the image can be computed again. Control runs on
 * two tables: kSteps gives the picture mode and text of a step, kLinks what its links do. A click
 * in the text arrives as a message, OnStepLink looks it up, changes the image, recipe or step, and
 * ShowStep redraws from that state. Picture clicks enter through OnPictureClick. The colour image
 * is the working copy; the grey one is derived from it, shown on the right, and decides whether
 * the OK button is enabled.
 */
#include "detect/ui/DlgWizardImgRef.h"

#include "controls/PPHtmlStatic.h"
#include "controls/SplitterControl.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "detect/DetectionSettings.h"
#include "detect/ReferenceRecipe.h"
#include "experiment/TestRecord.h"
#include "experiment/TestViewContext.h"
#include "experiment/VideoFile.h"
#include "platform/AppMessage.h"
#include "platform/UiServices.h"
#include "video/PlaybackSpeed.h"
#include "video/ui/MyPict.h"
#include "video/ui/ViewCmdBar.h"

#include "LangIds.h"

#include <opencv2/imgproc.hpp>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace
{

// Posted by the step text to the dialog with the link's code in wParam. It must differ from
// kMsgNewFrame, because one handler in the constructor tells the two apart by number.
constexpr int kStepLinkMessage = WM_APP + 24;
constexpr int kBulletBitmap = 663;
constexpr int kWizardBitmap = 661;
// Used without FromDIP, unlike the margins, so every place that works out the bar's position or
// limits has to take this same raw value.
constexpr int kBarWidth = 6;

// The command bar's buttons the keys look at.
constexpr int kBarPause = 1019;
constexpr int kBarFirst = 1021;
constexpr int kBarLast = 1022;

// How one step sets up the left picture and its text. A mode of -1 skips SetMode, which matters
// for the TakePatch step: the picture stays in rectangle mode from the step before, and DrawnRect
// would refuse the rectangle in display mode.
struct tStepRow
{
    int mode; // -1: unchanged
    // Whether the dialog is passed to SetMode as the receiver of the picture's actions; otherwise
    // null is passed.
    bool target;
    bool fresh;
    int text;
    // The text's "<li>" tags are replaced by a bitmap tag before display.
    bool bullet;
};

// By step.
constexpr tStepRow kSteps[] = {
    {kPictDisplay, false, false, IDS_WIZ_INTRO, false},
    {kPictDisplay, false, false, IDS_WIZ_CHOOSE_WAY, false},
    {kPictDisplay, false, false, IDS_WIZ_TAKE_BASE, false},
    {kPictDrawRect, true, true, IDS_WIZ_DRAW_AROUND, false},
    {-1, false, false, IDS_WIZ_TAKE_PATCH, false},
    {kPictDisplay, false, false, IDS_WIZ_PATCH_TAKEN, true},
    {kPictDisplay, false, false, IDS_WIZ_PATCH_TAKEN, true},
    {kPictDisplay, false, false, IDS_WIZ_TAKE_EMPTY, false},
    {kPictPickPoint, true, false, IDS_WIZ_PICK_COLOUR, false},
    {kPictPickPoint, true, false, IDS_WIZ_FILLED, false},
    // A mode with no mouse action of its own.
    {11, true, false, IDS_WIZ_FILLS, false},
    {-1, false, false, IDS_WIZ_FILLS_EXPLAINED, true},
    {kPictDisplay, false, false, IDS_WIZ_FILL_KEPT, true},
    {kPictDrawRect, true, true, IDS_WIZ_DRAW_NEXT_FILL, false},
    {kPictPickPoint, true, false, IDS_WIZ_PICK_NEXT_COLOUR, false},
};
// Row indexes the table by the step's value, so a step added without a row stops the build here.
// Only the count, 15, is checked: rows in the wrong order would still compile and give steps each
// other's texts and modes.
static_assert(std::size(kSteps) == static_cast<std::size_t>(WizardStep::PickNextColour) + 1);

const tStepRow& Row(WizardStep step)
{
    return kSteps[static_cast<std::size_t>(step)];
}

// What a link of a step's text does.
enum class LinkAction
{
    GoTo,
    // The step number shown goes back with the step.
    GoBack,
    // The introduction's start: the image shown is dropped, the recipe kept.
    Begin,
    // The frame shown taken as the image; without one the step stays.
    KeepFrame,
    // On with a rectangle drawn; without one the user is told.
    NeedRect,
    // Everything dropped, back to the choice.
    StartAgain,
    // Cuts the drawn rectangle into the working image through TakePatch; without a usable
    // rectangle the step and its number stay.
    KeepPatch,
    // The drawn fill written into the recipe, if there is one.
    KeepFill,
    OpenHelp
};

// The arguments of a link in its text: its number, and its button's height and width.
enum class LinkArgs
{
    // The number is written in the text itself.
    InText,
    Code,
    Button,
    WideButton
};

// One link: in the given step, the code from the text triggers the action, which may lead to the
// target. For StartAgain and OpenHelp the target is not read by OnStepLink.
struct tStepLink
{
    WizardStep step;
    int code;
    LinkAction action;
    WizardStep target;
    LinkArgs args;
};

// Each step's links in the order of its text's arguments. A step keeps the code its text has
// always written for a link, and a code no link of the step has only counts the step shown.
using enum WizardStep;
using enum LinkAction;
// Order within a step matters, since ShowStep feeds the numbers to the text in table order. Codes
// must be unique within a step, because the lookup stops at the first match; across steps they
// repeat freely, as code 2 does. A step without entries, such as FrameTaken, gets its text
// unformatted.
constexpr tStepLink kLinks[] = {
    {Intro, 2, Begin, ChooseWay, LinkArgs::WideButton},
    {ChooseWay, 1, GoTo, TakeEmptyFrame, LinkArgs::Button},
    {ChooseWay, 0, GoTo, TakeBase, LinkArgs::Button},
    {WizardStep::TakeBase, 2, KeepFrame, DrawAroundAnimal, LinkArgs::WideButton},
    {DrawAroundAnimal, 3, StartAgain, ChooseWay, LinkArgs::WideButton},
    {DrawAroundAnimal, 2, NeedRect, WizardStep::TakePatch, LinkArgs::WideButton},
    {WizardStep::TakePatch, 6, GoTo, Fills, LinkArgs::Code},
    {WizardStep::TakePatch, 3, GoBack, DrawAroundAnimal, LinkArgs::WideButton},
    {WizardStep::TakePatch, 2, KeepPatch, PatchTaken, LinkArgs::WideButton},
    {PatchTaken, 5, GoTo, DrawAroundAnimal, LinkArgs::InText},
    {TakeEmptyFrame, 2, KeepFrame, FrameTaken, LinkArgs::WideButton},
    {PickColour, 3, GoTo, Fills, LinkArgs::WideButton},
    {Filled, 7, GoTo, FillsExplained, LinkArgs::WideButton},
    {Filled, 2, KeepFill, FillKept, LinkArgs::WideButton},
    {Fills, 1, GoTo, FillsExplained, LinkArgs::Button},
    {Fills, 0, GoTo, PickColour, LinkArgs::Button},
    {FillsExplained, 8, OpenHelp, FillsExplained, LinkArgs::Code},
    {FillKept, 5, GoTo, DrawNextFill, LinkArgs::Code},
    {DrawNextFill, 3, GoBack, FillKept, LinkArgs::WideButton},
    {DrawNextFill, 2, NeedRect, PickNextColour, LinkArgs::WideButton},
    {PickNextColour, 3, GoTo, DrawNextFill, LinkArgs::WideButton},
};

// The text's %d in turn take the numbers, as the formatter would; "%%" is a percent sign.
wxString FormatLinks(const wxString& format, const std::vector<int>& numbers)
{
    // Walks the text once. With the numbers 5 and 24, "100%% %d/%d" becomes "100% 5/24". A "%d"
    // beyond the last number and a lone "%" are copied unchanged, and surplus numbers are ignored,
    // so a translated text with a different count of arguments can't read past the vector.
    wxString out;
    std::size_t next = 0;
    for (auto it = format.begin(); it != format.end(); ++it)
    {
        const auto following = std::next(it);
        if (*it == '%' && following != format.end() && *following == '%')
            out << '%', it = following;
        else if (*it == '%' && following != format.end() && *following == 'd' && next < numbers.size())
            out << numbers[next++], it = following;
        else
            out << *it;
    }
    return out;
}

// One press of a speed key on the engine's playback speed.
void StepSpeed(CVideoEngine& engine, void (*step)(int& speed, bool& faster))
{
    // Speed and direction of the change belong together: both are read, altered in place by the
    // step function, and written back in one call.
    int speed = engine.GetSpeed();
    bool faster = engine.IsFaster();
    step(speed, faster);
    engine.SetSpeed(speed, faster);
}

} // namespace

// Builds the controls, opens the current test's video and replays the given recipe on it. The
// experiment may be null, and the wizard then opens without a video. m_strRefFramesAtEntry is
// copied from m_strRefFrames in the initialiser list, so m_strRefFrames must stay declared before
// it; OnEscape compares the two to see whether anything changed.
CDlgWizardImgRef::CDlgWizardImgRef(wxWindow* parent, CTestViewContext* experiment, const wxString& recipe)
    : CPositionDialog(parent, IDD, "Reference image", "WizardImgRef"), CEngineMessagePoster(this),
      m_strRefFrames(recipe.Strip(wxString::both)), m_strRefFramesAtEntry(m_strRefFrames),
      m_pExperiment(experiment)
{
    const int m = FromDIP(8);
    m_pBody = new wxPanel(this);
    m_pVideoLabel = new wxStaticText(m_pBody, IDC_VIDEO_LABEL, "Video of the current test :");
    m_pRefLabel = new wxStaticText(m_pBody, IDC_REF_LABEL, "Reference image :");
    m_pRef = new CMyPict(m_pBody, CDlgWizardImgRef::kIdPicture, wxDefaultPosition, wxDefaultSize, true);
    m_pVideo = new CMyPict(m_pBody, CDlgWizardImgRef::kIdPicture, wxDefaultPosition, wxDefaultSize, true);
    m_pVideo->SetLinkedPict(m_pRef);
    m_pVideo->m_bDrawArenaOutline = true;
    m_pCmdBar = new CViewCmdBar(m_pBody);
    m_pCmdBar->SetEngine(&m_engine);
    m_pCmdBar->SetFocusWindow(m_pVideo);
    m_pSplitter = new CSplitterControl(m_pBody, wxRect(0, 0, kBarWidth, 100));
    m_engine.LoadCaptionText();
    m_engine.SetPicture(m_pVideo);
    m_engine.SetViewListener(this);

    auto* bitmap = new CPPHtmlStatic(this, IDC_BITMAP, wxString::Format("<bmp idres=%d>", kWizardBitmap));
    bitmap->SetBkColors(0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
    bitmap->SetMargins(10, 10);
    // The 20 extra pixels each way are the margins of 10 on both sides, which the measured text
    // does not include.
    bitmap->SetMinSize(bitmap->MeasureText(bitmap->GetLabel(), 1000) + wxSize(20, 20));
    m_pStep = new CPPHtmlStatic(this, IDC_STEP, wxString(), wxDefaultPosition, FromDIP(wxSize(420, 170)));
    m_pStep->SetBkColors(0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
    m_pStep->SetMargins(10, 10);
    m_pStep->SetLinkTarget(this, kStepLinkMessage);
    m_pOk = new wxButton(this, IDOK, "Close the wizard\nand use the image");
    m_pRestart = new wxButton(this, IDC_RESTART, "Start again\nfrom the beginning");
    auto* help = new wxButton(this, IDC_HELP, "Help");
    m_pCancel = new wxButton(this, IDCANCEL, "Close");
    auto* column = new wxBoxSizer(wxVERTICAL);
    for (wxButton* button : {m_pOk, m_pRestart, help, m_pCancel})
        column->Add(button, 0, wxEXPAND | wxTOP, m / 2);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(bitmap, 0, wxEXPAND);
    bottom->Add(m_pStep, 1, wxEXPAND | wxRIGHT, m);
    bottom->Add(column, 0, wxALIGN_BOTTOM);
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_pBody->SetMinSize(FromDIP(wxSize(900, 420)));
    top->Add(m_pBody, 1, wxEXPAND | wxALL, m);
    top->Add(bottom, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, m);

    m_pBody->Bind(wxEVT_SIZE,
                  [this](wxSizeEvent& event)
                  {
                      event.Skip();
                      LayoutBody();
                  });
    // The splitter is a child of m_pBody, so its message is handled here, while the engine's and
    // the step text's messages are handled on the dialog itself. Other messages are skipped so
    // that they go on to further handlers.
    m_pBody->Bind(platform::EVT_APP_MESSAGE,
                  [this](wxThreadEvent& event)
                  {
                      const platform::AppMessage message = platform::GetAppMessage(event);
                      if (message.message != CSplitterControl::kMessage)
                      {
                          event.Skip();
                          return;
                      }
                      const int width = m_pBody->GetClientSize().x;
                      // The width is a divisor below, and it is zero while the panel has no size
                      // yet.
                      if (width > 0)
                      {
                          const wxRect bar = m_pSplitter->GetRect();
                          SetSplitRatio((bar.GetLeft() + bar.GetRight()) / (2.0 * width));
                      }
                  });
    // Brings engine frames and link clicks in as events of the dialog, so OnNewFrame and
    // OnStepLink run in the window's event handling.
    Bind(platform::EVT_APP_MESSAGE,
         [this](wxThreadEvent& event)
         {
             const platform::AppMessage message = platform::GetAppMessage(event);
             if (message.message == kMsgNewFrame)
                 OnNewFrame();
             else if (message.message == kStepLinkMessage)
                 OnStepLink(static_cast<int>(message.wParam));
             else
                 event.Skip();
         });
    m_pRestart->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Restart(); });
    help->Bind(wxEVT_BUTTON,
               [this](wxCommandEvent&)
               {
                   if (m_help)
                       m_help(kHelpTopic);
               });
    m_pOk->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); });
    Bind(wxEVT_CHAR_HOOK, &CDlgWizardImgRef::OnKey, this);
    SetInitialFocus(m_pVideo);
    FinishLayout(top);

    // The current test's video, and the recipe it was given replayed on it.
    const CTestRecord* test = m_pExperiment != nullptr && m_pExperiment->CurrentTestRecord().m_Id >= 0
                                  ? &m_pExperiment->CurrentTestRecord()
                                  : nullptr;
    if (test != nullptr && test->GetVideo(*m_pExperiment) != nullptr)
    {
        const wxString path = test->GetVideoFilePath(*m_pExperiment, false, false);
        m_engine.CloseSource(true);
        if (!path.empty() && wxFileExists(path) && m_engine.OpenVideoFile(&path, nullptr, true) == kOpenDone)
        {
            // A text that is not a recipe is left in m_strRefFrames but not replayed, so the
            // wizard starts without an image and with the OK button disabled.
            if (!m_strRefFrames.empty() && IsReferenceRecipeText(m_strRefFrames))
            {
                CDetectionSettings arena;
                // The replay gets the test's own zones and adjustment, the same ones
                // OnPictureClick uses for a new fill, so that both work with the same arena.
                arena.SetArena(&test->m_Protocol.m_Zones, &test->m_EffectiveAdjust);
                // On failure the colour image is dropped and the grey one was never made. ShowStep
                // then shows the plain introduction instead of the one for a replayed image.
                if (m_engine.ComputeReferenceImage(m_imgColour, m_strRefFrames, false, &arena))
                    cv::cvtColor(m_imgColour, m_imgGrey, cv::COLOR_RGB2GRAY);
                else
                    m_imgColour.release();
            }
            m_engine.GotoFrame(0);
        }
    }
    if (!m_imgGrey.empty())
        m_pRef->SetImage(&m_imgGrey, 0, true);
    ShowStep();
}

// The threads stop first, so that none is running while the picture and listener are taken away.
// The command bar is a child window, destroyed by the base class after this class's members are
// gone, so it must let go of m_engine here.
CDlgWizardImgRef::~CDlgWizardImgRef()
{
    m_engine.StopThreads();
    m_engine.SetPicture(nullptr);
    m_engine.SetViewListener(nullptr);
    m_pCmdBar->SetEngine(nullptr);
}

void CDlgWizardImgRef::SetSplitRatio(double ratio)
{
    // Neither pane can become narrower than a quarter of the panel; a ratio of 0.9 is stored as
    // 0.75.
    m_dSplitRatio = std::clamp(ratio, 0.25, 0.75);
    LayoutBody();
}

// Places the two panes by hand from m_dSplitRatio. In a panel 1000 wide with a ratio of 0.4, the
// bar starts at 400, the left pane ends one margin before it and the right pane starts one margin
// after 406. The bar's own limits become 250 and 744, the latter leaving room for its width.
void CDlgWizardImgRef::LayoutBody()
{
    const wxSize client = m_pBody->GetClientSize();
    const int w = client.x, h = client.y;
    if (w <= 0 || h <= 0)
        return;
    const int m = FromDIP(4);
    m_dSplitRatio = std::clamp(m_dSplitRatio, 0.25, 0.75);
    const int x = static_cast<int>(m_dSplitRatio * w);
    m_pSplitter->m_nMin = static_cast<int>(w * 0.25);
    m_pSplitter->m_nMax = static_cast<int>(w * 0.75 - kBarWidth);
    m_pSplitter->SetSize(x, 0, kBarWidth, h);
    const int label = m_pVideoLabel->GetBestSize().y;
    m_pVideoLabel->SetSize(0, 0, x - m, label);
    m_pRefLabel->SetSize(x + kBarWidth + m, 0, w - x - kBarWidth - m, label);
    const int bar = m_pCmdBar->GetBestSize().y;
    const int pictTop = label + m;
    // The pictures take the height left by the label, the command bar and the margins; the floor
    // of 10 keeps a very low window from giving them a zero or negative height.
    const int pictHeight = std::max(10, h - pictTop - bar - m);
    m_pVideo->SetSize(0, pictTop, x - m, pictHeight);
    m_pCmdBar->SetSize(0, pictTop + pictHeight + m, x - m, bar);
    m_pRef->SetSize(x + kBarWidth + m, pictTop, w - x - kBarWidth - m, pictHeight);
}

// Shows the frame the engine has put in its snapshot. The lock is held while the text and the
// picture are read from it, and is released by the inner block before repainting. Only then is the
// engine told that the frame was shown.
void CDlgWizardImgRef::OnNewFrame()
{
    {
        CRecursiveLockGuard hold(m_engine.Snapshot().m_lock, INFINITE);
        CFrameSnapshot& snapshot = m_engine.Snapshot();
        m_pCmdBar->SetPositionText(&snapshot.m_strText, snapshot.m_dFps, snapshot.m_nFpsLevel, true);
        m_pVideo->ShowBufferedFrame(snapshot);
    }
    m_pVideo->Refresh(false);
    m_engine.SetFrameShown(true);
}

// Brings the picture mode, text and buttons in line with m_Step, m_nShownStep and m_imgGrey. Code
// that changes one of these calls this afterwards; a step set without it would keep the old text,
// whose link codes would be looked up in the new step.
void CDlgWizardImgRef::ShowStep()
{
    const tStepRow& row = Row(m_Step);
    if (row.mode >= 0)
        m_pVideo->SetMode(row.mode, row.target ? this : nullptr, row.fresh);
    // Links drawn as buttons follow the size of the real Close button. If that is 80 by 24, the
    // two wide links of DrawAroundAnimal yield the numbers 3, 24, 120, 2, 24, 120.
    const wxSize button = m_pCancel->GetSize();
    const int h = button.y, w = button.x, w15 = static_cast<int>(w * 1.5);
    std::vector<int> numbers;
    for (const tStepLink& link : kLinks)
    {
        if (link.step != m_Step)
            continue;
        switch (link.args)
        {
        case LinkArgs::InText:
            break;
        case LinkArgs::Code:
            numbers.push_back(link.code);
            break;
        case LinkArgs::Button:
            numbers.insert(numbers.end(), {link.code, h, w});
            break;
        case LinkArgs::WideButton:
            numbers.insert(numbers.end(), {link.code, h, w15});
            break;
        }
    }
    const wxString format =
        LangString(m_Step == Intro && !m_imgGrey.empty() ? IDS_WIZ_INTRO_REPLAYED : row.text);
    // A text without numbers is used as it stands, so a "%%" in it would not be reduced to one
    // percent sign.
    wxString text = numbers.empty() ? format : FormatLinks(format, numbers);
    if (row.bullet)
        text.Replace("<li>", wxString::Format("<bmp idres=%d>", kBulletBitmap));
    // The introduction carries no number. Elsewhere the finished text goes into the frame as an
    // argument, not as the format, so percent signs in it do no harm.
    if (m_Step == Intro)
        m_nShownStep = 0;
    else
        text = wxString::Format(LangString(IDS_WIZ_STEP_FRAME), m_nShownStep, text);
    m_pStep->SetLabel(text);
    m_pRestart->Enable(m_Step != Intro && m_Step != ChooseWay);
    m_pOk->Enable(!m_imgGrey.empty());
}

// Asks the step's row, not the picture's current mode. FillsExplained, reached from Filled, leaves
// the picture in pick mode but does not count as a pick step, so clicks there change nothing.
bool CDlgWizardImgRef::IsPickStep() const
{
    return Row(m_Step).mode == kPictPickPoint;
}

// Derives the grey image from the colour one and shows it. Needed after each change of
// m_imgColour, as ShowStep enables the OK button by the grey image alone.
void CDlgWizardImgRef::ShowGrey()
{
    if (m_imgColour.empty())
        m_imgGrey.release();
    else
        cv::cvtColor(m_imgColour, m_imgGrey, cv::COLOR_RGB2GRAY);
    m_pRef->SetImage(m_imgGrey.empty() ? nullptr : &m_imgGrey, 0, true);
    m_pRef->Refresh(false);
}

// Makes the frame on display the base image. The recipe is replaced, not extended: at frame 120 it
// becomes "120;", and earlier patches and fills are gone from it.
void CDlgWizardImgRef::TakeFrame()
{
    cv::Mat frame;
    m_pVideo->SetReferenceImage(frame, false, 0);
    // Without a frame shown there is nothing to take: the step stays.
    if (frame.empty())
        return;
    // A cv::Mat assignment shares the counted pixel data, so the image outlives the local variable
    // without a copy.
    m_imgColour = frame;
    ShowGrey();
    m_strRefFrames = wxString::Format("%d;", m_engine.Source().GetCurrentFrame());
}

// The rectangle counts only while the picture is in pick or rectangle mode; in any other mode this
// returns false and leaves rect untouched.
bool CDlgWizardImgRef::DrawnRect(CRect& rect) const
{
    const int mode = m_pVideo->GetMode();
    if (mode != kPictPickPoint && mode != kPictDrawRect)
        return false;
    return m_pVideo->GetDrawnRect(&rect);
}

void CDlgWizardImgRef::Warn()
{
    platform::Ui().MessageBox(LangString(IDS_MSG_MUST_SELECT_ZONE_FIRST), LangString(IDS_ERROR),
                              MB_OK | MB_ICONWARNING);
}

// Adds one fill to the recipe: the colour as red, green, blue, then left, top, right, bottom. A
// pick of 200, 190, 180 in the rectangle from (50, 60) to (150, 160) is written as
// "c!200!190!180!50!60!150!160;". The rectangle must already be normalised, which the callers do.
void CDlgWizardImgRef::AppendFill(const CRect& rect)
{
    // Before any pick there is no floor colour to write: nothing is appended.
    if (!m_bPicked || rect.IsRectEmpty())
        return;
    m_strRefFrames += wxString::Format("c!%d!%d!%d!%d!%d!%d!%d;", m_rgbPicked[0], m_rgbPicked[1],
                                       m_rgbPicked[2], rect.left, rect.top, rect.right, rect.bottom);
}

// Serves both the restart button and the StartAgain link. With the recipe emptied, OnEscape closes
// without a question, even if the wizard was opened with a recipe.
void CDlgWizardImgRef::Restart()
{
    m_Step = WizardStep::ChooseWay;
    m_nShownStep = 1;
    m_imgColour.release();
    m_imgGrey.release();
    m_strRefFrames.clear();
    m_pRef->SetImage(nullptr, -1, false);
    m_pRef->Refresh(false);
    ShowStep();
}

// Puts the drawn rectangle into the recipe and the working image, or warns and returns false with
// both unchanged. On a 640 by 480 image, a drag from (600, 400) to (700, 300) is normalised and
// cut to 600, 300, 640, 400; at frame 120 that adds "120,600,300,640,400;". Without a base image
// the bounds are 0 by 0, so no patch can result.
bool CDlgWizardImgRef::TakePatch()
{
    CRect rect;
    // Kept on the frame, so that the recipe replays where the drag went past its edge.
    const CRect patch = DrawnRect(rect) ? CRect::Intersection(rect.Normalized(),
                                                              CRect{0, 0, m_imgColour.cols, m_imgColour.rows})
                                        : CRect{};
    if (patch.IsRectEmpty())
    {
        Warn();
        return false;
    }
    m_pVideo->SetReferenceImage(m_imgColour, false, 5);
    ShowGrey();
    m_strRefFrames += wxString::Format("%d,%d,%d,%d,%d;", m_engine.Source().GetCurrentFrame(), patch.left,
                                       patch.top, patch.right, patch.bottom);
    // Cleared only after the patch is taken and written, so the same rectangle is not found again
    // by a later DrawnRect.
    m_pVideo->ClearDrawnRect();
    return true;
}

void CDlgWizardImgRef::OnStepLink(int code)
{
    // The number is counted up before the link is known, and cases that stay or go back correct it
    // from this value. Going on from DrawAroundAnimal turns 3 into 4; the GoBack link of the next
    // step then gives 4 - 1 = 3. A refused rectangle puts the old number back.
    const int shownBefore = m_nShownStep;
    ++m_nShownStep;
    const auto link =
        std::find_if(std::begin(kLinks), std::end(kLinks),
                     [this, code](const tStepLink& l) { return l.step == m_Step && l.code == code; });
    if (link != std::end(kLinks))
    {
        CRect rect;
        switch (link->action)
        {
        case GoTo:
            m_Step = link->target;
            break;
        case GoBack:
            m_Step = link->target;
            m_nShownStep = shownBefore - 1;
            break;
        case Begin:
            m_imgColour.release();
            m_imgGrey.release();
            // The recipe text is kept here, so closing the wizard before taking a new image
            // neither asks a question nor changes it.
            m_pRef->SetImage(nullptr, -1, false);
            m_Step = link->target;
            m_nShownStep = 1;
            break;
        case KeepFrame:
            TakeFrame();
            if (!m_imgColour.empty())
                m_Step = link->target;
            break;
        case NeedRect:
            if (DrawnRect(rect))
                m_Step = link->target;
            else
            {
                Warn();
                m_nShownStep = shownBefore;
            }
            break;
        case StartAgain:
            Restart();
            // Restart has already set the number and drawn the step, so the common ShowStep below
            // is not needed.
            return;
        case KeepPatch:
            if (TakePatch())
                m_Step = link->target;
            else
                m_nShownStep = shownBefore;
            break;
        case KeepFill:
            // Only the text is written here, since OnPictureClick has already filled the image.
            // The FillKept step that follows is not a pick step, so OnOk will not append the same
            // fill a second time.
            if (DrawnRect(rect))
                AppendFill(rect.Normalized());
            m_Step = link->target;
            break;
        case OpenHelp:
            if (m_help)
                m_help(kFillHelpTopic);
            break;
        }
    }
    ShowStep();
}

// Takes the floor colour around the clicked point and, if a rectangle is drawn, fills the contours
// inside it in the working image. The recipe is not touched: the fill is written when its KeepFill
// link is used or when OnOk closes a pick step.
void CDlgWizardImgRef::OnPictureClick(cv::Point point)
{
    cv::Mat frame;
    m_pVideo->SetReferenceImage(frame, false, 0);
    // The loop reads pixels as three bytes, which would misread an image with another number of
    // channels.
    if (frame.empty() || frame.channels() != 3)
        return;
    long sum[3] = {0, 0, 0};
    int count = 0;
    // Averages a 5 by 5 square to even out single odd pixels. Pixels outside the frame are left
    // out and not counted, so a click at (0, 0) averages 9 pixels instead of 25.
    for (int y = point.y - 2; y <= point.y + 2; ++y)
        for (int x = point.x - 2; x <= point.x + 2; ++x)
        {
            if (x < 0 || y < 0 || x >= frame.cols || y >= frame.rows)
                continue;
            const cv::Vec3b& bgr = frame.at<cv::Vec3b>(y, x);
            // The pixel's channels are stored in reverse, giving red, green, blue as the recipe
            // writes them. The call to FillContoursInRect below turns the order round again.
            sum[0] += bgr[2];
            sum[1] += bgr[1];
            sum[2] += bgr[0];
            ++count;
        }
    // Steps for drawing a rectangle also name the dialog as receiver, so a click can arrive in a
    // step where no colour is wanted.
    if (!IsPickStep())
        return;
    // Integer division cuts off the fraction: a sum of 2519 over 25 pixels gives 100. A click with
    // no pixel inside the frame gives 0 instead of a division by zero.
    for (int c = 0; c < 3; ++c)
        m_rgbPicked[c] = count > 0 ? static_cast<int>(sum[c] / count) : 0;
    // Set before the rectangle is checked, so a colour picked without a rectangle is still
    // remembered for AppendFill.
    m_bPicked = true;
    CRect rect;
    if (!DrawnRect(rect) || m_imgColour.empty())
        return;
    if (m_pExperiment != nullptr && m_pExperiment->CurrentTestRecord().m_Id >= 0)
    {
        const CTestRecord& test = m_pExperiment->CurrentTestRecord();
        CDetectionSettings arena;
        arena.SetArena(&test.m_Protocol.m_Zones, &test.m_EffectiveAdjust);
        FillContoursInRect(arena, m_imgColour, rect.Normalized(),
                           cv::Scalar(m_rgbPicked[2], m_rgbPicked[1], m_rgbPicked[0]));
    }
    ShowGrey();
    m_Step = WizardStep::Filled;
    ShowStep();
}

// Closing on a pick step counts as keeping the fill, so it is added to the recipe first. An empty
// recipe closes as a cancel, because there is nothing to use.
void CDlgWizardImgRef::OnOk()
{
    CRect rect;
    if (IsPickStep() && DrawnRect(rect))
        AppendFill(rect.Normalized());
    CloseDialog(m_strRefFrames.empty() ? IDCANCEL : IDOK);
}

// Asks only when the recipe differs from the one at entry and is not empty. Yes closes with IDOK,
// No with IDCANCEL, and Cancel leaves the wizard open.
void CDlgWizardImgRef::OnEscape()
{
    if (m_strRefFrames != m_strRefFramesAtEntry && !m_strRefFrames.empty())
    {
        const int answer =
            platform::Ui().MessageBox(LangString(IDS_MSG_WIZARD_KEEP_RECIPE), LangString(IDS_CONFIRMATION),
                                      MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDYES)
            CloseDialog(IDOK);
        else if (answer == IDNO)
            CloseDialog(IDCANCEL);
        return;
    }
    CloseDialog(IDCANCEL);
}

// Returns true when the key is used up; OnKey passes on the rest. Space, N and B depend on the
// command bar's state, so they follow what its buttons allow, while the speed keys work
// regardless.
bool CDlgWizardImgRef::HandleKey(int keyCode, bool shift)
{
    const wxWindow* first = m_pCmdBar->FindWindow(kBarFirst);
    const wxWindow* last = m_pCmdBar->FindWindow(kBarLast);
    const wxWindow* pause = m_pCmdBar->FindWindow(kBarPause);
    const bool firstShown = first != nullptr && first->IsShown();
    switch (keyCode)
    {
    case WXK_LEFT:
    case WXK_UP:
    case WXK_RIGHT:
    case WXK_DOWN:
        return m_pVideo->MoveSelectionByKey(keyCode, shift);
    case WXK_NUMPAD_ADD:
    case WXK_NUMPAD_SUBTRACT:
        m_pVideo->Zoom(keyCode == WXK_NUMPAD_ADD);
        return true;
    case WXK_SPACE:
        if (!firstShown)
            return false;
        // A visible pause button is taken as the sign that playback runs, so Space stops it.
        // Otherwise playback starts only if the last-frame button is enabled; if not, the key is
        // still used up.
        if (pause != nullptr && pause->IsShown())
        {
            m_engine.SetPositionText(nullptr, 0.0);
            m_engine.StopThreads();
        }
        else if (last != nullptr && last->IsEnabled())
            m_engine.StartPlayback();
        return true;
    case 'N':
        if (!firstShown || last == nullptr || !last->IsEnabled())
            return false;
        {
            wxBusyCursor wait;
            m_engine.NextFrame();
        }
        return true;
    case 'B':
        if (!firstShown || !first->IsEnabled())
            return false;
        {
            wxBusyCursor wait;
            m_engine.PreviousFrame();
        }
        return true;
    case 'C':
        m_engine.SetSpeed(1, true);
        return true;
    case 'V':
        StepSpeed(m_engine, SpeedFaster);
        return true;
    case 'X':
        StepSpeed(m_engine, SpeedSlower);
        return true;
    default:
        return false;
    }
}

void CDlgWizardImgRef::OnKey(wxKeyEvent& event)
{
    // wxEVT_CHAR_HOOK reaches the dialog before the focused control, so the shortcuts work
    // wherever the focus is. Without Skip, unhandled keys such as Tab would never get to the
    // controls.
    if (!HandleKey(event.GetKeyCode(), event.ShiftDown()))
        event.Skip();
}
