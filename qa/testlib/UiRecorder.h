#pragma once

#include "platform/UiServices.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace testlib
{

// UI services that record every request and answer from queues the test fills. Without a
// queued answer a box is dismissed and a dialog cancelled. Installed for the object's life.
class UiRecorder
{
public:
    struct Box
    {
        wxString text;
        wxString caption;
        unsigned style = 0;
    };

    UiRecorder();
    ~UiRecorder();
    UiRecorder(const UiRecorder&) = delete;
    UiRecorder& operator=(const UiRecorder&) = delete;

    void QueueAnswer(int answer);
    // Runs while a box is "on screen", before its answer is taken: what happens meanwhile.
    void OnBox(std::function<void(const Box&)> hook);
    void QueueOpenPath(const wxString& path);
    void QueueSavePath(const wxString& path);
    // The path and the filter (from 0) the save dialog answers with.
    void QueueSavePath(const wxString& path, int filterIndex);

    std::vector<Box> Boxes() const;
    std::vector<platform::FileDialogRequest> OpenRequests() const;
    std::vector<platform::FileDialogRequest> SaveRequests() const;
    int TitleRefreshes() const;
    void Clear();

private:
    class Services;
    struct State
    {
        mutable std::mutex mutex;
        std::deque<int> answers;
        std::deque<wxString> openPaths;
        std::deque<wxString> savePaths;
        std::deque<int> saveFilters;
        std::vector<Box> boxes;
        std::vector<platform::FileDialogRequest> openRequests;
        std::vector<platform::FileDialogRequest> saveRequests;
        int titleRefreshes = 0;
        std::function<void(const Box&)> onBox;
    };
    std::shared_ptr<State> m_state;
    std::unique_ptr<platform::UiServices> m_previous;
};

} // namespace testlib
