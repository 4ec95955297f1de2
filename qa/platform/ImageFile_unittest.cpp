/*
 * Checks how a typed name and a filter number become a path and an image format, and how a picture
 * is then written to that path. The write tests pass the result of ChooseImageFile straight to
 * WriteImageFile, so they depend on its path and format. Files go to the fixture's temporary
 * directory and are read back or counted there.
 */
#include "platform/ImageFile.h"

#include "testlib/TempDir.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <wx/filename.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

// Pairs of label and pattern, counted from 1 by the filter numbers below: 2 gives .png, 3 gives
// .bmp.
const wxString kFilter = "JPEG file|*.jpg|PNG file|*.png|BMP file|*.bmp||";

// An extension in the name beats the filter, even one that leads to Unknown, as .gif does. A dot
// in a directory name is no extension, a bare dot at the end counts as one, filter 0 falls back to
// the first pair, and 9, past the last, adds nothing.
TEST(ImageFileChoice, ExtensionFromTheNameElseFromTheFilter)
{
    const struct
    {
        const char* typed;
        int filter;
        const char* path;
        ImageFormat format;
    } cases[] = {
        {"/tmp/pic", 2, "/tmp/pic.png", ImageFormat::Png},
        {"/tmp/pic.JPG", 2, "/tmp/pic.JPG", ImageFormat::Jpeg},
        {"/tmp/pic.jpeg", 3, "/tmp/pic.jpeg", ImageFormat::Jpeg},
        {"/tmp/pic.gif", 1, "/tmp/pic.gif", ImageFormat::Unknown},
        {"/tmp/run.v2/pic", 3, "/tmp/run.v2/pic.bmp", ImageFormat::Bmp},
        {"/tmp/pic", 0, "/tmp/pic.jpg", ImageFormat::Jpeg},
        {"/tmp/pic", 9, "/tmp/pic", ImageFormat::Unknown},
        {"/tmp/pic.", 2, "/tmp/pic.", ImageFormat::Unknown},
    };
    for (const auto& c : cases)
    {
        const tImageFileChoice choice = ChooseImageFile(c.typed, kFilter, c.filter);
        EXPECT_EQ(wxString(c.path), choice.m_Path) << c.typed;
        EXPECT_EQ(c.format, choice.m_Format) << c.typed;
    }
}

class ImageFileWrite : public ::testing::Test
{
protected:
    // Half transparent, with a red square: what a snapshot with a legend looks like.
    cv::Mat Picture() const
    {
        // Rows come first here, so the picture is 60 wide and 40 high. The channels are blue,
        // green, red, alpha, and the background has alpha 0.
        cv::Mat image(40, 60, CV_8UC4, cv::Scalar(200, 100, 50, 0));
        image(cv::Rect(10, 10, 20, 20)).setTo(cv::Scalar(0, 0, 255, 128));
        return image;
    }
    testlib::TempDir m_dir;
};

TEST_F(ImageFileWrite, EveryFormatReadsBackOpaque)
{
    for (const char* name : {"souris é.png", "pic.BMP", "pic.jpg"})
    {
        const tImageFileChoice choice = ChooseImageFile(m_dir.FileW(name), kFilter, 1);
        wxString error;
        ASSERT_TRUE(WriteImageFile(Picture(), choice, 60, error)) << name << ": " << error;
        const cv::Mat back = cv::imread(choice.m_Path.utf8_string(), cv::IMREAD_UNCHANGED);
        ASSERT_FALSE(back.empty()) << name;
        ASSERT_EQ(cv::Size(60, 40), back.size()) << name;
        if (back.channels() == 4)
        {
            // A file with an alpha channel must hold 255 in all 2400 pixels; one without is opaque
            // anyway.
            std::vector<cv::Mat> planes;
            cv::split(back, planes);
            EXPECT_EQ(40 * 60, cv::countNonZero(planes[3] == 255)) << name;
        }
        // The square keeps its colour (within the JPEG's loss).
        const cv::Vec3b centre = back.channels() == 4
                                     ? cv::Vec3b(back.at<cv::Vec4b>(20, 20)[0], back.at<cv::Vec4b>(20, 20)[1],
                                                 back.at<cv::Vec4b>(20, 20)[2])
                                     : back.at<cv::Vec3b>(20, 20);
        // Index 2 is red and 0 is blue. Red blended with black at alpha 128 would come back near
        // 128 and fail.
        EXPECT_NEAR(255, centre[2], 40) << name;
        EXPECT_NEAR(0, centre[0], 40) << name;
    }
}

TEST_F(ImageFileWrite, FailedWriteLeavesTheOldFileWhole)
{
    // A name so long that no temporary name fits beside it.
    const wxString path = m_dir.FileW(std::string(250, 'p') + ".png");
    {
        // The inner scope closes the stream, so the old content is on disk before the write is
        // tried.
        std::ofstream old(path.utf8_string(), std::ios::binary);
        old << "old picture";
    }
    wxString error;
    EXPECT_FALSE(WriteImageFile(Picture(), ChooseImageFile(path, kFilter, 1), 60, error));
    EXPECT_FALSE(error.empty());
    std::ifstream in(path.utf8_string(), std::ios::binary);
    EXPECT_EQ("old picture", std::string(std::istreambuf_iterator<char>(in), {}));
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
        ++files;
    // Just the old picture remains: the failed write left no temporary file in the directory.
    EXPECT_EQ(1u, files);
}

TEST_F(ImageFileWrite, UnknownFormatWritesNothing)
{
    wxString error;
    // Filter 1 would give JPEG, but the .gif in the name wins and makes the format Unknown.
    const tImageFileChoice choice = ChooseImageFile(m_dir.FileW("pic.gif"), kFilter, 1);
    EXPECT_FALSE(WriteImageFile(Picture(), choice, 60, error));
    EXPECT_FALSE(wxFileName::FileExists(choice.m_Path));
}

} // namespace
