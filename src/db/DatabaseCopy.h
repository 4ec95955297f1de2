#pragma once

#include <wx/string.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// Copies an SQLite file without ever leaving the target half-written: the copy goes to a
// temporary file beside the target, is synced and then renamed over it. A failure or a cancel
// leaves the target as it was and removes the temporary file; error receives the reason.
bool CopyDatabaseFile(const wxString& from, const wxString& to, wxString& error,
                      const std::atomic<bool>* cancel = nullptr);

// The same copy on a thread of its own, so that a large file is copied while its content is
// already being read. Whoever needs the target waits for it; destroying the object cancels a
// copy still running.
class CBackgroundDatabaseCopy
{
public:
    // onFinished runs on the copying thread once the result is known.
    CBackgroundDatabaseCopy(const wxString& from, const wxString& to, std::function<void()> onFinished = {});
    ~CBackgroundDatabaseCopy();
    CBackgroundDatabaseCopy(const CBackgroundDatabaseCopy&) = delete;
    CBackgroundDatabaseCopy& operator=(const CBackgroundDatabaseCopy&) = delete;

    // Blocks until the copy ended; true when the target now holds the copy. Any thread.
    bool Wait(wxString* error = nullptr);
    bool IsFinished() const;
    // Stops the copy where it is and waits for the thread; the target is left as it was when
    // the copy had not finished.
    void Cancel();

private:
    std::atomic<bool> m_bCancel{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_bFinished = false;
    bool m_bCopied = false;
    std::string m_strError;
    std::mutex m_joinMutex;
    std::thread m_thread;
};
