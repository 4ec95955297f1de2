#pragma once

#include <chrono>
#include <functional>

namespace testlib
{
// Dispatches events on the user-interface thread until the condition holds or the time is up.
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(5));
} // namespace testlib
