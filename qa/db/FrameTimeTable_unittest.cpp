/*
 * Pins down the bytes of an encoded table of frame times and how the decoder treats good, empty
 * and broken blobs. A full blob is a run of numbers, seven bits a byte with the low bits first and
 * the high bit set while more bytes follow: the count, the step, the first time, then the later
 * differences less the step. The step is the smallest difference taken as unsigned. A blob of just
 * two numbers is the short form and carries no times. MakeTable and Times convert between tables
 * and vectors so that results compare whole.
 */
#include "db/FrameTimeTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;

std::vector<std::int32_t> Times(const CFrameTimeTable& table)
{
    return {table.Values().begin(), table.Values().end()};
}

CFrameTimeTable MakeTable(const std::vector<std::int32_t>& times)
{
    CFrameTimeTable table;
    for (std::int32_t t : times)
        EXPECT_TRUE(table.Add(t));
    return table;
}

TEST(FrameTimeTableTest, FullFormEncodesAndDecodes)
{
    struct Case
    {
        const char* name;
        std::vector<std::int32_t> times;
        Bytes bytes;
    };
    // For 0, 40, 80, 121 the differences are 40, 40, 41, so the step is 40 (0x28) and the rests
    // are 0, 0, 1. A single time has no difference, and its step is written as 0xFFFFFFFF. For
    // 100, 50, 60 the step is 10, and -50 less 10 wraps to 0xFFFFFFC4.
    const std::vector<Case> cases = {
        {"steady with one late frame", {0, 40, 80, 121}, {0x04, 0x28, 0x00, 0x00, 0x00, 0x01}},
        {"single time", {7}, {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0x07}},
        {"repeated time stops the step at 0", {10, 10, 50}, {0x03, 0x00, 0x0A, 0x00, 0x28}},
        // Times going back wrap in unsigned arithmetic and still come back as they were.
        {"time going back", {100, 50, 60}, {0x03, 0x0A, 0x64, 0xC4, 0xFF, 0xFF, 0xFF, 0x0F, 0x00}},
        {"large times", {-1, 0}, {0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0x00}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CFrameTimeTable table = MakeTable(c.times);
        EXPECT_EQ(c.bytes, table.EncodeBlob());
        // Starts with other times in it, so the comparison also shows that decoding replaces the
        // old content.
        CFrameTimeTable decoded = MakeTable({1, 2, 3});
        tFrameTimesHeader header;
        EXPECT_TRUE(DecodeFrameTimesBlob(c.bytes, decoded, &header));
        EXPECT_EQ(c.times, Times(decoded));
        EXPECT_EQ(c.times.size(), header.m_nFirst);
        EXPECT_FALSE(header.m_bShortForm);
    }
    EXPECT_TRUE(CFrameTimeTable().EncodeBlob().empty());
}

TEST(FrameTimeTableTest, ShortFormCarriesNoTimes)
{
    // 250 is 1 * 128 + 122, giving 0xFA 0x01, and 10000 is 78 * 128 + 16, giving 0x90 0x4E.
    const Bytes bytes = CFrameTimeTable::EncodeShortBlob(250, 10000);
    EXPECT_EQ((Bytes{0xFA, 0x01, 0x90, 0x4E}), bytes);
    CFrameTimeTable table = MakeTable({5});
    tFrameTimesHeader header;
    EXPECT_TRUE(DecodeFrameTimesBlob(bytes, table, &header));
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_TRUE(header.m_bShortForm);
    EXPECT_EQ(250u, header.m_nFirst);
    EXPECT_EQ(10000u, header.m_nSecond);
}

TEST(FrameTimeTableTest, EmptyBlobLeavesTheTable)
{
    // An empty blob counts as success but changes nothing, unlike the short form, which empties
    // the table.
    CFrameTimeTable table = MakeTable({5, 6});
    EXPECT_TRUE(DecodeFrameTimesBlob({}, table));
    EXPECT_EQ((std::vector<std::int32_t>{5, 6}), Times(table));
}

TEST(FrameTimeTableTest, MalformedBlobsGiveAnEmptyTable)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    const std::vector<Case> cases = {
        {"count 0", {0x00, 0x28, 0x00}},
        {"count runs past the end", {0x84}},
        {"step runs past the end", {0x04, 0xA8}},
        {"last number keeps its high bit", {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0x87}},
        {"difference runs past the end", {0x02, 0x28, 0x00, 0x80}},
        {"one time missing", {0x04, 0x28, 0x00, 0x00, 0x00}},
        {"one byte too many", {0x04, 0x28, 0x00, 0x00, 0x00, 0x01, 0x00}},
        {"count far above the bytes", {0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0x00, 0x00}},
        {"count above int32", {0x80, 0x80, 0x80, 0x80, 0x08, 0x00, 0x00}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFrameTimeTable table = MakeTable({1, 2});
        EXPECT_FALSE(DecodeFrameTimesBlob(c.bytes, table));
        EXPECT_TRUE(table.IsEmpty());
        // The buffer is gone too, so a huge claimed count leaves no allocation behind.
        EXPECT_EQ(0, table.GetCapacity());
    }
}

TEST(FrameTimeTableTest, NumbersEndAfterSixBytes)
{
    // The sixth byte must end a number, and the number must fit in 32 bits.
    struct Case
    {
        const char* name;
        Bytes bytes;
        bool ok;
        std::vector<std::int32_t> times;
    };
    // Four bytes hold 28 bits, so the fifth may add only four more: 0x8F adds 0xF and goes on, and
    // a sixth byte of 0 then ends the number. A fifth byte of 0xFF would set bits above 32.
    const std::vector<Case> cases = {
        {"all 32 bits set in six bytes", {0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x8F, 0x00}, true, {-1}},
        {"bits above 32", {0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, false, {}},
        {"sixth byte with its high bit", {0x01, 0x00, 0x85, 0x80, 0x80, 0x80, 0xF0, 0x80}, false, {}},
        {"fifth byte runs past the end", {0x01, 0x00, 0x85, 0x80, 0x80, 0x80, 0xF0}, false, {}},
        {"byte after a six-byte number", {0x01, 0x00, 0x85, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFrameTimeTable table;
        EXPECT_EQ(c.ok, DecodeFrameTimesBlob(c.bytes, table));
        EXPECT_EQ(c.times, Times(table));
    }
}

TEST(FrameTimeTableTest, GrowsTenAtATimeAndCopiesExactly)
{
    CFrameTimeTable table;
    table.Add(0);
    EXPECT_EQ(10, table.GetCapacity());
    for (int i = 1; i < 11; ++i)
        table.Add(i * 40);
    EXPECT_EQ(11, table.GetCount());
    EXPECT_EQ(20, table.GetCapacity());

    // The copy allocates for its 11 times, not for the 20 places of the source, and owns its
    // buffer, so freeing the source leaves it readable.
    CFrameTimeTable copy = table;
    EXPECT_EQ(11, copy.GetCapacity());
    EXPECT_EQ(Times(table), Times(copy));
    table.Free();
    EXPECT_EQ(400, copy[10]);
    copy = CFrameTimeTable();
    EXPECT_EQ(0, copy.GetCount());
    EXPECT_EQ(0, copy.GetCapacity());
}

} // namespace
