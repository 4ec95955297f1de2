#include "detect/DetectionPass.h"
#include "detect/ParamsDetection.h"
#include "testlib/SyntheticVideo.h"
#include "zones/DrawRect.h"
#include "zones/LstZones.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <vector>

namespace
{

cv::Mat Floor()
{
    return cv::Mat(240, 320, CV_8UC3, cv::Scalar(200, 200, 200));
}

CDetectionSettings GreySettings(int sizeFilter = 0, double min = -1, double max = -1)
{
    CDetectionSettings s;
    s.m_nMode = DetectionMode::Grey;
    s.m_nGrayMax = 100;
    s.m_nSizeFilter = sizeFilter;
    s.m_dSizeMin = min;
    s.m_dSizeMax = max;
    s.m_dScale = 0.5;
    return s;
}

struct tFrameRun
{
    cv::Mat processed;
    tMyPoint sample;
    CBlobArray blobs;
};

tFrameRun Detect(CDetectionPass& pass, const cv::Mat& frame, int frameNumber = 0, bool head = false)
{
    tFrameRun r;
    r.sample.NumFrame = frameNumber;
    r.sample.MilliSec = frameNumber * 40;
    pass.DetectInFrame(frame, r.processed, r.sample, r.blobs, head);
    return r;
}

TEST(DetectionPassTest, ChoiceOutsideAnAnalysis)
{
    // Two blobs of 2 cm² at 0.5 mm per pixel (800 pixels); the size range accepts both.
    cv::Mat frame = Floor();
    cv::rectangle(frame, {40, 40}, {79, 59}, cv::Scalar(20, 20, 20), cv::FILLED);
    cv::rectangle(frame, {200, 150}, {239, 169}, cv::Scalar(20, 20, 20), cv::FILLED);
    CDetectionSettings settings = GreySettings(2, 1, 3);
    CDetectionPass pass(settings);
    tFrameRun r = Detect(pass, frame);
    EXPECT_EQ(r.sample.ImgX, -1);
    ASSERT_EQ(r.blobs.size(), 2u);
    EXPECT_TRUE(r.blobs[0].Selected && r.blobs[1].Selected);
    EXPECT_EQ(cv::countNonZero(r.processed), 0);

    // One of them out of range: the other is chosen, its centre written into its entry.
    cv::rectangle(frame, {40, 40}, {79, 59}, cv::Scalar(200, 200, 200), cv::FILLED);
    cv::rectangle(frame, {40, 40}, {53, 53}, cv::Scalar(20, 20, 20), cv::FILLED);
    r = Detect(pass, frame);
    EXPECT_EQ(r.sample.ImgX, 220);
    EXPECT_EQ(r.sample.ImgY, 160);
    EXPECT_EQ(r.sample.BlobLeft, 200);
    EXPECT_EQ(r.sample.BlobBottom, 170);
    ASSERT_EQ(r.blobs.size(), 2u);
    int chosen = r.blobs[0].Selected ? 0 : 1;
    EXPECT_FALSE(r.blobs[1 - chosen].Selected);
    EXPECT_EQ(r.blobs[static_cast<size_t>(chosen)].X, 220);
    EXPECT_EQ(r.blobs[static_cast<size_t>(1 - chosen)].X, -1);
    EXPECT_EQ(pass.m_nDetectCount, 0);

    // A lone elongated contour without size range is taken outside an analysis, not during one.
    frame = Floor();
    cv::rectangle(frame, {40, 100}, {139, 109}, cv::Scalar(20, 20, 20), cv::FILLED);
    CDetectionSettings noRange = GreySettings();
    CDetectionPass elongated(noRange);
    EXPECT_GE(Detect(elongated, frame).sample.ImgX, 0);
    elongated.m_bAnalysing = true;
    EXPECT_EQ(Detect(elongated, frame).sample.ImgX, -1);
}

TEST(DetectionPassTest, AnalysisCountsAndSearchWindow)
{
    CDetectionSettings settings = GreySettings(2, 1, 3);
    // 1 mm per pixel: 1000 pixels a second, 40 pixels a frame; 600 pixels are 6 cm².
    settings.m_dScale = 1;
    settings.m_dSizeMin = 3;
    settings.m_dSizeMax = 10;
    CDetectionPass pass(settings);
    pass.m_bAnalysing = true;
    auto animalAt = [](int x)
    {
        cv::Mat frame = Floor();
        cv::rectangle(frame, {x, 100}, {x + 29, 119}, cv::Scalar(20, 20, 20), cv::FILLED);
        return frame;
    };
    int frame = 0;
    for (; frame < 12; ++frame)
        ASSERT_GE(Detect(pass, animalAt(20 + 2 * frame), frame).sample.ImgX, 0) << frame;
    EXPECT_EQ(pass.m_nDetectCount, 12);

    // Farther than it can have run: not in the search window, and discarded in the whole picture
    // although it is the only blob. Each run costs one.
    const tFrameRun far = Detect(pass, animalAt(250), frame++);
    EXPECT_EQ(far.sample.ImgX, -1);
    EXPECT_EQ(cv::countNonZero(far.processed), 0);
    EXPECT_EQ(pass.m_nDetectCount, 10);

    // Two animals: nothing in either run.
    cv::Mat two = animalAt(44);
    cv::rectangle(two, {44, 125}, {73, 144}, cv::Scalar(20, 20, 20), cv::FILLED);
    EXPECT_EQ(Detect(pass, two, frame++).sample.ImgX, -1);
    EXPECT_EQ(pass.m_nDetectCount, 8);

    // Below 10 the search window and the distance test are off again.
    EXPECT_GE(Detect(pass, animalAt(250), frame++).sample.ImgX, 0);
    EXPECT_EQ(pass.m_nDetectCount, 9);
    pass.ResetTrackingState();
    EXPECT_EQ(pass.m_nDetectCount, 0);
    EXPECT_EQ(pass.m_lastSample.ImgX, -1);
}

CDetectionSettings SearchWindowSettings()
{
    CDetectionSettings settings = GreySettings(2, 1, 3);
    settings.m_dScale = 1;
    settings.m_dSizeMin = 3;
    settings.m_dSizeMax = 10;
    settings.m_rcArena = {10, 20, 300, 230};
    return settings;
}

// An animal walking into the search window's use, then out of reach, two animals, found again, an
// empty floor, found again: 16 of its 19 frames have the animal.
std::vector<cv::Mat> WanderingFrames()
{
    const auto animalAt = [](int x, int y)
    {
        cv::Mat frame = Floor();
        cv::rectangle(frame, {x, y}, {x + 29, y + 19}, cv::Scalar(20, 20, 20), cv::FILLED);
        return frame;
    };
    std::vector<cv::Mat> frames;
    for (int i = 0; i < 14; ++i)
        frames.push_back(animalAt(20 + 3 * i, 100 + i));
    frames.push_back(animalAt(250, 180));
    cv::Mat two = animalAt(62, 113);
    cv::rectangle(two, {62, 140}, {91, 159}, cv::Scalar(20, 20, 20), cv::FILLED);
    frames.push_back(two);
    frames.push_back(animalAt(64, 114));
    frames.push_back(Floor());
    frames.push_back(animalAt(66, 115));
    return frames;
}

// outline: the second step ran, which stores it.
void ExpectSameDetection(const tMyPoint& sample, const cv::Mat& processed, const tFrameRun& expected,
                         size_t i, bool outline = true)
{
    EXPECT_EQ(sample.ImgX, expected.sample.ImgX) << i;
    EXPECT_EQ(sample.BlobLeft, expected.sample.BlobLeft) << i;
    EXPECT_EQ(sample.BlobBottom, expected.sample.BlobBottom) << i;
    if (outline)
    {
        EXPECT_EQ(sample.Contour, expected.sample.Contour) << i;
    }
    ASSERT_EQ(processed.size(), expected.processed.size()) << i;
    EXPECT_EQ(cv::norm(processed, expected.processed, cv::NORM_INF), 0) << i;
}

// The processed image a caller hands back holds an earlier frame's mask, or anything: the pass must
// give the same image and samples as with a fresh one, in and out of the search window.
TEST(DetectionPassTest, ProcessedImageDoesNotDependOnWhatItHeld)
{
    CDetectionSettings settings = SearchWindowSettings();
    CDetectionPass fresh(settings), reused(settings);
    fresh.m_bAnalysing = reused.m_bAnalysing = true;
    const std::vector<cv::Mat> frames = WanderingFrames();
    cv::Mat processed;
    int found = 0;
    for (size_t i = 0; i < frames.size(); ++i)
    {
        const int number = static_cast<int>(i);
        const tFrameRun expected = Detect(fresh, frames[i], number);
        if (!processed.empty())
            processed.setTo(255);
        tMyPoint sample;
        sample.NumFrame = number;
        sample.MilliSec = number * 40;
        CBlobArray blobs;
        reused.DetectInFrame(frames[i], processed, sample, blobs, false);
        found += sample.ImgX >= 0 ? 1 : 0;
        ExpectSameDetection(sample, processed, expected, i);
    }
    EXPECT_EQ(found, 16);
    // A mode that detects nothing leaves nothing set either.
    settings.m_nMode = DetectionMode::None;
    processed.setTo(255);
    tMyPoint sample;
    CBlobArray blobs;
    reused.DetectInFrame(frames[0], processed, sample, blobs, false);
    EXPECT_EQ(cv::countNonZero(processed), 0);
}

// As an analysis runs the two steps: each frame's second step on another scratch's turn, the
// processed images going round through a shown one that comes back full of an old mask, a frame
// whose second step never runs, and a buffer the caller shares with another image. Cleared in
// place (large frames), no clear mask is kept in the scratch; the window's stores are then fresh
// ones with the set pixels alone copied in, and given back after some frames.
TEST(DetectionPassTest, TwoStepsGiveTheSameMasksWhateverBuffersGoRound)
{
    for (const bool inPlace : {false, true})
    {
        SCOPED_TRACE(inPlace ? "cleared in place, fresh stores" : "clear masks swapped in");
        CDetectionSettings settings = SearchWindowSettings();
        CDetectionPass fresh(settings), steps(settings);
        fresh.m_bAnalysing = steps.m_bAnalysing = true;
        const std::vector<cv::Mat> frames = WanderingFrames();
        tBlobScratch scratch[2];
        scratch[0].m_bClearInPlace = scratch[1].m_bClearInPlace = inPlace;
        scratch[0].m_bFreshStores = scratch[1].m_bFreshStores = inPlace;
        cv::Mat processed[2], shown;
        tMyPoint samples[2];
        CBlobArray blobs;
        cv::Mat sharing;
        for (size_t i = 0; i < frames.size(); ++i)
        {
            const int number = static_cast<int>(i);
            const tFrameRun expected = Detect(fresh, frames[i], number);
            const size_t k = i % 2;
            if (i == 9)
            {
                // Shared: written where it is, and never cleared behind the other image's back.
                processed[k].create(frames[i].size(), CV_8UC1);
                processed[k].setTo(77);
                sharing = processed[k];
            }
            samples[k].Reset();
            samples[k].NumFrame = number;
            samples[k].MilliSec = number * 40;
            const uchar* before = processed[k].data;
            steps.SegmentFrame(frames[i], processed[k], samples[k], blobs, true, scratch[k]);
            if (i == 9 || (inPlace && before != nullptr))
            {
                EXPECT_EQ(before, processed[k].data) << "frame " << i;
            }
            if (i == 9)
            {
                sharing = sharing.clone();
            }
            // Frame 5's second step is dropped, as when a run ends there; its scratch comes again.
            if (i != 5)
                steps.FinishFrame(scratch[k], samples[k]);
            if (i == 9)
            {
                EXPECT_EQ(cv::norm(sharing, processed[k], cv::NORM_INF), 0);
            }
            if (inPlace)
            {
                EXPECT_TRUE(scratch[k].m_clearMask.empty() && scratch[k].m_usedMask.empty()) << "frame " << i;
            }
            ExpectSameDetection(samples[k], processed[k], expected, i, i != 5);
            // As the analysis gives them back between large frames.
            if (inPlace && i % 3 == 0)
                scratch[k].ReleaseStores();
            // The shown image goes back with the old mask still in it, and later a painted one.
            cv::swap(processed[k], shown);
            if (i % 4 == 3 && !processed[k].empty())
                processed[k].setTo(200);
        }
    }
}

// With the handed-out masks noted, as an analysis notes them: a mask that comes back is cleared only
// where its note says the pass wrote, and must still give the masks of a fresh pass, through a
// search window that jumps to the whole arena, a frame found nowhere, a second step that never ran,
// buffers of the caller's own, full of paint, that were never handed out, and windows that leave set
// pixels behind.
TEST(DetectionPassTest, NotedMasksClearedWhereTheyWereWrittenGiveTheSameMasks)
{
    CDetectionSettings settings = SearchWindowSettings();
    CDetectionPass fresh(settings), steps(settings);
    fresh.m_bAnalysing = steps.m_bAnalysing = true;
    std::vector<cv::Mat> frames = WanderingFrames();
    // Then a speck too small to be taken, in the windows of a slow animal and left behind by the
    // windows of a fast one: the masks that held the speck must lose it.
    for (int i = 0; i < 22; ++i)
    {
        cv::Mat frame = Floor();
        cv::rectangle(frame, {40, 70}, {42, 72}, cv::Scalar(20, 20, 20), cv::FILLED);
        const int x = i < 12 ? 20 + 3 * i : 53 + 20 * (i - 11);
        cv::rectangle(frame, {x, 100}, {x + 29, 119}, cv::Scalar(20, 20, 20), cv::FILLED);
        frames.push_back(frame);
    }
    CHandedMasks handed;
    tBlobScratch scratch[2];
    scratch[0].m_pHanded = scratch[1].m_pHanded = &handed;
    cv::Mat processed[2], shown;
    tMyPoint samples[2];
    CBlobArray blobs;
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < frames.size(); ++i)
        {
            const int number = static_cast<int>(i + round * frames.size());
            SCOPED_TRACE(number);
            const tFrameRun expected = Detect(fresh, frames[i], number);
            const size_t k = i % 2;
            if (i == 12 || i == 3)
                processed[k] = cv::Mat(frames[i].size(), CV_8UC1, cv::Scalar(90));
            samples[k].Reset();
            samples[k].NumFrame = number;
            samples[k].MilliSec = number * 40;
            steps.SegmentFrame(frames[i], processed[k], samples[k], blobs, true, scratch[k]);
            if (i != 5)
                steps.FinishFrame(scratch[k], samples[k]);
            ExpectSameDetection(samples[k], processed[k], expected, i, i != 5);
            cv::swap(processed[k], shown);
        }
}

TEST(DetectionPassTest, OutlineIsInFramePixelsWithAtMost40Points)
{
    cv::Mat frame = Floor();
    cv::circle(frame, {200, 120}, 30, cv::Scalar(20, 20, 20), cv::FILLED);
    CDetectionSettings settings = GreySettings();
    settings.m_rcArena = {150, 60, 300, 200};
    CDetectionPass pass(settings);
    const tFrameRun r = Detect(pass, frame);
    ASSERT_GE(r.sample.ImgX, 0);
    EXPECT_NEAR(r.sample.ImgX, 200, 1);
    ASSERT_FALSE(r.sample.Contour.empty());
    EXPECT_LE(r.sample.Contour.size(), 40u);
    const cv::Rect box = cv::boundingRect(r.sample.Contour);
    EXPECT_NEAR(box.x, 170, 2);
    EXPECT_NEAR(box.y, 90, 2);
    // The processed image is the raw mask, inside the arena only.
    EXPECT_EQ(r.processed.size(), frame.size());
    EXPECT_NEAR(cv::countNonZero(r.processed), CV_PI * 30 * 30, 150);
}

// Otsu's threshold over a difference of pure noise writes a mask the segmenter then refuses: none of
// it may stay in the frame's mask.
TEST(DetectionPassTest, ARefusedNoiseMaskLeavesNothingSet)
{
    const cv::Mat floor = Floor();
    cv::Mat noise(floor.size(), CV_8UC3);
    cv::RNG(3).fill(noise, cv::RNG::UNIFORM, 0, 3);
    const cv::Mat frame = floor + noise;
    CDetectionSettings settings = GreySettings();
    settings.m_nMode = DetectionMode::Difference;
    settings.m_bAutoThreshold = true;
    cv::cvtColor(floor, settings.m_imgRef, cv::COLOR_RGB2GRAY);
    CDetectionPass pass(settings);
    cv::Mat processed(frame.size(), CV_8UC1, cv::Scalar(9));
    tMyPoint sample;
    CBlobArray blobs;
    pass.DetectInFrame(frame, processed, sample, blobs, false);
    EXPECT_EQ(sample.ImgX, -1);
    EXPECT_TRUE(blobs.empty());
    EXPECT_EQ(cv::countNonZero(processed), 0);
}

TEST(DetectionPassTest, ImageErrorBecomesTheLastError)
{
    cv::Mat frame = Floor();
    cv::circle(frame, {200, 120}, 10, cv::Scalar(20, 20, 20), cv::FILLED);
    CDetectionSettings settings = GreySettings();
    settings.m_nMode = DetectionMode::Difference;
    settings.m_imgRef = cv::Mat(100, 100, CV_8UC1, cv::Scalar(200));
    CDetectionPass pass(settings);
    const tFrameRun r = Detect(pass, frame);
    EXPECT_EQ(r.sample.ImgX, -1);
    EXPECT_FALSE(pass.m_strLastError.empty());
}

// Accuracy against the generator's ground truth.

// FNV-1a over everything a frame's detection gives back: the sample's centre, head, box and outline,
// and the candidate list.
class TrackDigest
{
public:
    void Add(std::int64_t v)
    {
        for (int i = 0; i < 8; ++i)
        {
            m_nHash ^= static_cast<std::uint64_t>(v >> (8 * i)) & 0xff;
            m_nHash *= 0x100000001b3ull;
        }
    }
    void Add(const tMyPoint& p, const CBlobArray& blobs)
    {
        for (int v : {p.NumFrame, p.ImgX, p.ImgY, p.HeadX, p.HeadY, p.BlobLeft, p.BlobTop, p.BlobRight,
                      p.BlobBottom, static_cast<int>(p.Contour.size())})
            Add(v);
        for (const cv::Point& q : p.Contour)
            Add(q.x), Add(q.y);
        Add(static_cast<std::int64_t>(blobs.size()));
        for (const tMyBlob& b : blobs)
            for (std::int64_t v : {b.Left, b.Top, b.Right, b.Bottom, b.X, b.Y, b.Selected ? 1 : 0,
                                   static_cast<int>(std::lround(b.Area * 16))})
                Add(v);
    }
    std::uint64_t Value() const { return m_nHash; }

private:
    std::uint64_t m_nHash = 0xcbf29ce484222325ull;
};

struct Score
{
    int frames = 0;
    int centreWithin1 = 0;
    int headFrames = 0;
    int headRight = 0;
    int wrongRun = 0;
    int longestWrongRun = 0;
    std::uint64_t digest = 0;
};

Score Track(const testlib::SyntheticVideo& video, CDetectionSettings& settings, bool head)
{
    CDetectionPass pass(settings);
    pass.m_bAnalysing = true;
    Score score;
    TrackDigest digest;
    cv::Mat processed;
    CBlobArray blobs;
    for (int i = 0; i < video.FrameCount(); ++i)
    {
        const testlib::TruthFrame& truth = video.Truth()[static_cast<size_t>(i)];
        if (!truth.visible)
            continue;
        tMyPoint sample;
        sample.NumFrame = i;
        sample.MilliSec = static_cast<int>(truth.timeMs);
        pass.DetectInFrame(video.Frame(i), processed, sample, blobs, head);
        digest.Add(sample, blobs);
        ++score.frames;
        if (sample.ImgX >= 0 && std::hypot(sample.ImgX - truth.centre.x, sample.ImgY - truth.centre.y) <= 1.0)
            ++score.centreWithin1;
        if (i >= 10)
        {
            ++score.headFrames;
            const cv::Point2d tail = 2 * truth.centre - truth.head;
            // A frame without a head is not one with the head on the right end.
            if (sample.HeadX >= 0 && std::hypot(sample.HeadX - truth.head.x, sample.HeadY - truth.head.y) <
                                         std::hypot(sample.HeadX - tail.x, sample.HeadY - tail.y))
            {
                ++score.headRight;
                score.wrongRun = 0;
            }
            else
                score.longestWrongRun = std::max(score.longestWrongRun, ++score.wrongRun);
        }
    }
    score.digest = digest.Value();
    return score;
}

CLstZones* ArenaLayer(CLstZones& layer, const testlib::SyntheticVideoSpec& spec)
{
    layer.m_Width = spec.width;
    layer.m_Height = spec.height;
    const auto& a = spec.arena;
    auto* zone = new CDrawRect(
        CRect{static_cast<int>(a.centre.x - a.radius), static_cast<int>(a.centre.y - a.radius),
              static_cast<int>(a.centre.x + a.radius), static_cast<int>(a.centre.y + a.radius)});
    zone->m_nShape = ZoneKind::Ellipse;
    zone->SetId(1);
    zone->SetName("Arena");
    zone->SetArena(true);
    layer.AddZone(std::unique_ptr<CDrawObj>(zone));
    return &layer;
}

// The floor and arena of the video without the animal.
cv::Mat Background(const testlib::SyntheticVideoSpec& spec)
{
    testlib::SyntheticVideoSpec empty = spec;
    empty.path = [](int) { return testlib::PathPoint{{0, 0}, false}; };
    empty.noiseSigma = 0;
    return testlib::SyntheticVideo(empty).Frame(0);
}

// The eight set-ups of the mode cases: every mode, with and without the search window, on paths that
// circle and that reverse.
struct Case
{
    const char* name;
    std::function<testlib::SyntheticVideoSpec()> spec;
    std::function<void(CParamsDetection&, const testlib::SyntheticVideoSpec&)> params;
    // Every case runs inside the arena, which keeps the frame mark out.
    bool arena;
    // mm per pixel; 0 = no ruler (no search window).
    double scale;
    bool reversals = false;
};
std::vector<Case> ModeCases()
{
    auto circle = []
    {
        testlib::SyntheticVideoSpec s;
        s.noiseSigma = 3;
        s.frameCount = 150;
        return s;
    };
    auto backAndForth = []
    {
        testlib::SyntheticVideoSpec s;
        s.noiseSigma = 3;
        s.frameCount = 150;
        s.path = testlib::BackAndForthPath({200, 250}, {440, 250}, 50);
        // A mouse turns about in a fifth of a second or so; these turn in four frames.
        s.turnPerFrame = 45;
        return s;
    };
    auto green = [circle]
    {
        testlib::SyntheticVideoSpec s = circle();
        s.animal.colour = {40, 180, 40};
        return s;
    };
    auto difference = [](bool autoThreshold)
    {
        return [autoThreshold](CParamsDetection& p, const testlib::SyntheticVideoSpec& s)
        {
            p.m_nMode = DetectionMode::Difference;
            cv::cvtColor(Background(s), p.m_imgRef, cv::COLOR_RGB2GRAY);
            p.m_nThreshold = 40;
            p.m_bAutoThreshold = autoThreshold;
        };
    };
    return std::vector<Case>{
        {"grey, dark on light", circle,
         [](CParamsDetection& p, auto&) { p.m_nMode = DetectionMode::Grey, p.m_nGrayMax = 100; }, true, 0},
        {"grey, dark on light, search window", backAndForth,
         [](CParamsDetection& p, auto&) { p.m_nMode = DetectionMode::Grey, p.m_nGrayMax = 100; }, true, 0.5,
         true},
        {"grey, light on dark",
         []
         {
             auto s = testlib::SyntheticVideoSpec::LightOnDark();
             s.noiseSigma = 3;
             s.frameCount = 150;
             return s;
         },
         [](CParamsDetection& p, auto&) { p.m_nMode = DetectionMode::Grey, p.m_nGrayMin = 170; }, true, 0.5},
        {"full colour", green,
         [](CParamsDetection& p, auto&)
         {
             p.m_nMode = DetectionMode::FullColour;
             p.m_nHueMin = 50;
             p.m_nHueMax = 70;
             p.m_nSatMin = 100;
         },
         true, 0.5},
        {"simplified colour", green,
         [](CParamsDetection& p, auto&)
         {
             p.m_nMode = DetectionMode::SimplifiedColour;
             p.m_nHue = 60;
             p.m_nSaturation = 198;
         },
         true, 0},
        {"difference, fixed threshold", backAndForth, difference(false), true, 0.5, true},
        {"difference, Otsu", circle, difference(true), true, 0},
        {"automatic", backAndForth,
         [](CParamsDetection& p, const testlib::SyntheticVideoSpec& s)
         {
             p.m_nMode = DetectionMode::Automatic;
             cv::Mat grey;
             cv::cvtColor(Background(s), grey, cv::COLOR_RGB2GRAY);
             // The automatic set-up's reference covers the arena rectangle only.
             const auto& a = s.arena;
             p.m_imgRef = grey(cv::Rect(static_cast<int>(a.centre.x - a.radius),
                                        static_cast<int>(a.centre.y - a.radius),
                                        static_cast<int>(2 * a.radius), static_cast<int>(2 * a.radius)))
                              .clone();
         },
         true, 0.5, true},
    };
}

CDetectionSettings CaseSettings(const Case& c, const testlib::SyntheticVideo& video)
{
    CParamsDetection params;
    params.m_nSizeFilter = 0;
    c.params(params, video.Spec());
    CDetectionSettings settings;
    CLstZones layer;
    if (c.arena)
        settings.SetArena(ArenaLayer(layer, video.Spec()), nullptr);
    settings.SetFromParams(&params, tAnimalArea());
    settings.m_dScale = c.scale;
    return settings;
}

// The runs of the mode cases with head detection, made once for the tests that read them.
const std::vector<Score>& ModeScores()
{
    static const std::vector<Score> scores = []
    {
        std::vector<Score> all;
        for (const Case& c : ModeCases())
        {
            const testlib::SyntheticVideo video(c.spec());
            CDetectionSettings settings = CaseSettings(c, video);
            all.push_back(Track(video, settings, true));
        }
        return all;
    }();
    return scores;
}

TEST(DetectionAccuracyTest, EveryModeFindsTheCentreAndTheHead)
{
    const std::vector<Case> cases = ModeCases();
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        const Score& s = ModeScores()[i];
        EXPECT_LE(s.longestWrongRun, c.reversals ? 10 : 5) << c.name;
        EXPECT_GE(s.centreWithin1, 0.99 * s.frames)
            << c.name << ": " << s.centreWithin1 << " of " << s.frames;
        EXPECT_GE(s.headRight, 0.95 * s.headFrames)
            << c.name << ": " << s.headRight << " of " << s.headFrames;
    }
}

// The tracks of this build, pinned: a faster kernel must give every sample exactly as before. The
// values hold for this system's OpenCV (its fits are floating point); should an upgrade move them,
// compare the benchmark's track files of both builds before taking the new values.
TEST(DetectionAccuracyTest, EveryModeKeepsItsTrackSampleForSample)
{
    const std::uint64_t golden[] = {
        0x39f161967f01bf55ull, 0x0153033cee91470aull, 0xfd7081b1c8b35fb5ull, 0xaab00ba1d2a529e1ull,
        0xc3c468078f7e04d8ull, 0xe3d0ca2bbbcfe044ull, 0x2a104c53ca16ba4dull, 0x42915b810b981210ull,
    };
    const std::vector<Case> cases = ModeCases();
    ASSERT_EQ(cases.size(), std::size(golden));
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const std::uint64_t digest = ModeScores()[i].digest;
        EXPECT_EQ(digest, golden[i]) << cases[i].name << std::hex << ": 0x" << digest;
    }
}

} // namespace
