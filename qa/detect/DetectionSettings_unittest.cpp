/*
 * Builds zone layers and detection parameters by hand, feeds them into a settings object and
 * checks the arena rectangle, mask, limits and reference image that result. Arena and parameters
 * come in through separate calls, and setting the parameters must leave the arena alone. Some
 * tests go on to run a detection pass or a contour fill on small drawn frames, to show that the
 * settings have the intended effect on pixels.
 */
#include "detect/DetectionPass.h"
#include "detect/DetectionSettings.h"
#include "detect/ParamsDetection.h"
#include "zones/AdjustArena.h"
#include "zones/DrawRect.h"
#include "zones/LstZones.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace
{

// The layer receives ownership of the zone; the returned pointer only borrows it and must not be
// deleted by the caller.
CDrawRect* AddZone(CLstZones& layer, const CRect& r, int id, bool arena, bool hidden = false)
{
    auto* zone = new CDrawRect(r);
    zone->SetId(id);
    zone->SetName(wxString::Format("Z%d", id));
    zone->SetArena(arena);
    zone->m_bHidden = hidden;
    layer.AddZone(std::unique_ptr<CDrawObj>(zone));
    return zone;
}

TEST(DetectionSettingsTest, NewAndResetDetectNothing)
{
    CDetectionSettings settings;
    EXPECT_EQ(settings.m_nMode, DetectionMode::None);

    CParamsDetection params;
    params.m_nMode = DetectionMode::Grey;
    params.m_nGrayMax = 100;
    settings.SetFromParams(&params, tAnimalArea());
    // Null parameters must undo the call before: the mode goes from Grey back to None and the grey
    // maximum from 100 to 255.
    settings.SetFromParams(nullptr, tAnimalArea());
    EXPECT_EQ(settings.m_nMode, DetectionMode::None);
    EXPECT_EQ(settings.m_nGrayMax, 255);

    // A dark blob on a light frame that mode 1 would find.
    cv::Mat frame(120, 160, CV_8UC3, cv::Scalar(200, 200, 200));
    cv::circle(frame, {80, 60}, 12, cv::Scalar(20, 20, 20), cv::FILLED);
    CDetectionPass pass(settings);
    cv::Mat processed;
    tMyPoint sample;
    // Starts with one blob in the list, so an empty list afterwards proves that the pass drops old
    // results even when it detects nothing.
    CBlobArray blobs{tMyBlob()};
    pass.DetectInFrame(frame, processed, sample, blobs, true);
    EXPECT_EQ(sample.ImgX, -1);
    EXPECT_TRUE(blobs.empty());
    EXPECT_EQ(cv::countNonZero(processed), 0);
}

TEST(DetectionSettingsTest, ResolvesSizeLimitsByFilterKind)
{
    struct Case
    {
        int kind;
        double min, max;
    };
    const tAnimalArea animal{7.5, 42.0};
    // Kind 1 takes both limits from the animal and kind 2 from the parameters. Kind 0 and the
    // unhandled value 3 both give -1.
    const Case cases[] = {{0, -1.0, -1.0}, {1, 7.5, 42.0}, {2, 10.0, 30.0}, {3, -1.0, -1.0}};
    for (const Case& c : cases)
    {
        CParamsDetection params;
        params.m_nSizeFilter = c.kind;
        params.m_nSizeMin = 10;
        params.m_nSizeMax = 30;
        CDetectionSettings settings;
        settings.SetFromParams(&params, animal);
        EXPECT_EQ(settings.m_dSizeMin, c.min) << c.kind;
        EXPECT_EQ(settings.m_dSizeMax, c.max) << c.kind;
    }
}

TEST(DetectionSettingsTest, ParametersKeepTheArenaAndOwnTheirReference)
{
    CLstZones layer;
    layer.m_Width = 640;
    layer.m_Height = 480;
    AddZone(layer, {100, 80, 300, 240}, 1, true);
    CDetectionSettings settings;
    settings.SetArena(&layer, nullptr);
    CParamsDetection params;
    params.m_imgRef = cv::Mat(480, 640, CV_8UC1, cv::Scalar(7));
    settings.SetFromParams(&params, tAnimalArea());
    // Copies of a cv::Mat share their pixels, so a plain assignment in the settings would now read
    // 9. Still reading 7 needs a deep copy.
    params.m_imgRef.setTo(cv::Scalar(9));
    EXPECT_EQ(settings.m_rcArena, (CRect{100, 80, 300, 240}));
    EXPECT_EQ(settings.m_imgRef.at<uchar>(0, 0), 7);
}

TEST(DetectionSettingsTest, ArenaMaskCutsOutHidingPlaces)
{
    CLstZones layer;
    layer.m_Width = 640;
    layer.m_Height = 480;
    AddZone(layer, {100, 80, 300, 240}, 1, true);
    // Partly outside the arena: only the overlap leaves the mask.
    AddZone(layer, {250, 200, 350, 300}, 2, false, true);
    CDetectionSettings settings;
    settings.SetArena(&layer, nullptr);
    ASSERT_EQ(settings.m_rcArena, (CRect{100, 80, 300, 240}));
    // The mask covers the arena only: 300 - 100 wide and 240 - 80 high. Its coordinates start at
    // the arena's corner, not the frame's.
    ASSERT_EQ(settings.m_mskArena.size(), cv::Size(200, 160));
    const cv::Mat& m = settings.m_mskArena;
    EXPECT_EQ(m.at<uchar>(0, 0), 255);
    // at() takes row, then column: this is mask x 140, y 100, frame (240, 180), just outside the
    // hiding place. The next check is frame (260, 210), inside it.
    EXPECT_EQ(m.at<uchar>(100, 140), 255);
    EXPECT_EQ(m.at<uchar>(130, 160), 0);
    EXPECT_EQ(m.at<uchar>(159, 199), 0);

    // An animal that hides in the hiding place is not searched for there.
    CParamsDetection params;
    params.m_nMode = DetectionMode::Grey;
    params.m_nGrayMax = 100;
    params.m_nSizeFilter = 0;
    settings.SetFromParams(&params, tAnimalArea());
    settings.m_imgRef.release();
    cv::Mat frame(480, 640, CV_8UC3, cv::Scalar(200, 200, 200));
    cv::circle(frame, {280, 225}, 8, cv::Scalar(20, 20, 20), cv::FILLED);
    // The pass is built before the switch to Difference below, so it has to follow later changes
    // to the settings. With a copy taken here it would still run the grey mode and find the dark
    // blob.
    CDetectionPass pass(settings);
    cv::Mat processed;
    tMyPoint sample;
    CBlobArray blobs;
    // Grey range ignores the mask; the difference modes honour it.
    params.m_nMode = DetectionMode::Difference;
    params.m_imgRef = cv::Mat(480, 640, CV_8UC1, cv::Scalar(200));
    params.m_nThreshold = 30;
    settings.SetFromParams(&params, tAnimalArea());
    pass.DetectInFrame(frame, processed, sample, blobs, false);
    EXPECT_EQ(sample.ImgX, -1);
    // The first blob stays in the frame, covered by the cut-out part of the mask. A result near
    // (150, 120) shows that it does not pull the position, and that the sample is in frame
    // coordinates, not the mask's (50, 40).
    cv::circle(frame, {150, 120}, 8, cv::Scalar(20, 20, 20), cv::FILLED);
    pass.DetectInFrame(frame, processed, sample, blobs, false);
    EXPECT_NEAR(sample.ImgX, 150, 1);
    EXPECT_NEAR(sample.ImgY, 120, 1);
}

TEST(DetectionSettingsTest, ArenaOffThePictureEdge)
{
    struct Case
    {
        const char* name;
        bool adjusted;
        CRect expected;
        // Mask pixel (x, y) that lies at frame (0, 0).
        cv::Point atFrameOrigin;
    };
    const Case cases[] = {
        {"adjusted: raised to the edge", true, {0, 0, 100, 100}, {0, 0}},
        {"unadjusted: off-picture part is masked out", false, {-20, -10, 100, 100}, {20, 10}},
    };
    for (const Case& c : cases)
    {
        CLstZones layer;
        layer.m_Width = 640;
        layer.m_Height = 480;
        AddZone(layer, {-20, -10, 100, 100}, 1, true);
        CAdjustArena adjust;
        CDetectionSettings settings;
        // Passing an adjust object is what gets the arena clipped to the picture; with null the
        // rectangle keeps its negative corner and the mask has to exclude the outside.
        settings.SetArena(&layer, c.adjusted ? &adjust : nullptr);
        EXPECT_EQ(settings.m_rcArena, c.expected) << c.name;
        ASSERT_EQ(settings.m_mskArena.size(), cv::Size(c.expected.Width(), c.expected.Height())) << c.name;
        EXPECT_EQ(settings.m_mskArena.at<uchar>(c.atFrameOrigin), 255) << c.name;
        if (!c.adjusted)
        {
            // Mask (5, 5) is frame (-15, -5), which has no picture pixel.
            EXPECT_EQ(settings.m_mskArena.at<uchar>(5, 5), 0) << c.name;
        }
    }
}

TEST(DetectionSettingsTest, NoLayerOrNoArena)
{
    CDetectionSettings settings;
    // A nonzero scale beforehand shows that a null layer resets it too.
    settings.m_dScale = 3;
    settings.SetArena(nullptr, nullptr);
    EXPECT_TRUE(settings.m_rcArena.IsRectEmpty());
    EXPECT_TRUE(settings.m_mskArena.empty());
    EXPECT_EQ(settings.m_dScale, 0.0);
    CLstZones layer;
    layer.m_Width = 640;
    layer.m_Height = 480;
    // A layer whose zones include no arena must end like no layer at all.
    AddZone(layer, {10, 10, 50, 50}, 1, false);
    settings.SetArena(&layer, nullptr);
    EXPECT_TRUE(settings.m_rcArena.IsRectEmpty());
    EXPECT_TRUE(settings.m_mskArena.empty());
}

TEST(DetectionSettingsTest, FillContoursInRectPaintsTheArenaInside)
{
    CLstZones layer;
    layer.m_Width = 320;
    layer.m_Height = 240;
    AddZone(layer, {40, 30, 200, 150}, 1, true);
    AddZone(layer, {60, 50, 80, 70}, 2, false, true);
    CDetectionSettings settings;
    settings.SetArena(&layer, nullptr);

    cv::Mat image(240, 320, CV_8UC1, cv::Scalar(0));
    // This rectangle begins at (210, 160), past the arena's end at (200, 150), so nothing may be
    // painted.
    FillContoursInRect(settings, image, {210, 160, 300, 230}, cv::Scalar(255));
    EXPECT_EQ(cv::countNonZero(image), 0);

    FillContoursInRect(settings, image, {0, 0, 320, 240}, cv::Scalar(255));
    cv::Mat expected(240, 320, CV_8UC1, cv::Scalar(0));
    // The target must match the mask's size, 160 by 120, and type: otherwise copyTo would allocate
    // a new image and leave expected black. The hiding place stays 0 in it, so the fill must spare
    // that too.
    settings.m_mskArena.copyTo(expected(cv::Rect(40, 30, 160, 120)));
    EXPECT_EQ(cv::countNonZero(image != expected), 0);
}

} // namespace
