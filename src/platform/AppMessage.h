#pragma once

#include <wx/event.h>
#include <wx/string.h>

#include <cstdint>

// Private messages between threads and windows: a number (WM_APP + N) and two parameters,
// queued from any thread and dispatched by the receiver in one switch. Texts travel by value.
inline constexpr int WM_APP = 0x8000;

namespace platform
{

struct AppMessage
{
    int message = 0;
    std::intptr_t wParam = 0;
    std::intptr_t lParam = 0;
    wxString text;
};

wxDECLARE_EVENT(EVT_APP_MESSAGE, wxThreadEvent);

// Queues the message for the target's event loop; safe from any thread. A null target drops it.
void PostAppMessage(wxEvtHandler* target, int message, std::intptr_t wParam = 0, std::intptr_t lParam = 0,
                    const wxString& text = wxString());

// Delivers the message to the target at once, before returning; UI thread only. A null target
// drops it.
void SendAppMessage(wxEvtHandler* target, int message, std::intptr_t wParam = 0, std::intptr_t lParam = 0,
                    const wxString& text = wxString());

// The message carried by an event of EVT_APP_MESSAGE.
AppMessage GetAppMessage(const wxThreadEvent& event);

} // namespace platform
