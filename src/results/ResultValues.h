#pragma once

// The values of one result definition for the tests of a protocol: one row per test, the column
// titles they share, the rows of the grid's group nodes, and the byte form in which each test's
// row is cached in ReportsData. A model is filled by one thread (the refresh worker while the
// user-interface thread waits) and read by the user-interface thread afterwards.

#include "core/Helpers.h"
#include "experiment/SettingsRows.h"
#include "protocol/ResultProperties.h"

#include <opencv2/core/mat.hpp>
#include <wx/string.h>

#include <cfloat>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class CChartView;
class CLstZones;
class CProtocol;

// The kinds of rows: a test's numbers or text, a test's picture, and the group rows the grid
// builds over animals and over choices of a user field.
enum class ResultRowKind : int
{
    Values = 1,
    AnimalGroup = 2,
    ChoiceGroup = 3,
    Image = 4
};

inline constexpr double kResultMinStart = DBL_MAX;
inline constexpr double kResultMaxStart = DBL_MIN;
// A value that is not there: an empty cell, left out of group averages and charts.
inline constexpr double kNoResultValue = -1.0;

// The first integer of every cached blob.
inline constexpr std::int32_t kReportDataMagic = 10001;

class CResultTest
{
public:
    // count values equal to value; rows of another kind than Values count their additions.
    CResultTest(ResultRowKind kind, int count, double value);
    explicit CResultTest(std::vector<double> values);
    // A picture row: extra is the heat map's largest time in ms, 0 otherwise.
    CResultTest(int extra, const cv::Mat& image);

    int GetCount() const { return static_cast<int>(m_Values.size()); }
    void UpdateMinMax(double value);
    void ResetMinMax();
    // Adds another row into this group row, value by value.
    void AddValues(const CResultTest& other);

    // The test, or the group's animal or field; -1 new.
    int m_Id = -1;
    ResultRowKind m_Kind = ResultRowKind::Values;
    wxString m_Caption;
    std::vector<double> m_Values;
    // Place among the chart's series; -1 none.
    int m_ChartOrder = -1;
    double m_Min = kResultMinStart;
    double m_Max = kResultMaxStart;
    COLORREF m_Color;
    // The zone sequence.
    wxString m_Text;
    int m_ImageExtra = 0;
    cv::Mat m_Image;
    // Group rows: how many values were added at each column. Empty for a test's row.
    std::vector<int> m_Counts;
};

using CResultTestArray = std::vector<std::unique_ptr<CResultTest>>;

struct CResultColumns
{
    // May hold a line break.
    wxString m_Title;
    COLORREF m_Color;
};

struct tResultsModel
{
    int m_IdProtocol = -1;
    // Shows the model; not owned.
    CChartView* m_pChart = nullptr;
    CResultProperties m_Definition;
    int m_FilterId = -1;
    std::vector<CResultColumns> m_Columns;
    CResultTestArray m_Rows;
    CResultTestArray m_GroupRows;
    // The colours of group rows by item key, shared by every report of the experiment.
    CNodeColorArray m_NodeColors;
};

// The cached form of a row; empty when nothing is to be stored (a row without values, an empty
// picture), in which case the cached row goes.
std::vector<std::uint8_t> SerializeResultValue(const CResultTest& row, int type);
// The row of a blob, given from its type field on (the blob without its magic). Null for a blob
// too short for its type or whose picture does not match its stored size, so that it is computed
// again; nothing is ever read past the end.
std::unique_ptr<CResultTest> ParseResultValue(int idTest, std::span<const std::uint8_t> bytes);
// The blob is a cached value of that result type.
bool IsCachedResultValue(std::span<const std::uint8_t> blob, int type);

// The zones a result's columns stand for, inside ones then outside ones, in layer order.
void CollectResultZones(const CLstZones& zones, const CResultProperties& definition,
                        std::vector<const CDrawObj*>& inside, std::vector<const CDrawObj*>& outside);
// Extends the columns as the row needs and appends it. protocol: the test's, null when missing.
void BuildResultColumnList(tResultsModel& model, const CProtocol* protocol, std::unique_ptr<CResultTest> row);
void BuildBehaviorColumnList(tResultsModel& model, const CProtocol* protocol,
                             std::unique_ptr<CResultTest> row);
// keep: only the group rows go.
void ClearResultsModel(tResultsModel& model, bool keep);
void DeleteResultTests(CResultTestArray& rows);

// The text of a cell of a test row; protocol: the model's, for zone names.
wxString GetResultCellText(const tResultsModel& model, int row, int column, const CProtocol* protocol);
// The zones visited in one period, from the "%d:%d;" items of a zone sequence.
wxString GetZoneListCellText(const wxString& text, int period, const CLstZones* zones);
// A value in the units the definition exports.
double ConvertResultValueForExport(const tResultsModel& model, double value);

// -1 when the model has no column yet.
int AddGroupResultRow(tResultsModel& model, const wxString& caption, ResultRowKind kind, int id);
// Sums become averages.
void FinishGroupResultRow(tResultsModel& model, int index);
