// The update check: at start-up on a thread of its own, on demand under the progress dialog, and
// the download of the newest version, which the program checks and saves but never runs.
#include "app/ui/MorvenaApp.h"

#include "app/AutoUpdater.h"
#include "app/UpdateCheckThread.h"
#include "app/ui/MainFrame.h"
#include "controls/DlgMyMsgBox.h"
#include "controls/UPDialog.h"
#include "core/AppCore.h"
#include "core/HtmlEscape.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "protocol/ui/ProtocolUi.h"

#include "LangIds.h"

#include <wx/filename.h>

#include <cctype>

namespace
{

// What the buttons of the box return. Callers compare with kAnswerYes only, so any other answer
// means no download.
constexpr int kAnswerOk = 1;
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;
// Filled into the major-version remark.
constexpr int kMajorRemarkNumber = 357;
constexpr unsigned kIconExclamation = 48;
constexpr unsigned kIconInformation = 64;

tUpdateSite CurrentSite()
{
    // Read from the settings at each use, so a changed site counts from the next check on.
    return tUpdateSite::FromSettings(platform::SettingsStore::Get());
}

bool IsFailure(int code)
{
    // Any code other than these two counts as a failure, a newly added one too.
    return code != UPDATE_NEWER && code != UPDATE_UP_TO_DATE;
}

// The box after a check; bCheck: the start-up check box, in and out.
int AskAfterCheck(wxWindow* parent, const tUpdateCheck& check, bool& bCheck)
{
    CDlgMyMsgBox box(parent);
    if (IsFailure(check.nCode))
    {
        wxString text = EscapeHtmlText(LangString(IDS_UPDATE_CHECK_FAILED));
        // The reason is put into the sentence first and the whole is escaped once.
        if (!check.strReason.empty())
            text += "\n\n" + EscapeHtmlText(FormatLang(IDS_UPDATE_REASON_FMT, check.strReason));
        box.SetMessage(text, LangString(IDS_PRODUCT_NAME), kIconExclamation);
        box.m_Buttons[0] = {kAnswerNo, LangString(IDS_NO), 0};
        // Yes is offered after a failure too: the caller then goes on to the download, which reads
        // the version file again for the checksum.
        box.m_Buttons[1] = {kAnswerYes, LangString(IDS_YES), 0};
    }
    else if (check.nCode == UPDATE_NEWER)
    {
        wxString text = FormatLang(IDS_UPDATE_NEWER_FMT, check.strVersionText, CurrentSite().strHome);
        // Only a higher major number adds the remark: with 4.2 installed, 5.0 gets it and 4.9 does
        // not.
        if (MajorVersion(ParseVersionText(check.strVersionText)) > MajorVersion(GetModuleVersion()))
            text += FormatLang(IDS_UPDATE_MAJOR_REMARK_FMT, kMajorRemarkNumber);
        box.SetMessage(EscapeHtmlText(text), LangString(IDS_PRODUCT_NAME), kIconInformation);
        box.m_Buttons[0] = {kAnswerNo, LangString(IDS_NO), 0};
        box.m_Buttons[1] = {kAnswerYes, LangString(IDS_DOWNLOAD), 0};
    }
    else
    {
        box.SetMessage(EscapeHtmlText(LangString(IDS_UPDATE_UP_TO_DATE)), LangString(IDS_PRODUCT_NAME),
                       kIconInformation);
        // OK is not kAnswerYes, so this box cannot lead to a download.
        box.m_Buttons[0] = {kAnswerOk, LangString(IDS_OK), 0};
    }
    box.m_strCheckText = LangString(IDS_UPDATE_CHECK_AT_STARTUP);
    box.m_nCheckState = bCheck ? 1 : 0;
    const int answer = box.ShowModal();
    // Read back whatever the answer was, so the check box counts even when the user declines.
    bCheck = box.m_nCheckState != 0;
    return answer;
}

// The version's first line as a file name may hold it.
wxString VersionForFileName(const wxString& versionText)
{
    wxString first = versionText.BeforeFirst('\n');
    first.Trim(true).Trim(false);
    // Characters outside the list are dropped, not replaced: "5.2 beta/1" becomes "5.2beta1". The
    // ASCII test comes before the cast, so no wider character is cut down to a wrong byte. An
    // empty version gives an empty name.
    wxString name;
    for (const wxUniChar c : first)
        if (c.IsAscii() &&
            (std::isalnum(static_cast<unsigned char>(c.GetValue())) || c == '.' || c == '-' || c == '_'))
            name += c;
    return name;
}

} // namespace

void CMorvenaApp::StartUpdateCheckThread()
{
    CMainFrame* frame = GetMainFrame();
    // One check at a time, and none without a window to receive its result.
    if (!frame || IsUpdateCheckRunning())
        return;
    m_strUpdateVersion.clear();
    // Set before the thread starts, so that even a very quick result finds its handler.
    frame->SetUpdateCheckHandler([this](int code) { OnStartupUpdateResult(code); });
    m_pUpdateThread = std::make_unique<CUpdateCheckThread>(CurrentSite(), frame);
    // The destroy handler below is bound once per frame; a repeated check on the same frame must
    // not add a second.
    if (m_pUpdateTarget == frame)
        return;
    m_pUpdateTarget = frame;
    // The frame goes before the application ends: no message may reach it after.
    frame->Bind(wxEVT_DESTROY,
                [this, frame](wxWindowDestroyEvent& event)
                {
                    // Destroy events of child windows travel up to the frame as well; only the
                    // frame's own may cut the thread off.
                    if (event.GetEventObject() == frame)
                    {
                        // Tested because the thread object may have been released since the
                        // handler was bound.
                        if (m_pUpdateThread)
                            m_pUpdateThread->ForgetTarget();
                        // Lets a later frame get a handler of its own, even if it is created at
                        // the same address.
                        m_pUpdateTarget = nullptr;
                    }
                    event.Skip();
                });
}

void CMorvenaApp::StopUpdateCheckThread()
{
    // Holds up the exit by at most kExitWait, 500 ms, even when the network does not answer.
    if (m_pUpdateThread)
        m_pUpdateThread->Stop(CUpdateCheckThread::kExitWait);
    m_pUpdateThread.reset();
}

bool CMorvenaApp::IsUpdateCheckRunning() const
{
    return m_pUpdateThread && m_pUpdateThread->IsRunning();
}

void CMorvenaApp::OnStartupUpdateResult(int code)
{
    // A result message still queued when the thread object was released ends here.
    if (!m_pUpdateThread)
        return;
    // The message carries only the code; version, checksum and reason are taken from the thread
    // object.
    const tUpdateCheck check = m_pUpdateThread->Result();
    // Version and checksum are set or emptied together, so a checksum is not kept beside another
    // check's version.
    m_strUpdateVersion = check.nCode == UPDATE_NEWER ? check.strVersionText : wxString();
    m_strUpdateSha256 = check.nCode == UPDATE_NEWER ? check.strSha256 : std::string();
    platform::SettingsStore& store = platform::SettingsStore::Get();
    if (code == UPDATE_UP_TO_DATE)
    {
        // A successful check ends the row of failures, so the count goes back to 0.
        m_Settings.SetUpdateCheck(store, m_Settings.CheckForUpdatesAtStartup > 0, 0);
        return;
    }
    // Failures stay silent until the third in a row.
    if (IsFailure(code) && m_Settings.NbErrorsCheckForUpdatesAtStartup < 2)
    {
        // With a count of 0 or 1 the failure is only counted, giving 1 or 2. At 2 this branch is
        // passed over, the box appears, and the count is set back to 0 below.
        m_Settings.SetUpdateCheck(store, m_Settings.CheckForUpdatesAtStartup > 0,
                                  m_Settings.NbErrorsCheckForUpdatesAtStartup + 1);
        return;
    }
    bool bCheck = m_Settings.CheckForUpdatesAtStartup > 0;
    const int answer = AskAfterCheck(GetMainFrame(), check, bCheck);
    m_Settings.SetUpdateCheck(store, bCheck, 0);
    if (answer == kAnswerYes)
        DownloadInstaller(m_strUpdateVersion);
}

void CMorvenaApp::CheckForUpdates()
{
    // Emptied first, so that a cancelled or failed check leaves nothing of an earlier one for the
    // download to use.
    m_strUpdateVersion.clear();
    m_strUpdateSha256.clear();
    tUpdateCheck check;
    const tUpdateSite site = CurrentSite();
    CUPDialog dialog(
        GetMainFrame(),
        [&check, &site](tUPWorkerData* data)
        {
            // The updater watches the dialog's terminate flag, which is how a cancel reaches a
            // check in progress.
            CAutoUpdater updater(&data->m_bTerminate);
            check = CheckForUpdate(updater, site);
            // The dialog learns only success or failure. The full result goes out through check,
            // which is read after DoModal has returned.
            return !IsFailure(check.nCode);
        },
        nullptr, LangString(IDS_UPDATE_CHECK_TITLE));
    // A cancelled check tells nothing worth a box.
    if (dialog.DoModal() == UPD_CANCELLED)
        return;
    // A failed check passes by here and still gets its box, with the reason.
    if (check.nCode == UPDATE_NEWER)
    {
        m_strUpdateVersion = check.strVersionText;
        m_strUpdateSha256 = check.strSha256;
    }
    bool bCheck = m_Settings.CheckForUpdatesAtStartup > 0;
    const int answer = AskAfterCheck(GetMainFrame(), check, bCheck);
    // A check on demand also resets the count of start-up failures, whatever it found.
    m_Settings.SetUpdateCheck(platform::SettingsStore::Get(), bCheck, 0);
    if (answer == kAnswerYes)
        DownloadInstaller(m_strUpdateVersion);
}

// Asks for the target file, then downloads under the progress dialog and verifies against the
// checksum. The worker function uses the locals by reference, which works because DoModal returns
// before they go out of scope.
void CMorvenaApp::DownloadInstaller(const wxString& versionText)
{
    platform::FileDialogRequest request;
    request.defaultFile = wxString::Format("morvena-setup-%s.tar.gz", VersionForFileName(versionText));
    request.wildcard = FilterWildcard(IDS_FILTER_INSTALLER);
    request.overwritePrompt = true;
    wxString path;
    if (!platform::Ui().FileSave(request, path) || path.empty())
        return;
    // A name typed without an extension is completed: "setup" becomes "setup.tar.gz".
    if (wxFileName(path).GetExt().empty())
        path += ".tar.gz";
    m_strInstallerPath = path;

    // Site and checksum are copied into locals, so the worker does not read the application's
    // members while it runs.
    const tUpdateSite site = CurrentSite();
    const std::string knownSum = m_strUpdateSha256;
    wxString reason;
    CUPDialog dialog(
        GetMainFrame(),
        [&](tUPWorkerData* data)
        {
            data->SetText(LangString(IDS_DOWNLOADING_INSTALLER));
            CAutoUpdater updater(&data->m_bTerminate);
            // The sum comes from the site's version file, read again when the check did not keep it.
            std::string sum = knownSum;
            // Empty when, for example, the user said Yes after a failed check.
            if (sum.empty())
            {
                const tUpdateCheck file = ReadVersionFile(updater, site);
                // UPDATE_NEWER is the success code here, as it is for the download below. Without
                // a version file there is no checksum, so nothing is downloaded.
                if (file.nCode != UPDATE_NEWER)
                {
                    reason = file.strReason;
                    return false;
                }
                sum = file.strSha256;
            }
            const int code = DownloadUpdateFile(
                updater, site.InstallerAddress(), site.installer, sum, path,
                [data](int percent)
                {
                    data->SetProgress(percent);
                    // False tells the download to stop, so a cancel takes effect at the next
                    // progress report.
                    return !data->IsCancelled();
                },
                reason);
            return code == UPDATE_NEWER;
        },
        nullptr, LangString(IDS_DOWNLOAD_TITLE));
    const int end = dialog.DoModal();
    if (end != UPD_SUCCESS)
    {
        // Both a failure and a cancel offer the site instead. The reason is put in front only
        // after a failure, since the user knows why a cancelled download ended.
        wxString text = LangString(IDS_DOWNLOAD_FAILED_OPEN_SITE);
        if (end != UPD_CANCELLED && !reason.empty())
            text = FormatLang(IDS_UPDATE_REASON_FMT, reason) + "\n\n" + text;
        if (platform::Ui().MessageBox(text, LangString(IDS_PRODUCT_NAME), MB_YESNO | MB_ICONWARNING) ==
                IDYES &&
            m_openUrl)
            m_openUrl(site.strHome);
        return;
    }
    // Reached only after a successful download. The box names the file without its folder, which
    // is shown next if a handler is set.
    platform::Ui().MessageBox(FormatLang(IDS_INSTALLER_SAVED_FMT, wxFileName(path).GetFullName()),
                              LangString(IDS_INFORMATION), MB_OK | MB_ICONINFORMATION);
    if (m_showFolder)
        m_showFolder(wxFileName(path).GetPath());
}
