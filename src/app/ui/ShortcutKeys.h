#pragma once

// The keys the main frame takes on the current-test and video pages before anything else sees
// them: the player (play, pause, single frames, the speed ladder), the picture (zoom, moving the
// selection) and, on the current-test page in behaviour scoring, the scored behaviours. The
// rules here know nothing of windows: the frame hands them its page's player. User-interface
// thread.

#include "video/PlaybackSpeed.h"

#include <cstdint>

class CTestViewContext;
class wxKeyEvent;
class wxWindow;

// The virtual-key codes the shortcuts and the behaviour keys are written in.
enum : int
{
    VK_SPACE = 32,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_ADD = 107,
    VK_SUBTRACT = 109
};

// What the keys act on: the page's player, its picture and its command bar.
class IShortcutTarget
{
public:
    virtual ~IShortcutTarget() = default;
    // The child view's page.
    virtual int GetPage() const = 0;
    virtual bool IsAnalysing() const = 0;
    virtual bool IsRecording() const = 0;
    // True when the picture moved something.
    virtual bool MoveSelectionByKey(int key, bool shift) = 0;
    virtual void Zoom(bool in) = 0;
    // The command bar's buttons.
    virtual bool IsFirstFrameVisible() const = 0;
    virtual bool IsFirstFrameEnabled() const = 0;
    virtual bool IsPauseVisible() const = 0;
    virtual bool IsLastFrameEnabled() const = 0;
    // Clears the bar's position text and stops the engine's threads.
    virtual void StopPlayback() = 0;
    virtual void StartPlayback() = 0;
    virtual void NextFrame() = 0;
    virtual void PreviousFrame() = 0;
    virtual void GetSpeed(int& value, bool& multiply) const = 0;
    virtual void SetSpeed(int value, bool multiply) = 0;
    // Page 4 with a current test and the picture in behaviour scoring.
    virtual bool IsScoringBehaviors() const = 0;
    // True when the key was consumed.
    virtual bool ProcessBehaviorKey(int key, bool keyUp) = 0;
};

// True when the key was consumed. Only pages 4 and 7 take keys.
bool ProcessShortcutKey(IShortcutTarget& target, int key, bool keyUp, bool shift);

// A key of the current test's behaviours at ms of the video. False when it is not taken: no
// behaviour of the test's protocol has that key, not scoring, or the experiment is read-only.
// changed tells that an occurrence was added; idBehavior names the behaviour.
bool ScoreBehaviorKey(CTestViewContext& experiment, int key, bool keyUp, bool scoring, std::uint32_t ms,
                      bool& changed, int& idBehavior);

// The virtual-key code of a key event (letters upper case, digits, the keys above, F keys);
// 0 for keys that have none of ours.
int VirtualKeyOf(const wxKeyEvent& event);
// A key the shortcuts may take: not held with Ctrl or Alt, and not typed into a window that
// takes text (an edit, a combo, a spin control or a grid's editor).
bool MayTakeShortcut(const wxKeyEvent& event, const wxWindow* focus);
