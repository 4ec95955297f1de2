#pragma once

#include <wx/string.h>

// The run states of the program and what the windows need to know of the open experiment.
// The application object is one (it derives from this); window tests make their own.
// User-interface thread only.
struct CAppState
{
    // Non-zero while an analysis runs.
    int m_nAnalysisState = 0;
    // Non-zero while recording.
    int m_nRecordingState = 0;
    // Non-zero while the current-test or current-video pane is in one of its editing modes.
    int m_nEditState = 0;

    // Stand-ins for the experiment object's state until it exists: its file (empty when none is
    // open), its loading and read-only flags, and the ids of the current test and video (-1: none).
    wxString m_strExperimentPath;
    bool m_bExperimentLoading = false;
    bool m_bExperimentReadOnly = false;
    int m_nCurrentTestId = -1;
    int m_nCurrentVideoId = -1;

    bool IsBusy() const { return m_nAnalysisState != 0 || m_nRecordingState != 0 || m_nEditState != 0; }
    bool IsExperimentOpen() const { return !m_strExperimentPath.empty(); }
    // Most commands need an experiment that is open and has finished loading.
    bool IsExperimentAvailable() const { return IsExperimentOpen() && !m_bExperimentLoading; }
    bool HasCurrentTest() const { return m_nCurrentTestId != -1; }
    bool HasCurrentVideo() const { return m_nCurrentVideoId != -1; }
};
