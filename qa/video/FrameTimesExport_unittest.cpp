/*
 * Exports a video's frame times as text and as a workbook and reads the files back. One engine
 * stays open throughout: the first export has an empty time table and must use the times scanned
 * from the file, then the table is filled and the later exports must use it. The last export goes
 * to a folder that does not exist and must fail with a single message.
 */
#include "video/FrameTimesExport.h"
#include "video/VideoEngine.h"

#include "core/AppCore.h"
#include "platform/WorkbookWriter.h"
#include "testlib/SyntheticVideo.h"
#include "testlib/TempDir.h"
#include "testlib/UiRecorder.h"
#include "testlib/Workbooks.h"

#include "LangIds.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{

// Binary mode keeps line ends as written, so the comparisons are exact to the byte. A file that
// cannot be opened reads as an empty string.
std::string Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(FrameTimesExport, TheTableWhenThereIsOneElseTheScannedTimes)
{
    testlib::TempDir dir;
    testlib::UiRecorder ui;
    const auto video = dir.File("clip.avi");
    // Five frames at 25 per second lie 1000 / 25 = 40 ms apart, which gives the times 0 to 160
    // expected below.
    testlib::SyntheticVideo(testlib::SmallSpec(25, 5)).Write(video, testlib::VideoFormat::MjpgAvi);
    CVideoEngine engine;
    const wxString file = wxString::FromUTF8(video.string());
    ASSERT_EQ(kOpenDone, engine.OpenVideoFile(&file));
    const int last = engine.Source().GetLastFrame();

    // Without a table: the file's own times, every frame, the engine left where it was.
    const auto text = dir.File("scanned.txt");
    ASSERT_TRUE(ExportFrameTimesText(engine.Source(), wxString::FromUTF8(text.string()), '\t'));
    EXPECT_EQ(Read(text), "0\t0\n1\t40\n2\t80\n3\t120\n4\t160\n");
    EXPECT_EQ(engine.Source().GetLastFrame(), last);
    // The scan must not leave its times in the table, or the next export would take them for a
    // real one.
    EXPECT_EQ(engine.Source().Times().GetCount(), 0);

    // Three entries for a five-frame clip, so the number of lines shows which source was used.
    for (const std::int32_t ms : {0, 40, 80})
        engine.Source().Times().Add(ms);
    const auto table = dir.File("table.csv");
    ASSERT_TRUE(ExportFrameTimesText(engine.Source(), wxString::FromUTF8(table.string()), ';'));
    EXPECT_EQ(Read(table), "0;0\n1;40\n2;80\n");

    // A workbook of numbers; an .XLS name is written as .xlsx.
    const auto book = dir.File("times.XLS");
    ASSERT_TRUE(ExportFrameTimesXls(engine.Source(), wxString::FromUTF8(book.string())));
    const auto written = dir.File("times.XLSx");
    // Python prints the cells as bare numbers; cells stored as text would appear in quotes.
    EXPECT_EQ(testlib::RunPythonOnFile(written,
                                       "import openpyxl\n"
                                       "ws = openpyxl.load_workbook(path).active\n"
                                       "print(ws.title, [[c.value for c in r] for r in ws.iter_rows()])\n"),
              platform::SafeSheetName(LangString(IDS_SHEET1), {}).utf8_string() +
                  " [[0, 0], [1, 40], [2, 80]]\n");
    // No box so far, so the single one counted below comes from the failed export.
    EXPECT_TRUE(ui.Boxes().empty());

    // A file that cannot be made is told and nothing is written.
    const auto nowhere = dir.File("no such folder") / "times.txt";
    EXPECT_FALSE(ExportFrameTimesText(engine.Source(), wxString::FromUTF8(nowhere.string()), ';'));
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.Boxes()[0].text, LangString(IDS_MSG_ERROR_OCCURED_UNABLE_WRITE));
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

} // namespace
