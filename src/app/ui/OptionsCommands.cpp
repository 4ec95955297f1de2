// The options sheet, the experiment's settings, the default window layout and the About box.
#include "app/ui/OptionsCommands.h"
#include "app/SavedLayout.h"
#include "app/ui/ChildView.h"
#include "app/ui/ExperimentOptions.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MainRibbon.h"
#include "app/ui/PointsList.h"
#include "app/ui/ViewTest.h"
#include "controls/AboutDlg.h"
#include "core/AppMessages.h"
#include "core/AppSettings.h"
#include "experiment/Experiment.h"
#include "platform/Settings.h"
#include "results/ui/ViewResults.h"

#include "LangIds.h"

COptionsCommands::COptionsCommands(CAppSettings& settings, CExperiment& experiment, ICommandHost& host)
    : m_Settings(settings), m_Experiment(experiment), m_Host(host)
{
}

// Shows the options sheet, saves the settings on OK and then updates just what the changed
// settings affect: the open experiment's working copy, the units in the views and the test
// picture's quality.
void COptionsCommands::Options()
{
    // The pages write straight into m_Settings, so the values to compare with must be copied
    // before the sheet opens.
    const tUnitSettings units = m_Settings.m_Units;
    const bool useTempFile = m_Settings.UseTempFile;
    const bool highQuality = m_Settings.PictHighQuality;
    CMainFrame* frame = m_Host.GetMainFrame();
    NewControlsPropSheet sheet(frame, m_nLastOptionsPage);
    const int answer = sheet.ShowModal();
    // Kept on cancel too, so it stands before the answer is tested.
    m_nLastOptionsPage = sheet.GetActivePage();
    if (answer != IDOK)
        return;
    m_Settings.SaveAppSettings(platform::SettingsStore::Get());
    // Without a frame the page is -1; the last block relies on this value differing from
    // PAGE_TEST, since it uses frame without testing it.
    const int page = frame ? frame->GetPage() : -1;
    if (useTempFile != m_Settings.UseTempFile)
    {
        if (m_Experiment.IsOpen())
        {
            if (m_Settings.UseTempFile)
            {
                // Without its copy the experiment goes on in its file.
                if (!m_Experiment.Document().CreateWorkingCopy())
                {
                    m_Settings.UseTempFile = false;
                    m_Settings.SaveAppSettings(platform::SettingsStore::Get());
                }
            }
            else
            {
                // The working path follows the setting: the copy is saved back while it still
                // names the copy, or its changes would be left behind in it.
                m_Settings.UseTempFile = true;
                if (m_Experiment.Save(true))
                {
                    m_Settings.UseTempFile = false;
                    m_Host.UpdateTitle();
                }
                else
                    // The save told why; the changes stay in the copy, which stays in use.
                    m_Settings.SaveAppSettings(platform::SettingsStore::Get());
            }
        }
        // Read only now, since a failed copy or save above may have turned the setting back.
        if (frame && frame->GetRibbon())
            frame->GetRibbon()->ShowSaveCommand(m_Settings.UseTempFile);
    }
    if (!(units == m_Settings.m_Units) && frame)
    {
        // Only the page being shown is refreshed here, the test page by a posted message and the
        // results page by a direct call.
        if (page == CChildView::PAGE_TEST)
            platform::PostAppMessage(frame, kMsgStatus, kStatusTestChanged, 0);
        else if (page == CChildView::PAGE_RESULTS)
            if (auto* results = dynamic_cast<CViewResults*>(
                    frame->GetChildView()->GetPageWindow(CChildView::PAGE_RESULTS)))
                results->RefreshIfVisible();
        frame->RefreshAfterSettingsChange();
    }
    if (highQuality != m_Settings.PictHighQuality && page == CChildView::PAGE_TEST)
        if (CViewTest* view = frame->GetChildView()->GetTestView())
            view->RefreshLayout(false, true);
}

void COptionsCommands::EditExperimentSettings(bool bNewExperiment)
{
    if (!m_Experiment.IsOpen())
        return;
    // Suspended before the sheet and resumed after it, whatever the user answers.
    m_Host.SuspendVideo();
    ::EditExperimentSettings(m_Host.GetMainFrame(), m_Experiment, bNewExperiment);
    m_Host.ResumeVideo();
}

void COptionsCommands::ResetWindowLayout()
{
    CMainFrame* frame = m_Host.GetMainFrame();
    ::ResetSavedLayout(platform::SettingsStore::Get(), true);
    // The saved layout is reset even without a main frame; only the visible panes need one.
    if (!frame)
        return;
    // Frozen while the panes move and the flags change, so the frame is drawn once, by the Refresh
    // after Thaw.
    frame->Freeze();
    frame->ResetPaneLayout();
    // The list holds pointers to the settings' own flags, so the loop changes the settings and not
    // copies.
    for (bool* show :
         {&m_Settings.ShowPaneTestInfo, &m_Settings.ShowPaneDisplayTest, &m_Settings.ShowWorkspaceExperiment,
          &m_Settings.ShowWorkspaceAnimals, &m_Settings.ShowWorkspaceVideos, &m_Settings.ShowWorkspaceVideo,
          &m_Settings.ShowWorkspaceTests, &m_Settings.ShowWorkspaceTest, &m_Settings.ShowWorkspaceReports})
        *show = true;
    frame->Thaw();
    frame->Refresh(true);
    frame->ShowPageCategory(frame->GetPage());
}

void COptionsCommands::About()
{
    CDlgAbout about(m_Host.GetMainFrame());
    about.DoModal();
}
