/*
 * Exports a range of the open video with its overlays drawn in. The range, rate and crop are
 * settled first, then the reader is placed just before the start frame and CTrackedExporter pulls
 * frames through a callback. That callback moves the source's own position and frame, so the
 * engine's threads are stopped beforehand.
 */
#include "video/TrackedExporter.h"
#include "video/VideoEngine.h"

#include "core/AppCore.h"

#include "LangIds.h"

tExportResult CVideoEngine::ExportTrackedVideo(const wxString& path, int fourcc,
                                               tExportVideoSettings& settings, double fps,
                                               IExportComposer& composer, IExportProgress* progress)
{
    tExportResult result;
    if (!m_source.Capture().isOpened())
    {
        // The outcome is already Failed by default, so only the reason is set.
        result.reason = LangString(IDS_EXPORT_VIDEO_NOT_OPEN);
        return result;
    }
    const int count = m_source.GetFrameCount();
    NormaliseExportRange(settings, count);
    const auto start = static_cast<std::uint32_t>(settings.nStartFrame);
    const auto end = static_cast<std::uint32_t>(settings.nEndFrame);
    // Both ends are read, so 10 to 11 gives 1 for two frames, and 10 to 10 gives 0 and is not
    // exported.
    const std::uint32_t span = end - start;
    if (span < 1)
    {
        result.outcome = ExportOutcome::NothingToWrite;
        return result;
    }
    StopThreads();
    // The next frame read is the start frame.
    const bool processOnChange = m_bProcessOnChange;
    // Switched off for the seek alone, so that landing there does not start a detection through
    // this switch.
    m_bProcessOnChange = false;
    GotoFrame(static_cast<int>(start) - 1);
    m_bProcessOnChange = processOnChange;
    if (fps <= 0)
    {
        // count frames span count - 1 intervals up to the last one's time.
        const int t = m_source.FrameToMs(count - 1);
        // With 101 frames and the last at 4000 ms this gives 100 * 1000 / 4000 = 25; without a
        // time the reader's rate serves.
        fps = t != 0 ? (count - 1) * 1000.0 / t : m_source.Capture().get(cv::CAP_PROP_FPS);
    }
    NormaliseExportCrop(settings, m_source.GetWidth(), m_source.GetHeight());
    const cv::Rect crop(settings.left, settings.top, settings.right - settings.left,
                        settings.bottom - settings.top);
    const bool whole = crop.width >= m_source.GetWidth() && crop.height >= m_source.GetHeight();

    // The exporter's reading thread owns the reader and m_frame until the export ends.
    std::uint32_t previousMs = 0;
    std::uint32_t ms = 0;
    const CTrackedExporter::ReadFrame read = [&](int& next, int& index)
    {
        // The sign is tested first: -1, the position before the first frame, would be huge as
        // unsigned and end the export at once.
        if (m_source.GetCurrentFrame() >= 0 && static_cast<std::uint32_t>(m_source.GetCurrentFrame()) >= end)
            return ExportFrameRead::End;
        next = m_source.GetCurrentFrame() + 1;
        m_source.DetachFrame();
        if (!m_source.Capture().read(m_source.Frame()) || m_source.Frame().empty())
            return ExportFrameRead::Lost;
        if (!m_source.StepToNextFrame(true, previousMs, ms))
            return ExportFrameRead::End;
        // Only time base kTimeBaseFrameTimes gets here, as StepToNextFrame ends the run on a
        // repeated time in the others. The position has already advanced, so the next call reads
        // the following frame.
        if (previousMs != 0 && ms == previousMs)
            return ExportFrameRead::Repeated;
        index = m_source.GetCurrentFrame();
        previousMs = ms;
        return ExportFrameRead::Frame;
    };
    CTrackedExporter exporter(path, fourcc, fps, crop, whole);
    return exporter.Run(m_source.Frame(), read, start, span, composer, progress);
}
