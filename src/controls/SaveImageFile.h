#pragma once

// Saving a picture the user names: the file dialog, the format its name or filter chooses, the
// JPEG quality, the write and what went wrong. User-interface thread only.

#include <opencv2/core/mat.hpp>
#include <wx/string.h>

class wxWindow;

// The JPEG quality the quality dialog offers first.
inline constexpr int kDefaultJpegQuality = 60;

// image: 8-bit, blue first, with or without alpha (written opaque). Asks for the file.
void SaveImageFile(cv::Mat image, wxWindow* parent);
// The same once the file dialog has answered: typed is the name as given, filterIndex the chosen
// filter counted from 1. False when nothing was written (cancelled, or the user was told why).
bool SaveImageFileAs(const cv::Mat& image, wxWindow* parent, const wxString& typed, int filterIndex);
