/*
 * Checks how a track of detected positions and the times of a video's frames are packed into bytes
 * and read back. A test builds samples with Detected, loads them into a CTestTrack through Fill
 * and packs them; DecodePointsBlob then reads the points together with a separate blob of frame
 * times. The point records carry frame numbers but no times, so the decoder derives MilliSec from
 * that second blob. Decoding is all or nothing: damaged input leaves the track empty. The last two
 * tests cover a fixed-width layout and outlines stored as text, which have functions of their own.
 */
#include "detect/TrackBlob.h"

#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <span>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;

// The head defaults to -1, -1, which stands for no head found. MilliSec and Contour keep the
// defaults of tMyPoint unless a test sets them afterwards.
tMyPoint Detected(int frame, int x, int y, int left, int top, int right, int bottom, int hx = -1, int hy = -1)
{
    tMyPoint p;
    p.NumFrame = frame;
    p.ImgX = x;
    p.ImgY = y;
    p.BlobLeft = left;
    p.BlobTop = top;
    p.BlobRight = right;
    p.BlobBottom = bottom;
    p.HeadX = hx;
    p.HeadY = hy;
    return p;
}

// Replaces the track's content with the samples, in order. The random test compares decoded tracks
// with tracks built here, so the decoder has to end with the same derived values as this sequence
// of calls.
void Fill(CTestTrack& track, const std::vector<tMyPoint>& samples)
{
    track.RemoveAll();
    for (const tMyPoint& p : samples)
        track.AddPoint(p, true);
    // The argument is negative for a track of fewer than 11 points: one sample gives -10.
    track.RecalcPath(track.GetPointCount() - 11);
}

Bytes Encode(const std::vector<tMyPoint>& samples, bool heads)
{
    CTestTrack track;
    Fill(track, samples);
    return EncodePointsBlob(track, heads);
}

// Three frames of a video, 0, 40 and 80 ms.
const Bytes kThreeTimes = EncodeFrameTimesBlob(std::vector<std::uint32_t>{0, 40, 80});

// Pins the exact bytes, so a change of layout shows here even if encoder and decoder still agree
// with each other.
TEST(TrackBlob, EncodesTheRecordBytes)
{
    const tMyPoint sample = Detected(200, 10, 20, 5, 15, 30, 40);
    // Numbers are written 7 bits at a time, low bits first, with the top bit set while more
    // follow: 200 becomes C8 01. Then come x 10 and y 20, the distances from that position to the
    // box's left, top, right and bottom (10-5=5, 20-15=5, 30-10=20, 40-20=20), and the outline's
    // point count, 0.
    EXPECT_EQ(Encode({sample}, false), (Bytes{0xC8, 0x01, 0x0A, 0x14, 0x05, 0x05, 0x14, 0x14, 0x00}));
    // With heads on, a sample that has none costs one extra 0 byte in front of the outline count.
    EXPECT_EQ(Encode({sample}, true), (Bytes{0xC8, 0x01, 0x0A, 0x14, 0x05, 0x05, 0x14, 0x14, 0x00, 0x00}));
    // A head is stored from the box's top left corner plus one, which keeps 0 free for "no head":
    // 12-5+1=8 and 18-15+1=4.
    EXPECT_EQ(Encode({Detected(200, 10, 20, 5, 15, 30, 40, 12, 18)}, true),
              (Bytes{0xC8, 0x01, 0x0A, 0x14, 0x05, 0x05, 0x14, 0x14, 0x08, 0x04, 0x00}));
    // Frames as differences; an outline relative to the box; negatives as 0.
    tMyPoint second = Detected(101, 3, 3, 4, 0, 2, 9);
    // The box starts at (4, 0), so the outline point (4, 2) is written as 0, 2. The point (1, 9)
    // lies 3 left of the box and is written as 0, 9. In the same way x 3 minus left 4, and right 2
    // minus x 3, both become 0.
    second.Contour = {{4, 2}, {1, 9}};
    EXPECT_EQ(Encode({Detected(100, 0, 0, 0, 0, 0, 0), second}, false),
              (Bytes{100, 0, 0, 0, 0, 0, 0, 0, 1, 3, 3, 0, 3, 0, 6, 2, 0, 2, 0, 9}));
    CTestTrack empty;
    EXPECT_TRUE(EncodePointsBlob(empty, true).empty());
}

TEST(TrackBlob, TimesComeFromTheFrameTimeBlob)
{
    // The samples sit on frames 0, 1 and 2, and the same bytes are decoded against different frame
    // times below.
    const Bytes points = Encode(
        {Detected(0, 1, 1, 0, 0, 2, 2), Detected(1, 2, 2, 1, 1, 3, 3), Detected(2, 3, 3, 2, 2, 4, 4)}, false);
    // With equal durations, frame i falls at i * last / (count - 1), rounded: 4 frames ending at
    // 100 ms give 33.3 and 66.7, hence 33 and 67. A single frame leaves no interval to divide by,
    // so the times stay -1, though frames 1 and 2 are still accepted. A table is looked up by
    // frame number and may be longer than the track.
    struct Case
    {
        const char* name;
        Bytes times;
        std::vector<int> ms;
        std::uint32_t lastMs;
        int frames;
    } cases[] = {
        {"no frame times", {}, {-1, -1, -1}, 0, 0},
        {"equal durations", EncodeFrameTimesBlob(3, 200), {0, 100, 200}, 200, 3},
        {"rounded", EncodeFrameTimesBlob(4, 100), {0, 33, 67}, 100, 4},
        {"one frame: no time", EncodeFrameTimesBlob(1, 500), {-1, -1, -1}, 500, 1},
        {"a table", EncodeFrameTimesBlob(std::vector<std::uint32_t>{7, 47, 120, 121}), {7, 47, 120}, 121, 4},
    };
    for (const Case& c : cases)
    {
        CTestTrack track;
        // Both outputs start at 9 so that the case without frame times proves they are set to 0
        // and not just left alone.
        std::uint32_t lastMs = 9;
        int frames = 9;
        EXPECT_TRUE(DecodePointsBlob(track, points, c.times, lastMs, frames, false)) << c.name;
        ASSERT_EQ(track.GetPointCount(), 3) << c.name;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(track.GetPointAt(i)->MilliSec, c.ms[i]) << c.name << " " << i;
        EXPECT_EQ(lastMs, c.lastMs) << c.name;
        EXPECT_EQ(frames, c.frames) << c.name;
        // The track keeps the same two values as the output arguments.
        EXPECT_EQ(track.m_nVideoMs, static_cast<int>(c.lastMs)) << c.name;
        EXPECT_EQ(track.m_nVideoFrames, c.frames) << c.name;
    }
    // An empty points blob only reads the frame times.
    CTestTrack track;
    std::uint32_t lastMs = 0;
    int frames = 0;
    EXPECT_TRUE(DecodePointsBlob(track, {}, EncodeFrameTimesBlob(25, 960), lastMs, frames, false));
    EXPECT_EQ(track.GetPointCount(), 0);
    EXPECT_EQ(lastMs, 960u);
    EXPECT_EQ(frames, 25);
}

TEST(TrackBlob, FrameTimeTableRoundTrips)
{
    // The fixed seed makes mt19937 give the same table at each run: steps of 30 to 49 ms, starting
    // at 1000.
    std::mt19937 random(11);
    std::vector<std::uint32_t> times{1000};
    for (int i = 1; i < 500; ++i)
        times.push_back(times.back() + 30 + random() % 20);
    times.push_back(times.back()); // a repeated time makes the smallest step 0
    std::vector<tMyPoint> samples;
    // Every third frame has a sample, so a time has to be found by frame number and not by the
    // sample's position in the track. The 501 times give 167 samples, the last on frame 498; the
    // repeated time on frame 500 is checked through lastMs.
    for (int f = 0; f < static_cast<int>(times.size()); f += 3)
        samples.push_back(Detected(f, f % 50, 5, 0, 0, 60, 10));
    CTestTrack track;
    std::uint32_t lastMs = 0;
    int frames = 0;
    ASSERT_TRUE(
        DecodePointsBlob(track, Encode(samples, false), EncodeFrameTimesBlob(times), lastMs, frames, false));
    ASSERT_EQ(track.GetPointCount(), static_cast<int>(samples.size()));
    for (int i = 0; i < track.GetPointCount(); ++i)
        EXPECT_EQ(TrackMs(track.GetPointAt(i)->MilliSec), times[track.GetPointAt(i)->NumFrame]) << i;
    EXPECT_EQ(lastMs, times.back());
    EXPECT_EQ(frames, static_cast<int>(times.size()));
}

TEST(TrackBlob, RandomTracksRoundTrip)
{
    // The seed is fixed, but how uniform_int_distribution maps the numbers is up to the standard
    // library, so the tracks may differ between toolchains.
    std::mt19937 random(2024);
    const auto pick = [&random](int low, int high)
    { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int round = 0; round < 40; ++round)
    {
        const bool heads = round % 2 == 0;
        const int count = pick(1, 300);
        std::vector<tMyPoint> samples;
        int frame = pick(0, 100000);
        for (int i = 0; i < count; ++i)
        {
            // Frames strictly increase. About one step in three is a jump of up to 70000, which
            // takes the stored difference from one byte to three.
            frame += pick(1, 3) == 1 ? pick(1, 70000) : 1;
            const int left = pick(0, 3000);
            const int top = pick(0, 3000);
            // The position, head and outline are drawn from inside this box. Anything outside it
            // would be stored as 0 and could not come back equal.
            const int right = left + pick(0, 200);
            const int bottom = top + pick(0, 200);
            tMyPoint p = Detected(frame, pick(left, right), pick(top, bottom), left, top, right, bottom);
            // In rounds without heads, a head is always set, to prove that it is dropped. In
            // rounds with heads, about a quarter of the samples go without one.
            if (!heads || pick(0, 3) > 0)
            {
                p.HeadX = pick(left, right);
                p.HeadY = pick(top, bottom);
            }
            for (int k = pick(0, 12); k > 0; --k)
                p.Contour.emplace_back(pick(left, right), pick(top, bottom));
            samples.push_back(p);
        }
        CTestTrack source;
        // Scale and smoothing are not part of the records, so the decoded and rebuilt tracks are
        // given the same values before they are filled.
        source.SetScale(0.37);
        source.SetSmoothing({pick(0, 4), pick(0, 3), pick(0, 2)});
        Fill(source, samples);

        const Bytes blob = EncodePointsBlob(source, heads);
        // With frame + 1 frames, the last sample falls exactly on 3600000 ms. If the last frame
        // were 1000, frame 7 would get 7 * 3600000 / 1000 = 25200.
        const Bytes times = EncodeFrameTimesBlob(static_cast<std::uint32_t>(frame + 1), 3600000);
        CTestTrack decoded;
        decoded.SetScale(0.37);
        decoded.SetSmoothing(source.GetSmoothing());
        std::uint32_t lastMs = 0;
        int frames = 0;
        ASSERT_TRUE(DecodePointsBlob(decoded, blob, times, lastMs, frames, heads)) << round;
        ASSERT_EQ(decoded.GetPointCount(), count) << round;
        for (int i = 0; i < count; ++i)
        {
            const tMyPoint& a = samples[i];
            const tMyPoint& b = *decoded.GetPointAt(i);
            const auto where = testing::Message() << "round " << round << " sample " << i;
            EXPECT_EQ(b.NumFrame, a.NumFrame) << where;
            EXPECT_EQ(b.ImgX, a.ImgX) << where;
            EXPECT_EQ(b.ImgY, a.ImgY) << where;
            EXPECT_EQ(b.BlobLeft, a.BlobLeft) << where;
            EXPECT_EQ(b.BlobTop, a.BlobTop) << where;
            EXPECT_EQ(b.BlobRight, a.BlobRight) << where;
            EXPECT_EQ(b.BlobBottom, a.BlobBottom) << where;
            EXPECT_EQ(b.HeadX, heads ? a.HeadX : -1) << where;
            EXPECT_EQ(b.HeadY, heads ? a.HeadY : -1) << where;
            EXPECT_EQ(b.Contour, a.Contour) << where;
            // Adding 0.5 before the cut to int repeats the decoder's rounding to the nearest
            // millisecond.
            EXPECT_EQ(b.MilliSec, static_cast<int>(a.NumFrame * 3600000.0 / frame + 0.5)) << where;
        }
        // Derived values are those of the same samples appended with their times.
        CTestTrack rebuilt;
        rebuilt.SetScale(0.37);
        rebuilt.SetSmoothing(source.GetSmoothing());
        // The samples still have no times of their own. They take the decoded ones here, because
        // the comparison is with a track that had its times when it was filled.
        std::vector<tMyPoint> timed = samples;
        for (int i = 0; i < count; ++i)
            timed[i].MilliSec = decoded.GetPointAt(i)->MilliSec;
        Fill(rebuilt, timed);
        for (int i = 0; i < count; ++i)
        {
            EXPECT_EQ(decoded.GetPointAt(i)->FiltX, rebuilt.GetPointAt(i)->FiltX) << round << " " << i;
            EXPECT_EQ(decoded.GetPointAt(i)->RealX, rebuilt.GetPointAt(i)->RealX) << round << " " << i;
            EXPECT_EQ(decoded.GetPointAt(i)->Distance, rebuilt.GetPointAt(i)->Distance) << round << " " << i;
        }
        // Encoding the decoded track gives back the same bytes, although it now has times: the
        // records do not hold them.
        EXPECT_EQ(EncodePointsBlob(decoded, heads), blob) << round;
    }
}

TEST(TrackBlob, DamagedBlobsGiveAnEmptyTrack)
{
    // The bytes are 1,10,10,5,5,10,10,0 and 1,11,10,6,5,9,10,0. Read with heads on, the first 0
    // means no head, the next 1 becomes an outline count and 11,10 its point; the second record
    // then starts at 6 and runs out of bytes, which is how "head fields missing" is noticed.
    const Bytes good = Encode({Detected(1, 10, 10, 5, 5, 20, 20), Detected(2, 11, 10, 5, 5, 20, 20)}, false);
    const auto cat = [](Bytes a, const Bytes& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // FF FF FF FF 07 is 2147483647, the largest int, and FF FF FF FF 0F is 4294967295. Counts like
    // these have to be checked against the bytes left before memory is set aside for them. In the
    // time tables, a count of 3 needs three numbers after the 40; two or four are refused. The
    // last case asks for 2000000000 * 4000000000 ms, far more than a time can hold.
    struct Case
    {
        const char* name;
        Bytes points;
        Bytes times;
        bool heads;
    } cases[] = {
        {"a byte after the last record", cat(good, {0}), kThreeTimes, false},
        {"cut in a record", Bytes(good.begin(), good.end() - 1), kThreeTimes, false},
        {"cut in a number", Bytes{0x81}, {}, false},
        {"head fields missing", good, kThreeTimes, true},
        {"a frame past the table", Encode({Detected(3, 1, 1, 0, 0, 1, 1)}, false), kThreeTimes, false},
        // The first record reaches frame 2147483647 exactly, the second one past it.
        {"a frame past 2147483647",
         Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
         {},
         false},
        {"an outline count beyond the bytes",
         Bytes{1, 5, 5, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 1, 1},
         {},
         false},
        {"a position no int holds", Bytes{1, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 5, 0, 0, 0, 0, 0}, {}, false},
        {"a box no int holds", Bytes{1, 5, 5, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0, 0}, {}, false},
        {"no frame in the frame times", good, Bytes{0, 5}, false},
        {"frame times cut after the count", good, Bytes{3}, false},
        {"frame times cut in a number", good, Bytes{3, 0x80}, false},
        {"fewer times than announced", good, Bytes{3, 40, 0, 0}, false},
        {"more times than announced", good, Bytes{3, 40, 0, 0, 0, 0}, false},
        {"a time count beyond the bytes", good, Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x07, 40, 0, 0, 0}, false},
        {"a frame count no int holds", good, Bytes{0x80, 0x80, 0x80, 0x80, 0x08, 40}, false},
        {"a time far past 32 bits", Encode({Detected(2000000000, 1, 1, 0, 0, 1, 1)}, false),
         EncodeFrameTimesBlob(2, 4000000000u), false},
    };
    for (const Case& c : cases)
    {
        CTestTrack track;
        // The track starts with a point, so a decoder that returned false without clearing it
        // would be caught.
        Fill(track, {Detected(7, 1, 1, 0, 0, 2, 2)});
        std::uint32_t lastMs = 0;
        int frames = 0;
        EXPECT_FALSE(DecodePointsBlob(track, c.points, c.times, lastMs, frames, c.heads)) << c.name;
        EXPECT_EQ(track.GetPointCount(), 0) << c.name;
        // The video's length is cleared too, even where the frame times were good and only the
        // points were damaged.
        EXPECT_EQ(track.m_nVideoMs, 0) << c.name;
        EXPECT_EQ(track.m_nVideoFrames, 0) << c.name;
    }
}

TEST(TrackBlob, EveryPrefixIsAShorterTrackOrNone)
{
    std::vector<tMyPoint> samples;
    std::vector<size_t> ends;
    Bytes blob;
    for (int i = 0; i < 6; ++i)
    {
        tMyPoint p = Detected(i * 300, 200 + i, 100, 150, 90, 260, 130, i % 2 ? 210 : -1, 95);
        p.Contour = {{150, 90}, {260, 130}, {151 + i, 129}};
        samples.push_back(p);
        // Records are only ever appended, so the size of the first i + 1 samples encoded alone is
        // also where record i ends in the full blob.
        ends.push_back(Encode(samples, true).size());
    }
    blob = Encode(samples, true);
    // The first record takes 16 bytes and the second 18. A cut at 16 gives one point and at 34
    // two, while 20 gives false and no points at all, not the one record that was complete.
    for (size_t size = 0; size <= blob.size(); ++size)
    {
        CTestTrack track;
        std::uint32_t lastMs = 0;
        int frames = 0;
        const bool ok = DecodePointsBlob(track, std::span(blob.data(), size), {}, lastMs, frames, true);
        const auto whole = std::find(ends.begin(), ends.end(), size);
        // A size of 0 is a valid empty track, so it returns true with no points, unlike a cut
        // inside a record.
        const int expected = size == 0 ? 0 : whole == ends.end() ? 0 : int(whole - ends.begin()) + 1;
        EXPECT_EQ(ok, size == 0 || whole != ends.end()) << size;
        EXPECT_EQ(track.GetPointCount(), expected) << size;
    }
}

// The padded number is 1 followed by five groups of zero bits, so it still reads as 1 and the
// position after it is 5, 5.
TEST(TrackBlob, LongNumbersAreReadSixBytesAtMost)
{
    // A sixth byte may end a number; one that still goes on is damage.
    const Bytes points{0x81, 0x80, 0x80, 0x80, 0x80, 0x00, 5, 5, 0, 0, 0, 0, 0};
    CTestTrack track;
    std::uint32_t lastMs = 0;
    int frames = 0;
    ASSERT_TRUE(DecodePointsBlob(track, points, {}, lastMs, frames, false));
    ASSERT_EQ(track.GetPointCount(), 1);
    EXPECT_EQ(track.GetPointAt(0)->NumFrame, 1);
    EXPECT_EQ(track.GetPointAt(0)->ImgX, 5);

    const Bytes overlong{0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 5, 5, 0, 0, 0, 0, 0};
    // The track still holds the point decoded above, which the refused blob has to remove.
    EXPECT_FALSE(DecodePointsBlob(track, overlong, {}, lastMs, frames, false));
    EXPECT_EQ(track.GetPointCount(), 0);
}

TEST(TrackBlob, FixedLayout)
{
    tMyPoint p = Detected(0x01020304, 513, 2, -1, 4, 70000, 6);
    p.MilliSec = -2;
    p.Contour = {{1, 2}, {-3, 4}};
    CTestTrack track;
    track.AddPoint(p, false);
    track.AddPoint(Detected(9, 1, 1, 1, 1, 1, 1), false);
    const Bytes fixed = EncodePointsBlobFixed(track);
    // A point takes 24 bytes, and an outline point 4 bytes straight after its owner: 48 plus 8 for
    // the first point's two.
    ASSERT_EQ(fixed.size(), 24u * 2 + 4 * 2);
    const Bytes first(fixed.begin(), fixed.begin() + 22);
    // Low byte first: frame and time in 4 bytes, the six coordinates in 2 each, then the outline
    // count in 2. Coordinates keep only their low 16 bits: 70000 - 65536 = 4464, which is 70 11.
    EXPECT_EQ(first, (Bytes{0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF, 0x01, 0x02, 0x02,
                            0x00, 0xFF, 0xFF, 0x04, 0x00, 0x70, 0x11, 0x06, 0x00, 0x02, 0x00}));
    EXPECT_EQ(Bytes(fixed.begin() + 24, fixed.begin() + 32), (Bytes{1, 0, 2, 0, 0xFD, 0xFF, 4, 0}));
    // The second point begins after the first one's outline, and its frame is stored as it is, not
    // as a difference.
    EXPECT_EQ(fixed[32], 9);
    CTestTrack empty;
    EXPECT_TRUE(EncodePointsBlobFixed(empty).empty());
}

TEST(TrackBlob, OldOutlineText)
{
    struct Case
    {
        const char* text;
        // A lone last x gets y 0, empty pieces are skipped without shifting the pairs, and a piece
        // with no leading number counts as 0. The lowest int is written as a subtraction because
        // 2147483648 does not fit an int literal.
        std::vector<cv::Point> expected;
    } cases[] = {
        {"1;2;30;40", {{1, 2}, {30, 40}}},
        {"1;2;30", {{1, 2}, {30, 0}}},
        // Closer than the 3-pixel tolerance.
        {"1;2;3;4", {{1, 2}}},
        {";;5;;6;", {{5, 6}}},
        {"", {}},
        {";;;", {}},
        {"x;7", {{0, 7}}},
        // Each piece by its leading integer, saturated to int.
        {" 12abc;-4", {{12, -4}}},
        {"99999999999;-99999999999", {{2147483647, -2147483647 - 1}}},
        // Points on one line are simplified away.
        {"0;0;10;0;20;0;30;0;30;30", {{0, 0}, {30, 0}, {30, 30}}},
    };
    for (const Case& c : cases)
    {
        tMyPoint p;
        // The old outline point has to go in each case, including those that parse to nothing.
        p.Contour = {{9, 9}};
        ParseContourPoints(p, c.text);
        EXPECT_EQ(p.Contour, c.expected) << c.text;
        tMyPoint q;
        q.Contour = {{9, 9}};
        ParseContourPoints(q, wxString::FromUTF8(c.text));
        EXPECT_EQ(q.Contour, c.expected) << c.text;
    }
    tMyPoint none;
    none.Contour = {{9, 9}};
    // The cast picks the narrow text overload; a null pointer there means no outline.
    ParseContourPoints(none, static_cast<const char*>(nullptr));
    EXPECT_TRUE(none.Contour.empty());
}

} // namespace
