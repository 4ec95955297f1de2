// The document on its own, with a model that notes what it is asked: the order in which opening,
// a refused opening and closing drive the model keeps the workers' file requests and the loaded
// model in step with the file.

#include "experiment/ExperimentDocument.h"

#include "db/SQLite.h"
#include "experiment/ExperimentDb.h"
#include "experiment/ExperimentShell.h"
#include "experiment/SettingsRows.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"

#include <gtest/gtest.h>

#include <wx/filename.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

// Plays both the model that the document drives and the file host that others ask. Its model
// methods add a line to m_calls, so a test can compare the whole order of calls, and its host
// methods pass on to the document.
class CNotingModel : public IExperimentDocumentModel, public CExperimentFileHost
{
public:
    CNotingModel() : m_document(*this, m_shell) {}
    ~CNotingModel() override
    {
        // Clears the global host only if it is this object, so no pointer to a destroyed model
        // stays behind and another host is left alone.
        if (GetExperimentFileHost() == this)
            SetExperimentFileHost(nullptr);
    }

    void SaveViewStates() override { m_calls.push_back("save views"); }
    void ClearModel(bool closing) override { m_calls.push_back(closing ? "clear all" : "clear"); }
    void AttachToFile(bool attach) override
    {
        m_calls.push_back(attach ? "attach" : "detach");
        if (attach)
            SetExperimentFileHost(this);
        else if (GetExperimentFileHost() == this)
            SetExperimentFileHost(nullptr);
    }
    // The title read from the database shows which file was loaded. The suffix appears only when
    // the host is not registered, and then the expected list no longer matches.
    void LoadModel(SQLite::Database& db) override
    {
        // Whatever the load reads through the workers' host must reach this file.
        m_calls.push_back("load " + GetInfoString(db, "Title").utf8_string() +
                          (GetExperimentFileHost() == this ? "" : " without host"));
    }

    wxString GetExperimentPath() const override { return m_document.GetExperimentPath(); }
    wxString GetWorkingPath() const override { return m_document.GetWorkingPath(); }
    bool IsReadOnly() const override { return m_document.IsReadOnly(); }
    void SetModified() override { m_document.SetModified(); }

    tExperimentShell m_shell;
    CExperimentDocument m_document;
    std::vector<std::string> m_calls;
};

class ExperimentDocumentTest : public ::testing::Test
{
protected:
    // Gives the two files different titles, which become "load mine" and "load theirs" in the
    // calls.
    void SetUp() override
    {
        ASSERT_TRUE(testlib::ExecuteSql(m_file.Path(), {"update Infos set Value='mine' where Name='Title'"}));
        ASSERT_TRUE(
            testlib::ExecuteSql(m_other.Path(), {"update Infos set Value='theirs' where Name='Title'"}));
    }
    // Drops the modified flag first, so that a change left by a test plays no part in the closing.
    // The members are destroyed only after this, so the files still exist here.
    void TearDown() override
    {
        m_model.m_document.SetModifiedFlag(false);
        m_model.m_document.Close(true);
    }

    // The calls made since the last look.
    std::vector<std::string> TakeCalls() { return std::exchange(m_model.m_calls, {}); }

    // The model comes last and is thus destroyed first, before the files and the recorder.
    testlib::UiRecorder m_ui;
    testlib::TempExperiment m_file{"mice.mvdb"};
    testlib::TempExperiment m_other{"rats.mvdb"};
    CNotingModel m_model;
};

using Calls = std::vector<std::string>;

// With nothing open, the first opening begins with "clear all" but without "save views" or
// "detach". These two come only when an open file is closed.
TEST_F(ExperimentDocumentTest, OpeningAttachesTheModelBeforeLoadingItAndClosingDetachesItLast)
{
    CExperimentDocument& document = m_model.m_document;
    ASSERT_TRUE(document.Open(m_file.Path(), false));
    ASSERT_TRUE(document.FinishWorkingCopy());
    EXPECT_EQ((Calls{"clear all", "clear", "attach", "load mine"}), TakeCalls());
    // Kept now because the document gives the second file's working path after the next opening.
    // The old copy must be gone by then.
    const wxString working = document.GetWorkingPath();
    EXPECT_TRUE(wxFileName::FileExists(working));

    // Another file: the first is closed through the model before the second is read.
    ASSERT_TRUE(document.Open(m_other.Path(), false));
    ASSERT_TRUE(document.FinishWorkingCopy());
    // The views are saved before the detach, while the host still answers for the old file.
    EXPECT_EQ((Calls{"save views", "detach", "clear all", "clear", "attach", "load theirs"}), TakeCalls());
    EXPECT_FALSE(wxFileName::FileExists(working));

    ASSERT_TRUE(document.Close(false));
    EXPECT_EQ((Calls{"save views", "detach", "clear all"}), TakeCalls());
    EXPECT_FALSE(document.IsOpen());
    EXPECT_EQ(nullptr, GetExperimentFileHost());
    EXPECT_TRUE(m_ui.Boxes().empty()) << m_ui.Boxes().front().text;
}

TEST_F(ExperimentDocumentTest, ARefusedOpeningLeavesTheModelDetachedEmptyAndUnread)
{
    CExperimentDocument& document = m_model.m_document;
    // The upgrade step refuses the file after the model has been attached, so the opening has to
    // take that back: "detach" and a second "clear" follow, and no "load" appears.
    m_model.m_shell.m_UpgradeDb = [](SQLite::Database&) { return false; };
    EXPECT_FALSE(document.Open(m_file.Path(), false));
    EXPECT_EQ((Calls{"clear all", "clear", "attach", "detach", "clear"}), TakeCalls());
    EXPECT_FALSE(document.IsOpen());
    EXPECT_EQ(nullptr, GetExperimentFileHost());
    // The working copy, named after the file with a tilde added, must not remain after the
    // refusal.
    EXPECT_FALSE(wxFileName::FileExists(m_file.Path() + "~"));
}

} // namespace
