#pragma once

#include <wx/string.h>

#include <functional>

class CMainFrame;
struct tWorkerProgress;

// What the command classes need of the program beyond the experiment and its engines.
class ICommandHost
{
public:
    // Null before the main window exists and after it is gone.
    virtual CMainFrame* GetMainFrame() const = 0;
    // The experiment shows its own messages; false when it did not open.
    virtual bool OpenExperimentFile(const wxString& path, bool bNewFile) = 0;
    virtual void UpdateTitle() = 0;
    virtual void RefreshHomePage() = 0;
    // An opening, a save or a close is under way between the two: second starts wait for it.
    virtual void BeginFileOperation() = 0;
    virtual void EndFileOperation() = 0;
    // Around a modal dialog: the video of the page shown stops, then plays again if it played.
    virtual void SuspendVideo() = 0;
    virtual void ResumeVideo() = 0;
    // A calculation on a worker under the progress window; its result (false also when the user
    // cancelled it).
    virtual bool RunCalculation(const std::function<bool(const tWorkerProgress&)>& work,
                                bool bAllowCancel) = 0;

protected:
    ~ICommandHost() = default;
};

// An opening, a save or a close for the length of the object.
class CFileOperation
{
public:
    explicit CFileOperation(ICommandHost& host) : m_Host(host) { m_Host.BeginFileOperation(); }
    ~CFileOperation() { m_Host.EndFileOperation(); }
    CFileOperation(const CFileOperation&) = delete;
    CFileOperation& operator=(const CFileOperation&) = delete;

private:
    ICommandHost& m_Host;
};
