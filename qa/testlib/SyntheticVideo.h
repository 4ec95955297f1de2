#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Videos with a known answer: an arena with an animal-shaped blob moving on a known path, the frame
// index drawn into each frame, and the true track beside it.
namespace testlib
{

// Where the animal is meant to be in one frame: the centroid of its silhouette, and whether it is drawn.
struct PathPoint
{
    cv::Point2d centre;
    bool visible = true;
};

// Frame index -> position. Called with -1 and with the frame after the last one too (for the heading),
// so paths must accept any index.
using Path = std::function<PathPoint(int frame)>;

// One turn every framesPerTurn frames, anticlockwise on screen, starting at the rightmost point.
Path CirclePath(cv::Point2d centre, double radius, int framesPerTurn);
// From a to b in framesPerLeg frames, then back, and so on.
Path BackAndForthPath(cv::Point2d a, cv::Point2d b, int framesPerLeg);
// Like BackAndForthPath, standing still for pauseFrames frames at each end.
Path PausingPath(cv::Point2d a, cv::Point2d b, int framesPerLeg, int pauseFrames);
// Walks from inside to outside (past the wall) in framesPerLeg frames, stays unseen there for
// hiddenFrames frames, reappears and walks back; repeats.
Path ExcursionPath(cv::Point2d inside, cv::Point2d outside, int framesPerLeg, int hiddenFrames);
// The given path with frames [first, first + count) not drawn (the animal hides).
Path HideFrames(Path path, int first, int count);
// A list, one point per frame; the first and last points hold outside it.
Path ListPath(std::vector<PathPoint> points);

enum class ArenaShape
{
    None,
    Circle,
    Rectangle,
};

struct ArenaLook
{
    ArenaShape shape = ArenaShape::Circle;
    cv::Point2d centre{320, 250};
    double radius = 200;       // circle
    cv::Size2d size{440, 360}; // rectangle, width and height
    int wallThickness = 6;     // pixels; the wall is drawn centred on the outline
    cv::Scalar wallColour{130, 130, 130};
};

// Sizes in pixels. The body and head are ellipses on the heading; the head overlaps the body's front.
struct AnimalLook
{
    double bodyLength = 44;
    double bodyWidth = 22;
    double headLength = 18;
    double headWidth = 13;
    double tailLength = 0; // 0: no tail
    double tailThickness = 2;
    cv::Scalar colour{40, 40, 40};
};

struct SyntheticVideoSpec
{
    int width = 640;
    int height = 480;
    double fps = 25;
    int frameCount = 250;
    cv::Scalar floorColour{200, 200, 200};
    ArenaLook arena;
    AnimalLook animal;
    Path path; // empty: a circle of radius 120 around the arena centre, one turn in 8 s
    // Degrees the animal may turn in one frame; 0: it faces along its path at once. A path that
    // reverses makes an about-turn, anticlockwise on screen, over 180 / turnPerFrame frames while it
    // already moves back, so the head is where the animal faces, not where it goes.
    double turnPerFrame = 0;
    double noiseSigma = 0; // grey levels of Gaussian noise per pixel, the same for the same seed
    std::uint32_t noiseSeed = 1;
    // The frame mark is a row of 19 squares of this side at the top left corner, aligned on the
    // codecs' 16 pixel blocks: keep the arena clear of it.
    int markCell = 16;

    // A light animal on a dark floor with a lighter wall.
    static SyntheticVideoSpec LightOnDark();
};

struct TruthFrame
{
    int frame = 0;
    double timeMs = 0;  // frame * 1000 / fps
    cv::Point2d centre; // centroid of the silhouette (body, head and tail)
    cv::Point2d head;   // centre of the head ellipse
    bool visible = true;
};

// Writer formats. Which ones work depends on the FFmpeg build: ask CanWrite().
enum class VideoFormat
{
    MjpgAvi,
    MjpgMkv,
    Mp4vMp4,
    XvidAvi,
    H264Mp4,
    H264Mkv,
    H264Avi,
    Ffv1Avi,
    Ffv1Mkv,
    Vp9Webm,
    Vp9Mkv,
    HevcMp4,
    HevcMkv,
};

struct VideoFormatInfo
{
    VideoFormat format;
    const char* name;      // "MJPG in AVI", for messages
    const char* fourcc;    // as given to cv::VideoWriter
    const char* extension; // with the dot; the writer picks the container from it
    bool lossless;
};

const std::vector<VideoFormatInfo>& AllVideoFormats();
// The format's name as a test's name: its letters and digits ("H264inMP4").
std::string TestNameOf(const VideoFormatInfo& info);
const VideoFormatInfo& FormatInfo(VideoFormat format);
// Whether the FFmpeg writer opens this format here (a 2-frame trial, remembered per process).
bool CanWrite(VideoFormat format);

class SyntheticVideo
{
public:
    // Throws std::invalid_argument for a spec it cannot draw (frame mark off the image, frame count
    // beyond the mark's 16 bits, no frames, size or rate not positive).
    explicit SyntheticVideo(SyntheticVideoSpec spec);

    const SyntheticVideoSpec& Spec() const { return m_spec; }
    int FrameCount() const { return m_spec.frameCount; }
    const std::vector<TruthFrame>& Truth() const { return m_truth; }

    // BGR, 8 bits, width x height; the same pixels every time for the same index.
    cv::Mat Frame(int index) const;

    // Writes every frame with the FFmpeg writer. A path whose extension is not the format's own (such
    // as ".mvf") is written under the real extension and renamed. Throws std::runtime_error when the
    // writer does not open.
    void Write(const std::filesystem::path& path, VideoFormat format) const;

    // "frame,time_ms,x,y,head_x,head_y,visible", one line per frame.
    void WriteTruthCsv(const std::filesystem::path& path) const;

private:
    void DrawAnimal(cv::Mat& image, const TruthFrame& truth, cv::Point2d heading) const;

    SyntheticVideoSpec m_spec;
    std::vector<TruthFrame> m_truth;
    std::vector<cv::Point2d> m_heading; // unit vector per frame
    double m_bodyOffset = 0;            // body centre behind the silhouette centroid, along the heading
    double m_headOffset = 0;            // head centre ahead of the body centre
    cv::Mat m_background;               // floor and arena
};

// A short video at 25 fps: a round arena filling most of the frame and the animal going once round
// a circle inside it over the frames.
SyntheticVideoSpec CompactSpec(int width, int height, int frames);

// 320 x 240, an arena of radius 80 with an animal turning on a circle of radius 40 once in 60 frames.
SyntheticVideoSpec SmallSpec(double fps, int frames);

// 320 x 240 at 25 fps, an arena of radius 100 centred on (160, 125) with an animal turning on a
// circle of radius 60 once in 100 frames.
SyntheticVideoSpec WideCircleSpec(int frames);

// Writes 100 frames to path (a .mkv) with per-frame times: 40 ms steps for 50 frames, then 20 ms
// steps, every third frame 15 or 7 ms late, so that neither an average rate nor the container's
// count is right. The source is written beside it. False when there is no ffmpeg; throws
// std::runtime_error when it fails.
bool WriteVariableRateMatroska(const std::filesystem::path& path);

// Writes SmallSpec(25, frames) to path through ffmpeg's encoder with these arguments ("-c:v libx264
// -g 10", say), the container from path's extension; the source is written beside it. False when
// there is no ffmpeg or it cannot write so.
bool WriteEncoded(const std::filesystem::path& path, int frames, const std::string& encoderArguments);

// Overwrites bytes of a written file from its middle on with seeded noise, as a damaged copy would
// hold; the size stays.
void DamageMiddle(const std::filesystem::path& path, int bytes, std::uint32_t seed = 7);

// Copies a written video to the same name with the extension ".mvf" and returns the copy's path.
std::filesystem::path CopyAsMvf(const std::filesystem::path& video);

// The frame index drawn into a frame (cells of markCell pixels), or -1 when the mark cannot be read.
int ReadFrameNumberMark(const cv::Mat& frame, int markCell = 16);

} // namespace testlib
