// The experiment's own settings kept in Infos, the planned tests and the zone display flags.
#include "experiment/Experiment.h"

#include "core/AppCore.h"
#include "experiment/SettingsRows.h"

#include "LangIds.h"

#include <ctime>

namespace
{

// A setting row written on its own connection to the working file.
bool WriteSetting(const wxString& name, const wxString& value)
{
    SQLite::Database db;
    return OpenExperimentDb(db, nullptr, false, false, false) && SetInfoValue(db, name, value);
}

// The local time of the day of now at the hour, minute and second; mktime settles the offset
// of that very instant, so days of 23 or 25 hours keep their own limits.
std::int64_t LocalTimeOfDay(std::int64_t now, int hour, int minute, int second)
{
    const std::time_t t = static_cast<std::time_t>(now);
    std::tm day{};
    localtime_r(&t, &day);
    day.tm_hour = hour;
    day.tm_min = minute;
    day.tm_sec = second;
    // Lets mktime work out daylight saving for the new hour. Keeping the flag of now would put
    // midnight an hour off on a day when the clocks change between the two.
    day.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&day));
}

// Keeps the list in ascending date order. The <= places a test after those of the same date: 20
// inserted into 10, 20, 30 goes between 20 and 30, so ties keep the order in which they arrive.
void InsertByDate(std::vector<const CInfosTest*>& list, const CInfosTest* test)
{
    auto it = list.begin();
    while (it != list.end() && (*it)->m_ForecastDateAcq <= test->m_ForecastDateAcq)
        ++it;
    list.insert(it, test);
}

} // namespace

// Returns false both when nothing changes and when the tests could not be measured again. The
// setting is stored only after that step succeeds, as "1|5|2" for method 1, distance 5 and unit 2.
bool CExperiment::SetSmoothing(int method, int minDistance, int unit)
{
    if (m_Smoothing == std::array<int, 3>{method, minDistance, unit})
        return false;
    const std::array<int, 3> previous = m_Smoothing;
    // Set before the callback runs, because the tests are measured again with the experiment's own
    // smoothing values.
    m_Smoothing = {method, minDistance, unit};
    if (m_Shell.m_RecomputeSmoothing && !m_Shell.m_RecomputeSmoothing())
    {
        // The tests keep the values measured with the former smoothing.
        m_Smoothing = previous;
        return false;
    }
    WriteSetting("Smooth", wxString::Format("%d|%d|%d", method, minDistance, unit));
    RefreshShownResults();
    return true;
}

// A shell without the callback is treated like a results page that is not showing.
void CExperiment::RefreshShownResults()
{
    if (!m_Shell.m_RefreshShownResults || !m_Shell.m_RefreshShownResults())
        SetResultsOutOfDate();
}

tChoiceList CExperiment::GetSmoothingChoices() const
{
    static const int kTexts[] = {IDS_NO_SMOOTHING, IDS_LOWESS_METHOD_STRONG, IDS_LOWESS_METHOD_LITE,
                                 IDS_MOVING_WEIGHTED_AVERAGE, IDS_MOVING_WEIGHTED_AVERAGE_SAVITSKY_GOLAY};
    tChoiceList list;
    for (int method = 0; method < 5; ++method)
    {
        list.m_Entries.push_back({LangString(kTexts[method]), method});
        if (method == m_Smoothing[0])
            list.m_Selection = method;
    }
    // A stored method outside 0 to 4 matches no entry, so the first one is selected.
    if (list.m_Selection < 0)
        list.m_Selection = 0;
    return list;
}

tChoiceList CExperiment::GetMinDistanceUnitChoices() const
{
    const CAppSettings& settings = AppCore().m_Settings;
    tChoiceList list;
    list.m_Entries = {{LangString(IDS_PIXEL_S), 0},
                      {settings.GetUnitText(CAppSettings::TXT_DIST_LABEL_MM), 1},
                      {settings.GetUnitText(CAppSettings::TXT_DIST_LABEL_CM), 2}};
    // A unit outside 0 to 2 falls back to entry 0, pixels.
    list.m_Selection = m_Smoothing[2] >= 0 && m_Smoothing[2] <= 2 ? m_Smoothing[2] : 0;
    return list;
}

// The member changes even if the row cannot be written; the result tells only whether it was
// stored.
bool CExperiment::SetRefreshResultAuto(bool bAuto)
{
    m_bRefreshResultAuto = bAuto;
    return WriteSetting("RefreshResultAuto", FormatRefreshResultAuto(bAuto));
}

bool CExperiment::SetReportsFont(bool bBold, bool bItalic, bool bSameInExports)
{
    m_ReportsFont = {bBold, bItalic, bSameInExports};
    return WriteSetting("ReportsFont", FormatReportsFont(bBold, bItalic, bSameInExports));
}

wxString CExperiment::FormatRefreshResultAuto(bool bAuto)
{
    return wxString::Format("%d", bAuto ? 1 : 0);
}

// The first of the four numbers is always 0. Bold without italic, also used in exports, gives
// "0|1|0|1".
wxString CExperiment::FormatReportsFont(bool bBold, bool bItalic, bool bSameInExports)
{
    return wxString::Format("%d|%d|%d|%d", 0, bBold ? 1 : 0, bItalic ? 1 : 0, bSameInExports ? 1 : 0);
}

// Sorts the tests still to be run into overdue, today and later by the local day of now. Both
// limits belong to today: a test at 23:59:59 is listed there, one a second later under m_Later.
// Excluded or analysed tests and those with forecast date 0 are left out. The lists hold plain
// pointers to records owned by m_Tests, valid only while those remain.
tScheduledTests CExperiment::GetScheduledTests(std::int64_t now) const
{
    const std::int64_t start = LocalTimeOfDay(now, 0, 0, 0);
    const std::int64_t end = LocalTimeOfDay(now, 23, 59, 59);
    tScheduledTests planned;
    for (const auto& [id, test] : m_Tests)
    {
        if (test->IsExcluded() || test->IsAnalysed() || test->m_ForecastDateAcq == 0)
            continue;
        const CVideoFile* video = test->m_Source >= 0 ? FindVideo(test->m_Source) : nullptr;
        // A video with an acquisition date means the test was already filmed, so it is no longer
        // planned. A test without a video, or with an undated one, still counts.
        if (video && video->m_DateAcq != 0)
            continue;
        const std::int64_t date = test->m_ForecastDateAcq;
        InsertByDate(date < start ? planned.m_Overdue
                     : date > end ? planned.m_Later
                                  : planned.m_Today,
                     test.get());
    }
    return planned;
}
