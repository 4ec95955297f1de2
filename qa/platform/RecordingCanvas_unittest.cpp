/*
 * Compares drawing through a recording with drawing straight onto an image. One scene is run
 * against both kinds of canvas through their common interface, and the resulting pixels must be
 * identical. The other tests use the same recordings to check equality by content, and follow the
 * drawing state as it passes from the target to the recording and back.
 */
#include "platform/RecordingCanvas.h"

#include "platform/MatCanvas.h"

#include <gtest/gtest.h>

#include <functional>

using platform::Canvas;
using platform::MatCanvas;
using platform::RecordingCanvas;

namespace
{

// A little of everything a zone draws: a turned, clipped, translucent, hatched and written scene.
void Scene(Canvas& canvas)
{
    canvas.SetPen(0x0000FF, 3, platform::PS_DASH);
    canvas.SetHatchBrush(platform::HS_CROSS, 0x00FF00);
    canvas.DrawEllipse(platform::RectD{10, 10, 70, 50});
    canvas.PushTransform();
    canvas.Rotate(20, 60, 60);
    canvas.SetAlpha(120);
    canvas.SetSolidBrush(0xFF0000);
    canvas.DrawRoundedRectangle(platform::RectD{30, 40, 100, 90}, 20, 20);
    canvas.PopTransform();
    // Alpha is set back by hand before the text, which is then written at full strength and
    // outside the rotation.
    canvas.SetAlpha(255);
    canvas.Clip({0, 0, 90, 120});
    canvas.SetFont("DejaVu Sans", 14);
    canvas.SetTextColour(0x202020);
    canvas.DrawText(40, 95, "Zone é");
    canvas.ResetClip();
    // The image is 8 by 8 and so is its rectangle (100 to 108, 5 to 13), so no scaling blurs the
    // comparison. It lies right of the clip that ended at 90, hence the reset before it.
    cv::Mat tint(8, 8, CV_8UC4, cv::Scalar(0, 200, 200, 128));
    canvas.DrawImage(tint, {100, 5, 108, 13});
}

TEST(RecordingCanvas, ReplayDrawsWhatTheSceneDrawsDirectly)
{
    cv::Mat direct(120, 120, CV_8UC3, cv::Scalar(90, 90, 90));
    // A plain assignment of a cv::Mat would share the pixels, and both canvases would then draw on
    // one image.
    cv::Mat replayed = direct.clone();
    MatCanvas directCanvas(direct);
    directCanvas.Translate(3, 4);
    Scene(directCanvas);

    MatCanvas target(replayed);
    // The shift comes before the recording is made, since a recording takes over the target's
    // state when it is constructed.
    target.Translate(3, 4);
    RecordingCanvas recording(target);
    Scene(recording);
    // countNonZero takes one channel, so the three colour channels are laid out as one before
    // comparing with the grey of 90.
    EXPECT_EQ(cv::countNonZero(replayed.reshape(1) != 90), 0) << "recording draws nothing";
    recording.Replay(target);
    EXPECT_EQ(cv::norm(direct, replayed, cv::NORM_INF), 0);
    // The target's own state is as the recording found it.
    EXPECT_EQ(target.GetTransform().tx, 3);
    EXPECT_EQ(target.GetAlpha(), 255);
    EXPECT_EQ(target.GetBrush().kind, platform::CanvasBrush::Kind::None);
}

TEST(RecordingCanvas, AnyChangeOfWhatIsDrawnMakesItAnotherRecording)
{
    cv::Mat image(120, 120, CV_8UC3);
    MatCanvas target(image);
    // The change runs before the scene, so a change of state alone, such as alpha 200, still
    // alters the first ellipse, drawn before the scene sets its own alpha.
    const auto record = [&](const std::function<void(Canvas&)>& change)
    {
        auto recording = std::make_unique<RecordingCanvas>(target);
        change(*recording);
        Scene(*recording);
        return recording;
    };
    const auto same = record([](Canvas&) {});
    EXPECT_TRUE(same->SameAs(*record([](Canvas&) {})));
    const std::pair<const char*, std::function<void(Canvas&)>> changes[] = {
        {"moved", [](Canvas& c) { c.Translate(1, 0); }},
        {"one more line", [](Canvas& c) { c.DrawLine(0, 0, 5, 5); }},
        {"another text", [](Canvas& c) { c.DrawText(0, 0, "x"); }},
        {"clipped",
         [](Canvas& c) {
             c.Clip({0, 0, 50, 50});
         }},
        {"translucent", [](Canvas& c) { c.SetAlpha(200); }},
    };
    for (const auto& [what, change] : changes)
        EXPECT_FALSE(same->SameAs(*record(change))) << what;
    EXPECT_FALSE(same->IsEmpty());
    EXPECT_TRUE(RecordingCanvas(target).IsEmpty());
}

TEST(RecordingCanvas, TextsAreMeasuredInTheRecordedFontAndTheStateGoesBack)
{
    cv::Mat image(60, 200, CV_8UC3);
    MatCanvas target(image);
    target.SetFont("DejaVu Sans", 10);
    target.SetPen(0x00FF00, 2);
    RecordingCanvas recording(target);
    EXPECT_EQ(recording.GetPen().colour, 0x00FF00u) << "it starts from the target's state";
    recording.SetFont("DejaVu Sans", 30);
    // The recording measures at 30 while the target stays at 10, which the two target measurements
    // below confirm.
    const double width = recording.GetTextExtent("Measured").width;
    target.SetFont("DejaVu Sans", 30);
    EXPECT_EQ(width, target.GetTextExtent("Measured").width);
    target.SetFont("DejaVu Sans", 10);
    EXPECT_LT(target.GetTextExtent("Measured").width, width) << "the target's own font is kept";
    recording.SetPen(0xFF0000, 5);
    recording.Translate(7, 0);
    recording.Clip({0, 0, 20, 20});
    recording.GiveStateBack();
    // The clip was set after a shift of 7, yet its right edge is 20 and not 27: clips are in
    // device coordinates.
    EXPECT_EQ(target.GetDeviceClip().right, 20);
    EXPECT_EQ(target.GetPen().colour, 0xFF0000u);
    EXPECT_EQ(target.GetFont().pixelHeight, 30);
    EXPECT_EQ(target.GetTransform().tx, 7);
}

} // namespace
