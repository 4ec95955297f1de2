/*
 * Writes the report grid, a tree of group and test rows, to a worksheet or to separated text. Both
 * ways walk the tree parent first and take their titles from ExportTitle, but the worksheet gets
 * typed numbers, dates and clock times where the text gets the grid's own cell texts. On the
 * sheet, the groups occupy leading columns whose number comes from GetExportGroupWidth, and the
 * remaining columns are shifted right by it. Results mode puts its titles once at the top;
 * otherwise each protocol gets its own header row. The row counter is passed by reference
 * throughout, because some rows move it by more than one.
 */
#include "reports/GridExport.h"

#include "reports/ReportGridModel.h"

#include "animals/Animal.h"
#include "animals/Field.h"
#include "core/AppCore.h"
#include "core/DisplayUnits.h"
#include "experiment/Experiment.h"
#include "experiment/ListColumns.h"
#include "experiment/TestNameTemplate.h"
#include "experiment/VideoFile.h"
#include "platform/TextExport.h"
#include "protocol/Protocol.h"
#include "results/ResultTypes.h"
#include "results/ResultValues.h"

#include "LangIds.h"

#include <algorithm>
#include <climits>
#include <optional>

using platform::WorkbookFormat;
using platform::WorksheetWriter;

namespace
{

// Indices that AddFormat returned for one workbook, so they mean nothing in another. 0 is passed
// where a cell needs no special format, and header stays 0 in results mode, which has no protocol
// header rows.
struct tFormats
{
    int percent = 0;
    int date = 0;
    int time = 0;
    int timeGroup = 0;
    int group = 0;
    int timeMs = 0;
    int timeMsGroup = 0;
    int header = 0;
};

tFormats MakeFormats(const CReportGridModel& grid, platform::WorkbookWriter& book)
{
    tFormats f;
    const auto& font = grid.m_Experiment.m_ReportsFont;
    // Group rows carry the report font only when the experiment asks for it in exports too.
    WorkbookFormat groupFont;
    if (font[2])
        groupFont.Bold(font[0]).Italic(font[1]);
    // Built-in formats 10 and 14 are the spreadsheet's own percentage with two decimals and its
    // short date.
    f.percent = book.AddFormat(WorkbookFormat().BuiltIn(10));
    f.date = book.AddFormat(WorkbookFormat().BuiltIn(14));
    // The brackets in [h] let the hours run past 24: 90000 seconds show as 25:00:00 instead of
    // 1:00:00.
    f.time = book.AddFormat(WorkbookFormat().Number("[h]:mm:ss"));
    f.timeGroup = book.AddFormat(WorkbookFormat(groupFont).Number("[h]:mm:ss"));
    f.group = book.AddFormat(groupFont);
    f.timeMs = book.AddFormat(WorkbookFormat().Number("[h]:mm:ss.000"));
    f.timeMsGroup = book.AddFormat(WorkbookFormat(groupFont).Number("[h]:mm:ss.000"));
    if (!grid.m_bResultsMode)
        f.header = book.AddFormat(WorkbookFormat().Bold().Fill(0xF0F0F0));
    return f;
}

// True when titles need a period line above a zone line. The sheet, the text and the header row
// count all ask here, so their layouts agree; the null test lets them call it in any mode.
bool HasSecondTitleRow(const CReportGridModel& grid)
{
    if (!grid.m_bResultsMode || grid.m_pResults == nullptr)
        return false;
    const CResultProperties& d = grid.m_pResults->m_Definition;
    return d.m_PeriodMode != 0 && d.m_Type != kResultZoneSequence;
}

// A grouping level is a field id, except for -2 (protocol) and -1 (animal). A field that is no
// longer found gives an empty title, so the level keeps its column.
wxString LevelTitle(const CReportGridModel& grid, int item)
{
    if (item == -2)
        return LangString(IDS_PROTOCOL);
    if (item == -1)
        return LangString(IDS_ANIMAL);
    const CField* field = grid.m_Experiment.FindField(item);
    return field != nullptr ? field->m_Name : wxString();
}

// The list may hold null entries, which are skipped. Null is returned when the protocol has no
// list, and callers then write no level titles.
const CTabStructProt* FindLevels(const CReportGridModel& grid, int idProtocol)
{
    for (const auto& entry : grid.m_GroupLists)
        if (entry && entry->m_IdProtocol == idProtocol)
            return entry.get();
    return nullptr;
}

// Stored distances are mm; a damaged unit gives centimetres.
double InUnit(double value, int unit)
{
    return MillimetresToStoredUnit(value, unit, LengthUnit::Centimetre);
}

// Cells of these test columns are bare numbers in an export (the workbook's percentages carry
// their sign in their format): the unit goes into the column's title.
wxString TitleWithUnit(int id, const wxString& title, bool text)
{
    const CAppSettings& settings = AppCore().m_Settings;
    const std::optional<TestColumn> column = TestColumnOf(id);
    // Only built-in test columns get a unit here; field, result and other columns keep their
    // title. The early return also comes before the traits are dereferenced.
    if (!column)
        return title;
    wxString unit;
    switch (BuiltInColumnTraits(id)->m_Unit)
    {
    case ColumnUnit::TotalDistance:
        unit = settings.TotalDistanceUnitLabel();
        break;
    case ColumnUnit::Speed:
        unit = settings.SpeedUnitLabel();
        break;
    case ColumnUnit::Accel:
        unit = settings.AccelUnitLabel();
        break;
    case ColumnUnit::Seconds:
        unit = LangString(IDS_UNIT_SECOND_SYMBOL);
        break;
    case ColumnUnit::Percent:
        // Only text titles take the sign, since the sheet's percentage format already shows it in
        // each cell.
        if (text)
            unit = "%";
        break;
    case ColumnUnit::None:
    case ColumnUnit::Position:
        break;
    }
    return unit.empty() || title.empty() ? title : FormatLang(IDS_TITLE_UNIT_FMT, title, unit);
}

wxString ExportTitle(const CReportGridModel& grid, const tGridExport& state, std::size_t j, bool text)
{
    // j counts displayed columns. A column without a stored title gets an empty one, to which
    // TitleWithUnit adds no unit.
    const wxString title = j < state.m_Titles.size() ? state.m_Titles[j] : wxString();
    return j < grid.m_DisplayedColumns.size() ? TitleWithUnit(grid.m_DisplayedColumns[j], title, text)
                                              : title;
}

// Writes one grid to one sheet. With G group columns, results mode puts column j at G + j;
// otherwise column 0 belongs to the protocol, the groups follow, tests stand at G + 1 and column j
// at G + 1 + j. The grid, state and sheet are held by reference and must outlive the writer, and
// constructing it already adds the formats to the book.
class CGridSheetWriter
{
public:
    CGridSheetWriter(const CReportGridModel& grid, const tGridExport& state, platform::WorkbookWriter& book,
                     WorksheetWriter& sheet)
        : m_Grid(grid), m_State(state), m_Sheet(sheet), m_Formats(MakeFormats(grid, book)),
          m_G(GetExportGroupWidth(grid)), m_Results(grid.m_bResultsMode && grid.m_pResults != nullptr)
    {
    }

    // row comes in as the first row to use and leaves as the next free one, so a caller can go on
    // writing below the grid.
    void Run(int& row)
    {
        if (m_Results)
            WriteTitleRows(row);
        for (const auto& root : m_Grid.m_Roots)
            WriteRowTree(*root, row);
    }

private:
    wxString Title(std::size_t j) const { return ExportTitle(m_Grid, m_State, j, false); }
    int Displayed() const { return static_cast<int>(m_Grid.m_DisplayedColumns.size()); }

    void WriteTitleRows(int& row)
    {
        const bool second = HasSecondTitleRow(m_Grid);
        const bool sequence = m_Grid.m_pResults->m_Definition.m_Type == kResultZoneSequence;
        if (second)
        {
            m_Sheet.WriteText(row, 0, LangString(IDS_PERIOD), 0);
            m_Sheet.WriteText(row + 1, 0, LangString(IDS_ZONES), 0);
        }
        else
            m_Sheet.WriteText(row, 0, LangString(sequence ? IDS_PERIOD : IDS_ZONES), 0);
        // The group columns have no title of their own; empty texts fill them so that the title
        // band has no gaps. With G = 0 nothing is filled and the titles start in column 1.
        for (int c = 1; c <= m_G; ++c)
        {
            m_Sheet.WriteText(row, c, wxString(), 0);
            if (second)
                m_Sheet.WriteText(row + 1, c, wxString(), 0);
        }
        for (int j = 1; j < Displayed(); ++j)
        {
            const wxString title = Title(std::size_t(j));
            // A title of a two-row header holds the period, a line feed and the zone. The part
            // before the first feed goes to the upper row and the rest to the lower one.
            const int feed = title.Find('\n');
            if (feed == wxNOT_FOUND)
                m_Sheet.WriteText(row, m_G + j, title, 0);
            else
            {
                m_Sheet.WriteText(row, m_G + j, title.Left(std::size_t(feed)), 0);
                m_Sheet.WriteText(row + 1, m_G + j, title.Mid(std::size_t(feed) + 1), 0);
            }
        }
        row += second ? 2 : 1;
    }

    // Needs a results model, so it is called in results mode only. The test title stands at G even
    // when this protocol has fewer levels than the widest one, because the value columns start
    // right after it.
    void WriteGroupNamesRow(int row)
    {
        if (const CTabStructProt* levels = FindLevels(m_Grid, m_Grid.m_pResults->m_IdProtocol))
            for (std::size_t i = 0; i < levels->m_Items.size(); ++i)
                m_Sheet.WriteText(row, int(i), LevelTitle(m_Grid, levels->m_Items[i]), 0);
        m_Sheet.WriteText(row, m_G, LangString(IDS_TEST), 0);
    }

    void WriteProtocolHeaderRow(int row, const CReportRow& protocol)
    {
        const int h = m_Formats.header;
        m_Sheet.WriteText(row, 0, LangString(IDS_PROTOCOL), h);
        int levels = 0;
        if (const CTabStructProt* list = FindLevels(m_Grid, protocol.m_Value.m_nId))
        {
            levels = static_cast<int>(list->m_Items.size());
            for (int i = 0; i < levels; ++i)
                m_Sheet.WriteText(row, i + 1, LevelTitle(m_Grid, list->m_Items[std::size_t(i)]), h);
        }
        // The band is as wide for every protocol.
        for (int c = levels + 1; c <= m_G; ++c)
            m_Sheet.WriteText(row, c, wxString(), h);
        m_Sheet.WriteText(row, m_G + 1, LangString(IDS_TEST), h);
        for (int j = 1; j < Displayed(); ++j)
            m_Sheet.WriteText(row, m_G + 1 + j, Title(std::size_t(j)), h);
    }

    // Writes a row, then its children. n is shared by the whole recursion, since WriteRow may step
    // back for a root or forward for a protocol header.
    void WriteRowTree(const CReportRow& row, int& n)
    {
        WriteRow(row, n);
        ++n;
        for (const auto& child : row.m_Children)
            WriteRowTree(*child, n);
    }

    // Places one row's cells and corrects n where the row takes no line or needs a header.
    // WriteRowTree adds one afterwards, so n -= 1 here means that the root uses no line.
    void WriteRow(const CReportRow& t, int& n)
    {
        if (m_Grid.IsRootItem(&t))
        {
            if (m_Results)
            {
                if (m_G >= 1)
                    WriteGroupNamesRow(n);
                else
                    n -= 1;
            }
            // The first protocol's header row lands on the export's first row. A tree without
            // protocol groups starts there with its first row instead of writing above it.
            else if (t.HasChildren() && t.m_Children.front()->m_Value.m_Kind == RowKind::Protocol)
                n -= 2;
            else
                n -= 1;
            return;
        }
        if (!m_Results && t.m_Value.m_Kind == RowKind::Protocol)
        {
            // This first step leaves an empty line between the previous protocol's rows and the
            // next header; for the first protocol it only undoes the root's extra step back.
            n += 1;
            WriteProtocolHeaderRow(n, t);
            n += 1;
        }
        // Null for group rows, for which WriteCell then writes only the title and the result
        // values.
        const CInfosTest* test = t.IsTest() ? m_Grid.GetRowTest(&t) : nullptr;
        for (int j = 0; j < Displayed(); ++j)
        {
            const int id = m_Grid.m_DisplayedColumns[std::size_t(j)];
            int column;
            if (j == 0)
                column = std::max(0, t.m_nLevel - 2);
            else
                column = m_Results ? m_G + j : m_G + 1 + j;
            // Outside results mode a test's title goes under the test heading whatever its depth,
            // so tests of shallow and deep groups line up.
            if (id == 0 && !m_Results && t.IsTest())
                column = m_G + 1;
            WriteCell(t, test, id, n, column);
        }
    }

    void WriteTime(int row, int column, double seconds, bool group)
    {
        // Spreadsheets count time in days: 5400 seconds become 0.0625, shown as 1:30:00.
        m_Sheet.WriteNumber(row, column, seconds / 86400.0, group ? m_Formats.timeGroup : m_Formats.time);
    }

    void WriteDate(int row, int column, std::int64_t date)
    {
        // A date of 0 means none is set; the cell stays empty instead of showing a date that was
        // never entered.
        if (date != 0)
            m_Sheet.WriteNumber(row, column, platform::WorkbookLocalDate(date), m_Formats.date);
    }

    // Chooses the content by column id: the title, results from 1000, built-in test columns,
    // fields from 100 to 299, then the columns of m_pColumns. The order matters, because result
    // ids would also pass the last test, for 300 and above. Lookups that find nothing leave the
    // cell empty.
    void WriteCell(const CReportRow& t, const CInfosTest* test, int id, int row, int column)
    {
        const CExperiment& exp = m_Grid.m_Experiment;
        const CAppSettings& settings = AppCore().m_Settings;
        // Comes before the test for a null test, so group rows get their name too, in the group
        // format.
        if (id == ColumnId(TestColumn::Title))
        {
            m_Sheet.WriteText(row, column, t.m_Value.GetText(exp), test != nullptr ? 0 : m_Formats.group);
            return;
        }
        if (id >= 1000)
        {
            WriteResultCell(t, id - 1000, row, column);
            return;
        }
        if (test == nullptr)
            return;
        using C = TestColumn;
        if (const std::optional<TestColumn> builtIn = TestColumnOf(id))
        {
            switch (*builtIn)
            {
            case C::Id:
                m_Sheet.WriteNumber(row, column, test->m_Id, 0);
                return;
            case C::DateAcq:
                if (const CVideoFile* video = test->GetVideo(exp))
                    WriteDate(row, column, video->m_DateAcq);
                return;
            case C::Status:
                m_Sheet.WriteText(row, column, GetTestStatusText(test->GetStatus(exp, true)), 0);
                return;
            case C::Animal:
                if (const CAnimal* animal = exp.FindAnimal(test->m_IdAnimal))
                    m_Sheet.WriteText(row, column, animal->m_Name, 0);
                return;
            case C::Protocol:
                if (const CProtocol* protocol = exp.FindProtocol(test->m_IdProtocol))
                    m_Sheet.WriteText(row, column, protocol->m_Name, 0);
                return;
            case C::Duration:
                WriteTime(row, column, test->m_Duration, false);
                return;
            case C::Distance:
                // Distances, speeds and accelerations are converted to the unit of the settings
                // and written as bare numbers; TitleWithUnit names the same kind of unit in the
                // heading, so the two must be changed together.
                m_Sheet.WriteNumber(row, column, InUnit(test->m_Distance, settings.GetDistUnit(true)), 0);
                return;
            case C::AverageSpeed:
                m_Sheet.WriteNumber(row, column, InUnit(test->m_AverageSpeed, settings.GetSpeedUnit()), 0);
                return;
            case C::MaxSpeed:
                m_Sheet.WriteNumber(row, column, InUnit(test->m_MaxSpeed, settings.GetSpeedUnit()), 0);
                return;
            case C::MaxAccel:
                m_Sheet.WriteNumber(row, column, InUnit(test->m_MaxAccel, settings.GetAccelUnit()), 0);
                return;
            case C::MaxRawSpeed:
                m_Sheet.WriteNumber(row, column, InUnit(test->m_MaxRawSpeed, settings.GetSpeedUnit()), 0);
                return;
            case C::DateAnalyse:
                WriteDate(row, column, test->m_DateAnalyse);
                return;
            case C::ForecastDate:
                WriteDate(row, column, test->m_ForecastDateAcq);
                return;
            case C::Comment:
                m_Sheet.WriteText(row, column, test->m_Comment, 0);
                return;
            case C::ActiveTime:
                WriteTime(row, column, test->GetActiveSeconds(), false);
                return;
            case C::ActivityRatio:
                // The percentage format multiplies by 100 for display, so the ratio is written
                // unscaled: 0.25 reads as 25.00%.
                m_Sheet.WriteNumber(row, column, test->GetActivityRatio(), m_Formats.percent);
                return;
            case C::InactiveTime:
                WriteTime(row, column, test->m_Inactive, false);
                return;
            case C::InactivityRatio:
                m_Sheet.WriteNumber(row, column, test->GetInactivityRatio(), m_Formats.percent);
                return;
            case C::Arena:
                m_Sheet.WriteText(row, column, test->GetArenaName(exp), 0);
                return;
            case C::VideoSource:
                m_Sheet.WriteText(row, column, m_Grid.GetCellText(&t, id, false), 0);
                return;
            case C::TrackedRatio:
            case C::LongestGap:
            {
                const double ratio = test->GetTrackedRatio();
                // Both columns depend on a finished analysis with frames. Without one the cell
                // stays empty, so it cannot be mistaken for a measured 0.
                if (!test->IsAnalysed() || test->GetAnalysedFrameCount() <= 0 || ratio < 0)
                    return;
                // The ratio is capped at 1 to show at most 100%. The gap is stored in milliseconds
                // and written in seconds: 1500 becomes 1.5.
                if (*builtIn == C::TrackedRatio)
                    m_Sheet.WriteNumber(row, column, std::min(1.0, ratio), m_Formats.percent);
                else
                    m_Sheet.WriteNumber(row, column, test->m_InfosAnalyse.m_nMaxGapMs / 1000.0, 0);
                return;
            }
            // Written above.
            case C::Title:
                break;
            }
        }
        // Field columns carry the field id plus 100, so column 107 is field 7. FindField is asked
        // again on each cell, and a field or content that is not found leaves the cell empty.
        if (id >= 100 && id < 300)
        {
            const CField* field = exp.FindField(id - 100);
            const tFieldContent* value =
                field != nullptr ? test->FindFieldContent(exp, field->m_Id) : nullptr;
            if (value == nullptr)
                return;
            // The field's type decides the cell's type: 0 is text, 1 a number that formulas can
            // use, 2 and 3 a choice written as its text.
            switch (field->m_Type)
            {
            case 0:
                m_Sheet.WriteText(row, column, value->m_Text, 0);
                break;
            case 1:
                m_Sheet.WriteNumber(row, column, value->m_dValue, 0);
                break;
            case 2:
            case 3:
                m_Sheet.WriteText(row, column,
                                  field->GetChoiceText(value->m_IdChoice, false, MakeZoneNameLookup(exp)), 0);
                break;
            default:
                break;
            }
            return;
        }
        if (id >= 300 && m_Grid.m_pColumns != nullptr && m_Grid.m_pColumns->HasColumn(id))
            m_Sheet.WriteText(row, column, m_Grid.m_pColumns->GetColumnText(id, *test), 0);
    }

    // Writes column c of the results for a test or a group. m_nResultRow indexes m_Rows for a test
    // but m_GroupRows for a group, so the kind of row must be settled before the index is used.
    void WriteResultCell(const CReportRow& t, int c, int row, int column)
    {
        const tResultsModel* model = m_Grid.m_pResults;
        if (model == nullptr)
            return;
        const CResultProperties& d = model->m_Definition;
        const bool group = !t.IsTest();
        const int index = t.m_Value.m_nResultRow;
        // Sequence results are written as text, not numbers, and a group has no cell here.
        if (d.m_Type == kResultZoneSequence)
        {
            if (!group)
                m_Sheet.WriteText(row, column,
                                  GetResultCellText(*model, index, c,
                                                    m_Grid.m_Experiment.FindProtocol(model->m_IdProtocol)),
                                  0);
            return;
        }
        // A test whose row or column is outside the model keeps this 0 and writes it, whereas a
        // group without an average returns and leaves its cell empty.
        double v = 0;
        if (!group)
        {
            if (index >= 0 && std::size_t(index) < model->m_Rows.size() &&
                c < model->m_Rows[std::size_t(index)]->GetCount())
                v = model->m_Rows[std::size_t(index)]->m_Values[std::size_t(c)];
        }
        else
        {
            if (!d.m_ShowGroupAverages || index < 0 || std::size_t(index) >= model->m_GroupRows.size() ||
                c >= model->m_GroupRows[std::size_t(index)]->GetCount())
                return;
            v = model->m_GroupRows[std::size_t(index)]->m_Values[std::size_t(c)];
        }
        // A negative value stands for no result. The test must precede the conversion and the
        // division into days, which expect a real value.
        if (v < 0)
            return;
        if (v != 0)
            v = ConvertResultValueForExport(*model, v);
        const int time = group ? m_Formats.timeGroup : m_Formats.time;
        const int timeMs = group ? m_Formats.timeMsGroup : m_Formats.timeMs;
        const int plain = group ? m_Formats.group : 0;
        // -1 means that no clock format applies. 0 cannot serve for this, since it is a format
        // index in its own right.
        int format = -1;
        if (IsDurationValue(d))
        {
            // Per surface, the clock formats with milliseconds are clock times of the scaled value too.
            const bool perSurface =
                d.m_Measure == kMeasurePerSurface && GetResultValueKind(d.m_Type) != ResultValueKind::Latency;
            if (const auto code = TimeFormatOf(d.m_TimeFormat))
            {
                // This t hides the row parameter of the same name; what is needed of the row was
                // read into group and index before.
                const tTimeFormatTraits& t = Traits(*code);
                // Plain clock formats get whole seconds and the HmsMs style gets milliseconds, per
                // area only if the measure is per surface. Other time formats stay at -1 and are
                // written as plain numbers.
                if (*code == TimeFormat::Hms)
                    format = time;
                else if (t.m_Style == ClockStyle::HmsMs && (!t.m_PerArea || perSurface))
                    format = timeMs;
            }
        }
        // A clock format needs days, so 43200 seconds become 0.5 and show as 12:00:00; a plain
        // number must not be divided.
        if (format >= 0)
            m_Sheet.WriteNumber(row, column, v / 86400.0, format);
        else
            m_Sheet.WriteNumber(row, column, v, plain);
    }

    const CReportGridModel& m_Grid;
    const tGridExport& m_State;
    WorksheetWriter& m_Sheet;
    tFormats m_Formats;
    int m_G;
    bool m_Results;
};

// Adds one line per row, parent first. Each field, the last one included, is followed by the
// separator, just as in the title lines, so the columns match. The root gives only a caption, and
// groups are not indented.
void AppendRowLines(const CReportGridModel& grid, const CReportRow& row, wxUniChar separator, wxString& text)
{
    if (grid.IsRootItem(&row))
        text << LangString(IDS_ANIMALS_TESTS) << "\n";
    else
    {
        for (int id : grid.m_DisplayedColumns)
            text << platform::QuoteTextField(grid.GetCellText(&row, id, false), separator) << separator;
        text << "\n";
    }
    for (const auto& child : row.m_Children)
        AppendRowLines(grid, *child, separator, text);
}

} // namespace

// The widest grouping sets the width for all protocols, so their value columns line up: lists of
// one and three levels give 3. Null entries are skipped, and without lists the width is 0.
int GetExportGroupWidth(const CReportGridModel& grid)
{
    std::size_t widest = 0;
    for (const auto& entry : grid.m_GroupLists)
        if (entry)
            widest = std::max(widest, entry->m_Items.size());
    return static_cast<int>(widest);
}

// For results mode this repeats what WriteTitleRows and the root's group names row take up: period
// and zone titles with grouping make 3 rows. A change to either layout must be made here too.
int GetExportHeaderRowCount(const CReportGridModel& grid)
{
    return (HasSecondTitleRow(grid) ? 2 : 1) + (GetExportGroupWidth(grid) >= 1 ? 1 : 0);
}

void ExportGridToWorkbook(const CReportGridModel& grid, const tGridExport& state,
                          platform::WorkbookWriter& book, WorksheetWriter& sheet, int& row)
{
    CGridSheetWriter(grid, state, book, sheet).Run(row);
}

// Builds the title line or lines, then the rows. Group levels get no columns of their own here, so
// the fields follow the displayed columns one to one.
wxString ExportGridToText(const CReportGridModel& grid, const tGridExport& state, wxUniChar separator)
{
    const bool results = grid.m_bResultsMode && grid.m_pResults != nullptr;
    const bool second = HasSecondTitleRow(grid);
    // Quoting gets the separator as well, since a cell that contains it would otherwise split into
    // two fields.
    auto field = [separator](const wxString& cell)
    { return platform::QuoteTextField(cell, separator) + separator; };
    wxString line1;
    wxString line2;
    const std::size_t columns = grid.m_DisplayedColumns.size();
    for (std::size_t j = 0; j < columns; ++j)
    {
        const wxString title = ExportTitle(grid, state, j, true);
        // The first column holds the row names, so results mode gives it the period and zone
        // captions instead of the grid's title.
        if (j == 0)
        {
            if (!results)
                line1 << field(title);
            else if (second)
            {
                line1 << field(LangString(IDS_PERIOD));
                line2 << field(LangString(IDS_ZONES));
            }
            else
                line1 << field(LangString(
                    grid.m_pResults->m_Definition.m_Type == kResultZoneSequence ? IDS_PERIOD : IDS_ZONES));
            continue;
        }
        const int feed = title.Find('\n');
        if (results && second)
        {
            // A title on one line leaves its cell of the second line empty, so the columns stay aligned.
            line1 << field(feed == wxNOT_FOUND ? title : title.Left(std::size_t(feed)));
            line2 << field(feed == wxNOT_FOUND ? wxString() : title.Mid(std::size_t(feed) + 1));
        }
        else
        {
            wxString one = title;
            // With a single title line, a line feed within a title would break the row, so it
            // becomes a space.
            one.Replace("\n", " ");
            line1 << field(one);
        }
    }
    wxString text = line1 + "\n";
    // line2 is filled only in the two-line case; adding it otherwise would put an empty line
    // between titles and rows.
    if (second)
        text << line2 << "\n";
    for (const auto& root : grid.m_Roots)
        AppendRowLines(grid, *root, separator, text);
    return text;
}
