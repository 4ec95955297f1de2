/*
 * Builds an experiment and a grid model over it, then turns the grid's row tree into short strings
 * and id lists that a test can compare. SetUp fills in protocols, fields and animals but no tests;
 * a test case adds those with AddTest before it calls Build. Build regroups the rows and dumps the
 * first root, while FindTestRow and TestOrder read the displayed rows as they stand afterwards.
 */
#pragma once

// The report grid's tests share this small experiment in memory.

#include "reports/ReportGridModel.h"

#include "animals/Animal.h"
#include "experiment/Experiment.h"
#include "experiment/VideoFile.h"
#include "protocol/Protocol.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// A small experiment in memory: two protocols, three animals, an animal field "Sex" (choices
// listed female then male, with ids the other way round) and a test field "Dose" of protocol 3.
class GridFixture : public testing::Test
{
protected:
    static constexpr int kSex = 12;
    static constexpr int kMale = 1;
    static constexpr int kFemale = 2;
    static constexpr int kDose = 15;
    static constexpr int kLow = 5;
    // Listed after kLow but with a smaller id, so sorting by id and keeping the listed order give
    // different results.
    static constexpr int kHigh = 4;
    static constexpr int kWeight = 20;

    void SetUp() override
    {
        AddProtocol(3, "Open field");
        AddProtocol(4, "Maze");
        AddChoiceField(kSex, "Sex", kFieldOfAnimals, -1, {{kFemale, "female"}, {kMale, "male"}});
        AddChoiceField(kDose, "Dose", kFieldOfTests, 3, {{kLow, "low"}, {kHigh, "high"}});
        // Built by hand because AddChoiceField fixes the type to a choice. m_IdProtocol keeps the
        // default of CField.
        auto weight = std::make_unique<CField>();
        weight->m_Id = kWeight;
        weight->m_Name = "Weight";
        weight->m_Type = kFieldNumeric;
        weight->m_Category = kFieldOfTests;
        m_Exp.Fields().Add(std::move(weight));
        AddAnimal(1, "Rex", kMale);
        AddAnimal(2, "Ada", kFemale);
        // A negative sex leaves the field unset, so Zoe has no value for Sex.
        AddAnimal(3, "Zoe", -1);
    }

    void AddProtocol(int id, const char* name)
    {
        auto p = std::make_unique<CProtocol>();
        p->m_Id = id;
        p->m_Name = name;
        m_Exp.Protocols().Add(std::move(p));
    }

    void AddChoiceField(int id, const char* name, int category, int idProtocol,
                        std::vector<std::pair<int, const char*>> choices)
    {
        auto field = std::make_unique<CField>();
        field->m_Id = id;
        field->m_Name = name;
        field->m_Type = kFieldChoice;
        field->m_Category = category;
        field->m_IdProtocol = idProtocol;
        // m_Choices keeps the order of the argument: for Sex that is id 2, then id 1.
        for (const auto& [choiceId, text] : choices)
        {
            auto choice = std::make_unique<tChoices>();
            choice->m_Id = choiceId;
            choice->m_Name = text;
            field->m_Choices.push_back(std::move(choice));
        }
        m_Exp.Fields().Add(std::move(field));
    }

    void AddAnimal(int id, const char* name, int sex)
    {
        auto animal = std::make_unique<CAnimal>();
        animal->m_Id = id;
        animal->m_Name = name;
        if (sex >= 0)
            animal->SetFieldChoice(kSex, sex);
        m_Exp.Animals().Add(std::move(animal));
    }

    CInfosTest& AddTest(int id, const char* title, int idProtocol, int idAnimal)
    {
        auto test = std::make_unique<CInfosTest>();
        test->m_Id = id;
        test->m_Title = title;
        test->m_IdProtocol = idProtocol;
        test->m_IdAnimal = idAnimal;
        // Taken before the move, which empties the pointer but leaves the object at its address,
        // so the caller can go on changing the test.
        CInfosTest& ref = *test;
        m_Exp.Tests().Put(id, std::move(test));
        return ref;
    }

    // Gives the test a video acquired at that time (0: a video without a date).
    void SetVideo(CInfosTest& test, std::int64_t acquired)
    {
        auto video = std::make_unique<CVideoFile>();
        video->m_Id = 100 + test.m_Id;
        video->m_DateAcq = acquired;
        // The link from test to video: test 2 points to video 102. It is set before the move
        // below, after which the pointer is null.
        test.m_Source = video->m_Id;
        m_Exp.Videos().Put(std::move(video));
    }

    static void Analyse(CInfosTest& test) { test.m_DateAnalyse = 1700000000; }

    // "text[children,...]" of the rows as the list shows them, collapsed rows without children.
    std::string Dump(const CReportRow& row) const
    {
        std::string out = m_Grid.GetCellText(&row, 0, false).utf8_string();
        // Recurses into the children: A holding B and C, with D under C, gives A[B,C[D]], and
        // A[B,C] once C is collapsed.
        if (row.HasChildren() && !row.m_bCollapsed)
        {
            out += "[";
            for (std::size_t i = 0; i < row.m_Children.size(); ++i)
                out += (i ? "," : "") + Dump(*row.m_Children[i]);
            out += "]";
        }
        return out;
    }
    std::string Build(int idProtocol = kAllProtocols, const wxString& include = "",
                      const wxString& exclude = "")
    {
        // Old rows go first, so one case can build again with another grouping or filter.
        m_Grid.DeleteAllRows();
        m_nCount = m_Grid.BuildGroupTree(idProtocol, include, exclude);
        return m_Grid.m_Roots.empty() ? std::string() : Dump(*m_Grid.m_Roots.front());
    }
    CReportRow* FindTestRow(int id) const
    {
        // A test that is not displayed gives null even if the experiment holds it. IsTest is
        // checked first so that a group row's id is not taken for a test id.
        for (CReportRow* row : m_Grid.m_DisplayedRows)
            if (row->IsTest() && row->m_Value.m_nId == id)
                return row;
        return nullptr;
    }
    std::vector<int> TestOrder() const
    {
        std::vector<int> ids;
        for (CReportRow* row : m_Grid.m_DisplayedRows)
            if (row->IsTest())
                ids.push_back(row->m_Value.m_nId);
        return ids;
    }

    // Must stay above m_Grid: members are initialised in declaration order, and the grid is
    // constructed from the experiment.
    CExperiment m_Exp;
    CReportGridModel m_Grid{m_Exp};
    int m_nCount = 0;
};
