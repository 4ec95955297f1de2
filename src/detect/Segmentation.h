#pragma once

// The animal mask of a detection window by the working settings' mode, and the small pieces the blob
// choice builds on: the clean-up kernel, the size test and the blob list. No state of its own: the
// scratch images live in the settings.

#include "detect/DetectionSettings.h"
#include "detect/PixelSlices.h"

#include <opencv2/core.hpp>
#include <wx/string.h>

#include <optional>
#include <vector>

// One candidate region of a frame.
struct tMyBlob
{
    // Frame pixels; Right = Left + width, Bottom = Top + height.
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    // -1 when not computed.
    int X = -1;
    int Y = -1;
    // Pixels.
    double Area = 0.0;
    // Passed the size test (or, rebuilt from a stored sample, the sample has an outline).
    bool Selected = false;
};

// Owns its blobs by value: copies are deep, clearing keeps the capacity for the next frame.
using CBlobArray = std::vector<tMyBlob>;

void FreeBlobArray(CBlobArray& blobs);
void AddBlob(CBlobArray& blobs, int left, int top, int right, int bottom, int x, int y, double area,
             bool selected);
void CopyBlobArray(CBlobArray& destination, const CBlobArray& source);

// The animal mask of a window by one detection mode. Holds nothing: the settings hold the scratch
// images, so one segmenter serves every thread that has settings of its own.
class ISegmenter
{
public:
    virtual ~ISegmenter() = default;
    // As SegmentAnimalMask, which catches the image errors this may throw. slices: null, or threads
    // that may share the per-pixel work.
    virtual bool Segment(const CDetectionSettings& settings, const cv::Mat& window, cv::Mat& mask,
                         const cv::Rect& rect, CPixelSlices* slices) const = 0;
};
// The segmenter of that mode; None, or a number outside the enum, detects nothing.
const ISegmenter& SegmenterForMode(DetectionMode mode);

// window: BGR, 8 bits, cut at rect (frame pixels). mask: 0/255 of the window's size, or empty with
// false when nothing can be detected (no reference, a noise-only difference, an image error). A mode
// that detects nothing leaves the mask as it is and gives true. error, when given, receives the text of an
// image error.
bool SegmentAnimalMask(const CDetectionSettings& settings, const cv::Mat& window, cv::Mat& mask,
                       const cv::Rect& rect, wxString* error = nullptr);
// By that segmenter, whatever the settings' mode; slices, when given, share the per-pixel work.
bool SegmentAnimalMask(const ISegmenter& segmenter, const CDetectionSettings& settings, const cv::Mat& window,
                       cv::Mat& mask, const cv::Rect& rect, wxString* error = nullptr,
                       CPixelSlices* slices = nullptr);
// Mode Automatic: grey difference to the reference, Otsu threshold.
bool SegmentAutomaticMask(const CDetectionSettings& settings, const cv::Mat& window, cv::Mat& mask,
                          const cv::Rect& rect, wxString* error = nullptr);

// Elliptic, larger for finer images (fewer mm per pixel); false above 5 mm per pixel.
bool MakeMorphologyKernel(double scale, cv::Mat& kernel);

// The box of the non-zero pixels of an 8-bit one-channel mask; empty when there is none. slices,
// when given, share the rows out.
cv::Rect SetPixelsBox(const cv::Mat& mask, CPixelSlices* slices = nullptr);

// Closes then opens the 0/255 mask by kernel (anchor at its centre, constant borders); closed
// receives the closing at the mask's size. Both images are worked only around the set pixels, which
// gives the same pixels as a pass over the whole mask at a fraction of its cost when the animal fills
// little of the window. An empty kernel cleans nothing and releases closed. Returns the rectangle
// outside of which both images are 0, with a clear edge of at least one pixel where it does not
// reach the border; empty when no pixel is set. slices, when given, share the passes over the
// whole mask. closedClear: closed comes in at the mask's size and all 0, so that only the rectangle
// returned is written in it. set: the box of the mask's set pixels when the caller knows it, so that
// the mask is not read outside it.
cv::Rect CleanAnimalMask(cv::Mat& mask, const cv::Mat& kernel, cv::Mat& closed,
                         CPixelSlices* slices = nullptr, bool closedClear = false,
                         const cv::Rect* set = nullptr);

// frameRect: the window the contour was found in; a contour touching its border needs only half the
// minimum area. An empty rectangle gives no such allowance.
bool IsBlobSizeAcceptable(const tSizeFilter& filter, const std::vector<cv::Point>& contour,
                          const cv::Rect& frameRect);
// The same, fitting the contour's oriented rectangle only when the area does not already reject
// it: fitted is used when it holds the fit, else receives it when the test needed it (always when
// the contour is accepted).
// alwaysFit false: an accepted contour whose shape passes the aspect test at any angle of the fit
// leaves fitted empty, for whoever needs the fit to make it.
bool IsBlobSizeAcceptable(const tSizeFilter& filter, const std::vector<cv::Point>& contour,
                          const cv::Rect& frameRect, std::optional<cv::RotatedRect>& fitted,
                          bool alwaysFit = true);
// Whether the oriented rectangle FitContourOrientedRect gives passes the aspect test whatever the
// angle its fit finds: false when only the fit can tell.
bool PassesAspectAtAnyAngle(const std::vector<cv::Point>& contour);
