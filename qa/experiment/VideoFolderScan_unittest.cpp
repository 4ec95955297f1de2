/*
 * Tests the search of a folder tree for videos that can join an experiment. The fixture lays out
 * real files, folders and links on disk, good videos next to entries that have to be refused.
 * CVideoFolderScan receives the paths already known and a switch for sub-folders; Run then walks
 * the tree, reports to an optional callback and watches a stop flag. Results gather in m_Found and
 * m_Skipped, also over several runs of one object. The extension and folder helpers are checked on
 * plain strings, without the disk.
 */
#include "experiment/VideoFolderScan.h"

#include "testlib/SyntheticVideo.h"
#include "testlib/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;
using testlib::VideoFormat;

// Going through UTF-8 keeps names such as "é x.mkv" comparable whatever the locale is.
wxString W(const fs::path& path)
{
    return wxString::FromUTF8(path.string());
}

TEST(VideoFileExtension, OnlyTheKnownExtensionsWithoutATilde)
{
    // Case does not matter and only the last extension counts, so x.tar.mkv is a video. In
    // dir.avi/h the extension belongs to the folder, not to the file.
    const struct
    {
        const char* path;
        bool video;
    } cases[] = {{"a.AVI", true},   {"b.avi~", false},   {"c.txt", false},
                 {"d", false},      {"x.tar.mkv", true}, {"e.", false},
                 {"f.mp~4", false}, {"g.TS", true},      {"dir.avi/h", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsVideoFileExtension(c.path), c.video) << c.path;
}

TEST(VideoFileExtension, AFolderIsInsideByWholeComponents)
{
    // /data/exp2/ begins with the same letters as /data/exp but is another folder, so comparing
    // text prefixes is not enough. The .. is resolved first: the last path is really
    // /data/other/a.avi.
    EXPECT_TRUE(IsPathInFolder("/data/exp/sub/", "/data/exp/"));
    EXPECT_TRUE(IsPathInFolder("/data/exp/a.avi", "/data/exp"));
    EXPECT_FALSE(IsPathInFolder("/data/exp2/", "/data/exp/"));
    EXPECT_FALSE(IsPathInFolder("/data/", "/data/exp/"));
    EXPECT_FALSE(IsPathInFolder("/data/exp/../other/a.avi", "/data/exp/"));
}

// a.AVI (20 frames), b.avi~, c.txt, d, a 5-frame video, an unreadable file and folder, a link
// loop to the parent, a link to a known file, "é x.mkv", a nested folder with a video.
class FolderScan : public testing::Test
{
protected:
    void SetUp() override
    {
        const fs::path root = m_dir.Path() / "exp";
        fs::create_directories(root / "sub" / "deeper");
        fs::create_directories(root / "closed");
        m_root = root;
        testlib::SyntheticVideo(testlib::SmallSpec(25, 20)).Write(root / "a.AVI", VideoFormat::MjpgAvi);
        // The content is a good video, so only the name can be the reason for refusing it.
        fs::copy_file(root / "a.AVI", root / "b.avi~");
        fs::copy_file(root / "a.AVI", root / "known.avi");
        std::ofstream(root / "c.txt") << "text";
        std::ofstream(root / "d") << "no extension";
        // Five frames are too few, while the twelve of the nested video below are enough.
        testlib::SyntheticVideo(testlib::SmallSpec(25, 5)).Write(root / "short.avi", VideoFormat::MjpgAvi);
        testlib::SyntheticVideo(testlib::SmallSpec(25, 12))
            .Write(root / "sub" / "deeper" / "\xc3\xa9 x.mkv", VideoFormat::MjpgAvi);
        std::ofstream(root / "broken.mp4") << "not a video";
        // Seen from sub, .. is the root itself, so following this link would lead back into the
        // same tree again and again.
        fs::create_directory_symlink("..", root / "sub" / "loop");
        fs::create_symlink(root / "known.avi", root / "sub" / "link.avi");
    }
    // Keys are relative to m_root, which keeps the expected values independent of the temporary
    // folder. The map holds one reason for each path, the last one listed.
    std::map<wxString, eScanSkip> Skipped(const CVideoFolderScan& scan) const
    {
        std::map<wxString, eScanSkip> skipped;
        for (const tScanSkipped& s : scan.m_Skipped)
            skipped[W(fs::path(s.m_strPath.utf8_string()).lexically_relative(m_root))] = s.m_eReason;
        return skipped;
    }

    testlib::TempDir m_dir;
    fs::path m_root;
};

TEST_F(FolderScan, TheGoodVideosOnceAndEveryOtherEntryWithItsReason)
{
    // known.avi has the same bytes as a.AVI, yet only known.avi is refused: the comparison goes by
    // canonical path, not by content.
    CVideoFolderScan scan({CanonicalPath(W(m_root / "known.avi"))}, true);
    std::atomic<bool> stop{false};
    std::vector<int> counts;
    scan.Run(W(m_root), stop, [&](const wxString&, int found) { counts.push_back(found); });

    std::vector<wxString> found;
    for (const CVideoFile& v : scan.m_Found)
        found.push_back(W(fs::path(v.m_File.utf8_string()).lexically_relative(m_root)));
    EXPECT_EQ(found, (std::vector<wxString>{"a.AVI", wxString::FromUTF8("sub/deeper/\xc3\xa9 x.mkv")}));
    EXPECT_EQ(scan.m_Found[0].m_NbFrames, 20);
    const std::map<wxString, eScanSkip> expected = {
        {"b.avi~", eScanSkip::NotVideo},    {"c.txt", eScanSkip::NotVideo},
        {"d", eScanSkip::NotVideo},         {"known.avi", eScanSkip::AlreadyThere},
        {"short.avi", eScanSkip::TooShort}, {"broken.mp4", eScanSkip::Unreadable},
        {"sub/loop", eScanSkip::Link},      {"sub/link.avi", eScanSkip::Link},
    };
    EXPECT_EQ(Skipped(scan), expected);
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.back(), 2);

    // Without sub-folders only the top folder is read.
    CVideoFolderScan flat({}, false);
    // Nothing is known to this scan, so known.avi is now accepted and follows a.AVI, while the
    // nested video is not reached.
    flat.Run(W(m_root), stop, nullptr);
    ASSERT_EQ(flat.m_Found.size(), 2u);
    EXPECT_EQ(W(fs::path(flat.m_Found[1].m_File.utf8_string()).filename()), "known.avi");
}

TEST_F(FolderScan, AStopKeepsWhatWasFoundAndAFolderIsReadOnce)
{
    CVideoFolderScan scan({}, true);
    std::atomic<bool> stop{false};
    // The callback raises the flag itself at the first video, so the scan has to end with a.AVI
    // kept and no second video added.
    scan.Run(W(m_root), stop, [&](const wxString&, int found) { stop = found >= 1; });
    ASSERT_EQ(scan.m_Found.size(), 1u);
    EXPECT_EQ(scan.m_Found[0].m_NbFrames, 20);

    // The same folder reached twice (a bind mount or a hard-linked folder would do it) is a loop.
    CVideoFolderScan twice({}, true);
    std::atomic<bool> go{false};
    // Visited folders are remembered by the object, not by the run. The second run therefore
    // reports sub as a loop instead of finding the nested video again.
    twice.Run(W(m_root / "sub"), go, nullptr);
    twice.Run(W(m_root / "sub"), go, nullptr);
    ASSERT_EQ(twice.m_Found.size(), 1u);
    EXPECT_EQ(twice.m_Skipped.back().m_eReason, eScanSkip::Loop);
}

TEST_F(FolderScan, UnreadableEntriesAreListed)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "no unprivileged user: the superuser reads files of mode 000";
    fs::permissions(m_root / "closed", fs::perms::none);
    fs::permissions(m_root / "a.AVI", fs::perms::none);
    CVideoFolderScan scan({}, true);
    std::atomic<bool> stop{false};
    scan.Run(W(m_root), stop, nullptr);
    // The rights are restored before the checks, because at() throws for a missing entry and would
    // otherwise leave both entries at mode 000.
    fs::permissions(m_root / "closed", fs::perms::owner_all);
    fs::permissions(m_root / "a.AVI", fs::perms::owner_all);
    const auto skipped = Skipped(scan);
    EXPECT_EQ(skipped.at("closed"), eScanSkip::FolderUnreadable);
    EXPECT_EQ(skipped.at("a.AVI"), eScanSkip::Unreadable);
}

} // namespace
