/*
 * Copies pixels between OpenCV matrices, whose channels run blue, green, red, and wxImage, which
 * keeps packed RGB with alpha in a plane of its own. MatToBitmap goes through MatToImage, so a
 * matrix refused there also gives an invalid bitmap. Results own their pixels and share no memory
 * with the source.
 */
#include "platform/ui/ImageConvert.h"

#include <opencv2/imgproc.hpp>

#include <cstring>

namespace platform
{

wxImage MatToImage(const cv::Mat& mat)
{
    if (mat.empty() || mat.depth() != CV_8U)
        return wxImage();
    cv::Mat rgb;
    switch (mat.channels())
    {
    case 1:
        cv::cvtColor(mat, rgb, cv::COLOR_GRAY2RGB);
        break;
    case 3:
        cv::cvtColor(mat, rgb, cv::COLOR_BGR2RGB);
        break;
    case 4:
        cv::cvtColor(mat, rgb, cv::COLOR_BGRA2RGB);
        break;
    default:
        return wxImage();
    }
    wxImage image(rgb.cols, rgb.rows, false);
    unsigned char* dst = image.GetData();
    // Rows are copied one by one through their row pointers, so nothing depends on the matrix
    // being contiguous; wxImage has no padding, so at width 5 row 2 starts at byte 30.
    for (int y = 0; y < rgb.rows; ++y)
        std::memcpy(dst + static_cast<size_t>(y) * rgb.cols * 3, rgb.ptr(y),
                    static_cast<size_t>(rgb.cols) * 3);
    if (mat.channels() == 4)
    {
        // GetAlpha has a plane to return only once InitAlpha has made it.
        image.InitAlpha();
        unsigned char* alpha = image.GetAlpha();
        for (int y = 0; y < mat.rows; ++y)
        {
            const auto* row = mat.ptr<cv::Vec4b>(y);
            for (int x = 0; x < mat.cols; ++x)
                alpha[static_cast<size_t>(y) * mat.cols + x] = row[x][3];
        }
    }
    return image;
}

cv::Mat ImageToMat(const wxImage& image)
{
    if (!image.IsOk())
        return cv::Mat();
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    cv::Mat out(h, w, CV_8UC4);
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    for (int y = 0; y < h; ++y)
    {
        auto* row = out.ptr<cv::Vec4b>(y);
        for (int x = 0; x < w; ++x)
        {
            // With w = 4, pixel (2, 1) has i = 6: its RGB is at bytes 18 to 20, its alpha at byte
            // 6.
            const size_t i = static_cast<size_t>(y) * w + x;
            row[x] = cv::Vec4b(rgb[i * 3 + 2], rgb[i * 3 + 1], rgb[i * 3], alpha ? alpha[i] : 255);
        }
    }
    return out;
}

wxBitmap MatToBitmap(const cv::Mat& mat)
{
    wxImage image = MatToImage(mat);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

} // namespace platform
