/*
 * Checks a test against the chosen rules and lays the findings out as report text. CheckTest
 * derives the test's status once, then applies the video, arena and detection-rate rules in that
 * order, each adding its lines to one list. FormatCheckedTest takes that list and puts the test's
 * title and animal above it. The rate rule needs the loaded track and refreshes its gap statistics
 * before reading them, so it changes the record passed as full.
 */
#include "experiment/TestCheck.h"

#include "animals/Animal.h"
#include "core/AppCore.h"
#include "experiment/ExperimentDocument.h"
#include "experiment/TestRecord.h"
#include "experiment/TestViewContext.h"

#include <wx/filename.h>

#include <algorithm>
#include <cmath>

double DetectionRate(int trackedFrames, int analysedFrames)
{
    if (analysedFrames <= 0)
        return 100.0;
    // The cap matters when more frames are counted as tracked than the range holds: 105 of 100
    // gives 100, not 105.
    return std::min(100.0, trackedFrames * 100.0 / analysedFrames);
}

int CountCheckedFrames(const CTestRecord& test)
{
    const int first = test.m_InfosAnalyse.m_first[0];
    const int last = test.m_InfosAnalyse.m_last[0];
    // Both ends are included, so 10 to 109 is 100 frames. A range whose ends coincide is not used,
    // and the track decides instead.
    if (first >= 0 && last > first)
        return last - first + 1;
    const int count = test.m_Track.GetPointCount();
    if (count > 0)
        return test.m_Track.GetPointAt(count - 1)->NumFrame - test.m_Track.GetPointAt(0)->NumFrame + 1;
    return 0;
}

bool IsFileInFolder(const wxString& file, const wxString& folder)
{
    if (file.empty() || folder.empty())
        return false;
    wxFileName dir = wxFileName::DirName(folder);
    dir.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    wxFileName name(file);
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    const wxArrayString outer = dir.GetDirs();
    const wxArrayString inner = name.GetDirs();
    if (inner.size() < outer.size())
        return false;
    // For the folder /data/exp the components are data and exp: /data/exp/videos/a.avi matches
    // both, while /data/exp2/a.avi fails at the second, where a plain text prefix would have
    // matched.
    for (std::size_t i = 0; i < outer.size(); ++i)
        if (outer[i] != inner[i])
            return false;
    return true;
}

std::vector<wxString> CheckTest(const CTestViewContext& experiment, const CInfosTest& test,
                                const tTestCheckRules& rules, CTestRecord* full)
{
    std::vector<wxString> findings;
    const TestStatus state = test.GetStatus(experiment, true);
    if (rules.m_bVideoExists)
    {
        if ((state == TestStatus::Acquired || state == TestStatus::Analysed) &&
            !test.VideoFileExists(experiment))
            findings.push_back(LangString(911));
        // Every video named by its path is checked, whether its file is there or not.
        const wxString path = test.GetVideoFilePath(experiment, false, false).Strip(wxString::both);
        if (rules.m_bVideoInFolder && !path.empty() &&
            !IsFileInFolder(path, experiment.Document().GetFolder()))
            findings.push_back(LangString(918));
    }
    if (rules.m_bArena)
    {
        wxString warning;
        if (!test.CheckArenaAssignment(experiment, warning))
        {
            warning.Replace("\r\n", "\n");
            // The null escape character turns off wxSplit's escaping, so a backslash in the
            // warning is kept. Line ends are made uniform first, or each finding would keep a
            // trailing carriage return.
            for (const wxString& line : wxSplit(warning, '\n', '\0'))
                if (!line.empty())
                    findings.push_back(line);
        }
    }
    if (rules.m_bRate && state == TestStatus::Analysed && full)
    {
        full->UpdateGapStatistics();
        const double rate = DetectionRate(full->m_Track.m_nGapLostFrames, CountCheckedFrames(*full));
        const unsigned gap = static_cast<unsigned>(full->m_Track.m_nMaxGapMs);
        // A negative limit counts as 0, so the conversion to unsigned cannot turn it into a huge
        // one.
        const unsigned maxGap = static_cast<unsigned>(std::max(0, rules.m_nMaxGapSeconds)) * 1000u;
        if (gap > maxGap || rules.m_nMinRate > rate)
        {
            // Shown cut to a tenth, so that a rate below the minimum never reads as the minimum.
            const double shown = std::floor(rate * 10.0 + 1e-9) / 10.0;
            // The gap is shown in seconds rounded to the nearest: 10,400 ms reads 10 and 10,600 ms
            // reads 11, although the rule compared milliseconds.
            findings.push_back(FormatLang(912, shown, int((gap + 500) / 1000)));
        }
    }
    return findings;
}

wxString FormatCheckedTest(const CTestViewContext& experiment, const CInfosTest& test,
                           const std::vector<wxString>& findings)
{
    wxString title = test.m_Title.empty() ? experiment.FormatTestTitle(test) : test.m_Title;
    const CAnimal* animal = experiment.FindAnimal(test.m_IdAnimal);
    const wxString name = animal ? animal->m_Name : wxString::Format("<%s>", LangString(643));
    // The report's line ends are "\r\n" whatever the language text holds.
    wxString text = FormatLang(909, title, name);
    // A backslash followed by the letter r is removed first. Reducing to bare line feeds before
    // expanding them keeps existing "\r\n" pairs from becoming "\r\r\n".
    text.Replace("\\r", wxString());
    text.Replace("\r\n", "\n");
    text.Replace("\n", "\r\n");
    text << "\r\n";
    for (const wxString& finding : findings)
        text << "  - " << finding << "\r\n";
    return text << "\r\n";
}
