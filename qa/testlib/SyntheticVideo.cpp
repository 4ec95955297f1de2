/*
 * Generates test videos of a moving animal whose true position is known for each frame. A path
 * function maps a frame number to a point; the SyntheticVideo constructor samples it to work out
 * headings, truth and a background once, and Frame then draws any single frame from these without
 * changing them. Each frame also carries its index as a row of black and white squares, which
 * ReadFrameNumberMark reads back after encoding. Write sends the frames through OpenCV's FFmpeg
 * writer, while the ready-made specs and the helpers that call the ffmpeg program or damage a file
 * build on that.
 */
#include "SyntheticVideo.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>
#include <unistd.h>

namespace testlib
{

namespace
{
// Drawing and reading share these constants. Sixteen bits number the frames 0 to 65535, and the
// whole mark takes 19 squares.
constexpr int kMarkBits = 16;
// A white and a black reference square, the bits, then an even-parity square.
constexpr int kMarkCells = 2 + kMarkBits + 1;
// Drawing coordinates carry this many fraction bits, so the blob sits at sub-pixel positions.
constexpr int kShift = 4;
constexpr double kShiftScale = 1 << kShift;

// The remainder in C++ takes the sign of the value, so -1 % 20 is -1; here it becomes 19. Paths
// need this because the heading of frame 0 looks at frame -1.
int PositiveMod(int value, int period)
{
    const int r = value % period;
    return r < 0 ? r + period : r;
}

cv::Point2d Lerp(cv::Point2d a, cv::Point2d b, double t)
{
    return a + (b - a) * t;
}

// Checked when a path is made, since its function later divides by these counts.
void RequirePositive(int value, const char* what)
{
    if (value <= 0)
        throw std::invalid_argument(std::string(what) + " must be positive");
}

// Rounds to whole units of 1/scale: at scale 16, 10.3 becomes 165, which stands for 10.3125.
cv::Point Fixed(cv::Point2d p, double scale)
{
    return {static_cast<int>(std::lround(p.x * scale)), static_cast<int>(std::lround(p.y * scale))};
}

// The animal as separate convex outlines; filled one at a time, because a single fillPoly call with
// overlapping outlines leaves their overlap empty.
std::vector<std::vector<cv::Point2d>> AnimalOutlines(const AnimalLook& look, cv::Point2d body,
                                                     cv::Point2d head, cv::Point2d u)
{
    // The direction u must have length 1, as the outlines are stretched along u and v. v is u
    // turned by a quarter.
    const cv::Point2d v(-u.y, u.x);
    auto ellipse = [&](cv::Point2d c, double length, double width)
    {
        // One point every 5 degrees.
        constexpr int n = 72;
        std::vector<cv::Point2d> points;
        points.reserve(n);
        for (int k = 0; k < n; ++k)
        {
            const double t = 2 * CV_PI * k / n;
            points.push_back(c + u * (length / 2 * std::cos(t)) + v * (width / 2 * std::sin(t)));
        }
        return points;
    };
    std::vector<std::vector<cv::Point2d>> outlines{ellipse(body, look.bodyLength, look.bodyWidth),
                                                   ellipse(head, look.headLength, look.headWidth)};
    if (look.tailLength > 0)
    {
        // Starts a little inside the body so that it stays attached.
        const cv::Point2d root = body - u * (look.bodyLength / 2 - 1);
        // The root lies one pixel inside the rear end of the body, so the tail shows one pixel
        // less than tailLength behind it.
        const cv::Point2d tip = root - u * look.tailLength;
        const cv::Point2d half = v * (look.tailThickness / 2);
        outlines.push_back({root + half, tip + half, tip - half, root - half});
    }
    return outlines;
}

// Scale and shift work together. Scale 16 with shift 4 keeps the size and gains sub-pixel
// positions; scale 16 with shift 0 really draws 16 times as large.
void FillOutlines(cv::Mat& image, const std::vector<std::vector<cv::Point2d>>& outlines, double scale,
                  const cv::Scalar& colour, int lineType, int shift)
{
    for (const auto& outline : outlines)
    {
        std::vector<cv::Point> points;
        points.reserve(outline.size());
        for (const auto& p : outline)
            points.push_back(Fixed(p, scale));
        cv::fillConvexPoly(image, points, colour, lineType, shift);
    }
}

// to_chars ignores the locale, so the decimal sign is a point on every machine and cannot be mixed
// up with the commas of the CSV. 12.3456 gives 12.346.
std::string FormatFixed(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    return std::string(buffer, result.ptr);
}

// Opened for colour, so the frames must have three channels and exactly this size.
cv::VideoWriter OpenWriter(const std::string& path, const VideoFormatInfo& info, double fps, cv::Size size)
{
    const char* c = info.fourcc;
    return cv::VideoWriter(path, cv::CAP_FFMPEG, cv::VideoWriter::fourcc(c[0], c[1], c[2], c[3]), fps, size,
                           true);
}
} // namespace

Path CirclePath(cv::Point2d centre, double radius, int framesPerTurn)
{
    RequirePositive(framesPerTurn, "framesPerTurn");
    return [=](int frame)
    {
        // Frame 0 is at the right of the centre; with 100 frames per turn, frame 25 is straight
        // above it.
        const double a = 2 * CV_PI * frame / framesPerTurn;
        // y grows downwards, so minus sin turns anticlockwise as seen.
        return PathPoint{{centre.x + radius * std::cos(a), centre.y - radius * std::sin(a)}, true};
    };
}

Path BackAndForthPath(cv::Point2d a, cv::Point2d b, int framesPerLeg)
{
    RequirePositive(framesPerLeg, "framesPerLeg");
    return [=](int frame)
    {
        // With 10 frames per leg the period is 20: phase 10 is at b, and phase 13 is mirrored to
        // 7, seven tenths of the way from a.
        const int phase = PositiveMod(frame, 2 * framesPerLeg);
        const int along = phase <= framesPerLeg ? phase : 2 * framesPerLeg - phase;
        return PathPoint{Lerp(a, b, static_cast<double>(along) / framesPerLeg), true};
    };
}

Path PausingPath(cv::Point2d a, cv::Point2d b, int framesPerLeg, int pauseFrames)
{
    RequirePositive(framesPerLeg, "framesPerLeg");
    RequirePositive(pauseFrames, "pauseFrames");
    const int leg = framesPerLeg;
    const int pause = pauseFrames;
    return [=](int frame)
    {
        // One period is a leg, a pause at b, the leg back and a pause at a. With leg 10 and pause
        // 5, phase 12 rests at b, phase 20 is halfway back (1 - 5/10) and phases 25 to 29 rest at
        // a.
        const int phase = PositiveMod(frame, 2 * (leg + pause));
        double t;
        if (phase < leg)
            t = static_cast<double>(phase) / leg;
        else if (phase < leg + pause)
            t = 1;
        else if (phase < 2 * leg + pause)
            t = 1 - static_cast<double>(phase - leg - pause) / leg;
        else
            t = 0;
        return PathPoint{Lerp(a, b, t), true};
    };
}

Path ExcursionPath(cv::Point2d inside, cv::Point2d outside, int framesPerLeg, int hiddenFrames)
{
    RequirePositive(framesPerLeg, "framesPerLeg");
    RequirePositive(hiddenFrames, "hiddenFrames");
    const int leg = framesPerLeg;
    const int hidden = hiddenFrames;
    return [=](int frame)
    {
        // With leg 10 and 5 hidden frames the period is 25: phases 10 to 14 are invisible at the
        // outside point, and phase 15 is visible there again before the way back. There is no rest
        // at the inside point.
        const int phase = PositiveMod(frame, 2 * leg + hidden);
        if (phase < leg)
            return PathPoint{Lerp(inside, outside, static_cast<double>(phase) / leg), true};
        if (phase < leg + hidden)
            return PathPoint{outside, false};
        return PathPoint{Lerp(outside, inside, static_cast<double>(phase - leg - hidden) / leg), true};
    };
}

Path HideFrames(Path path, int first, int count)
{
    return [path = std::move(path), first, count](int frame)
    {
        // Only the flag changes. The position goes on underneath, so heading and truth run through
        // the hidden frames without a jump. Frame first + count is visible again if the inner path
        // says so.
        PathPoint p = path(frame);
        if (frame >= first && frame < first + count)
            p.visible = false;
        return p;
    };
}

Path ListPath(std::vector<PathPoint> points)
{
    // With an empty list, size() - 1 below would wrap round to a huge index.
    if (points.empty())
        throw std::invalid_argument("a list path needs at least one point");
    // Frames outside the list hold its ends: of three points, frame -1 gives the first and frame 7
    // the last.
    return [points = std::move(points)](int frame)
    { return points[std::clamp<std::size_t>(std::max(frame, 0), 0, points.size() - 1)]; };
}

SyntheticVideoSpec SyntheticVideoSpec::LightOnDark()
{
    SyntheticVideoSpec spec;
    spec.floorColour = {50, 50, 50};
    spec.arena.wallColour = {110, 110, 110};
    spec.animal.colour = {225, 225, 225};
    return spec;
}

// Keeps letters and digits only, as GoogleTest does not accept spaces or dots in the name of a
// parameterised test: "H.264 in MP4" gives H264inMP4. The cast matters because isalnum is
// undefined for negative values.
std::string TestNameOf(const VideoFormatInfo& info)
{
    std::string name;
    for (const char* c = info.name; *c != '\0'; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name;
}

const std::vector<VideoFormatInfo>& AllVideoFormats()
{
    // Static, so the references that this function and FormatInfo hand out stay valid until the
    // program ends.
    static const std::vector<VideoFormatInfo> formats{
        {VideoFormat::MjpgAvi, "MJPG in AVI", "MJPG", ".avi", false},
        {VideoFormat::MjpgMkv, "MJPG in Matroska", "MJPG", ".mkv", false},
        {VideoFormat::Mp4vMp4, "MPEG-4 part 2 in MP4", "mp4v", ".mp4", false},
        {VideoFormat::XvidAvi, "XVID in AVI", "XVID", ".avi", false},
        {VideoFormat::H264Mp4, "H.264 in MP4", "avc1", ".mp4", false},
        {VideoFormat::H264Mkv, "H.264 in Matroska", "H264", ".mkv", false},
        {VideoFormat::H264Avi, "H.264 in AVI", "H264", ".avi", false},
        {VideoFormat::Ffv1Avi, "FFV1 in AVI", "FFV1", ".avi", true},
        {VideoFormat::Ffv1Mkv, "FFV1 in Matroska", "FFV1", ".mkv", true},
        {VideoFormat::Vp9Webm, "VP9 in WebM", "VP90", ".webm", false},
        {VideoFormat::Vp9Mkv, "VP9 in Matroska", "VP90", ".mkv", false},
        {VideoFormat::HevcMp4, "HEVC in MP4", "hvc1", ".mp4", false},
        {VideoFormat::HevcMkv, "HEVC in Matroska", "HEVC", ".mkv", false},
    };
    return formats;
}

const VideoFormatInfo& FormatInfo(VideoFormat format)
{
    for (const auto& info : AllVideoFormats())
        if (info.format == format)
            return info;
    throw std::invalid_argument("unknown video format");
}

// Finds out by encoding two small frames, as whether a codec works depends on the FFmpeg build.
// The answer, yes or no, is remembered for the life of the process. The lock is held during the
// trial, so two threads do not try the same format at once.
bool CanWrite(VideoFormat format)
{
    static std::mutex mutex;
    static std::map<VideoFormat, bool> known;
    std::lock_guard lock(mutex);
    if (auto it = known.find(format); it != known.end())
        return it->second;

    const VideoFormatInfo& info = FormatInfo(format);
    // The process id and the format number keep test programs running side by side from using the
    // same trial file.
    const auto path =
        std::filesystem::temp_directory_path() / ("morvena-writer-trial-" + std::to_string(::getpid()) + "-" +
                                                  std::to_string(static_cast<int>(format)) + info.extension);
    bool ok = false;
    {
        const cv::Size size(64, 64);
        cv::VideoWriter writer = OpenWriter(path.string(), info, 25, size);
        if (writer.isOpened())
        {
            const cv::Mat frame(size, CV_8UC3, cv::Scalar(128, 128, 128));
            writer.write(frame);
            writer.write(frame);
            writer.release();
            // An opened writer is not proof enough; something must have reached the file. The size
            // is read after release(), which finishes the file.
            ok = std::filesystem::file_size(path) > 0;
        }
    }
    // With an error code, a file that cannot be removed, or was never made, does not throw.
    std::error_code ec;
    std::filesystem::remove(path, ec);
    known[format] = ok;
    return ok;
}

// The steps build on each other: the path must be set before headings are taken from it, and the
// truth needs the headings as well as both offsets along the body axis.
SyntheticVideo::SyntheticVideo(SyntheticVideoSpec spec) : m_spec(std::move(spec))
{
    RequirePositive(m_spec.width, "width");
    RequirePositive(m_spec.height, "height");
    RequirePositive(m_spec.frameCount, "frameCount");
    // Written as a negation so that NaN is refused too.
    if (!(m_spec.fps > 0))
        throw std::invalid_argument("fps must be positive");
    if (m_spec.frameCount > (1 << kMarkBits))
        throw std::invalid_argument("the frame mark holds at most 65536 frames");
    // A cell of 16 pixels needs a width of 304.
    if (m_spec.markCell < 8 || kMarkCells * m_spec.markCell > m_spec.width || m_spec.markCell > m_spec.height)
        throw std::invalid_argument("the frame mark does not fit the image (cells of 8 pixels at least)");
    // Without a path the animal circles the arena's centre once in 8 seconds, which is 200 frames
    // at 25 fps.
    if (!m_spec.path)
        m_spec.path = CirclePath(m_spec.arena.centre, 120, static_cast<int>(std::lround(8 * m_spec.fps)));

    const AnimalLook& look = m_spec.animal;
    // The head's centre lies a fifth of its length beyond the front of the body, so the two
    // ellipses overlap.
    m_headOffset = look.bodyLength / 2 + look.headLength * 0.2;

    // Centroid of the silhouette relative to the body centre, facing +x, from a drawing at 16 times the size.
    {
        constexpr double scale = 16;
        // At least as far as any part extends from the body centre, so the square mask of twice
        // this side cuts nothing off and the centroid is not biased.
        const double reach = look.bodyLength + look.headLength + look.tailLength + 4;
        const int side = static_cast<int>(std::ceil(2 * reach * scale));
        cv::Mat mask(side, side, CV_8UC1, cv::Scalar(0));
        const cv::Point2d body(reach, reach);
        FillOutlines(mask, AnimalOutlines(look, body, body + cv::Point2d(m_headOffset, 0), {1, 0}), scale,
                     cv::Scalar(255), cv::LINE_8, 0);
        // Binary moments: m00 counts the filled pixels, and m10 / m00 is their mean x. Dividing by
        // the scale and taking off the body's own position leaves the offset along the axis;
        // across it the shape is symmetrical, so no second offset is needed.
        const cv::Moments m = cv::moments(mask, true);
        m_bodyOffset = m.m00 > 0 ? m.m10 / m.m00 / scale - reach : 0;
    }

    // Heading from the neighbouring frames; held while the animal stands still.
    const int n = m_spec.frameCount;
    m_heading.assign(n, cv::Point2d(0, 0));
    int firstKnown = -1;
    for (int f = 0; f < n; ++f)
    {
        // A path is therefore also asked for frame -1 and for frame n, and has to answer both.
        // Taking both neighbours gives the direction through the frame rather than into or out of
        // it.
        const cv::Point2d d = m_spec.path(f + 1).centre - m_spec.path(f - 1).centre;
        const double length = std::hypot(d.x, d.y);
        if (length > 1e-9)
        {
            m_heading[f] = d / length;
            if (firstKnown < 0)
                firstKnown = f;
        }
        else if (f > 0)
            m_heading[f] = m_heading[f - 1];
    }
    // Frames before the first movement have nothing to hold, so they take the first known heading.
    // When the animal never moves, firstKnown stays -1 and the loop gives all frames the direction
    // +x.
    const cv::Point2d initial = firstKnown >= 0 ? m_heading[firstKnown] : cv::Point2d(1, 0);
    for (int f = 0; f < n && f != firstKnown; ++f)
        m_heading[f] = initial;
    // Zero or less leaves the turns unlimited.
    if (m_spec.turnPerFrame > 0)
    {
        const double limit = m_spec.turnPerFrame * CV_PI / 180;
        for (int f = 1; f < n; ++f)
        {
            // The previous heading is already limited, so what is left of a sharp turn carries
            // over to the next frames: at 30 degrees per frame a reversal takes about six.
            const cv::Point2d from = m_heading[f - 1], to = m_heading[f];
            const double cross = from.x * to.y - from.y * to.x;
            // The signed angle between the two, from -180 to 180 degrees, so the turn goes the
            // shorter way round.
            const double turn = std::atan2(cross, from.dot(to));
            if (std::abs(turn) <= limit)
                continue;
            // Exactly opposite: anticlockwise as seen, which is negative angles with y downwards.
            const double step = cross > 1e-9 ? limit : -limit;
            m_heading[f] = {from.x * std::cos(step) - from.y * std::sin(step),
                            from.x * std::sin(step) + from.y * std::cos(step)};
        }
    }

    m_truth.reserve(n);
    for (int f = 0; f < n; ++f)
    {
        const PathPoint p = m_spec.path(f);
        // The path's point is the centroid of the whole silhouette, not the middle of the body. If
        // a tail pulls the centroid 3 pixels back, m_bodyOffset is -3 and the body sits 3 pixels
        // ahead of the point. Hidden frames get a truth entry as well, with visible false.
        const cv::Point2d body = p.centre - m_heading[f] * m_bodyOffset;
        m_truth.push_back(
            {f, f * 1000.0 / m_spec.fps, p.centre, body + m_heading[f] * m_headOffset, p.visible});
    }

    // Drawn once here; Frame copies it.
    m_background = cv::Mat(m_spec.height, m_spec.width, CV_8UC3, m_spec.floorColour);
    const ArenaLook& arena = m_spec.arena;
    switch (arena.shape)
    {
    case ArenaShape::None:
        break;
    case ArenaShape::Circle:
        cv::circle(m_background, Fixed(arena.centre, kShiftScale),
                   static_cast<int>(std::lround(arena.radius * kShiftScale)), arena.wallColour,
                   arena.wallThickness, cv::LINE_AA, kShift);
        break;
    case ArenaShape::Rectangle:
    {
        const cv::Point2d half(arena.size.width / 2, arena.size.height / 2);
        cv::rectangle(m_background, Fixed(arena.centre - half, kShiftScale),
                      Fixed(arena.centre + half, kShiftScale), arena.wallColour, arena.wallThickness,
                      cv::LINE_AA, kShift);
        break;
    }
    }
}

// Takes the body position back from the centroid in the same way as the constructor did, so the
// drawing agrees with the truth.
void SyntheticVideo::DrawAnimal(cv::Mat& image, const TruthFrame& truth, cv::Point2d heading) const
{
    const cv::Point2d body = truth.centre - heading * m_bodyOffset;
    const auto outlines = AnimalOutlines(m_spec.animal, body, truth.head, heading);
    std::vector<cv::Point2f> all;
    for (const auto& outline : outlines)
        all.insert(all.end(), outline.begin(), outline.end());
    const cv::Rect2f bounds = cv::boundingRect(all);
    // The box is widened to whole pixels with a margin for partly covered edges, then cut to the
    // image. An animal half outside is drawn in part, and one fully outside leaves the box empty.
    const cv::Rect box = cv::Rect(cv::Point(static_cast<int>(std::floor(bounds.x)) - 1,
                                            static_cast<int>(std::floor(bounds.y)) - 1),
                                  cv::Point(static_cast<int>(std::ceil(bounds.br().x)) + 2,
                                            static_cast<int>(std::ceil(bounds.br().y)) + 2)) &
                         cv::Rect(0, 0, image.cols, image.rows);
    if (box.empty())
        return;

    // OpenCV's anti-aliased fill widens a shape by half a pixel, which moves a thin tail's weight; the
    // covered fraction of each pixel, from a drawing at 8 times the size, keeps the centroid where it
    // belongs. Sub-pixel k of pixel X has its centre at X - 0.5 + (k + 0.5) / 8.
    constexpr int factor = 8;
    cv::Mat fine(box.height * factor, box.width * factor, CV_8UC1, cv::Scalar(0));
    std::vector<std::vector<cv::Point2d>> local;
    for (const auto& outline : outlines)
    {
        std::vector<cv::Point2d> points;
        // Moves the outline to the box's origin and to sub-pixel units: the centre of the box's
        // first pixel lands at (0 + 0.5) * 8 - 0.5 = 3.5, the middle of sub-pixels 0 to 7.
        for (const auto& p : outline)
            points.push_back((p - cv::Point2d(box.x, box.y) + cv::Point2d(0.5, 0.5)) * factor -
                             cv::Point2d(0.5, 0.5));
        local.push_back(std::move(points));
    }
    // All parts go into one mask, so where head, body and tail overlap the colour is still blended
    // only once.
    FillOutlines(fine, local, kShiftScale, cv::Scalar(255), cv::LINE_8, kShift);
    cv::Mat coverage;
    fine.convertTo(fine, CV_32F, 1.0 / 255);
    // Shrinking by area averages each block of 8 by 8: 16 covered sub-pixels of 64 give a coverage
    // of 0.25.
    cv::resize(fine, coverage, box.size(), 0, 0, cv::INTER_AREA);

    const cv::Scalar& colour = m_spec.animal.colour;
    for (int y = 0; y < box.height; ++y)
    {
        auto* row = image.ptr<cv::Vec3b>(box.y + y) + box.x;
        const float* alpha = coverage.ptr<float>(y);
        for (int x = 0; x < box.width; ++x)
        {
            if (alpha[x] <= 0)
                continue;
            // Mixes by coverage: a floor of 200 under an animal of 40 at 0.25 gives 200 - 160 *
            // 0.25 = 160.
            for (int c = 0; c < 3; ++c)
                row[x][c] = cv::saturate_cast<uchar>(row[x][c] + (colour[c] - row[x][c]) * alpha[x]);
        }
    }
}

cv::Mat SyntheticVideo::Frame(int index) const
{
    if (index < 0 || index >= FrameCount())
        throw std::out_of_range("frame index out of range");
    // A plain copy of the cv::Mat would share its pixels, and the drawing below would end up in
    // the background of later frames.
    cv::Mat image = m_background.clone();

    const int cell = m_spec.markCell;
    unsigned parity = 0;
    auto square = [&](int i, bool white)
    {
        const cv::Scalar colour = white ? cv::Scalar(255, 255, 255) : cv::Scalar(0, 0, 0);
        image(cv::Rect(i * cell, 0, cell, cell)).setTo(colour);
    };
    square(0, true);
    square(1, false);
    // Highest bit first, the order ReadFrameNumberMark expects. Index 5 ends in black, white,
    // black, white is not reversed: its last three squares are white, black, white, and with two
    // bits set the parity square is black.
    for (int b = 0; b < kMarkBits; ++b)
    {
        const bool bit = (index >> (kMarkBits - 1 - b)) & 1;
        parity ^= bit;
        square(2 + b, bit);
    }
    square(2 + kMarkBits, parity != 0);

    // Drawn after the mark, so a path through the top left row would cover squares and make the
    // number unreadable.
    const TruthFrame& truth = m_truth[index];
    if (truth.visible)
        DrawAnimal(image, truth, m_heading[index]);

    if (m_spec.noiseSigma > 0)
    {
        // Seeded by frame, so that any frame can be made alone and comes out the same.
        cv::RNG rng((static_cast<std::uint64_t>(m_spec.noiseSeed) << 32) ^
                    (static_cast<std::uint64_t>(index) + 1) * 0x9E3779B97F4A7C15ULL);
        // Signed, because half of the noise is negative. The sum is then clipped to 0 to 255
        // rather than wrapping round.
        cv::Mat noise(image.size(), CV_16SC3);
        rng.fill(noise, cv::RNG::NORMAL, 0, m_spec.noiseSigma);
        cv::add(image, noise, image, cv::noArray(), CV_8U);
    }
    return image;
}

void SyntheticVideo::Write(const std::filesystem::path& path, VideoFormat format) const
{
    const VideoFormatInfo& info = FormatInfo(format);
    // The writer picks the container from the extension.
    const bool rename = path.extension() != info.extension;
    // An MJPG in AVI meant for clip.mvf is written as clip.mvf.avi and renamed at the end.
    std::filesystem::path target = path;
    if (rename)
        target += info.extension;

    {
        // The inner block ends the writer's life before the rename, as the container is only
        // finished when the writer closes.
        cv::VideoWriter writer = OpenWriter(target.string(), info, m_spec.fps, {m_spec.width, m_spec.height});
        if (!writer.isOpened())
            throw std::runtime_error(std::string("the FFmpeg writer does not open ") + info.name + " for " +
                                     target.string());
        for (int f = 0; f < FrameCount(); ++f)
            writer.write(Frame(f));
    }
    if (rename)
        std::filesystem::rename(target, path);
}

void SyntheticVideo::WriteTruthCsv(const std::filesystem::path& path) const
{
    std::ofstream out(path, std::ios::binary);
    out << "frame,time_ms,x,y,head_x,head_y,visible\n";
    for (const auto& t : m_truth)
        out << t.frame << ',' << FormatFixed(t.timeMs) << ',' << FormatFixed(t.centre.x) << ','
            << FormatFixed(t.centre.y) << ',' << FormatFixed(t.head.x) << ',' << FormatFixed(t.head.y) << ','
            << (t.visible ? 1 : 0) << '\n';
    // Closed before the check, so that an error in writing out the last buffered data is noticed
    // too.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

SyntheticVideoSpec SmallSpec(double fps, int frames)
{
    SyntheticVideoSpec spec;
    spec.width = 320;
    spec.height = 240;
    spec.fps = fps;
    spec.frameCount = frames;
    spec.arena.centre = {160, 140};
    spec.arena.radius = 80;
    // One turn in 60 frames at half the arena's radius, well away from the wall.
    spec.path = CirclePath({160, 140}, 40, 60);
    return spec;
}

SyntheticVideoSpec WideCircleSpec(int frames)
{
    SyntheticVideoSpec spec;
    spec.width = 320;
    spec.height = 240;
    spec.fps = 25;
    spec.frameCount = frames;
    spec.arena.centre = {160, 125};
    spec.arena.radius = 100;
    // One turn takes 4 seconds, with a step of about 3.8 pixels per frame (2 * pi * 60 / 100).
    spec.path = CirclePath(spec.arena.centre, 60, 100);
    return spec;
}

bool WriteVariableRateMatroska(const std::filesystem::path& path)
{
    // Asked separately from WriteEncoded, whose false would not tell a missing program from a
    // failed run. Here the first returns false and the second throws.
    if (std::system("ffmpeg -version >/dev/null 2>&1") != 0)
        return false;
    // Times are set in milliseconds: the first 50 frames are 40 apart, the rest 20 apart, and each
    // frame with N mod 3 = 1 comes late by 15 or 7. Frames 0 to 3 get 0, 55, 80 and 120; frames 50
    // to 52 get 2000, 2020 and 2047. The vfr mode and the encoder time base keep these times
    // instead of evening them out to a constant rate.
    if (!WriteEncoded(path, 100,
                      "-vf 'settb=1/1000,setpts=if(lt(N\\,50)\\,N*40+15*eq(mod(N\\,3)\\,1)\\,"
                      "2000+(N-50)*20+7*eq(mod(N\\,3)\\,1))/1000/TB' -fps_mode vfr -enc_time_base 1/1000 "
                      "-c:v mjpeg -q:v 2"))
        throw std::runtime_error("ffmpeg could not write " + path.string());
    return true;
}

bool WriteEncoded(const std::filesystem::path& path, int frames, const std::string& encoderArguments)
{
    if (std::system("ffmpeg -version >/dev/null 2>&1") != 0)
        return false;
    std::filesystem::path source = path;
    // The intermediate video gets a name of its own, clip.source.avi for clip.mkv, because ffmpeg
    // cannot read and write the same file.
    source.replace_extension(".source.avi");
    SyntheticVideo(SmallSpec(25, frames)).Write(source, VideoFormat::MjpgAvi);
    const std::string command = "ffmpeg -v error -y -i '" + source.string() + "' " + encoderArguments + " '" +
                                path.string() + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

void DamageMiddle(const std::filesystem::path& path, int bytes, std::uint32_t seed)
{
    // Opened for reading and writing, which keeps the content; with out alone the file would be
    // emptied.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    const auto size = static_cast<std::streamoff>(std::filesystem::file_size(path));
    // The damage starts at half the size, so this keeps it within the file, whose length does not
    // change: 500 bytes in a file of 1000 cover 500 to 999.
    if (!file || size < 2 * bytes)
        throw std::runtime_error("cannot damage " + path.string());
    // The same seed gives the same bytes, so a failing test can be repeated.
    std::mt19937 noise(seed);
    file.seekp(size / 2);
    for (int i = 0; i < bytes; ++i)
        file.put(static_cast<char>(noise() & 0xff));
    if (!file)
        throw std::runtime_error("cannot damage " + path.string());
}

// The content stays as it is; only the extension differs. The copy lies beside the original and
// replaces an earlier one.
std::filesystem::path CopyAsMvf(const std::filesystem::path& video)
{
    std::filesystem::path copy = video;
    copy.replace_extension(".mvf");
    std::filesystem::copy_file(video, copy, std::filesystem::copy_options::overwrite_existing);
    return copy;
}

// Returns the frame's index, or -1 when the mark cannot be read with certainty. The cell size must
// be the one the video was drawn with.
int ReadFrameNumberMark(const cv::Mat& frame, int markCell)
{
    if (frame.empty() || markCell < 4 || frame.cols < kMarkCells * markCell || frame.rows < markCell)
        return -1;
    cv::Mat strip = frame(cv::Rect(0, 0, kMarkCells * markCell, markCell));
    cv::Mat grey;
    if (strip.channels() == 3)
        cv::cvtColor(strip, grey, cv::COLOR_BGR2GRAY);
    else if (strip.channels() == 1)
        grey = strip;
    else
        return -1;

    // The middle of each square only: codecs smear the edges.
    const int inset = markCell / 4;
    // With cells of 16 pixels the inset is 4, and the level is the mean of the middle 8 by 8.
    auto level = [&](int i)
    {
        return cv::mean(
            grey(cv::Rect(i * markCell + inset, inset, markCell - 2 * inset, markCell - 2 * inset)))[0];
    };
    const double white = level(0);
    const double black = level(1);
    // The two reference squares show what white and black became in the encoding. Too close
    // together, they mean that there is no mark or that it is washed out.
    if (white - black < 64)
        return -1;
    const double middle = (white + black) / 2;
    // Levels between the two limits count as unreadable rather than guessed: with white 240 and
    // black 16 the middle is 128 and the margin 56, so a one lies above 184 and a zero below 72.
    const double margin = (white - black) / 4;
    auto bit = [&](int i)
    {
        const double v = level(i);
        return v > middle + margin ? 1 : v < middle - margin ? 0 : -1;
    };

    int value = 0;
    int parity = 0;
    for (int b = 0; b < kMarkBits; ++b)
    {
        const int v = bit(2 + b);
        if (v < 0)
            return -1;
        value = (value << 1) | v;
        parity ^= v;
    }
    // An unreadable parity square gives -1, which matches neither parity. One wrong bit is caught;
    // two cancel out.
    return bit(2 + kMarkBits) == parity ? value : -1;
}

SyntheticVideoSpec CompactSpec(int width, int height, int frames)
{
    SyntheticVideoSpec spec;
    spec.width = width;
    spec.height = height;
    spec.frameCount = frames;
    // Below the frame mark's row of squares.
    const cv::Point2d centre{width / 2.0, height / 2.0 + 10};
    // At 320 by 240 the arena is centred at (160, 130) with radius 90, and the animal circles at
    // 40.5 pixels, once over the whole video.
    spec.arena.centre = centre;
    spec.arena.radius = std::min(width, height) * 0.375;
    spec.path = CirclePath(centre, spec.arena.radius * 0.45, frames);
    return spec;
}

} // namespace testlib
