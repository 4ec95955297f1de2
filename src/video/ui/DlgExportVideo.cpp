/*
 * Lets the user pick the frames and the part of the picture to export from the current test's
 * video, with a preview run by an engine of the dialog's own. The range controls write the start
 * and end frame into m_settings at once and redraw the mark under the slider. The area is worked
 * out only in TransferDataFromWindow, when the dialog is accepted. New frames and finished
 * rectangles arrive as messages in OnAppMessage, which updates the bar, picture, slider and area
 * choice. Without a current test the range methods do nothing. The export itself is not done here;
 * the dialog only leaves the settings for it.
 */
#include "video/ui/DlgExportVideo.h"

#include "controls/MyEdit.h"
#include "controls/ReadOnlyCB.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "core/Helpers.h"
#include "experiment/TestRecord.h"
#include "experiment/TestViewContext.h"
#include "experiment/VideoFile.h"
#include "platform/AppMessage.h"
#include "video/ui/BarGlyphs.h"
#include "video/ui/MyPict.h"
#include "video/ui/ViewCmdBar.h"
#include "zones/LstZones.h"

#include "LangIds.h"

#include <wx/bmpbuttn.h>
#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>

namespace
{

const wxColour kRangeColour(151, 198, 223);

// The coloured span under the slider that marks the chosen range.
class CRangeMark : public wxWindow
{
public:
    CRangeMark(wxWindow* parent, wxWindowID id) : wxWindow(parent, id)
    {
        // Tells wxWidgets not to erase the background itself, so OnPaint has to fill the whole
        // window; in return there is no flicker.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        SetMinSize(FromDIP(wxSize(-1, 5)));
        Bind(wxEVT_PAINT, &CRangeMark::OnPaint, this);
    }
    // In the mark's own client coordinates. Written by UpdateRangeMark; with a width of 0 only the
    // background is painted.
    wxRect m_span;

private:
    void OnPaint(wxPaintEvent&)
    {
        wxPaintDC dc(this);
        // The parent's colour makes the part outside the span blend into the dialog.
        dc.SetBackground(GetParent()->GetBackgroundColour());
        dc.Clear();
        if (m_span.width <= 0)
            return;
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(kRangeColour));
        dc.DrawRectangle(m_span);
    }
};

} // namespace

CDlgExportVideo::CDlgExportVideo(wxWindow* parent, CTestViewContext& experiment)
    : CPositionDialog(parent, IDD, "Export the video", "DlgExportVideo"), CEngineMessagePoster(this),
      m_Experiment(experiment)
{
    // A negative id means no current test. m_pTest then stays null, and the methods that need a
    // test check for that.
    if (experiment.CurrentTestRecord().m_Id >= 0)
    {
        m_pTest = &experiment.CurrentTestRecord();
        m_pVideo = m_pTest->GetVideo(experiment);
    }
    const int m = FromDIP(8);

    // The bar and the picture both work on m_engine, and the destructor has to undo each of these
    // links.
    m_pBar = new CViewCmdBar(this);
    m_pPict = new CMyPict(this, IDC_PICTURE);
    m_pPict->SetMinSize(FromDIP(wxSize(480, 320)));
    m_pPict->SetEngine(&m_engine);
    // Makes the picture report to the dialog, which is how a finished rectangle reaches
    // OnAppMessage.
    m_pPict->SetNotifyWindow(this);
    // The export shows the current test as the main picture does, with a rectangle to draw.
    m_pPict->m_nOwnerKind = 0;
    m_pPict->m_bTracesInDrawMode = true;
    m_pPict->SetMode(kPictDrawRect, nullptr, true);
    m_pBar->SetFocusWindow(m_pPict);
    m_pBar->LoadImages();
    m_pBar->SetEngine(&m_engine);
    m_engine.LoadCaptionText();
    m_engine.SetPicture(m_pPict);
    m_engine.SetViewListener(this);
    m_engine.Run().SetUseTestProtocol(true);

    m_pSlider = new wxSlider(this, IDC_SLIDER, 0, 0, 1, wxDefaultPosition, wxDefaultSize, wxSL_HORIZONTAL);
    m_pRangeMark = new CRangeMark(this, IDC_RANGE_MARK);

    auto* durationBox = new wxStaticBox(this, IDC_DURATION_BOX, "Duration ");
    auto* duration = new wxStaticBoxSizer(durationBox, wxHORIZONTAL);
    m_pRange = new CReadOnlyCB(durationBox, IDC_RANGE, wxDefaultPosition, FromDIP(wxSize(260, -1)));
    // The entries must stay in the order of the kRange values, because ApplyRangeChoice compares
    // the list index with them. The area list below depends on the kArea values in the same way.
    for (const int id :
         {IDS_RECORD_THE_WHOLE_VIDEO, IDS_RECORD_THE_WHOLE_ANALYSIS_PERIOD, IDS_CHOOSE_THE_PERIOD_TO_RECORD})
        m_pRange->Append(LangString(id));
    // The times cannot be typed; they follow the frame numbers in m_settings through ShowStart and
    // ShowEnd.
    const auto timeEdit = [&](int id)
    {
        auto* edit = new CMyEdit(durationBox, id, wxString(), wxDefaultPosition, FromDIP(wxSize(110, -1)),
                                 wxTE_READONLY | wxTE_CENTRE);
        edit->m_bTextMode = true;
        return edit;
    };
    m_pStart = timeEdit(IDC_START);
    m_pEnd = timeEdit(IDC_END);
    m_pStartSpin =
        new wxSpinButton(durationBox, IDC_START_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    m_pEndSpin = new wxSpinButton(durationBox, IDC_END_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    for (wxSpinButton* spin : {m_pStartSpin, m_pEndSpin})
    {
        // Kept in the middle of a wide range, so both arrows always answer.
        spin->SetRange(-1000000, 1000000);
        spin->SetValue(0);
    }
    auto* setStart = new wxBitmapButton(durationBox, IDC_SET_START, DrawBarGlyph(BarGlyph::Previous));
    auto* setEnd = new wxBitmapButton(durationBox, IDC_SET_END, DrawBarGlyph(BarGlyph::Next));
    setStart->SetToolTip(LangString(IDS_EXPORT_SET_START));
    setEnd->SetToolTip(LangString(IDS_EXPORT_SET_END));
    duration->Add(m_pRange, 0, wxALIGN_CENTER_VERTICAL | wxALL, m);
    duration->AddStretchSpacer();
    duration->Add(new wxStaticText(durationBox, IDC_START_LABEL, "Start :"), 0,
                  wxALIGN_CENTER_VERTICAL | wxLEFT, m);
    duration->Add(m_pStart, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, m / 2);
    duration->Add(m_pStartSpin, 0, wxALIGN_CENTER_VERTICAL);
    duration->Add(setStart, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, m / 2);
    duration->Add(new wxStaticText(durationBox, IDC_END_LABEL, "End :"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT,
                  2 * m);
    duration->Add(m_pEnd, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, m / 2);
    duration->Add(m_pEndSpin, 0, wxALIGN_CENTER_VERTICAL);
    duration->Add(setEnd, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, m / 2);

    auto* areaBox = new wxStaticBox(this, IDC_AREA_BOX, " Area ");
    auto* area = new wxStaticBoxSizer(areaBox, wxHORIZONTAL);
    m_pArea = new CReadOnlyCB(areaBox, IDC_AREA, wxDefaultPosition, FromDIP(wxSize(300, -1)));
    for (const int id :
         {IDS_EXPORT_ALL, IDS_EXPORT_ONLY_THE_ARENA, IDS_EXPORT_VISIBLE_AREA, IDS_EXPORT_DRAWN_RECTANGLE})
        m_pArea->Append(LangString(id));
    m_pMarginLabel = new wxStaticText(areaBox, IDC_MARGIN_LABEL, "extended by ");
    m_pMargin =
        new CMyEdit(areaBox, IDC_MARGIN, wxString(), wxDefaultPosition, FromDIP(wxSize(60, -1)), wxTE_RIGHT);
    m_pMargin->m_bIntegersOnly = true;
    m_pMargin->m_bShowZero = true;
    // The field shows its zero from the start, and a margin below 1 leaves the area unextended.
    m_pMargin->SetIntValue(0);
    m_pPixels = new wxStaticText(areaBox, IDC_PIXELS, "pixels");
    area->Add(m_pArea, 0, wxALIGN_CENTER_VERTICAL | wxALL, m);
    area->Add(m_pMarginLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, m);
    area->Add(m_pMargin, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, m / 2);
    area->Add(m_pPixels, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, m / 2);

    auto* lower = new wxBoxSizer(wxHORIZONTAL);
    lower->Add(area, 1, wxEXPAND | wxRIGHT, m);
    lower->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxALIGN_BOTTOM);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_pBar, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, m);
    top->Add(m_pPict, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, m);
    top->Add(m_pSlider, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, m);
    top->Add(m_pRangeMark, 0, wxEXPAND | wxLEFT | wxRIGHT, m);
    top->Add(duration, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, m);
    top->Add(lower, 0, wxEXPAND | wxALL, m);

    // The arena's bounds, turned with the test's adjustment.
    if (m_pTest != nullptr)
        if (const CDrawObj* arena = m_pTest->m_Protocol.m_Zones.FindArenaObject())
        {
            // Normalized, so that left and top are the smaller values whichever way the arena was
            // drawn.
            CRect r = arena->GetArenaRect().Normalized();
            const CAdjustArena& adjust = m_pTest->m_EffectiveAdjust;
            // Without an angle the arena's rectangle is taken unchanged. Otherwise its four
            // corners are turned and the upright box around them is used, as a crop cannot be
            // slanted.
            if (adjust.GetAngle() != 0)
            {
                double xs[4] = {double(r.left), double(r.right), double(r.right), double(r.left)};
                double ys[4] = {double(r.top), double(r.top), double(r.bottom), double(r.bottom)};
                // Starting from the opposite extremes lets the first corner replace all four
                // values.
                int minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
                for (int i = 0; i < 4; ++i)
                {
                    adjust.RotatePoint(xs[i], ys[i], false);
                    const int x = static_cast<int>(xs[i]), y = static_cast<int>(ys[i]);
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
                // One is added because right and bottom lie just outside the rectangle. A square
                // from 0 to 100 turned by 45 degrees about its centre has corners from -20.7 to
                // 120.7, cut to -20 and 120, which gives -20 to 121. Parts outside the frame are
                // cut off in TransferDataFromWindow.
                r = {minX, minY, maxX + 1, maxY + 1};
            }
            m_rcArena = r;
        }

    if (m_pTest != nullptr)
    {
        // A slider needs a maximum above its minimum, hence at least 1 even for a missing video or
        // one with a single frame. 300 frames give 0 to 299.
        m_pSlider->SetRange(0, std::max(1, VideoFrames() - 1));
        m_engine.Display().m_bShowStoredTrack = m_pTest->IsAnalysed();
        // Arena and track are handed over before the video is opened, so that the first frame is
        // already handled with them.
        m_engine.SetArena(&m_pTest->m_Protocol.m_Zones, &m_pTest->m_EffectiveAdjust);
        m_pPict->SetTrack(nullptr);
        m_engine.SetTrackData(&m_pTest->m_Track);
        const wxString path = m_pTest->GetVideoFilePath(experiment, false, false);
        // If there is no video record or its file is gone, the dialog still opens; the engine
        // stays closed and SeekTo returns at once.
        if (m_pVideo != nullptr && !path.empty() && wxFileName::FileExists(path))
            experiment.OpenVideoInEngine(m_engine, *m_pVideo, path);
    }

    Bind(platform::EVT_APP_MESSAGE, &CDlgExportVideo::OnAppMessage, this);
    m_pRange->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { ApplyRangeChoice(m_pRange->GetSelection()); });
    m_pArea->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { ApplyAreaChoice(m_pArea->GetSelection()); });
    m_pStartSpin->Bind(wxEVT_SPIN_UP, &CDlgExportVideo::OnSpin, this);
    m_pStartSpin->Bind(wxEVT_SPIN_DOWN, &CDlgExportVideo::OnSpin, this);
    m_pEndSpin->Bind(wxEVT_SPIN_UP, &CDlgExportVideo::OnSpin, this);
    m_pEndSpin->Bind(wxEVT_SPIN_DOWN, &CDlgExportVideo::OnSpin, this);
    setStart->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SetStartHere(); });
    setEnd->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SetEndHere(); });
    // An event that names the frame already current is dropped, which saves a needless seek.
    m_pSlider->Bind(wxEVT_SLIDER,
                    [this](wxCommandEvent&)
                    {
                        if (m_pSlider->GetValue() != m_engine.Source().GetCurrentFrame())
                            SeekTo(m_pSlider->GetValue());
                    });
    Bind(wxEVT_SIZE,
         [this](wxSizeEvent& event)
         {
             event.Skip();
             // Put off until the size event has been handled, because the span is computed from
             // the slider's width and the layout sets that only then.
             CallAfter([this] { UpdateRangeMark(); });
         });

    m_pRange->SetSelection(kRangeWhole);
    m_pArea->SetSelection(kAreaWhole);
    // Selecting an entry in code sends no event, so the choices are applied by hand.
    ApplyAreaChoice(kAreaWhole);
    ApplyRangeChoice(kRangeWhole);
    if (wxWindow* ok = FindWindow(IDOK))
        ok->SetLabel("Export");
    FinishLayout(top);
    // ApplyRangeChoice has already drawn the mark, but before the layout gave the slider its final
    // size.
    UpdateRangeMark();
}

// The threads stop first, so nothing is still at work when the source closes and the links are
// cut. The bar and the picture are child windows, destroyed by the base class after the member
// m_engine is gone, so they must let go of it here.
CDlgExportVideo::~CDlgExportVideo()
{
    m_engine.StopThreads();
    m_engine.CloseSource(false);
    m_engine.SetViewListener(nullptr);
    m_engine.SetPicture(nullptr);
    m_pBar->SetEngine(nullptr);
    m_pPict->SetEngine(nullptr);
}

// Comes from the video record, not from the opened file, so it is also known when the file is
// missing.
int CDlgExportVideo::VideoFrames() const
{
    return m_pVideo != nullptr ? m_pVideo->m_NbFrames : 0;
}

void CDlgExportVideo::SeekTo(int frame)
{
    if (!m_engine.IsOpened())
        return;
    m_engine.GotoFrame(frame);
    // The slider takes the frame the engine really reached, which may differ from the one asked
    // for. A negative number means there is none, and the slider stays.
    if (m_engine.Source().GetCurrentFrame() >= 0)
        m_pSlider->SetValue(m_engine.Source().GetCurrentFrame());
}

void CDlgExportVideo::ShowStart()
{
    m_pStart->ChangeValue(
        FormatMsTime(static_cast<std::uint32_t>(m_engine.Source().FrameToMs(m_settings.nStartFrame))));
}

void CDlgExportVideo::ShowEnd()
{
    m_pEnd->ChangeValue(
        FormatMsTime(static_cast<std::uint32_t>(m_engine.Source().FrameToMs(m_settings.nEndFrame))));
}

// Sets both ends for the first two entries. Any other item, such as the chosen period, returns
// early and keeps the range as it is.
void CDlgExportVideo::ApplyRangeChoice(int item)
{
    if (m_pTest == nullptr)
        return;
    if (item == kRangeWhole)
    {
        m_settings.nStartFrame = 0;
        // The end is the last frame itself, not one past it: 300 frames give 0 to 299.
        m_settings.nEndFrame = VideoFrames() >= 1 ? VideoFrames() - 1 : 0;
    }
    else if (item == kRangeAnalysis)
    {
        const tInfosAnalyse& infos = m_pTest->m_InfosAnalyse;
        const int first = infos.m_first[0], last = infos.m_last[0];
        const CTestTrack& track = m_pTest->m_Track;
        // The stored period counts only if it begins at 0 or later and ends after it begins.
        // Otherwise the track supplies the end, and a track without points gives 0.
        if (first >= 0 && first < last)
        {
            m_settings.nStartFrame = first;
            m_settings.nEndFrame = last;
        }
        else
        {
            m_settings.nStartFrame = 0;
            const int n = track.GetPointCount();
            m_settings.nEndFrame =
                n > 0 ? track.GetPointAt(n - 1)->NumFrame - track.GetPointAt(0)->NumFrame : 0;
        }
    }
    else
        return;
    ShowStart();
    ShowEnd();
    UpdateRangeMark();
}

void CDlgExportVideo::OnSpin(wxSpinEvent& event)
{
    auto* spin = static_cast<wxSpinButton*>(event.GetEventObject());
    const bool forward = event.GetEventType() == wxEVT_SPIN_UP;
    // The control's value carries no information; the event type gives the direction. Going back
    // to 0 leaves room for both arrows.
    spin->SetValue(0);
    if (spin == m_pStartSpin)
        StepStart(forward);
    else
        StepEnd(forward);
}

// Moves the start by one frame, marks the range as chosen by hand and shows the new start in the
// preview.
void CDlgExportVideo::StepStart(bool forward)
{
    if (m_pTest == nullptr)
        return;
    tExportVideoSettings& s = m_settings;
    if (forward)
    {
        // Stops one frame short of the last, so that the end still has a place after the start:
        // with 10 frames the start goes up to 8 and the end can be 9.
        if (static_cast<std::uint32_t>(s.nStartFrame) < static_cast<std::uint32_t>(VideoFrames() - 2))
        {
            ++s.nStartFrame;
            m_pRange->SetSelection(kRangeChosen);
            ShowStart();
            SeekTo(s.nStartFrame);
        }
        // A start that catches up pushes the end ahead. From 4 and 5, a step forward gives 5 and
        // 6.
        if (s.nEndFrame <= s.nStartFrame)
        {
            ++s.nEndFrame;
            ShowEnd();
        }
    }
    else if (s.nStartFrame > 0)
    {
        --s.nStartFrame;
        m_pRange->SetSelection(kRangeChosen);
        ShowStart();
        SeekTo(s.nStartFrame);
    }
    UpdateRangeMark();
}

// The counterpart of StepStart: here the end moves, and the start gives way when the two meet.
void CDlgExportVideo::StepEnd(bool forward)
{
    if (m_pTest == nullptr)
        return;
    tExportVideoSettings& s = m_settings;
    if (forward)
    {
        // The end may reach the last frame: 9 of 10 frames.
        if (s.nEndFrame < VideoFrames() - 1)
        {
            ++s.nEndFrame;
            m_pRange->SetSelection(kRangeChosen);
            ShowEnd();
            SeekTo(s.nEndFrame);
        }
    }
    else if (s.nEndFrame >= 2)
    {
        --s.nEndFrame;
        m_pRange->SetSelection(kRangeChosen);
        ShowEnd();
        // From 5 and 6, a step back gives an end of 5 and moves the start to 4.
        if (s.nEndFrame <= s.nStartFrame)
        {
            --s.nStartFrame;
            ShowStart();
        }
        SeekTo(s.nEndFrame);
    }
    UpdateRangeMark();
}

void CDlgExportVideo::SetStartHere()
{
    tExportVideoSettings& s = m_settings;
    s.nStartFrame = std::min(m_engine.Source().GetCurrentFrame(),
                             m_engine.Source().GetLastFrame() - m_engine.Source().GetFirstFrame());
    ShowStart();
    m_pRange->SetSelection(kRangeChosen);
    // Keeps the end behind the start: with an end of 100, choosing 120 as the start moves the end
    // to 121.
    if (s.nEndFrame <= s.nStartFrame)
    {
        s.nEndFrame = s.nStartFrame + 1;
        ShowEnd();
    }
    UpdateRangeMark();
}

void CDlgExportVideo::SetEndHere()
{
    tExportVideoSettings& s = m_settings;
    // At least 1, so that frame 0 remains for the start. Standing on frame 0 therefore gives the
    // range 0 to 1.
    s.nEndFrame = std::max(m_engine.Source().GetCurrentFrame(), 1);
    ShowEnd();
    m_pRange->SetSelection(kRangeChosen);
    // With a start of 50, choosing 30 as the end moves the start to 29.
    if (s.nEndFrame <= s.nStartFrame)
    {
        s.nStartFrame = s.nEndFrame - 1;
        ShowStart();
    }
    UpdateRangeMark();
}

void CDlgExportVideo::ApplyAreaChoice(int item)
{
    // Any other choice discards the drawn rectangle, so it is not left in the picture once it no
    // longer applies.
    if (item != kAreaDrawn)
        m_pPict->ClearDrawnRect();
    // Only these two areas are extended in TransferDataFromWindow, so the margin field is shown
    // for them alone.
    const bool margin = item == kAreaArena || item == kAreaVisible;
    m_pMarginLabel->Show(margin);
    m_pMargin->Show(margin);
    m_pPixels->Show(margin);
    // Showing or hiding a control does not move its neighbours; the row has to be laid out again.
    if (wxSizer* sizer = m_pMargin->GetContainingSizer())
        sizer->Layout();
}

wxRect CDlgExportVideo::GetRangeMarkSpan() const
{
    // The cast holds because the constructor puts a CRangeMark there and nothing else.
    return static_cast<CRangeMark*>(m_pRangeMark)->m_span;
}

void CDlgExportVideo::UpdateRangeMark()
{
    auto* mark = static_cast<CRangeMark*>(m_pRangeMark);
    // The opened video's own count; with none open the span stays empty and the mark vanishes.
    const int count = m_engine.Source().GetFrameCount();
    wxRect span;
    if (count >= 1)
    {
        // Along the slider's track, which starts half a thumb in from each end.
        const int width = m_pSlider->GetSize().x;
        const int h = m_pSlider->GetSize().y;
        // Pixels per frame. A slider 220 wide and 20 high with 100 frames gives (220 - 20) / 100 =
        // 2, so the range 10 to 60 runs from 10 + 20 = 30 to 10 + 120 = 130.
        const double scale = static_cast<double>(width - h) / count;
        const int x0 = h / 2 + static_cast<int>(m_settings.nStartFrame * scale);
        const int x1 = h / 2 + static_cast<int>(m_settings.nEndFrame * scale);
        // A range too short for the scale still shows as one pixel.
        span = wxRect(x0, 0, std::max(1, x1 - x0), mark->GetSize().y);
    }
    mark->m_span = span;
    mark->Refresh(false);
}

CRect CDlgExportVideo::VisibleRect() const
{
    CRect visible;
    m_pPict->GetLogicalClientRect(visible);
    return visible.Normalized();
}

void CDlgExportVideo::OnAppMessage(wxThreadEvent& event)
{
    const platform::AppMessage message = platform::GetAppMessage(event);
    // A rectangle drawn in the picture selects the matching area entry. kAreaDrawn is the one
    // choice that does not clear the rectangle again.
    if (message.message == kMsgZoneAdded)
    {
        m_pArea->SetSelection(kAreaDrawn);
        ApplyAreaChoice(kAreaDrawn);
        return;
    }
    // Messages not meant for this dialog go on to other handlers.
    if (message.message != kMsgNewFrame)
    {
        event.Skip();
        return;
    }
    {
        // The snapshot is shared with the engine, so its text and picture are read under one lock
        // and belong to the same frame.
        CRecursiveLockGuard hold(m_engine.Snapshot().m_lock, INFINITE);
        CFrameSnapshot& snapshot = m_engine.Snapshot();
        m_pBar->SetPositionText(&snapshot.m_strText, snapshot.m_dFps, snapshot.m_nFpsLevel, true);
        m_pPict->ShowBufferedFrame(snapshot);
        if (m_pSlider->GetValue() != m_engine.Source().GetCurrentFrame() &&
            m_engine.Source().GetCurrentFrame() >= 0)
            m_pSlider->SetValue(m_engine.Source().GetCurrentFrame());
    }
    // Reported only after the frame has been taken over, and after the lock is released at the end
    // of the block.
    m_engine.SetFrameShown(true);
    m_pPict->Refresh(false);
}

// Called by wxWidgets when the dialog is accepted. It returns true on every path, so it does not
// keep the dialog open.
bool CDlgExportVideo::TransferDataFromWindow()
{
    tExportVideoSettings& s = m_settings;
    // Four zeros are what remains for the whole picture, since that choice returns before a crop
    // is stored. They also wipe the result of an earlier call.
    s.left = s.top = s.right = s.bottom = 0;
    if (m_pTest == nullptr)
        return true;
    // The frame of the video shown here, not whatever another window has open.
    const CRect frame{0, 0, m_engine.Source().GetWidth(), m_engine.Source().GetHeight()};
    const int margin = m_pMargin->GetIntValue();
    CRect crop{0, 0, 0, 0};
    switch (m_pArea->GetSelection())
    {
    case kAreaArena:
        crop = m_rcArena;
        if (margin >= 1)
            crop.InflateRect(2 * margin, 2 * margin);
        break;
    case kAreaVisible:
        crop = VisibleRect();
        if (margin >= 1)
            crop.InflateRect(2 * margin, 2 * margin);
        break;
    case kAreaDrawn:
    {
        CRect drawn;
        // If nothing is drawn, or the rectangle has no area, the visible part is used instead.
        if (m_pPict->GetDrawnRect(&drawn) && !drawn.Normalized().IsRectEmpty())
            crop = drawn.Normalized();
        else
            crop = VisibleRect();
        break;
    }
    default:
        return true;
    }
    // The arena, the margin and the visible part may all reach past the picture. In a frame 640
    // wide, a crop from -20 to 121 becomes 0 to 121.
    crop = CRect::Intersection(crop, frame);
    s.left = crop.left;
    s.top = crop.top;
    s.right = crop.right;
    s.bottom = crop.bottom;
    return true;
}
