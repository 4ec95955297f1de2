// The update check against a server of the test's own on 127.0.0.1: what each answer of the site
// gives, and a download kept only when its sum matches.
#include "app/AutoUpdater.h"

#include "platform/HttpClient.h"
#include "testlib/TempDir.h"

#include "LocalHttpServer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sys/stat.h>

namespace
{

constexpr char kVersionPath[] = "/updates/Morvena.txt";
constexpr char kInstallerPath[] = "/fr/component/phocadownload/category/1-morvena?download=6:update-morvena";
const std::uint64_t kOwn = (1ull << 48) | (9ull << 32) | (9ull << 16) | 9;

// The fixed seed gives the same bytes on every run. The size must be at least 1, because the first
// byte is overwritten.
std::string Garbage(std::size_t size)
{
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    // Not a digit first, whatever the generator gives.
    bytes[0] = '\x89';
    return bytes;
}

// Reads the file as raw bytes. A file that can't be opened gives an empty string, which differs
// from every content the tests expect.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class UpdateSite : public testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running, so a machine without the socket
        // reports a skip and not a failure.
        if (!m_server.IsListening())
            GTEST_SKIP() << "no socket on 127.0.0.1 on this machine";
        m_site.strHome = m_server.Home();
        // Short limits keep the slow cases short.
        m_site.versionFile.connectTimeoutMs = 2000;
        // The slow answer in the table of site answers takes 4000 ms, well beyond this limit.
        m_site.versionFile.totalTimeoutMs = 1500;
        m_site.installer.connectTimeoutMs = 2000;
        m_site.installer.totalTimeoutMs = 5000;
    }

    testlib::LocalHttpServer m_server;
    tUpdateSite m_site;
};

TEST(VersionText, NumbersAreReadAsTheSiteWritesThem)
{
    struct Case
    {
        const char* text;
        std::uint64_t parsed;
        bool isVersion;
    };
    const Case cases[] = {
        {"2.0.0", 2ull << 48, true},
        {"1.9.9.9", kOwn, true},
        {"  3.1", (3ull << 48) | (1ull << 32), true},
        {"2.0.0\r\nWhat is new: faster analysis", 2ull << 48, true},
        {"1.2.3.4.5", (1ull << 48) | (2ull << 32) | (3ull << 16) | 4, false},
        {"2.x.0", 2ull << 48, false},
        {"70000.1", ((70000ull & 0xFFFF) << 48) | (1ull << 32), false},
        {"-1.0", 0xFFFFull << 48, false},
        {"", 0, false},
        {"<html>", 0, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.parsed, ParseVersionText(c.text)) << c.text;
        EXPECT_EQ(c.isVersion, IsVersionText(c.text)) << c.text;
    }
    EXPECT_NE(0u, GetModuleVersion());
}

TEST(VersionText, TheSumLineIsFoundAndNotShown)
{
    const std::string hex(64, 'a');
    // The key and the digits may be in capitals; the sum comes back in lower case.
    EXPECT_EQ(hex, PublishedSha256("2.0.0\nSHA256: " + std::string(64, 'A') + "\n"));
    // A sum of the wrong length counts as none, the same as a text without a sum line.
    EXPECT_EQ("", PublishedSha256("2.0.0\nsha256: abc\n"));
    EXPECT_EQ("", PublishedSha256("2.0.0\n"));
}

TEST(VersionText, OnlyHttpsLeavesTheMachine)
{
    struct Case
    {
        const char* url;
        bool allowed;
    };
    // Plain http is accepted only for the machine itself, and schemes other than http and https
    // are refused.
    const Case cases[] = {
        {"https://morvena.example/updates/Morvena.txt", true},
        {"http://morvena.example/updates/Morvena.txt", false},
        {"http://127.0.0.1:8080/", true},
        {"http://localhost/", true},
        {"ftp://morvena.example/", false},
        {"file:///etc/passwd", false},
        {"not an address", false},
    };
    for (const Case& c : cases)
    {
        wxString reason;
        EXPECT_EQ(c.allowed, platform::IsAllowedAddress(c.url, reason)) << c.url;
        // A reason is given exactly when the address is refused.
        EXPECT_EQ(c.allowed, reason.empty()) << c.url;
    }
}

TEST(VersionText, DownloadPercentHasAFixedScale)
{
    // The scale takes 34,000,000 bytes as 100 percent, so 17,000,000 is 50. Fractions are cut off,
    // which keeps 33,999,999 at 99, and larger downloads stay at 100.
    EXPECT_EQ(0, DownloadPercent(0));
    EXPECT_EQ(50, DownloadPercent(17000000));
    EXPECT_EQ(99, DownloadPercent(33999999));
    EXPECT_EQ(100, DownloadPercent(34000000));
    EXPECT_EQ(100, DownloadPercent(90000000));
}

TEST_F(UpdateSite, EachAnswerOfTheSiteGivesItsCode)
{
    using Answer = testlib::LocalHttpServer::Answer;
    const std::string sum(64, 'b');
    // Uses the name localhost where the site is reached as 127.0.0.1. The host differs by name,
    // and that alone must stop the redirect, although the address would be allowed by itself.
    const std::string other = "http://localhost:" + std::to_string(m_server.Port()) + kVersionPath;
    struct Case
    {
        const char* name;
        Answer answer;
        int code;
        const char* shown;
        // Requests that reach the server of the case. It is 1 for each of them, so a failed check
        // is not tried again.
        std::size_t requests;
    };
    // The version text shown keeps the notes but loses the sum line. "2.x.0" would parse to more
    // than the own version, yet it gives UPDATE_EMPTY, so the strict check decides before any
    // comparison.
    const Case cases[] = {
        {"newer", {200, "2.0.0\n"}, UPDATE_NEWER, "2.0.0", 1},
        {"newer with notes and a sum",
         {200, "2.0.1\nFaster analysis.\nsha256: " + sum + "\n"},
         UPDATE_NEWER,
         "2.0.1\nFaster analysis.",
         1},
        {"same", {200, "1.9.9.9"}, UPDATE_UP_TO_DATE, "", 1},
        {"older", {200, "1.2"}, UPDATE_UP_TO_DATE, "", 1},
        {"empty", {200, ""}, UPDATE_EMPTY, "", 1},
        {"10 MB of garbage", {200, Garbage(10 << 20)}, UPDATE_EMPTY, "", 1},
        {"bad numbers", {200, "2.x.0\n"}, UPDATE_EMPTY, "", 1},
        {"not found", {404, "gone"}, UPDATE_CANNOT_OPEN, "", 1},
        {"too slow", {200, "2.0.0", "", std::chrono::milliseconds(4000)}, UPDATE_CANNOT_OPEN, "", 1},
        {"redirect to another host", {302, "", "Location: " + other + "\r\n"}, UPDATE_CANNOT_OPEN, "", 1},
    };
    for (const Case& c : cases)
    {
        // A new server for each case starts with an empty list of requests, so the counts don't
        // add up.
        testlib::LocalHttpServer server;
        ASSERT_TRUE(server.IsListening());
        server.Set(kVersionPath, c.answer);
        m_site.strHome = server.Home();
        CAutoUpdater updater;
        const tUpdateCheck check = CheckForUpdate(updater, m_site, kOwn);
        EXPECT_EQ(c.code, check.nCode) << c.name << ": " << check.strReason;
        EXPECT_EQ(wxString::FromUTF8(c.shown), check.strVersionText) << c.name;
        // Being up to date is a result and not an error, so it carries no reason; the other codes
        // except UPDATE_NEWER must explain themselves.
        EXPECT_EQ(c.code == UPDATE_NEWER || c.code == UPDATE_UP_TO_DATE, check.strReason.empty()) << c.name;
        EXPECT_EQ(c.requests, server.Requests().size()) << c.name;
    }
}

TEST_F(UpdateSite, ARedirectWithinTheSiteIsFollowed)
{
    // The location has no host, so it stays on the same server. Both requests must appear there in
    // this order.
    m_server.Set(kVersionPath, {302, "", "Location: /updates/current.txt\r\n"});
    m_server.Set("/updates/current.txt", {200, "3.0\n"});
    CAutoUpdater updater;
    const tUpdateCheck check = CheckForUpdate(updater, m_site, kOwn);
    EXPECT_EQ(UPDATE_NEWER, check.nCode) << check.strReason;
    EXPECT_EQ((std::vector<std::string>{kVersionPath, "/updates/current.txt"}), m_server.Requests());
}

TEST_F(UpdateSite, NothingListeningCannotBeOpened)
{
    tUpdateSite closed = m_site;
    {
        // Takes a port only to learn an address. The server is gone at the closing brace, so
        // nothing listens there when the check runs.
        testlib::LocalHttpServer gone;
        closed.strHome = gone.Home();
    }
    CAutoUpdater updater;
    EXPECT_EQ(UPDATE_CANNOT_OPEN, CheckForUpdate(updater, closed, kOwn).nCode);
    tUpdateSite plain = m_site;
    // An http address outside this machine is refused, with the same code as a failed connection
    // and with a reason.
    plain.strHome = "http://morvena.example/";
    const tUpdateCheck check = CheckForUpdate(updater, plain, kOwn);
    EXPECT_EQ(UPDATE_CANNOT_OPEN, check.nCode);
    EXPECT_FALSE(check.strReason.empty());
}

TEST_F(UpdateSite, TheInstallerIsKeptOnlyWhenItsSumMatches)
{
    const std::string installer = Garbage(300000);
    const std::vector<std::uint8_t> bytes(installer.begin(), installer.end());
    const std::string good = platform::Sha256Hex(bytes);
    testlib::TempDir dir;
    const std::filesystem::path target = dir.Path() / "morvena-setup-2.0.0.tar.gz";
    const wxString destination = wxString::FromUTF8(target.string());
    using Answer = testlib::LocalHttpServer::Answer;
    struct Case
    {
        const char* name;
        Answer answer;
        std::string sum;
        std::size_t limit;
        int code;
        bool kept;
    };
    // The 300,000 bytes fit in the limit of 1,048,576 but not in 1000. One extra byte is enough to
    // change the sum, and without a published sum there is nothing to compare, so the file is not
    // kept. A missing file has its own code, as nothing was downloaded.
    const Case cases[] = {
        {"matching", {200, installer}, good, 1u << 20, UPDATE_NEWER, true},
        {"another file", {200, installer + "x"}, good, 1u << 20, UPDATE_DOWNLOAD_FAILED, false},
        {"no sum published", {200, installer}, "", 1u << 20, UPDATE_DOWNLOAD_FAILED, false},
        {"larger than allowed", {200, installer}, good, 1000, UPDATE_DOWNLOAD_FAILED, false},
        {"not found", {404, "gone"}, good, 1u << 20, UPDATE_CANNOT_OPEN, false},
    };
    for (const Case& c : cases)
    {
        // An earlier file stays whole unless the new one is complete and checked.
        {
            // The temporary stream closes at the end of the statement, so the content is on disk
            // before the download starts. It also replaces the installer that the first case
            // leaves behind.
            std::ofstream(target, std::ios::binary) << "earlier";
        }
        m_server.Set(kInstallerPath, c.answer);
        platform::HttpLimits limits = m_site.installer;
        limits.maxBytes = c.limit;
        CAutoUpdater updater;
        wxString reason;
        int last = -1;
        const int code = DownloadUpdateFile(
            updater, m_site.InstallerAddress(), limits, c.sum, destination,
            [&last](int percent)
            {
                // Keeps the latest percentage; returning true lets the download go on.
                last = percent;
                return true;
            },
            reason);
        EXPECT_EQ(c.code, code) << c.name << ": " << reason;
        EXPECT_EQ(c.kept ? installer : std::string("earlier"), ReadFile(target)) << c.name;
        EXPECT_EQ(c.code != UPDATE_NEWER, !reason.empty()) << c.name;
        if (c.kept)
        {
            // On the fixed scale of DownloadPercent 300,000 bytes come to 0 percent, so the final
            // 100 tells that the download is complete and not how large it was.
            EXPECT_EQ(100, last);
            struct stat info
            {
            };
            ASSERT_EQ(0, stat(target.c_str(), &info));
            EXPECT_EQ(0, info.st_mode & 0111) << "a download is never made executable";
        }
    }
}

TEST_F(UpdateSite, ACancelledDownloadKeepsNothing)
{
    const std::string installer = Garbage(200000);
    const std::vector<std::uint8_t> bytes(installer.begin(), installer.end());
    m_server.Set(kInstallerPath, {200, installer});
    testlib::TempDir dir;
    const std::filesystem::path target = dir.Path() / "setup.tar.gz";
    CAutoUpdater updater;
    wxString reason;
    // The sum is the right one, so the failure comes from the callback, which refuses to go on by
    // returning false.
    EXPECT_EQ(UPDATE_DOWNLOAD_FAILED,
              DownloadUpdateFile(
                  updater, m_site.InstallerAddress(), m_site.installer, platform::Sha256Hex(bytes),
                  wxString::FromUTF8(target.string()), [](int) { return false; }, reason));
    EXPECT_FALSE(std::filesystem::exists(target));
    // The whole directory must be empty, so a partial file under another name would fail here.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST_F(UpdateSite, ASetCancelFlagStopsAWaitingCheck)
{
    m_server.Set(kVersionPath, {200, "2.0", "", std::chrono::milliseconds(60000)});
    // Raised from the fixture's 1500 ms, because a timeout gives the same code as a cancelled
    // check. Now the flag, set after 200 ms, comes long before the limit and the answer.
    m_site.versionFile.totalTimeoutMs = 60000;
    std::atomic<bool> cancel{false};
    std::thread stopper(
        [&cancel]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            cancel = true;
        });
    CAutoUpdater updater(&cancel);
    const tUpdateCheck check = CheckForUpdate(updater, m_site, kOwn);
    // A thread must be joined before it is destroyed, or the program terminates. It also writes to
    // the local flag, so it has to end before the flag does.
    stopper.join();
    EXPECT_EQ(UPDATE_CANNOT_OPEN, check.nCode);
}

} // namespace
