/*
 * Picks the colour of a row put into the chart and records it, so that the same test or group gets
 * it again. A show call finds the row, takes its known colour or draws a random one, sets colour
 * and order on the row and only then passes it to the chart. Known colours sit in memory, in the
 * experiment's tests and in the model's node colours, where -1 means not chosen yet; memory is
 * updated before the file.
 */
#include "reports/RowColors.h"

#include "db/SQLite.h"
#include "db/Transaction.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentDb.h"
#include "experiment/SettingsRows.h"
#include "reports/ChartView.h"
#include "results/ResultValues.h"

namespace
{

bool InRange(const CResultTestArray& rows, int index)
{
    return index >= 0 && index < static_cast<int>(rows.size());
}

// The row of rows to show as a series; nullptr when there is none at the index, or when it is to
// be hidden, which it is then, from the chart.
CResultTest* RowToShow(const tResultsModel& model, const CResultTestArray& rows, int index, bool show)
{
    if (!InRange(rows, index))
        return nullptr;
    CResultTest* row = rows[static_cast<std::size_t>(index)].get();
    if (show)
        return row;
    if (model.m_pChart)
        model.m_pChart->RemoveSerie(row);
    return nullptr;
}

// Does nothing when the database cannot be opened; the callers have already put the colour in
// memory.
void StoreNodeColor(const wxString& key, COLORREF colour, const wxString* path)
{
    SQLite::Database db;
    if (OpenExperimentDb(db, path, false, true, false))
        SaveColor(db, key, colour);
}

} // namespace

void ShowTestSerie(tResultsModel& model, CExperiment& experiment, int index, int gridRow, bool show,
                   const wxString* path)
{
    CResultTest* shown = RowToShow(model, model.m_Rows, index, show);
    if (!shown)
        return;
    CResultTest& row = *shown;
    // Used as it is, and stored nowhere, for a row whose test the experiment does not hold.
    COLORREF colour = GetRandomColor();
    auto it = experiment.Tests().find(row.m_Id);
    if (it != experiment.Tests().end())
    {
        CInfosTest& test = *it->second;
        if (test.m_Color == static_cast<COLORREF>(-1))
        {
            // Set before the file is opened, so later shows reuse this colour even if it could not
            // be stored.
            test.m_Color = colour;
            SQLite::Database db;
            if (OpenExperimentDb(db, path, false, true, false))
            {
                SQLite::Transaction write(db);
                db.Execute("update Tests set Color=? where Id=?",
                           {static_cast<long long>(colour), static_cast<long long>(test.m_Id)});
                CommitExperimentWrite(write);
            }
        }
        colour = test.m_Color;
    }
    row.m_Color = colour;
    row.m_ChartOrder = gridRow;
    if (model.m_pChart)
        model.m_pChart->AddSerie(&row);
}

void ShowGroupSerie(tResultsModel& model, int index, int gridRow, const wxString& key, bool show,
                    const wxString* path)
{
    CResultTest* shown = RowToShow(model, model.m_GroupRows, index, show);
    if (!shown)
        return;
    CResultTest& row = *shown;
    row.m_ChartOrder = gridRow;
    const tNodeColor* found = nullptr;
    for (const auto& node : model.m_NodeColors)
        if (node->m_Ref == key)
        {
            found = node.get();
            break;
        }
    if (found && found->m_Color != static_cast<COLORREF>(-1))
    {
        row.m_Color = found->m_Color;
    }
    else
    {
        row.m_Color = GetRandomColor();
        AddNodeColor(model, key, row.m_Color, true, path);
    }
    if (model.m_pChart)
        model.m_pChart->AddSerie(&row);
}

COLORREF GetRowColor(const tResultsModel& model, int index, bool testRow)
{
    const CResultTestArray& rows = testRow ? model.m_Rows : model.m_GroupRows;
    return InRange(rows, index) ? rows[static_cast<std::size_t>(index)]->m_Color : 0xFFFFFF;
}

void SetResultNodeColor(tResultsModel& model, int index, const wxString& key, COLORREF colour,
                        const wxString* path)
{
    if (!InRange(model.m_GroupRows, index))
        return;
    // The row changes first, then the shared entry for its key: an existing one is overwritten in
    // place, so that the key needs no second entry. The chart is not called from here.
    model.m_GroupRows[static_cast<std::size_t>(index)]->m_Color = colour;
    for (const auto& node : model.m_NodeColors)
    {
        if (node->m_Ref == key)
        {
            node->m_Color = colour;
            StoreNodeColor(key, colour, path);
            return;
        }
    }
    AddNodeColor(model, key, colour, true, path);
}

// Appends without looking for the key, so callers search first; a second entry would stay hidden
// behind the first in their lookups.
void AddNodeColor(tResultsModel& model, const wxString& key, COLORREF colour, bool store,
                  const wxString* path)
{
    auto node = std::make_unique<tNodeColor>();
    node->m_Ref = key;
    node->m_Color = colour;
    model.m_NodeColors.push_back(std::move(node));
    if (store)
        StoreNodeColor(key, colour, path);
}
