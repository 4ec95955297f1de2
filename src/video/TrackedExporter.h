#pragma once

// The writing side of the export of a video with its overlays drawn in: the frames of the range,
// read by the caller, drawn on by the composer on a reading thread of the exporter's own while the
// writer encodes the ones before them, cut to the crop, and written to a temporary file beside the
// target that takes the target's name only when every frame was written.

#include "video/VideoExport.h"

#include <opencv2/core.hpp>
#include <wx/string.h>

#include <cstdint>
#include <functional>

// What one read of the export's frames gave.
enum class ExportFrameRead
{
    // A frame to draw and write.
    Frame,
    // A frame whose time repeats the previous one's: left out.
    Repeated,
    // The range is done.
    End,
    // The frame did not come.
    Lost,
};

class CTrackedExporter
{
public:
    // Reads the next frame of the range into the exporter's buffer. next: set first, the index of
    // the frame asked for (the one lost when the read fails or throws); index: the frame's index
    // counted from the file's first, for the composer. Called on the reading thread only.
    using ReadFrame = std::function<ExportFrameRead(int& next, int& index)>;

    // crop: inside the frame, of even sides; whole: the crop is the whole frame.
    CTrackedExporter(const wxString& path, int fourcc, double fps, const cv::Rect& crop, bool whole)
        : m_strPath(path), m_nFourcc(fourcc), m_dFps(fps), m_crop(crop), m_bWhole(whole)
    {
    }
    CTrackedExporter(const CTrackedExporter&) = delete;
    CTrackedExporter& operator=(const CTrackedExporter&) = delete;

    // buffer: what read reads into, left holding the last frame written as drawn; start: the
    // running number of the first frame; span: the range's frames less one, for the progress.
    tExportResult Run(cv::Mat& buffer, const ReadFrame& read, std::uint32_t start, std::uint32_t span,
                      IExportComposer& composer, IExportProgress* progress);

private:
    wxString m_strPath;
    int m_nFourcc = 0;
    double m_dFps = 0.0;
    cv::Rect m_crop;
    bool m_bWhole = true;
};
