// The still image a camera protocol keeps, picked from a file, a video of the experiment or a
// test's video: only sources of the protocol's shape are taken, and OK gives the frame shown.
#include "protocol/ui/DlgProtScreeshot.h"

#include "controls/ComboTree.h"
#include "controls/ReadOnlyCB.h"
#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "testlib/GuiPump.h"
#include "testlib/SyntheticVideo.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "video/ui/MyPict.h"

#include "LangIds.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <wx/button.h>
#include <wx/radiobut.h>

namespace
{

// The condition is never true, so the pump runs for the whole 150 ms and events raised by the last
// action get handled before anything is checked.
void Settle()
{
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(150));
}

// A 640 x 480 protocol; two videos of the experiment, one of its shape and one wider, each the
// video of one test; files of both shapes and a still image beside them.
class ProtocolImageDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        AppCore().m_Language.SetInterfaceLanguage(1033);
        const auto write = [this](const char* name, int width, int height)
        {
            const std::filesystem::path path = m_file.Dir().Path() / name;
            testlib::SyntheticVideo(testlib::CompactSpec(width, height, 3))
                .Write(path, testlib::VideoFormat::MjpgAvi);
            return wxString::FromUTF8(path.string());
        };
        // 1280 x 960 is twice 640 x 480, the same 4:3 shape; 1280 x 720 is 16:9 and cannot match.
        m_same = write("same shape.avi", 1280, 960);
        m_wide = write("wide.avi", 1280, 720);
        const std::filesystem::path still = m_file.Dir().Path() / "cage.png";
        // cv::Mat takes rows before columns, so this image is 1280 wide and 960 high.
        cv::Mat image(960, 1280, CV_8UC3, cv::Scalar(40, 90, 160));
        ASSERT_TRUE(cv::imwrite(still.string(), image));
        m_still = wxString::FromUTF8(still.string());
        const wxString videos = wxString::Format(
            "insert into Videos(Id, Name, File, DateAcq, NbFrames, Duration, Width, Height) values "
            "(1, 'same', '%s', 1000, 3, 120, 1280, 960), (2, 'wide', '%s', 1000, 3, 120, 1280, 720)",
            m_same, m_wide);
        wxString error;
        // The rows go into the file before the experiment opens it, so they are there to be
        // loaded. Each test's Source is the Id of its video: test 1 has video 1, test 2 the wide
        // video 2.
        ASSERT_TRUE(testlib::ExecuteSql(
            m_file.Path(),
            {"insert into Protocols(Id, Name, Width, Height) values (1, 'cage', 640, 480)", videos.utf8_str(),
             "insert into Tests(Id, Title, IdProtocol, Source) values (1, 'on the same', 1, 1), "
             "(2, 'on the wide', 1, 2)"},
            &error))
            << error;
        ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
        ASSERT_TRUE(m_experiment.FinishWorkingCopy());
        m_dialog = std::make_unique<CDlgProtScreeshot>(nullptr, m_experiment, 640, 480);
        m_dialog->Show();
        Settle();
        // Whatever was recorded while the dialog opened is dropped, so each test sees only the
        // boxes it causes.
        m_ui.Clear();
    }
    void TearDown() override
    {
        // The dialog was built on m_experiment, so it goes before the experiment is closed. The
        // modified flag is cleared first so that Close finds no pending change.
        m_dialog.reset();
        m_experiment.Document().SetModifiedFlag(false);
        m_experiment.Close(true);
    }
    bool OkEnabled() const { return m_dialog->FindWindow(IDOK)->IsEnabled(); }
    std::vector<wxString> Boxes() const
    {
        std::vector<wxString> texts;
        for (const auto& box : m_ui.Boxes())
            texts.push_back(box.text);
        return texts;
    }
    // The test of that title chosen in the drop-down tree, as a click there would.
    void ChooseTest(const wxString& title)
    {
        CTreeCombo& tree = m_dialog->GetTests()->GetTree();
        wxTreeItemId found;
        // A std::function lets the lambda call itself by name. The walk takes an item before its
        // children and stops at the first match, so a parent wins over its descendants. Only the
        // start of the text is compared, so an entry with more text after the title is found too.
        std::function<void(const wxTreeItemId&)> walk = [&](const wxTreeItemId& item)
        {
            if (tree.GetItemText(item).StartsWith(title))
                found = item;
            wxTreeItemIdValue cookie;
            for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk() && !found.IsOk();
                 child = tree.GetNextChild(item, cookie))
                walk(child);
        };
        walk(tree.GetRootItem());
        ASSERT_TRUE(found.IsOk()) << title;
        tree.Mark(found);
        // This comes after Mark, so that the item is already the marked one when the choice is
        // announced.
        m_dialog->GetTests()->ItemChosen();
    }

    // Members are destroyed in reverse order: the dialog, then the experiment, then the temporary
    // file they work on. Keep m_file first.
    testlib::TempExperiment m_file{"image.mvdb"};
    testlib::UiRecorder m_ui;
    CExperiment m_experiment;
    std::unique_ptr<CDlgProtScreeshot> m_dialog;
    wxString m_same, m_wide, m_still;
};

TEST_F(ProtocolImageDialog, StartsBlankWithOkDisabledAndTheCurrentTestUnavailable)
{
    EXPECT_FALSE(OkEnabled());
    EXPECT_FALSE(m_dialog->GetRadio(CDlgProtScreeshot::IDC_FROM_CURRENT)->IsEnabled());
    // The experiment's videos of the protocol's shape, after the entry that chooses nothing.
    ASSERT_GE(m_dialog->GetVideos()->GetCount(), 2u);
    EXPECT_EQ(0, m_dialog->GetVideos()->GetSelection());
    EXPECT_EQ(LangString(IDS_CHOOSE_A_PROTOCOL_VIDEO), m_dialog->GetVideos()->GetString(0));
}

TEST_F(ProtocolImageDialog, FilesOfTheProtocolsShapeAreTakenOthersRefusedWithTheirReason)
{
    struct Case
    {
        const char* name;
        wxString path;
        bool taken;
        int refusal;
    };
    const Case cases[] = {
        {"video twice the protocol's size", m_same, true, 0},
        {"still image of the same shape", m_still, true, 0},
        {"video of another shape", m_wide, false, IDS_MSG_FILE_SIZE_DIFFERENT_PROTOCOL},
        {"missing file", m_file.Dir().FileW("gone.avi"), false, IDS_MSG_CANNOT_OPEN_IMAGE_SOURCE},
    };
    // One dialog serves all the cases, so each starts from what the last one left. The third case
    // therefore also proves that a refused file turns OK off again after two files that had turned
    // it on.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_ui.Clear();
        // The path has to be queued before OnBrowse, which asks for a file and takes this one as
        // the answer.
        m_ui.QueueOpenPath(c.path);
        m_dialog->OnBrowse();
        Settle();
        // The file radio button is set for a refused file as well; only OK tells the two outcomes
        // apart.
        EXPECT_TRUE(m_dialog->GetRadio(CDlgProtScreeshot::IDC_FROM_FILE)->GetValue());
        EXPECT_EQ(c.taken, OkEnabled());
        if (c.taken)
            EXPECT_TRUE(Boxes().empty());
        else
            EXPECT_EQ(std::vector<wxString>{LangString(c.refusal)}, Boxes());
    }
}

TEST_F(ProtocolImageDialog, ATestsVideoOfAnotherShapeIsRefusedAndOkGivesTheFrameShownInColour)
{
    ChooseTest("on the wide");
    Settle();
    EXPECT_TRUE(m_dialog->GetRadio(CDlgProtScreeshot::IDC_FROM_TEST)->GetValue());
    EXPECT_FALSE(OkEnabled());
    EXPECT_EQ(std::vector<wxString>{LangString(IDS_MSG_VIDEO_SIZE_DIFFERENT_PROTOCOL)}, Boxes());
    // The tree keeps the choice the user made.
    EXPECT_TRUE(m_dialog->GetTests()->GetTree().GetMarkedItem().IsOk());

    m_ui.Clear();
    ChooseTest("on the same");
    // The picture is filled while events are being handled, not within ChooseTest, so the test
    // waits for an image before it looks at OK.
    ASSERT_TRUE(testlib::PumpUntil([this] { return !m_dialog->GetPicture()->m_image.empty(); }));
    Settle();
    EXPECT_TRUE(OkEnabled());
    EXPECT_TRUE(Boxes().empty());
    // wxWidgets calls this when OK is pressed; calling it directly produces the result and leaves
    // the dialog open.
    ASSERT_TRUE(m_dialog->TransferDataFromWindow());
    const cv::Mat& result = m_dialog->GetResult();
    // The result keeps the video's own size and is not reduced to the protocol's 640 x 480.
    EXPECT_EQ(1280, result.cols);
    EXPECT_EQ(960, result.rows);
    EXPECT_EQ(3, result.channels());
}

TEST_F(ProtocolImageDialog, AGroupOfTheTreeLoadsNothing)
{
    // This text is a heading of the tree, with no video behind it. Choosing it is no error, so no
    // box appears, but it gives no picture either and OK stays off.
    ChooseTest(LangString(IDS_TESTS));
    Settle();
    EXPECT_FALSE(OkEnabled());
    EXPECT_TRUE(Boxes().empty());
}

} // namespace
