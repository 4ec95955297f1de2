/*
 * Stands in for the user: the constructor installs a Services object that records each message box
 * and file dialog and answers it from queues the test has filled. Services and the recorder share
 * one State, guarded by its mutex, so requests and the test's own calls may come from different
 * threads. Answers are used up in the order they were queued, and the destructor puts the earlier
 * services back.
 */
#include "UiRecorder.h"

namespace testlib
{

class UiRecorder::Services final : public platform::UiServices
{
public:
    explicit Services(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    int MessageBox(const wxString& text, const wxString& caption, unsigned style) override
    {
        // The hook is copied under the lock but runs without it: the mutex is not recursive, so a
        // hook that calls QueueAnswer or Boxes would otherwise deadlock.
        std::function<void(const Box&)> hook;
        {
            std::lock_guard lock(m_state->mutex);
            m_state->boxes.push_back({text, caption, style});
            hook = m_state->onBox;
        }
        if (hook)
            hook({text, caption, style});
        // The lock is taken afresh after the hook, so an answer the hook has just queued can serve
        // this very box.
        std::lock_guard lock(m_state->mutex);
        if (m_state->answers.empty())
            return platform::DismissAnswer(style);
        int answer = m_state->answers.front();
        m_state->answers.pop_front();
        return answer;
    }
    bool FileOpen(const platform::FileDialogRequest& request, std::vector<wxString>& paths) override
    {
        std::lock_guard lock(m_state->mutex);
        m_state->openRequests.push_back(request);
        if (m_state->openPaths.empty())
            return false;
        // One queued path answers one dialog; any paths the caller passed in are replaced by that
        // single one.
        paths = {m_state->openPaths.front()};
        m_state->openPaths.pop_front();
        return true;
    }
    bool FileSave(const platform::FileDialogRequest& request, wxString& path) override
    {
        std::lock_guard lock(m_state->mutex);
        m_state->saveRequests.push_back(request);
        if (m_state->savePaths.empty())
            return false;
        path = m_state->savePaths.front();
        m_state->savePaths.pop_front();
        return true;
    }
    bool FileSaveWithFilter(const platform::FileDialogRequest& request, wxString& path,
                            int& filterIndex) override
    {
        {
            // This inner scope frees the mutex before FileSave locks it again. Without a queued
            // filter the request's own index is given back, even when the dialog then ends as
            // cancelled.
            std::lock_guard lock(m_state->mutex);
            filterIndex = request.filterIndex;
            if (!m_state->saveFilters.empty())
            {
                filterIndex = m_state->saveFilters.front();
                m_state->saveFilters.pop_front();
            }
        }
        return FileSave(request, path);
    }
    void RefreshMainTitle() override
    {
        std::lock_guard lock(m_state->mutex);
        ++m_state->titleRefreshes;
    }

private:
    std::shared_ptr<State> m_state;
};

UiRecorder::UiRecorder() : m_state(std::make_shared<State>())
{
    m_previous = platform::SetUiServices(std::make_unique<Services>(m_state));
}

UiRecorder::~UiRecorder()
{
    // Recorders that overlap must go in reverse order of creation, since each puts back the
    // services it found.
    platform::SetUiServices(std::move(m_previous));
}

void UiRecorder::OnBox(std::function<void(const Box&)> hook)
{
    std::lock_guard lock(m_state->mutex);
    m_state->onBox = std::move(hook);
}

void UiRecorder::QueueAnswer(int answer)
{
    std::lock_guard lock(m_state->mutex);
    m_state->answers.push_back(answer);
}

void UiRecorder::QueueOpenPath(const wxString& path)
{
    std::lock_guard lock(m_state->mutex);
    m_state->openPaths.push_back(path);
}

void UiRecorder::QueueSavePath(const wxString& path)
{
    std::lock_guard lock(m_state->mutex);
    m_state->savePaths.push_back(path);
}

void UiRecorder::QueueSavePath(const wxString& path, int filterIndex)
{
    std::lock_guard lock(m_state->mutex);
    m_state->savePaths.push_back(path);
    m_state->saveFilters.push_back(filterIndex);
}

std::vector<UiRecorder::Box> UiRecorder::Boxes() const
{
    // The getters return copies, so a test can go through them while further requests are
    // recorded.
    std::lock_guard lock(m_state->mutex);
    return m_state->boxes;
}

std::vector<platform::FileDialogRequest> UiRecorder::OpenRequests() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->openRequests;
}

std::vector<platform::FileDialogRequest> UiRecorder::SaveRequests() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->saveRequests;
}

int UiRecorder::TitleRefreshes() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->titleRefreshes;
}

void UiRecorder::Clear()
{
    // Unused answers go as well as the records, but a hook set with OnBox stays in place.
    std::lock_guard lock(m_state->mutex);
    m_state->boxes.clear();
    m_state->openRequests.clear();
    m_state->saveRequests.clear();
    m_state->answers.clear();
    m_state->openPaths.clear();
    m_state->savePaths.clear();
    m_state->saveFilters.clear();
    m_state->titleRefreshes = 0;
}

} // namespace testlib
