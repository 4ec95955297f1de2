/*
 * Shows how far an upgrade has come while it occupies the user-interface thread. SetRange makes
 * the window at its first call and restarts the count at later ones; Step and SetText do nothing
 * while there is no window. SetRange and SetText pump paint events themselves, whereas Step only
 * moves the gauge.
 */
#include "app/ui/UpgradeProgress.h"

#include "controls/DlgProgress.h"
#include "core/AppCore.h"

#include "LangIds.h"

#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>

CUpgradeProgressWindow::~CUpgradeProgressWindow()
{
    Close();
}

void CUpgradeProgressWindow::SetRange(int count)
{
    m_nRange = count;
    m_nDone = 0;
    if (!m_pWindow)
    {
        m_pWindow = new CDlgProgress(m_pParent, LangString(IDS_UPGRADE_IN_PROGRESS));
        // Nothing can stop an upgrade half way: its transaction is all or nothing anyway.
        m_pWindow->GetCancel()->Hide();
        m_pWindow->Layout();
        m_pWindow->SetStatusText(LangString(IDS_UPGRADE_PLEASE_WAIT));
        m_pWindow->Show();
        ++m_nWindowsMade;
    }
    // The gauge gets a range of at least 1. With a count of 0, Step leaves it at 0, since m_nDone
    // already equals m_nRange.
    m_pWindow->GetProgress()->SetRange(count > 0 ? count : 1);
    m_pWindow->GetProgress()->SetValue(0);
    Pump();
}

void CUpgradeProgressWindow::Step()
{
    if (!m_pWindow || m_nDone >= m_nRange)
        return;
    m_pWindow->GetProgress()->SetValue(++m_nDone);
}

void CUpgradeProgressWindow::SetText(const wxString& text, bool marquee)
{
    if (!m_pWindow)
        return;
    if (marquee)
        m_pWindow->GetProgress()->Pulse();
    m_pWindow->SetStatusText(text);
    m_pWindow->Update();
    Pump();
}

void CUpgradeProgressWindow::Pump()
{
    // Paints only: input would reach an experiment that is not loaded yet.
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->YieldFor(wxEVT_CATEGORY_UI);
}

void CUpgradeProgressWindow::Close()
{
    if (!m_pWindow)
        return;
    // The pointer is cleared so that the destructor's call after an explicit Close does nothing.
    m_pWindow->Hide();
    m_pWindow->Destroy();
    m_pWindow = nullptr;
}
