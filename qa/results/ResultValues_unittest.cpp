/*
 * Checks how result rows become bytes and come back, and how rows, columns and group averages
 * enter a tResultsModel and leave it as cell texts or export numbers. A blob from
 * SerializeResultValue starts with four magic bytes and a four-byte type; ParseResultValue takes
 * what follows the magic. BuildResultColumnList adds a row to the model and titles the columns
 * from the model's definition and the fixture's protocol, so the definition has to be filled in
 * before the call.
 */
#include "results/ResultValues.h"

#include "core/AppCore.h"
#include "protocol/Protocol.h"
#include "testlib/TempDir.h"
#include "testlib/WxPrint.h"
#include "zones/DrawRect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using Bytes = std::vector<std::uint8_t>;

// ParseResultValue expects the type first, so the four magic bytes are dropped; the blob must hold
// at least those four. The span only views the blob: a temporary passed straight into the parse
// call lives until that whole expression ends, but a stored span would dangle.
std::span<const std::uint8_t> AfterMagic(const Bytes& blob)
{
    return std::span<const std::uint8_t>(blob).subspan(4);
}

class ResultValuesTest : public testing::Test
{
protected:
    // Runs once for the suite. Titles are compared literally, so the language and the unit texts
    // must be loaded before any model is built. AppCore is shared by the tests, while each has a
    // protocol of its own.
    static void SetUpTestSuite()
    {
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
        AppCore().m_Settings.LoadUnitTexts(AppCore().m_LangDb);
    }

    // The arena and two zones A and B.
    ResultValuesTest()
    {
        protocol.m_Id = 1;
        // The ids matter below: selections and zone texts name zones by id, and a negative id
        // means outside the zone, so -5 is "A ( out )".
        AddZone(0, "Open field", true);
        AddZone(5, "A", false);
        AddZone(6, "B", false);
    }

    void AddZone(int id, const wxString& name, bool arena)
    {
        auto zone = std::make_unique<CDrawRect>(CRect{0, 0, 100, 100});
        zone->SetId(id);
        zone->SetName(name);
        zone->SetArena(arena);
        protocol.m_Zones.AppendZone(std::move(zone));
    }

    std::vector<wxString> Titles(const tResultsModel& model)
    {
        std::vector<wxString> titles;
        for (const auto& column : model.m_Columns)
            titles.push_back(column.m_Title);
        return titles;
    }

    CProtocol protocol;
};

TEST_F(ResultValuesTest, NumbersAreStoredAsFloats)
{
    const CResultTest row(std::vector<double>{0.1, -1.0});
    const Bytes blob = SerializeResultValue(row, 4);
    // Magic, type 4, then 0.1 as the float 0x3DCCCCCD and -1 as 0xBF800000, low byte first.
    const Bytes expected = {0x11, 0x27, 0, 0, 4, 0, 0, 0, 0xCD, 0xCC, 0xCC, 0x3D, 0, 0, 0x80, 0xBF};
    EXPECT_EQ(expected, blob);
    ASSERT_TRUE(IsCachedResultValue(blob, 4));
    EXPECT_FALSE(IsCachedResultValue(blob, 5));

    auto back = ParseResultValue(12, AfterMagic(blob));
    ASSERT_TRUE(back);
    EXPECT_EQ(12, back->m_Id);
    ASSERT_EQ(2, back->GetCount());
    // The float nearest to 0.1, widened back to double: storage costs precision, and the exact
    // comparison expects that.
    EXPECT_EQ(0.10000000149011612, back->m_Values[0]);
    EXPECT_EQ(-1.0, back->m_Values[1]);
    EXPECT_EQ(-1.0, back->m_Min);
    EXPECT_EQ(0.10000000149011612, back->m_Max);

    // No values: nothing to store.
    EXPECT_TRUE(SerializeResultValue(CResultTest(std::vector<double>()), 4).empty());
    // A trailing partial value is left out.
    Bytes odd = blob;
    odd.push_back(7);
    EXPECT_EQ(2, ParseResultValue(1, AfterMagic(odd))->GetCount());
}

TEST_F(ResultValuesTest, ZoneSequenceIsItsText)
{
    CResultTest row(std::vector<double>{0.0});
    // Type 13 stores no numbers: with an empty text the blob is just the eight header bytes, and
    // reading it gives the single value 0 again.
    EXPECT_EQ((Bytes{0x11, 0x27, 0, 0, 13, 0, 0, 0}), SerializeResultValue(row, 13));
    auto empty = ParseResultValue(3, AfterMagic(SerializeResultValue(row, 13)));
    ASSERT_TRUE(empty);
    EXPECT_EQ((std::vector<double>{0.0}), empty->m_Values);
    EXPECT_TRUE(empty->m_Text.empty());

    row.m_Text = wxString::FromUTF8("0:5;0:-5;1:é;");
    auto back = ParseResultValue(3, AfterMagic(SerializeResultValue(row, 13)));
    EXPECT_EQ(row.m_Text, back->m_Text);
}

TEST_F(ResultValuesTest, TrackPicturesPackTwoBitsAPixel)
{
    // The 7 is none of the three levels; it is packed as code 1 and so comes back as 100.
    const std::uint8_t pixels[9] = {0, 100, 255, 7, 0, 0, 255, 255, 100};
    const cv::Mat image(3, 3, CV_8UC1, const_cast<std::uint8_t*>(pixels));
    const CResultTest row(0, image);
    const Bytes blob = SerializeResultValue(row, 27);
    // Codes 0 1 3 1 | 0 0 3 3 | 1, the first pixel in the lowest bits.
    const Bytes expected = {0x11, 0x27, 0, 0, 27, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0, 0x74, 0xF0, 0x01};
    // Width and height precede the pixels. The first byte is 0 + 1 * 4 + 3 * 16 + 1 * 64 = 0x74;
    // it already holds the first pixel of the second row, as rows are not padded, so 9 pixels fit
    // in 3 bytes.
    EXPECT_EQ(expected, blob);

    auto back = ParseResultValue(8, AfterMagic(blob));
    ASSERT_TRUE(back);
    EXPECT_EQ(ResultRowKind::Image, back->m_Kind);
    ASSERT_EQ(3, back->m_Image.rows);
    ASSERT_EQ(3, back->m_Image.cols);
    const std::uint8_t read[9] = {0, 100, 255, 100, 0, 0, 255, 255, 100};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(read[i], back->m_Image.data[i]) << i;
}

TEST_F(ResultValuesTest, HeatMapIsAPngWithItsSizeAndLongestTime)
{
    cv::Mat image(3, 5, CV_8UC1);
    for (int i = 0; i < 15; ++i)
        image.data[i] = static_cast<std::uint8_t>(i * 17);
    const CResultTest row(86400000, image);
    const Bytes blob = SerializeResultValue(row, 26);
    ASSERT_GT(blob.size(), 20u);
    // Magic, type, width 5, height 3 and the longest time, 86400000 = 0x05265C00, low byte first.
    EXPECT_EQ((Bytes{0x11, 0x27, 0, 0, 26, 0, 0, 0, 5, 0, 0, 0, 3, 0, 0, 0, 0x00, 0x5C, 0x26, 0x05}),
              Bytes(blob.begin(), blob.begin() + 20));
    auto back = ParseResultValue(8, AfterMagic(blob));
    ASSERT_TRUE(back);
    EXPECT_EQ(86400000, back->m_ImageExtra);
    ASSERT_EQ(image.size(), back->m_Image.size());
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(image.data[i], back->m_Image.data[i]) << i;

    // A picture whose stored size disagrees with the PNG is not taken.
    Bytes wrong = blob;
    wrong[8] = 6;
    EXPECT_EQ(nullptr, ParseResultValue(8, AfterMagic(wrong)));
    EXPECT_TRUE(SerializeResultValue(CResultTest(0, cv::Mat()), 26).empty());
}

TEST_F(ResultValuesTest, DamagedPictureBlobsAreNotTaken)
{
    cv::Mat image(4, 7, CV_8UC1, cv::Scalar(100));
    const Bytes heat = SerializeResultValue(CResultTest(5, image), 26);
    const Bytes track = SerializeResultValue(CResultTest(0, image), 28);
    for (const Bytes* blob : {&heat, &track})
    {
        // Every cut of the blob, read from a buffer of exactly that length.
        for (size_t size = 8; size < blob->size(); ++size)
        {
            // Cuts start at 8 bytes so that the type is still readable; input too short for a type
            // gives an empty row instead, as checked below.
            const Bytes cut(blob->begin(), blob->begin() + static_cast<std::ptrdiff_t>(size));
            EXPECT_EQ(nullptr, ParseResultValue(1, AfterMagic(cut))) << size << " of " << blob->size();
        }
    }
    // Sides whose product overflows 32 bits, with a length that would match it there.
    Bytes huge = {28, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0};
    // 65536 x 65536 is 2^32, which wraps to 0 in 32 bits. This buffer starts at the type, with no
    // magic.
    huge.resize(12 + 4, 0);
    EXPECT_EQ(nullptr, ParseResultValue(1, huge));
    // Both sides are -1, so their product is 1 and the single pixel byte would satisfy it; a check
    // of the product alone would let this through.
    const Bytes negative = {27, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
    EXPECT_EQ(nullptr, ParseResultValue(1, negative));
    // Too short to hold a type: an empty row, as the reader always gave.
    auto empty = ParseResultValue(1, Bytes{1, 2});
    ASSERT_TRUE(empty);
    EXPECT_EQ(0, empty->GetCount());
}

TEST_F(ResultValuesTest, ZoneColumnsInsideThenOutside)
{
    tResultsModel model;
    // With no selection set, every zone gets an inside column, then every zone but the arena an
    // outside one: 3 + 2 = 5 values.
    model.m_Definition.m_Type = 3;
    model.m_Definition.m_PeriodMode = 0;
    BuildResultColumnList(model, &protocol, std::make_unique<CResultTest>(std::vector<double>(5, 1.0)));
    EXPECT_EQ((std::vector<wxString>{"Open field", "A ( in )", "B ( in )", "A ( out )", "B ( out )"}),
              Titles(model));
    ASSERT_EQ(1u, model.m_Rows.size());

    tResultsModel selected;
    selected.m_Definition.m_Type = 3;
    selected.m_Definition.m_PeriodMode = 1;
    // Only B inside and A outside, hence a row of 2 values. The period's name becomes the first
    // line of each title.
    selected.m_Definition.m_Selection = ",6,-5,";
    BuildResultColumnList(selected, &protocol, std::make_unique<CResultTest>(std::vector<double>(2, 1.0)));
    EXPECT_EQ((std::vector<wxString>{"Between the events\nB ( in )", "Between the events\nA ( out )"}),
              Titles(selected));
}

TEST_F(ResultValuesTest, SegmentColumnsGrowWithTheRowThatNeedsThem)
{
    tResultsModel model;
    model.m_Definition.m_Type = 3;
    model.m_Definition.m_PeriodMode = 2;
    model.m_Definition.m_SegmentLength = 5;
    model.m_Definition.m_SegmentUnit = 1;
    model.m_Definition.m_Selection = ",0,";
    BuildResultColumnList(model, &protocol, std::make_unique<CResultTest>(std::vector<double>(3, 1.0)));
    // Columns follow the longest row: 3 values reach 15 min, 5 extend the titles to 25 min. The
    // first row keeps its 3 values, so rows may be shorter than the column list.
    BuildResultColumnList(model, &protocol, std::make_unique<CResultTest>(std::vector<double>(5, 1.0)));
    EXPECT_EQ(
        (std::vector<wxString>{"0 - 5 min\nOpen field", "5 - 10 min\nOpen field", "10 - 15 min\nOpen field",
                               "15 - 20 min\nOpen field", "20 - 25 min\nOpen field"}),
        Titles(model));
    ASSERT_EQ(2u, model.m_Rows.size());
    EXPECT_EQ(3, model.m_Rows[0]->GetCount());

    tResultsModel sequence;
    sequence.m_Definition.m_Type = 13;
    sequence.m_Definition.m_PeriodMode = 0;
    // The sequence has one column per period, with no zone in the title.
    BuildResultColumnList(sequence, &protocol, std::make_unique<CResultTest>(std::vector<double>{0.0}));
    EXPECT_EQ((std::vector<wxString>{"Whole test"}), Titles(sequence));
}

TEST_F(ResultValuesTest, SpeedRangeColumns)
{
    tResultsModel model;
    model.m_Definition.m_Type = 1;
    model.m_Definition.m_UniformRanges = true;
    model.m_Definition.m_RangeMin = 0;
    // Range limits are in tenths of the cm/s shown: 0 to 25 and 25 to 50 read "0 - 2.5" and "2.5 -
    // 5".
    model.m_Definition.m_RangeStep = 25;
    model.m_Definition.m_Selection = ",0,";
    BuildResultColumnList(model, &protocol, std::make_unique<CResultTest>(std::vector<double>(2, 1.0)));
    EXPECT_EQ((std::vector<wxString>{"0 - 2.5 cm/s\nOpen field", "2.5 - 5 cm/s\nOpen field"}), Titles(model));
}

TEST_F(ResultValuesTest, BehaviorColumnsNeedTheProtocol)
{
    for (int id : {1, 2})
    {
        auto behavior = std::make_unique<CBehavior>();
        behavior->m_Id = id;
        behavior->m_Name = id == 1 ? "Grooming" : "Rearing";
        protocol.m_Behaviors.m_Items.push_back(std::move(behavior));
    }
    tResultsModel model;
    model.m_Definition.m_Type = 23;
    model.m_Definition.m_PeriodMode = 4;
    // Selected as 2 then 1, yet the columns come in the protocol's order.
    model.m_Definition.m_Selection = ",2,1,";
    // Without a protocol nothing is added, so the next call brings a row of its own.
    BuildResultColumnList(model, nullptr, std::make_unique<CResultTest>(std::vector<double>(2, 1.0)));
    EXPECT_TRUE(model.m_Rows.empty());
    BuildResultColumnList(model, &protocol, std::make_unique<CResultTest>(std::vector<double>(2, 1.0)));
    EXPECT_EQ((std::vector<wxString>{"Grooming", "Rearing"}), Titles(model));
    EXPECT_EQ(1u, model.m_Rows.size());
}

TEST_F(ResultValuesTest, GroupRowsAverageWhatIsThere)
{
    tResultsModel model;
    // A group row needs the columns to exist first; with none the result is -1.
    EXPECT_EQ(-1, AddGroupResultRow(model, "none", ResultRowKind::AnimalGroup, 4));
    model.m_Columns.resize(2);
    const int index = AddGroupResultRow(model, "Rex", ResultRowKind::AnimalGroup, 4);
    ASSERT_EQ(0, index);
    CResultTest& group = *model.m_GroupRows[0];
    group.AddValues(CResultTest(std::vector<double>{2, -1}));
    group.AddValues(CResultTest(std::vector<double>{4, -1}));
    // A shorter row adds what it has.
    group.AddValues(CResultTest(std::vector<double>{}));
    // Each column is averaged over the values present: (2 + 4) / 2 = 3. A -1 means no value and is
    // left out, so the second column stays -1.
    FinishGroupResultRow(model, index);
    FinishGroupResultRow(model, 7);
    EXPECT_EQ((std::vector<double>{3, -1}), group.m_Values);
    EXPECT_EQ(-1, group.m_Min);
    EXPECT_EQ(3, group.m_Max);
    EXPECT_EQ("Rex", group.m_Caption);

    // Passing true drops the group rows but keeps the columns.
    ClearResultsModel(model, true);
    EXPECT_TRUE(model.m_GroupRows.empty());
    EXPECT_EQ(2u, model.m_Columns.size());
}

TEST_F(ResultValuesTest, ZoneListCellNamesTheZonesOfAPeriod)
{
    // The text is a run of period:zone entries, each closed by a semicolon: period 0 names zone 5
    // inside and outside, period 1 zone 6.
    EXPECT_EQ("A,A ( out ),", GetZoneListCellText("0:5;0:-5;1:6;", 0, &protocol.m_Zones));
    EXPECT_EQ("B,", GetZoneListCellText(";0:5;0:-5;1:6;", 1, &protocol.m_Zones));
    EXPECT_EQ("", GetZoneListCellText("0:5;", 2, &protocol.m_Zones));
    EXPECT_EQ("", GetZoneListCellText("0:5;", 0, nullptr));
    // Entries without a number after the colon are skipped, and the valid one between them is
    // kept.
    EXPECT_EQ("A,", GetZoneListCellText("0:x;0:5;0:", 0, &protocol.m_Zones));

    tResultsModel model;
    model.m_Definition.m_Type = 13;
    auto row = std::make_unique<CResultTest>(std::vector<double>{0.0, 0.0});
    row->m_Text = "0:5;1:-6;";
    model.m_Rows.push_back(std::move(row));
    // For type 13 the column is the period: column 1 finds 1:-6. Column 2 has no entry and row 1
    // does not exist, and both give an empty text.
    EXPECT_EQ("B ( out ),", GetResultCellText(model, 0, 1, &protocol));
    EXPECT_EQ("", GetResultCellText(model, 0, 2, &protocol));
    EXPECT_EQ("", GetResultCellText(model, 1, 0, &protocol));
}

TEST_F(ResultValuesTest, ExportUnits)
{
    struct Case
    {
        int type;
        int measure;
        int timeFormat;
        int speedUnit;
        int distanceUnit;
        double expected;
    };
    // Speed 125 becomes 12.5 in unit 1 and 0.125 in unit 2. Per surface the factor grows instead:
    // 125 per mm² is 12500 per cm² (format 5) and 125e6 per m² (format 9). That needs measure 3;
    // at measure 0 format 5 changes nothing. Type 4 keeps its 125 even at measure 3 with every
    // unit set.
    const Case cases[] = {
        {0, 0, 0, 1, 0, 12.5},   {0, 0, 0, 2, 0, 0.125}, {0, 0, 0, 0, 0, 125}, {2, 3, 5, 0, 0, 12500},
        {2, 3, 9, 0, 0, 125e6},  {12, 3, 4, 0, 0, 125},  {2, 0, 5, 0, 0, 125}, {3, 0, 0, 0, 1, 12.5},
        {17, 0, 0, 0, 2, 0.125}, {4, 3, 5, 2, 2, 125},
    };
    for (const Case& c : cases)
    {
        tResultsModel model;
        model.m_Definition.m_Type = c.type;
        model.m_Definition.m_Measure = c.measure;
        model.m_Definition.m_TimeFormat = c.timeFormat;
        model.m_Definition.m_SpeedUnit = c.speedUnit;
        model.m_Definition.m_DistanceUnit = c.distanceUnit;
        EXPECT_DOUBLE_EQ(c.expected, ConvertResultValueForExport(model, 125))
            << c.type << "/" << c.timeFormat;
    }
}

} // namespace
