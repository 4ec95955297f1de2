#pragma once

// A test's own experiment file, filled with SQL before it is opened, and the English texts and
// pictures of the build.

#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "testlib/TempDir.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"

#include <gtest/gtest.h>

#include <initializer_list>

inline void RunSql(const wxString& path, std::initializer_list<const char*> statements)
{
    wxString error;
    ASSERT_TRUE(testlib::ExecuteSql(path, statements, &error)) << error;
}

class ExperimentFileTest : public testing::Test
{
protected:
    explicit ExperimentFileTest(const char* fileName) : m_file{fileName} {}

    void SetUp() override
    {
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
        CResourceFolder::SetDefaultFolder(wxString::FromUTF8((testlib::BinDir() / "res").string()));
    }
    void TearDown() override
    {
        m_experiment.Document().SetModifiedFlag(false);
        if (m_experiment.IsOpen())
            m_experiment.Close(true);
        AppCore().m_Language.SetInterfaceLanguage(1033);
    }
    // The statements run on the file, which is then opened with its working copy made.
    void Open(std::initializer_list<const char*> statements)
    {
        RunSql(m_file.Path(), statements);
        ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
        ASSERT_TRUE(m_experiment.FinishWorkingCopy());
        OnOpened();
    }
    virtual void OnOpened() {}

    testlib::UiRecorder m_ui;
    testlib::TempExperiment m_file;
    CExperiment m_experiment;
};
