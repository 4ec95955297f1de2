// The engine's door to detection: the pass on the frame shown, and the drawing helpers it uses.

#include "video/VideoEngine.h"

#include "core/DebugFile.h"
#include "core/Helpers.h"
#include "detect/ParamsDetection.h"
#include "zones/LstZones.h"

#include <opencv2/imgproc.hpp>

#include <climits>

namespace
{

// The caption is a developer's tool: the debug file switches it on for the whole run.
bool CaptionAllowed()
{
    // Read at the first call and kept, so a later edit of the debug file has no effect on this
    // run.
    static const bool allowed = ReadDebugFile(DebugFilePath()).bDebugPictMenu;
    return allowed;
}

} // namespace

// Works on the frame already read, without moving the source: it either redraws the stored point
// or runs the detection, then passes the result to the snapshot and the view. It does nothing
// during a run. The setters below call it so that a changed setting shows at once on a still
// frame.
void CVideoEngine::ProcessCurrentFrame()
{
    if (m_bRunning)
        return;
    wxString text;
    double fps = -1.0;
    FormatTimePosition(text, fps);
    PostSourceState();
    // The source state is posted by now, so it is refreshed even when there is no frame to work
    // on.
    if (m_source.Frame().empty() || m_source.Frame().data == nullptr)
        return;

    tMyPoint sample;
    CBlobArray blobs;
    const bool stored = m_snapshot.GetTrackPoint(m_source.GetCurrentFrame(), sample);
    // Without a stored point the sample still needs its frame number and time; -1 asks for the
    // current frame's time.
    if (!stored)
    {
        sample.NumFrame = m_source.GetCurrentFrame();
        sample.MilliSec = m_source.FrameToMs(-1);
    }
    cv::Mat processed = cv::Mat::zeros(m_source.Frame().rows, m_source.Frame().cols, CV_8UC1);
    // This shares the frame's pixels, so a caption drawn on the frame below appears in shown too.
    cv::Mat shown = m_source.Frame();
    const bool caption = m_display.m_bShowFrameCaption && CaptionAllowed();
    // Only this case skips the detection: the box and the contour come from the stored sample. The
    // preview, or a hidden track, takes the other branch.
    if (!m_display.m_bDetectionPreview && m_display.m_bShowStoredTrack)
    {
        if (stored)
            AddBlob(blobs, sample.BlobLeft, sample.BlobTop, sample.BlobRight, sample.BlobBottom, sample.ImgX,
                    sample.ImgY, 0, true);
        DrawBlobContours(processed, sample);
        if (caption)
            DrawFrameCaption(m_source.Frame(), m_source.GetCurrentFrame(),
                             m_source.FrameToMs(m_source.GetCurrentFrame()));
    }
    else
    {
        bool detectHead = false;
        bool grey = false;
        {
            // Both settings are read under one hold of the engine lock. The lock is recursive,
            // which lets the setters below call this method while they hold it.
            CRecursiveLockGuard guard(m_lock, INFINITE);
            detectHead = m_detect.m_bDetectHead;
            grey = m_display.m_bDetectionPreview && m_detect.m_nMode == DetectionMode::Grey;
        }
        m_run.DetectShownFrame(m_source.Frame(), processed, sample, blobs, detectHead);
        if (caption)
            DrawFrameCaption(m_source.Frame(), m_source.GetCurrentFrame(),
                             m_source.FrameToMs(m_source.GetCurrentFrame()));
        // The one-channel result does not fit the shared buffer, so shown gets its own and the
        // source's frame keeps its colours.
        if (grey)
            cv::cvtColor(m_source.Frame(), shown, cv::COLOR_RGB2GRAY);
    }
    // A large frame is shared with the snapshot, not copied: the source never writes into a frame
    // another holds.
    if (shown.total() * shown.elemSize() > m_run.Reading().m_nLargeFrameBytes)
        m_snapshot.StoreSharing(shown, processed, blobs, sample, 0, false, text, fps, 0, nullptr);
    else
        m_snapshot.Store(shown, processed, blobs, sample, 0, false, text, fps, 0, nullptr);
    // The snapshot is filled before the view hears of the frame.
    if (m_pView != nullptr)
        m_pView->FrameShown(false, false);
}

void CVideoEngine::SetDetectionParams(const CParamsDetection* params, const tAnimalArea& animal)
{
    CRecursiveLockGuard guard(m_lock, INFINITE);
    m_detect.SetFromParams(params, animal);
    // Null parameters count as no blob area, and so does a size filter other than 2.
    DetectionSettingsChanged(params != nullptr && params->m_nSizeFilter == 2);
}

// The common end of both parameter setters, which call it with the engine lock held. The picture
// is invalidated in either case; the frame is processed again only when m_bProcessOnChange is set.
void CVideoEngine::DetectionSettingsChanged(bool showBlobArea)
{
    if (m_pPicture != nullptr)
    {
        m_pPicture->SetShowBlobArea(showBlobArea);
        m_pPicture->InvalidatePicture();
    }
    if (m_bProcessOnChange)
        ProcessCurrentFrame();
}

void CVideoEngine::SetTestDetection(const tTestDetection& detection)
{
    CRecursiveLockGuard guard(m_lock, INFINITE);
    const CParamsDetection* params = detection.m_pParams;
    m_detect.SetFromParams(params, detection.m_animal);
    // Set after SetFromParams so that the test's own choice has the last word.
    if (params != nullptr)
        m_detect.m_bDetectHead = detection.m_bDetectHead;
    DetectionSettingsChanged(params != nullptr && params->m_nSizeFilter == 2);
}

void CVideoEngine::SetReferenceImage(const cv::Mat& image)
{
    CRecursiveLockGuard guard(m_lock, INFINITE);
    // A plain assignment would share the caller's pixels, and later writes there would alter the
    // reference.
    m_detect.m_imgRef = image.clone();
}

void CVideoEngine::SetArena(const CLstZones* zones, const CAdjustArena* adjust)
{
    CRecursiveLockGuard guard(m_lock, INFINITE);
    // Null zones reset the detection settings but leave the track's scale as it was.
    if (zones == nullptr)
        m_detect.Reset();
    else
    {
        m_detect.SetArena(zones, adjust);
        // The engine lock first, then the snapshot's.
        CRecursiveLockGuard hold(m_snapshot.m_lock, INFINITE);
        m_snapshot.m_track.SetScale(zones->GetRulerScale());
    }
    // The snapshot's lock ended with the block above; only the engine's is still held here.
    if (m_bProcessOnChange)
        ProcessCurrentFrame();
}

void CVideoEngine::SetTrackData(const CTestTrack* track)
{
    CRecursiveLockGuard hold(m_snapshot.m_lock, INFINITE);
    // Null empties the track and both marks, while a new track leaves the marks as they are.
    if (track == nullptr)
    {
        m_snapshot.m_track.RemoveAll();
        m_snapshot.m_first = kNoSampleMark;
        m_snapshot.m_last = kNoSampleMark;
    }
    else
        m_snapshot.m_track.Copy(*track);
}

void CVideoEngine::DrawBlobContours(cv::Mat& image, const tMyPoint& sample) const
{
    // Cleared before the test, so a sample without a contour gives a black image.
    image.setTo(0);
    if (sample.Contour.empty())
        return;
    const std::vector<std::vector<cv::Point>> contours = {sample.Contour};
    // A thickness of -1 fills the contour, and a one-channel image takes only the first value, so
    // the inside becomes 255.
    cv::drawContours(image, contours, 0, cv::Scalar(255, 255, 255), -1, cv::LINE_8, cv::noArray(), INT_MAX);
}

void CVideoEngine::DrawFrameCaption(cv::Mat& image, int frame, int ms)
{
    // The reader's own position is shown beside the computed time for comparison; it is 0 when no
    // file is open.
    const int readerMs =
        m_source.Capture().isOpened() ? static_cast<int>(m_source.Capture().get(cv::CAP_PROP_POS_MSEC)) : 0;
    const wxString text =
        wxString::Format("%d, %s ( %d ), %s", frame, FormatMsTime(static_cast<std::uint32_t>(ms)), ms,
                         FormatMsTime(static_cast<std::uint32_t>(readerMs)));
    const std::string line(text.utf8_str());
    const int thickness = m_source.GetHeight() >= 480 ? 2 : 1;
    const int font = cv::FONT_HERSHEY_DUPLEX;
    // The text height follows the frame by whole division: 1080 lines give 43 pixels at thickness
    // 2, 240 lines give 9 at thickness 1.
    const double scale = cv::getFontScaleFromHeight(font, m_source.GetHeight() / 25, thickness);
    int baseline = 0;
    const cv::Size size = cv::getTextSize(line, font, scale, thickness, &baseline);
    // For text 40 high in a frame of 1080 lines the box runs from 1025 to 1075 and the text from
    // 1030 to 1070, five pixels clear on both sides.
    cv::rectangle(image, cv::Rect(10, m_source.GetHeight() - size.height - 15, size.width, size.height + 10),
                  cv::Scalar(255, 255, 255), cv::FILLED, cv::LINE_8);
    cv::putText(image, line, cv::Point(10, m_source.GetHeight() - 10), font, scale, cv::Scalar(0, 0, 0),
                thickness, cv::LINE_AA);
}
