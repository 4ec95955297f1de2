#pragma once

// The export of a test's video with its overlays drawn in: the range and crop a user chose, the
// drawing of each frame (left to the caller, which knows the test), and the progress window.

#include <opencv2/core.hpp>
#include <wx/string.h>

#include <cstdint>

// Range and crop of an export, in frames counted from the file's first frame and frame pixels.
struct tExportVideoSettings
{
    std::int32_t nStartFrame = 0;
    std::int32_t nEndFrame = 0;
    // Right and bottom excluded; empty: the whole frame.
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    bool IsCropEmpty() const { return right <= left || bottom <= top; }
};

// The codecs an export writes: H.264, and MPEG-4 Part 2 where the user asked for the other filter
// (no VC-1 encoder exists here). Both in MP4.
inline constexpr int kExportFourccH264 = 0x31637661;  // "avc1"
inline constexpr int kExportFourccMpeg4 = 0x7634706D; // "mp4v"
// Any other code, the old "H264" and "WVC1" included, comes out as one of the two.
int ExportFourccFor(int fourcc);

// The range compared unsigned: an end past the last frame is the last frame, a start not before the
// end takes the whole video. count: frames of the file.
void NormaliseExportRange(tExportVideoSettings& settings, int count);
// The crop cut to the frame (the whole frame when empty), then each side made even by moving one of
// its edges by a pixel, outwards where the frame has room.
void NormaliseExportCrop(tExportVideoSettings& settings, int width, int height);

// Draws the overlays of one frame. Called on the export's thread only.
class IExportComposer
{
public:
    virtual ~IExportComposer() = default;
    // frame: the frame read, BGR, drawn on in place. index: the frame counted from the file's first;
    // counter: the export's running frame number (the start frame for the first one written).
    // Called frame after frame on the export's reading thread, never on a window's.
    virtual void Compose(cv::Mat& frame, int index, int counter) = 0;
};

// The export's progress window. Called on the export's thread only.
class IExportProgress
{
public:
    virtual ~IExportProgress() = default;
    virtual bool IsCancelled() const = 0;
    virtual void SetProgress(int percent) = 0;
};

enum class ExportOutcome
{
    // Every frame of the range was written and the file is in place.
    Written,
    // The range holds fewer than two frames: nothing was written.
    NothingToWrite,
    // Stopped by the user: no file is left.
    Cancelled,
    // No file is left; the result's reason says why.
    Failed,
};

struct tExportResult
{
    ExportOutcome outcome = ExportOutcome::Failed;
    // For a failure: the reason in the user's language.
    wxString reason;
    int framesWritten = 0;
};
