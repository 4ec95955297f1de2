/*
 * Exports a report over real files in temporary folders and compares what is on disk before and
 * after. WriteReport opens the output, writes the page through its stdio stream and puts the
 * pictures into the folder the output names. The earlier page must stay in place until Commit,
 * which swaps in page and pictures together. A failed or omitted Commit has to leave the user's
 * folder as it was, so the tests compare exact bytes and exact folder listings.
 */
#include "reports/ReportOutput.h"

#include "testlib/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sys/resource.h>

namespace
{

namespace fs = std::filesystem;

std::string Read(const fs::path& path)
{
    // Binary mode keeps the bytes unconverted, as the tests compare them exactly. A file that
    // cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The names in the folder, without the folders of the case itself.
std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no fixed order, so they are sorted to compare with
    // the literal lists, which must be in sorted order too.
    std::sort(names.begin(), names.end());
    return names;
}

// A page and two pictures, as the heat-map report writes them.
bool WriteReport(CReportOutput& output, const fs::path& page, wxString& error, bool pictures = true)
{
    // Open comes first: only after it has succeeded are File() and PicturesFolder() used.
    if (!output.Open(wxString::FromUTF8(page.string()), pictures, error))
        return false;
    std::fputs("<html>new page</html>", output.File());
    if (pictures)
        for (const char* name : {"morvena_img0.png", "morvena_img1.png"})
            std::ofstream(fs::path(output.PicturesFolder().utf8_string()) / name) << "new " << name;
    return true;
}

// Links planted at the page, at the pictures' folder and at a picture, each to a file outside
// the folder: the link is replaced, what it points to stays byte for byte.
TEST(ReportOutput, PlantedLinksAreReplacedNeverFollowed)
{
    struct Case
    {
        const char* what;
        // Runs before the export, on a folder that holds no report yet.
        std::function<void(const fs::path& in, const fs::path& outside)> plant;
        // The file outside that the link pointed to.
        const char* target;
    };
    const Case cases[] = {
        {"the page",
         [](const fs::path& in, const fs::path& outside)
         { fs::create_symlink(outside / "secret.txt", in / "report.html"); },
         "secret.txt"},
        {"the pictures' folder",
         [](const fs::path& in, const fs::path& outside)
         { fs::create_directory_symlink(outside, in / "report_files"); },
         "morvena_img0.png"},
        {"a picture",
         [](const fs::path& in, const fs::path& outside)
         {
             // Here the folder itself is real, so that the picture inside it is the only link.
             fs::create_directory(in / "report_files");
             fs::create_symlink(outside / "morvena_img0.png", in / "report_files" / "morvena_img0.png");
         },
         "morvena_img0.png"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        testlib::TempDir in, outside;
        outside.Write("secret.txt", "keep me");
        outside.Write("morvena_img0.png", "their picture");
        c.plant(in.Path(), outside.Path());
        // Read after the link is planted and before the export, so a write that went through the
        // link would show as a difference.
        const std::string before = Read(outside.File(c.target));
        CReportOutput output;
        wxString error;
        ASSERT_TRUE(WriteReport(output, in.File("report.html"), error)) << error;
        ASSERT_TRUE(output.Commit(error)) << error;
        EXPECT_EQ(Read(outside.File(c.target)), before);
        // With the folder itself linked, following it would leave morvena_img1.png out here. The
        // contents of one file would not show that, the listing does.
        EXPECT_EQ(Names(outside.Path()), (std::vector<std::string>{"morvena_img0.png", "secret.txt"}));
        // is_symlink looks at the entry itself and does not follow it.
        EXPECT_FALSE(fs::is_symlink(in.File("report.html")));
        EXPECT_EQ(Read(in.File("report.html")), "<html>new page</html>");
        EXPECT_FALSE(fs::is_symlink(in.File("report_files")));
        EXPECT_FALSE(fs::is_symlink(in.File("report_files/morvena_img0.png")));
        EXPECT_EQ(Read(in.File("report_files/morvena_img1.png")), "new morvena_img1.png");
        // The exact listing also shows that no temporary stays beside the report after a
        // successful Commit.
        EXPECT_EQ(Names(in.Path()), (std::vector<std::string>{"report.html", "report_files"}));
    }
}

// An earlier report: its page, its pictures and a file of the user's beside them.
void WriteEarlierReport(const testlib::TempDir& dir)
{
    dir.Write("report.html", "<html>old page</html>");
    fs::create_directory(dir.File("report_files"));
    // Three old pictures against the two of WriteReport: the third has no new picture to overwrite
    // it.
    for (const char* name : {"morvena_img0.png", "morvena_img1.png", "morvena_img2.png"})
        dir.Write(std::string("report_files/") + name, std::string("old ") + name);
    dir.Write("report_files/notes.txt", "mine");
}

TEST(ReportOutput, ACompleteReportReplacesTheEarlierOneAndKeepsTheUsersFiles)
{
    testlib::TempDir dir;
    WriteEarlierReport(dir);
    CReportOutput output;
    wxString error;
    ASSERT_TRUE(WriteReport(output, dir.File("report.html"), error)) << error;
    EXPECT_EQ(Read(dir.File("report.html")), "<html>old page</html>") << "until the new one is complete";
    ASSERT_TRUE(output.Commit(error)) << error;
    EXPECT_EQ(Read(dir.File("report.html")), "<html>new page</html>");
    // morvena_img2.png is gone although the new report has no picture of that name, while
    // notes.txt stays in the same folder.
    EXPECT_EQ(Names(dir.File("report_files")),
              (std::vector<std::string>{"morvena_img0.png", "morvena_img1.png", "notes.txt"}));
    EXPECT_EQ(Read(dir.File("report_files/morvena_img0.png")), "new morvena_img0.png");
    // Needs a umask that lets others read. With 022 a new file gets 0666 less 022, that is 0644,
    // whereas a private temporary of mode 0600 would fail here.
    EXPECT_EQ((fs::status(dir.File("report.html")).permissions() & fs::perms::others_read),
              fs::perms::others_read)
        << "the page has the permissions of any new file, not the temporary's";
}

// Whatever stops the export, the earlier report stays byte for byte and nothing is left.
TEST(ReportOutput, AFailureOrACancelLeavesTheEarlierReportWhole)
{
    struct Case
    {
        const char* what;
        // Gets an output that is open and fully written, and returns whether it was committed.
        // Each case must return false.
        std::function<bool(CReportOutput&, wxString&)> run;
        // The exact text expected in the error, or null where no error is checked.
        const char* reason;
        bool filesIsAFile = false;
    };
    const Case cases[] = {
        {"cancelled: never committed", [](CReportOutput&, wxString&) { return false; }, nullptr},
        {"a write error at the close",
         [](CReportOutput& output, wxString& error)
         {
             // The page is still in the stream's buffer: only the flush can fail.
             const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
             // By default SIGXFSZ ends the process. Ignored, the write fails with EFBIG instead,
             // whose text is the "File too large" expected below.
             rlimit old{};
             ::getrlimit(RLIMIT_FSIZE, &old);
             rlimit small = old;
             // The page has 21 bytes, so it cannot be flushed within a limit of 8.
             small.rlim_cur = 8;
             ::setrlimit(RLIMIT_FSIZE, &small);
             // The limit and the signal handler hold for the whole process. Both are put back
             // before returning, so that the checks and later tests can write files again.
             const bool committed = output.Commit(error);
             ::setrlimit(RLIMIT_FSIZE, &old);
             std::signal(SIGXFSZ, oldHandler);
             return committed;
         },
         "File too large"},
        {"the pictures' folder is a file",
         [](CReportOutput& output, wxString& error) { return output.Commit(error); }, "Not a directory",
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        testlib::TempDir dir;
        WriteEarlierReport(dir);
        if (c.filesIsAFile)
        {
            // The folder has to go before a plain file can take its name. WriteReport must still
            // succeed in this case: the clash comes out only at Commit.
            fs::remove_all(dir.File("report_files"));
            dir.Write("report_files", "a file of the user's");
        }
        // Contents by full path, so one comparison finds added, missing and changed files. Folders
        // are not in the map.
        std::map<std::string, std::string> before;
        for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
            if (entry.is_regular_file())
                before[entry.path().string()] = Read(entry.path());
        wxString error;
        {
            // The output lives in a block of its own: its destructor has run before the folder is
            // read again. In the cancelled case nothing else could remove the temporaries.
            CReportOutput output;
            ASSERT_TRUE(WriteReport(output, dir.File("report.html"), error)) << error;
            EXPECT_FALSE(c.run(output, error));
            if (c.reason)
            {
                EXPECT_EQ(error, c.reason);
            }
        }
        std::map<std::string, std::string> after;
        for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
            if (entry.is_regular_file())
                after[entry.path().string()] = Read(entry.path());
        EXPECT_EQ(after, before);
        // Catches a leftover folder at the top level, which the maps of regular files would miss.
        EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"report.html", "report_files"}))
            << "no temporary is left";
    }
}

} // namespace
