#pragma once

#include <chrono>
#include <functional>

class wxWindow;

namespace testlib
{
// Dispatches events on the user-interface thread until the condition holds or the time is up.
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(5));
// Destroys a top-level window at once instead of at the next idle time: its children may point to
// a fixture's members, which are gone by then.
void DestroyNow(wxWindow* window);
} // namespace testlib
