/*
 * Holds what the picture control shows and the state its painting and editing start from. Images
 * come in as copies through SetImage or from the engine through ShowBufferedFrame; a large engine
 * frame stays in the snapshot, and CBorrowedFrame puts it into m_image and m_mask for the length
 * of a scope, under the snapshot's lock. Track samples pass through AddTrackSample into two
 * simplified traces, centre and head, while m_nLastTraceSample marks how far the track has been
 * read. A new image size or a replaced track drops the trace cache. SetMode prepares the selection
 * and the drawn rectangle for the chosen mode, and zones and adjustment come from the owner's
 * pointers or else from the current test.
 */
#include "video/ui/MyPict.h"

#include "controls/MyToolTipCtrl.h"
#include "experiment/TestRecord.h"
#include "platform/RecordingCanvas.h"
#include "platform/SoleBuffer.h"
#include "video/ui/PictCursors.h"
#include "zones/DrawRect.h"
#include "zones/DrawShape.h"
#include "zones/DrawTools.h"

#include <opencv2/imgproc.hpp>
#include <wx/ctrlsub.h>

#include <algorithm>
#include <cstdlib>

// --- Traces ------------------------------------------------------------------------------------

void CPictTrace::AddPoint(int x, int y, int frame)
{
    // Both arrays grow together and m_nCount tells how many entries are valid; those behind it are
    // spare.
    if (m_nCount == GetCapacity())
    {
        m_points.resize(m_points.size() + kGrowBy);
        m_frames.resize(m_frames.size() + kGrowBy);
    }
    const cv::Point c(x, y);
    // An animal that stays in place adds nothing, and the point keeps the frame at which it was
    // first reached.
    if (m_nCount > 0 && m_points[static_cast<size_t>(m_nCount - 1)] == c)
        return;
    if (m_nCount >= 2)
    {
        const cv::Point a = m_points[static_cast<size_t>(m_nCount - 2)];
        const cv::Point b = m_points[static_cast<size_t>(m_nCount - 1)];
        bool replace = false;
        // The ratios below divide by the height differences from a, so both must be non-zero;
        // otherwise only a level run, with all three points at one height, can merge.
        if (b.y != a.y && c.y != a.y)
        {
            const double r1 = static_cast<double>(b.x - a.x) / (b.y - a.y);
            const double r2 = static_cast<double>(c.x - a.x) / (c.y - a.y);
            // On a vertical line both ratios are 0 and x says nothing about distance, so y is
            // compared: for (5,0), (5,3), (5,7), 7 exceeds 3 and the middle point goes.
            if (r1 == 0 && r2 == 0)
                replace = std::abs(c.y - a.y) > std::abs(b.y - a.y);
            else
                replace = r1 == r2 && std::abs(c.x - a.x) > std::abs(b.x - a.x);
        }
        else
            replace = b.y == c.y && static_cast<long long>(c.x - a.x) * (b.x - a.x) > 0 &&
                      std::abs(c.x - a.x) > std::abs(b.x - a.x);
        // Stepping back makes the new point overwrite the last one, frame number included; the
        // start of the run keeps its own.
        if (replace)
            --m_nCount;
    }
    m_points[static_cast<size_t>(m_nCount)] = c;
    m_frames[static_cast<size_t>(m_nCount)] = frame;
    ++m_nCount;
}

void CPictTrace::Clear()
{
    m_nCount = 0;
    m_points.clear();
    m_frames.clear();
}

// The search stops at m_nCount because the spare entries behind it are not in order. With frames
// 10, 20, 30, frame 15 gives 1 and frame 31 gives 3.
int CPictTrace::FindFrame(int frame) const
{
    const auto begin = m_frames.begin(), end = m_frames.begin() + m_nCount;
    // Frames only grow along a track.
    return static_cast<int>(std::lower_bound(begin, end, frame) - begin);
}

// --- Construction ------------------------------------------------------------------------------

CMyPict::CMyPict(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, bool scrollBars)
    : wxWindow(parent, id, pos, size,
               wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS | (scrollBars ? wxHSCROLL | wxVSCROLL : 0)),
      m_bScrollBars(scrollBars)
{
    // The paint covers the whole client area.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_pTooltip = new CMyToolTipCtrl(this);
    m_pTooltip->SetMaxWidth(600);
    m_pTooltip->SetDelays(10, 20, 32767);
    m_pTooltip->SetIconId(453);
    m_selection.reserve(10);
    if (m_bScrollBars)
    {
        SetScrollbar(wxHORIZONTAL, 0, 0, 0);
        SetScrollbar(wxVERTICAL, 0, 0, 0);
    }
    Bind(wxEVT_PAINT, &CMyPict::OnPaint, this);
    Bind(wxEVT_SIZE, &CMyPict::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &CMyPict::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CMyPict::OnLeftUp, this);
    Bind(wxEVT_LEFT_DCLICK, &CMyPict::OnLeftDClick, this);
    Bind(wxEVT_MOTION, &CMyPict::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &CMyPict::OnLeave, this);
    Bind(wxEVT_RIGHT_DOWN, &CMyPict::OnRightDown, this);
    // A quick second press is a double click to the toolkit; it pans as the first did.
    Bind(wxEVT_RIGHT_DCLICK, &CMyPict::OnRightDown, this);
    Bind(wxEVT_RIGHT_UP, &CMyPict::OnRightUp, this);
    Bind(wxEVT_MOUSEWHEEL, &CMyPict::OnWheel, this);
    Bind(wxEVT_KEY_DOWN, &CMyPict::OnKey, this);
    Bind(wxEVT_KEY_UP, &CMyPict::OnKeyUp, this);
    Bind(wxEVT_MENU, &CMyPict::OnMenuCommand, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CMyPict::OnCaptureLost, this);
    for (const auto type : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
                            wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
                            wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(type, &CMyPict::OnScroll, this);
}

CMyPict::~CMyPict()
{
    // A polygon being drawn on this picture must not outlive it in the tool.
    DrawToolsForgetPicture(this);
    // wxWidgets requires a window to give up the mouse capture before it is destroyed.
    if (HasCapture())
        ReleaseMouse();
    FreeTrackArrays();
    m_arenas.RemoveAll();
    m_videoUses.RemoveAll();
    m_selection.clear();
}

CVideoEngine* CMyPict::GetEngine() const
{
    return m_pEngine ? m_pEngine : PictHost().GetEngine();
}

// --- Images ------------------------------------------------------------------------------------

void CMyPict::SetImage(const cv::Mat* frame, int frameNumber, bool clearMessage)
{
    // Forgotten even when frame is null: with m_image empty, a remaining lender would bring the
    // engine's frame back at the next borrow.
    m_pLender = nullptr;
    m_nFrame = frameNumber;
    m_curPoint = tMyPoint();
    const wxSize before = m_szImage;
    if (frame != nullptr && frame->rows > 0 && frame->cols > 0)
    {
        if (clearMessage)
            m_strMessage.clear();
        // A frame shared with the engine's snapshot is left to it.
        if (!platform::IsSoleBuffer(m_image))
            m_image.release();
        // copyTo writes into the present buffer when size and type match, which saves an
        // allocation; the release above keeps it from doing so in a shared one.
        frame->copyTo(m_image);
        // The former mask and blobs belong to another frame, so the new one starts with an empty
        // mask of its own size.
        m_mask = cv::Mat::zeros(m_image.size(), CV_8U);
        m_szImage = wxSize(m_image.cols, m_image.rows);
        m_blobs.clear();
    }
    else
    {
        m_image.release();
        m_mask.release();
        m_szImage = wxSize(0, 0);
        HideTip();
    }
    // The trace cache has the image's size and the scroll ranges depend on it, so both are renewed
    // only when the size changes.
    if (m_szImage != before)
    {
        DropTraceCache();
        UpdateScrollBars();
    }
    Refresh(true);
}

void CMyPict::SetBlankImage(const wxString& text, int kind, int width, int height)
{
    m_strMessage = text;
    m_nMessageKind = kind;
    if (width < 1 || height < 1)
    {
        width = 800;
        height = 600;
    }
    const cv::Mat blank(height, width, CV_8UC3,
                        cv::Scalar(platform::ColourBlue(kBlankColour), platform::ColourGreen(kBlankColour),
                                   platform::ColourRed(kBlankColour)));
    // False keeps the message set above, which SetImage would otherwise clear; -1 stands for no
    // frame number.
    SetImage(&blank, -1, false);
}

void CMyPict::SetMessageText(const wxString& text, int kind)
{
    m_strMessage = text;
    m_nMessageKind = kind;
    Refresh(true);
    // Paints at once, so the message is visible even if the caller goes on to keep the thread
    // busy.
    Update();
}

void CMyPict::ShowBufferedFrame(CFrameSnapshot& snapshot)
{
    m_nDroppedFrames = snapshot.m_nDropped;
    m_nFrame = snapshot.m_nFrame;
    const wxSize before = m_szImage;
    const cv::Mat& source = snapshot.m_source;
    m_pLender = nullptr;
    if (source.empty() || source.data == nullptr)
    {
        m_image.release();
        m_mask.release();
        m_szImage = wxSize(0, 0);
        m_ptHead = cv::Point(-1, -1);
        m_curPoint = tMyPoint();
    }
    else
    {
        // Without a sample for this frame the point is reset, so the position from an earlier
        // frame is not shown on this one.
        if (!snapshot.GetTrackPoint(m_nFrame, m_curPoint))
            m_curPoint = tMyPoint();
        m_strMessage.clear();
        // Shared, not copied: the engine never writes into a buffer another holds, and this
        // picture writes into none of them (an 8K frame and its mask are 268 MB a copy).
        m_image = source;
        m_mask = snapshot.m_processed;
        // Read before m_image may be released below: the size stays valid while a large frame
        // remains in the snapshot.
        m_szImage = wxSize(m_image.cols, m_image.rows);
        const CVideoEngine* engine = GetEngine();
        // Lent only if the picture's engine owns this snapshot, because CBorrowedFrame later finds
        // the lender through that engine. The size is in bytes: 1920 x 1080 with 3 channels of 8
        // bits is 2,073,600 * 3 = 6,220,800.
        if (engine != nullptr && &engine->Snapshot() == &snapshot &&
            source.total() * source.elemSize() > engine->Run().Reading().m_nLargeFrameBytes)
        {
            m_pLender = &snapshot;
            m_image.release();
            m_mask.release();
        }
        m_blobs = snapshot.m_blobs;
        m_ptHead = snapshot.m_ptHead;
        const CTestTrack& track = snapshot.m_track;
        const int count = track.GetPointCount();
        if ((m_traces[0].GetCount() > 0 || m_traces[1].GetCount() > 0) && m_nLastTraceSample > count)
        {
            // The engine's track restarted: the traces follow it from its first sample.
            m_traces[0].Clear();
            m_traces[1].Clear();
            m_nLastTraceSample = -1;
            DropTraceCache();
        }
        // Adds only samples not yet seen: with a mark of 9 and 12 samples, numbers 10 and 11 are
        // added and the mark becomes 11. A mark of -1 starts at the first sample.
        for (int i = m_nLastTraceSample + 1; i < count; ++i)
            if (const tMyPoint* sample = track.GetPointAt(i))
                AddTrackSample(*sample);
        if (count > 0)
            m_nLastTraceSample = std::max(m_nLastTraceSample, count - 1);
    }
    if (m_szImage != before)
    {
        DropTraceCache();
        UpdateScrollBars();
    }
}

// Does nothing when the picture holds its image, which is also the case inside another borrow; the
// inner one then takes nothing and releases nothing.
CMyPict::CBorrowedFrame::CBorrowedFrame(CMyPict& picture) : m_picture(picture)
{
    CFrameSnapshot* const lender = picture.m_pLender;
    if (lender == nullptr || !picture.m_image.empty())
        return;
    // The engine that lent it may have gone, or another may serve the picture now.
    const CVideoEngine* engine = picture.GetEngine();
    // Compares addresses only. The lender must not be dereferenced before this test, since it may
    // no longer exist.
    if (engine == nullptr || &engine->Snapshot() != lender)
    {
        picture.m_pLender = nullptr;
        return;
    }
    // The guard is a member, so it is destroyed after the destructor's body: the references to the
    // frame are dropped while the lock is still held.
    m_guard.m_pLock = &lender->m_lock;
    m_guard.m_bLocked = lender->m_lock.Lock(m_guard.m_bAcquired, INFINITE);
    picture.m_image = lender->m_source;
    m_bImage = true;
    // A mask set through SetMaskAndBlob takes precedence, and one of another size than the frame
    // is not borrowed.
    if (picture.m_mask.empty() && lender->m_processed.size() == lender->m_source.size())
    {
        picture.m_mask = lender->m_processed;
        m_bMask = true;
    }
}

// The flags limit the release to what this borrow took, so a mask of the picture's own survives.
CMyPict::CBorrowedFrame::~CBorrowedFrame()
{
    if (m_bImage)
        m_picture.m_image.release();
    if (m_bMask)
        m_picture.m_mask.release();
}

// The returned Mat is made before the borrow ends and shares the pixels by reference count, so
// they outlive the lock. Callers should only read them, as they may be the engine's buffer.
cv::Mat CMyPict::ShownImage()
{
    const CBorrowedFrame borrowed(*this);
    return m_image;
}

void CMyPict::SetMaskAndBlob(const cv::Mat* mask, const tMyPoint* point)
{
    if (mask == nullptr || mask->empty())
        return;
    // The mask must match the image pixel for pixel; one of another size is replaced by an empty
    // mask rather than scaled. The sizes are clamped because a negative one would make OpenCV
    // throw.
    if (mask->cols != m_szImage.x || mask->rows != m_szImage.y)
        m_mask = cv::Mat::zeros(std::max(0, m_szImage.y), std::max(0, m_szImage.x), CV_8U);
    else
    {
        if (!platform::IsSoleBuffer(m_mask))
            m_mask.release();
        mask->copyTo(m_mask);
    }
    m_blobs.clear();
    // Without a point the blob list stays empty, so the former blob disappears.
    if (point != nullptr)
    {
        tMyBlob blob;
        blob.Left = point->BlobLeft;
        blob.Top = point->BlobTop;
        blob.Right = point->BlobRight;
        blob.Bottom = point->BlobBottom;
        blob.X = point->ImgX;
        blob.Y = point->ImgY;
        if (!point->Contour.empty())
        {
            // The area enclosed by the outline's points, not a pixel count: the outline of a 10 x
            // 10 pixel square runs from 0 to 9 and gives 81.
            blob.Area = cv::contourArea(point->Contour);
            blob.Selected = true;
        }
        m_blobs.push_back(blob);
    }
    Refresh(false);
}

void CMyPict::ShowPointContour(const tMyPoint* point)
{
    if (m_szImage.x <= 0 || m_szImage.y <= 0)
        return;
    try
    {
        // A null point or one without an outline still passes on this empty mask, which removes
        // the former animal's shape.
        cv::Mat mask = cv::Mat::zeros(m_szImage.y, m_szImage.x, CV_8U);
        if (point != nullptr && !point->Contour.empty())
            cv::drawContours(mask, std::vector<std::vector<cv::Point>>{point->Contour}, 0, cv::Scalar(255),
                             cv::FILLED, cv::LINE_8);
        SetMaskAndBlob(&mask, point);
    }
    catch (const cv::Exception&)
    {
        // A damaged outline shows nothing; the picture keeps what it showed.
    }
}

void CMyPict::SetReferenceImage(cv::Mat& dst, bool grey, int part) const
{
    // The cast is needed because a borrow fills m_image for a moment; afterwards the picture is as
    // before.
    const cv::Mat image = const_cast<CMyPict*>(this)->ShownImage();
    if (image.empty())
        return;
    cv::Mat source;
    if (grey && image.channels() == 3)
        cv::cvtColor(image, source, cv::COLOR_RGB2GRAY);
    else
        source = image;
    const int w = source.cols, h = source.rows;
    cv::Rect area;
    switch (part)
    {
    case 0:
        // The only part that may give dst a new size or type; the other parts write into an
        // existing reference.
        source.copyTo(dst);
        return;
    case 1:
        // With a width of 641 each half is 320 wide: the left covers columns 0 to 319, the right
        // starts at 321, and column 320 belongs to neither. Rows behave the same.
        area = {0, 0, w / 2, h / 2};
        break;
    case 2:
        area = {w - w / 2, 0, w / 2, h / 2};
        break;
    case 3:
        area = {0, h - h / 2, w / 2, h / 2};
        break;
    case 4:
        area = {w - w / 2, h - h / 2, w / 2, h / 2};
        break;
    case 5:
    {
        if (!m_pDrawnObj)
            return;
        CRect r = m_pDrawnObj->m_Position.Normalized();
        if (r.IsRectEmpty())
            return;
        // Cut to the image, since OpenCV throws for an area outside it: a rectangle from -10 to 50
        // becomes 0 to 50, and one wholly outside ends up empty and is refused below.
        r.left = std::max(r.left, 0);
        r.top = std::max(r.top, 0);
        r.right = std::min(r.right, w);
        r.bottom = std::min(r.bottom, h);
        if (r.IsRectEmpty())
            return;
        area = {r.left, r.top, r.Width(), r.Height()};
        break;
    }
    default:
        return;
    }
    // The quadrants go into a reference that already has the image's size and kind.
    if (area.empty() || dst.size() != source.size() || dst.type() != source.type())
        return;
    source(area).copyTo(dst(area));
}

// --- Traces ------------------------------------------------------------------------------------

void CMyPict::AddTrackSample(const tMyPoint& sample)
{
    // Negative coordinates mean no position. The head is tested separately, so the two traces can
    // differ in length, and an index in one says nothing about the other; frame numbers connect
    // them.
    if (sample.ImgX < 0 || sample.ImgY < 0)
        return;
    m_traces[0].AddPoint(sample.ImgX, sample.ImgY, sample.NumFrame);
    if (sample.HeadX >= 0 && sample.HeadY >= 0)
        m_traces[1].AddPoint(sample.HeadX, sample.HeadY, sample.NumFrame);
}

void CMyPict::SetTrack(const CTestTrack* track)
{
    m_traces[0].Clear();
    m_traces[1].Clear();
    m_nLastTraceSample = -1;
    if (track != nullptr)
    {
        const int count = track->GetPointCount();
        for (int i = 0; i < count; ++i)
            if (const tMyPoint* sample = track->GetPointAt(i))
                AddTrackSample(*sample);
        // Leaves the mark on the last sample, -1 for an empty track, so ShowBufferedFrame
        // continues from there without adding samples twice.
        m_nLastTraceSample = count - 1;
    }
    DropTraceCache();
    if (IsMainPicture())
        PictHost().OnMainTrackChanged();
}

void CMyPict::FreeTrackArrays()
{
    m_blobs.clear();
    m_traces[0].Clear();
    m_traces[1].Clear();
    m_nLastTraceSample = -1;
    DropTraceCache();
}

// --- Modes -------------------------------------------------------------------------------------

void CMyPict::ShowTip(const wxString& title, const wxString& description, wxPoint client)
{
    // The same tip already on show is left alone, so repeated calls neither move nor restart it.
    if (m_pTooltip->IsActive() && m_pTooltip->GetTitle() == title &&
        m_pTooltip->GetDescription() == description)
        return;
    m_pTooltip->SetTitle(title);
    m_pTooltip->SetDescription(description);
    m_pTooltip->Activate(ClientToScreen(client));
}

void CMyPict::HideTip()
{
    m_pTooltip->Deactivate();
}

// Null leaves the cursor to the drawing tools, while the address of the null cursor asks for the
// window's default. That object is static because its address is returned. During analysis the
// default applies in every mode.
const wxCursor* CMyPict::ModeCursor() const
{
    static const wxCursor none = wxNullCursor;
    if (PictHost().IsAnalysing())
        return &none;
    switch (m_nMode)
    {
    case kPictPickPoint:
        return &PictCursor(kCursorPickPoint);
    case kPictZones:
    case kPictArenaAdjust:
    case kPictDrawRect:
    case kPictArenaOther:
    case kPictMovableZones:
    case kPictMovableDisplay:
        return nullptr;
    default:
        return &none;
    }
}

void CMyPict::SetMode(int mode, IPictCompanion* target, bool reset)
{
    m_nMode = mode;
    m_pTarget = target;
    // Each change of mode starts from the select tool, whichever was active before.
    SetCurrentDrawShape(kShapeSelect);
    switch (mode)
    {
    case kPictDisplay:
        ClearSelection();
        break;
    case kPictPickPoint:
        ClearSelection();
        // Without reset the former object stays, and GetDrawnRect can still return its rectangle
        // in this mode.
        if (reset)
            m_pDrawnObj.reset();
        break;
    case kPictDrawRect:
        // Three cases: no object yet creates one with an empty rectangle, reset empties the
        // existing rectangle, and otherwise the rectangle is kept and selected for editing.
        if (!m_pDrawnObj)
        {
            m_pDrawnObj = std::make_unique<CDrawRect>(CRect{});
            m_pDrawnObj->m_nShape = ZoneKind::RoundRect;
            m_pDrawnObj->m_RoundCorners = {16, 16};
            m_pDrawnObj->m_Id = -1;
            m_pDrawnObj->m_bRuler = 0;
            m_pDrawnObj->m_bArena = 0;
            m_pDrawnObj->m_LogPen.LineColor = 0x00FFFF; // yellow
            m_pDrawnObj->m_pOwner = nullptr;
        }
        else if (reset)
        {
            m_pDrawnObj->m_Position = CRect{};
            // Must come before the selection is cleared: with null objects this hint works on the
            // selection.
            OnUpdate(2, nullptr);
            m_selection.clear();
        }
        else
        {
            m_selection.clear();
            Select(m_pDrawnObj.get(), false);
        }
        // A thinner pen for small images, only when both sides are below 640: 320 x 240 gets width
        // 1, 640 x 480 keeps its pen.
        if (m_szImage.x < 640 && m_szImage.y < 640 && m_pDrawnObj->m_bPen)
            m_pDrawnObj->m_LogPen.Width = {1, 1};
        break;
    default:
        break;
    }
    // Emptied for every mode, so an owner that shows arenas or video uses has to fill the lists
    // after this call.
    m_arenas.RemoveAll();
    m_videoUses.RemoveAll();
    HideTip();
    RestoreModeCursor();
    Refresh(true);
}

// True only for a non-empty rectangle in the two modes that use one. Normalized orders the edges
// of a rectangle dragged up or to the left. In any other mode an existing object leaves out
// untouched, so callers must go by the result.
bool CMyPict::GetDrawnRect(CRect* out) const
{
    if ((m_nMode == kPictPickPoint || m_nMode == kPictDrawRect) && m_pDrawnObj)
    {
        *out = m_pDrawnObj->m_Position.Normalized();
        return !out->IsRectEmpty();
    }
    if (!m_pDrawnObj)
        *out = CRect{};
    return false;
}

void CMyPict::ClearDrawnRect()
{
    if (m_nMode != kPictDrawRect || !m_pDrawnObj)
        return;
    // Empties the rectangle but keeps the object with its pen and shape for the next drag.
    m_pDrawnObj->m_Position = CRect{};
    Refresh(false);
}

CDrawObj* CMyPict::GetDrawnZone() const
{
    return m_nMode == kPictDrawRect ? m_pDrawnObj.get() : nullptr;
}

// The owner's list takes precedence over the current test's; null when there is neither, so
// callers must check.
CLstZones* CMyPict::GetZones() const
{
    if (m_pZones != nullptr)
        return m_pZones;
    CTestRecord* test = PictCurrentTest();
    return test ? &test->m_Protocol.m_Zones : nullptr;
}

CAdjustArena* CMyPict::GetAdjustArena() const
{
    if (m_pAdjustArena != nullptr)
        return m_pAdjustArena;
    CTestRecord* test = PictCurrentTest();
    // The test's effective adjustment, so edits through this pointer change the test record
    // itself.
    return test ? &test->m_EffectiveAdjust : nullptr;
}

bool CMyPict::IsArenaAdjustMode() const
{
    return m_nMode == kPictArenaAdjust && IsMainPicture() && PictCurrentTest() != nullptr &&
           m_pTarget != nullptr;
}

double CMyPict::GetAdjustAngle() const
{
    const CAdjustArena* adjust = GetAdjustArena();
    return adjust ? adjust->GetAngle() : 0.0;
}

// Entries follow kZoomPercent, so an entry's position matches its zoom step until the owner puts
// another before it. The cast picks the overload for untyped item data, as a bare nullptr would
// also fit wxClientData.
void FillZoomCombo(wxItemContainer& combo)
{
    for (int percent : CMyPict::kZoomPercent)
        combo.Append(wxString::Format("%d %%", percent), static_cast<void*>(nullptr));
}
