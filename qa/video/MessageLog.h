/*
 * Keeps the thread events queued to it in a list that tests can count and poll. QueueEvent stores
 * a message in the posting thread itself, so a test without an event loop still sees it; the bound
 * handler covers events that are processed directly instead of queued. Count and WaitFor read the
 * list under the mutex that Add writes it with.
 */
#pragma once

#include "platform/AppMessage.h"
#include "video/EngineMessages.h"

#include <wx/event.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

// Takes an engine's messages as they are queued, from any thread, without an event loop.
class MessageLog : public wxEvtHandler, public CEngineMessagePoster
{
public:
    MessageLog() : CEngineMessagePoster(this)
    {
        Bind(platform::EVT_APP_MESSAGE,
             [this](wxThreadEvent& event) { Add(platform::GetAppMessage(event)); });
    }
    void QueueEvent(wxEvent* event) override
    {
        if (auto* e = dynamic_cast<wxThreadEvent*>(event))
            Add(platform::GetAppMessage(*e));
        // A queued event belongs to the handler in wxWidgets, so it is deleted here even when it
        // was no thread event.
        delete event;
    }
    // wParam and lParam -1: any.
    int Count(int message, std::intptr_t wParam = -1, std::intptr_t lParam = -1)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        for (const auto& m : m_messages)
            if (m.message == message && (wParam < 0 || m.wParam == wParam) &&
                (lParam < 0 || m.lParam == lParam))
                ++n;
        return n;
    }
    bool WaitFor(int message, std::intptr_t wParam, int count = 1, std::intptr_t lParam = -1)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Count drops the mutex between polls, so posting threads can add.
        while (Count(message, wParam, lParam) < count)
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

private:
    void Add(const platform::AppMessage& m)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.push_back(m);
    }
    std::mutex m_mutex;
    std::vector<platform::AppMessage> m_messages;
};
