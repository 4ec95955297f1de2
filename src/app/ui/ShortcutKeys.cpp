/*
 * Decides which keys the player, the picture and behaviour scoring may take, and carries them out.
 * MayTakeShortcut turns away keys meant for text, VirtualKeyOf translates the wx code, and
 * ProcessShortcutKey acts on the resulting code through the target interface. ScoreBehaviorKey
 * does the scoring itself, writing into the current test's lists. A true result means the key is
 * used up; false leaves it for others.
 */
#include "app/ui/ShortcutKeys.h"

#include "app/ui/ChildView.h"
#include "experiment/TestRecord.h"
#include "experiment/TestViewContext.h"
#include "protocol/Protocol.h"
#include "protocol/RecBehavior.h"

#include <wx/combo.h>
#include <wx/event.h>
#include <wx/spinctrl.h>
#include <wx/textentry.h>
#include <wx/window.h>

bool ProcessShortcutKey(IShortcutTarget& target, int key, bool keyUp, bool shift)
{
    const int page = target.GetPage();
    if (page != CChildView::PAGE_TEST && page != CChildView::PAGE_VIDEO)
        return false;
    const auto behaviorKey = [&]
    {
        return page == CChildView::PAGE_TEST && target.IsScoringBehaviors() &&
               target.ProcessBehaviorKey(key, keyUp);
    };
    // Player and picture keys act on the press alone. Releases go to scoring, which is told of
    // both edges of a key.
    if (keyUp)
        return behaviorKey();
    const bool idle = !target.IsAnalysing() && !target.IsRecording();
    // A press that has a case here is never offered to scoring, even when the case returns false.
    // Adding a case therefore takes that key's press away from the behaviours.
    switch (key)
    {
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        return target.MoveSelectionByKey(key, shift);
    case VK_ADD:
    case VK_SUBTRACT:
        target.Zoom(key == VK_ADD);
        return true;
    case VK_SPACE:
        if (!target.IsFirstFrameVisible() || !idle)
            return false;
        // The key counts as consumed even when neither branch applies, that is, with no pause
        // button and the last-frame button disabled.
        if (target.IsPauseVisible())
            target.StopPlayback();
        else if (target.IsLastFrameEnabled())
            target.StartPlayback();
        return true;
    case 'N':
        // The state of the last-frame button tells whether there is anything ahead to step to; B
        // uses the first-frame button in the same way.
        if (!idle || !target.IsFirstFrameVisible() || !target.IsLastFrameEnabled())
            return false;
        target.NextFrame();
        return true;
    case 'B':
        if (!idle || !target.IsFirstFrameVisible() || !target.IsFirstFrameEnabled())
            return false;
        target.PreviousFrame();
        return true;
    case 'X':
    case 'C':
    case 'V':
    {
        if (!idle)
            return false;
        int value = 1;
        bool multiply = true;
        target.GetSpeed(value, multiply);
        if (key == 'X')
            SpeedSlower(value, multiply);
        else if (key == 'V')
            SpeedFaster(value, multiply);
        else
        {
            // C goes straight back to speed 1, while X and V step from the speed just read.
            value = 1;
            multiply = true;
        }
        target.SetSpeed(value, multiply);
        return true;
    }
    default:
        return behaviorKey();
    }
}

bool ScoreBehaviorKey(CTestViewContext& experiment, int key, bool keyUp, bool scoring, std::uint32_t ms,
                      bool& changed, int& idBehavior)
{
    // Set before the first return, so every refusal leaves false and -1 behind.
    changed = false;
    idBehavior = -1;
    CTestRecord& test = experiment.CurrentTestRecord();
    if (test.m_Id < 0 || test.m_IdProtocol < 0)
        return false;
    const CProtocol* protocol = experiment.FindProtocol(test.m_IdProtocol);
    if (!protocol)
        return false;
    const CBehavior* definition = nullptr;
    for (const auto& behavior : protocol->m_Behaviors.m_Items)
    {
        // The first behaviour with the key wins; a later one with the same key is not reached.
        if (behavior && behavior->m_Key == key)
        {
            definition = behavior.get();
            break;
        }
    }
    if (!definition || !scoring || experiment.IsReadOnly(false))
        return false;
    CListRecBehavior* list = FindRecBehavior(test.m_RecBehaviors, definition->m_Id);
    // A behaviour's list is created at its first accepted key. The pointer is taken from the
    // container after the insertion, which now owns the list.
    if (!list)
    {
        test.m_RecBehaviors.m_Lists.push_back(std::make_unique<CListRecBehavior>(
            test.m_RecBehaviors.m_IdProtocol, definition->m_Id, definition->m_Key, definition->m_Type));
        list = test.m_RecBehaviors.m_Lists.back().get();
    }
    bool added = false;
    if (!list->OnKey(key, keyUp, ms, added))
        return false;
    // The function can return true with changed false: the key was taken but added no occurrence.
    changed = added;
    idBehavior = definition->m_Id;
    return true;
}

int VirtualKeyOf(const wxKeyEvent& event)
{
    const int code = event.GetKeyCode();
    switch (code)
    {
    case WXK_SPACE:
        return VK_SPACE;
    case WXK_LEFT:
        return VK_LEFT;
    case WXK_UP:
        return VK_UP;
    case WXK_RIGHT:
        return VK_RIGHT;
    case WXK_DOWN:
        return VK_DOWN;
    case WXK_NUMPAD_ADD:
        return VK_ADD;
    case WXK_NUMPAD_SUBTRACT:
        return VK_SUBTRACT;
    default:
        break;
    }
    // Lower case is folded to upper: 'n' is 110 - 97 + 65 = 78, the code of 'N'.
    if (code >= 'a' && code <= 'z')
        return code - 'a' + 'A';
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))
        return code;
    // The numeric keypad's digits keep codes of their own, from 96 for 0 to 105 for 9, so they
    // differ from the digits of the main row.
    if (code >= WXK_NUMPAD0 && code <= WXK_NUMPAD9)
        return 96 + (code - WXK_NUMPAD0);
    return 0;
}

bool MayTakeShortcut(const wxKeyEvent& event, const wxWindow* focus)
{
    if (event.ControlDown() || event.AltDown() || event.MetaDown())
        return false;
    // The focus may sit on an inner part of a compound control, so its parents are checked as
    // well, up to and including the top-level window. With no focus window the key may be taken.
    for (const wxWindow* window = focus; window; window = window->GetParent())
    {
        if (dynamic_cast<const wxTextEntry*>(window) || dynamic_cast<const wxSpinCtrl*>(window) ||
            dynamic_cast<const wxSpinCtrlDouble*>(window) || dynamic_cast<const wxComboCtrl*>(window))
            return false;
        if (window->IsTopLevel())
            break;
    }
    return true;
}
