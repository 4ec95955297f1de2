/*
 * Runs a body on its own thread and ends it by raising a flag that the body has to poll, then
 * joining.
 */
#include "video/EngineThread.h"

#include <wx/log.h>

#include <chrono>

namespace
{

using Clock = std::chrono::steady_clock;

constexpr auto kStopTimeout = std::chrono::milliseconds(2000);

} // namespace

void CEngineThread::Start(std::function<void()> body)
{
    m_bStop = false;
    if (m_bTimed)
        m_bDone = false;
    // Assigning over a thread that is still joinable would terminate the program, hence the stop
    // required beforehand.
    m_thread = std::thread(std::move(body));
}

void CEngineThread::Stop()
{
    if (!m_thread.joinable())
        return;
    m_bStop = true;
    if (m_bTimed)
    {
        const auto start = Clock::now();
        // This polling only decides whether to warn; the join below waits in any case.
        while (!m_bDone && Clock::now() - start < kStopTimeout)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!m_bDone)
            wxLogWarning("The video thread did not stop within %d ms; still waiting for it.",
                         static_cast<int>(kStopTimeout.count()));
    }
    m_thread.join();
}
