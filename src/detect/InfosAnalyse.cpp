/*
 * Writes the record of an analysis as one line of fields parted by "|", reads it back, and makes
 * captions and a diagnosis line from stored numbers. FormatInfosAnalyse and ReadInfos depend on
 * the same field order, so a new field goes at the end of both, under a higher version number that
 * ReadInfos tests for. ParseInfosAnalyse reads into a record of its own and hands it over only
 * when it is complete.
 */
#include "detect/InfosAnalyse.h"

#include "core/AppCore.h"
#include "core/StringTokenizer.h"
#include "platform/Version.h"

#include "LangIds.h"

namespace
{

// This form skips empty fields, so only a field missing at the end is missing.
bool NextField(CStringTokenizer& tok, std::int64_t& value)
{
    for (;;)
    {
        bool end = false;
        const std::int64_t v = tok.NextInt64(end);
        if (!end)
        {
            value = v;
            return true;
        }
        // An empty field and the end of the text both set end; HasMore tells them apart. On false,
        // value is untouched.
        if (!tok.HasMore())
            return false;
    }
}

bool NextField(CStringTokenizer& tok, int& value)
{
    for (;;)
    {
        bool end = false;
        const int v = tok.NextInt(end);
        if (!end)
        {
            value = v;
            return true;
        }
        if (!tok.HasMore())
            return false;
    }
}

// Fields written with %u, or read 64-bit: keep the low 32 bits.
bool NextField32(CStringTokenizer& tok, int& value)
{
    std::int64_t wide = 0;
    if (!NextField(tok, wide))
        return false;
    // The bits stay as they are: 3000000000 becomes -1294967296 in the int, and a cast back to
    // unsigned gives 3000000000 again.
    value = static_cast<int>(static_cast<std::uint32_t>(wide));
    return true;
}

bool NextMark(CStringTokenizer& tok, tSampleMark& mark)
{
    // Only the time, element 1, goes through NextField32, as it is written unsigned. The && chain
    // keeps the reads in text order.
    return NextField(tok, mark[0]) && NextField32(tok, mark[1]) && NextField(tok, mark[2]) &&
           NextField(tok, mark[3]);
}

bool ReadInfos(tInfosAnalyse& r, const wxString& text)
{
    CStringTokenizer tok(text, "|");
    int version = 0;
    if (!NextField(tok, version) || !NextMark(tok, r.m_first) || !NextMark(tok, r.m_last))
        return false;
    // The version tests add up: versions 0 to 5 need 9, 10, 12, 13, 19 and 20 fields. What lies
    // above the text's version keeps its default. On false r may be half filled, so the caller
    // must drop it.
    if (version >= 1 && !NextField(tok, r.m_nStamp))
        return false;
    if (version >= 2 && !(NextField(tok, r.m_nPoints) && NextField32(tok, r.m_nMaxGapMs)))
        return false;
    if (version >= 3 && !NextField(tok, r.m_nReaderApi))
        return false;
    if (version >= 4)
    {
        int firstFrameMs = 0;
        // Takes the place where FormatInfosAnalyse writes a constant 0; without this read
        // m_nExtraFrames would get that 0.
        int ignored = 0;
        if (!(NextField(tok, r.m_nTimeBase) && NextField(tok, r.m_nFirstFrame) &&
              NextField32(tok, firstFrameMs) && NextField(tok, r.m_nLastFrame) && NextField(tok, ignored) &&
              NextField(tok, r.m_nExtraFrames)))
            return false;
        r.m_nFirstFrameMs = static_cast<unsigned>(firstFrameMs);
    }
    if (version >= 5 && !NextField(tok, r.m_nVersion))
        return false;
    return true;
}

} // namespace

wxString FormatInfosAnalyse(const tInfosAnalyse& r)
{
    // The casts match %u: a time held as -1 is written as 4294967295, which NextField32 turns back
    // into -1.
    return wxString::Format("%d|%d|%u|%d|%d|%d|%u|%d|%d|%lld|%d|%d|%d|%d|%d|%u|%d|%d|%d|%d", 5, r.m_first[0],
                            static_cast<unsigned>(r.m_first[1]), r.m_first[2], r.m_first[3], r.m_last[0],
                            static_cast<unsigned>(r.m_last[1]), r.m_last[2], r.m_last[3],
                            static_cast<long long>(r.m_nStamp), r.m_nPoints, r.m_nMaxGapMs, r.m_nReaderApi,
                            r.m_nTimeBase, r.m_nFirstFrame, r.m_nFirstFrameMs, r.m_nLastFrame, 0,
                            r.m_nExtraFrames, r.m_nVersion);
}

void ParseInfosAnalyse(tInfosAnalyse& infos, const wxString& text)
{
    tInfosAnalyse read;
    // A complete version 3 text is accepted, with m_nTimeBase still -1 and m_nVersion still 0.
    infos = ReadInfos(read, text) ? read : tInfosAnalyse();
}

void ParseInfosAnalyseOld(tInfosAnalyse& infos, const wxString& text)
{
    CStringTokenizer tok(text, "|");
    bool end = tok.NextString().empty();
    // This form has no flow argument, so element 3 stays at -1.
    tSampleMark first = {0, 0, 0, -1};
    tSampleMark last = {0, 0, 0, -1};
    first[0] = tok.NextInt(end);
    first[1] = static_cast<int>(static_cast<std::uint32_t>(tok.NextInt64(end)));
    first[2] = tok.NextInt(end);
    last[0] = tok.NextInt(end);
    last[1] = static_cast<int>(static_cast<std::uint32_t>(tok.NextInt64(end)));
    last[2] = tok.NextInt(end);
    if (end)
    {
        infos = tInfosAnalyse();
        return;
    }
    infos.m_first = first;
    infos.m_last = last;
}

wxString DescribeInfosAnalyse(const tInfosAnalyse& r)
{
    if (r.m_nVersion == 0)
        return "Unknown";
    // Unpacks one byte per part: 66051 is 65536 + 2 * 256 + 3 and shows as 1.2.3.
    const wxString version = wxString::Format("%d.%d.%d", (r.m_nVersion / 65536) % 256,
                                              (r.m_nVersion / 256) % 256, r.m_nVersion % 256);
    wxString reader = "Unknown";
    if (r.m_nReaderApi == 700)
        reader = "DSHOW";
    else if (r.m_nReaderApi == 1400)
        reader = "MSMF";
    else if (r.m_nReaderApi == 1900)
        reader = "FFMPEG";
    wxString timeBase = "Unknown";
    if (r.m_nTimeBase == 0)
        timeBase = "Morv";
    else if (r.m_nTimeBase == 1)
        timeBase = "Fps";
    else if (r.m_nTimeBase == 2)
        timeBase = "mSec";
    return wxString::Format("v %s, %s, %s, %d ( %u ) -> %d, c = %d", version, reader, timeBase,
                            r.m_nFirstFrame, r.m_nFirstFrameMs, r.m_nLastFrame, r.m_nExtraFrames);
}

wxString GetSpeedStatLabel(int stored)
{
    const wxString maximum = LangString(IDS_MAX_SPEED);
    // The enum is stored as an int, so a cast of any number is valid; one without a case leaves
    // the switch and gets the empty caption.
    switch (static_cast<SpeedStat>(stored))
    {
    case SpeedStat::Average:
        return LangString(IDS_AVERAGE_SPEED);
    case SpeedStat::Maximum:
        return maximum;
    case SpeedStat::RawMaximum:
        return FormatLang(IDS_RAW_FMT, maximum);
    }
    return wxString();
}

wxString GetComparisonLabel(int stored)
{
    switch (static_cast<Comparison>(stored))
    {
    case Comparison::AtLeast:
        return wxString(L" \u2265");
    case Comparison::AtMost:
        return wxString(L" \u2264");
    case Comparison::Equal:
        return LangString(IDS_COMPARISON_EQUAL);
    }
    return wxString();
}

void NoteVideoReader(tInfosAnalyse& infos, const tVideoRunSummary& run)
{
    // The samples, stamp, point count and gap are left alone, and m_bStoppedByUser is not noted
    // here.
    infos.m_nReaderApi = run.m_nReaderApi;
    infos.m_nTimeBase = run.m_nTimeBase;
    infos.m_nFirstFrame = run.m_nFirstFrame;
    infos.m_nFirstFrameMs = run.m_nFirstFrameMs;
    infos.m_nLastFrame = run.m_nLastFrame;
    infos.m_nExtraFrames = run.m_nExtraFrames;
    infos.m_nVersion = platform::GetProgramVersionNumber();
}
