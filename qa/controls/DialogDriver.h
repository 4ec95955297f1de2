#pragma once

#include <wx/checkbox.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <chrono>
#include <functional>

// Drives a modal dialog from inside its own loop: polls on the user-interface thread and runs
// the step once its condition holds.
class DialogDriver : public wxTimer
{
public:
    DialogDriver(std::function<bool()> ready, std::function<void()> step)
        : m_ready(std::move(ready)), m_step(std::move(step))
    {
        Start(2);
    }
    bool Ran() const { return m_ran; }

private:
    void Notify() override
    {
        if (m_ran || !m_ready())
            return;
        m_ran = true;
        Stop();
        m_step();
    }

    std::function<bool()> m_ready;
    std::function<void()> m_step;
    bool m_ran = false;
};

// The shown top-level window of type T, if any.
template <class T> T* FindShown()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<T*>(window); found != nullptr && found->IsShown())
            return found;
    return nullptr;
}

// What a click does: the button's own command, dispatched as the toolkit would.
inline void Click(wxWindow* control)
{
    wxCommandEvent event(wxEVT_BUTTON, control->GetId());
    event.SetEventObject(control);
    control->ProcessWindowEvent(event);
}

inline void SetTicked(wxCheckBox* box, bool ticked)
{
    box->SetValue(ticked);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(ticked ? 1 : 0);
    box->ProcessWindowEvent(event);
}

inline void PressKey(wxWindow* window, int key, bool control = false)
{
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = key;
    event.SetControlDown(control);
    event.SetEventObject(window);
    window->ProcessWindowEvent(event);
}
