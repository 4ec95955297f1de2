#include "platform/ui/WxUiServices.h"

#include "testlib/GuiPump.h"
#include "testlib/TempDir.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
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

constexpr int kCancelResponse = -6;
constexpr int kAcceptResponse = -3;

// Asks for a file and, once the toolkit's modal dialog is up, hands it to act, which answers it.
// False when no dialog came up or the toolkit's calls are missing.
bool DriveTheFileDialog(const std::function<void()>& ask, const std::function<void(void* dialog)>& act)
{
    const auto toplevels = ToolkitCall<tToolkitList* (*)()>("gtk_window_list_toplevels");
    const auto freeList = ToolkitCall<void (*)(tToolkitList*)>("g_list_free");
    const auto isModal = ToolkitCall<int (*)(void*)>("gtk_window_get_modal");
    const auto isVisible = ToolkitCall<int (*)(void*)>("gtk_widget_get_visible");
    if (!toplevels || !freeList || !isModal || !isVisible)
        return false;
    bool shown = false;
    wxTimer look;
    look.Bind(wxEVT_TIMER,
              [&](wxTimerEvent&)
              {
                  tToolkitList* list = toplevels();
                  for (tToolkitList* item = list; item && !shown; item = item->next)
                      if (isModal(item->data) && isVisible(item->data))
                      {
                          look.Stop();
                          shown = true;
                          act(item->data);
                      }
                  freeList(list);
              });
    look.Start(20);
    ask();
    return shown;
}

void Respond(void* dialog, int response)
{
    if (const auto respond = ToolkitCall<void (*)(void*, int)>("gtk_dialog_response"))
        respond(dialog, response);
}

// Reads the title of the toolkit's dialog, then cancels it.
wxString TitleOfTheFileDialog(const std::function<void()>& ask)
{
    const auto titleOf = ToolkitCall<const char* (*)(void*)>("gtk_window_get_title");
    if (!titleOf)
        return "(no toolkit)";
    wxString title;
    const bool shown = DriveTheFileDialog(ask,
                                          [&](void* dialog)
                                          {
                                              const char* text = titleOf(dialog);
                                              title = wxString::FromUTF8(text ? text : "");
                                              Respond(dialog, kCancelResponse);
                                          });
    return shown ? title : "(not shown)";
}

// The folder the dialog shows once it has come up (the toolkit may set it a moment later).
wxString ShownFolder(void* dialog)
{
    const auto folderOf = ToolkitCall<char* (*)(void*)>("gtk_file_chooser_get_current_folder");
    const auto freeText = ToolkitCall<void (*)(void*)>("g_free");
    if (!folderOf || !freeText)
        return "(no toolkit)";
    for (int i = 0; i < 50; ++i)
    {
        if (char* folder = folderOf(dialog))
        {
            const wxString shown = wxString::FromUTF8(folder);
            freeText(folder);
            return shown;
        }
        wxYield();
        wxMilliSleep(10);
    }
    return "(none)";
}

// Reads the folder shown, then cancels the dialog.
wxString StartFolderOfTheFileDialog(const std::function<void()>& ask)
{
    wxString folder = "(not shown)";
    DriveTheFileDialog(ask,
                       [&](void* dialog)
                       {
                           folder = ShownFolder(dialog);
                           Respond(dialog, kCancelResponse);
                       });
    return folder;
}

// Reads the folder shown, then saves under name in another folder.
wxString StartFolderThenSaveIn(const std::function<void()>& ask, const wxString& folder, const wxString& name)
{
    const auto setFolder = ToolkitCall<int (*)(void*, const char*)>("gtk_file_chooser_set_current_folder");
    const auto setName = ToolkitCall<void (*)(void*, const char*)>("gtk_file_chooser_set_current_name");
    if (!setFolder || !setName)
        return "(no toolkit)";
    wxString shown = "(not shown)";
    DriveTheFileDialog(ask,
                       [&](void* dialog)
                       {
                           shown = ShownFolder(dialog);
                           setFolder(dialog, folder.utf8_str());
                           setName(dialog, name.utf8_str());
                           Respond(dialog, kAcceptResponse);
                       });
    return shown;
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

TEST(WxUiServices, AFileDialogStartsInItsOwnFolderElseTheLastOneUsedElseTheFallback)
{
    testlib::TempDir last;
    testlib::TempDir fallback;
    const wxString lastFolder = wxString::FromUTF8(last.Path().string());
    const wxString fallbackFolder = wxString::FromUTF8(fallback.Path().string());
    const wxString gone = lastFolder + "/gone";
    const wxString documents = wxStandardPaths::Get().GetDocumentsDir();
    struct Case
    {
        const char* what;
        wxString dir, file, last, fallback, expected;
    };
    const Case cases[] = {
        {"its own folder", "/srv/lab", "", lastFolder, fallbackFolder, "/srv/lab"},
        {"its own folder, with a name", "/srv/lab", "a.xlsx", lastFolder, fallbackFolder, "/srv/lab"},
        // The toolkit takes the folder from a file name that has one.
        {"a name with its folder", "", "/srv/lab/a.xlsx", lastFolder, fallbackFolder, ""},
        {"a bare name", "", "a.xlsx", lastFolder, fallbackFolder, lastFolder},
        {"nothing", "", "", lastFolder, fallbackFolder, lastFolder},
        {"no file chosen yet", "", "", "", fallbackFolder, fallbackFolder},
        {"the last folder removed", "", "", gone, fallbackFolder, fallbackFolder},
        {"no experiment open", "", "", "", "", documents},
        {"both removed", "", "", gone, gone, documents},
    };
    for (const Case& c : cases)
    {
        platform::FileDialogRequest request;
        request.defaultDir = c.dir;
        request.defaultFile = c.file;
        EXPECT_EQ(c.expected, platform::FileDialogStartFolder(request, c.last, c.fallback)) << c.what;
    }
}

TEST(WxUiServices, AFileDialogAskedWithoutAFolderStartsWhereTheLastFileWasChosen)
{
    testlib::TempDir experiment;
    testlib::TempDir elsewhere;
    const wxString experimentFolder = wxString::FromUTF8(experiment.Path().string());
    const wxString otherFolder = wxString::FromUTF8(elsewhere.Path().string());
    platform::WxUiServices services;
    services.SetDefaultFolder([&] { return experimentFolder; });
    platform::FileDialogRequest request;
    request.wildcard = "Images (*.png)|*.png";
    request.overwritePrompt = false;
    wxString path;
    std::vector<wxString> paths;

    // Before any file is chosen: the experiment's folder, not the working folder.
    EXPECT_EQ(experimentFolder, StartFolderOfTheFileDialog([&] { services.FileOpen(request, paths); }));
    EXPECT_EQ(experimentFolder,
              StartFolderThenSaveIn([&] { services.FileSave(request, path); }, otherFolder, "chart.png"));
    EXPECT_TRUE(wxFileName(path).SameAs(wxFileName(otherFolder, "chart.png"))) << path;

    EXPECT_EQ(otherFolder, StartFolderOfTheFileDialog([&] { services.FileOpen(request, paths); }));
    request.defaultFile = "heat map.png";
    int filter = 0;
    EXPECT_EQ(otherFolder,
              StartFolderOfTheFileDialog([&] { services.FileSaveWithFilter(request, path, filter); }));
    // A folder the caller names is kept.
    request.defaultDir = experimentFolder;
    EXPECT_EQ(experimentFolder, StartFolderOfTheFileDialog([&] { services.FileOpen(request, paths); }));
}
