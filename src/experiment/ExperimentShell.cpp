/*
 * Passes messages and wait cursor changes to the shell's callbacks, skipping those left empty.
 */
#include "experiment/ExperimentShell.h"

void PostToMain(const tExperimentShell& shell, int message, std::intptr_t wParam, std::intptr_t lParam)
{
    if (shell.m_PostMessage)
        shell.m_PostMessage(message, wParam, lParam);
}

void SendToMain(const tExperimentShell& shell, int message, std::intptr_t wParam, std::intptr_t lParam)
{
    if (shell.m_SendMessage)
        shell.m_SendMessage(message, wParam, lParam);
    else
        PostToMain(shell, message, wParam, lParam);
}

// Keeps a reference, so the shell must outlive this object.
CShellWait::CShellWait(const tExperimentShell& shell) : m_shell(shell)
{
    if (m_shell.m_WaitCursor)
        m_shell.m_WaitCursor(true);
}

// Runs on early returns too, which keeps the cursor calls paired.
CShellWait::~CShellWait()
{
    if (m_shell.m_WaitCursor)
        m_shell.m_WaitCursor(false);
}
