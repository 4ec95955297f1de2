// The current-test pane's arena and movable-zone modes, and what every mode of the pane shares:
// the analysis group's caption and the leave question before the window or the page goes.

#include "app/ui/PaneTest.h"

#include "LangIds.h"
#include "app/ui/ViewTestBehavior.h"
#include "controls/Translate.h"
#include "core/AppCore.h"
#include "detect/ui/DetectionDialogs.h"
#include "detect/ui/ViewDetection.h"
#include "experiment/TestRecord.h"
#include "experiment/TestViewContext.h"
#include "protocol/ui/ViewAdjustArena.h"
#include "protocol/ui/ViewAdjustZones.h"
#include "video/ui/MyPict.h"
#include "zones/LstZones.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

// The first mode that holds gives the text, so detection comes before the arena, the zones and
// scoring. The modes are read at the time of the call, which is why m_nAdjust is set before
// ShowAdjustTask gets here.
void CPaneTest::UpdateAnalysisCaption()
{
    int text = IDS_ANALYSIS;
    if (IsDetectionShown())
        text = IDS_DETECTION_SETTINGS;
    else if (IsArenaAdjustShown())
        text = IDS_ADJUST_ARENA;
    else if (IsZonesAdjustShown())
        text = IDS_MOVABLE_ZONES;
    else if (m_bScoring)
        text = IDS_BEHAVIOURS;
    m_captions[GROUP_ANALYSIS]->SetLabel((m_collapsed[GROUP_ANALYSIS] ? "+ " : "- ") + LangString(text));
}

// Both panels are made on first use, so either may still be null when the language changes.
void CPaneTest::TranslateAdjustViews()
{
    if (m_arenaView)
        TranslateDialog(AppCore().m_LangDb, m_arenaView, CViewAdjustArena::IDD);
    if (m_zonesView)
        TranslateDialog(AppCore().m_LangDb, m_zonesView, CViewAdjustZones::IDD);
}

// Puts the given panel in the place of the analysis panel within the group; null brings the
// analysis panel back.
void CPaneTest::ShowAdjustTask(wxWindow* task)
{
    const bool collapsed = m_collapsed[GROUP_ANALYSIS];
    // The group's body is replaced even while the group is collapsed: all the panels then stay
    // hidden, but the body already names the right one.
    m_bodies[GROUP_ANALYSIS] = task ? task : static_cast<wxWindow*>(m_analyse);
    m_analyse->Show(task == nullptr && !collapsed);
    // With a null task no existing panel equals it, so both are hidden.
    for (wxWindow* view : {static_cast<wxWindow*>(m_arenaView), static_cast<wxWindow*>(m_zonesView)})
        if (view)
            view->Show(view == task && !collapsed);
    UpdateAnalysisCaption();
    LayoutGroups();
}

// Entering a mode only gives the picture the keyboard; leaving one puts it back to plain display
// with no target panel.
void CPaneTest::FocusOrResetPicture(bool focus)
{
    CMyPict* picture = m_hooks.m_picture ? m_hooks.m_picture() : nullptr;
    if (!picture)
        return;
    if (focus)
    {
        picture->SetFocus();
        return;
    }
    picture->SetMode(kPictDisplay, nullptr, true);
    picture->OnUpdate(2, nullptr);
    picture->Refresh();
}

// Asking for the present state does nothing, and the zones mode must be left before this one can
// start. Starting needs a current test, with an id of 0 or more; leaving does not, so the
// experiment may be null then and is used only under "on".
void CPaneTest::ShowArenaAdjust(bool on)
{
    CTestViewContext* experiment = ModeExperiment();
    if (on == IsArenaAdjustShown() || m_nAdjust == kAdjustZones ||
        (on && (!experiment || experiment->CurrentTestRecord().m_Id < 0)))
        return;
    CMyPict* picture = m_hooks.m_picture ? m_hooks.m_picture() : nullptr;
    if (on)
    {
        // The panel is made once and kept. Its own way out calls this method too, so the edit
        // state, the layout and the picture are put back by one path.
        if (!m_arenaView)
        {
            m_arenaView = new CViewAdjustArena(this, true);
            m_arenaView->m_onLeave = [this] { ShowArenaAdjust(false); };
            m_arenaView->Hide();
            GetSizer()->Add(m_arenaView, 1, wxEXPAND | wxTOP, 4);
        }
        CTestRecord& test = experiment->CurrentTestRecord();
        CVideoEngine* engine = m_hooks.m_engine ? m_hooks.m_engine() : nullptr;
        // The panel receives addresses inside the current test's record, so it is filled again at
        // each entry: another test may be current by then.
        m_arenaView->FillArenas(engine, picture, &test.m_EffectiveAdjust, test.m_IdArena,
                                &test.m_Protocol.m_Zones);
        m_arenaView->UpdateControls(false, true);
    }
    m_nAdjust = on ? kAdjustArena : kAdjustNone;
    if (m_hooks.m_setEditState)
        m_hooks.m_setEditState(on ? 1 : 0);
    ShowAdjustTask(on ? m_arenaView : nullptr);
    if (on && picture)
    {
        picture->SetMode(kPictArenaAdjust, m_arenaView, false);
        // The arena of the layer the picture shows, or of the test's own copy when it shows none.
        CLstZones& zones =
            picture->m_pZones ? *picture->m_pZones : experiment->CurrentTestRecord().m_Protocol.m_Zones;
        if (CDrawObj* arena = zones.FindArenaObject())
            picture->Select(arena, true);
    }
    FocusOrResetPicture(on);
    m_infos->BuildTestInfosHtml();
}

// Follows the same rules as ShowArenaAdjust, with the arena mode as the one that blocks it.
void CPaneTest::ShowZonesAdjust(bool on)
{
    CTestViewContext* experiment = ModeExperiment();
    if (on == IsZonesAdjustShown() || m_nAdjust == kAdjustArena ||
        (on && (!experiment || experiment->CurrentTestRecord().m_Id < 0)))
        return;
    CMyPict* picture = m_hooks.m_picture ? m_hooks.m_picture() : nullptr;
    if (on && !m_zonesView)
    {
        m_zonesView = new CViewAdjustZones(this);
        m_zonesView->m_onLeave = [this] { ShowZonesAdjust(false); };
        // The name is written only when the dialog is answered with yes; otherwise the panel gets
        // false and its string is untouched.
        m_zonesView->m_askName = [this](wxString& name)
        {
            CDlgSaveImg dialog(this, IDS_SAVED_POSITION_NAME);
            if (dialog.Ask() != IDYES)
                return false;
            name = dialog.m_strName;
            return true;
        };
        m_zonesView->Hide();
        GetSizer()->Add(m_zonesView, 1, wxEXPAND | wxTOP, 4);
    }
    m_nAdjust = on ? kAdjustZones : kAdjustNone;
    if (m_hooks.m_setEditState)
        m_hooks.m_setEditState(on ? 1 : 0);
    ShowAdjustTask(on ? m_zonesView : nullptr);
    if (on)
    {
        // Choosing the first zone puts the picture in the movable-zone mode, or in its view-only
        // form when that zone may not move.
        CTestRecord& test = experiment->CurrentTestRecord();
        CVideoEngine* engine = m_hooks.m_engine ? m_hooks.m_engine() : nullptr;
        // Entered after ShowAdjustTask, so the panel already has its place in the group when it
        // chooses a zone.
        m_zonesView->Enter(engine, picture, &test.m_EffectiveAdjust, &test.m_Protocol.m_Zones);
        m_zonesView->UpdateSavedPositionSelection();
    }
    FocusOrResetPicture(on);
    m_infos->BuildTestInfosHtml();
}

// Passes on the answer of the panel that is shown, and only that one is asked. Without detection
// or an adjustment there is nothing to ask and the result is true.
bool CPaneTest::EndEditing(bool rememberable)
{
    if (IsDetectionShown())
        return m_detect->CheckUnsavedChanges(rememberable);
    if (IsArenaAdjustShown())
        return m_arenaView->QuerySaveAdjustment(rememberable);
    if (IsZonesAdjustShown())
        return m_zonesView->QuerySaveAdjustment(rememberable);
    return true;
}
