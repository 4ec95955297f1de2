/*
 * Settles a picture's path and format from a typed name, then encodes the picture in memory and
 * hands the bytes to the atomic file writer. ChooseImageFile reports no error itself: an extension
 * it does not recognise stays Unknown, and WriteImageFile refuses that. The path is not touched
 * until encoding has succeeded, so an encoding failure cannot harm an existing file.
 */
#include "platform/ImageFile.h"

#include "platform/AtomicFile.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <vector>

tImageFileChoice ChooseImageFile(const wxString& typed, const wxString& filter, int filterIndex)
{
    tImageFileChoice choice;
    choice.m_Path = typed;
    wxString extension;
    const size_t dot = typed.rfind('.');
    const size_t slash = typed.find_last_of("/\\");
    // A dot before the last slash belongs to a folder: "a.b/pic" has no extension, while
    // "a/pic.png" gives ".png".
    if (dot != wxString::npos && (slash == wxString::npos || dot > slash))
        extension = typed.Mid(dot);
    else
    {
        // The pattern of filter k follows its name: fields 2k - 1 and 2k, counted from 0.
        const int k = filterIndex < 1 ? 1 : filterIndex;
        // The '\0' turns off wxSplit's escape character, so a backslash in the filter stays an
        // ordinary character.
        const wxArrayString fields = wxSplit(filter, '|', '\0');
        // With "JPEG|*.jpg|PNG|*.png||" and index 2, this is field 3, "*.png", which yields
        // ".png".
        const size_t patternField = static_cast<size_t>(2 * (k - 1) + 1);
        // An index past the filter's end, or a bare "*", adds nothing and leaves the format
        // Unknown.
        if (patternField < fields.size() && fields[patternField].length() > 1)
            extension = fields[patternField].Mid(1);
        choice.m_Path += extension;
    }
    const wxString lower = extension.Lower();
    if (lower == ".jpg" || lower == ".jpeg")
        choice.m_Format = ImageFormat::Jpeg;
    else if (lower == ".png")
        choice.m_Format = ImageFormat::Png;
    else if (lower == ".bmp")
        choice.m_Format = ImageFormat::Bmp;
    return choice;
}

bool WriteImageFile(const cv::Mat& image, const tImageFileChoice& choice, int jpegQuality, wxString& error)
{
    const char* ext = nullptr;
    std::vector<int> params;
    switch (choice.m_Format)
    {
    case ImageFormat::Jpeg:
        ext = ".jpg";
        params = {cv::IMWRITE_JPEG_QUALITY, jpegQuality};
        break;
    case ImageFormat::Png:
        ext = ".png";
        params = {cv::IMWRITE_PNG_COMPRESSION, 9};
        break;
    case ImageFormat::Bmp:
        ext = ".bmp";
        break;
    case ImageFormat::Unknown:
        error = "unknown format";
        return false;
    }
    if (image.empty() || image.depth() != CV_8U)
    {
        error = "no picture";
        return false;
    }
    cv::Mat opaque;
    if (image.channels() == 4)
    {
        // The split copies the planes, so setting alpha to 255 leaves the caller's picture
        // unchanged; other pictures are shared without a copy.
        std::vector<cv::Mat> planes;
        cv::split(image, planes);
        planes[3].setTo(255);
        cv::merge(planes, opaque);
    }
    else
        opaque = image;
    std::vector<std::uint8_t> bytes;
    try
    {
        if (!cv::imencode(ext, opaque, bytes, params))
        {
            error = "the picture could not be encoded";
            return false;
        }
    }
    catch (const cv::Exception& e)
    {
        error = wxString::FromUTF8(e.what());
        return false;
    }
    return platform::WriteFileAtomically(choice.m_Path, bytes, error);
}
