/*
 * Checks the conversion between OpenCV matrices and wxWidgets images in both directions. TestMat
 * builds a small source whose bytes all differ, and AsBgra states what each of its pixels should
 * look like after the trip. The tests compare the image channel by channel, convert it back and
 * compare again, once more with a bitmap in between. Input that cannot be converted must come back
 * as an invalid object.
 */
#include "platform/ui/ImageConvert.h"

#include <gtest/gtest.h>

namespace
{

// 3 x 2 with a different value in every channel of every pixel.
cv::Mat TestMat(int type)
{
    // cv::Mat takes rows first, so this is 3 wide and 2 high. The largest value, at y 1, x 2, c 3,
    // is 1 + 60 + 34 + 15 = 110, so nothing wraps in a byte.
    cv::Mat mat(2, 3, type);
    const int channels = mat.channels();
    for (int y = 0; y < mat.rows; ++y)
        for (int x = 0; x < mat.cols; ++x)
            for (int c = 0; c < channels; ++c)
                mat.ptr<std::uint8_t>(y)[x * channels + c] =
                    static_cast<std::uint8_t>(1 + 60 * y + 17 * x + 5 * c);
    return mat;
}

// The BGRA pixel ImageToMat should give back for a pixel of the source.
cv::Vec4b AsBgra(const cv::Mat& mat, int x, int y)
{
    // Going through ptr(y) follows the row step of the matrix, which a region of a wider image
    // needs.
    const auto* p = mat.ptr<std::uint8_t>(y) + x * mat.channels();
    switch (mat.channels())
    {
    case 1:
        return {p[0], p[0], p[0], 255};
    case 3:
        return {p[0], p[1], p[2], 255};
    default:
        return {p[0], p[1], p[2], p[3]};
    }
}

TEST(ImageConvert, RoundTripKeepsPixelsAndAlpha)
{
    const cv::Mat big = TestMat(CV_8UC3);
    // A row here takes 7 * 3 = 21 bytes, but the region uses only 9 of them. Code that read the
    // region as one packed block would pick up the 9s of the border.
    cv::Mat wider(4, 7, CV_8UC3, cv::Scalar(9, 9, 9));
    big.copyTo(wider(cv::Rect(2, 1, 3, 2)));
    struct Case
    {
        const char* what;
        cv::Mat mat;
    };
    const Case cases[] = {{"grey", TestMat(CV_8UC1)},
                          {"BGR", TestMat(CV_8UC3)},
                          {"BGRA", TestMat(CV_8UC4)},
                          {"BGR region of a wider image", wider(cv::Rect(2, 1, 3, 2))}};
    for (const auto& c : cases)
    {
        const wxImage image = platform::MatToImage(c.mat);
        ASSERT_TRUE(image.IsOk()) << c.what;
        ASSERT_EQ(image.GetWidth(), 3) << c.what;
        ASSERT_EQ(image.GetHeight(), 2) << c.what;
        EXPECT_EQ(image.HasAlpha(), c.mat.channels() == 4) << c.what;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
            {
                const cv::Vec4b want = AsBgra(c.mat, x, y);
                // OpenCV keeps blue first and red third, hence index 2 for red and 0 for blue.
                EXPECT_EQ(image.GetRed(x, y), want[2]) << c.what << " " << x << "," << y;
                EXPECT_EQ(image.GetGreen(x, y), want[1]) << c.what << " " << x << "," << y;
                EXPECT_EQ(image.GetBlue(x, y), want[0]) << c.what << " " << x << "," << y;
                if (image.HasAlpha())
                {
                    EXPECT_EQ(image.GetAlpha(x, y), want[3]) << c.what << " " << x << "," << y;
                }
            }

        const cv::Mat back = platform::ImageToMat(image);
        // Grey and BGR sources come back with four channels too. The type is asserted first
        // because at<cv::Vec4b> below relies on it.
        ASSERT_EQ(back.type(), CV_8UC4) << c.what;
        ASSERT_EQ(back.size(), c.mat.size()) << c.what;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(back.at<cv::Vec4b>(y, x), AsBgra(c.mat, x, y)) << c.what << " " << x << "," << y;
    }
}

TEST(ImageConvert, EmptyOrUnsupportedGivesInvalid)
{
    // Only the type matters here, so the float matrix is left unfilled.
    const cv::Mat mats[] = {cv::Mat(), cv::Mat(2, 3, CV_16UC1, cv::Scalar(1)), cv::Mat(2, 3, CV_32FC3),
                            cv::Mat(2, 3, CV_8UC2, cv::Scalar(1, 2))};
    for (const cv::Mat& mat : mats)
    {
        EXPECT_FALSE(platform::MatToImage(mat).IsOk()) << mat.type();
        EXPECT_FALSE(platform::MatToBitmap(mat).IsOk()) << mat.type();
    }
    EXPECT_TRUE(platform::ImageToMat(wxImage()).empty());
}

TEST(ImageConvert, BitmapOfAColourImageKeepsItsPixels)
{
    const cv::Mat mat = TestMat(CV_8UC3);
    const wxBitmap bitmap = platform::MatToBitmap(mat);
    ASSERT_TRUE(bitmap.IsOk());
    const cv::Mat back = platform::ImageToMat(bitmap.ConvertToImage());
    ASSERT_EQ(back.size(), mat.size());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(back.at<cv::Vec4b>(y, x), AsBgra(mat, x, y)) << x << "," << y;
}

} // namespace
