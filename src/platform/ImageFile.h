#pragma once

// Saving a picture: the file name and format a typed name chooses, and the write.

#include <opencv2/core/mat.hpp>
#include <wx/string.h>

enum class ImageFormat
{
    Unknown,
    Jpeg,
    Png,
    Bmp
};

struct tImageFileChoice
{
    // As typed, with the filter's extension added when the name had none.
    wxString m_Path;
    ImageFormat m_Format = ImageFormat::Unknown;
};

// filter: "name|*.ext|name|*.ext||"; filterIndex counts from 1 (less reads as 1). The extension is
// the name's own from its last "." on, else the chosen filter's pattern without its "*".
tImageFileChoice ChooseImageFile(const wxString& typed, const wxString& filter, int filterIndex);

// Encodes an opaque copy of the 8-bit picture (1, 3 or 4 channels, blue first) and writes it whole
// or not at all. JPEG takes the quality (1..100), PNG the strongest compression. False: the old
// file, if any, is untouched; error receives the reason.
bool WriteImageFile(const cv::Mat& image, const tImageFileChoice& choice, int jpegQuality, wxString& error);
