/*
 * Tests saving a picture to a file: first the JPEG quality dialog on its own, then SaveImageFileAs
 * with a given path and filter, then SaveImageFile, which gets its path from a queued answer.
 * Results go to a temporary folder and are read back from there, while UiRecorder holds the
 * message boxes for checking. The quality dialog comes up during the save call, so a QualityAnswer
 * has to exist before that call to operate it. The interface language is shared program state, and
 * the test that changes it puts it back.
 */
#include "controls/SaveImageFile.h"

#include "DialogDriver.h"
#include "controls/DlgJpegOptions.h"
#include "core/AppCore.h"
#include "testlib/TempDir.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"

#include "LangIds.h"
#include "Screenshot.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <wx/button.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <fstream>
#include <iterator>
#include <string>

namespace
{

// Setting a slider's value from code sends no event in wxWidgets, so the event is built and sent
// by hand; without it the dialog would not update its number. ProcessWindowEvent handles it before
// returning, so the caller can check the result at once.
void Slide(wxSlider* slider, int value)
{
    slider->SetValue(value);
    wxCommandEvent event(wxEVT_SLIDER, slider->GetId());
    event.SetEventObject(slider);
    event.SetInt(value);
    slider->ProcessWindowEvent(event);
}

// A file that cannot be opened gives an empty string, so check the length before looking at the
// content.
std::string ReadBytes(const wxString& path)
{
    std::ifstream in(path.utf8_string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Half transparent: what a snapshot with its legend looks like.
cv::Mat Picture()
{
    // Both alpha values, 0 and 128, are below 255, so the opacity check on the saved PNG cannot
    // pass by chance.
    cv::Mat image(24, 32, CV_8UC4, cv::Scalar(40, 80, 200, 0));
    image(cv::Rect(4, 4, 8, 8)).setTo(cv::Scalar(0, 0, 255, 128));
    return image;
}

TEST(CDlgJpegOptions, SliderShowsItsPositionAndOkKeepsIt)
{
    struct Case
    {
        int language;
        const char* shot;
        const char* caption;
        const char* poor;
    };
    for (const Case c : {Case{1033, "jpeg-options-en", "Quality", "Poor quality"},
                         Case{1036, "jpeg-options-fr", "Qualité", "Qualité faible"}})
    {
        AppCore().m_Language.SetInterfaceLanguage(static_cast<std::uint16_t>(c.language));
        CDlgJpegOptions dialog(nullptr, 60);
        dialog.Show();
        EXPECT_EQ(wxString::FromUTF8(c.caption), dialog.GetTitle());
        EXPECT_EQ(wxString::FromUTF8(c.poor),
                  dynamic_cast<wxStaticText*>(dialog.FindWindow(CDlgJpegOptions::IDC_POOR))->GetLabel());
        EXPECT_EQ(60, dialog.GetSlider()->GetValue());
        EXPECT_EQ("60", dialog.GetValue()->GetValue());
        SaveScreenshot(&dialog, c.shot);
        Slide(dialog.GetSlider(), 100);
        EXPECT_EQ("100", dialog.GetValue()->GetValue());
        // Moving the slider changes only what is displayed: m_nQuality stays at the constructor's
        // 60 until Accept stores the 100.
        EXPECT_EQ(60, dialog.m_nQuality);
        dialog.Accept();
        EXPECT_EQ(100, dialog.m_nQuality);
    }
    AppCore().m_Language.SetInterfaceLanguage(1033);
}

// Answers the quality dialog: OK at the quality, or Cancel when it is negative.
struct QualityAnswer
{
    // The second function keeps a pointer to this object, so the object must stay in place until
    // the save call has returned.
    explicit QualityAnswer(int quality)
        : driver([] { return FindShown<CDlgJpegOptions>() != nullptr; },
                 [this, quality]
                 {
                     CDlgJpegOptions* dialog = FindShown<CDlgJpegOptions>();
                     // Read before the slider is moved, or it would report the answer instead of
                     // the offer.
                     offered = dialog->GetSlider()->GetValue();
                     if (quality < 0)
                     {
                         Click(dialog->GetButton(IDCANCEL));
                         return;
                     }
                     Slide(dialog->GetSlider(), quality);
                     Click(dialog->GetButton(IDOK));
                 })
    {
    }
    // Declared before driver, so it is initialised before the driver could write to it. It stays
    // -1 when no dialog comes up, so expecting 60 also proves that one did.
    int offered = -1;
    DialogDriver driver;
};

TEST(SaveImageFile, FormatFromTheNameOrFilterAndWhatGoesWrongIsTold)
{
    testlib::UiRecorder ui;
    testlib::TempDir dir;

    // No extension with the PNG filter: a PNG, opaque.
    EXPECT_TRUE(SaveImageFileAs(Picture(), nullptr, dir.FileW("plain"), 2));
    // The unchanged mode keeps an alpha channel; the default mode would drop it and hide any
    // transparency left in the file.
    const cv::Mat png = cv::imread(dir.File("plain.png").string(), cv::IMREAD_UNCHANGED);
    ASSERT_FALSE(png.empty());
    // Three channels are opaque by themselves. With four, a lowest alpha of 255 means that no
    // pixel is transparent.
    if (png.channels() == 4)
    {
        std::vector<cv::Mat> planes;
        cv::split(png, planes);
        double low = 0;
        cv::minMaxLoc(planes[3], &low);
        EXPECT_EQ(255, low);
    }

    // Capitals kept, written as JPEG at the quality chosen from the 60 offered.
    {
        QualityAnswer answer(90);
        EXPECT_TRUE(SaveImageFileAs(Picture(), nullptr, dir.FileW("shot.JPG"), 1));
        EXPECT_EQ(60, answer.offered);
    }
    const std::string jpeg = ReadBytes(dir.FileW("shot.JPG"));
    ASSERT_GE(jpeg.size(), 3u);
    EXPECT_EQ("\xFF\xD8\xFF", jpeg.substr(0, 3));
    EXPECT_TRUE(ui.Boxes().empty());

    // Cancelling the quality writes nothing.
    {
        QualityAnswer answer(-1);
        EXPECT_FALSE(SaveImageFileAs(Picture(), nullptr, dir.FileW("cancelled.jpg"), 1));
        // Shows that the false result came from the Cancel button and not from a failure before
        // the dialog.
        EXPECT_TRUE(answer.driver.Ran());
    }
    EXPECT_FALSE(wxFileExists(dir.FileW("cancelled.jpg")));
    EXPECT_TRUE(ui.Boxes().empty());

    // An unknown format is told and nothing is written.
    EXPECT_FALSE(SaveImageFileAs(Picture(), nullptr, dir.FileW("anim.gif"), 2));
    ASSERT_EQ(1u, ui.Boxes().size());
    EXPECT_EQ(LangString(IDS_MSG_UNABLE_WRITE_FILE_UNKNOWN), ui.Boxes()[0].text);
    EXPECT_EQ(LangString(IDS_ERROR), ui.Boxes()[0].caption);
    EXPECT_FALSE(wxFileExists(dir.FileW("anim.gif")));

    // A write that cannot be made is told; no half file appears.
    ui.Clear();
    EXPECT_FALSE(SaveImageFileAs(Picture(), nullptr, dir.FileW("missing/folder/pic.png"), 2));
    ASSERT_EQ(1u, ui.Boxes().size());
    EXPECT_EQ(LangString(IDS_MSG_ERROR_OCCURED_UNABLE_WRITE), ui.Boxes()[0].text);
}

} // namespace

// The file is asked through the program's file service, which gives the dialog its title.
TEST(SaveImageFile, TheFileIsAskedThroughTheProgramsFileDialog)
{
    testlib::UiRecorder ui;
    testlib::TempDir dir;
    // The answer must be queued before the call that asks for it. The filter 1 here selects PNG,
    // as 2 does in the direct calls above.
    ui.QueueSavePath(dir.FileW("asked"), 1);
    SaveImageFile(Picture(), nullptr);
    ASSERT_EQ(1u, ui.SaveRequests().size());
    EXPECT_TRUE(ui.SaveRequests()[0].overwritePrompt);
    EXPECT_FALSE(cv::imread(dir.File("asked.png").string()).empty()) << "the second filter, PNG";
}
