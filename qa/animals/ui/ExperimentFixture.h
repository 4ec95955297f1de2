#pragma once

#include "db/SQLite.h"
#include "experiment/Experiment.h"
#include "experiment/ModelFixture.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"

#include "AnimalsUiFixture.h"

#include <sqlite3.h>

#include <initializer_list>
#include <vector>

// An experiment file opened in a CExperiment, for the windows that write to it: protocols 3
// "Open field" (arenas "Left", "Right") and 4 "Maze"; a number field 5 "Weight" (g), a list field 6
// "Sex" (Male 20, Female 21), a text field 8 "Origin", a test field 7; animals 1 "Rex" (test 9) and
// 2 "Ada".
class ExperimentUiTest : public AnimalsUiTest
{
protected:
    void SetUp() override
    {
        AnimalsUiTest::SetUp();
        m_experiment.m_Shell.m_PostMessage = [this](int m, std::intptr_t w, std::intptr_t l) {
            m_Posted.push_back({m, int(w), int(l)});
        };
        ASSERT_TRUE(testlib::ExecuteSql(
            m_file.Path(),
            {"insert into Protocols(Id, Name, SecArenas) values (3, 'Open field', '2|Main "
             "arena|2|Left;0;0;10;10|Right;0;0;10;10|'), "
             "(4, 'Maze', '')",
             "insert into Fields(Id, Name, Type, Category, IdProtocol, Unit, Ordre) values (5, 'Weight', 1, "
             "0, -1, 'g', 0), "
             "(6, 'Sex', 2, 0, -1, '', 1), (7, 'Dose', 0, 1, 3, '', 2), (8, 'Origin', 0, 0, -1, '', 3)",
             "insert into Choices(Id, IdField, Name, Ordre) values (20, 6, 'Male', 0), (21, 6, 'Female', 1)",
             "insert into Animals(Id, Name, Notes, AnimalSize) values (1, 'Rex', 'calm', 'Exp'), (2, 'Ada', "
             "'', "
             "'0|1|2|20|50|30|70')",
             "insert into Tests(Id, Title, IdAnimal, IdProtocol) values (9, 'first', 1, 3)"}));
        ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
        ASSERT_TRUE(m_experiment.FinishWorkingCopy());
        m_ui.Clear();
    }
    void TearDown() override
    {
        m_experiment.Document().SetModifiedFlag(false);
        m_experiment.Close(true);
        AnimalsUiTest::TearDown();
    }

    // The rows of a query on the working file, each row's cells joined by "|".
    std::vector<wxString> Query(const char* sql) const { return ::Rows(m_experiment.GetWorkingPath(), sql); }
    std::vector<wxString> BoxTexts() const
    {
        std::vector<wxString> texts;
        for (const auto& box : m_ui.Boxes())
            texts.push_back(box.text);
        return texts;
    }

    struct Posted
    {
        int message;
        int wParam;
        int lParam;
        bool operator==(const Posted&) const = default;
    };

    testlib::UiRecorder m_ui;
    testlib::TempExperiment m_file{"mice.mvdb"};
    CExperiment m_experiment;
    std::vector<Posted> m_Posted;
};
