/*
 * Packs a message number, two parameters and a text into the payload of a wxThreadEvent, for the
 * queue or for immediate processing. Both routes also store the number as the event's int, so a
 * receiver can read it without unpacking the payload.
 */
#include "platform/AppMessage.h"

namespace platform
{

wxDEFINE_EVENT(EVT_APP_MESSAGE, wxThreadEvent);

void PostAppMessage(wxEvtHandler* target, int message, std::intptr_t wParam, std::intptr_t lParam,
                    const wxString& text)
{
    if (!target)
        return;
    // On the heap because wxQueueEvent takes ownership and deletes it after dispatch.
    auto* event = new wxThreadEvent(EVT_APP_MESSAGE);
    AppMessage payload{message, wParam, lParam, text};
    // wxString is not safe to share between threads: deep copy.
    payload.text = wxString(text.wc_str());
    event->SetPayload(payload);
    event->SetInt(message);
    wxQueueEvent(target, event);
}

void SendAppMessage(wxEvtHandler* target, int message, std::intptr_t wParam, std::intptr_t lParam,
                    const wxString& text)
{
    if (!target)
        return;
    wxThreadEvent event(EVT_APP_MESSAGE);
    event.SetPayload(AppMessage{message, wParam, lParam, text});
    event.SetInt(message);
    target->ProcessEvent(event);
}

AppMessage GetAppMessage(const wxThreadEvent& event)
{
    return event.GetPayload<AppMessage>();
}

} // namespace platform
