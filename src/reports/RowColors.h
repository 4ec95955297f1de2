#pragma once

// The colours of the rows a results grid shows in its chart: a test keeps one colour in every
// report, stored with the test the first time it is shown; a group row keeps one by its item key,
// stored in the experiment's Colors table and shared by all its reports. A colour that cannot be
// stored stays in memory: the chart still shows it.

#include "core/Helpers.h"

#include <wx/string.h>

class CExperiment;
struct tResultsModel;

// Each takes the experiment file to store in; null: the open experiment's working file.
void ShowTestSerie(tResultsModel& model, CExperiment& experiment, int index, int gridRow, bool show,
                   const wxString* path = nullptr);
void ShowGroupSerie(tResultsModel& model, int index, int gridRow, const wxString& key, bool show,
                    const wxString* path = nullptr);
// White for a row without result row.
COLORREF GetRowColor(const tResultsModel& model, int index, bool testRow);
void SetResultNodeColor(tResultsModel& model, int index, const wxString& key, COLORREF colour,
                        const wxString* path = nullptr);
void AddNodeColor(tResultsModel& model, const wxString& key, COLORREF colour, bool store,
                  const wxString* path = nullptr);
