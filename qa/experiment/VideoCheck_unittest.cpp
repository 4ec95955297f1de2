/*
 * Runs CExperiment::CheckVideoForTest against a small experiment built in memory and compares its
 * result, its may-continue answer and its message with a table of expected outcomes. The fixture
 * puts protocols, videos and tests straight into the experiment's collections, so no video file is
 * needed. The table refers to them by id, so its rows and SetUp have to change together. The
 * messages are compared word for word in English, which is why a global environment chooses the
 * interface language before the first test runs.
 */
#include "experiment/Experiment.h"

#include "core/AppCore.h"
#include "core/HtmlEscape.h"
#include "testlib/TempExperiment.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

namespace
{

class VideoCheckEnglish : public testing::Environment
{
public:
    // Without a TearDown the language stays set, so other tests in the same program that read
    // labels see English too unless they choose their own.
    void SetUp() override
    {
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
    }
};
// Registered while the program's statics are initialised, which is before GoogleTest starts
// running tests. GoogleTest owns the object from here on and deletes it, so it must not be deleted
// here.
testing::Environment* const kVideoCheckEnglish = testing::AddGlobalTestEnvironment(new VideoCheckEnglish);

// These are bits that a row joins with |. Only the requested checks may speak: video 12 also
// serves test 100, yet with kSize alone the message mentions just the size.
constexpr int kSize = CExperiment::kCheckVideoFrameSize;
constexpr int kOthers = CExperiment::kCheckVideoOtherTests;
constexpr int kBlock = CExperiment::kCheckVideoOtherTestsBlock;
constexpr int kArena = CExperiment::kCheckVideoTestArena;
constexpr int kHasVideo = CExperiment::kCheckVideoTestHasVideo;

// The size sentence is the same for both wordings; kAnalysed, kReplaced and kAlsoUsed belong to
// wording 0. There, a pending link gives kReplaced when it is the only reason and kAlsoUsed when
// it follows another one.
const wxString kSizeText = "The video's frame size (800 x 600) differs from the protocol's (640 x 480).";
const wxString kAnalysed =
    "A test concerned has already been analysed: its analysis would no longer match its video.";
const wxString kReplaced = "The video of a test not analysed yet will be replaced.";
const wxString kAlsoUsed = "Another test also uses this video.";

// Protocol 1 (640x480, one size only) named with markup, protocol 2 of any size; videos 10 and
// 12 serve test 100 (pending), 13 serves test 104 (analysed); 11 is of unknown size.
class VideoCheckTest : public testing::Test
{
protected:
    void SetUp() override
    {
        AddProtocol(1, "Rats & <b>mice</b>", 640, 480, false);
        AddProtocol(2, "Any", 320, 240, true);
        AddVideo(10, 640, 480, {1, -1, 100});
        AddVideo(11, 0, 0, {});
        // Video 12 names test 100 although that test's own source is video 10. The link checks go
        // by the video's uses, the has-video check by the test's m_Source.
        AddVideo(12, 800, 600, {1, -1, 100});
        AddVideo(13, 640, 480, {1, -1, 104});
        AddTest(100, 1, 10, false);
        AddTest(101, 1, 11, true);
        AddTest(102, 1, -1, false);
        AddTest(103, 2, -1, false);
        AddTest(104, 1, 13, true);
    }
    void AddProtocol(int id, const wxString& name, int width, int height, bool anySize)
    {
        auto protocol = std::make_unique<CProtocol>();
        protocol->m_Id = id;
        protocol->m_Name = name;
        protocol->m_Zones.m_Width = width;
        protocol->m_Zones.m_Height = height;
        protocol->m_Zones.m_MainArenaName = "<Arena>";
        protocol->m_AllowDifferentSizes = anySize;
        m_experiment.Protocols().Add(std::move(protocol));
    }
    void AddVideo(int id, int width, int height, tSourceArenaTest use)
    {
        auto video = std::make_unique<CVideoFile>();
        video->m_Id = id;
        video->m_Width = width;
        video->m_Height = height;
        // A negative test id means no use, so the video starts without any link.
        if (use.m_IdTest >= 0)
            video->SetSourceArenaTest(use);
        m_experiment.Videos().Put(id, std::move(video));
    }
    void AddTest(int id, int idProtocol, int source, bool analysed)
    {
        auto test = std::make_unique<CInfosTest>();
        test->m_Id = id;
        test->m_IdProtocol = idProtocol;
        test->m_Source = source;
        // A date of 0 is what makes a test pending; the rows that expect kAnalysed need the
        // non-zero one.
        test->m_DateAnalyse = analysed ? 1700000000 : 0;
        m_experiment.Tests().Put(id, std::move(test));
    }
    wxString Names() const
    {
        // Starts and ends inside the quotation marks that the expected sentences put around it.
        // Both names contain markup characters, so a message that inserted them unescaped would
        // not match.
        return EscapeHtmlText("<Arena>") + "\" of the protocol \"" + EscapeHtmlText("Rats & <b>mice</b>");
    }

    CExperiment m_experiment;
};

TEST_F(VideoCheckTest, EachCheckAndItsWording)
{
    // A result of true goes with mayContinue true and an empty message. With several reasons, the
    // sentences are joined by <br> and one forbidding reason is enough to make mayContinue false.
    struct Case
    {
        const char* name;
        int video;
        int protocol;
        int test;
        int wording;
        int checks;
        bool result;
        bool mayContinue;
        wxString message;
    };
    const wxString names = Names();
    // Protocol 7 does not exist, so there is no size to compare with. Test ids below zero differ:
    // with video 10, -1 still meets the link to test 100, while -2 accepts any link.
    const std::vector<Case> cases = {
        {"size differs", 12, 1, -1, 0, kSize, false, false, kSizeText},
        {"size differs, any size allowed", 12, 2, -1, 0, kSize, false, true,
         "The video's frame size (800 x 600) differs from the protocol's (320 x 240)."},
        {"unknown size never fails", 11, 1, -1, 0, kSize, true, true, ""},
        {"same size", 10, 1, -1, 0, kSize, true, true, ""},
        {"size unchecked without protocol", 12, 7, -1, 0, kSize, true, true, ""},
        {"test of another protocol", 11, 1, 103, 0, kArena, false, true,
         "The test does not use the arena \"" + names + "\"."},
        {"test of this arena", 11, 1, 102, 0, kArena, true, true, ""},
        {"analysed test has another video", 10, 1, 101, 0, kHasVideo, false, false, kAnalysed},
        {"pending test has another video", 11, 1, 100, 0, kHasVideo, false, true, kReplaced},
        {"test has this video", 10, 1, 100, 0, kHasVideo, true, true, ""},
        {"test without video", 10, 1, 102, 0, kHasVideo, true, true, ""},
        {"only link is this test", 10, 1, 100, 1, kOthers | kBlock, true, true, ""},
        {"any test below -1", 10, 1, -2, 1, kOthers | kBlock, true, true, ""},
        {"video without link", 11, 1, 102, 1, kOthers | kBlock, true, true, ""},
        {"no link for the protocol", 10, 2, 103, 1, kOthers | kBlock, true, true, ""},
        {"pending link, bit 2", 10, 1, 102, 0, kOthers, false, true, kReplaced},
        {"pending link, bit 2, named", 10, 1, 102, 1, kOthers, false, true,
         "Another test already uses this video for the arena \"" + names + "\"."},
        {"pending link, bit 4", 10, 1, 102, 0, kBlock, false, false, kReplaced},
        {"pending link, bit 4, named", 10, 1, 102, 1, kBlock, false, false,
         "This video already serves another test for the arena \"" + names +
             "\": a video serves one test an arena."},
        {"pending link, no test", 10, 1, -1, 0, kOthers, false, true, kReplaced},
        {"analysed link", 13, 1, 102, 0, kOthers, false, false, kAnalysed},
        {"analysed link, named", 13, 1, 102, 1, kOthers, false, false,
         "An analysed test already uses this video for the arena \"" + names + "\"."},
        {"two reasons", 12, 1, 102, 0, kSize | kOthers, false, false, kSizeText + "<br>" + kAlsoUsed},
        {"two reasons, named", 12, 1, 102, 1, kSize | kOthers, false, false,
         kSizeText + "<br>This video already serves another test for the arena \"" + names +
             "\": a video serves one test an arena."},
        {"three reasons", 12, 1, 103, 0, kSize | kArena | kOthers, false, false,
         kSizeText + "<br>The test does not use the arena \"" + names + "\".<br>" + kAlsoUsed},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both outputs start with wrong values, so a call that leaves either of them unwritten
        // fails, also in the rows where nothing is objected to.
        bool mayContinue = !c.mayContinue;
        wxString message = "left over";
        // The fixed -1 matches the middle value of the uses in SetUp; the messages then name the
        // protocol's m_MainArenaName.
        const bool result =
            m_experiment.CheckVideoForTest(*m_experiment.Videos().at(c.video), c.protocol, -1, c.test,
                                           c.wording, mayContinue, c.checks, &message);
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(c.mayContinue, mayContinue);
        EXPECT_EQ(c.message, message);
    }
}

TEST_F(VideoCheckTest, AnswerWithoutMessage)
{
    // Same ids and check as the row "pending link, bit 2, named", but with a null message: the
    // answer must still be written, here from false to true.
    bool mayContinue = false;
    EXPECT_FALSE(m_experiment.CheckVideoForTest(*m_experiment.Videos().at(10), 1, -1, 102, 1, mayContinue,
                                                kOthers, nullptr));
    EXPECT_TRUE(mayContinue);
}

} // namespace
