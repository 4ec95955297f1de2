#pragma once

// The check of the tests of an experiment: each test's video file exists and lies in the
// experiment's folder, its arena suits its protocol and video, and an analysed test reaches a
// minimum detection rate without a longer gap than allowed. The findings make a plain-text
// report. User-interface thread (it reads the experiment's maps).

#include <wx/string.h>

#include <vector>

class CInfosTest;
class CTestRecord;
class CTestViewContext;

struct tTestCheckRules
{
    bool m_bVideoExists = true;
    // Only with m_bVideoExists.
    bool m_bVideoInFolder = true;
    bool m_bArena = true;
    bool m_bRate = true;
    // Percent.
    int m_nMinRate = 90;
    int m_nMaxGapSeconds = 10;
};

// The share of the analysed frames counted as tracked, in percent, at most 100; 100 without
// analysed frames.
double DetectionRate(int trackedFrames, int analysedFrames);
// Frames from the analysis information's first to last sample, else from the track's first to
// last sample, else 0.
int CountCheckedFrames(const CTestRecord& test);
// The findings of one test, one line each. full: the test with its track when the rate is
// checked (loaded by the caller), null to skip that rule.
std::vector<wxString> CheckTest(const CTestViewContext& experiment, const CInfosTest& test,
                                const tTestCheckRules& rules, CTestRecord* full);
// The report's block of a test: its header, a "  - " line per finding and a blank line.
wxString FormatCheckedTest(const CTestViewContext& experiment, const CInfosTest& test,
                           const std::vector<wxString>& findings);
// The file lies in the folder, compared by whole path components after resolving "." and "..".
bool IsFileInFolder(const wxString& file, const wxString& folder);
