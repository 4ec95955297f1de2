// The update check as the user meets it, against a site of the test's own on 127.0.0.1: the home
// page's link, the boxes after a check, the download kept only when its sum matches, and the
// start-up check on its own thread, silent about failures until the third.
#include "app/AutoUpdater.h"
#include "app/ui/ChildView.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MorvenaApp.h"
#include "app/ui/ViewHome.h"
#include "controls/DlgMyMsgBox.h"
#include "controls/PPHtmlStatic.h"
#include "core/AppCore.h"
#include "platform/HttpClient.h"
#include "platform/Settings.h"
#include "testlib/GuiPump.h"
#include "testlib/TempDir.h"
#include "testlib/UiRecorder.h"

#include "../LocalHttpServer.h"
#include "DialogDriver.h"
#include "LangIds.h"
#include "Screenshot.h"
#include "SecondApp.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include <fstream>

namespace
{

// The tests set the answer of this path themselves; the installer's path below is given its
// content once, in SetUp().
constexpr char kVersionPath[] = "/updates/Morvena.txt";
constexpr char kInstallerPath[] = "/fr/component/phocadownload/category/1-morvena?download=6:update-morvena";

// Binary mode keeps the bytes as they are for the comparison with what was served. A missing file
// gives an empty string, so the comparison fails without an exception.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

wxString ShotSuffix()
{
    return AppCore().m_Language.GetInterfaceLanguage() == 1036 ? "fr" : "en";
}

// Points the program at the local server and replaces what would leave the test: opened addresses
// and shown folders go into lists, and the program's own boxes are answered by a driver. The site
// setting is shared with other tests, so the former value is kept and put back in TearDown().
class UpdateCheck : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!m_server.IsListening())
            GTEST_SKIP() << "no socket on 127.0.0.1 on this machine";
        wxString language;
        AppCore().m_Language.SetInterfaceLanguage(
            wxGetEnv("MORVENA_SHOT_LANGUAGE", &language) && language == "1036" ? 1036 : 1033);
        platform::SettingsStore& store = platform::SettingsStore::Get();
        m_previousSite = store.ReadString("Misc", "WebSite", "");
        store.WriteString("Misc", "WebSite", m_server.Home());
        ASSERT_TRUE(m_second.IsCreated());
        m_app = &m_second.App();
        m_app->InstallHomePage(m_second.Frame());
        m_app->SetExternalOpeners(
            [this](const wxString& url)
            {
                m_opened.push_back(url);
                return true;
            },
            [this](const wxString& folder)
            {
                m_shownFolders.push_back(folder);
                return true;
            });
        // Each test starts with the start-up check switched on and no failures counted; the test
        // of repeated failures relies on that zero.
        AppCore().m_Settings.SetUpdateCheck(store, true, 0);
        const std::vector<std::uint8_t> bytes(m_installer.begin(), m_installer.end());
        // Computed from the very bytes that are served, so a version file carrying this sum lets
        // the download pass the comparison.
        m_sum = platform::Sha256Hex(bytes);
        m_server.Set(kInstallerPath, {200, m_installer});
    }
    void TearDown() override
    {
        // SetUp() can return before the program is set, when it skips or fails. Otherwise the
        // thread is stopped here, while the server and the frame it works with still exist.
        if (m_app)
            m_app->StopUpdateCheckThread();
        platform::SettingsStore::Get().WriteString("Misc", "WebSite", m_previousSite);
    }

    // The next boxes of the program's own kind, answered in turn; what each said is kept.
    void AnswerBoxes(std::vector<int> answers, const wxString& shot = wxString())
    {
        m_answers = std::move(answers);
        NextBox(shot);
    }
    // Arms a driver for one box: it waits until the box is shown, records it, and closes it with
    // the next answer. With no answers left nothing is armed. The screenshot name is passed for
    // the first box only.
    void NextBox(const wxString& shot)
    {
        if (m_answers.empty())
            return;
        m_driver = std::make_unique<DialogDriver>(
            [] { return FindShown<CDlgMyMsgBox>() != nullptr; },
            [this, shot]
            {
                CDlgMyMsgBox* box = FindShown<CDlgMyMsgBox>();
                // Each box adds one entry to all three lists.
                m_said.push_back(box->GetText()->GetLabel());
                m_buttons.push_back(box->GetButtonsLeftToRight().size());
                m_checkShown.push_back(box->GetCheckBox() && box->GetCheckBox()->IsShown());
                if (!shot.empty())
                    SaveScreenshot(box, shot + "-" + ShotSuffix());
                const int answer = m_answers.front();
                m_answers.erase(m_answers.begin());
                box->EndModal(answer);
                // The next driver is armed from the event queue, not here, because NextBox()
                // replaces m_driver and would destroy the driver whose callback is still running.
                wxTheApp->CallAfter([this] { NextBox(wxString()); });
            });
    }
    // The start-up check, run to its end.
    void RunStartupCheck()
    {
        m_app->StartUpdateCheckThread();
        // A failed ASSERT returns only from this helper, so the calling test goes on to its own
        // checks.
        ASSERT_TRUE(testlib::PumpUntil([this] { return !m_app->IsUpdateCheckRunning(); },
                                       std::chrono::milliseconds(20000)));
        // Its message comes through the frame's queue.
        testlib::PumpUntil([] { return !wxTheApp->Pending(); }, std::chrono::milliseconds(500));
    }
    // Builds the text the site serves: the version on the first line, a note for the reader, then
    // the sum on a line of its own after "sha256: ".
    std::string VersionFile(const std::string& version, const std::string& sum) const
    {
        return version + "\nFaster analysis of long videos.\nsha256: " + sum + "\n";
    }

    // Members are destroyed in reverse order, so the driver and the second program go before the
    // recorder and the server they use.
    testlib::LocalHttpServer m_server;
    testlib::UiRecorder m_ui;
    testlib::TempDir m_dir;
    CSecondApp m_second;
    CMorvenaApp* m_app = nullptr;
    wxString m_previousSite;
    // 150009 bytes with a different ending, so a download that is cut short does not compare
    // equal.
    const std::string m_installer = std::string(150000, 'm') + "installer";
    std::string m_sum;
    std::vector<wxString> m_opened;
    std::vector<wxString> m_shownFolders;
    std::vector<int> m_answers;
    std::vector<wxString> m_said;
    std::vector<std::size_t> m_buttons;
    std::vector<bool> m_checkShown;
    std::unique_ptr<DialogDriver> m_driver;
};

TEST_F(UpdateCheck, TheHomePageLinkFindsANewerVersionAndKeepsTheCheckedDownload)
{
    m_server.Set(kVersionPath, {200, VersionFile("999.1.0", m_sum)});
    const std::filesystem::path target = m_dir.Path() / "setup.tar.gz";
    // Queued before the link is followed, because the whole check, save question included, runs
    // inside OnLink().
    m_ui.QueueSavePath(wxString::FromUTF8(target.string()));
    CViewHome* home = m_second.Frame().GetChildView()->GetHomePage();
    ASSERT_NE(nullptr, home);
    home->SetMode(CViewHome::MODE_INFORMATION);
    EXPECT_TRUE(home->GetPanel()->GetLabel().Contains("msg=2>" + LangString(IDS_CHECK_FOR_UPDATES)))
        << home->GetPanel()->GetLabel();

    // The answer 6 accepts the download; 7, used in other tests, declines it.
    AnswerBoxes({6}, "update-newer");
    home->OnLink(2);

    ASSERT_EQ(1u, m_said.size());
    EXPECT_TRUE(m_said[0].Contains("999.1.0")) << m_said[0];
    EXPECT_TRUE(m_said[0].Contains("Faster analysis")) << m_said[0];
    EXPECT_FALSE(m_said[0].Contains(m_sum)) << "the sum is for the program, not the reader";
    EXPECT_TRUE(m_said[0].Contains(m_server.Home())) << m_said[0];
    EXPECT_TRUE(m_checkShown[0]);
    ASSERT_EQ(1u, m_ui.SaveRequests().size());
    // The proposed name is built from the version found. The user saves under another name, and
    // the file must appear under that one.
    EXPECT_EQ("morvena-setup-999.1.0.tar.gz", m_ui.SaveRequests()[0].defaultFile);
    EXPECT_EQ(m_installer, ReadFile(target));
    // The folder is shown, not the file itself.
    EXPECT_EQ(std::vector<wxString>{wxString::FromUTF8(m_dir.Path().string())}, m_shownFolders);
    ASSERT_EQ(1u, m_ui.Boxes().size());
    EXPECT_TRUE(m_ui.Boxes()[0].text.Contains("setup.tar.gz")) << m_ui.Boxes()[0].text;
    EXPECT_TRUE(m_opened.empty());
}

TEST_F(UpdateCheck, EachOutcomeOfACheckOnDemandIsToldAndNothingUncheckedIsKept)
{
    // A site answer of 0 means that no question about opening the site is expected. The last three
    // fields say whether the file is kept, whether the site is opened, and what the box must
    // contain.
    struct Case
    {
        const char* name;
        std::string versionFile;
        int status;
        std::vector<int> boxAnswers;
        std::size_t buttons;
        int siteAnswer;
        bool kept;
        bool siteOpened;
        wxString said;
    };
    // In the 404 case the installer itself is still served, but without a version file there is no
    // sum to compare, so nothing is kept. In the last case the sum has the right length and the
    // wrong value.
    const Case cases[] = {
        {"up to date", "0.0.1\n", 200, {1}, 1, 0, false, false, LangString(IDS_UPDATE_UP_TO_DATE)},
        {"newer, not now", VersionFile("999.0", m_sum), 200, {7}, 2, 0, false, false, "999.0"},
        {"the site is down, download anyway, open the site",
         "",
         404,
         {6},
         2,
         IDYES,
         false,
         true,
         "status 404"},
        {"a sum that does not match",
         VersionFile("999.0", std::string(64, 'c')),
         200,
         {6},
         2,
         IDNO,
         false,
         false,
         "999.0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_said.clear();
        m_buttons.clear();
        m_opened.clear();
        m_ui.Clear();
        m_server.Set(kVersionPath, {c.status, c.versionFile});
        const std::filesystem::path target = m_dir.Path() / "setup.tar.gz";
        // Removes what an earlier case may have left, so the later existence check speaks for this
        // case alone. Removing a file that is not there is no error.
        std::filesystem::remove(target);
        // Only accepting the download leads to the question where to save it.
        if (c.boxAnswers[0] == 6)
            m_ui.QueueSavePath(wxString::FromUTF8(target.string()));
        if (c.siteAnswer)
            m_ui.QueueAnswer(c.siteAnswer);
        AnswerBoxes(c.boxAnswers);
        m_app->CheckForUpdates();
        ASSERT_EQ(1u, m_said.size());
        EXPECT_TRUE(m_said[0].Contains(c.said)) << m_said[0];
        EXPECT_EQ(c.buttons, m_buttons[0]);
        EXPECT_EQ(c.kept, std::filesystem::exists(target));
        EXPECT_EQ(c.siteOpened, !m_opened.empty());
        if (c.siteAnswer)
        {
            ASSERT_EQ(1u, m_ui.Boxes().size());
            EXPECT_TRUE(m_ui.Boxes()[0].text.Contains(LangString(IDS_DOWNLOAD_FAILED_OPEN_SITE)));
        }
    }
    // The last box was answered with its check box as it came: ticked.
    EXPECT_EQ(1, AppCore().m_Settings.CheckForUpdatesAtStartup);
}

TEST_F(UpdateCheck, StartupFailuresStaySilentUntilTheThirdInARow)
{
    m_server.Set(kVersionPath, {404, "gone"});
    AnswerBoxes({7}, "update-failed");
    for (int run = 1; run <= 3; ++run)
    {
        RunStartupCheck();
        // Runs 1 and 2 show nothing and leave the count at 1 and 2. Run 3 shows the one box and
        // sets the count back to 0.
        EXPECT_EQ(run < 3 ? 0u : 1u, m_said.size()) << run;
        EXPECT_EQ(run < 3 ? run : 0, AppCore().m_Settings.NbErrorsCheckForUpdatesAtStartup) << run;
    }
    // The default of -1 makes a value that was never written fail, where a default of 0 would hide
    // it.
    EXPECT_EQ(0,
              platform::SettingsStore::Get().ReadInt("Config/Misc", "NbErrorsCheckForUpdatesAtStartup", -1));
    // Up to date says nothing and keeps the count at 0.
    m_server.Set(kVersionPath, {200, "0.1"});
    RunStartupCheck();
    EXPECT_EQ(1u, m_said.size());
}

TEST_F(UpdateCheck, TheStartupCheckLeavesTheWindowFreeWhileTheSiteIsSlow)
{
    // The answer is held back for 3 seconds, longer than the 2 seconds allowed below for the
    // queued call, so that call has to run while the check is still waiting.
    m_server.Set(kVersionPath, {200, VersionFile("999.0", m_sum), "", std::chrono::milliseconds(3000)});
    AnswerBoxes({7});
    m_app->StartUpdateCheckThread();
    bool answered = false;
    bool runningThen = false;
    wxTheApp->CallAfter(
        [&]
        {
            answered = true;
            // Read inside the queued call, because by the time the pump returns the check could
            // have moved on.
            runningThen = m_app->IsUpdateCheckRunning();
        });
    ASSERT_TRUE(testlib::PumpUntil([&] { return answered; }, std::chrono::milliseconds(2000)));
    EXPECT_TRUE(runningThen) << "the window answered while the check waited for the site";
    ASSERT_TRUE(testlib::PumpUntil([this] { return !m_said.empty(); }, std::chrono::milliseconds(20000)));
    EXPECT_TRUE(m_said[0].Contains("999.0")) << m_said[0];
}

TEST_F(UpdateCheck, AClosingProgramDoesNotWaitForASlowSite)
{
    // With a delay of 20 seconds the check is still waiting for its answer when it is stopped.
    m_server.Set(kVersionPath, {200, "999.0", "", std::chrono::milliseconds(20000)});
    m_app->StartUpdateCheckThread();
    ASSERT_TRUE(m_app->IsUpdateCheckRunning());
    // TearDown() calls this again, so a second call with the check already stopped has to be
    // accepted.
    m_app->StopUpdateCheckThread();
    EXPECT_FALSE(m_app->IsUpdateCheckRunning());
    // Nothing reaches the frame afterwards.
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_TRUE(m_said.empty());
}

} // namespace
