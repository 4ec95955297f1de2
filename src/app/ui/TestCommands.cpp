/*
 * Runs the commands on tests (create, edit, copy, show, export) and connects the tests list, the
 * workspace and the experiment page to them. InstallPages gives those pages hooks that call back
 * into CTestCommands or open a dialog on the experiment. New tests go through RunNewDialog, which
 * only stores; New then makes the result current with Show. The free functions work the other way,
 * reading page state for the ribbon and refreshing the pages after a change.
 */
#include "app/ui/TestCommands.h"

#include "animals/ui/DlgAnimal.h"
#include "animals/ui/DlgField.h"
#include "app/ui/AppState.h"
#include "app/ui/ChildView.h"
#include "app/ui/MainCommands.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MorvenaApp.h"
#include "app/ui/OptionsCommands.h"
#include "app/ui/PaneRefresh.h"
#include "app/ui/PaneTest.h"
#include "app/ui/ProtocolCommands.h"
#include "app/ui/ViewWorkspace.h"
#include "core/AppMessages.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentDb.h"
#include "experiment/RecordRows.h"
#include "experiment/ui/DlgCreateTests.h"
#include "experiment/ui/DlgTest.h"
#include "experiment/ui/DlgVideo.h"
#include "experiment/ui/ViewExperiment.h"
#include "experiment/ui/ViewLstTests.h"
#include "experiment/ui/ViewVideoUseTest.h"
#include "platform/AppMessage.h"
#include "platform/UiServices.h"
#include "video/ui/DlgSelectVideo.h"
#include "video/ui/ExportVideoCommand.h"

#include "LangIds.h"

namespace
{

// Null without a child view, or when the page's window is of another type, such as a placeholder.
CViewLstTests* TestsPage(const CMainFrame& frame)
{
    const CChildView* view = frame.GetChildView();
    return view ? dynamic_cast<CViewLstTests*>(view->GetPageWindow(CChildView::PAGE_TESTS)) : nullptr;
}

CViewExperiment* ExperimentPage(const CMainFrame& frame)
{
    const CChildView* view = frame.GetChildView();
    return view ? dynamic_cast<CViewExperiment*>(view->GetPageWindow(CChildView::PAGE_EXPERIMENT)) : nullptr;
}

// The video dialogs the test dialog opens.
CDlgTest::tVideoHooks MakeVideoHooks(CExperiment& experiment, wxWindow* parent)
{
    // The hooks hold a reference to the experiment and the bare parent pointer, so they must not
    // outlive either. The test dialogs here use them only while they run modally.
    CDlgTest::tVideoHooks hooks;
    // The current-test pane's choice: it lists the videos that suit the test's arena and says why
    // one that another test has analysed cannot be taken.
    hooks.m_SelectVideo =
        [&experiment, parent](const CTestRecord& test, int referenceSource, int offered, int& idVideo)
    {
        // When the test's protocol cannot be found, protocol, arena and test are all passed as -1,
        // so the dialog never gets an arena or a test without its protocol.
        const bool protocol = experiment.FindProtocol(test.m_IdProtocol) != nullptr;
        CDlgSelectVideo dialog(parent, experiment, protocol ? test.m_IdProtocol : -1,
                               protocol ? test.m_IdArena : -1, protocol ? test.m_Id : -1, offered,
                               referenceSource);
        // OK without a chosen video counts as a cancel, and idVideo is left as it was.
        if (dialog.ShowModal() != IDOK || !dialog.GetSelectedVideo())
            return false;
        idVideo = dialog.GetSelectedVideo()->m_Id;
        return true;
    };
    hooks.m_StoreNewVideo =
        [&experiment, parent](const CVideoFile& video, const wxString& notes, int& idVideo)
    {
        // The notes arrive separately and the given video is const, so both are joined in a copy.
        // The dialog gets its address, so the copy is declared first and outlives it.
        CVideoFile copy(video);
        copy.m_Notes = notes;
        CDlgVideo dialog(parent, experiment, &copy);
        if (dialog.ShowModal() != IDOK)
            return false;
        // The stored record is the map's: found again by its file.
        const CVideoFile* stored = experiment.Videos().FindByFile(dialog.GetVideo().m_File);
        // The caller gets true only together with a usable id; a record that is not found gives -1
        // and false.
        idVideo = stored ? stored->m_Id : -1;
        return stored != nullptr;
    };
    return hooks;
}

} // namespace

void FillTestsCommandState(const CMainFrame& frame, tCommandState& state)
{
    if (const CExperiment* experiment = frame.GetAppState().m_pExperiment)
    {
        state.protocolCount = static_cast<int>(experiment->Protocols().size());
        state.animalCount = static_cast<int>(experiment->Animals().size());
    }
    if (const CViewLstTests* page = TestsPage(frame))
    {
        state.selectedTests = page->GetSelectedTestCount();
        // A selection alone is not enough: the hook that asks for the date must be set as well.
        state.testsSchedulable = page->m_Hooks.m_ChooseScheduleDate && page->HasSchedulableSelection();
        state.testsExcludable = page->HasExcludableSelection();
        state.testsGroupBy = page->HasGroupBy();
        state.testsFilters = page->GetStatusFlags();
    }
}

void RefreshTestsPages(CMainFrame& frame, std::intptr_t mask)
{
    const int page = frame.GetPage();
    if (CViewLstTests* list = TestsPage(frame))
    {
        // An empty mask or a change of fields rebuilds the columns even while the list is hidden.
        // Other changes refresh the list only when it is shown, so kRefreshTests does nothing to
        // it while the animals page is up.
        if (mask == 0 || (mask & kRefreshFields))
            list->UpdateFieldColumns();
        else if (page == CChildView::PAGE_TESTS &&
                 (mask & (kRefreshTests | kRefreshAnimals | kRefreshProtocols)))
            list->RefreshList(false, false);
    }
    // The summary is rebuilt whatever the mask says, but only while its page is shown.
    if (CViewExperiment* experiment = ExperimentPage(frame);
        experiment && page == CChildView::PAGE_EXPERIMENT)
        experiment->BuildSummaryHtml();
}

CTestCommands::CTestCommands(const CAppState& state, CExperiment& experiment, ICommandHost& host,
                             CProtocolCommands& protocols, COptionsCommands& options)
    : m_State(state), m_Experiment(experiment), m_Host(host), m_Protocols(protocols), m_Options(options)
{
}

void CTestCommands::Show(int idTest)
{
    // An unknown id leaves the current test and the page as they are.
    if (!m_Experiment.FindTest(idTest))
        return;
    // The test becomes current before the page is switched, so the page comes up with the right
    // one. Its source is opened last, also when the page was already shown or there is no frame.
    m_Experiment.SetCurrentTest(idTest);
    CMainFrame* frame = m_Host.GetMainFrame();
    if (frame && frame->GetPage() != CChildView::PAGE_TEST)
        frame->ShowPageCategory(CChildView::PAGE_TEST);
    m_Experiment.OpenCurrentTestSource(true);
}

// Returns the new test's id, or -1 when the experiment is read-only or the dialog is cancelled. It
// neither shows the test nor refreshes the panes; that is left to the caller.
int CTestCommands::RunNewDialog(int idAnimal, const CTestRecord* source)
{
    if (m_Experiment.IsReadOnly())
    {
        platform::Ui().MessageBox(LangString(IDS_MSG_READ_ONLY), LangString(IDS_ERROR),
                                  MB_OK | MB_ICONWARNING);
        return -1;
    }
    CMainFrame* frame = m_Host.GetMainFrame();
    CDlgTest dialog(frame, m_Experiment, MakeVideoHooks(m_Experiment, frame));
    // A source test takes precedence, and idAnimal is then ignored. The copy command passes -1 for
    // it.
    if (source)
        dialog.StartFrom(*source);
    else
        dialog.PresetAnimal(idAnimal);
    if (dialog.ShowModal() != IDOK)
        return -1;
    return dialog.GetTest().m_Id;
}

void CTestCommands::EditCurrent()
{
    if (!m_State.IsExperimentAvailable() || m_State.IsBusy() || m_Experiment.m_CurrentTest.m_Id < 0)
        return;
    // The video is suspended while the dialog is open. The inner block destroys the dialog before
    // the video resumes, which happens whether the edit was accepted or cancelled.
    m_Host.SuspendVideo();
    {
        CMainFrame* frame = m_Host.GetMainFrame();
        CDlgTest dialog(frame, m_Experiment, MakeVideoHooks(m_Experiment, frame));
        dialog.LoadTestRecord(m_Experiment.m_CurrentTest.m_Id);
        dialog.ShowModal();
    }
    m_Host.ResumeVideo();
}

void CTestCommands::New(int idAnimal, const CTestRecord* source)
{
    const int id = RunNewDialog(idAnimal, source);
    if (id < 0)
        return;
    // The message is queued, so the panes are refreshed after Show has made the new test current.
    platform::PostAppMessage(m_Host.GetMainFrame(), kMsgRefreshPanes, 0, 0);
    Show(id);
}

void CTestCommands::CreateSeveral()
{
    // Tests are made from animals and protocols, so the dialog is not opened while either list is
    // empty.
    if (!m_State.IsExperimentAvailable() || m_State.IsBusy() || m_Experiment.Animals().empty() ||
        m_Experiment.Protocols().empty())
        return;
    CDlgCreateTests dialog(m_Host.GetMainFrame(), m_Experiment);
    dialog.ShowModal();
}

void CTestCommands::ExportVideo()
{
    if (m_State.IsExperimentAvailable() && !m_State.IsBusy())
        ExportTestVideo(m_Host.GetMainFrame(), m_Experiment);
}

void CTestCommands::RemoveSource()
{
    if (!m_State.IsExperimentAvailable() || m_State.IsBusy())
        return;
    CMainFrame* frame = m_Host.GetMainFrame();
    // The cast gives null for a missing pane, and the command then does nothing.
    if (auto* pane = frame ? dynamic_cast<CPaneTest*>(frame->GetTestPane()) : nullptr)
        pane->GetInfos()->RemoveTestSource();
}

void CTestCommands::InstallPages(CMainFrame& frame)
{
    // Local references let the hooks below capture the experiment and the host directly. Hooks
    // that capture this need the command object to live as long as the pages can call them.
    CExperiment& experiment = m_Experiment;
    ICommandHost& host = m_Host;
    if (CViewLstTests* list = TestsPage(frame))
    {
        list->m_Hooks.m_ShowTest = [this](int id) { Show(id); };
        list->m_Hooks.m_RunTestDialog = [&experiment, &host](CTestRecord& test, bool isNew)
        {
            CDlgTest dialog(host.GetMainFrame(), experiment, MakeVideoHooks(experiment, host.GetMainFrame()));
            // For a new test the record only supplies starting values; otherwise just its id is
            // used and the stored test is loaded.
            if (isNew)
                dialog.StartFrom(test);
            else
                dialog.LoadTestRecord(test.m_Id);
            return dialog.ShowModal() == IDOK;
        };
        list->m_Hooks.m_NewTestField = [&experiment, &host](int& idField)
        {
            CDlgField dialog(host.GetMainFrame(), experiment, nullptr, kFieldOfTests, false);
            if (dialog.ShowModal() != IDOK)
                return false;
            idField = dialog.GetCopy().m_Id;
            // An accepted dialog whose field still has an id below 0 is reported as no new field.
            return idField >= 0;
        };
        list->m_Hooks.m_EditField = [&experiment, &host](int idField)
        {
            // The field is looked up at each call, since it may have gone since the list last
            // showed it.
            CField* field = experiment.FindField(idField);
            if (!field)
                return false;
            CDlgField dialog(host.GetMainFrame(), experiment, field, field->m_Category, false);
            return dialog.ShowModal() == IDOK;
        };
        experiment.m_Shell.m_SaveViewState[tExperimentShell::VIEW_TESTS_LIST] = [list]
        { list->SaveListState(); };
    }
    if (CViewWorkspace* workspace = frame.GetWorkspace())
    {
        workspace->m_NewTest = [this](int idAnimal) { New(idAnimal); };
        workspace->m_CopyTest = [this, &experiment](int idTest)
        {
            // Only the id is known here; LoadTest fills in the rest from the database. If the
            // database cannot be opened or the test cannot be loaded, no dialog appears.
            CTestRecord source;
            source.m_Id = idTest;
            SQLite::Database db;
            if (!OpenExperimentDb(db, nullptr, true, false, false) ||
                !LoadTest(db, experiment, source, false))
                return;
            // Closed first, so this connection is not held open while the modal dialog runs. The
            // source is a local that stays alive until New returns.
            db.Close();
            New(-1, &source);
        };
    }
    if (CViewExperiment* page = ExperimentPage(frame))
    {
        CMainFrame* main = &frame;
        CViewExperiment::tHooks hooks;
        hooks.m_ShowTest = [this](int id) { Show(id); };
        const auto showPage = [&host](int shown)
        {
            if (CMainFrame* f = host.GetMainFrame())
                f->ShowPageCategory(shown);
        };
        hooks.m_ShowAnimalsList = [showPage] { showPage(CChildView::PAGE_ANIMALS); };
        hooks.m_ShowTestsList = [showPage] { showPage(CChildView::PAGE_TESTS); };
        // Gives the page the new id and leaves the showing to it, whereas the workspace's hook
        // goes through New and shows the test at once.
        hooks.m_NewTest = [this] { return RunNewDialog(-1, nullptr); };
        hooks.m_NewProtocol = [this] { m_Protocols.New(); };
        hooks.m_CreateMultipleTests = [this] { CreateSeveral(); };
        hooks.m_NewAnimal = [&experiment, &host]
        {
            CDlgAnimal dialog(host.GetMainFrame(), experiment);
            return dialog.ShowModal() == IDOK;
        };
        // The fields manager and the import run as their ribbon commands do.
        const auto command = [main](int id)
        {
            // ProcessWindowEvent runs the frame's handler before it returns, so the command has
            // been handled when the hook comes back.
            wxCommandEvent event(wxEVT_MENU, id);
            event.SetEventObject(main);
            main->ProcessWindowEvent(event);
        };
        hooks.m_ManageFields = [command] { command(ID_BT_RIBB_MANAGE_FIELDS); };
        hooks.m_ImportAnimals = [command] { command(ID_BT_RIBB_IMPORT_ANIMALS); };
        hooks.m_EditSettings = [this] { m_Options.EditExperimentSettings(false); };
        page->SetHooks(hooks);
        experiment.m_Shell.m_SaveViewState[tExperimentShell::VIEW_EXPERIMENT_NOTES] = [page]
        { page->SaveNotes(); };
    }
}

// Brings the pages in line with the experiment just opened. The video-use choices are reset before
// the frame is looked for, so that happens even without a main window.
void CMorvenaApp::ExperimentOpened()
{
    // The video-use choices of another experiment would name its protocols.
    CViewVideoUseTest::ResetLastChoices();
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    if (CViewLstTests* list = TestsPage(*frame))
        list->LoadListState();
    if (CViewExperiment* page = ExperimentPage(*frame))
    {
        page->ShowNotes();
        page->BuildSummaryHtml();
    }
}
