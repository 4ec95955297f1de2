// Prints the time one result definition takes for one one-hour test (30 frames/s, an animal
// wandering round an arena with four zones), per result type: over the whole test and over 60
// one-minute segments with every zone inside and outside selected, and over the whole test for the
// arena alone. One core; no database. Each figure is the fastest of the rounds (a shared machine
// only ever slows a round down), then their median. The track's columns are built once, as the report-data
// cache does after decoding a track; their own time is printed first.
//
//   bench_compute [--rounds N] [--type T]
//   bench_compute --check [TRACK.csv] [--no-zone-bits]
//   bench_compute --figures TRACK.csv
//
// --check times nothing: it prints a digest per type of every value computed over a wider range of
// definitions (each measure, segments, overlapping periods, several zone choices, a zone tested at
// the head and a start frame), to compare two builds; --no-zone-bits leaves the columns without
// their zone bits, so that every type tests the zones itself. TRACK.csv, as bench_analyse writes it (frame,
// time, centre, head, box, outline), takes the place of the wandering track. --figures prints the
// distance, time, entries, latencies, share and visits of the arena and of a centre zone in the
// real video's set-up, over the whole test and by minute, for a track of that video.
#include "BenchCommon.h"
#include "experiment/TestRecord.h"
#include "protocol/ResultProperties.h"
#include "results/ResultCompute.h"
#include "results/ResultTypes.h"
#include "testlib/TestEnvironment.h"
#include "zones/DrawPoly.h"
#include "zones/DrawRect.h"
#include "zones/LstZones.h"

#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

constexpr int kFps = 30;
constexpr int kSamples = 3600 * kFps;

CDrawRect* AddRect(CLstZones& layer, const CRect& r, int id, ZoneKind shape, bool arena = false)
{
    auto* zone = new CDrawRect(r);
    zone->m_nShape = shape;
    zone->SetId(id);
    zone->SetName(wxString::Format("Z%d", id));
    zone->SetArena(arena);
    layer.AddZone(std::unique_ptr<CDrawObj>(zone));
    return zone;
}

void BuildTest(CTestRecord& test)
{
    CLstZones& layer = test.m_Protocol.m_Zones;
    layer.m_Width = 640;
    layer.m_Height = 480;
    AddRect(layer, {100, 20, 540, 460}, 1, ZoneKind::Ellipse, true);
    AddRect(layer, {140, 60, 300, 220}, 2, ZoneKind::Rectangle);
    AddRect(layer, {340, 60, 500, 220}, 3, ZoneKind::Ellipse);
    AddRect(layer, {140, 260, 300, 420}, 4, ZoneKind::RoundRect);
    AddRect(layer, {340, 260, 500, 420}, 5, ZoneKind::Rectangle);
    auto* ruler = AddRect(layer, {0, 470, 100, 470}, 99, ZoneKind::Ruler);
    ruler->SetRuler(true);
    layer.m_RulerLength = 50;
    layer.m_RulerUnit = 1;
    bench::AddWanderingTrack(test.m_Track, kSamples, kFps);
    test.m_Track.SetScale(layer.GetRulerScale());
    test.m_DateAnalyse = 1;
}

// False when the file cannot be read.
bool LoadTrackCsv(const char* path, CTestTrack& track)
{
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line))
        return false;
    track.RemoveAll();
    while (std::getline(in, line))
    {
        std::istringstream fields(line);
        std::string field;
        int numbers[10];
        int count = 0;
        while (count < 10 && std::getline(fields, field, ','))
            numbers[count++] = std::atoi(field.c_str());
        if (count < 10)
            continue;
        tMyPoint p;
        p.NumFrame = numbers[0];
        p.MilliSec = numbers[1];
        p.ImgX = numbers[2];
        p.ImgY = numbers[3];
        p.HeadX = numbers[4];
        p.HeadY = numbers[5];
        p.BlobLeft = numbers[6];
        p.BlobTop = numbers[7];
        p.BlobRight = numbers[8];
        p.BlobBottom = numbers[9];
        std::string outline;
        std::getline(fields, outline);
        std::istringstream points(outline);
        std::string point;
        while (std::getline(points, point, ';'))
        {
            int x = 0, y = 0;
            if (std::sscanf(point.c_str(), "%d %d", &x, &y) == 2)
                p.Contour.emplace_back(x, y);
        }
        track.AddPoint(std::move(p), true);
    }
    track.RecalcPath(track.GetPointCount() - 11);
    return track.GetPointCount() > 0;
}

void Digest(bench::CDigest& digest, const tComputedResult& out)
{
    digest.Add(static_cast<std::int64_t>(out.m_Count));
    for (const double value : out.m_Values)
        digest.Add(value);
    digest.Add(out.m_Text);
    digest.Add(out.m_Image);
    digest.Add(static_cast<std::int64_t>(out.m_ImageExtra));
}

tPeriod Period(std::int64_t startMs, std::int64_t endMs)
{
    tPeriod p;
    p.SetStartMs(startMs);
    p.SetEndMs(endMs);
    return p;
}

int Check(CTestRecord& test, const tResultContext& context, const CTrackColumns& columns)
{
    const wxString selections[] = {"", ",1,", ",2,-3,4,-5,", ",-1,3,"};
    for (int type = 0; type <= kResultMaxHeadDistance; ++type)
    {
        bench::CDigest digest;
        for (int variant = 0; variant < 2; ++variant)
        {
            // The second variant tests zone 3 at the head and starts the analysis at frame 500.
            test.m_Protocol.m_Zones.FindObjectById(3)->m_DetectInZone = variant;
            test.m_InfosAnalyse.m_first[0] = variant == 0 ? -1 : 500;
            for (int periods = 0; periods < 4; ++periods)
                for (int measure = 0; measure < 5; ++measure)
                    for (const wxString& selection : selections)
                    {
                        CResultProperties d;
                        d.m_Type = type;
                        d.m_Measure = measure;
                        d.m_Selection = selection;
                        d.m_RangeStep = 50;
                        d.m_IgnoreStartInZone = measure % 2 == 1;
                        if (periods == 1 || periods == 2)
                        {
                            d.m_PeriodMode = 2;
                            d.m_SegmentLength = periods == 1 ? 1 : 7;
                            d.m_SegmentUnit = periods == 1 ? 1 : 2;
                        }
                        else if (periods == 3)
                        {
                            d.m_PeriodMode = 3;
                            for (const auto& [s, e] : {std::pair{0, 60000},
                                                       {30000, 95500},
                                                       {1234, 1234567},
                                                       {600000, 500000},
                                                       {3500000, 3700000}})
                                AddPeriod(d.m_Periods, Period(s, e));
                        }
                        tComputedResult out;
                        ComputeResult(test, d, context, out, &columns);
                        Digest(digest, out);
                    }
        }
        test.m_Protocol.m_Zones.FindObjectById(3)->m_DetectInZone = 0;
        test.m_InfosAnalyse.m_first[0] = -1;
        std::printf("%4d  %s\n", type, digest.Hex().c_str());
    }
    return 0;
}

// The real video's set-up: its arena, a centre square of half the arena's side, 1.05 mm a pixel.
int Figures(const char* path)
{
    CTestRecord test;
    CLstZones& layer = test.m_Protocol.m_Zones;
    layer.m_Width = 640;
    layer.m_Height = 480;
    AddRect(layer, {93, 20, 523, 450}, 1, ZoneKind::Rectangle, true);
    AddRect(layer, {201, 128, 416, 343}, 2, ZoneKind::Rectangle);
    auto* ruler = AddRect(layer, {108, 235, 508, 235}, 99, ZoneKind::Ruler);
    ruler->SetRuler(true);
    layer.m_RulerLength = 420;
    layer.m_RulerUnit = 1;
    test.m_Track.SetScale(layer.GetRulerScale());
    if (!LoadTrackCsv(path, test.m_Track))
    {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 1;
    }
    test.m_DateAnalyse = 1;
    const CTestTrack& track = test.m_Track;
    int gaps = 0;
    for (int i = 1; i < track.GetPointCount(); ++i)
        gaps += track.GetPointAt(i)->NumFrame > track.GetPointAt(i - 1)->NumFrame + 1;
    std::printf("%d samples over %d ms, %d frame gaps; track distance %.2f mm\n", track.GetPointCount(),
                track.GetDuration(false), gaps, track.GetTotalDistance());
    tResultContext context;
    context.m_FrameWidth = 640;
    context.m_FrameHeight = 480;
    const struct
    {
        int type;
        int measure;
        const char* what;
    } rows[] = {{kResultDistanceInZone, 0, "distance, mm"},
                {kResultTimeInZone, 0, "time, s"},
                {kResultEntries, 0, "entries"},
                {kResultEntryLatency, 0, "latency, s"},
                {kResultPresenceLatency, 0, "presence, s"},
                {kResultTimeInZoneMeasure, 1, "share, %"},
                {kResultVisits, 0, "visits"}};
    for (const int segment : {0, 1})
        for (const auto& row : rows)
        {
            CResultProperties d;
            d.m_Type = row.type;
            d.m_Measure = row.measure;
            d.m_Selection = ",1,2,";
            d.m_PeriodMode = segment ? 2 : 0;
            d.m_SegmentLength = segment ? 1 : 0;
            d.m_SegmentUnit = 1;
            tComputedResult out;
            ComputeResult(test, d, context, out, nullptr);
            std::printf("%s %-13s arena, centre:", segment ? "minutes" : "whole  ", row.what);
            for (const double v : out.m_Values)
                std::printf(" %.3f", v);
            std::printf("\n");
        }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 1;
    int only = -1;
    const bool check = argc >= 2 && std::strcmp(argv[1], "--check") == 0;
    if (argc == 3 && std::strcmp(argv[1], "--figures") == 0)
    {
        wxInitializer init;
        testlib::SetUpTestEnvironment();
        return Figures(argv[2]);
    }
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--type") == 0)
            only = std::atoi(argv[i + 1]);
    }
    wxInitializer init;
    testlib::SetUpTestEnvironment();
    CTestRecord test;
    BuildTest(test);
    tResultContext context;
    context.m_FrameWidth = 640;
    context.m_FrameHeight = 480;
    if (check && argc >= 3 && std::strcmp(argv[2], "--no-zone-bits") != 0)
    {
        if (!LoadTrackCsv(argv[2], test.m_Track))
        {
            std::fprintf(stderr, "cannot read %s\n", argv[2]);
            return 1;
        }
        std::printf("%d samples from %s\n", test.m_Track.GetPointCount(), argv[2]);
    }
    // --check --no-zone-bits: every type tests the zones itself, to compare with the bits.
    const bool zoneBits = !(check && argc >= 3 && std::strcmp(argv[argc - 1], "--no-zone-bits") == 0);
    CTrackColumns columns;
    double columnsMs = 0.0, zonesMs = 0.0;
    for (int round = 0; round < std::max(rounds, 3); ++round)
    {
        const auto start = std::chrono::steady_clock::now();
        columns.Build(test.m_Track);
        const auto built = std::chrono::steady_clock::now();
        if (zoneBits)
            columns.BuildZones(test);
        const auto end = std::chrono::steady_clock::now();
        const double taken = std::chrono::duration<double, std::milli>(built - start).count();
        const double zones = std::chrono::duration<double, std::milli>(end - built).count();
        columnsMs = round == 0 ? taken : std::min(columnsMs, taken);
        zonesMs = round == 0 ? zones : std::min(zonesMs, zones);
    }
    if (check)
        return Check(test, context, columns);
    std::printf("%d samples, 5 zones inside and 4 outside; columns built in %.2f ms, their zone bits in "
                "%.2f ms\n",
                kSamples, columnsMs, zonesMs);
    std::printf("type  whole test ms   60 segments ms  arena only ms  digest\n");
    std::printf("      fastest median  fastest median  fastest median\n");
    for (int type = 0; type < kResultTypeCount; ++type)
    {
        if (IsBehaviorResult(type) || (only >= 0 && type != only))
            continue;
        std::vector<double> ms[3];
        bench::CDigest digest;
        for (int segments = 0; segments < 3; ++segments)
        {
            CResultProperties d;
            d.m_Type = type;
            d.m_PeriodMode = segments == 1 ? 2 : 0;
            d.m_SegmentLength = segments == 1 ? 1 : 0;
            d.m_SegmentUnit = 1;
            d.m_RangeStep = 50;
            if (type == kResultSpeedByRange || segments == 2)
                d.m_Selection = ",1,";
            tComputedResult out;
            for (int round = 0; round < rounds; ++round)
            {
                CResultProperties definition = d;
                const auto start = std::chrono::steady_clock::now();
                ComputeResult(test, definition, context, out, &columns);
                const double taken =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                        .count();
                ms[segments].push_back(taken);
            }
            Digest(digest, out);
            if (IsImageResult(type))
                break;
        }
        std::printf("%4d", type);
        for (std::vector<double>& taken : ms)
        {
            std::sort(taken.begin(), taken.end());
            const double fastest = taken.empty() ? 0.0 : taken.front();
            const double median = taken.empty() ? 0.0 : taken[taken.size() / 2];
            std::printf("  %6.2f %6.2f", fastest, median);
        }
        std::printf("  %s\n", digest.Hex().c_str());
    }
    return 0;
}
