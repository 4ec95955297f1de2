#pragma once

// The computation of one result definition for one test, from the test's track, recorded
// behaviours and zones. Runs on whatever thread owns the test record and the definition (a
// results worker works on its own copies); it reads nothing of the open experiment.

#include <opencv2/core/mat.hpp>
#include <wx/string.h>

#include <climits>
#include <cstdint>
#include <vector>

class CDrawObj;
class CInfosTestContext;
class CResultProperties;
class CTestRecord;
class CTestTrack;

// What the computation takes from the open experiment besides the test record, gathered on the
// user-interface thread so that a worker needs nothing else.
struct tResultContext
{
    // The test's video, 0 when unknown.
    int m_VideoMs = 0;
    int m_FrameWidth = 0;
    int m_FrameHeight = 0;
    // The experiment's heat-map settings: stamp radius (below 1: from the body area; 10..50: the
    // picture's smaller side divided by it; else by 20) and blur (0 none).
    int m_HeatmapStamp = 0;
    int m_HeatmapBlur = 0;
};

tResultContext MakeResultContext(const CInfosTestContext& experiment, const CTestRecord& test,
                                 int heatmapStamp = 0, int heatmapBlur = 0);

// Brings the test's own protocol copy up to date and moves its zones onto the test's video, as
// the computation expects them. User-interface thread (it reads the experiment's protocols).
void PrepareTestForResults(const CInfosTestContext& experiment, CTestRecord& test);

// One computed result.
struct tComputedResult
{
    // Number of values; for the zone sequence the number of periods. 0: nothing to store.
    int m_Count = 0;
    // period p, zone or behaviour z at p * (zones or behaviours) + z; -1.0 = no value.
    std::vector<double> m_Values;
    // The zone sequence: "%d:%d;" items of period index and zone id (negative for an outside zone).
    wxString m_Text;
    // Images: 8-bit grey. Heat map 0..254 inside the arena, 255 outside; tracks 0 path, 100
    // floor, 255 outside the arena.
    cv::Mat m_Image;
    // Heat map: the largest time of one cell, ms.
    int m_ImageExtra = 0;
};

// The fields of a track's samples that a computation reads at every step, side by side (32 bytes a
// sample, against 104 in the track): built once after a track is decoded, they spare each
// computation over that track a pass through the whole samples.
class CTrackColumns
{
public:
    struct tSample
    {
        int m_Frame = 0;
        int m_Ms = 0;
        int m_X = -1;
        int m_Y = -1;
        int m_HeadX = -1;
        int m_HeadY = -1;
        double m_Distance = 0.0;
    };
    // Build again after any change of the track.
    void Build(const CTestTrack& track);
    // Built from this track and still of its length and last sample; other edits go unseen.
    bool Matches(const CTestTrack& track) const;
    const std::vector<tSample>& Samples() const { return m_Samples; }
    // 1 where the filtered position is the sample before's, as the immobility test compares.
    const std::vector<std::uint8_t>& Still() const { return m_Still; }
    // The box of every centre and head position in the frame, inclusive; left > right for none.
    struct tBox
    {
        int m_Left = INT_MAX;
        int m_Top = INT_MAX;
        int m_Right = INT_MIN;
        int m_Bottom = INT_MIN;
    };
    const tBox& Box() const { return m_Box; }

    // Which zones each sample is in, for the test's zones that answer from the centre or from the
    // head alone (up to 32, in the layer's order): every zone is asked once here, and each
    // computation over the track then reads its answers instead of testing them. After Build, with
    // the test's zones and arena adjustment as the computations will read them; build again after
    // any change of those.
    void BuildZones(CTestRecord& test);
    struct tZoneBits
    {
        // Zones that answered (a zone tested at the head answers nothing without a head), and
        // those of them the sample is in. 0 for an undetected sample.
        std::uint32_t m_Answered = 0;
        std::uint32_t m_Region = 0;
    };
    const std::vector<tZoneBits>& ZoneBits() const { return m_ZoneBits; }
    // Built for this test's layer and arena adjustment as they still are.
    bool HoldsZonesOf(const CTestRecord& test) const;
    // The zone's bit, or -1 when the bits do not hold it, or hold it as it was placed or tested
    // otherwise; other edits of a zone go unseen.
    int ZoneBit(const CDrawObj* zone) const;

private:
    std::vector<tSample> m_Samples;
    std::vector<std::uint8_t> m_Still;
    tBox m_Box;
    const CTestTrack* m_Track = nullptr;
    // What the zone bits were built from.
    struct tZoneKey
    {
        const CDrawObj* m_Zone = nullptr;
        int m_Detect = 0;
        int m_Left = 0, m_Top = 0, m_Right = 0, m_Bottom = 0;
        bool operator==(const tZoneKey&) const = default;
    };
    static tZoneKey KeyOf(const CDrawObj& zone);
    struct tPlaceKey
    {
        const void* m_Layer = nullptr;
        const void* m_Adjust = nullptr;
        int m_Angle = 0;
        int m_Rects[8] = {};
        double m_ScaleX = 0.0, m_ScaleY = 0.0;
        bool operator==(const tPlaceKey&) const = default;
    };
    static tPlaceKey PlaceOf(const CTestRecord& test);
    std::vector<tZoneBits> m_ZoneBits;
    std::vector<tZoneKey> m_ZoneKeys;
    tPlaceKey m_Place;
};

// Any result type; false when nothing could be computed (out is then empty). The definition's
// events carry the run state of the computation afterwards. Columns that do not match the test's
// track are ignored.
bool ComputeResult(CTestRecord& test, CResultProperties& definition, const tResultContext& context,
                   tComputedResult& out, const CTrackColumns* columns = nullptr);

// Types 0..15 with up to 32 zones and no hidden zone are walked with the zones' states as bit
// masks, and types 0..19 over whole-test or segment periods by a walk of their own; false forces
// the zone-by-zone walk everywhere (they all give the same bits).
void UseMaskWalk(bool use);

// Types 0..25: the count of values (0 for none); values and text are replaced.
int ComputeTestResult(CTestRecord& test, CResultProperties& definition, const tResultContext& context,
                      std::vector<double>& values, wxString& text, const CTrackColumns* columns = nullptr);
// Types 20..25.
int ComputeBehaviorResult(CTestRecord& test, CResultProperties& definition, const tResultContext& context,
                          std::vector<double>& values);
