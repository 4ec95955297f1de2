// The options sheet, the experiment's settings, the default window layout and the About box.
#include "app/ui/ChildView.h"
#include "app/ui/ExperimentOptions.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MainRibbon.h"
#include "app/ui/MorvenaApp.h"
#include "app/ui/PointsList.h"
#include "app/ui/ViewTest.h"
#include "controls/AboutDlg.h"
#include "core/AppMessages.h"
#include "platform/Settings.h"
#include "results/ui/ViewResults.h"

#include "LangIds.h"

void CMorvenaApp::BindOptionsCommands(CMainFrame& frame)
{
    for (const int id : {ID_OPTIONS, ID_BT_RIBB_OPTIONS})
        frame.Bind(
            wxEVT_MENU, [this](wxCommandEvent&) { OnOptions(); }, id);
    for (const int id : {ID_APP_ABOUT, ID_BT_RIBB_ABOUT})
        frame.Bind(
            wxEVT_MENU, [this](wxCommandEvent&) { OnAppAbout(); }, id);
    frame.Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ResetWindowLayout(); }, ID_RESET_WINDOW_LAYOUT);
    frame.Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { EditExperimentSettings(false); }, ID_BT_RIBB_EXP_OPT);
}

void CMorvenaApp::OnOptions()
{
    const tUnitSettings units = m_Settings.m_Units;
    const bool useTempFile = m_Settings.UseTempFile;
    const bool highQuality = m_Settings.PictHighQuality;
    CMainFrame* frame = GetMainFrame();
    NewControlsPropSheet sheet(frame, m_nLastOptionsPage);
    const int answer = sheet.ShowModal();
    m_nLastOptionsPage = sheet.GetActivePage();
    if (answer != IDOK)
        return;
    m_Settings.SaveAppSettings(platform::SettingsStore::Get());
    const int page = frame ? frame->GetPage() : -1;
    if (useTempFile != m_Settings.UseTempFile)
    {
        if (m_Experiment.IsOpen())
        {
            if (m_Settings.UseTempFile)
            {
                // Without its copy the experiment goes on in its file.
                if (!m_Experiment.CreateWorkingCopy())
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
                    UpdateTitle();
                }
                else
                    // The save told why; the changes stay in the copy, which stays in use.
                    m_Settings.SaveAppSettings(platform::SettingsStore::Get());
            }
        }
        if (frame && frame->GetRibbon())
            frame->GetRibbon()->ShowSaveCommand(m_Settings.UseTempFile);
    }
    if (!(units == m_Settings.m_Units) && frame)
    {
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

void CMorvenaApp::EditExperimentSettings(bool bNewExperiment)
{
    if (!m_Experiment.IsOpen())
        return;
    SuspendVideo();
    ::EditExperimentSettings(GetMainFrame(), m_Experiment, bNewExperiment);
    ResumeVideo();
}

void CMorvenaApp::ResetWindowLayout()
{
    CMainFrame* frame = GetMainFrame();
    ResetSavedLayout(true);
    if (!frame)
        return;
    frame->Freeze();
    frame->ResetPaneLayout();
    for (bool* show :
         {&m_Settings.ShowPaneTestInfo, &m_Settings.ShowPaneDisplayTest, &m_Settings.ShowWorkspaceExperiment,
          &m_Settings.ShowWorkspaceAnimals, &m_Settings.ShowWorkspaceVideos, &m_Settings.ShowWorkspaceVideo,
          &m_Settings.ShowWorkspaceTests, &m_Settings.ShowWorkspaceTest, &m_Settings.ShowWorkspaceReports})
        *show = true;
    frame->Thaw();
    frame->Refresh(true);
    ShowPageCategory(frame->GetPage());
}

void CMorvenaApp::OnAppAbout()
{
    CDlgAbout about(GetMainFrame());
    about.DoModal();
}
