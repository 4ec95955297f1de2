#pragma once

#include <wx/string.h>

class CExperiment;

// The run states of the program and what the windows need to know of the open experiment.
// The application object is one (it derives from this and points it at its experiment); window
// tests make their own and leave the experiment null. User-interface thread only.
struct CAppState
{
    // Non-zero while an analysis runs.
    int m_nAnalysisState = 0;
    // Non-zero while recording.
    int m_nRecordingState = 0;
    // Non-zero while the current-test or current-video pane is in one of its editing modes.
    int m_nEditState = 0;

    // The experiment the queries answer from; not owned. Null: they answer from the stand-ins.
    CExperiment* m_pExperiment = nullptr;

    // Stand-ins for tests without an experiment object: its file (empty when none is open), its
    // loading and read-only flags, and the ids of the current test and video (-1: none).
    wxString m_strExperimentPath;
    bool m_bExperimentLoading = false;
    bool m_bExperimentReadOnly = false;
    int m_nCurrentTestId = -1;
    int m_nCurrentVideoId = -1;

    bool IsBusy() const { return m_nAnalysisState != 0 || m_nRecordingState != 0 || m_nEditState != 0; }
    bool IsExperimentOpen() const;
    bool IsExperimentLoading() const;
    bool IsExperimentReadOnly() const;
    // Most commands need an experiment that is open and has finished loading.
    bool IsExperimentAvailable() const { return IsExperimentOpen() && !IsExperimentLoading(); }
    bool HasCurrentTest() const;
    bool HasCurrentVideo() const;
};
