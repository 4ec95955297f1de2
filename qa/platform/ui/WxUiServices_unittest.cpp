#include "platform/ui/WxUiServices.h"

#include "testlib/GuiPump.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/thread.h>
#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
using testlib::PumpUntil;

class Journal
{
public:
    void Add(const std::string& step)
    {
        std::lock_guard lock(m_mutex);
        m_steps.push_back(step);
    }
    std::vector<std::string> Steps() const
    {
        std::lock_guard lock(m_mutex);
        return m_steps;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_steps;
};

// The UI thread starts pumping only a while after the worker asked, so a call that did not wait
// would let the worker run ahead.
void WaitUntilAskedThenPump(const std::atomic<bool>& asked, const std::atomic<bool>& finished)
{
    while (!asked)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(PumpUntil([&] { return finished.load(); }));
}

TEST(WxUiServices, RunOnUiThreadFromAWorkerRunsThereAndWaits)
{
    Journal journal;
    std::atomic<bool> asked = false;
    std::atomic<bool> finished = false;
    bool onUiThread = false;
    std::thread worker(
        [&]
        {
            journal.Add("before");
            asked = true;
            platform::RunOnUiThread(
                [&]
                {
                    onUiThread = wxIsMainThread();
                    journal.Add("on ui thread");
                });
            journal.Add("after");
            finished = true;
        });
    WaitUntilAskedThenPump(asked, finished);
    worker.join();
    EXPECT_TRUE(onUiThread);
    EXPECT_EQ(journal.Steps(), (std::vector<std::string>{"before", "on ui thread", "after"}));
}

TEST(WxUiServices, RunOnUiThreadOnTheUiThreadRunsAtOnce)
{
    bool ran = false;
    platform::RunOnUiThread([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(WxUiServices, RefreshMainTitleFromAWorkerCallsTheRefresherOnTheUiThread)
{
    platform::WxUiServices services;
    std::atomic<int> calls = 0;
    std::atomic<bool> onUiThread = false;
    services.SetTitleRefresher(
        [&]
        {
            onUiThread = wxIsMainThread();
            ++calls;
        });
    std::atomic<bool> asked = false;
    std::atomic<bool> finished = false;
    int callsWhenReturned = -1;
    std::thread worker(
        [&]
        {
            asked = true;
            services.RefreshMainTitle();
            callsWhenReturned = calls;
            finished = true;
        });
    WaitUntilAskedThenPump(asked, finished);
    worker.join();
    EXPECT_EQ(callsWhenReturned, 1);
    EXPECT_TRUE(onUiThread);

    services.RefreshMainTitle();
    EXPECT_EQ(calls, 2);
}

TEST(WxUiServices, RefreshMainTitleWithoutRefresherDoesNothing)
{
    platform::WxUiServices services;
    std::atomic<bool> finished = false;
    std::thread worker(
        [&]
        {
            services.RefreshMainTitle();
            finished = true;
        });
    EXPECT_TRUE(PumpUntil([&] { return finished.load(); }));
    worker.join();
    services.RefreshMainTitle();
}

} // namespace

namespace
{
// The toolkit's file dialog is not among the program's windows: it is found in the toolkit's own
// list, through the few calls the test needs from the library the program already loaded.
struct tToolkitList
{
    void* data;
    tToolkitList* next;
    tToolkitList* prev;
};
template <typename F> F ToolkitCall(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

// Asks for a file, reads the title of the toolkit's modal dialog once it is up, then cancels it.
wxString TitleOfTheFileDialog(const std::function<void()>& ask)
{
    const auto toplevels = ToolkitCall<tToolkitList* (*)()>("gtk_window_list_toplevels");
    const auto freeList = ToolkitCall<void (*)(tToolkitList*)>("g_list_free");
    const auto isModal = ToolkitCall<int (*)(void*)>("gtk_window_get_modal");
    const auto isVisible = ToolkitCall<int (*)(void*)>("gtk_widget_get_visible");
    const auto titleOf = ToolkitCall<const char* (*)(void*)>("gtk_window_get_title");
    const auto respond = ToolkitCall<void (*)(void*, int)>("gtk_dialog_response");
    if (!toplevels || !freeList || !isModal || !isVisible || !titleOf || !respond)
        return "(no toolkit)";
    constexpr int kCancelResponse = -6;
    wxString title = "(not shown)";
    wxTimer look;
    look.Bind(wxEVT_TIMER,
              [&](wxTimerEvent&)
              {
                  tToolkitList* list = toplevels();
                  for (tToolkitList* item = list; item; item = item->next)
                      if (isModal(item->data) && isVisible(item->data))
                      {
                          look.Stop();
                          const char* text = titleOf(item->data);
                          title = wxString::FromUTF8(text ? text : "");
                          respond(item->data, kCancelResponse);
                          break;
                      }
                  freeList(list);
              });
    look.Start(20);
    ask();
    return title;
}
} // namespace

TEST(WxUiServices, FileDialogsAskedWithoutATitleShowTheInterfacesOne)
{
    platform::WxUiServices services;
    services.SetFileDialogTitles([](bool bSave) { return bSave ? "Enregistrer" : "Ouvrir"; });
    std::vector<wxString> paths;
    wxString path;
    int filter = 0;
    platform::FileDialogRequest request;
    request.wildcard = "Experiments (*.mvdb)|*.mvdb";
    EXPECT_EQ("Ouvrir", TitleOfTheFileDialog([&] { services.FileOpen(request, paths); }));
    EXPECT_EQ("Enregistrer", TitleOfTheFileDialog([&] { services.FileSave(request, path); }));
    EXPECT_EQ("Enregistrer",
              TitleOfTheFileDialog([&] { services.FileSaveWithFilter(request, path, filter); }));
    // A title of the caller's own is kept.
    request.title = "Export the video";
    EXPECT_EQ("Export the video", TitleOfTheFileDialog([&] { services.FileSave(request, path); }));
}
