/*
 * Ends an adjustment mode on the current test and carries moves to the picture and the engine.
 * LeaveTest either drops the moves or goes through the page's own SaveAdjustment, which ends in
 * StoreTestAdjustment; both paths call m_onLeave last. Reapply runs from adjustment to layer to
 * engine to picture, and GiveEngineArena relies on that order, since it hands over the layer as it
 * stands.
 */
#include "protocol/ui/TestAdjustPage.h"

#include "LangIds.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "experiment/ExperimentDb.h"
#include "experiment/TestRecord.h"
#include "experiment/TestRows.h"
#include "experiment/TestViewContext.h"
#include "platform/UiServices.h"
#include "video/VideoEngine.h"
#include "video/ui/MyPict.h"
#include "video/ui/PictHost.h"
#include "zones/AdjustArena.h"
#include "zones/LstZones.h"

bool CTestAdjustPage::LeaveTest(bool changed, int textId, int answerId, bool rememberable)
{
    CTestViewContext* experiment = PictHost().GetTestView();
    CTestRecord* test = PictCurrentTest();
    // Without a writable experiment there is nothing to ask: the moves are dropped below, as for
    // No.
    if (changed && experiment && test && !experiment->IsReadOnly(false))
    {
        const wxString text = LangString(textId);
        const unsigned style = MB_YESNOCANCEL | MB_ICONQUESTION;
        const int answer =
            rememberable ? platform::Ui().ShowMsgBox(answerId, 2, text, LangString(IDS_CONFIRMATION), style)
                         : platform::Ui().MessageBox(text, LangString(IDS_CONFIRMATION), style);
        if (answer == IDCANCEL)
            return false;
        // StoreTestAdjustment already clears the selection and calls m_onLeave, so the steps below
        // must not run again.
        if (answer == IDYES)
            return SaveAdjustment();
    }
    if (experiment && test)
    {
        test->UpdateArenaAdjustment(*experiment);
        Reapply();
    }
    if (m_pPict)
        m_pPict->ClearSelection();
    if (m_onLeave)
        m_onLeave();
    return true;
}

bool CTestAdjustPage::StoreTestAdjustment(CTestViewContext& experiment, CTestRecord& test,
                                          const wxString& previousText, int previousArena)
{
    SQLite::Database db;
    if (!OpenExperimentDb(db, nullptr, false, false, false) || !SaveAdjustArena(db, experiment, &test))
    {
        // The file keeps what it had, and so does the test; the moves stay on screen.
        const CAdjustArena shown = test.m_EffectiveAdjust;
        // The effective adjustment is copied before the stored one is rolled back and restored
        // after it, so the roll-back cannot move what the user sees.
        test.SetArenaAdjustment(experiment, previousText, previousArena);
        test.m_EffectiveAdjust = shown;
        Reapply();
        return false;
    }
    if (m_pPict)
        m_pPict->ClearSelection();
    experiment.PostStatus(kStatusTestInfo, 0);
    if (m_onLeave)
        m_onLeave();
    return true;
}

void CTestAdjustPage::Reapply()
{
    if (m_pAdjust && m_pZones)
        m_pAdjust->ApplyToZones(*m_pZones, true);
    GiveEngineArena();
    if (m_pPict)
        m_pPict->Refresh(false);
}

void CTestAdjustPage::GiveEngineArena()
{
    if (!m_pEngine)
        return;
    CTestViewContext* experiment = PictHost().GetTestView();
    const CTestRecord* test = PictCurrentTest();
    // An analysed test shows its stored track: only an acquired one detects on the frame shown.
    if (!m_bReloadsDetection || !experiment || !test ||
        test->GetStatus(*experiment, false) != TestStatus::Acquired)
    {
        m_pEngine->SetArena(m_pZones, m_pAdjust);
        return;
    }
    const bool processes = m_pEngine->IsProcessOnChange();
    // Detection on change is off while settings and arena go in, so the engine does not detect on
    // a half-updated pair; the one run follows at the end, if it was on before.
    m_pEngine->SetProcessOnChange(false);
    m_pEngine->SetTestDetection(ResolveTestDetection(test, *experiment, experiment->GetDefaultAnimalSize()));
    m_pEngine->SetArena(m_pZones, m_pAdjust);
    m_pEngine->SetProcessOnChange(processes);
    if (processes)
        m_pEngine->ProcessCurrentFrame();
}

void CTestAdjustPage::BindPictureKeys(bool shiftResizes)
{
    // The hook sees a key before the focused control does, so keys not used here are skipped on to
    // the edits and buttons.
    Bind(wxEVT_CHAR_HOOK,
         [this, shiftResizes](wxKeyEvent& event)
         {
             const int key = event.GetKeyCode();
             if (!m_pPict)
                 event.Skip();
             else if (key == WXK_NUMPAD_ADD || key == WXK_NUMPAD_SUBTRACT)
                 m_pPict->Zoom(key == WXK_NUMPAD_ADD);
             else if (!m_pPict->MoveSelectionByKey(key, shiftResizes && event.ShiftDown()))
                 event.Skip();
         });
}
