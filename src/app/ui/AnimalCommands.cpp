// The commands of animals and user fields, and the animals page's part in opening, saving and
// closing an experiment.

#include "app/ui/AnimalCommands.h"
#include "animals/ui/DlgAnimal.h"
#include "animals/ui/DlgFields.h"
#include "animals/ui/ViewAnimals.h"
#include "app/ui/ChildView.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MorvenaApp.h"
#include "app/ui/ViewWorkspace.h"
#include "core/AppMessages.h"
#include "experiment/Experiment.h"
#include "platform/AppMessage.h"

#include "LangIds.h"

namespace
{

// Null when the frame, its child view or the page is absent, or when the page is of another type,
// so callers need one test only.
CViewAnimals* AnimalsPage(CMainFrame* frame)
{
    CChildView* view = frame ? frame->GetChildView() : nullptr;
    return view ? dynamic_cast<CViewAnimals*>(view->GetPageWindow(CChildView::PAGE_ANIMALS)) : nullptr;
}

} // namespace

CAnimalCommands::CAnimalCommands(CExperiment& experiment, ICommandHost& host)
    : m_Experiment(experiment), m_Host(host)
{
}

void CAnimalCommands::New()
{
    // The inner block destroys the dialog before the video resumes; the two host calls must stay
    // paired around it.
    m_Host.SuspendVideo();
    {
        CDlgAnimal dlg(m_Host.GetMainFrame(), m_Experiment);
        dlg.ShowModal();
    }
    m_Host.ResumeVideo();
}

void CAnimalCommands::Edit(CAnimal& animal)
{
    m_Host.SuspendVideo();
    {
        // The dialog works on the caller's animal, which must exist until the dialog closes.
        CDlgAnimal dlg(m_Host.GetMainFrame(), m_Experiment, &animal);
        dlg.ShowModal();
    }
    m_Host.ResumeVideo();
}

void CAnimalCommands::Import()
{
    if (CViewAnimals* page = AnimalsPage(m_Host.GetMainFrame()))
        page->ImportAnimals();
}

void CAnimalCommands::ManageFields()
{
    CMainFrame* frame = m_Host.GetMainFrame();
    if (!frame)
        return;
    CDlgFields dlg(frame, m_Experiment);
    dlg.ShowModal();
    // The dialog's answer is not looked at: the views are refreshed however it was closed.
    frame->UpdateUserFieldViews(true, true);
}

void CAnimalCommands::InstallPages(CMainFrame& frame)
{
    // The functions installed below run after this call has returned. They hold the frame and this
    // object by plain pointer, so both must still exist when they are called.
    CMainFrame* main = &frame;
    if (CViewAnimals* page = AnimalsPage(main))
    {
        page->m_NewAnimalCommand = [this] { New(); };
        page->m_RefreshPanes = [main](int mask, int id)
        { platform::PostAppMessage(main, kMsgRefreshPanes, mask, id); };
        // The page is looked up again at each save instead of being captured, so a page that is
        // absent by then is simply skipped.
        m_Experiment.m_Shell.m_SaveViewState[tExperimentShell::VIEW_ANIMALS_LAYOUT] = [main]
        {
            if (CViewAnimals* animals = AnimalsPage(main))
                animals->SaveColumnsLayout();
        };
    }
    // Independent of the animals page: either may be absent, and the other is still connected.
    if (CViewWorkspace* workspace = frame.GetWorkspace())
    {
        workspace->m_NewAnimal = [this] { New(); };
        workspace->m_EditAnimal = [this](CAnimal& animal) { Edit(animal); };
    }
}

void CAnimalCommands::LoadPageLayout()
{
    if (CViewAnimals* page = AnimalsPage(m_Host.GetMainFrame()))
        page->LoadColumnsLayout();
}
