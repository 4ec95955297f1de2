/*
 * Checks the text form of column layouts and what the columns read from it show. A layout is a row
 * of records ended by "|" with fields split by ":"; ColumnArrayFromText turns it into column
 * objects, plain, position or alert by the record's kind, and ColumnArrayToText writes them back.
 * The other tests evaluate alerts against a test's speeds and build column titles, whose units
 * come from the column or from the application's settings.
 */
#include "reports/ui/ColVisible.h"

#include "core/AppCore.h"
#include "experiment/InfosTest.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

namespace
{

// Field 5 is a test field with a unit, field 6 an animal field.
CFieldArray Fields()
{
    CFieldArray fields;
    auto weight = std::make_unique<CField>();
    weight->m_Id = 5;
    weight->m_Name = "Weight";
    weight->m_Type = 1;
    weight->m_Unit = "g";
    weight->m_Category = 1;
    fields.push_back(std::move(weight));
    auto strain = std::make_unique<CField>();
    strain->m_Id = 6;
    strain->m_Name = "Strain";
    strain->m_Category = 0;
    fields.push_back(std::move(strain));
    return fields;
}

wxString ReadWrite(const wxString& layout, const CFieldArray* fields)
{
    // A valid layout comes back unchanged. In any other, the difference shows what the reader
    // dropped or replaced.
    CColumnArray columns;
    ColumnArrayFromText(layout, columns, fields);
    return ColumnArrayToText(columns);
}

TEST(ColumnLayout, RecordsReadAndWriteBack)
{
    const CFieldArray fields = Fields();
    // Separators inside a name are escaped with euro signs: two between "]" and "[" stand for ":",
    // three for "|". So the name below reads back as "Fast: rat|A" and does not split its record.
    const wxString euro = wxString::FromUTF8("\xE2\x82\xAC");
    const wxString alert =
        "1:300:2:50:2:Fast]" + euro + euro + "[ rat]" + euro + euro + euro + "[A:1:0:3:2500.000000|";
    struct Case
    {
        const char* name;
        wxString layout;
        wxString written;
    };
    // A user field's column id is 100 plus the field's id: 105 is the Weight field, while 107
    // would be field 7, which Fields() lacks, so the record is dropped. A bad record is skipped
    // alone and the ones after it are still read.
    const Case cases[] = {
        {"frame list default", kFrameListDefaultLayout, kFrameListDefaultLayout},
        {"empty is the frame default", "", kFrameListDefaultLayout},
        {"report default", kReportGridDefaultLayout, kReportGridDefaultLayout},
        {"hidden position column", "0:16:1:80:1:-1:2:2|", "0:16:1:80:1:-1:2:2|"},
        {"alert with escaped name", alert, alert},
        {"ids 1, 11 and 50 dropped", "1:1:1:100|1:11:1:100|1:50:1:100|1:12:2:50|", "1:12:2:50|"},
        {"user field present", "1:105:1:80|", "1:105:1:80|"},
        {"user field absent", "1:107:1:80|", ""},
        {"three fields add nothing", "1:7:1|1:8:1:100|", "1:8:1:100|"},
        {"unit 7 is the settings' unit", "1:21:1:80:1:7:1:0|", "1:21:1:80:1:-1:1:0|"},
        {"position record short of a field", "1:21:1:80:1:2:1|", ""},
        {"unknown kind", "1:8:1:100:5|", ""},
        {"anything but 0 is visible", "x:8:1:100|", "1:8:1:100|"},
        {"repeated id keeps its first record", "1:33:2:150|0:33:0:200|", "1:33:2:150|"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadWrite(c.layout, &fields), c.written) << c.name;

    // The tests grid's default names 33 and 34 twice; the first of each stays.
    CColumnArray grid;
    ColumnArrayFromText(kTestsGridDefaultLayout, grid, &fields);
    ASSERT_EQ(grid.size(), 21u);
    EXPECT_EQ(FindColumnInArray(grid, 34)->m_nAlign, 3);
    EXPECT_FALSE(FindColumnInArray(grid, 34)->m_bVisible);
    EXPECT_TRUE(FindColumnInArray(grid, 33)->m_bVisible);
    // Index 20 is the last of the 21 columns. One past the end gives null.
    EXPECT_EQ(GetColumnFromArray(grid, 20)->m_nId, 36);
    EXPECT_EQ(GetColumnFromArray(grid, 21), nullptr);

    CColumnArray read;
    // Without a field list the layout can still be read, as it names no user field.
    ColumnArrayFromText(alert, read, nullptr);
    const auto* a = dynamic_cast<const CColumnAlert*>(GetColumnFromArray(read, 0));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_strName, "Fast: rat|A");
    EXPECT_DOUBLE_EQ(a->m_dThreshold, 2500);
    EXPECT_EQ(a->m_nIcon, 3);
    CColumnArray copy;
    CopyColumnArray(copy, read);
    // The copy owns objects of its own, and they keep their kind: an alert is still an alert.
    EXPECT_NE(GetColumnFromArray(copy, 0), GetColumnFromArray(read, 0));
    EXPECT_TRUE(GetColumnFromArray(copy, 0)->IsAlert());
}

TEST(ColumnLayout, AlertsRaiseOnTheirMeasure)
{
    CInfosTest test;
    // Three different speeds, so that an alert reading the wrong one gives a wrong answer.
    test.m_AverageSpeed = 40;
    test.m_MaxSpeed = 120;
    test.m_MaxRawSpeed = 150;
    struct Case
    {
        int measure;
        int comparison;
        double threshold;
        bool raised;
    };
    // Measures 0, 1 and 2 are the average, the maximum and the raw maximum speed; comparisons 0, 1
    // and 2 are at least, at most and equal. So 40 raises at a threshold of 40 and not at 41. A
    // measure or comparison of 3 raises nothing.
    const Case cases[] = {
        {0, 0, 40, true},  {0, 0, 41, false},  {1, 1, 120, true}, {1, 1, 119, false},
        {2, 2, 150, true}, {2, 2, 149, false}, {3, 0, 0, false},  {1, 3, 0, false},
    };
    for (const Case& c : cases)
    {
        CColumnAlert alert;
        alert.m_nMeasure = c.measure;
        alert.m_nComparison = c.comparison;
        alert.m_dThreshold = c.threshold;
        alert.m_nIcon = 4;
        EXPECT_EQ(alert.IsRaised(test), c.raised) << c.measure << " " << c.comparison << " " << c.threshold;
        // -1 stands for no icon.
        EXPECT_EQ(alert.GetAlertIcon(test), c.raised ? 4 : -1);
        EXPECT_EQ(alert.GetAlertText(test), c.raised ? "Yes" : "No");
    }
}

TEST(ColumnLayout, TitlesCarryTheUnitsInForce)
{
    CAppSettings& settings = AppCore().m_Settings;
    // The settings belong to the whole application, so they are saved here and put back at the end
    // of the test.
    const tUnitSettings saved = settings.m_Units;
    const tUnitSettings* savedExperiment = settings.m_pExperimentUnits;
    settings.m_pExperimentUnits = nullptr;
    settings.m_Units.nSpeedUnit = 2;
    settings.m_Units.nDistUnit = 1;
    const CFieldArray fields = Fields();

    CColumnArray columns;
    // The alert's threshold is in mm/s, so 2500 shows as 2.5 in m/s. Column 16 has unit -1 and
    // follows the settings (cm), column 22 brings its own unit 2 (m).
    ColumnArrayFromText("1:300:2:50:2:Fast:1:0:-1:2500.000000|1:16:1:80:1:-1:2:2|1:22:1:80:1:2:0:0|", columns,
                        &fields);
    struct Case
    {
        int id;
        bool longForm;
        const char* title;
    };
    // An alert's short title is built from measure, comparison and threshold, the long one is its
    // name. Column 21 is not in the layout and takes the settings' unit; 301, an alert that is not
    // there, has no title.
    const Case cases[] = {
        {300, false, "Max speed  \xE2\x89\xA5 2.5 m/s"},
        {300, true, "Fast"},
        {16, true, "Pos. X [raw] ( cm )"},
        {22, true, "Pos. Y ( m )"},
        {21, true, "Pos. X ( cm )"},
        {9, true, "Max speed ( m/s )"},
        {18, true, "Distance [raw] ( cm )"},
        {19, true, "Speed [raw] ( m/s )"},
        {23, true, "Distance ( cm )"},
        {24, true, "Speed ( m/s )"},
        // Their units are in their names.
        {30, true, "Activity ( % )"},
        {35, true, "Detection ( % )"},
        {36, true, "Longest gap ( ms )"},
        {105, true, "Weight ( g )"},
        {106, false, "User field ( Animals )"},
        {107, true, ""},
        {301, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetListColumnTitle(columns, c.id, c.longForm, &fields), wxString::FromUTF8(c.title))
            << c.id;
    EXPECT_EQ(GetTestColumnName(11, true, false, &fields), "Max speed raw");
    EXPECT_EQ(GetTestColumnName(105, true, false, &fields), "Weight");
    settings.m_Units = saved;
    settings.m_pExperimentUnits = savedExperiment;
}

} // namespace
