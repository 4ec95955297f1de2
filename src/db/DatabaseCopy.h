#pragma once

#include <wx/string.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// Why a copy failed; the caller words it in the interface language.
struct tDatabaseCopyError
{
    enum class Kind
    {
        None,
        // m_Path does not exist.
        SourceMissing,
        Cancelled,
        // SQLite refused: m_nCode is its result code, m_Detail its message.
        Database,
        // The system refused an operation on m_Path: m_nCode is the errno value.
        System,
        // m_Path ended before its size was read: the file is damaged.
        Truncated
    };
    Kind m_Kind = Kind::None;
    wxString m_Path;
    int m_nCode = 0;
    wxString m_Detail;
};

// Copies an SQLite file without ever leaving the target half-written: the copy goes to a new
// temporary file beside the target (TemporaryCopyPrefix, this process's id, a dot and six
// characters), is synced and then renamed over it. A failure or a cancel leaves the target as
// it was and removes the temporary file; error receives the reason, which names the target
// rather than the temporary file. A target that is a link, a folder or anything but a regular
// file is refused (System, with ELOOP, EISDIR or EEXIST). With damage, the copy is checked
// before it is put in place (QuickCheckDatabase) and damage receives the check's first
// message, empty when the copy is sound. With heldFd, the copy is claimed (platform::LockClaim)
// from the moment its temporary file is made, and on success heldFd receives that descriptor,
// still open, so that no other process ever finds the target unclaimed.
bool CopyDatabaseFile(const wxString& from, const wxString& to, tDatabaseCopyError& error,
                      const std::atomic<bool>* cancel = nullptr, wxString* damage = nullptr,
                      int* heldFd = nullptr);

// ".<target name>.": the temporary files of copies to that target begin with it, followed by
// the copying process's id and a dot.
wxString TemporaryCopyPrefix(const wxString& targetName);

// Removes the temporary files of copies to target that a process no longer running left
// (killed during a copy); those of a running process and anything not ours stay.
void RemoveLeftTemporaryCopies(const wxString& target);

// Whether another live process is making a claimed copy to target right now.
bool IsClaimedCopyInProgress(const wxString& target);

// SQLite's quick_check; false with its first message, or the reason the file could not be read.
bool QuickCheckDatabase(const wxString& path, wxString& problem, const std::atomic<bool>* cancel = nullptr);

// The same copy on a thread of its own, so that a large file is copied while its content is
// already being read. Whoever needs the target waits for it; destroying the object cancels a
// copy still running.
class CBackgroundDatabaseCopy
{
public:
    // onFinished runs on the copying thread once the result is known. With bCheck the copy is
    // checked (QuickCheckDatabase) before it counts as finished. With bClaim the copy is claimed
    // as CopyDatabaseFile's heldFd does, and the object holds the claim until TakeClaim.
    CBackgroundDatabaseCopy(const wxString& from, const wxString& to, std::function<void()> onFinished = {},
                            bool bCheck = false, bool bClaim = false);
    ~CBackgroundDatabaseCopy();
    CBackgroundDatabaseCopy(const CBackgroundDatabaseCopy&) = delete;
    CBackgroundDatabaseCopy& operator=(const CBackgroundDatabaseCopy&) = delete;

    // Blocks until the copy ended; true when the target now holds the copy. Any thread.
    bool Wait(tDatabaseCopyError* error = nullptr);
    bool IsFinished() const;
    // After Wait: the check's first message when the copy was found damaged, else empty.
    wxString GetDamage() const;
    // Stops the copy where it is and waits for the thread; the target is left as it was when
    // the copy had not finished.
    void Cancel();
    // After a successful Wait with bClaim: the claimed descriptor, which the caller then owns;
    // -1 once taken.
    int TakeClaim();

private:
    std::atomic<bool> m_bCancel{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_bFinished = false;
    bool m_bCopied = false;
    // Kept as UTF-8, since wxString copies are not safe across threads.
    tDatabaseCopyError::Kind m_ErrorKind = tDatabaseCopyError::Kind::None;
    int m_nErrorCode = 0;
    std::string m_strErrorPath;
    std::string m_strErrorDetail;
    std::string m_strDamage;
    int m_nClaimFd = -1;
    std::mutex m_joinMutex;
    std::thread m_thread;
};
