/*
 * Checks the predicate that tells whether an edited protocol makes the stored measures out of
 * date. It is given the former delay in milliseconds and the former scale, and compares them with
 * what the edited protocol now yields.
 */
#include "protocol/Protocol.h"
#include "results/Recalculate.h"
#include "zones/DrawRect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// A protocol edited from 2 s of inactivity and a ruler of 310 pixels for 31 cm (1 mm a pixel).
TEST(ProtocolRecalculation, OnlyAChangedDelayOrScaleMeasuresTheTestsAgain)
{
    struct Case
    {
        const char* what;
        int delay;
        // As the cases show, 0 counts the delay in milliseconds, 1 in seconds and 2 in minutes.
        int unit;
        int rulerLength;
        double scaleBefore;
        bool expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"unchanged", 2, 1, 31, 1.0, false},
        {"2 s written as 2000 ms", 2000, 0, 31, 1.0, false},
        {"2 s to 3 s", 3, 1, 31, 1.0, true},
        {"2 s to 2 min", 2, 2, 31, 1.0, true},
        {"a ruler of another length", 2, 1, 62, 1.0, true},
        {"a scale that was not a number", 2, 1, 31, nan, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CProtocol protocol;
        protocol.m_InactivityDelay = c.delay;
        protocol.m_InactivityUnit = c.unit;
        auto ruler = std::make_unique<CDrawRect>(CRect{10, 470, 320, 470});
        ruler->SetRuler(true);
        protocol.m_Zones.AddZone(std::move(ruler));
        // 31 over the 310 pixels gives 1 mm a pixel, and 62 gives 2, which no longer matches the
        // former 1.0.
        protocol.m_Zones.SetRuler(c.rulerLength, 0);
        EXPECT_EQ(c.expected, ProtocolNeedsRecalculation(2000, c.scaleBefore, protocol));
    }
}

} // namespace
