/*
 * Gives tests an open temporary experiment with two synthetic videos, and helpers that drive the
 * protocol editor through its own controls. SetUp writes the videos, opens the experiment and then
 * starts recording pane refreshes; message boxes are recorded by m_ui. A test either walks a new
 * protocol through the first pages or stores a finished one and opens it by id. What the editor
 * did is then read back from the recorded boxes, the refreshes or the database's working copy.
 */
#pragma once
// A protocol editor's experiment: two videos of 640 x 480 and 1280 x 720 in its folder, and what
// the editor tells the main window.
#include "AnalysedTestRow.h"
#include "controls/MyEdit.h"
#include "controls/ReadOnlyCB.h"
#include "core/AppMessages.h"
#include "experiment/Experiment.h"
#include "experiment/ProtocolRows.h"
#include "protocol/ui/DlgProtocol.h"
#include "protocol/ui/ViewSrc.h"
#include "testlib/SyntheticVideo.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "zones/DrawRect.h"
#include "zones/ui/ViewArena.h"
#include "zones/ui/ViewZones.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <memory>
#include <vector>

class ProtocolEditor : public testing::Test
{
protected:
    void SetUp() override
    {
        m_video640 = WriteVideo("v640.avi", 640, 480);
        m_video720 = WriteVideo("v1280.avi", 1280, 720);
        ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
        ASSERT_TRUE(m_experiment.FinishWorkingCopy());
        // Takes the place of the main window: pane refreshes are kept in order of arrival as their
        // two parameters, other messages are dropped. The lambda holds this, so it is good for as
        // long as the fixture lives.
        m_experiment.m_Shell.m_PostMessage = [this](int message, std::intptr_t wParam, std::intptr_t lParam)
        {
            if (message == kMsgRefreshPanes)
                m_refreshes.push_back({int(wParam), int(lParam)});
        };
        // Forgets what opening the experiment may have reported, so a test starts with an empty
        // record.
        m_ui.Clear();
    }
    void TearDown() override
    {
        // The flag is cleared before the close, so the experiment counts as unmodified whatever
        // the test changed.
        m_experiment.Document().SetModifiedFlag(false);
        m_experiment.Close(true);
    }

    // Writes the video into the temporary experiment's own folder and returns its full path, the
    // form in which the source page and the zones' source take it.
    wxString WriteVideo(const char* name, int width, int height)
    {
        const std::filesystem::path path = m_file.Dir().Path() / name;
        testlib::SyntheticVideo(testlib::CompactSpec(width, height, 4))
            .Write(path, testlib::VideoFormat::MjpgAvi);
        return wxString::FromUTF8(path.string());
    }

    // The event is handled before this returns, without the pointer or the event loop, and climbs
    // from the button to its parents as a real click's would. The dialog must have a control with
    // this id, since the result of FindWindow is used directly.
    static void Click(CDlgProtocol& dialog, int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(dialog.FindWindow(id));
        dialog.FindWindow(id)->ProcessWindowEvent(click);
    }
    static void SetName(CDlgProtocol& dialog, const wxString& name)
    {
        // ChangeValue sends no text event, so handlers that wait for typing do not run; the name
        // is simply there when the page is read.
        dialog.GetParamsPage()->GetNameEdit()->ChangeValue(name);
    }
    // The cast is to a reference, so a window of another kind throws std::bad_cast instead of
    // giving a null pointer.
    static CViewZones& ZonesPage(CDlgProtocol& dialog)
    {
        return *dynamic_cast<CViewArena&>(*dialog.GetArenaPage()->GetWindow()).GetZonesPage();
    }
    // The ruler's length typed as a user does, in millimetres.
    static void TypeRulerLength(CDlgProtocol& dialog, int millimetres)
    {
        CViewZones& zones = ZonesPage(dialog);
        // The unit is set first, so that when SetValue sends its text event the number is already
        // read as millimetres.
        zones.GetRulerUnitList()->SetSelection(1);
        zones.GetRulerEdit()->SetValue(wxString::Format("%d", millimetres));
    }
    std::vector<wxString> BoxTexts() const
    {
        std::vector<wxString> texts;
        for (const auto& box : m_ui.Boxes())
            texts.push_back(box.text);
        return texts;
    }
    // A new protocol walked to its arenas page with a name and the 640 x 480 video.
    std::unique_ptr<CDlgProtocol> WalkNewProtocol(const wxString& name)
    {
        // The id -1 opens the editor on a new protocol. The first OK leaves the name page and the
        // second the source page; the check on the current page shows that both steps were
        // accepted.
        auto dialog = std::make_unique<CDlgProtocol>(nullptr, m_experiment, -1);
        dialog->Show();
        SetName(*dialog, name);
        Click(*dialog, IDOK);
        dialog->GetSourcePage()->GetFileRadio()->SetValue(true);
        EXPECT_TRUE(dialog->GetSourcePage()->ChooseFile(m_video640));
        Click(*dialog, IDOK);
        EXPECT_EQ(CDlgProtocol::kPageArenas, dialog->GetCurrentPage());
        TypeRulerLength(*dialog, 500);
        // Drops the boxes shown on the way here, so a test sees just those it causes itself.
        m_ui.Clear();
        return dialog;
    }
    // A stored protocol with an arena at (100, 80)-(540, 400) on the 640 x 480 video.
    int StoreProtocol(const wxString& name, const wxString& diagram = wxString())
    {
        CProtocol protocol;
        protocol.m_Name = name;
        // Without a diagram the protocol keeps the flow it was constructed with.
        if (!diagram.empty())
            protocol.BuildEventsActionsFromFlow(diagram);
        protocol.m_Zones.m_Width = 640;
        protocol.m_Zones.m_Height = 480;
        protocol.m_Zones.SetSource(false, m_video640, m_experiment.GetFolder());
        // As the editor leaves every protocol it saved: with its ruler.
        protocol.m_Zones.SetImageSize(640, 480, true, false);
        protocol.m_Zones.SetRuler(100, 1);
        auto arena = std::make_unique<CDrawRect>(CRect{100, 80, 540, 400});
        arena->SetArena(true);
        protocol.m_Zones.AddZone(std::move(arena));
        SQLite::Database db;
        EXPECT_TRUE(OpenExperimentDb(db, nullptr, false, false, false));
        // The protocol goes to the database and then to the experiment's list in memory, so that
        // the editor and a query on the file find the same one.
        EXPECT_TRUE(WriteProtocol(db, protocol, false));
        m_experiment.Protocols().Put(protocol);
        return protocol.m_Id;
    }
    // The first row's value of the query's only column, named as.
    wxString StoredText(const char* sql)
    {
        // The query must name its column V, as in "SELECT Name AS V FROM ...". A database that
        // can't be opened gives "?" and a query without rows gives "-", so the two failures can be
        // told apart in a test's output.
        SQLite::Database db;
        if (db.OpenReadOnly(m_experiment.GetWorkingPath()) != SQLITE_OK)
            return "?";
        SQLite::TablePtr row = db.Query(sql);
        return row.MoveFirst() ? row->GetString("V") : wxString("-");
    }

    testlib::UiRecorder m_ui;
    // Declared before the experiment and therefore destroyed after it: the temporary folder
    // outlives the object that has files open in it.
    testlib::TempExperiment m_file{"exp.mvdb"};
    CExperiment m_experiment;
    wxString m_video640;
    wxString m_video720;
    std::vector<std::pair<int, int>> m_refreshes;
};
