// The pieces of the analysis thread timed alone, on frames decoded beforehand:
//
//   bench_segment VIDEO LEFT,TOP,RIGHT,BOTTOM [--frames N] [--rounds R]
//
// each mode's segmenter on the arena's box (the mask alone, before the clean-up), the two steps of a
// detection with the head (segmenting, then head and outline, as the analysis splits them over two
// threads), and the hand-over of a frame to the head step's thread with a step that does nothing.
// Medians of R rounds (9) over N frames (300); the difference modes take as reference the brightest
// of 25 frames spread over the file.

#include "detect/DetectionPass.h"
#include "detect/DetectionSettings.h"
#include "detect/Segmentation.h"
#include "video/FrameStepThread.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/videoio.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Microseconds per call of step, the median of rounds rounds of count calls.
template <typename Step> double MicrosPerCall(int rounds, int count, Step step)
{
    std::vector<double> each;
    for (int r = 0; r < rounds; ++r)
    {
        const auto start = Clock::now();
        for (int i = 0; i < count; ++i)
            step(i);
        each.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / count);
    }
    return Median(each);
}

struct tMode
{
    const char* name;
    DetectionMode mode;
    int channel;
    bool autoThreshold;
};

} // namespace

int main(int argc, char** argv)
{
    CRect arena;
    if (argc < 3 ||
        std::sscanf(argv[2], "%d,%d,%d,%d", &arena.left, &arena.top, &arena.right, &arena.bottom) != 4)
    {
        std::fprintf(stderr, "usage: %s VIDEO LEFT,TOP,RIGHT,BOTTOM [--frames N] [--rounds R]\n", argv[0]);
        return 2;
    }
    int count = 300, rounds = 9;
    for (int i = 3; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--frames") == 0)
            count = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[++i]));
    cv::setNumThreads(1);

    cv::VideoCapture capture(argv[1], cv::CAP_FFMPEG);
    std::vector<cv::Mat> frames;
    cv::Mat frame;
    while (static_cast<int>(frames.size()) < count && capture.read(frame))
        frames.push_back(frame.clone());
    if (frames.empty())
    {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const double total = capture.get(cv::CAP_PROP_FRAME_COUNT);
    cv::Mat reference;
    for (int i = 0; i < 25; ++i)
    {
        capture.set(cv::CAP_PROP_POS_FRAMES, i * (total - 1) / 25);
        if (capture.read(frame))
            reference = reference.empty() ? frame.clone() : cv::max(reference, frame);
    }
    count = static_cast<int>(frames.size());
    const cv::Rect box = cv::Rect(arena.left, arena.top, arena.Width(), arena.Height()) &
                         cv::Rect(0, 0, frames[0].cols, frames[0].rows);
    std::printf("%d frames of %dx%d, arena box %dx%d, medians of %d rounds\n", count, frames[0].cols,
                frames[0].rows, box.width, box.height, rounds);

    const tMode modes[] = {
        {"0 automatic difference", DetectionMode::Automatic, 1, true},
        {"1 grey range", DetectionMode::Grey, 1, false},
        {"2 hue", DetectionMode::SimplifiedColour, 1, false},
        {"3 HSV ranges", DetectionMode::FullColour, 1, false},
        {"4 difference in grey", DetectionMode::Difference, 1, false},
        {"5 difference in red", DetectionMode::AdvancedDifference, 2, false},
    };
    std::printf("segmenter alone, us a frame:\n");
    for (const tMode& m : modes)
    {
        CDetectionSettings settings;
        settings.m_nMode = m.mode;
        settings.m_nGrayMax = 90;
        settings.m_nChannel = m.channel;
        settings.m_bAutoThreshold = m.autoThreshold;
        settings.m_nThreshold = 50;
        settings.m_bAutoReference = false;
        settings.m_imgRef = reference.clone();
        const ISegmenter& segmenter = SegmenterForMode(m.mode);
        cv::Mat mask;
        const double us = MicrosPerCall(
            rounds, count, [&](int i) { SegmentAnimalMask(segmenter, settings, frames[i](box), mask, box); });
        std::printf("  %-24s %8.1f\n", m.name, us);
    }

    // The real video's set-up: difference in grey, threshold 50, the ruler at 0.25 mm a pixel.
    CDetectionSettings settings;
    settings.m_nMode = DetectionMode::Difference;
    settings.m_nThreshold = 50;
    settings.m_dScale = 0.25;
    settings.m_imgRef = reference.clone();
    settings.m_rcArena = arena;
    CDetectionPass pass(settings);
    pass.m_bAnalysing = true;
    std::vector<tMyPoint> samples(static_cast<size_t>(count));
    std::vector<tBlobScratch> scratch(static_cast<size_t>(count));
    std::vector<cv::Mat> processed(static_cast<size_t>(count));
    CBlobArray blobs;
    const auto segment = [&](int i)
    {
        tMyPoint& s = samples[static_cast<size_t>(i)];
        s.Reset();
        s.NumFrame = i;
        s.MilliSec = i * 33;
        if (i == 0)
            pass.ResetTrackingState();
        pass.SegmentFrame(frames[static_cast<size_t>(i)], processed[static_cast<size_t>(i)], s, blobs, true,
                          scratch[static_cast<size_t>(i)]);
    };
    const double segmenting = MicrosPerCall(rounds, count, segment);
    // The head step reads what the last round of segmenting left for each frame; its memory starts
    // afresh with each round, as a run's does. The outline is moved into the frame in place, so each
    // call starts from the chosen contour as the segmenting left it (a copy of a few dozen points).
    std::vector<std::vector<cv::Point>> chosen;
    for (const tBlobScratch& s : scratch)
        chosen.push_back(s.m_chosen);
    const double heads = MicrosPerCall(rounds, count,
                                       [&](int i)
                                       {
                                           const size_t k = static_cast<size_t>(i);
                                           if (i == 0)
                                               pass.m_head.Reset();
                                           tMyPoint s = samples[k];
                                           scratch[k].m_chosen = chosen[k];
                                           pass.FinishFrame(scratch[k], s);
                                       });
    std::printf("detection with the head, us a frame: segmenting %.1f, head and outline %.1f\n", segmenting,
                heads);

    // The whole detection with the head on every frame, on one thread, then with the head step on a
    // thread of its own while the next frame is segmented, as an analysis runs it.
    cv::Mat shown;
    tMyPoint one;
    const double single =
        MicrosPerCall(rounds, count,
                      [&](int i)
                      {
                          if (i == 0)
                              pass.ResetTrackingState();
                          one.Reset();
                          one.NumFrame = i;
                          one.MilliSec = i * 33;
                          pass.DetectInFrame(frames[static_cast<size_t>(i)], shown, one, blobs, true);
                      });
    struct tSlot
    {
        tMyPoint sample;
        tBlobScratch scratch;
        cv::Mat processed;
        CBlobArray blobs;
    } slots[2];
    CFrameStepThread pipeline;
    pipeline.Start("head step", [&](int k) { pass.FinishFrame(slots[k].scratch, slots[k].sample); });
    int pending = -1;
    const double pipelined =
        MicrosPerCall(rounds, count,
                      [&](int i)
                      {
                          if (i == 0)
                          {
                              pipeline.Wait();
                              pass.ResetTrackingState();
                              pending = -1;
                          }
                          tSlot& slot = slots[i & 1];
                          slot.sample.Reset();
                          slot.sample.NumFrame = i;
                          slot.sample.MilliSec = i * 33;
                          pass.SegmentFrame(frames[static_cast<size_t>(i)], slot.processed, slot.sample,
                                            slot.blobs, true, slot.scratch);
                          if (pending >= 0)
                              pipeline.Wait();
                          pipeline.Post(i & 1);
                          pending = i & 1;
                      });
    pipeline.Stop();
    std::printf(
        "detection with the head on one thread %.0f frames/s, the head step on its own %.0f frames/s\n",
        1e6 / single, 1e6 / pipelined);

    CFrameStepThread step;
    step.Start("head step", [](int) {});
    const double handOver = MicrosPerCall(rounds, count * 10,
                                          [&](int i)
                                          {
                                              step.Post(i & 1);
                                              step.Wait();
                                          });
    step.Stop();
    std::printf("hand-over to the head step's thread and back, nothing done meanwhile: %.2f us\n", handOver);
    return 0;
}
