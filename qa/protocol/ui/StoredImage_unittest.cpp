/*
 * Checks two sets of helpers that need no window: the fitting of a stored image to a protocol's
 * size, and the lists of frame rates and codecs with the entry each one selects. Both tests are
 * tables of inputs and expected results. SCOPED_TRACE names the row that failed.
 */
#include "protocol/ui/SourceChoices.h"
#include "protocol/ui/StoredImage.h"

#include "core/AppCore.h"

#include "LangIds.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

namespace
{

// What counts is the ratio of the sides, with a little tolerance. 1280 x 960 and 320 x 240 are
// both 4:3 and are scaled; 641 x 480 is off by about 0.2% and passes, 650 x 480 by about 1.6% and
// does not. An image of 0 x 0 must be refused as well, and a refusal leaves the output empty.
TEST(StoredImage, OnlyImagesOfTheProtocolsShapeAreKeptAtItsSize)
{
    struct Case
    {
        int width;
        int height;
        bool kept;
    };
    // For a protocol of 640 x 480.
    const Case cases[] = {
        {640, 480, true}, {1280, 960, true}, {320, 240, true}, {1280, 720, false},
        {641, 480, true}, {650, 480, false}, {0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // OpenCV takes rows before columns, hence height first. The image has one colour
        // throughout, so scaling must leave the middle pixel, row 240 and column 320, unchanged.
        cv::Mat image(c.height, c.width, CV_8UC3, cv::Scalar(10, 20, 30));
        cv::Mat out;
        EXPECT_EQ(c.kept, FitStoredImage(image, 640, 480, out));
        if (c.kept)
        {
            EXPECT_EQ(640, out.cols);
            EXPECT_EQ(480, out.rows);
            EXPECT_EQ((cv::Vec3b{10, 20, 30}), out.at<cv::Vec3b>(240, 320));
        }
        else
        {
            EXPECT_TRUE(out.empty());
        }
    }
}

TEST(SourceLists, RatesAndFormats)
{
    const tChoiceList rates = GetFrameRateChoices(10);
    std::vector<int> data;
    for (const tChoiceEntry& entry : rates.m_Entries)
        data.push_back(entry.m_Data);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 5, 10, 15, 20, 25, 30, -1}), data);
    EXPECT_EQ(4, rates.m_Selection);
    EXPECT_TRUE(rates.m_Entries[4].m_Text.EndsWith(LangString(IDS_RECOMMENDED)));
    // With 4 added the list begins 1, 2, 3, 4, so its index is 3. The rate 7 is not added: the
    // list keeps its ten entries and the last, -1 at index 9, is selected.
    EXPECT_EQ(3, GetFrameRateChoices(4).m_Selection) << "4 is listed only as the protocol's own";
    EXPECT_EQ(9, GetFrameRateChoices(7).m_Selection) << "an unknown rate selects Maximum";

    struct Case
    {
        const char* code;
        int entries;
        int selection;
    };
    // An unknown code such as ABCD falls back to the first entry, while MJPG gets a third entry
    // that the others do not have.
    const Case cases[] = {{"FMP4", 2, 0}, {"DIVX", 2, 0}, {"IYUV", 2, 1}, {"MJPG", 3, 2}, {"ABCD", 2, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        const tChoiceList formats = GetCodecChoices(MakeFourcc(c.code));
        EXPECT_EQ(c.entries, int(formats.m_Entries.size()));
        EXPECT_EQ(c.selection, formats.m_Selection);
    }
    // The first entry carries the protocol's own code, so DIVX stays DIVX although FMP4 selects
    // the same place in the list.
    EXPECT_EQ(int(MakeFourcc("DIVX")), GetCodecChoices(MakeFourcc("DIVX")).m_Entries[0].m_Data);
}

} // namespace
