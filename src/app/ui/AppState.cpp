#include "app/ui/AppState.h"

#include "experiment/Experiment.h"

bool CAppState::IsExperimentOpen() const
{
    return m_pExperiment ? m_pExperiment->IsOpen() : !m_strExperimentPath.empty();
}

bool CAppState::IsExperimentLoading() const
{
    return m_pExperiment ? m_pExperiment->IsLoading() : m_bExperimentLoading;
}

bool CAppState::IsExperimentReadOnly() const
{
    return m_pExperiment ? m_pExperiment->IsReadOnly() : m_bExperimentReadOnly;
}

bool CAppState::HasCurrentTest() const
{
    // Only -1 means none, whichever source the id comes from; 0 is a test.
    return (m_pExperiment ? m_pExperiment->CurrentTest().Record().m_Id : m_nCurrentTestId) != -1;
}

bool CAppState::HasCurrentVideo() const
{
    return (m_pExperiment ? m_pExperiment->CurrentVideo().Record().m_Id : m_nCurrentVideoId) != -1;
}
