#pragma once

#include <wx/string.h>

#include <array>
#include <cstdint>

// Reader back-ends as readers report themselves (and as analysis records store them). Only FFmpeg
// exists here; the others are kept for records written elsewhere.
inline constexpr int kReaderDshow = 700;
inline constexpr int kReaderMsmf = 1400;
inline constexpr int kReaderFfmpeg = 1900;

// Time bases of an open file, as analysis records store them.
inline constexpr int kTimeBaseOwn = 0;
inline constexpr int kTimeBaseFixedRate = 1;
inline constexpr int kTimeBaseFrameTimes = 2;

// {frame number, time in ms (unsigned bits), flow state, flow argument}.
using tSampleMark = std::array<int, 4>;

// Facts about the analysis of a test, stored in the InfosAnalyse column of Tests.
struct tInfosAnalyse
{
    // Stamp of the detection parameters the analysis was made with.
    std::int64_t m_nStamp = 0;
    // First and last tracked samples; flow state of m_last: 2 maximum duration, 3 stopped by the
    // user. A flow argument of -1 = no flow element.
    tSampleMark m_first = {-1, 0, 0, -1};
    tSampleMark m_last = {-1, 0, 0, -1};
    int m_nPoints = -1;
    int m_nMaxGapMs = 0;
    // Reader back-end: 700, 1400, 1900.
    int m_nReaderApi = 1900;
    // 0 own time stamps, 1 fixed rate, 2 per-frame times.
    int m_nTimeBase = -1;
    int m_nFirstFrame = -1;
    unsigned m_nFirstFrameMs = 0;
    int m_nLastFrame = -1;
    int m_nExtraFrames = -1;
    // major * 65536 + minor * 256 + patch; 0 = none recorded.
    int m_nVersion = 0;
};

// What the engine hands back of the video it read and of the run it made: what an analysis record
// notes of the reader, and whether the user stopped the run.
struct tVideoRunSummary
{
    int m_nReaderApi = -1;
    int m_nTimeBase = kTimeBaseFixedRate;
    int m_nFirstFrame = 0;
    unsigned m_nFirstFrameMs = 0;
    int m_nLastFrame = 0;
    int m_nExtraFrames = 0;
    bool m_bStoppedByUser = false;
};

// The reader's figures of run, stamped with this program's version; the flow states stay.
void NoteVideoReader(tInfosAnalyse& infos, const tVideoRunSummary& run);

// The stored text, version 5, 20 fields.
wxString FormatInfosAnalyse(const tInfosAnalyse& infos);
// Every field the text's version promises, or all defaults: never half a record.
void ParseInfosAnalyse(tInfosAnalyse& infos, const wxString& text);
// The 7-field form of old files; fields it does not hold keep their values unless the text is
// incomplete, which gives all defaults.
void ParseInfosAnalyseOld(tInfosAnalyse& infos, const wxString& text);
// One line for diagnosis; "Unknown" when no program version is recorded.
wxString DescribeInfosAnalyse(const tInfosAnalyse& infos);

// What an alert column watches, and how it compares it with its threshold, at the numbers its
// layout stores. A number no version writes (a damaged layout) is kept as it is; every switch over
// the codes leaves it out.
enum class SpeedStat
{
    Average = 0,
    Maximum = 1,
    RawMaximum = 2,
};
enum class Comparison
{
    AtLeast = 0,
    AtMost = 1,
    Equal = 2,
};
// Captions of a stored measure and comparison; empty for a number no version writes.
wxString GetSpeedStatLabel(int stored);
wxString GetComparisonLabel(int stored);
