#include "experiment/UnitSettings.h"

#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

namespace
{

TEST(UnitSettings, ParseStopsWhereTheTextStopsMakingSense)
{
    struct Case
    {
        const char* text;
        tUnitSettings expected;
    } cases[] = {
        {"", {}},
        {"0;1;2;0;1;2;0;1;2;0", {0, 1, 2, 0, 1, 2, 0, 1, 2, 0}},
        // A value out of range ends the reading; what follows stays at the application's setting.
        {"1;2;0;0;5;2;0;0;1;1", {1, 2, 0, 0, -1, -1, -1, -1, -1, -1}},
        {"-1;2;-3;1", {-1, 2, -1, -1, -1, -1, -1, -1, -1, -1}},
        // The surface unit alone does not end it.
        {"0;1;2;0;1;2;0;1;7;2", {0, 1, 2, 0, 1, 2, 0, 1, -1, 2}},
        {"0;1;2;0;1;2;0;1;2;9", {0, 1, 2, 0, 1, 2, 0, 1, 2, -1}},
        // An empty field ends the text.
        {"1;;2;2", {1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {"2;1;", {2, 1, -1, -1, -1, -1, -1, -1, -1, -1}},
        // Extra fields are not read.
        {"0;0;0;0;0;0;0;0;0;0;2;2", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        tUnitSettings units{0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        ParseUnitSettings(units, c.text);
        EXPECT_EQ(c.expected, units);
    }
}

TEST(UnitSettings, WrittenTextReadsBack)
{
    const tUnitSettings units{2, -1, 1, 0, -1, 2, 0, 1, 2, -1};
    const wxString text = FormatUnitSettings(units);
    EXPECT_EQ("2;-1;1;0;-1;2;0;1;2;-1", text);
    tUnitSettings back;
    ParseUnitSettings(back, text);
    EXPECT_EQ(units, back);
}

} // namespace
