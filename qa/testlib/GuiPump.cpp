/*
 * Lets a test wait on the user-interface thread by yielding to pending events until a condition
 * holds, which is also how a window's deferred destruction is waited out.
 */
#include "GuiPump.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/window.h>

#include <thread>

namespace testlib
{

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // Without an active loop it just sleeps and polls.
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            loop->YieldFor(wxEVT_CATEGORY_ALL);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void DestroyNow(wxWindow* window)
{
    window->Destroy();
    PumpUntil([window] { return !wxTheApp->IsScheduledForDestruction(window); });
}

} // namespace testlib
