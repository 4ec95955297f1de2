/*
 * Turns a test's parameters and its zone layer into the values that frames are segmented with, and
 * paints a colour over the arena part of an image. SetFromParams and SetArena fill separate
 * fields, but null parameters go through Reset, which also drops the arena rectangle, scale and
 * head flag, so SetArena has to follow again. Rectangle and mask are stored together at the end of
 * SetArena, and FillContoursInRect relies on their offset to move between frame and mask pixels.
 */
#include "detect/DetectionSettings.h"

#include "detect/ParamsDetection.h"
#include "zones/AdjustArena.h"
#include "zones/DrawObj.h"
#include "zones/LstZones.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

CDetectionSettings::CDetectionSettings()
{
    Reset();
}

CDetectionSettings& CDetectionSettings::operator=(const CDetectionSettings& other)
{
    if (this == &other)
        return *this;
    m_nMode = other.m_nMode;
    tSegmentationValues::operator=(other);
    m_rcArena = other.m_rcArena;
    // copyTo gives this object pixels of its own; plain Mat assignment would share them, and a
    // write through one object would show in the other.
    other.m_imgRef.copyTo(m_imgRef);
    other.m_mskArena.copyTo(m_mskArena);
    m_dSizeMin = other.m_dSizeMin;
    m_dSizeMax = other.m_dSizeMax;
    m_dScale = other.m_dScale;
    m_bDetectHead = other.m_bDetectHead;
    return *this;
}

void CDetectionSettings::Reset()
{
    m_nMode = DetectionMode::None;
    tSegmentationValues::operator=(tSegmentationValues());
    m_rcArena = CRect();
    m_imgRef.release();
    m_dSizeMin = -1.0;
    m_dSizeMax = -1.0;
    m_dScale = 0.0;
    m_bDetectHead = false;
}

void CDetectionSettings::SetFromParams(const CParamsDetection* params, const tAnimalArea& animal)
{
    if (params == nullptr)
    {
        Reset();
        return;
    }
    m_nMode = params->m_nMode;
    // Has to come before the switch, which reads the m_nSizeFilter that arrives with these values.
    tSegmentationValues::operator=(*params);
    params->m_imgRef.copyTo(m_imgRef);
    switch (m_nSizeFilter)
    {
    case 1:
        m_dSizeMin = animal.m_dMin;
        m_dSizeMax = animal.m_dMax;
        break;
    case 2:
        m_dSizeMin = params->m_nSizeMin;
        m_dSizeMax = params->m_nSizeMax;
        break;
    default:
        m_dSizeMin = -1.0;
        m_dSizeMax = -1.0;
        break;
    }
}

namespace
{

// The part of image under rect, 0 where rect leaves the image, so that the mask always covers the
// whole arena rectangle whatever part of it lies off the picture.
cv::Mat CutPadded(const cv::Mat& image, const CRect& rect)
{
    cv::Mat out = cv::Mat::zeros(rect.Height(), rect.Width(), CV_8UC1);
    const cv::Rect wanted(rect.left, rect.top, rect.Width(), rect.Height());
    // A rectangle at left -10, 100 wide and 50 high, keeps columns 0 to 89 of the image and puts
    // them at column 10 of out; columns 0 to 9 stay 0.
    const cv::Rect inside = wanted & cv::Rect(0, 0, image.cols, image.rows);
    if (inside.area() > 0)
        image(inside).copyTo(out(inside - wanted.tl()));
    return out;
}

} // namespace

void CDetectionSettings::SetArena(const CLstZones* zones, const CAdjustArena* adjust)
{
    // Cleared first so that each early return below leaves no arena; the ruler scale is read
    // before the arena is looked up and so survives a layer without one.
    m_rcArena = CRect();
    m_mskArena.release();
    if (zones == nullptr)
    {
        m_dScale = 0.0;
        return;
    }
    m_dScale = zones->GetRulerScale();
    const CDrawObj* arena = zones->FindArenaObject();
    if (arena == nullptr)
        return;
    const CPoint centre = arena->GetCenter();

    double angle = 0.0;
    int rows = zones->GetHeight();
    int cols = zones->GetWidth();
    CRect rect;
    if (adjust != nullptr)
    {
        angle = adjust->GetAngle();
        rect = arena->GetRotatedBoundsAtCenter(angle);
        rect.NormalizeRect();
        // Only left and top are cut at 0; right and bottom then size the canvas. A rectangle
        // wholly left of the picture comes out with its right at 0 and ends as no arena.
        rect.left = std::max(rect.left, 0);
        rect.top = std::max(rect.top, 0);
        rect.NormalizeRect();
        rows = rect.bottom;
        cols = rect.right;
    }
    else
    {
        arena->GetPosition(rect);
        rect.NormalizeRect();
        // A layer that never learnt its picture size still gets a mask over its arena.
        if (rows <= 0 || cols <= 0)
        {
            rows = std::max(rect.bottom, 0);
            cols = std::max(rect.right, 0);
        }
    }
    if (rect.IsRectEmpty() || rows <= 0 || cols <= 0)
        return;

    cv::Mat inside(rows, cols, CV_8UC1, cv::Scalar(0));
    arena->DrawMask(inside, angle, centre, false);
    // Made for the first hiding place only: a frame-sized image more for an 8K frame's set-up.
    cv::Mat hidden;
    for (const auto& zone : zones->GetZones())
    {
        if (!zone->m_bHidden)
            continue;
        hidden.create(rows, cols, CV_8UC1);
        // Needed for each hiding place: create keeps the buffer, and with it what the previous
        // zone drew.
        hidden.setTo(cv::Scalar(255));
        zone->DrawMask(hidden, angle, centre, true);
        cv::bitwise_and(inside, hidden, inside);
    }
    m_rcArena = rect;
    m_mskArena = CutPadded(inside, rect);
}

void FillContoursInRect(const CDetectionSettings& settings, cv::Mat& image, const CRect& rect,
                        const cv::Scalar& colour)
{
    const CRect& arena = settings.m_rcArena;
    if (rect.right < arena.left || rect.bottom < arena.top)
        return;
    CRect r = rect;
    r.left = std::max(r.left, arena.left);
    r.top = std::max(r.top, arena.top);
    const CRect common = CRect::Intersection(r, arena);
    if (common.IsRectEmpty() || settings.m_mskArena.empty())
        return;
    try
    {
        // With the arena at (100, 50), 200 by 100, and a common part from (250, 50) to (300, 80),
        // part is (150, 0), 50 by 30. An image 280 wide cuts target to 30 columns, and the mask is
        // cut from target so both sizes agree.
        const cv::Rect part =
            cv::Rect(common.left - arena.left, common.top - arena.top, common.Width(), common.Height()) &
            cv::Rect(0, 0, settings.m_mskArena.cols, settings.m_mskArena.rows);
        // The mask's own pixels rather than its filled outer outlines: a hiding place inside the
        // arena is a hole of the mask and must stay unpainted.
        const cv::Rect target =
            (part + cv::Point(arena.left, arena.top)) & cv::Rect(0, 0, image.cols, image.rows);
        if (target.area() <= 0)
            return;
        image(target).setTo(colour, settings.m_mskArena(target - cv::Point(arena.left, arena.top)));
    }
    catch (const cv::Exception&)
    {
    }
}
