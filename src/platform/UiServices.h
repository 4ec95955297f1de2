#pragma once

#include <wx/string.h>

#include <memory>
#include <vector>

// Message-box styles and answers, with the values the program stores and passes around.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_TYPEMASK = 0xF;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_ICONMASK = 0xF0;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
inline constexpr unsigned MB_DEFMASK = 0xF00;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

namespace platform
{

struct FileDialogRequest
{
    wxString title;
    wxString defaultDir;
    wxString defaultFile;
    // wxWidgets wildcard: "Experiments (*.mvdb)|*.mvdb|All files (*)|*"
    wxString wildcard;
    int filterIndex = 0;
    bool multiple = false;       // open only
    bool overwritePrompt = true; // save only
};

// What model code may ask of the user, without a window header. The application installs the
// toolkit's implementation at start-up; tests install a recorder. Callable from any thread:
// the toolkit's implementation runs the request on the user-interface thread and waits.
class UiServices
{
public:
    virtual ~UiServices() = default;
    // Returns the button pressed (IDOK, IDCANCEL, IDYES, IDNO, ...).
    virtual int MessageBox(const wxString& text, const wxString& caption, unsigned style) = 0;
    // A question or notice the user may silence: an answer remembered for msgId comes back at
    // once, else the box of that kind (0 to 7, the program's own box) asks. Services without a
    // memory show the plain box.
    virtual int ShowMsgBox(int msgId, int kind, const wxString& text, const wxString& caption, unsigned style,
                           int helpId = 0)
    {
        (void)msgId;
        (void)kind;
        (void)helpId;
        return MessageBox(text, caption, style);
    }
    // False when the user cancelled; paths hold one entry unless the request allowed several.
    virtual bool FileOpen(const FileDialogRequest& request, std::vector<wxString>& paths) = 0;
    virtual bool FileSave(const FileDialogRequest& request, wxString& path) = 0;
    // As FileSave, also telling the filter chosen (from 0); services that cannot tell give the
    // request's.
    virtual bool FileSaveWithFilter(const FileDialogRequest& request, wxString& path, int& filterIndex)
    {
        filterIndex = request.filterIndex;
        return FileSave(request, path);
    }
    // The main window shows the open experiment's name and modified state in its title.
    virtual void RefreshMainTitle() = 0;
};

// The services in force: the installed ones, else a headless fallback that writes the message
// to standard error and answers as if the box were dismissed (IDCANCEL, IDNO without Cancel, IDOK
// for a plain box) and cancels every file dialog.
UiServices& Ui();
// Installs services and returns the previous ones (null for the fallback).
std::unique_ptr<UiServices> SetUiServices(std::unique_ptr<UiServices> services);
// The answer a dismissed box gives for a style.
int DismissAnswer(unsigned style);

} // namespace platform
