/*
 * Writes the scored occurrences of chosen behaviours either as workbook sheets or as one separated
 * text. Both builders find the test's protocol first, then each id's behaviour in it, and skip an
 * id the protocol does not hold. They share the column titles, so the cells of a row must keep the
 * same order in both. ExportBehaviors passes the two builders to RunListExport as callbacks.
 */
#include "reports/BehaviorExport.h"

#include "reports/ExportFile.h"

#include "core/AppCore.h"
#include "core/Helpers.h"
#include "core/ShownNumbers.h"
#include "experiment/Experiment.h"
#include "experiment/TestRecord.h"
#include "platform/TextExport.h"
#include "platform/UiServices.h"
#include "protocol/Behavior.h"
#include "protocol/Protocol.h"
#include "protocol/RecBehavior.h"

#include "LangIds.h"

#include <algorithm>

namespace
{

// Null without a test, for a test with a negative id, or when the experiment does not find the
// protocol. A non-null result therefore proves that test is not null, and both builders rely on
// that before they use it.
const CProtocol* FindTestProtocol(const CExperiment& experiment, const CTestRecord* test)
{
    return test != nullptr && test->m_Id >= 0 ? experiment.FindProtocol(test->m_IdProtocol) : nullptr;
}

// Null entries in the list are stepped over, and the first behaviour wins if two share an id.
const CBehavior* FindBehavior(const CProtocol& protocol, int id)
{
    for (const auto& behavior : protocol.m_Behaviors.m_Items)
        if (behavior && behavior->m_Id == id)
            return behavior.get();
    return nullptr;
}

// The first title is empty because that column holds the running number.
std::vector<wxString> ColumnTitles()
{
    return {wxString(), LangString(IDS_PERIOD_START), LangString(IDS_PERIOD_END),
            LangString(IDS_MEASURE_DURATION)};
}

void WriteBehaviorSheet(const CExperiment& experiment, const CTestRecord& test, const CBehavior& behavior,
                        int durationFormat, platform::WorksheetWriter& sheet)
{
    int row = 0;
    row = experiment.WriteExportHeaderXls(&sheet, row) + 1;
    test.WriteExportHeaderXls(experiment, sheet, row);
    row += 2;
    sheet.WriteText(row, 0, LangString(IDS_BEHAVIOR_LABEL), 0);
    sheet.WriteText(row, 1, behavior.m_Name, 0);
    row += 2;
    const std::vector<wxString> titles = ColumnTitles();
    for (int c = 0; c < 4; ++c)
        sheet.WriteText(row, c, titles[std::size_t(c)], 0);
    ++row;
    // A behaviour without a list still gets its sheet, with the headers and titles but no rows.
    if (const CListRecBehavior* list = FindRecBehavior(test.m_RecBehaviors, behavior.m_Id))
    {
        int number = 1;
        for (const tRecBehavior& occurrence : list->GetOccurrences())
        {
            sheet.WriteNumber(row, 0, number++, 0);
            // Spreadsheet times are fractions of a day, hence the division by the milliseconds in
            // a day: 61234 ms becomes about 0.000709 and shows as 0:01:01.234.
            sheet.WriteNumber(row, 1, occurrence.m_Start / 86400000.0, durationFormat);
            sheet.WriteNumber(row, 2, occurrence.m_End / 86400000.0, durationFormat);
            // The difference is taken as an unsigned 32-bit number, as in the text export, so both
            // give the same duration.
            sheet.WriteNumber(row, 3, std::uint32_t(occurrence.m_End - occurrence.m_Start) / 86400000.0,
                              durationFormat);
            ++row;
        }
    }
    // The program's line and the test's title would make their columns far too wide.
    const int last = std::max(3, sheet.LastColumn());
    // last is at least 3, so the duration column is fitted whatever the sheet reports.
    sheet.AutoFitColumns(0, last, {{0, 0}, {3, 1}});
    // Room for the times' milliseconds.
    for (int c = last - 1; c <= last; ++c)
        if (std::optional<double> width = sheet.ColumnWidth(c))
            sheet.SetColumnWidth(c, *width + 2);
}

} // namespace

bool WriteBehaviorWorkbook(const CExperiment& experiment, const CTestRecord* test,
                           const std::vector<int>& ids, platform::WorkbookWriter& book)
{
    const CProtocol* protocol = FindTestProtocol(experiment, test);
    if (protocol == nullptr)
        return false;
    // One format serves all the sheets. The brackets let the hours run past a day: 25 hours read
    // 25:00:00.000 and not 1:00:00.000.
    const int duration = book.AddFormat(platform::WorkbookFormat().Number("[h]:mm:ss.000"));
    for (int id : ids)
        if (const CBehavior* behavior = FindBehavior(*protocol, id))
            WriteBehaviorSheet(experiment, *test, *behavior, duration, book.AddSheet(behavior->m_Name));
    // True says that the protocol was found, even if no id matched and no sheet was added.
    return true;
}

wxString BehaviorExportText(const CExperiment& experiment, const CTestRecord* test,
                            const std::vector<int>& ids, wxUniChar separator)
{
    const CExportNumbers numbers;
    wxString text;
    experiment.GetExportHeaderText(text);
    const CProtocol* protocol = FindTestProtocol(experiment, test);
    if (protocol == nullptr)
        return text;
    test->WriteExportHeaderText(experiment, text);
    for (int id : ids)
    {
        const CBehavior* behavior = FindBehavior(*protocol, id);
        if (behavior == nullptr)
            continue;
        text << wxString::Format("\n%s %s\n\n", LangString(IDS_BEHAVIOR_LABEL), behavior->m_Name);
        for (const wxString& title : ColumnTitles())
            text << platform::QuoteTextField(title, separator) << separator;
        text << "\n";
        const CListRecBehavior* list = FindRecBehavior(test->m_RecBehaviors, id);
        // The titles are already written, so a behaviour without occurrences shows as an empty
        // table.
        if (list == nullptr)
            continue;
        int number = 1;
        for (const tRecBehavior& occurrence : list->GetOccurrences())
        {
            text << wxString::Format("%d", number++) << separator << FormatMsTime(occurrence.m_Start)
                 << separator << FormatMsTime(occurrence.m_End) << separator
                 << FormatMsTime(std::uint32_t(occurrence.m_End - occurrence.m_Start)) << separator << "\n";
        }
    }
    return text;
}

// The callbacks capture the arguments by reference, so they must not be kept and called after this
// function has returned.
bool ExportBehaviors(const CExperiment& experiment, const CTestRecord* test, const std::vector<int>& ids,
                     IExportHost& host)
{
    return RunListExport(
        experiment.GetFolder(),
        [&](wxUniChar separator) { return BehaviorExportText(experiment, test, ids, separator); },
        [&](platform::WorkbookWriter& book) { return WriteBehaviorWorkbook(experiment, test, ids, book); },
        host);
}
