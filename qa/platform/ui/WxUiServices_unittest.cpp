/*
 * Tests the UI services on a live wxWidgets event loop: calls handed from a worker to the UI
 * thread, and file dialogs. In the thread tests the test itself is the UI thread and pumps events
 * until the worker has finished. A file dialog blocks its caller, so a timer started beforehand
 * finds the GTK window from inside the dialog's own event loop and answers it. The GTK functions
 * are looked up by name at run time, and their absence is reported as a result that no test
 * expects. The rules for the start folder and the file extension are also checked directly,
 * without a dialog.
 */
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

// Records steps in the order they happen across the worker and the UI thread. The lock covers both
// adding and copying, so Steps gives a consistent snapshot.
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
    // Mutable so that the const Steps can lock it.
    mutable std::mutex m_mutex;
    std::vector<std::string> m_steps;
};

// The UI thread starts pumping only a while after the worker asked, so a call that did not wait
// would let the worker run ahead.
void WaitUntilAskedThenPump(const std::atomic<bool>& asked, const std::atomic<bool>& finished)
{
    while (!asked)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The flag is set just before the call, so the pause gives the worker time to get through it
    // if it does not wait. In the journal test, "after" would then come before "on ui thread".
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(PumpUntil([&] { return finished.load(); }));
}

TEST(WxUiServices, RunOnUiThreadFromAWorkerRunsThereAndWaits)
{
    Journal journal;
    std::atomic<bool> asked = false;
    std::atomic<bool> finished = false;
    // A plain bool is enough: it is read only after the worker has been joined.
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
    // The worker uses the locals by reference, so it must end before they go out of scope, and
    // before the results are read.
    worker.join();
    EXPECT_TRUE(onUiThread);
    EXPECT_EQ(journal.Steps(), (std::vector<std::string>{"before", "on ui thread", "after"}));
}

TEST(WxUiServices, RunOnUiThreadOnTheUiThreadRunsAtOnce)
{
    bool ran = false;
    // Nothing pumps events here, so a call that was merely queued would leave ran false.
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
    // Takes the count at the moment the call returns. 1 means the refresher had already run by
    // then, 0 that the call did not wait, and -1 that the worker never got that far.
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

    // Called on the UI thread with no pumping afterwards, so the count can reach 2 only if the
    // refresher runs directly.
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
    // Pumping lets a call that goes through the UI thread complete, so the worker cannot block for
    // want of an event loop.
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
    // The fields must keep the order of GLib's GList (data, next, prev), because nodes made by the
    // library are read through this type.
    void* data;
    tToolkitList* next;
    tToolkitList* prev;
};
// Finds a function among the libraries already loaded, or gives null when there is none of that
// name, so callers test the result before use. F has to match the C signature exactly: nothing
// checks the cast.
template <typename F> F ToolkitCall(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

// The values of GTK_RESPONSE_CANCEL and GTK_RESPONSE_ACCEPT, written out because no GTK header is
// included.
constexpr int kCancelResponse = -6;
constexpr int kAcceptResponse = -3;

void Respond(void* dialog, int response)
{
    if (const auto respond = ToolkitCall<void (*)(void*, int)>("gtk_dialog_response"))
        respond(dialog, response);
}

// Asks for a file and hands each of the toolkit's modal dialogs that come up in turn to the next
// act, which answers it. The number of dialogs handed on.
size_t DriveFileDialogs(const std::function<void()>& ask,
                        const std::vector<std::function<void(void* dialog)>>& acts)
{
    const auto toplevels = ToolkitCall<tToolkitList* (*)()>("gtk_window_list_toplevels");
    const auto freeList = ToolkitCall<void (*)(tToolkitList*)>("g_list_free");
    const auto isModal = ToolkitCall<int (*)(void*)>("gtk_window_get_modal");
    const auto isVisible = ToolkitCall<int (*)(void*)>("gtk_widget_get_visible");
    // A dialog answered is marked: the next one may come up at the same address.
    const auto setMark = ToolkitCall<void (*)(void*, const char*, void*)>("g_object_set_data");
    const auto markOf = ToolkitCall<void* (*)(void*, const char*)>("g_object_get_data");
    // Gives up before calling ask: a dialog opened without the means to find and answer it would
    // block the test.
    if (!toplevels || !freeList || !isModal || !isVisible || !setMark || !markOf)
        return 0;
    static const char* const kMark = "morvena-test-answered";
    size_t handed = 0;
    // The last dialog answered, and when: one still up long after its answer is answered again
    // with Cancel, so that a lost answer fails the test instead of hanging it.
    void* answered = nullptr;
    auto answeredAt = std::chrono::steady_clock::now();
    // The timer fires while ask is blocked, since a modal dialog runs an event loop of its own. As
    // a local it stops when this function returns, so its handler cannot outlive the variables it
    // captures.
    wxTimer look;
    look.Bind(
        wxEVT_TIMER,
        [&](wxTimerEvent&)
        {
            // The list is a new one that the caller must free, but the windows in it are not
            // owned. It is fetched again on every tick because windows come and go.
            tToolkitList* list = toplevels();
            void* dialog = nullptr;
            bool answeredShown = false;
            for (tToolkitList* item = list; item; item = item->next)
            {
                // The remembered pointer is only compared, and visibility is asked of the item in
                // the current list. A dialog that has since been destroyed is therefore never
                // touched.
                if (item->data == answered && isVisible(item->data))
                    answeredShown = true;
                // Takes the first visible modal window without a mark. The test's own acts never
                // see the same dialog twice, even if it needs a few ticks to close.
                if (!dialog && !markOf(item->data, kMark) && isModal(item->data) && isVisible(item->data))
                    dialog = item->data;
            }
            freeList(list);
            if (answeredShown && std::chrono::steady_clock::now() - answeredAt > std::chrono::seconds(10))
            {
                ADD_FAILURE() << "a file dialog stayed up 10 s after its answer";
                Respond(answered, kCancelResponse);
                // Restarts the wait, so that Cancel is repeated after another 10 s and not on
                // every tick.
                answeredAt = std::chrono::steady_clock::now();
            }
            if (!dialog || handed >= acts.size())
                return;
            // Marked before the act runs, because an act may pump events, as ShownFolder does, and
            // this handler can then run again inside it. The value only has to be non-null, and
            // the dialog's own pointer serves.
            setMark(dialog, kMark, dialog);
            answered = dialog;
            // Set before the act, so that a tick during it does not measure from an older answer,
            // and again afterwards, so that the time the act took is not counted as waiting.
            answeredAt = std::chrono::steady_clock::now();
            // The index moves on before the act is entered, so a nested tick that finds another
            // dialog takes the next act and not this one.
            acts[handed++](dialog);
            answeredAt = std::chrono::steady_clock::now();
        });
    // Must be started before ask, which does not return until its dialogs have closed.
    look.Start(20);
    ask();
    return handed;
}

// The single-dialog form: true only if one dialog came up and was handed to act.
bool DriveTheFileDialog(const std::function<void()>& ask, const std::function<void(void* dialog)>& act)
{
    return DriveFileDialogs(ask, {act}) == 1;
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
                                              // The text belongs to the window, so it is copied
                                              // here, before the response lets the dialog close,
                                              // and is not freed.
                                              title = wxString::FromUTF8(text ? text : "");
                                              Respond(dialog, kCancelResponse);
                                          });
    // The bracketed texts cannot equal a title or folder that a test expects, so a dialog that
    // never appeared shows up as a readable mismatch.
    return shown ? title : "(not shown)";
}

// The folder the dialog shows once it has come up (the toolkit may set it a moment later).
wxString ShownFolder(void* dialog)
{
    const auto folderOf = ToolkitCall<char* (*)(void*)>("gtk_file_chooser_get_current_folder");
    const auto freeText = ToolkitCall<void (*)(void*)>("g_free");
    if (!folderOf || !freeText)
        return "(no toolkit)";
    // Up to 50 tries 10 ms apart, about half a second in all. The yield is what lets the toolkit
    // finish setting the folder between tries.
    for (int i = 0; i < 50; ++i)
    {
        if (char* folder = folderOf(dialog))
        {
            const wxString shown = wxString::FromUTF8(folder);
            // The chooser hands over a string of its own making, which has to go back through
            // g_free once copied.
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
    // Checked before the dialog is opened, since without these two calls it could not be filled
    // in.
    if (!setFolder || !setName)
        return "(no toolkit)";
    wxString shown = "(not shown)";
    DriveTheFileDialog(ask,
                       [&](void* dialog)
                       {
                           // The start folder has to be read first, as the next line replaces it.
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
    // The callback is told whether the dialog saves, so one function serves both kinds. All the
    // dialogs below are cancelled, which leaves the request reusable.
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
    // This folder is never created, so it stands for one that was remembered and has since been
    // removed.
    const wxString gone = lastFolder + "/gone";
    const wxString documents = wxStandardPaths::Get().GetDocumentsDir();
    struct Case
    {
        const char* what;
        wxString dir, file, last, fallback, expected;
    };
    // The rows follow the order of choice: the request's own folder, the last one used, the
    // fallback, then the documents folder. Last and fallback are passed over when empty or not
    // there: with both set to the missing folder the result is documents. A name that carries a
    // folder gives an empty result, which leaves the choice to the toolkit.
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
    // Supplies the folder used until a file has been chosen. It plays the part of the fallback in
    // the test above.
    services.SetDefaultFolder([&] { return experimentFolder; });
    platform::FileDialogRequest request;
    request.wildcard = "Images (*.png)|*.png";
    request.overwritePrompt = false;
    wxString path;
    std::vector<wxString> paths;

    // Before any file is chosen: the experiment's folder, not the working folder.
    EXPECT_EQ(experimentFolder, StartFolderOfTheFileDialog([&] { services.FileOpen(request, paths); }));
    // Still the experiment's folder, because the open dialog before it was cancelled and so did
    // not count as a choice. Accepting this one in the other folder is what moves the starting
    // point.
    EXPECT_EQ(experimentFolder,
              StartFolderThenSaveIn([&] { services.FileSave(request, path); }, otherFolder, "chart.png"));
    EXPECT_TRUE(wxFileName(path).SameAs(wxFileName(otherFolder, "chart.png"))) << path;

    // Open and save share the remembered folder: the choice was made in a save dialog and shows in
    // an open one.
    EXPECT_EQ(otherFolder, StartFolderOfTheFileDialog([&] { services.FileOpen(request, paths); }));
    // A bare file name carries no folder and must not disturb the start folder.
    request.defaultFile = "heat map.png";
    int filter = 0;
    EXPECT_EQ(otherFolder,
              StartFolderOfTheFileDialog([&] { services.FileSaveWithFilter(request, path, filter); }));
    // A folder the caller names is kept.
    request.defaultDir = experimentFolder;
    EXPECT_EQ(experimentFolder, StartFolderOfTheFileDialog([&] { services.FileOpen(request, paths); }));
}

TEST(WxUiServices, ASavedNameTakesTheExtensionOfTheChosenType)
{
    // The text is pairs of description and pattern, and the filter index counts the pairs from 0.
    // Index 2 is therefore *.txt here and *.* in the images below.
    const wxString exports = "Excel workbook (*.xlsx)|*.xlsx|Excel 97 (*.xls)|*.xls|Tab text (*.txt)|*.txt|"
                             "Semicolon text (*.csv)|*.csv";
    const wxString images = "JPEG|*.jpg;*.jpeg|PNG|*.png|All files|*.*";
    struct Case
    {
        const char* typed;
        // The rows refer to the two strings above. The empty text of the last row becomes a
        // temporary that lives as long as the array, because the braces bind it directly to this
        // member.
        const wxString& wildcard;
        int filter;
        const char* written;
    };
    // For example, results.xlsx with type 2 loses .xlsx, which the list knows, and gets .txt. In
    // day.1 the .1 is not in the list, so .xlsx is added after it. A type with several patterns
    // accepts any of them, so chart.jpeg stays, while a bare name takes the first, .jpg. Case is
    // ignored in the comparison, and index 5 lies past the three image types.
    const Case cases[] = {
        {"/lab/results", exports, 0, "/lab/results.xlsx"},
        {"/lab/results", exports, 2, "/lab/results.txt"},
        {"/lab/results.txt", exports, 2, "/lab/results.txt"},
        {"/lab/results.TXT", exports, 2, "/lab/results.TXT"},
        // The name of another listed type: the chosen type wins.
        {"/lab/results.xlsx", exports, 2, "/lab/results.txt"},
        {"/lab/results.csv", exports, 1, "/lab/results.xls"},
        // An extension no type lists is part of the name.
        {"/lab/day.1", exports, 0, "/lab/day.1.xlsx"},
        {"/lab/.hidden", exports, 3, "/lab/.hidden.csv"},
        {"/lab/chart.jpeg", images, 0, "/lab/chart.jpeg"},
        {"/lab/chart", images, 0, "/lab/chart.jpg"},
        {"/lab/chart.png", images, 0, "/lab/chart.jpg"},
        // A type without a plain extension, or none chosen, leaves the name as typed.
        {"/lab/chart", images, 2, "/lab/chart"},
        {"/lab/chart.png", images, 2, "/lab/chart.png"},
        {"/lab/chart", images, 5, "/lab/chart"},
        {"/lab/chart", "", 0, "/lab/chart"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.written, platform::WithFilterExtension(c.typed, c.wildcard, c.filter))
            << c.typed << " with type " << c.filter;
}

TEST(WxUiServices, ASaveDialogWritesTheChosenTypesNameAndAsksBeforeReplacingIt)
{
    testlib::TempDir folder;
    const wxString where = wxString::FromUTF8(folder.Path().string());
    platform::WxUiServices services;
    std::vector<wxString> asked;
    bool replace = false;
    // Answers the question in code and notes the path asked about. No message box opens, which the
    // timer could take for another file dialog, since it looks for any visible modal window.
    services.SetReplaceQuestion(
        [&](const wxString& path)
        {
            asked.push_back(path);
            return replace;
        });
    platform::FileDialogRequest request;
    request.wildcard = "Workbook (*.xlsx)|*.xlsx|Tab text (*.txt)|*.txt";
    // Selects the text type, so the typed results.xlsx is to come back as results.txt.
    request.filterIndex = 1;
    request.overwritePrompt = true;
    wxString path;
    int filter = -1;
    StartFolderThenSaveIn([&] { services.FileSaveWithFilter(request, path, filter); }, where, "results.xlsx");
    EXPECT_TRUE(wxFileName(path).SameAs(wxFileName(where, "results.txt"))) << path;
    EXPECT_EQ(1, filter);
    EXPECT_TRUE(asked.empty()) << "no such file yet";

    // Now it exists: No shows the dialog again with the written name, which is cancelled there.
    folder.Write("results.txt", "earlier\n");
    const auto setFolder = ToolkitCall<int (*)(void*, const char*)>("gtk_file_chooser_set_current_folder");
    const auto setName = ToolkitCall<void (*)(void*, const char*)>("gtk_file_chooser_set_current_name");
    const auto nameOf = ToolkitCall<char* (*)(void*)>("gtk_file_chooser_get_current_name");
    const auto freeText = ToolkitCall<void (*)(void*)>("g_free");
    ASSERT_TRUE(setFolder && setName && nameOf && freeText);
    wxString second;
    wxString offeredAgain = "(not shown again)";
    // The first act accepts a name that turns into the existing results.txt, and the question is
    // answered No. The second act then reads the name in the dialog that comes back and cancels,
    // which makes the whole call return false.
    const size_t shown =
        DriveFileDialogs([&] { EXPECT_FALSE(services.FileSaveWithFilter(request, second, filter)); },
                         {[&](void* dialog)
                          {
                              EXPECT_EQ(where, ShownFolder(dialog));
                              setFolder(dialog, where.utf8_str());
                              setName(dialog, "results.xlsx");
                              Respond(dialog, kAcceptResponse);
                          },
                          [&](void* dialog)
                          {
                              if (char* name = nameOf(dialog))
                              {
                                  offeredAgain = wxString::FromUTF8(name);
                                  freeText(name);
                              }
                              Respond(dialog, kCancelResponse);
                          }});
    EXPECT_EQ(2u, shown);
    // One question for two dialogs: the cancelled one has nothing to replace. The path asked about
    // is the one with the extension already changed, not the one typed.
    ASSERT_EQ(1u, asked.size());
    EXPECT_TRUE(wxFileName(asked[0]).SameAs(wxFileName(where, "results.txt"))) << asked[0];
    EXPECT_EQ("results.txt", offeredAgain);

    // Yes replaces.
    asked.clear();
    // With Yes the call ends after a single dialog and gives the path back, though the file
    // exists.
    replace = true;
    StartFolderThenSaveIn([&] { EXPECT_TRUE(services.FileSaveWithFilter(request, second, filter)); }, where,
                          "results.xlsx");
    EXPECT_EQ(1u, asked.size());
    EXPECT_TRUE(wxFileName(second).SameAs(wxFileName(where, "results.txt"))) << second;
}
