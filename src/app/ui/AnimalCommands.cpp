// The commands of animals and user fields: the new-animal command of the application, the
// animals page's part in opening, saving and closing an experiment, the fields dialog.

#include "animals/ui/DlgAnimal.h"
#include "animals/ui/DlgFields.h"
#include "animals/ui/ViewAnimals.h"
#include "app/ui/ChildView.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MorvenaApp.h"
#include "app/ui/ViewWorkspace.h"
#include "core/AppMessages.h"
#include "platform/AppMessage.h"

#include "LangIds.h"

namespace
{

CViewAnimals* AnimalsPage(CMainFrame* frame)
{
    CChildView* view = frame ? frame->GetChildView() : nullptr;
    return view ? dynamic_cast<CViewAnimals*>(view->GetPageWindow(CChildView::PAGE_ANIMALS)) : nullptr;
}

} // namespace

void CMorvenaApp::NewAnimal()
{
    SuspendVideo();
    {
        CDlgAnimal dlg(GetMainFrame(), m_Experiment);
        dlg.ShowModal();
    }
    ResumeVideo();
}

void CMorvenaApp::EditAnimal(CAnimal& animal)
{
    SuspendVideo();
    {
        CDlgAnimal dlg(GetMainFrame(), m_Experiment, &animal);
        dlg.ShowModal();
    }
    ResumeVideo();
}

void CMorvenaApp::BindAnimalCommands(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    if (CViewAnimals* page = AnimalsPage(main))
    {
        page->m_NewAnimalCommand = [this] { NewAnimal(); };
        page->m_RefreshPanes = [main](int mask, int id)
        { platform::PostAppMessage(main, kMsgRefreshPanes, mask, id); };
        m_Experiment.m_Shell.m_SaveViewState[tExperimentShell::VIEW_ANIMALS_LAYOUT] = [main]
        {
            if (CViewAnimals* animals = AnimalsPage(main))
                animals->SaveColumnsLayout();
        };
    }
    if (CViewWorkspace* workspace = frame.GetWorkspace())
    {
        workspace->m_NewAnimal = [this] { NewAnimal(); };
        workspace->m_EditAnimal = [this](CAnimal& animal) { EditAnimal(animal); };
    }
    frame.Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { NewAnimal(); }, ID_BT_RIBB_EXP_ADD_ANIMAL);
    // From the experiment page: the animals page imports and shows what came in.
    frame.Bind(
        wxEVT_MENU,
        [main](wxCommandEvent&)
        {
            if (CViewAnimals* page = AnimalsPage(main))
                page->ImportAnimals();
        },
        ID_BT_RIBB_IMPORT_ANIMALS);
    for (const int command : {ID_BT_RIBB_MANAGE_FIELDS, ID_BT_RIBB_USERFIELDS})
        frame.Bind(
            wxEVT_MENU,
            [this, main](wxCommandEvent&)
            {
                CDlgFields dlg(main, m_Experiment);
                dlg.ShowModal();
                main->UpdateUserFieldViews(true, true);
            },
            command);
}

void CMorvenaApp::LoadAnimalsLayout()
{
    if (CViewAnimals* page = AnimalsPage(GetMainFrame()))
        page->LoadColumnsLayout();
}
