// The block every list or table export starts with: which program made the file and when, from
// which experiment, and how many tests it holds in each state.

#include "experiment/Experiment.h"

#include "core/AppCore.h"
#include "experiment/VideoFile.h"
#include "platform/Version.h"

#include "LangIds.h"

#include <wx/datetime.h>

namespace
{

// Excluded, analysed, acquired and pending split the tests without overlap, so those four always
// add up to m_nTests.
struct tHeaderCounts
{
    int m_nTests = 0;
    int m_nAnalysed = 0;
    int m_nAcquired = 0;
    int m_nPending = 0;
    int m_nExcluded = 0;
};

// A clock reading that is not valid leaves the date part empty, and the line still names the
// program and its version.
wxString CreatedByLine()
{
    const platform::ProgramVersion version = platform::GetProgramVersion();
    const wxString program = FormatLang(IDS_MORVENA_VERSION, version.major, version.minor, version.patch);
    const wxDateTime now = wxDateTime::Now();
    return FormatLang(IDS_CREATED_BY_ON, program,
                      now.IsValid() ? FormatDateTime(now.GetTicks(), true) : wxString());
}

// The states are tried in a fixed order and the first that fits takes the test. A test that is
// both excluded and analysed counts as excluded alone, and one whose video has an acquisition date
// counts as acquired only while it has no analysis.
tHeaderCounts CountTests(const CExperiment& experiment)
{
    tHeaderCounts counts;
    for (const auto& [id, test] : experiment.Tests())
    {
        ++counts.m_nTests;
        if (test->IsExcluded())
            ++counts.m_nExcluded;
        else if (test->IsAnalysed())
            ++counts.m_nAnalysed;
        else if (const CVideoFile* video = experiment.FindVideo(test->m_Source);
                 video && video->m_DateAcq != 0)
            ++counts.m_nAcquired;
        else
            ++counts.m_nPending;
    }
    return counts;
}

} // namespace

// Without a sheet nothing is written and row stays put; the caller just learns the height of the
// block. With a sheet, row moves on by 2 + 1 + 2 + 5 = 10: starting at 0, the program line is on
// row 0, the name on 2, the file on 3, the counts on 5 to 9, and row ends at 10.
int CExperiment::WriteExportHeaderXls(CExportSheet* sheet, int& row) const
{
    if (sheet == nullptr)
        return kExportHeaderRows;
    const tHeaderCounts counts = CountTests(*this);
    sheet->WriteText(row, 0, CreatedByLine());
    row += 2;
    sheet->WriteText(row, 0, LangString(IDS_EXPERIMENT_LABEL));
    sheet->WriteText(row, 1, GetName());
    ++row;
    sheet->WriteText(row, 0, LangString(IDS_FILE));
    sheet->WriteText(row, 1, GetExperimentPath());
    row += 2;
    // The order of these pairs is the order of the rows, and GetExportHeaderText follows the same
    // one.
    const std::pair<int, int> lines[] = {{IDS_NUMBER_OF_TESTS, counts.m_nTests},
                                         {IDS_NUMBER_OF_TESTS_ANALYSED, counts.m_nAnalysed},
                                         {IDS_NUMBER_OF_TESTS_ACQUIRED, counts.m_nAcquired},
                                         {IDS_NUMBER_OF_PENDING_TESTS, counts.m_nPending},
                                         {IDS_NUMBER_OF_TESTS_EXCLUDED, counts.m_nExcluded}};
    for (const auto& [label, count] : lines)
    {
        sheet->WriteText(row, 0, LangString(label));
        sheet->WriteNumber(row, 1, count);
        ++row;
    }
    return kExportHeaderRows;
}

// Appends to text without clearing it, and ends with an empty line that sets the block apart from
// what the caller adds next.
void CExperiment::GetExportHeaderText(wxString& text) const
{
    const tHeaderCounts counts = CountTests(*this);
    text << CreatedByLine() << "\n\n";
    text << wxString::Format("%s %s\n", LangString(IDS_EXPERIMENT_LABEL), GetName());
    text << wxString::Format("%s %s\n", LangString(IDS_FILE), GetExperimentPath());
    text << wxString::Format("%s %d\n", LangString(IDS_NUMBER_OF_TESTS), counts.m_nTests);
    text << wxString::Format("%s %d\n", LangString(IDS_NUMBER_OF_TESTS_ANALYSED), counts.m_nAnalysed);
    text << wxString::Format("%s %d\n", LangString(IDS_NUMBER_OF_TESTS_ACQUIRED), counts.m_nAcquired);
    text << wxString::Format("%s %d\n", LangString(IDS_NUMBER_OF_PENDING_TESTS), counts.m_nPending);
    text << wxString::Format("%s %d\n\n", LangString(IDS_NUMBER_OF_TESTS_EXCLUDED), counts.m_nExcluded);
}
