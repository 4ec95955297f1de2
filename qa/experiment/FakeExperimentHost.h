/*
 * Installs itself as the experiment file host when constructed and puts the earlier host back when
 * destroyed, so nested instances must go in the reverse order of their creation.
 */
#pragma once

#include "experiment/ExperimentDb.h"

#include <atomic>

// Stands for the open experiment while installed.
class FakeExperimentHost : public CExperimentFileHost
{
public:
    FakeExperimentHost(const wxString& experiment, const wxString& working)
        : m_experiment(experiment), m_working(working)
    {
        m_previous = SetExperimentFileHost(this);
    }
    ~FakeExperimentHost() override { SetExperimentFileHost(m_previous); }

    wxString GetExperimentPath() const override { return m_experiment; }
    wxString GetWorkingPath() const override { return m_working; }
    bool IsReadOnly() const override { return m_bReadOnly; }
    void SetModified() override { ++m_nModified; }
    wxString GetTempRecordingPath() const override { return m_recording; }

    bool m_bReadOnly = false;
    // Counts the SetModified calls; being atomic, it loses none when they come from several
    // threads.
    std::atomic<int> m_nModified{0};
    wxString m_recording;

private:
    wxString m_experiment;
    wxString m_working;
    CExperimentFileHost* m_previous = nullptr;
};
