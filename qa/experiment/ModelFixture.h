#pragma once

// An experiment file opened in a CExperiment, with the UI services, the messages to the main
// window and a picture that records what it is told. For the tests of the model operations, the
// video rows and the current test and video.

#include "core/AppMessages.h"
#include "db/SQLite.h"
#include "experiment/Experiment.h"
#include "experiment/SourceView.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <vector>

struct tPostedMessage
{
    int m_nMessage = 0;
    std::intptr_t m_wParam = 0;
    std::intptr_t m_lParam = 0;
    bool m_bSent = false;
    bool operator==(const tPostedMessage&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const tPostedMessage& m)
{
    return out << (m.m_bSent ? "sent " : "posted ") << "WM_APP+" << (m.m_nMessage - WM_APP) << "("
               << m.m_wParam << ", " << m.m_lParam << ")";
}

// What the experiment told the picture, one line a call.
class CRecordingPicture : public ISourcePicture
{
public:
    void ClearSourceMessage() override
    {
        m_strMessage.clear();
        m_Calls.push_back("clear message");
    }
    void ClearSourceImage() override
    {
        m_bHasImage = false;
        m_Calls.push_back("no image");
    }
    void FitSourceToWindow() override { m_Calls.push_back("fit"); }
    void ShowBlankImage(int width, int height, const wxString& text, int value) override
    {
        m_strMessage = text;
        m_nBlankWidth = width;
        m_nBlankHeight = height;
        m_Calls.push_back(wxString::Format("blank %dx%d %d: %s", width, height, value, text));
    }
    void SetSourceMessage(const wxString& text, int value) override
    {
        m_strMessage = text;
        m_Calls.push_back(wxString::Format("message %d: %s", value, text));
    }
    void ResetSourceEditing() override { m_Calls.push_back("reset editing"); }
    void SetSourceTrack(const CTestTrack* track) override { m_Calls.push_back(track ? "track" : "no track"); }
    void ShowSourcePoint(const tMyPoint* point) override { m_Calls.push_back(point ? "point" : "no point"); }
    void InvalidateSource() override { ++m_nInvalidated; }

    std::vector<wxString> m_Calls;
    wxString m_strMessage;
    bool m_bHasImage = true;
    int m_nBlankWidth = 0;
    int m_nBlankHeight = 0;
    int m_nInvalidated = 0;
};

inline void RunSql(const wxString& path, std::initializer_list<const char*> statements)
{
    SQLite::Database db;
    ASSERT_EQ(SQLITE_OK, db.Open(path));
    for (const char* sql : statements)
        ASSERT_EQ(SQLITE_OK, db.Execute(sql)) << sql << ": " << db.GetErrorMessage();
}

// The rows of a query, each row its cells joined by "|".
inline std::vector<wxString> Rows(const wxString& path, const char* sql)
{
    SQLite::Database db;
    std::vector<wxString> rows;
    if (db.OpenReadOnly(path) != SQLITE_OK)
        return rows;
    SQLite::TablePtr t = db.Query(sql);
    for (int r = 0; t && r < t->GetRowCount(); ++r)
    {
        wxString row;
        for (int c = 0; c < t->GetColCount(); ++c)
            row += (c ? "|" : "") + t->GetCell(r, c);
        rows.push_back(row);
    }
    return rows;
}

class ModelFixture : public testing::Test
{
protected:
    ModelFixture()
    {
        m_experiment.m_Shell.m_PostMessage = [this](int m, std::intptr_t w, std::intptr_t l) {
            m_Messages.push_back({m, w, l, false});
        };
        m_experiment.m_Shell.m_SendMessage = [this](int m, std::intptr_t w, std::intptr_t l) {
            m_Messages.push_back({m, w, l, true});
        };
    }

    void TearDown() override
    {
        m_experiment.Document().SetModifiedFlag(false);
        m_experiment.Close(true);
    }

    // Opens the file with the working copy written to (the file itself when the setting is off).
    void Open()
    {
        ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
        ASSERT_TRUE(m_experiment.FinishWorkingCopy());
        ASSERT_TRUE(m_ui.Boxes().empty()) << m_ui.Boxes().front().text;
        m_Messages.clear();
    }

    wxString Working() const { return m_experiment.GetWorkingPath(); }
    std::vector<wxString> Query(const char* sql) const { return Rows(Working(), sql); }
    wxString Folder() const { return m_file.Dir().Path().string() + "/"; }

    // The kMsgRefreshPanes and kMsgStatus messages only.
    std::vector<tPostedMessage> Messages(int message) const
    {
        std::vector<tPostedMessage> found;
        for (const tPostedMessage& m : m_Messages)
            if (m.m_nMessage == message)
                found.push_back(m);
        return found;
    }

    testlib::UiRecorder m_ui;
    testlib::TempExperiment m_file{"mice.mvdb"};
    CExperiment m_experiment;
    std::vector<tPostedMessage> m_Messages;
};
