#include "results/ResultCompute.h"

#include "core/DisplayUnits.h"
#include "experiment/InfosTest.h"
#include "experiment/TestRecord.h"
#include "experiment/VideoFile.h"
#include "protocol/ResultProperties.h"
#include "results/ResultImage.h"
#include "results/ResultTypes.h"
#include "zones/DrawObj.h"
#include "zones/LstZones.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace
{

// Ranges beyond this many are a mistyped step, not a measure.
constexpr std::int64_t kMaxSpeedRanges = 10000;

struct tPeriodMs
{
    std::int64_t s = 0;
    std::int64_t e = 0;
};

// value + trunc((neighbour - value) * fraction + 0.5), as the track interpolates.
int Toward(int value, int neighbour, double fraction)
{
    const double step = (static_cast<double>(neighbour) - value) * fraction + 0.5;
    const double sum = value + std::trunc(std::isfinite(step) ? step : 0.0);
    return static_cast<int>(std::clamp(sum, double(INT_MIN), double(INT_MAX)));
}

// Centre and head of a point between two samples, at fraction of the way from `from` to `to`. A
// head missing at either end is taken from the end that has one.
void Interpolate(const tMyPoint& from, const tMyPoint& to, double fraction, int& cx, int& cy, int& hx,
                 int& hy)
{
    cx = Toward(from.ImgX, to.ImgX, fraction);
    cy = Toward(from.ImgY, to.ImgY, fraction);
    const bool fromHead = from.HeadX >= 0 && from.HeadY >= 0;
    const bool toHead = to.HeadX >= 0 && to.HeadY >= 0;
    if (fromHead && toHead)
    {
        hx = Toward(from.HeadX, to.HeadX, fraction);
        hy = Toward(from.HeadY, to.HeadY, fraction);
    }
    else if (fromHead)
    {
        hx = from.HeadX;
        hy = from.HeadY;
    }
    else
    {
        hx = to.HeadX;
        hy = to.HeadY;
    }
}

// Segment length in seconds; 0 for a damaged unit.
std::int64_t SegmentSeconds(int length, int unit)
{
    const auto code = DurationUnitOf(unit);
    return code ? std::int64_t(length) * SecondsIn(*code) : 0;
}

// Consecutive segments of segmentSeconds over totalSeconds, in ms from offset.
std::vector<tPeriodMs> Segments(std::int64_t totalSeconds, std::int64_t segmentSeconds, std::int64_t offset)
{
    std::vector<tPeriodMs> periods;
    if (segmentSeconds <= 0 || totalSeconds <= 0)
        return periods;
    const std::int64_t count = (totalSeconds + segmentSeconds - 1) / segmentSeconds;
    periods.reserve(static_cast<std::size_t>(count));
    for (std::int64_t k = 0; k < count; ++k)
        periods.push_back({offset + k * segmentSeconds * 1000, offset + (k + 1) * segmentSeconds * 1000});
    return periods;
}

std::int64_t PeriodStartMs(const tPeriod& p)
{
    return p.m_StartSeconds * 1000 + p.m_StartMs;
}

std::int64_t PeriodEndMs(const tPeriod& p)
{
    return p.m_EndSeconds * 1000 + p.m_EndMs;
}

// What a zone's presence test said of one position.
struct tHit
{
    // 0 in the zone's region, 1 outside it, 2 undecided.
    int m_Answer = 2;
    bool m_HiddenInside = false;
};

// What every zone's presence test said of one position: zone by zone, or in the walk by masks
// one bit a zone (answered: not undecided; region: in the zone's region).
struct tHits
{
    std::vector<tHit> m_Zones;
    std::uint32_t m_Answered = 0;
    std::uint32_t m_Region = 0;
};

std::atomic<bool> g_MaskWalk{true};

// The types the walk by masks computes: 0 to 15; the distance types follow.
constexpr int kMaskWalkTypes = kResultPresenceLatency + 1;
constexpr int kWalkTypes = kResultMaxHeadDistance + 1;

// Calls f(std::integral_constant<int, type>) for a type below count, so that each type's step is
// compiled on its own.
template <int count, class F> void WithWalkType(int type, F&& f)
{
    [&]<int... T>(std::integer_sequence<int, T...>)
    {
        static_cast<void>(((type == T ? (f(std::integral_constant<int, T>{}), true) : false) || ...));
    }
    (std::make_integer_sequence<int, count>{});
}

// Calls f(z) for each bit z set in bits, from the lowest.
template <class F> void ForEachBit(std::uint32_t bits, F&& f)
{
    while (bits != 0)
    {
        f(std::countr_zero(bits));
        bits &= bits - 1;
    }
}

// Entries by pixel in tiles over the layer's frame, each made when a walk first reaches it: no pass
// over the track beforehand, and only the pixels near the track are cleared.
template <class T> class CPixelTiles
{
public:
    void Setup(int width, int height, const T& blank)
    {
        m_Wide = static_cast<unsigned>((width + kTileMask) >> kTileShift);
        m_High = static_cast<unsigned>((height + kTileMask) >> kTileShift);
        m_Tiles.clear();
        m_Tiles.resize(std::size_t(m_Wide) * m_High);
        m_Blank = blank;
    }
    // The pixel's entry, its tile made from pixelsLeft; null outside the frame or the bound.
    T* At(int x, int y, std::int64_t& pixelsLeft)
    {
        const unsigned tx = static_cast<unsigned>(x) >> kTileShift,
                       ty = static_cast<unsigned>(y) >> kTileShift;
        if (tx >= m_Wide || ty >= m_High)
            return nullptr;
        std::unique_ptr<T[]>& tile = m_Tiles[ty * m_Wide + tx];
        if (!tile) [[unlikely]]
        {
            if (pixelsLeft < kTilePixels)
                return nullptr;
            pixelsLeft -= kTilePixels;
            tile = std::make_unique_for_overwrite<T[]>(kTilePixels);
            std::fill_n(tile.get(), kTilePixels, m_Blank);
        }
        return tile.get() + (((y & kTileMask) << kTileShift) | (x & kTileMask));
    }

private:
    static constexpr int kTileShift = 4;
    static constexpr int kTileMask = (1 << kTileShift) - 1;
    static constexpr std::int64_t kTilePixels = std::int64_t(1) << (2 * kTileShift);
    unsigned m_Wide = 0, m_High = 0;
    std::vector<std::unique_ptr<T[]>> m_Tiles;
    T m_Blank{};
};

// The region bits of some zones, for zones that answer from one point alone (never undecided
// there); four bytes a pixel, so that the pixels of a long track stay in the core's own cache.
using CPixelBits = CPixelTiles<std::uint32_t>;
// No answer yet; bits that a pixel may also have, then asked again each time.
constexpr std::uint32_t kUnknownBits = ~std::uint32_t(0);

// The presence of zones that answer from one point, the centre's or the head's: each zone is asked
// once a pixel, its answer then one lookup. zones[z] for each bit z.
class CPointZoneHits
{
public:
    void Setup(const CLstZones& layer, CDrawObj* const* zones, std::uint32_t centre, std::uint32_t head,
               const CAdjustArena* adjust, const CTestRecord* test, const CTrackSamples* samples,
               std::int64_t pixels)
    {
        m_ZoneList = zones;
        m_Centre = centre;
        m_Head = head;
        m_Adjust = adjust;
        m_Test = test;
        m_Samples = samples;
        m_LastX = m_LastY = INT_MIN;
        // A layer without a size still keeps the pixels of the usual frames.
        const int width = layer.m_Width > 0 ? layer.m_Width : 4096;
        const int height = layer.m_Height > 0 ? layer.m_Height : 4096;
        if (centre != 0)
            m_CentrePixels.Setup(width, height, kUnknownBits);
        if (head != 0)
            m_HeadPixels.Setup(width, height, kUnknownBits);
        m_PixelsLeft = pixels;
    }
    std::uint32_t Zones() const { return m_Centre | m_Head; }
    // Adds the answers of the zones at the position to answered and region; the sample gives the
    // outline to a zone that asks for it.
    [[gnu::always_inline]] void Hit(int cx, int cy, int hx, int hy, int sample, std::uint32_t& answered,
                                    std::uint32_t& region)
    {
        if (m_Centre != 0)
        {
            // An animal standing still asks nothing; most other positions were met before, and
            // every answer is then one lookup.
            if (cx != m_LastX || cy != m_LastY)
            {
                m_LastX = cx;
                m_LastY = cy;
                m_LastAnswered = 0;
                m_LastRegion = 0;
                PixelBits(m_CentrePixels, m_Centre, cx, cy, cx, cy, hx, hy, sample, m_LastAnswered,
                          m_LastRegion);
            }
            answered |= m_LastAnswered;
            region |= m_LastRegion;
        }
        // Without a head a zone tested at the head is undecided.
        if (m_Head != 0 && hx >= 0 && hy >= 0)
            PixelBits(m_HeadPixels, m_Head, hx, hy, cx, cy, hx, hy, sample, answered, region);
    }

private:
    // The bits of the zones among `zones` tested at the pixel x, y, from the cache where known.
    void PixelBits(CPixelBits& cache, std::uint32_t zones, int x, int y, int cx, int cy, int hx, int hy,
                   int sample, std::uint32_t& answered, std::uint32_t& region)
    {
        std::uint32_t* entry = cache.At(x, y, m_PixelsLeft);
        if (entry && *entry != kUnknownBits) [[likely]]
        {
            answered |= zones;
            region |= *entry;
            return;
        }
        AskZones(entry, zones, cx, cy, hx, hy, sample, answered, region);
    }
    // The zones' own tests, kept in the entry when it is given and every zone decided.
    [[gnu::noinline]] void AskZones(std::uint32_t* entry, std::uint32_t zones, int cx, int cy, int hx, int hy,
                                    int sample, std::uint32_t& answered, std::uint32_t& region)
    {
        const std::vector<cv::Point>& contour = (*m_Samples)[sample].Contour;
        std::uint32_t known = 0, in = 0;
        ForEachBit(zones,
                   [&](int z)
                   {
                       const int answer =
                           m_ZoneList[z]->LocateAnimal(cx, cy, hx, hy, contour, m_Adjust, m_Test);
                       known |= answer != 2 ? std::uint32_t(1) << z : 0;
                       in |= answer == 0 ? std::uint32_t(1) << z : 0;
                   });
        if (entry && known == zones)
            *entry = in;
        answered |= known;
        region |= in;
    }

    CDrawObj* const* m_ZoneList = nullptr;
    std::uint32_t m_Centre = 0, m_Head = 0;
    const CAdjustArena* m_Adjust = nullptr;
    const CTestRecord* m_Test = nullptr;
    const CTrackSamples* m_Samples = nullptr;
    // The centre's zones answer from its pixel alone: their bits at the last pixel asked.
    int m_LastX = INT_MIN, m_LastY = INT_MIN;
    std::uint32_t m_LastAnswered = 0, m_LastRegion = 0;
    // The region bits of the centre's zones by centre pixel, of the head's by head pixel.
    CPixelBits m_CentrePixels, m_HeadPixels;
    // Pixels the two may still take, bounded as several computations run at once.
    std::int64_t m_PixelsLeft = 0;
};

// A pixel's distances to the zones: their place in the walk's store, -1 before the first; the last
// period the walk took them into.
struct tPixelDistances
{
    int m_Slot = -1;
    int m_Period = -1;
};

// The state and sums of one computation of types 0..19; all flat arrays indexed p * Z + z.
class CTrackWalk
{
public:
    CTrackWalk(CTestRecord& test, CResultProperties& definition, const CTrackColumns* columns)
        : m_Test(test), m_Def(definition), m_Track(test.m_Track), m_Points(test.m_Track.GetSamples()),
          m_Type(definition.m_Type), m_GivenColumns(columns)
    {
    }

    int Run(std::vector<double>& values, wxString& text);

private:
    bool Setup();
    void SetupPeriods();
    // Presence of each zone at a position; the hidden-zone rule when withHiddenRule.
    void HitZones(int cx, int cy, int hx, int hy, int sample, int previous, bool withHiddenRule, tHits& hits);
    // The walk by masks: every zone's answer from the pixel caches, one lookup a position. The
    // sample gives the outline to the zones that read it.
    [[gnu::always_inline]] void HitZoneBits(int cx, int cy, int hx, int hy, int sample, tHits& hits);
    // The same at a sample's own position, the zones the columns hold read from them.
    [[gnu::always_inline]] void SampleZoneBits(int cx, int cy, int hx, int hy, int sample, tHits& hits);
    // The columns' zone bits of a sample, as this walk's zone bits.
    std::uint32_t Gather(std::uint32_t bits) const
    {
        std::uint32_t out = m_Gather[0][bits & 255];
        for (int k = 1; k < m_GatherBytes; ++k)
            out |= m_Gather[k][bits >> (8 * k) & 255];
        return out;
    }
    void SetupSharedBits();
    // The zones tested afresh at each position join the others' answers into hits.
    [[gnu::always_inline]] void FreshZoneBits(int cx, int cy, int hx, int hy, int sample,
                                              std::uint32_t answered, std::uint32_t region, tHits& hits);
    bool InPeriod(int frame, std::int64_t t, int period) const;
    // With one period or segments: the one period that holds a sample of that frame, or -1.
    int PeriodOf(int frame, std::int64_t t) const;
    // The periods that hold the sample, in increasing order, into m_In.
    void CollectPeriods(int sample, std::int64_t t);
    // One sample's step, against the periods that hold it or the sample before.
    struct tStep
    {
        // The sample, and the last detected one before it (the step starts at sample - 1).
        int m_Sample, m_Previous;
        double m_Distance, m_Ms;
        bool m_Last, m_AtStartFrame, m_EndsNow;
        // Sample - 1 was not detected: where the animal was at the step's start is unknown.
        bool m_FromUndetected;
    };
    tStep MakeStep(int sample, int previous, bool endsNow) const;
    // Period k holds the sample (in), the one before (was), or both.
    void StepPeriod(int k, bool in, bool was, const tStep& step, const tHits& hits, tHits& startHits);
    // Every zone undecided: the zones' state stays as it is.
    void Undecided(tHits& hits) const;
    // The first sample walked places the zones.
    void Begin(int sample, const tHits& hits);
    // The walk by masks or of distances with one period or segments: at most one period a sample,
    // and the type's step inlined.
    template <int kType> void WalkOnePeriod(tHits& hits, tHits& startHits);
    void WalkOnePeriodOfType(tHits& hits, tHits& startHits);
    // Types 16 to 19: one zone's value after a step to the position.
    // x, y: the centre for types 16 and 17, the head for 18 and 19; pixel: its entry.
    void DistanceStep(int type, double& value, int zone, int x, int y, tPixelDistances* pixel);
    // The same with the zone's distance known.
    static void StoredDistanceStep(int type, double& value, double distance)
    {
        if (type == kResultMinDistance || type == kResultMinHeadDistance)
        {
            if (value != 0 && (value < 0 || distance < value))
                value = distance;
        }
        else
            value = std::max(value, distance);
    }
    // The place the type measures from.
    static bool FromHead(int type)
    {
        return type == kResultMinHeadDistance || type == kResultMaxHeadDistance;
    }
    void SetupCaches();
    int Locate(int zone, int cx, int cy, int hx, int hy, const tMyPoint& sample);
    void Initialise(int sample, const tHits& hits, const std::vector<char>& inPeriod);
    void InitialiseBits(const tHits& hits, const std::vector<char>& inPeriod);
    // Zone states of one period only.
    void UpdateStates(int period, const tHits& hits);
    // A period's zone states in the walk by masks, and the state of its sums.
    struct tPeriodBits
    {
        std::uint32_t m_Inside = 0, m_Entered = 0, m_Exited = 0;
        // Zones whose latency is found.
        std::uint32_t m_Found = 0;
        // Zones whose run of time in the zone, or of time counted, is open.
        std::uint32_t m_TimeOpen = 0, m_CountOpen = 0;
        // The time of the period's steps so far, ms, and their distance.
        double m_Clock = 0.0;
        double m_Walked = 0.0;
    };
    [[gnu::always_inline]] void UpdateStateBits(tPeriodBits& bits, const tHits& hits) const
    {
        // An outside zone is in when the animal is out of the zone's region; undecided zones stay.
        const std::uint32_t in = (hits.m_Region ^ m_OutsideBits) & hits.m_Answered;
        bits.m_Entered = in & ~bits.m_Inside;
        bits.m_Exited = hits.m_Answered & ~in & bits.m_Inside;
        bits.m_Inside = (bits.m_Inside & ~hits.m_Answered) | in;
    }
    [[gnu::always_inline]] void UpdateGlobalBits(std::uint32_t& global, const tHits& hits) const
    {
        const std::uint32_t in = (hits.m_Region ^ m_OutsideBits) & hits.m_Answered;
        global = (global & ~hits.m_Answered) | in;
    }
    void Accumulate(int period, const tHits& hits, int sample, int cx, int cy, int hx, int hy, double d,
                    double dt, bool begins, bool ends);
    void AccumulateBits(int period, const tHits& hits, int sample, double d, double dt, bool begins,
                        bool ends);
    // The period's bits may be a copy the walk keeps while it stays in the period.
    template <int kType>
    void AccumulateBitsOf(tPeriodBits& bits, int period, const tHits& hits, int sample, double d, double dt,
                          bool begins, bool ends);
    // Sums of whole milliseconds (every step's time is), exact in any order: a zone's sum grows
    // by a run's time when the run closes, the period's clock at its close less that at its open.
    // By period and zone, the clock where the open run began.
    std::vector<double> m_TimeFrom, m_CountFrom;
    // The runs of the zones in `now` stay or open, the others close into sums.
    void CloseAndOpenRuns(std::uint32_t& open, double clock, double* from, std::uint32_t now, double* sums);
    // The runs still open and the distances still waiting go into the sums, before Finish.
    void CloseSums();
    // Distance sums of the zones walked in: a step's distance waits with the others of the same
    // zones, each sum then takes them in order in one pass.
    void AddDistance(int period, std::uint32_t zones, double d);
    void AddWaitingDistances();
    static constexpr int kMaxWaiting = 256;
    double m_Waiting[kMaxWaiting];
    int m_WaitingCount = 0;
    std::uint32_t m_WaitingZones = 0;
    int m_WaitingPeriod = -1;
    // "period:id;" to the zone sequence.
    void AppendVisit(int period, int id);
    // A period that opens takes over the zones' state as the last sample left it.
    void TakeOverState(int period);
    // The state every period not running now would have.
    void UpdateGlobalState(const tHits& hits);
    void Finish();
    [[gnu::always_inline]] bool IsImmobile(int sample)
    {
        // Most samples move: no call for them.
        if (sample > 0 && sample < m_PointCount && !m_Still[sample])
            return false;
        return IsImmobileStill(sample);
    }
    // The same for a sample with no move from the sample before, or at either end.
    bool IsImmobileStill(int sample);
    double Distance(int zone, int x, int y) { return DistanceAt(DistancePixel(x, y), zone, x, y); }
    // The pixel's entry, null where none is kept.
    tPixelDistances* DistancePixel(int x, int y)
    {
        return x >= 0 && y >= 0 ? m_DistancePixels.At(x, y, m_PixelsLeft) : nullptr;
    }
    double DistanceAt(tPixelDistances* pixel, int zone, int x, int y);
    // Min and max: the distances of a pixel already taken into the period change nothing there.
    static bool FirstInPeriod(tPixelDistances* pixel, int period);
    int FrameDuration() const;
    // The time from the period's start to where the animal was found in the zone: the step's end,
    // or one frame after its start for a hidden-inside sample. Elapsed time, so that a period
    // beginning before the first sample and the time of undetected samples count.
    double Latency(int period, int sample, double dt, bool begins, bool hiddenInside) const
    {
        const tPeriodMs& r = m_Periods[period];
        const double start = static_cast<double>(TrackMs(Sample(sample - 1).MilliSec));
        double end = begins ? static_cast<double>(TrackMs(Sample(sample).MilliSec)) : start + dt;
        if (hiddenInside)
            end = end - dt + m_FrameMs;
        const double from = static_cast<double>(m_StartTime + r.s);
        return std::clamp(end - from, 0.0, std::max(0.0, static_cast<double>(r.e - r.s)));
    }

    CTestRecord& m_Test;
    CResultProperties& m_Def;
    CTestTrack& m_Track;
    // The track's samples, read in place.
    const CTrackSamples& m_Points;
    const tMyPoint& Sample(int i) const { return m_Points[i]; }
    const int m_Type;
    // The walk over one period or segments reads the columns, the caller's when they match.
    const CTrackColumns* m_GivenColumns;
    CTrackColumns m_OwnColumns;
    const CTrackColumns::tSample* m_Columns = nullptr;
    const std::uint8_t* m_Still = nullptr;
    // Empty for a damaged mode: no periods.
    std::optional<PeriodMode> m_Mode;
    int m_PointCount = 0;
    int m_LastDetected = -1;
    int m_StartFrame = 0;
    std::int64_t m_StartTime = 0;
    const CAdjustArena* m_Adjust = nullptr;
    double m_RulerScale = 0.0;
    double m_ArenaArea = 0.0;
    int m_FrameMs = 0;
    bool m_UsesHidden = false;

    std::vector<CDrawObj*> m_Zones;
    int m_InsideCount = 0;
    int m_Z = 0;
    std::vector<tPeriodMs> m_Periods;
    // Mode 1: 0 start not fired, 1 running, 2 ended.
    int m_EventPhase = 0;

    std::vector<double> m_Values;
    std::vector<double> m_Aux;
    std::vector<double> m_PeriodAux;
    std::vector<char> m_Inside, m_Entered, m_Exited;
    // The walk by masks, for up to 32 zones without the hidden-zone rule: the same states, one bit a
    // zone, one mask a period.
    bool m_Masks = false;
    std::uint32_t m_OutsideBits = 0;
    std::uint32_t m_AllBits = 0;
    // Zones answered from the pixel caches at the centre's or at the head's pixel; the rest are
    // tested afresh at each position.
    std::uint32_t m_CentreBits = 0, m_HeadBits = 0, m_FreshBits = 0;
    CPointZoneHits m_PointHits;
    // At a sample's own position: the zones read from the columns, and the caches of the other
    // zones of the pixel caches.
    std::uint32_t m_SharedBits = 0;
    const CTrackColumns::tZoneBits* m_ZoneBits = nullptr;
    CPointZoneHits m_RestHits;
    // Bit b of byte k of the columns' zone bits gives m_Gather[k][1 << b]'s zones.
    std::uint32_t m_Gather[4][256];
    int m_GatherBytes = 0;
    std::vector<tPeriodBits> m_PeriodBits;
    std::uint32_t m_GlobalBits = 0;

    // Pixels the distances may still take, bounded as several computations run at once.
    std::int64_t m_PixelsLeft = 0;
    // The zone sequence, in ASCII.
    std::string m_Text;

    // The protocol's inactivity delay, and the still run measured last over the columns.
    int m_MinImmobileMs = 0;
    tStillRun m_StillRun;

    // The zones' state between periods: a period that opens takes it over.
    std::vector<char> m_GlobalInside;
    std::vector<int> m_In, m_WasIn;
    // Modes 0 and 2 with segments: period k is [k * m_SegmentMs, (k + 1) * m_SegmentMs).
    std::int64_t m_SegmentMs = 0;
    // Types 16 to 19 measure distances only.
    bool m_NeedsPresence = true;

    // Answers and distances by pixel over the box of the track's positions: a track revisits the
    // same pixels over and over, and most zones answer from one point alone.
    // Interleaved, every zone's entry for one pixel side by side: one cache line per position.
    CRect m_CacheBox;
    std::vector<char> m_Cached;
    std::vector<std::int8_t> m_PresenceCache;
    // Distances by pixel, every zone's side by side in the store.
    CPixelTiles<tPixelDistances> m_DistancePixels;
    std::vector<double> m_DistanceStore;
    // The selected zone that is the same zone from its other side, inside or outside; -1 for none.
    std::vector<int> m_OtherSide;
    std::int64_t m_DistanceSlotsLeft = 0;
    bool m_DistanceFloats = false;
    // Index of the pixel in the box, or -1 outside it.
    std::int64_t CachePixel(int x, int y) const
    {
        if (x < m_CacheBox.left || x >= m_CacheBox.right || y < m_CacheBox.top || y >= m_CacheBox.bottom)
            return -1;
        return static_cast<std::int64_t>(y - m_CacheBox.top) * m_CacheBox.Width() + (x - m_CacheBox.left);
    }
    // Index of the pixel's first entry, or -1 outside the box.
    std::int64_t CacheCell(int x, int y) const
    {
        const std::int64_t pixel = CachePixel(x, y);
        return pixel < 0 ? -1 : pixel * m_Z;
    }
};

bool CTrackWalk::Setup()
{
    m_PointCount = m_Track.GetPointCount();
    // Undetected samples at the end make no step: the track's last step is the last detected one's.
    m_LastDetected = m_PointCount - 1;
    while (m_LastDetected >= 0 && Sample(m_LastDetected).ImgX < 0)
        --m_LastDetected;
    if (m_PointCount < 1)
        return false;
    if (!m_GivenColumns || !m_GivenColumns->Matches(m_Track))
    {
        m_OwnColumns.Build(m_Track);
        m_GivenColumns = &m_OwnColumns;
    }
    m_Columns = m_GivenColumns->Samples().data();
    m_Still = m_GivenColumns->Still().data();
    m_Mode = PeriodModeOf(m_Def.m_PeriodMode);
    m_MinImmobileMs =
        static_cast<int>(std::min<std::uint32_t>(m_Test.m_Protocol.GetInactivityDelayMs(), INT_MAX));

    const CLstZones& layer = m_Test.m_Protocol.m_Zones;
    m_UsesHidden = m_Def.UsesHiddenZones();
    layer.GetZonesFromIdList(m_Zones, m_Def.m_Selection, false, true, m_UsesHidden);
    m_InsideCount = static_cast<int>(m_Zones.size());
    layer.GetZonesFromIdList(m_Zones, m_Def.m_Selection, true, false, m_UsesHidden);
    m_Z = static_cast<int>(m_Zones.size());
    if (m_Z == 0)
        return false;
    if (const CDrawObj* arena = layer.FindArenaObject())
        m_ArenaArea = arena->GetArea();
    m_RulerScale = layer.GetRulerScale();
    m_Adjust = &m_Test.m_EffectiveAdjust;
    m_StartFrame = m_Test.m_InfosAnalyse.m_first[0];
    m_StartTime = TrackMs(m_Test.GetStartTime());
    m_FrameMs = FrameDuration();

    SetupPeriods();
    if (m_Periods.empty())
        return false;
    const std::size_t n = m_Periods.size() * static_cast<std::size_t>(m_Z);
    double initial = 0.0;
    if (m_Type == kResultEntryLatency || m_Type == kResultPresenceLatency ||
        (m_Type >= kResultMinDistance && m_Type <= kResultMaxHeadDistance))
        initial = -1.0;
    m_Values.assign(n, initial);
    m_Aux.assign(n, 0.0);
    m_PeriodAux.assign(m_Periods.size(), 0.0);
    m_Inside.assign(n, 0);
    m_Entered.assign(n, 0);
    m_Exited.assign(n, 0);
    m_GlobalInside.assign(static_cast<std::size_t>(m_Z), 0);
    m_NeedsPresence = !(m_Type >= kResultMinDistance && m_Type <= kResultMaxHeadDistance);
    m_Masks = g_MaskWalk && m_NeedsPresence && m_Z <= 32;
    for (const CDrawObj* zone : m_Zones)
        if (m_UsesHidden && zone->m_bHidden)
            m_Masks = false;
    if (m_Masks)
    {
        m_PeriodBits.assign(m_Periods.size(), tPeriodBits());
        m_TimeFrom.assign(n, 0.0);
        m_CountFrom.assign(n, 0.0);
        for (int z = m_InsideCount; z < m_Z; ++z)
            m_OutsideBits |= std::uint32_t(1) << z;
        m_AllBits = m_Z == 32 ? ~std::uint32_t(0) : (std::uint32_t(1) << m_Z) - 1;
    }
    SetupCaches();
    if (m_Masks)
        for (int z = 0; z < m_Z; ++z)
            if (!((m_CentreBits | m_HeadBits) >> z & 1))
                m_FreshBits |= std::uint32_t(1) << z;
    return true;
}

void CTrackWalk::SetupPeriods()
{
    if (!m_Mode)
        return;
    switch (*m_Mode)
    {
    case PeriodMode::WholeTest:
    case PeriodMode::TimeSegments:
    {
        const std::int64_t length = SegmentSeconds(m_Def.m_SegmentLength, m_Def.m_SegmentUnit);
        if (m_Def.m_SegmentLength >= 1 && length > 0)
        {
            m_Periods = Segments(m_Track.GetDuration(true), length, 0);
            m_SegmentMs = length * 1000;
        }
        else
            m_Periods.push_back({0, m_Track.GetDuration(false)});
        break;
    }
    case PeriodMode::BetweenEvents:
        m_Periods.push_back({0, 0});
        m_Def.m_StartEvent.InitForTest(&m_Test.m_Protocol);
        m_Def.m_StartEvent.Restart(0);
        m_Def.m_EndEvent.InitForTest(&m_Test.m_Protocol);
        m_EventPhase = 0;
        break;
    case PeriodMode::ListedPeriods:
        for (const tPeriod& p : m_Def.m_Periods.m_Items)
            m_Periods.push_back({PeriodStartMs(p), PeriodEndMs(p)});
        break;
    }
}

int CTrackWalk::FrameDuration() const
{
    if (m_Track.m_nVideoFrames > 0)
        return static_cast<int>(
            std::lround(static_cast<double>(m_Track.m_nVideoMs) / m_Track.m_nVideoFrames));
    const tMyPoint& last = m_Points.back();
    if (last.NumFrame > 0)
        return static_cast<int>(std::lround(static_cast<double>(TrackMs(last.MilliSec)) / last.NumFrame));
    return 0;
}

bool CTrackWalk::IsImmobileStill(int sample)
{
    // The track's rule over the columns, which spare it reading the samples in place.
    return IsImmobileInRun(
        sample, m_PointCount, m_MinImmobileMs, m_StillRun, [this](int j) { return m_Still[j] != 0; },
        [this](int j) { return TrackMs(m_Columns[j].m_Ms) - TrackMs(m_Columns[j - 1].m_Ms); });
}

double CTrackWalk::DistanceAt(tPixelDistances* pixel, int zone, int x, int y)
{
    const auto compute = [&]
    {
        const double d =
            m_Zones[zone]->GetDistance(CPoint{x, y}, m_Adjust, &m_Test, zone < m_InsideCount ? 1 : 0);
        return m_DistanceFloats && CachePixel(x, y) >= 0 ? static_cast<float>(d) : d;
    };
    if (pixel && pixel->m_Slot < 0 && m_DistanceSlotsLeft > 0)
    {
        --m_DistanceSlotsLeft;
        pixel->m_Slot = static_cast<int>(m_DistanceStore.size() / static_cast<std::size_t>(m_Z));
        // Distances are never NaN: it marks one not asked yet.
        m_DistanceStore.resize(m_DistanceStore.size() + static_cast<std::size_t>(m_Z),
                               std::numeric_limits<double>::quiet_NaN());
    }
    if (!pixel || pixel->m_Slot < 0)
        return compute();
    double* const entries = m_DistanceStore.data() + static_cast<std::size_t>(pixel->m_Slot) * m_Z;
    if (std::isnan(entries[zone]))
    {
        entries[zone] = compute();
        // The same zone seen from the other side is 0 wherever this side is not.
        const int other = m_OtherSide[zone];
        if (entries[zone] > 0 && other >= 0)
            entries[other] = 0.0;
    }
    return entries[zone];
}

inline bool CTrackWalk::FirstInPeriod(tPixelDistances* pixel, int period)
{
    if (!pixel)
        return true;
    if (pixel->m_Period == period)
        return false;
    pixel->m_Period = period;
    return true;
}

int CTrackWalk::Locate(int zone, int cx, int cy, int hx, int hy, const tMyPoint& sample)
{
    CDrawObj* z = m_Zones[zone];
    const auto compute = [&] { return z->LocateAnimal(cx, cy, hx, hy, sample.Contour, m_Adjust, &m_Test); };
    if (!m_Cached[zone])
        return compute();
    int x = cx, y = cy;
    if (z->m_DetectInZone == 1)
    {
        if (hx < 0 || hy < 0)
            return 2;
        x = hx;
        y = hy;
    }
    const std::int64_t cell = CacheCell(x, y);
    if (cell < 0)
        return compute();
    std::int8_t& entry = m_PresenceCache[static_cast<std::size_t>(cell + zone)];
    if (entry < 0)
        entry = static_cast<std::int8_t>(compute());
    return entry;
}

void CTrackWalk::SetupCaches()
{
    // Bounded per computation, as several run at once: beyond, every sample is answered afresh.
    constexpr std::uint64_t kMaxEntries = std::uint64_t(1) << 24;
    m_Cached.assign(static_cast<std::size_t>(m_Z), 0);
    bool any = false;
    for (int z = 0; z < m_Z; ++z)
    {
        const CDrawObj* zone = m_Zones[z];
        // A choice zone answers through the member it resolves to, whose test may read the contour.
        m_Cached[z] = m_NeedsPresence && (zone->m_DetectInZone == 0 || zone->m_DetectInZone == 1) &&
                      !zone->IsChoiceZone();
        any = any || m_Cached[z];
    }
    if (m_Masks)
    {
        if (!any)
            return;
        for (int z = 0; z < m_Z; ++z)
            if (m_Cached[z])
                (m_Zones[z]->m_DetectInZone == 1 ? m_HeadBits : m_CentreBits) |= std::uint32_t(1) << z;
        SetupSharedBits();
        const CLstZones& layer = m_Test.m_Protocol.m_Zones;
        const std::uint32_t rest = ~m_SharedBits;
        // Where the columns hold every zone, the caches serve only the positions between samples.
        m_PointHits.Setup(layer, m_Zones.data(), m_CentreBits, m_HeadBits, m_Adjust, &m_Test, &m_Points,
                          std::int64_t(1) << (m_SharedBits != 0 ? 20 : 22));
        if (m_SharedBits != 0)
            m_RestHits.Setup(layer, m_Zones.data(), m_CentreBits & rest, m_HeadBits & rest, m_Adjust, &m_Test,
                             &m_Points, std::int64_t(1) << 22);
        return;
    }
    const CTrackColumns::tBox& box = m_GivenColumns->Box();
    if (!m_NeedsPresence)
    {
        const CLstZones& layer = m_Test.m_Protocol.m_Zones;
        m_DistancePixels.Setup(layer.m_Width > 0 ? layer.m_Width : 4096,
                               layer.m_Height > 0 ? layer.m_Height : 4096, tPixelDistances());
        m_PixelsLeft = std::int64_t(1) << 22;
        m_OtherSide.assign(static_cast<std::size_t>(m_Z), -1);
        for (int z = 0; z < m_InsideCount; ++z)
            for (int o = m_InsideCount; o < m_Z; ++o)
                if (m_Zones[o] == m_Zones[z])
                {
                    m_OtherSide[z] = o;
                    m_OtherSide[o] = z;
                }
        m_DistanceSlotsLeft =
            static_cast<std::int64_t>((std::uint64_t(1) << 21) / static_cast<std::uint64_t>(m_Z));
    }
    if (box.m_Left > box.m_Right)
    {
        m_Cached.assign(static_cast<std::size_t>(m_Z), 0);
        return;
    }
    // The box of every centre and head position.
    m_CacheBox = CRect{box.m_Left, box.m_Top, box.m_Right + 1, box.m_Bottom + 1};
    const std::uint64_t entries = std::uint64_t(m_CacheBox.Width()) * m_CacheBox.Height() * m_Z;
    if (entries > kMaxEntries)
    {
        m_Cached.assign(static_cast<std::size_t>(m_Z), 0);
        return;
    }
    if (any)
        m_PresenceCache.assign(static_cast<std::size_t>(entries), -1);
    // The distances in the box are floats where a cache of every pixel of the box fits 16 MB, as
    // stored results were computed.
    m_DistanceFloats = !m_NeedsPresence && entries * sizeof(float) <= (std::uint64_t(1) << 24);
}

void CTrackWalk::SetupSharedBits()
{
    const CTrackColumns& columns = *m_GivenColumns;
    if (!columns.HoldsZonesOf(m_Test))
        return;
    std::fill_n(&m_Gather[0][0], 4 * 256, std::uint32_t(0));
    for (int z = 0; z < m_Z; ++z)
    {
        const int bit = (m_CentreBits | m_HeadBits) >> z & 1 ? columns.ZoneBit(m_Zones[z]) : -1;
        if (bit < 0)
            continue;
        m_SharedBits |= std::uint32_t(1) << z;
        m_GatherBytes = std::max(m_GatherBytes, bit / 8 + 1);
        std::uint32_t* const table = m_Gather[bit / 8];
        for (int value = 0; value < 256; ++value)
            if (value >> (bit % 8) & 1)
                table[value] |= std::uint32_t(1) << z;
    }
    if (m_SharedBits != 0)
        m_ZoneBits = columns.ZoneBits().data();
}

inline void CTrackWalk::FreshZoneBits(int cx, int cy, int hx, int hy, int sample, std::uint32_t answered,
                                      std::uint32_t region, tHits& hits)
{
    if (m_FreshBits != 0)
    {
        const std::vector<cv::Point>& contour = Sample(sample).Contour;
        ForEachBit(m_FreshBits,
                   [&](int z)
                   {
                       const int answer =
                           m_Zones[z]->LocateAnimal(cx, cy, hx, hy, contour, m_Adjust, &m_Test);
                       answered |= answer != 2 ? std::uint32_t(1) << z : 0;
                       region |= answer == 0 ? std::uint32_t(1) << z : 0;
                   });
    }
    hits.m_Answered = answered;
    hits.m_Region = region & answered;
}

inline void CTrackWalk::HitZoneBits(int cx, int cy, int hx, int hy, int sample, tHits& hits)
{
    std::uint32_t answered = 0, region = 0;
    m_PointHits.Hit(cx, cy, hx, hy, sample, answered, region);
    FreshZoneBits(cx, cy, hx, hy, sample, answered, region, hits);
}

inline void CTrackWalk::SampleZoneBits(int cx, int cy, int hx, int hy, int sample, tHits& hits)
{
    if (m_SharedBits == 0)
    {
        HitZoneBits(cx, cy, hx, hy, sample, hits);
        return;
    }
    const CTrackColumns::tZoneBits shared = m_ZoneBits[sample];
    std::uint32_t answered = Gather(shared.m_Answered), region = Gather(shared.m_Region);
    m_RestHits.Hit(cx, cy, hx, hy, sample, answered, region);
    FreshZoneBits(cx, cy, hx, hy, sample, answered, region, hits);
}

void CTrackWalk::HitZones(int cx, int cy, int hx, int hy, int sample, int previous, bool withHiddenRule,
                          tHits& allHits)
{
    if (m_Masks)
    {
        HitZoneBits(cx, cy, hx, hy, sample, allHits);
        return;
    }
    const tMyPoint& p = Sample(sample);
    std::vector<tHit>& hits = allHits.m_Zones;
    const tMyPoint* before = previous >= 0 ? &Sample(previous) : nullptr;
    // The animal vanished for frames and came back: it may have hidden in a zone at the border.
    const bool gap = withHiddenRule && before && sample != 0 && sample != m_PointCount - 1 &&
                     static_cast<std::int64_t>(p.NumFrame) - before->NumFrame >= 2;
    hits.resize(static_cast<std::size_t>(m_Z));
    for (int z = 0; z < m_Z; ++z)
    {
        CDrawObj* zone = m_Zones[z];
        tHit& hit = hits[z];
        hit.m_HiddenInside = false;
        if (!m_NeedsPresence)
        {
            hit.m_Answer = 2;
            continue;
        }
        hit.m_Answer = Locate(z, cx, cy, hx, hy, p);
        if (!withHiddenRule || !m_UsesHidden || !zone->m_bHidden)
            continue;
        if (hit.m_Answer == 0)
            hit.m_HiddenInside = true;
        else if (gap && zone->IsHiddenAcross(CPoint{before->ImgX, before->ImgY}, CPoint{p.ImgX, p.ImgY},
                                             m_Adjust, &m_Test, m_RulerScale))
        {
            hit.m_Answer = 0;
            hit.m_HiddenInside = true;
        }
    }
}

inline bool CTrackWalk::InPeriod(int frame, std::int64_t t, int period) const
{
    if (frame < m_StartFrame)
        return false;
    const tPeriodMs& r = m_Periods[period];
    return r.s <= r.e && r.s <= t && t < r.e;
}

inline int CTrackWalk::PeriodOf(int frame, std::int64_t t) const
{
    if (m_SegmentMs > 0)
        return frame >= m_StartFrame && t >= 0 &&
                       t / m_SegmentMs < static_cast<std::int64_t>(m_Periods.size())
                   ? static_cast<int>(t / m_SegmentMs)
                   : -1;
    return InPeriod(frame, t, 0) ? 0 : -1;
}

void CTrackWalk::CollectPeriods(int sample, std::int64_t t)
{
    m_In.clear();
    const int periods = static_cast<int>(m_Periods.size());
    const int frame = Sample(sample).NumFrame;
    if ((periods == 1 && m_SegmentMs == 0) || m_SegmentMs > 0)
    {
        const int k = PeriodOf(frame, t);
        if (k >= 0)
            m_In.push_back(k);
        return;
    }
    for (int k = 0; k < periods; ++k)
        if (InPeriod(frame, t, k))
            m_In.push_back(k);
}

inline void CTrackWalk::UpdateStates(int period, const tHits& allHits)
{
    if (m_Masks)
    {
        UpdateStateBits(m_PeriodBits[period], allHits);
        return;
    }
    const std::vector<tHit>& hits = allHits.m_Zones;
    for (int z = 0; z < m_Z; ++z)
    {
        const std::size_t v = static_cast<std::size_t>(period) * m_Z + z;
        const int answer = hits[z].m_Answer;
        if (answer == 2)
        {
            // Undecided: the animal stays where it was, and this step neither enters nor leaves.
            m_Entered[v] = 0;
            m_Exited[v] = 0;
            continue;
        }
        const bool outsideZone = z >= m_InsideCount;
        const bool inRegion = answer == 0;
        // An outside zone is in when the animal is out of the zone's region.
        if (inRegion != outsideZone)
        {
            m_Entered[v] = !m_Inside[v];
            m_Exited[v] = 0;
            m_Inside[v] = 1;
        }
        else
        {
            m_Entered[v] = 0;
            m_Exited[v] = m_Inside[v];
            m_Inside[v] = 0;
        }
    }
}

void CTrackWalk::InitialiseBits(const tHits& hits, const std::vector<char>& inPeriod)
{
    const std::uint32_t in = (hits.m_Region ^ m_OutsideBits) & hits.m_Answered;
    const int periods = static_cast<int>(m_Periods.size());
    for (int period = 0; period < periods; ++period)
    {
        std::uint32_t& inside = m_PeriodBits[period].m_Inside;
        inside = (inside & ~hits.m_Answered) | in;
        m_GlobalBits = inside;
        if (!inPeriod[period])
            continue;
        const std::size_t base = static_cast<std::size_t>(period) * m_Z;
        ForEachBit(inside,
                   [&](int z)
                   {
                       const std::size_t v = base + z;
                       switch (m_Type)
                       {
                       case kResultEntries:
                           if (!m_Def.m_IgnoreStartInZone)
                               m_Values[v] += 1;
                           break;
                       case kResultMeanVisit:
                           m_Aux[v] = 1;
                           break;
                       case kResultEntryLatency:
                           if (!m_Def.m_IgnoreStartInZone)
                               m_Values[v] = 0;
                           break;
                       case kResultZoneSequence:
                       {
                           const int id = m_Zones[z]->GetId();
                           AppendVisit(period, z < m_InsideCount ? id : -id);
                           break;
                       }
                       case kResultVisits:
                           m_Values[v] += 1;
                           break;
                       case kResultPresenceLatency:
                           m_Values[v] = 0;
                           break;
                       default:
                           break;
                       }
                   });
    }
}

void CTrackWalk::Initialise(int sample, const tHits& allHits, const std::vector<char>& inPeriod)
{
    if (m_Masks)
    {
        InitialiseBits(allHits, inPeriod);
        return;
    }
    const std::vector<tHit>& hits = allHits.m_Zones;
    const tMyPoint& p = Sample(sample);
    const int periods = static_cast<int>(m_Periods.size());
    for (int period = 0; period < periods; ++period)
    {
        for (int z = 0; z < m_Z; ++z)
        {
            const std::size_t v = static_cast<std::size_t>(period) * m_Z + z;
            const int answer = hits[z].m_Answer;
            if (answer != 2)
                m_Inside[v] = (answer == 0) != (z >= m_InsideCount);
            m_GlobalInside[z] = m_Inside[v];
        }
        if (!inPeriod[period])
            continue;
        for (int z = 0; z < m_Z; ++z)
        {
            const std::size_t v = static_cast<std::size_t>(period) * m_Z + z;
            const bool inside = m_Inside[v] != 0;
            switch (m_Type)
            {
            case kResultEntries:
                if (inside && !m_Def.m_IgnoreStartInZone)
                    m_Values[v] += 1;
                break;
            case kResultMeanVisit:
                if (inside)
                    m_Aux[v] = 1;
                break;
            case kResultEntryLatency:
                if (inside && !m_Def.m_IgnoreStartInZone)
                    m_Values[v] = 0;
                break;
            case kResultZoneSequence:
                if (inside)
                {
                    const int id = m_Zones[z]->GetId();
                    AppendVisit(period, z < m_InsideCount ? id : -id);
                }
                break;
            case kResultVisits:
                if (inside)
                    m_Values[v] += 1;
                break;
            case kResultPresenceLatency:
                if (inside)
                    m_Values[v] = 0;
                break;
            case kResultMinDistance:
            case kResultMaxDistance:
                m_Values[v] = Distance(z, p.ImgX, p.ImgY);
                break;
            case kResultMinHeadDistance:
            case kResultMaxHeadDistance:
                m_Values[v] = p.HeadX >= 0 && p.HeadY >= 0 ? Distance(z, p.HeadX, p.HeadY) : -1.0;
                break;
            default:
                break;
            }
        }
    }
}

void CTrackWalk::AccumulateBits(int period, const tHits& hits, int sample, double d, double dt, bool begins,
                                bool ends)
{
    if (m_Type < kMaskWalkTypes)
        WithWalkType<kMaskWalkTypes>(m_Type,
                                     [&](auto type)
                                     {
                                         AccumulateBitsOf<decltype(type)::value>(
                                             m_PeriodBits[period], period, hits, sample, d, dt, begins, ends);
                                     });
    else
        UpdateStates(period, hits);
}

template <int kType>
inline void CTrackWalk::AccumulateBitsOf(tPeriodBits& bits, int period, const tHits& hits, int sample,
                                         double d, double dt, bool begins, bool ends)
{
    UpdateStateBits(bits, hits);
    if constexpr (kType == kResultDistanceInZone)
        bits.m_Walked += d;
    const std::uint32_t inside = bits.m_Inside;
    const std::uint32_t entered = bits.m_Entered;
    const std::uint32_t exited = bits.m_Exited;
    const std::size_t base = static_cast<std::size_t>(period) * m_Z;
    const std::uint32_t all = m_AllBits;
    // In the zone at the step's start; without the hidden-zone rule that is what is credited.
    const std::uint32_t wasIn = (inside & ~entered) | exited;
    const std::uint32_t visit = entered | (begins ? wasIn : 0);
    double* const values = m_Values.data() + base;
    double* const aux = m_Aux.data() + base;
    switch (kType)
    {
    case kResultAverageSpeed:
    case kResultSpeedByRange:
        AddDistance(period, wasIn, d);
        CloseAndOpenRuns(bits.m_TimeOpen, bits.m_Clock, m_TimeFrom.data() + base, wasIn, aux);
        break;
    case kResultTimeInZoneMeasure:
    case kResultTimeInZone:
        CloseAndOpenRuns(bits.m_TimeOpen, bits.m_Clock, m_TimeFrom.data() + base, wasIn, values);
        break;
    case kResultDistanceInZone:
        AddDistance(period, wasIn, d);
        break;
    case kResultEntries:
        ForEachBit(entered, [&](int z) { values[z] += 1; });
        break;
    case kResultExits:
        ForEachBit(exited, [&](int z) { values[z] += 1; });
        break;
    case kResultLongestVisit:
    {
        // A visit is longest where it ends, or just before a step back in time.
        std::uint32_t& open = bits.m_TimeOpen;
        double* const from = m_TimeFrom.data() + base;
        const double clock = bits.m_Clock;
        ForEachBit(begins || dt < 0 ? open : open & ~wasIn,
                   [&](int z) { values[z] = std::max(values[z], clock - from[z]); });
        ForEachBit(begins ? wasIn : wasIn & ~open, [&](int z) { from[z] = clock; });
        open = wasIn;
        break;
    }
    case kResultShortestVisit:
    {
        // The visit's time so far waits in aux while the animal is out of the zone, as the zone's
        // state may leave it without an exit when a period takes the state over.
        CloseAndOpenRuns(bits.m_TimeOpen, bits.m_Clock, m_TimeFrom.data() + base, wasIn, aux);
        double* const from = m_TimeFrom.data() + base;
        const double after = bits.m_Clock + dt;
        ForEachBit(exited | (ends ? all : 0),
                   [&](int z)
                   {
                       const bool running = wasIn >> z & 1;
                       const double visit = running ? aux[z] + (after - from[z]) : aux[z];
                       if (visit > 0 && (values[z] == 0 || visit < values[z]))
                           values[z] = visit;
                       aux[z] = 0;
                       if (running)
                           from[z] = after;
                   });
        break;
    }
    case kResultMeanVisit:
        CloseAndOpenRuns(bits.m_TimeOpen, bits.m_Clock, m_TimeFrom.data() + base, wasIn, values);
        ForEachBit(visit, [&](int z) { aux[z] += 1; });
        break;
    case kResultEntryLatency:
    case kResultPresenceLatency:
    {
        // The first entry, or the first step found inside, at the period's time so far and this
        // step's. A zone stays to be found while its time is negative.
        const std::uint32_t found = kType == kResultEntryLatency ? entered : inside;
        std::uint32_t& done = bits.m_Found;
        const double at = found & ~done ? Latency(period, sample, dt, begins, false) : 0.0;
        ForEachBit(found & ~done,
                   [&](int z)
                   {
                       if (values[z] < 0)
                           values[z] = at;
                       done |= values[z] >= 0 ? std::uint32_t(1) << z : 0;
                   });
        break;
    }
    case kResultActivity:
    case kResultInactivity:
    {
        const bool counts = wasIn != 0 && IsImmobile(sample) == (kType == kResultInactivity);
        CloseAndOpenRuns(bits.m_TimeOpen, bits.m_Clock, m_TimeFrom.data() + base, wasIn, aux);
        CloseAndOpenRuns(bits.m_CountOpen, bits.m_Clock, m_CountFrom.data() + base, counts ? wasIn : 0,
                         values);
        break;
    }
    case kResultZoneSequence:
        ForEachBit(visit,
                   [&](int z)
                   {
                       const int id = m_Zones[z]->GetId();
                       AppendVisit(period, z >= m_InsideCount ? -id : id);
                   });
        break;
    case kResultVisits:
        ForEachBit(visit, [&](int z) { values[z] += 1; });
        break;
    default:
        break;
    }
    bits.m_Clock += dt;
}

inline void CTrackWalk::CloseAndOpenRuns(std::uint32_t& open, double clock, double* from, std::uint32_t now,
                                         double* sums)
{
    if (open == now)
        return;
    ForEachBit(open & ~now, [&](int z) { sums[z] += clock - from[z]; });
    ForEachBit(now & ~open, [&](int z) { from[z] = clock; });
    open = now;
}

inline void CTrackWalk::AddDistance(int period, std::uint32_t zones, double d)
{
    if (zones != m_WaitingZones || period != m_WaitingPeriod || m_WaitingCount == kMaxWaiting)
    {
        AddWaitingDistances();
        m_WaitingZones = zones;
        m_WaitingPeriod = period;
    }
    // Adding zero changes no sum.
    if (d != 0 && zones != 0)
        m_Waiting[m_WaitingCount++] = d;
}

void CTrackWalk::AddWaitingDistances()
{
    if (m_WaitingCount == 0)
        return;
    double* const values = m_Values.data() + static_cast<std::size_t>(m_WaitingPeriod) * m_Z;
    int zones[32];
    int n = 0;
    ForEachBit(m_WaitingZones, [&](int z) { zones[n++] = z; });
    const double* const waiting = m_Waiting;
    const int count = m_WaitingCount;
    int k = 0;
    // Four sums at once: each still takes its distances in the order walked.
    for (; k + 4 <= n; k += 4)
    {
        double a = values[zones[k]], b = values[zones[k + 1]], c = values[zones[k + 2]],
               e = values[zones[k + 3]];
        for (int i = 0; i < count; ++i)
        {
            a += waiting[i];
            b += waiting[i];
            c += waiting[i];
            e += waiting[i];
        }
        values[zones[k]] = a;
        values[zones[k + 1]] = b;
        values[zones[k + 2]] = c;
        values[zones[k + 3]] = e;
    }
    for (; k < n; ++k)
    {
        double a = values[zones[k]];
        for (int i = 0; i < count; ++i)
            a += waiting[i];
        values[zones[k]] = a;
    }
    m_WaitingCount = 0;
}

void CTrackWalk::AppendVisit(int period, int id)
{
    // What "%d:%d;" gives, without a format call per visit.
    char text[32];
    char* end = std::to_chars(text, text + 12, period).ptr;
    *end++ = ':';
    end = std::to_chars(end, end + 12, id).ptr;
    *end++ = ';';
    m_Text.append(text, static_cast<std::size_t>(end - text));
}

void CTrackWalk::CloseSums()
{
    if (!m_Masks)
        return;
    AddWaitingDistances();
    for (int k = 0; k < static_cast<int>(m_Periods.size()); ++k)
    {
        const std::size_t base = static_cast<std::size_t>(k) * m_Z;
        double* const values = m_Values.data() + base;
        tPeriodBits& bits = m_PeriodBits[k];
        m_PeriodAux[k] = bits.m_Walked;
        switch (m_Type)
        {
        case kResultAverageSpeed:
        case kResultSpeedByRange:
            CloseAndOpenRuns(bits.m_TimeOpen, bits.m_Clock, m_TimeFrom.data() + base, 0, m_Aux.data() + base);
            break;
        case kResultActivity:
        case kResultInactivity:
            CloseAndOpenRuns(bits.m_TimeOpen, bits.m_Clock, m_TimeFrom.data() + base, 0, m_Aux.data() + base);
            CloseAndOpenRuns(bits.m_CountOpen, bits.m_Clock, m_CountFrom.data() + base, 0, values);
            break;
        case kResultTimeInZoneMeasure:
        case kResultTimeInZone:
        case kResultMeanVisit:
            CloseAndOpenRuns(bits.m_TimeOpen, bits.m_Clock, m_TimeFrom.data() + base, 0, values);
            break;
        case kResultLongestVisit:
        {
            const double* const from = m_TimeFrom.data() + base;
            ForEachBit(bits.m_TimeOpen,
                       [&](int z) { values[z] = std::max(values[z], bits.m_Clock - from[z]); });
            bits.m_TimeOpen = 0;
            break;
        }
        default:
            break;
        }
    }
}

void CTrackWalk::TakeOverState(int period)
{
    if (m_Masks)
        m_PeriodBits[period].m_Inside = m_GlobalBits;
    else
        std::copy(m_GlobalInside.begin(), m_GlobalInside.end(),
                  m_Inside.begin() + static_cast<std::ptrdiff_t>(period) * m_Z);
}

void CTrackWalk::UpdateGlobalState(const tHits& allHits)
{
    if (m_Masks)
    {
        UpdateGlobalBits(m_GlobalBits, allHits);
        return;
    }
    for (int z = 0; z < m_Z; ++z)
    {
        const int answer = allHits.m_Zones[z].m_Answer;
        if (answer != 2)
            m_GlobalInside[z] = (answer == 0) != (z >= m_InsideCount);
    }
}

void CTrackWalk::Accumulate(int period, const tHits& allHits, int sample, int cx, int cy, int hx, int hy,
                            double d, double dt, bool begins, bool ends)
{
    if (m_Masks)
    {
        AccumulateBits(period, allHits, sample, d, dt, begins, ends);
        return;
    }
    const std::vector<tHit>& hits = allHits.m_Zones;
    UpdateStates(period, allHits);
    if (m_Type == kResultDistanceInZone)
        m_PeriodAux[period] += d;
    tPixelDistances* const pixel = m_NeedsPresence    ? nullptr
                                   : FromHead(m_Type) ? DistancePixel(hx, hy)
                                                      : DistancePixel(cx, cy);
    for (int z = 0; z < m_Z; ++z)
    {
        const std::size_t v = static_cast<std::size_t>(period) * m_Z + z;
        const bool inside = m_Inside[v] != 0;
        const bool entered = m_Entered[v] != 0;
        const bool exited = m_Exited[v] != 0;
        const bool hiddenInside = hits[z].m_HiddenInside;
        const bool outsideZone = z >= m_InsideCount;
        // In the zone at the step's start.
        const bool wasIn = (inside && !entered) || exited;
        bool credited = wasIn;
        double creditedMs = dt;
        if (hiddenInside)
        {
            credited = inside;
            if ((entered && !begins) || (exited && !ends))
            {
                if (outsideZone)
                    creditedMs = m_FrameMs;
                else if (dt > m_FrameMs)
                    creditedMs = dt - m_FrameMs;
            }
        }
        double& value = m_Values[v];
        double& aux = m_Aux[v];
        // A period that begins with the animal in the zone opens a visit.
        const bool visit = entered || (begins && wasIn);
        switch (m_Type)
        {
        case kResultAverageSpeed:
        case kResultSpeedByRange:
            if (wasIn)
            {
                value += d;
                aux += dt;
            }
            break;
        case kResultTimeInZoneMeasure:
        case kResultTimeInZone:
            if (credited)
                value += creditedMs;
            break;
        case kResultDistanceInZone:
            if (wasIn)
                value += d;
            break;
        case kResultEntries:
            if (entered)
                value += 1;
            break;
        case kResultExits:
            if (exited)
                value += 1;
            break;
        case kResultLongestVisit:
            if (begins)
                aux = 0;
            if (credited)
            {
                aux += creditedMs;
                value = std::max(value, aux);
            }
            else
                aux = 0;
            break;
        case kResultShortestVisit:
            if (credited)
                aux += creditedMs;
            if (exited || ends)
            {
                if (aux > 0 && (value == 0 || aux < value))
                    value = aux;
                aux = 0;
            }
            break;
        case kResultMeanVisit:
            if (credited)
                value += creditedMs;
            if (visit)
                aux += 1;
            break;
        case kResultEntryLatency:
            if (entered && value < 0)
                value = Latency(period, sample, dt, begins, hiddenInside);
            break;
        case kResultActivity:
            if (wasIn)
            {
                aux += dt;
                if (!IsImmobile(sample))
                    value += dt;
            }
            break;
        case kResultInactivity:
            if (wasIn)
            {
                aux += dt;
                if (IsImmobile(sample))
                    value += dt;
            }
            break;
        case kResultZoneSequence:
            if (visit)
            {
                const int id = m_Zones[z]->GetId();
                AppendVisit(period, outsideZone ? -id : id);
            }
            break;
        case kResultVisits:
            if (visit)
                value += 1;
            break;
        case kResultPresenceLatency:
            if (inside && value < 0)
                value = Latency(period, sample, dt, begins, hiddenInside);
            break;
        case kResultMinDistance:
        case kResultMaxDistance:
        case kResultMinHeadDistance:
        case kResultMaxHeadDistance:
            DistanceStep(m_Type, value, z, FromHead(m_Type) ? hx : cx, FromHead(m_Type) ? hy : cy, pixel);
            break;
        default:
            break;
        }
    }
}

CTrackWalk::tStep CTrackWalk::MakeStep(int sample, int previous, bool endsNow) const
{
    // From the columns, the track's own values: the samples themselves are a hundred bytes each, and
    // the walk meets them only here.
    const CTrackColumns::tSample& s = m_Columns[sample];
    // The step starts at the sample before, detected or not: the time of a run of undetected
    // samples before it belongs to no step, and a step from an undetected sample adds no
    // distance (the track's cumulative distance holds none).
    const CTrackColumns::tSample& r = m_Columns[sample - 1];
    tStep step;
    step.m_Sample = sample;
    step.m_Previous = previous;
    step.m_FromUndetected = r.m_X < 0;
    step.m_Ms = static_cast<double>(TrackMs(s.m_Ms)) - TrackMs(r.m_Ms);
    step.m_Distance = step.m_FromUndetected ? 0.0 : s.m_Distance - r.m_Distance;
    step.m_Last = sample == m_LastDetected;
    step.m_AtStartFrame = s.m_Frame == m_StartFrame;
    step.m_EndsNow = endsNow;
    return step;
}

void CTrackWalk::StepPeriod(int k, bool in, bool was, const tStep& step, const tHits& hits, tHits& startHits)
{
    const int i = step.m_Sample;
    const tMyPoint& p = Sample(i);
    const tMyPoint& q = Sample(i - 1);
    const double d = step.m_Distance, dt = step.m_Ms;
    if (in && was && !step.m_AtStartFrame)
        Accumulate(k, hits, i, p.ImgX, p.ImgY, p.HeadX, p.HeadY, d, dt, false, step.m_Last);
    else if (in)
    {
        // The period takes over the zones' state as the last sample left it.
        TakeOverState(k);
        // The part of the step from the period's start.
        const double part = static_cast<double>(TrackMs(p.MilliSec)) - (m_StartTime + m_Periods[k].s);
        const double partMs = std::clamp(part, 0.0, std::max(dt, 0.0));
        const double f = dt > 0 ? partMs / dt : 0.0;
        // The zones are first placed where the animal was at the period's start, so that the part
        // is credited as the animal then stood; an entry before that moment is not the period's.
        // A period that begins on the sample itself, or after an undetected one (where the animal
        // was is unknown), has the sample's answer as its one update: a second one would take back
        // the entry made on the sample.
        if (part > 0 && !step.m_FromUndetected)
        {
            int cx, cy, hx, hy;
            Interpolate(p, q, f, cx, cy, hx, hy);
            HitZones(cx, cy, hx, hy, i, step.m_Previous, true, startHits);
            UpdateStates(k, startHits);
        }
        Accumulate(k, hits, i, p.ImgX, p.ImgY, p.HeadX, p.HeadY, d * f, partMs, true, step.m_Last);
    }
    else if (step.m_EndsNow || p.NumFrame > m_StartFrame)
    {
        const double part = static_cast<double>(m_StartTime + m_Periods[k].e) - TrackMs(q.MilliSec);
        const double partMs = std::clamp(part, 0.0, std::max(dt, 0.0));
        const double f = dt > 0 ? partMs / dt : 0.0;
        if (step.m_FromUndetected)
        {
            // Where the animal was at the period's end is unknown: its zones stay as last seen.
            Undecided(startHits);
            Accumulate(k, startHits, i, p.ImgX, p.ImgY, p.HeadX, p.HeadY, 0.0, partMs, false, true);
            return;
        }
        int cx, cy, hx, hy;
        Interpolate(q, p, f, cx, cy, hx, hy);
        if (f >= 1.0)
            Accumulate(k, hits, i, cx, cy, hx, hy, d, partMs, false, true);
        else
        {
            HitZones(cx, cy, hx, hy, i, step.m_Previous, true, startHits);
            Accumulate(k, startHits, i, cx, cy, hx, hy, d * f, partMs, false, true);
        }
    }
}

void CTrackWalk::Undecided(tHits& hits) const
{
    hits.m_Answered = 0;
    hits.m_Region = 0;
    hits.m_Zones.assign(static_cast<std::size_t>(m_Z), tHit());
}

void CTrackWalk::Begin(int sample, const tHits& hits)
{
    std::vector<char> inPeriod(m_Periods.size(), 0);
    for (const int k : m_In)
        inPeriod[k] = 1;
    Initialise(sample, hits, inPeriod);
}

inline void CTrackWalk::DistanceStep(int type, double& value, int z, int x, int y, tPixelDistances* pixel)
{
    // Without a head there is nothing to measure from.
    if (FromHead(type) && (x < 0 || y < 0))
        return;
    switch (type)
    {
    case kResultMinDistance:
    case kResultMinHeadDistance:
        if (value != 0)
        {
            const double delta = DistanceAt(pixel, z, x, y);
            if (value < 0 || delta < value)
                value = delta;
        }
        break;
    case kResultMaxDistance:
    case kResultMaxHeadDistance:
        value = std::max(value, DistanceAt(pixel, z, x, y));
        break;
    default:
        break;
    }
}

template <int kType> void CTrackWalk::WalkOnePeriod(tHits& hits, tHits& startHits)
{
    constexpr bool kMasks = kType < kMaskWalkTypes;
    // The distance types test no zone: every answer stays undecided.
    if constexpr (!kMasks)
        hits.m_Zones.assign(static_cast<std::size_t>(m_Z), tHit());
    int previous = -1;
    // The period of the sample before, or -1.
    int was = -1;
    // The times of the period found last, [periodStart, periodEnd): most samples fall in it.
    std::int64_t periodStart = 1, periodEnd = 0;
    int period = -1;
    const CTrackColumns::tSample* const columns = m_Columns;
    // Every zone read from one byte of the columns' zone bits: two lookups a sample.
    const bool oneByte = kMasks && m_SharedBits == m_AllBits && m_GatherBytes == 1;
    const CTrackColumns::tZoneBits* const zoneBits = m_ZoneBits;
    const std::uint32_t* const gather = m_Gather[0];
    // While the walk stays in a period its bits and the global ones are kept here: no store and
    // reload of them at each step, none of them behind a sum's store.
    tPeriodBits bits;
    std::uint32_t global = 0;
    int held = -1;
    const auto release = [&]
    {
        if (held >= 0)
        {
            m_PeriodBits[held] = bits;
            m_GlobalBits = global;
            held = -1;
        }
    };
    for (int i = 0; i < m_PointCount; ++i)
    {
        const CTrackColumns::tSample& s = columns[i];
        if (s.m_X < 0)
            continue;
        const std::int64_t t = static_cast<std::int64_t>(TrackMs(s.m_Ms)) - m_StartTime;
        if (t < periodStart || t >= periodEnd)
        {
            period = PeriodOf(m_StartFrame, t);
            periodStart = period < 0 ? 1 : m_SegmentMs > 0 ? period * m_SegmentMs : m_Periods[0].s;
            periodEnd = period < 0 ? 0 : m_SegmentMs > 0 ? periodStart + m_SegmentMs : m_Periods[0].e;
        }
        const int in = s.m_Frame < m_StartFrame ? -1 : period;
        if constexpr (kMasks)
        {
            if (oneByte)
            {
                const CTrackColumns::tZoneBits b = zoneBits[i];
                const std::uint32_t answered = gather[b.m_Answered & 255];
                hits.m_Answered = answered;
                hits.m_Region = gather[b.m_Region & 255] & answered;
            }
            else
                SampleZoneBits(s.m_X, s.m_Y, s.m_HeadX, s.m_HeadY, i, hits);
        }
        if (previous < 0)
        {
            m_In.assign(in >= 0 ? 1 : 0, in);
            Begin(i, hits);
            was = in;
            previous = i;
            continue;
        }
        if (in == was && in >= 0 && s.m_Frame != m_StartFrame && previous == i - 1)
        {
            // The step of most samples, as MakeStep measures it.
            const CTrackColumns::tSample& r = columns[previous];
            if constexpr (kMasks)
            {
                if (held != in)
                {
                    release();
                    bits = m_PeriodBits[in];
                    global = m_GlobalBits;
                    held = in;
                }
                const double dt = static_cast<double>(TrackMs(s.m_Ms)) - TrackMs(r.m_Ms);
                AccumulateBitsOf<kType>(bits, in, hits, i, s.m_Distance - r.m_Distance, dt, false,
                                        i == m_LastDetected);
                UpdateGlobalBits(global, hits);
            }
            else
            {
                // One lookup of the pixel a step: whether the period met it, then its distances.
                const int x = FromHead(kType) ? s.m_HeadX : s.m_X, y = FromHead(kType) ? s.m_HeadY : s.m_Y;
                tPixelDistances* const pixel = DistancePixel(x, y);
                if (FirstInPeriod(pixel, in))
                {
                    double* const values = m_Values.data() + static_cast<std::size_t>(in) * m_Z;
                    if (pixel && pixel->m_Slot >= 0)
                    {
                        // Most pixels met before: their distances as stored, each asked only once.
                        const double* const stored =
                            m_DistanceStore.data() + static_cast<std::size_t>(pixel->m_Slot) * m_Z;
                        constexpr bool kMin = kType == kResultMinDistance || kType == kResultMinHeadDistance;
                        for (int z = 0; z < m_Z; ++z)
                        {
                            if (kMin && values[z] == 0)
                                continue;
                            const double d = std::isnan(stored[z]) ? DistanceAt(pixel, z, x, y) : stored[z];
                            StoredDistanceStep(kType, values[z], d);
                        }
                    }
                    else
                        for (int z = 0; z < m_Z; ++z)
                            DistanceStep(kType, values[z], z, x, y, pixel);
                }
            }
            was = in;
            previous = i;
            continue;
        }
        release();
        const tStep step = MakeStep(i, previous, false);
        if (in == was && in >= 0 && !step.m_AtStartFrame && kMasks)
            AccumulateBitsOf<kType>(m_PeriodBits[in], in, hits, i, step.m_Distance, step.m_Ms, false,
                                    step.m_Last);
        else if (in == was && in >= 0)
            StepPeriod(in, true, true, step, hits, startHits);
        else
        {
            // In increasing order of period, as the walk over many periods takes them.
            if (was >= 0 && (in < 0 || was < in))
                StepPeriod(was, false, true, step, hits, startHits);
            if (in >= 0)
                StepPeriod(in, true, false, step, hits, startHits);
            if (was >= 0 && in >= 0 && in < was)
                StepPeriod(was, false, true, step, hits, startHits);
        }
        UpdateGlobalState(hits);
        was = in;
        previous = i;
    }
    release();
}

void CTrackWalk::WalkOnePeriodOfType(tHits& hits, tHits& startHits)
{
    WithWalkType<kWalkTypes>(m_Type,
                             [&](auto type) { WalkOnePeriod<decltype(type)::value>(hits, startHits); });
}

int CTrackWalk::Run(std::vector<double>& values, wxString& text)
{
    values.clear();
    text.clear();
    if (!Setup())
        return 0;

    const int periods = static_cast<int>(m_Periods.size());
    tHits hits, startHits;
    const CEventProtocol* protocol = &m_Test.m_Protocol;
    int previous = -1;
    m_WasIn.clear();

    const bool onePeriod = m_Mode == PeriodMode::WholeTest || m_Mode == PeriodMode::TimeSegments;
    if (onePeriod && ((m_Masks && m_Type < kMaskWalkTypes) || (!m_NeedsPresence && g_MaskWalk)))
        WalkOnePeriodOfType(hits, startHits);
    else
        for (int i = 0; i < m_PointCount; ++i)
        {
            const tMyPoint& p = Sample(i);
            if (p.ImgX < 0)
                continue;
            const std::int64_t t = static_cast<std::int64_t>(TrackMs(p.MilliSec)) - m_StartTime;
            // Between events: they open and close the one period; the closing sample ends it.
            bool endsNow = false;
            if (m_Mode == PeriodMode::BetweenEvents)
            {
                const std::uint32_t rel = static_cast<std::uint32_t>(t);
                if (m_EventPhase == 0 &&
                    m_Def.m_StartEvent.Evaluate(p, rel, protocol, m_Adjust, &m_Test, false))
                {
                    m_EventPhase = 1;
                    m_Periods[0] = {t, t};
                    m_Def.m_EndEvent.Restart(rel);
                }
                else if (m_EventPhase == 1)
                {
                    if (m_Def.m_EndEvent.Evaluate(p, rel, protocol, m_Adjust, &m_Test, false))
                    {
                        m_EventPhase = 2;
                        endsNow = true;
                    }
                    m_Periods[0].e = t;
                }
                m_In.clear();
                if (m_EventPhase == 1)
                    m_In.push_back(0);
            }
            else
                CollectPeriods(i, t);

            if (m_Masks)
                SampleZoneBits(p.ImgX, p.ImgY, p.HeadX, p.HeadY, i, hits);
            else
                HitZones(p.ImgX, p.ImgY, p.HeadX, p.HeadY, i, previous, previous >= 0, hits);
            if (previous < 0)
            {
                Begin(i, hits);
                m_WasIn.swap(m_In);
                previous = i;
                continue;
            }

            const tStep step = MakeStep(i, previous, endsNow);
            // Only the periods that hold this sample or the one before have anything to do.
            std::size_t a = 0, b = 0;
            while (a < m_In.size() || b < m_WasIn.size())
            {
                int k;
                bool in = true, was = true;
                if (b >= m_WasIn.size() || (a < m_In.size() && m_In[a] < m_WasIn[b]))
                {
                    k = m_In[a++];
                    was = false;
                }
                else if (a >= m_In.size() || m_WasIn[b] < m_In[a])
                {
                    k = m_WasIn[b++];
                    in = false;
                }
                else
                {
                    k = m_In[a++];
                    ++b;
                }
                StepPeriod(k, in, was, step, hits, startHits);
            }
            // The state every period not running now would have.
            UpdateGlobalState(hits);
            m_WasIn.swap(m_In);
            previous = i;
        }

    // Between events without a start: the period is empty.
    if (m_Mode == PeriodMode::BetweenEvents && m_EventPhase == 0)
        m_Periods[0] = {0, 0};

    Finish();
    values = std::move(m_Values);
    text = wxString::FromAscii(m_Text.data(), m_Text.size());
    if (m_Type == kResultZoneSequence)
        return periods;
    return static_cast<int>(values.size());
}

void CTrackWalk::Finish()
{
    CloseSums();
    const int periods = static_cast<int>(m_Periods.size());
    // The last time segment, cut by the test's end, lasts as long as the part the test holds: a
    // share of it is a share of the time observed.
    const std::int64_t trackEnd = m_Track.GetDuration(false);
    const auto periodLength = [this, trackEnd](int k)
    {
        const tPeriodMs& r = m_Periods[k];
        const std::int64_t e = m_SegmentMs > 0 ? std::min(r.e, std::max(trackEnd, r.s)) : r.e;
        return e > r.s ? static_cast<double>(e - r.s) : 0.0;
    };
    const auto surface = [this](int z)
    {
        const double zone = m_Zones[z]->GetArea();
        return z < m_InsideCount ? zone : m_ArenaArea - zone;
    };

    if (m_Type == kResultAverageSpeed || m_Type == kResultSpeedByRange)
    {
        for (std::size_t v = 0; v < m_Values.size(); ++v)
            m_Values[v] = m_Aux[v] > 0 ? m_Values[v] / (m_Aux[v] / 1000.0) : 0.0;
        return;
    }
    if (m_Type == kResultMeanVisit)
        for (std::size_t v = 0; v < m_Values.size(); ++v)
        {
            if (m_Aux[v] > 0)
                m_Values[v] /= m_Aux[v];
            else if (m_Values[v] > 0)
                m_Values[v] = 0;
        }

    switch (m_Type)
    {
    case kResultTimeInZoneMeasure:
    case kResultDistanceInZone:
    case kResultLongestVisit:
    case kResultShortestVisit:
    case kResultMeanVisit:
    case kResultTimeInZone:
    {
        const bool distance = m_Type == kResultDistanceInZone;
        // Pixel areas to mm² in the test's own scale, the one its distances are in.
        const double mm2 = m_RulerScale * m_RulerScale;
        for (int k = 0; k < periods; ++k)
        {
            double sum = 0.0;
            for (int z = 0; z < m_Z; ++z)
                sum += m_Values[static_cast<std::size_t>(k) * m_Z + z];
            for (int z = 0; z < m_Z; ++z)
            {
                double& value = m_Values[static_cast<std::size_t>(k) * m_Z + z];
                switch (m_Def.m_Measure)
                {
                case kMeasurePlain:
                    if (!distance)
                        value /= 1000.0;
                    break;
                case kMeasurePercentOfTotal:
                {
                    const double total = distance ? m_PeriodAux[k] : periodLength(k);
                    value = total > 0 ? value * 100.0 / total : 0.0;
                    break;
                }
                case kMeasurePercentOfSelected:
                    value = sum > 0 ? value * 100.0 / sum : 0.0;
                    break;
                case kMeasurePerSurface:
                {
                    const double s = surface(z) * mm2;
                    value = s > 0 ? (distance ? value / s : value / 1000.0 / s) : 0.0;
                    break;
                }
                case kMeasureSurfaceWeighted:
                    value = m_ArenaArea > 0 ? (distance ? value : value / 1000.0) * (surface(z) / m_ArenaArea)
                                            : 0.0;
                    break;
                default:
                    break;
                }
            }
        }
        break;
    }
    case kResultEntryLatency:
    case kResultPresenceLatency:
        for (double& value : m_Values)
            if (value >= 0)
                value /= 1000.0;
        break;
    case kResultActivity:
    case kResultInactivity:
        for (int k = 0; k < periods; ++k)
            for (int z = 0; z < m_Z; ++z)
            {
                const std::size_t v = static_cast<std::size_t>(k) * m_Z + z;
                double& value = m_Values[v];
                switch (m_Def.m_Measure)
                {
                case kMeasurePlain:
                    value /= 1000.0;
                    break;
                case kMeasurePercentOfTotal:
                    value = periodLength(k) > 0 ? value * 100.0 / periodLength(k) : 0.0;
                    break;
                case kMeasurePercentOfSelected:
                    value = m_Aux[v] > 0 ? value * 100.0 / m_Aux[v] : 0.0;
                    break;
                default:
                    break;
                }
            }
        break;
    case kResultMinDistance:
    case kResultMaxDistance:
    case kResultMinHeadDistance:
    case kResultMaxHeadDistance:
        for (double& value : m_Values)
            if (value >= 0)
                value *= m_RulerScale;
        break;
    default:
        break;
    }
}

// Type 1: the average speeds of the averaging periods become the share of time in each range.
int ComputeSpeedRangeShares(CTestRecord& test, const CResultProperties& d, int zoneCount,
                            std::vector<double>& values)
{
    const std::int64_t segment = SegmentSeconds(d.m_SegmentLength, d.m_SegmentUnit);
    const std::int64_t total = test.GetAnalysisDuration(true, false);
    std::vector<double> weights(values.size(), 0.0);
    for (std::size_t k = 0; k < values.size(); ++k)
    {
        // The durations are those of the segments, whatever the number of zones.
        const std::int64_t p = zoneCount > 0 ? static_cast<std::int64_t>(k) / zoneCount : 0;
        // Without segments the one averaging period is the whole test.
        const std::int64_t w = segment <= 0                ? (p == 0 ? total : 0)
                               : (p + 1) * segment < total ? segment
                                                           : total - p * segment;
        weights[k] = static_cast<double>(std::max<std::int64_t>(w, 0));
    }

    std::vector<std::pair<double, double>> ranges;
    if (!d.m_UniformRanges)
        for (const tRange& r : d.m_Ranges)
            ranges.emplace_back(r.m_Low, r.m_High);
    else
    {
        if (!(d.m_RangeStep > 0))
            return 0;
        if (d.m_RangeMax > 0 && d.m_RangeMax < d.m_RangeMin)
            return 0;
        double top = d.m_RangeMax;
        if (!(top > 0))
        {
            top = 0.0;
            for (const double v : values)
                top = std::max(top, v);
        }
        const double count = std::trunc((top - d.m_RangeMin) / d.m_RangeStep) + 1;
        if (!(count >= 1) || count > kMaxSpeedRanges)
            return 0;
        for (int r = 0; r < static_cast<int>(count); ++r)
            ranges.emplace_back(d.m_RangeMin + r * d.m_RangeStep, d.m_RangeMin + (r + 1) * d.m_RangeStep);
    }
    if (ranges.empty() || total <= 0)
        return 0;

    std::vector<double> shares(ranges.size(), 0.0);
    for (std::size_t k = 0; k < values.size(); ++k)
        for (std::size_t r = 0; r < ranges.size(); ++r)
            if (ranges[r].first <= values[k] && values[k] < ranges[r].second)
            {
                shares[r] += weights[k];
                break;
            }
    for (double& share : shares)
        share = 100.0 * share / static_cast<double>(total);
    values = std::move(shares);
    return static_cast<int>(values.size());
}

} // namespace

void CTrackColumns::Build(const CTestTrack& track)
{
    const CTrackSamples& samples = track.GetSamples();
    m_Track = &track;
    m_Samples.resize(static_cast<std::size_t>(samples.size()));
    m_Still.resize(m_Samples.size());
    m_Box = tBox();
    m_ZoneBits.clear();
    m_ZoneKeys.clear();
    const auto extend = [this](int x, int y)
    {
        if (x < 0 || y < 0)
            return;
        m_Box.m_Left = std::min(m_Box.m_Left, x);
        m_Box.m_Top = std::min(m_Box.m_Top, y);
        m_Box.m_Right = std::max(m_Box.m_Right, x);
        m_Box.m_Bottom = std::max(m_Box.m_Bottom, y);
    };
    for (int i = 0; i < samples.size(); ++i)
    {
        const tMyPoint& p = samples[i];
        m_Samples[i] = {p.NumFrame, p.MilliSec, p.ImgX, p.ImgY, p.HeadX, p.HeadY, p.Distance};
        m_Still[i] = i > 0 && p.FiltX == samples[i - 1].FiltX && p.FiltY == samples[i - 1].FiltY;
        extend(p.ImgX, p.ImgY);
        extend(p.HeadX, p.HeadY);
    }
}

CTrackColumns::tZoneKey CTrackColumns::KeyOf(const CDrawObj& zone)
{
    CRect r;
    zone.GetPosition(r);
    return {&zone, zone.m_DetectInZone, r.left, r.top, r.right, r.bottom};
}

CTrackColumns::tPlaceKey CTrackColumns::PlaceOf(const CTestRecord& test)
{
    const CAdjustArena& adjust = test.m_EffectiveAdjust;
    const CRect& a = adjust.GetReferenceRect();
    const CRect& b = adjust.GetCurrentRect();
    return {&test.m_Protocol.m_Zones, &adjust,
            adjust.GetAngle(),        {a.left, a.top, a.right, a.bottom, b.left, b.top, b.right, b.bottom},
            adjust.GetScaleX(),       adjust.GetScaleY()};
}

void CTrackColumns::BuildZones(CTestRecord& test)
{
    m_ZoneKeys.clear();
    m_ZoneBits.assign(m_Samples.size(), tZoneBits());
    m_Place = PlaceOf(test);
    std::vector<CDrawObj*> zones;
    std::uint32_t centre = 0, head = 0;
    for (const std::unique_ptr<CDrawObj>& zone : test.m_Protocol.m_Zones.GetZones())
    {
        // A choice zone answers through the member it resolves to, whose test may read the contour.
        if (zones.size() == 32 || (zone->m_DetectInZone != 0 && zone->m_DetectInZone != 1) ||
            zone->IsChoiceZone())
            continue;
        (zone->m_DetectInZone == 1 ? head : centre) |= std::uint32_t(1) << zones.size();
        zones.push_back(zone.get());
        m_ZoneKeys.push_back(KeyOf(*zone));
    }
    if (zones.empty() || m_Track != &test.m_Track)
    {
        m_ZoneKeys.clear();
        return;
    }
    CPointZoneHits hits;
    hits.Setup(test.m_Protocol.m_Zones, zones.data(), centre, head, &test.m_EffectiveAdjust, &test,
               &m_Track->GetSamples(), std::int64_t(1) << 22);
    for (std::size_t i = 0; i < m_Samples.size(); ++i)
    {
        const tSample& s = m_Samples[i];
        if (s.m_X < 0)
            continue;
        std::uint32_t answered = 0, region = 0;
        hits.Hit(s.m_X, s.m_Y, s.m_HeadX, s.m_HeadY, static_cast<int>(i), answered, region);
        m_ZoneBits[i] = {answered, region & answered};
    }
}

bool CTrackColumns::HoldsZonesOf(const CTestRecord& test) const
{
    return !m_ZoneKeys.empty() && m_ZoneBits.size() == m_Samples.size() && PlaceOf(test) == m_Place;
}

int CTrackColumns::ZoneBit(const CDrawObj* zone) const
{
    for (std::size_t b = 0; b < m_ZoneKeys.size(); ++b)
        if (m_ZoneKeys[b].m_Zone == zone)
            return m_ZoneKeys[b] == KeyOf(*zone) ? static_cast<int>(b) : -1;
    return -1;
}

bool CTrackColumns::Matches(const CTestTrack& track) const
{
    const CTrackSamples& samples = track.GetSamples();
    if (m_Track != &track || static_cast<int>(m_Samples.size()) != samples.size())
        return false;
    if (m_Samples.empty())
        return true;
    const tMyPoint& p = samples.back();
    const tSample& c = m_Samples.back();
    return c.m_Frame == p.NumFrame && c.m_Ms == p.MilliSec && c.m_X == p.ImgX && c.m_Y == p.ImgY &&
           c.m_HeadX == p.HeadX && c.m_HeadY == p.HeadY && c.m_Distance == p.Distance;
}

tResultContext MakeResultContext(const CInfosTestContext& experiment, const CTestRecord& test,
                                 int heatmapStamp, int heatmapBlur)
{
    tResultContext context;
    if (const CVideoFile* video = test.GetVideo(experiment))
    {
        context.m_FrameWidth = video->m_Width;
        context.m_FrameHeight = video->m_Height;
    }
    context.m_VideoMs = test.GetVideoDuration(experiment);
    context.m_HeatmapStamp = heatmapStamp;
    context.m_HeatmapBlur = heatmapBlur;
    return context;
}

void PrepareTestForResults(const CInfosTestContext& experiment, CTestRecord& test)
{
    test.RefreshProtocol(experiment);
    test.UpdateArenaAdjustment(experiment);
    test.m_EffectiveAdjust.ApplyToZones(test.m_Protocol.m_Zones, true);
}

void UseMaskWalk(bool use)
{
    g_MaskWalk = use;
}

int ComputeTestResult(CTestRecord& test, CResultProperties& definition, const tResultContext& context,
                      std::vector<double>& values, wxString& text, const CTrackColumns* columns)
{
    values.clear();
    text.clear();
    const int type = definition.m_Type;
    if (IsBehaviorResult(type))
        return ComputeBehaviorResult(test, definition, context, values);
    if (type < 0 || type > kResultBehaviorCount)
        return 0;
    CTrackWalk walk(test, definition, columns);
    int count = walk.Run(values, text);
    if (type == kResultSpeedByRange && count > 0)
    {
        std::vector<CDrawObj*> zones;
        const CLstZones& layer = test.m_Protocol.m_Zones;
        layer.GetZonesFromIdList(zones, definition.m_Selection, false, true, false);
        layer.GetZonesFromIdList(zones, definition.m_Selection, true, false, false);
        count = ComputeSpeedRangeShares(test, definition, static_cast<int>(zones.size()), values);
        if (count == 0)
            values.clear();
    }
    return count;
}

int ComputeBehaviorResult(CTestRecord& test, CResultProperties& d, const tResultContext& context,
                          std::vector<double>& values)
{
    values.clear();
    const int type = d.m_Type;
    std::vector<int> behaviors;
    for (const auto& b : test.m_Protocol.m_Behaviors.m_Items)
        if (d.m_Selection.Contains(wxString::Format(",%d,", b->m_Id)))
            behaviors.push_back(b->m_Id);
    const int count = static_cast<int>(behaviors.size());
    if (count == 0)
        return 0;

    const CTestTrack& track = test.m_Track;
    const std::optional<PeriodMode> mode = PeriodModeOf(d.m_PeriodMode);
    // A behaviour result's periods run on the video's clock, the others' on the track's.
    const bool videoClock = IsBehaviorPeriodMode(d.m_PeriodMode);
    const bool trackBase = !videoClock && test.IsAnalysed();
    std::int64_t offset = 0;
    std::int64_t total = 0;
    if (trackBase)
    {
        offset = TrackMs(test.GetStartTime());
        total = track.GetDuration(false);
    }
    else
        total = context.m_VideoMs;

    // A damaged mode has no periods.
    std::vector<tPeriodMs> periods;
    if (mode)
        switch (*mode)
        {
        case PeriodMode::WholeTest:
        case PeriodMode::TimeSegments:
        {
            const std::int64_t length = DurationToSeconds(d.m_SegmentLength, d.m_SegmentUnit);
            if (d.m_SegmentLength > 0 && length > 0)
                periods = Segments((total + 500) / 1000, length, offset);
            else
                periods.push_back({offset, offset + total});
            break;
        }
        case PeriodMode::BetweenEvents:
            if (!videoClock)
            {
                tPeriodMs period{1, 0};
                d.m_StartEvent.InitForTest(&test.m_Protocol);
                d.m_StartEvent.Restart(0);
                d.m_EndEvent.InitForTest(&test.m_Protocol);
                bool started = false;
                bool ended = false;
                std::int64_t lastTime = 0;
                const std::int64_t start = TrackMs(test.GetStartTime());
                for (int i = 0; i < track.GetPointCount() && !ended; ++i)
                {
                    const tMyPoint& p = *track.GetPointAt(i);
                    if (p.ImgX < 0)
                        continue;
                    const std::int64_t time = TrackMs(p.MilliSec);
                    const auto rel = static_cast<std::uint32_t>(time - start);
                    lastTime = time;
                    if (!started)
                    {
                        if (d.m_StartEvent.Evaluate(p, rel, &test.m_Protocol, &test.m_EffectiveAdjust, &test,
                                                    false))
                        {
                            started = true;
                            period = {time, time};
                            d.m_EndEvent.Restart(rel);
                        }
                    }
                    else if (d.m_EndEvent.Evaluate(p, rel, &test.m_Protocol, &test.m_EffectiveAdjust, &test,
                                                   false))
                    {
                        period.e = time;
                        ended = true;
                    }
                }
                // Without an end the period runs to the last sample, on the same clock as its start.
                if (started && !ended)
                    period.e = lastTime;
                periods.push_back(period);
            }
            else
            {
                const auto toMs = [](int value, int unit) -> std::int64_t
                {
                    const int seconds = DurationToSeconds(value, unit);
                    return seconds < 0 ? -1000 : std::int64_t(seconds) * 1000;
                };
                const std::int64_t start =
                    d.m_StartEvent.m_Type == EventTrigger::AtOnce
                        ? 0
                        : toMs(d.m_StartEvent.m_Duration, d.m_StartEvent.m_DurationUnit);
                std::int64_t end = total;
                if (d.m_EndEvent.m_Type != EventTrigger::Never)
                    end = std::min(total, start + toMs(d.m_EndEvent.m_Duration, d.m_EndEvent.m_DurationUnit));
                periods.push_back({offset + start, offset + end});
            }
            break;
        case PeriodMode::ListedPeriods:
            for (const tPeriod& p : d.m_Periods.m_Items)
                periods.push_back({offset + PeriodStartMs(p), offset + PeriodEndMs(p)});
            break;
        }
    if (periods.empty())
        return 0;

    const std::size_t n = periods.size() * static_cast<std::size_t>(count);
    values.assign(n, type == kResultBehaviorLatency ? -1.0 : 0.0);
    std::vector<int> occurrences(n, 0);
    for (std::size_t p = 0; p < periods.size(); ++p)
    {
        const std::int64_t ps = periods[p].s;
        const std::int64_t pe = periods[p].e;
        for (int b = 0; b < count; ++b)
        {
            const std::size_t v = p * count + b;
            double& value = values[v];
            if (ps >= pe)
            {
                value = -1.0;
                continue;
            }
            const CListRecBehavior* list = FindRecBehavior(test.m_RecBehaviors, behaviors[b]);
            if (!list)
                continue;
            for (const tRecBehavior& o : list->GetOccurrences())
            {
                const std::int64_t os = o.m_Start;
                const std::int64_t oe = o.m_End;
                if (!(os < pe && oe >= ps))
                    continue;
                const double overlap = static_cast<double>(std::min(oe, pe) - std::max(ps, os));
                if (overlap <= 0)
                    continue;
                switch (type)
                {
                case kResultLongestBehavior:
                    if (value == 0 || value < overlap)
                        value = overlap;
                    break;
                case kResultShortestBehavior:
                    if (value == 0 || value > overlap)
                        value = overlap;
                    break;
                case kResultMeanBehavior:
                    value += overlap;
                    ++occurrences[v];
                    break;
                case kResultBehaviorDuration:
                    value += overlap;
                    break;
                case kResultBehaviorLatency:
                    if (value < 0)
                        value = os < ps ? 0.0 : static_cast<double>(os - ps);
                    break;
                case kResultBehaviorCount:
                    value += 1;
                    break;
                default:
                    break;
                }
            }
        }
    }

    for (std::size_t p = 0; p < periods.size(); ++p)
        for (int b = 0; b < count; ++b)
        {
            const std::size_t v = p * count + b;
            double& value = values[v];
            if (type == kResultBehaviorLatency)
            {
                if (value >= 0)
                    value /= 1000.0;
                continue;
            }
            if (type == kResultBehaviorCount)
                continue;
            if (type == kResultMeanBehavior)
            {
                if (occurrences[v] > 0 && value >= 0)
                    value /= occurrences[v];
                else if (value > 0)
                    value = 0;
            }
            const std::int64_t length = periods[p].e - periods[p].s;
            if (d.m_Measure == kMeasurePercentOfTotal)
            {
                if (length > 0)
                    value = value * 100.0 / static_cast<double>(length);
            }
            else if (value >= 0)
                value /= 1000.0;
        }
    return static_cast<int>(n);
}

bool ComputeResult(CTestRecord& test, CResultProperties& definition, const tResultContext& context,
                   tComputedResult& out, const CTrackColumns* columns)
{
    out = tComputedResult();
    const int type = definition.m_Type;
    if (type == kResultHeatmap)
    {
        if (!ComputeHeatmapImage(test, definition, context, out.m_Image, out.m_ImageExtra))
            return false;
        out.m_Count = 1;
        return true;
    }
    if (type == kResultTrackImage || type == kResultHeadTrackImage)
    {
        if (!ComputeTrackImage(test, definition, context, type == kResultHeadTrackImage, out.m_Image))
            return false;
        out.m_Count = 1;
        return true;
    }
    out.m_Count = ComputeTestResult(test, definition, context, out.m_Values, out.m_Text, columns);
    return out.m_Count > 0;
}
