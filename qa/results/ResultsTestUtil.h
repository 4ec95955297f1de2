#pragma once

// Small synthetic tests for the result computation: a zone layer at 1 mm per pixel and tracks
// given sample by sample, so every expected number can be worked out by hand.

#include "experiment/TestRecord.h"
#include "protocol/ResultProperties.h"
#include "results/ResultCompute.h"
#include "zones/DrawRect.h"
#include "zones/LstZones.h"

#include <initializer_list>
#include <vector>

namespace resultstest
{

struct tSample
{
    int frame = 0;
    int ms = 0;
    int x = -1;
    int y = -1;
    int headX = -1;
    int headY = -1;
};

inline CDrawRect* AddZone(CLstZones& layer, const CRect& r, int id, bool arena = false)
{
    auto* zone = new CDrawRect(r);
    zone->SetId(id);
    zone->SetName(wxString::Format("Z%d", id));
    zone->SetArena(arena);
    layer.AddZone(std::unique_ptr<CDrawObj>(zone));
    return zone;
}

// A 100 px ruler of 100 mm: 1 mm per pixel.
inline void AddRuler(CLstZones& layer)
{
    auto* ruler = new CDrawRect(CRect{0, 470, 100, 470});
    ruler->SetTypeRect(ZoneKind::Ruler);
    ruler->SetRuler(true);
    ruler->SetId(99);
    layer.AddZone(std::unique_ptr<CDrawObj>(ruler));
    layer.m_RulerLength = 100;
    layer.m_RulerUnit = 1;
}

inline void SetTrack(CTestRecord& test, std::initializer_list<tSample> samples)
{
    test.m_Track.RemoveAll();
    for (const tSample& s : samples)
    {
        tMyPoint p;
        p.NumFrame = s.frame;
        p.MilliSec = s.ms;
        p.ImgX = s.x;
        p.ImgY = s.y;
        p.HeadX = s.headX;
        p.HeadY = s.headY;
        test.m_Track.AddPoint(p, true);
    }
    // The scale change derives every filtered and smoothed position and the distances.
    test.m_Track.SetScale(0.0);
    test.m_Track.SetScale(test.m_Protocol.m_Zones.GetRulerScale());
}

// n samples, one every stepMs, x moving by stepPx from x0, y fixed.
inline void SetLine(CTestRecord& test, int n, int stepMs, int x0, int stepPx, int y)
{
    test.m_Track.RemoveAll();
    for (int i = 0; i < n; ++i)
    {
        tMyPoint p;
        p.NumFrame = i;
        p.MilliSec = i * stepMs;
        p.ImgX = x0 + i * stepPx;
        p.ImgY = y;
        test.m_Track.AddPoint(p, true);
    }
    test.m_Track.SetScale(0.0);
    test.m_Track.SetScale(test.m_Protocol.m_Zones.GetRulerScale());
}

// The arena (id 1) is [0, 200] x [0, 100]; zone A (id 2) is x >= 50 within it.
struct tArenaTest
{
    tArenaTest()
    {
        CLstZones& layer = test.m_Protocol.m_Zones;
        layer.m_Width = 640;
        layer.m_Height = 480;
        AddZone(layer, {0, 0, 200, 100}, 1, true);
        AddZone(layer, {50, 0, 200, 100}, 2);
        AddRuler(layer);
        test.m_Id = 1;
    }

    std::vector<double> Compute(CResultProperties& definition, int* count = nullptr, wxString* text = nullptr)
    {
        std::vector<double> values;
        wxString sequence;
        const int n = ComputeTestResult(test, definition, context, values, sequence);
        if (count)
            *count = n;
        if (text)
            *text = sequence;
        return values;
    }

    CTestRecord test;
    tResultContext context;
};

inline CResultProperties Definition(int type, const wxString& selection, int measure = 0, int periodMode = 0)
{
    CResultProperties d;
    d.m_Type = type;
    d.m_Selection = selection;
    d.m_Measure = measure;
    d.m_PeriodMode = periodMode;
    return d;
}

inline tPeriod PeriodMs(std::int64_t startMs, std::int64_t endMs)
{
    tPeriod p;
    p.m_StartSeconds = startMs / 1000;
    p.m_StartMs = static_cast<int>(startMs % 1000);
    p.m_EndSeconds = endMs / 1000;
    p.m_EndMs = static_cast<int>(endMs % 1000);
    return p;
}

} // namespace resultstest
