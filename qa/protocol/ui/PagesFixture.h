#pragma once

// An open experiment for the editor's pages: stored protocols, fields, analysed tests, and the
// boxes the pages show.

#include "AnalysedTestRow.h"
#include "experiment/Experiment.h"
#include "experiment/ProtocolRows.h"
#include "protocol/ui/DlgProtocol.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <memory>

class EditorPages : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
        ASSERT_TRUE(m_experiment.FinishWorkingCopy());
        m_ui.Clear();
    }
    void TearDown() override
    {
        m_experiment.Document().SetModifiedFlag(false);
        m_experiment.Close(true);
    }

    // A stored protocol on a 640 x 480 picture; edit sets it up before it is written.
    template <class F> int StoreProtocol(const wxString& name, F&& edit)
    {
        CProtocol protocol;
        protocol.m_Name = name;
        protocol.m_Zones.m_Width = 640;
        protocol.m_Zones.m_Height = 480;
        edit(protocol);
        SQLite::Database db;
        EXPECT_TRUE(OpenExperimentDb(db, nullptr, false, false, false));
        EXPECT_TRUE(WriteProtocol(db, protocol, false));
        m_experiment.Protocols().Put(protocol);
        return protocol.m_Id;
    }
    int StoreProtocol(const wxString& name)
    {
        return StoreProtocol(name, [](CProtocol&) {});
    }
    // A field of the experiment's list (not written to the file).
    CField& AddField(int id, const wxString& name, int type, int category, int idProtocol)
    {
        auto field = std::make_unique<CField>();
        field->m_Id = id;
        field->m_Name = name;
        field->m_Type = type;
        field->m_Category = category;
        field->m_IdProtocol = idProtocol;
        m_experiment.Fields().Add(std::move(field));
        return *m_experiment.Fields().back();
    }
    std::unique_ptr<CDlgProtocol> OpenEditor(int idProtocol)
    {
        auto dialog = std::make_unique<CDlgProtocol>(nullptr, m_experiment, idProtocol);
        dialog->Show();
        return dialog;
    }
    std::vector<wxString> BoxTexts() const
    {
        std::vector<wxString> texts;
        for (const auto& box : m_ui.Boxes())
            texts.push_back(box.text);
        return texts;
    }

    testlib::UiRecorder m_ui;
    testlib::TempExperiment m_file{"pages.mvdb"};
    CExperiment m_experiment;
};
