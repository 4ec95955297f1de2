#pragma once

// The open experiment: the paths of its file and of the working file every read and write goes
// to, the flags the rest of the program tests, and the model loaded from the file. One object
// lives as long as the program; it is filled by Open and emptied by Close. User-interface
// thread, except the CExperimentFileHost calls, which workers make while the experiment stays
// open and its paths unchanged.

#include "animals/Animal.h"
#include "animals/AnimalSize.h"
#include "animals/Field.h"
#include "core/AppSettings.h"
#include "db/DatabaseCopy.h"
#include "experiment/AnimalRepository.h"
#include "experiment/AnimalsContext.h"
#include "experiment/DisplayOptions.h"
#include "experiment/ExperimentDb.h"
#include "experiment/Favoris.h"
#include "experiment/FieldRepository.h"
#include "experiment/InfosTest.h"
#include "experiment/ProtocolIntLists.h"
#include "experiment/ProtocolRepository.h"
#include "experiment/SourceView.h"
#include "experiment/TestRecord.h"
#include "experiment/TestRepository.h"
#include "experiment/TestViewContext.h"
#include "experiment/VideoFile.h"
#include "experiment/VideoRepository.h"
#include "platform/OwnFile.h"
#include "protocol/Behavior.h"
#include "protocol/Protocol.h"
#include "video/Recording.h"
#include "video/SourceSettings.h"

#include <wx/file.h>
#include <wx/string.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class CVideoEngine;

// The class of the drive an experiment lies on.
inline constexpr int kDriveUnknown = 0;
inline constexpr int kDriveLocal = 1;
inline constexpr int kDriveNetwork = 2;
inline constexpr int kDriveOptical = 3;

// From the file system the path's folder lies on (network and optical file systems by their
// magic numbers); a path beginning with two slashes or backslashes is a network path; a folder
// that does not exist is unknown.
int GetDriveClass(const wxString& path);

// The file exists, is an experiment file, and the user agreed to open it when it is older.
bool CheckExperimentVersion(const wxString& path);

// Where an experiment file's working copy lies beside it on a local drive: its whole name and a
// tilde, so that no two experiment files share one.
wxString LocalWorkingCopyPath(const wxString& path);

// The working copy an earlier session of the experiment at path left beside it: the one under its
// own name, else one under the name earlier versions gave (the last letter of the file's name
// replaced by a tilde) when no other file of the folder could have left it. Empty when there is
// none of ours; when such an earlier copy may be another file's, owners receives every file it
// may belong to, path among them.
wxString FindLeftWorkingCopy(const wxString& path, std::vector<wxString>* owners = nullptr);

// The working copy beside an experiment file that does not exist: a new experiment lives only in
// its working copy until its first save, and a run that ended before it left that copy alone.
// Empty when the file exists, or nothing of ours lies there.
wxString LeftCopyOfUnsavedExperiment(const wxString& path);

// A live process, this program in another session, holds the working copy: it is no leftover.
bool IsWorkingCopyInUse(const wxString& working);

// What the experiment asks of the windows around it. The application fills these; an empty one
// does nothing (unit tests, start-up before the main frame).
struct tExperimentShell
{
    // An opening was refused or the experiment closed: the home page and its ribbon category.
    std::function<void()> m_ShowHome;
    // The experiment's ribbon category and page.
    std::function<void()> m_ShowExperiment;
    std::function<void()> m_UpdateCategories;
    // The experiment page's summary and the workspace tree, before the load starts.
    std::function<void()> m_ShowLoading;
    // Dispatches pending window messages during the load.
    std::function<void()> m_PumpMessages;
    // The views that keep their state in Infos, by the order in which they store it when the
    // experiment is saved or closed (after its display options); each view installs its own. The
    // results page stores its state only when that state may be written back.
    enum ViewState
    {
        VIEW_WORKSPACE_TREE,
        VIEW_EXPERIMENT_NOTES,
        VIEW_TESTS_LIST,
        VIEW_RESULTS,
        VIEW_SPEED,
        VIEW_VIDEOS_COLUMNS,
        VIEW_ANIMALS_LAYOUT,
        VIEW_COUNT
    };
    std::array<std::function<void()>, VIEW_COUNT> m_SaveViewState;
    // The views exist (the main window is up): only then do they store their state.
    std::function<bool()> m_ViewsExist;
    // Tells the main window a status code of the current test and the experiment.
    std::function<void(int code, std::intptr_t param)> m_PostStatus;
    // Closes the engines' video sources and clears the video views.
    std::function<void()> m_CloseVideoSources;
    // The recent files follow a renamed experiment.
    std::function<void(const wxString& from, const wxString& to)> m_RenameRecentFile;
    // A file about to be deleted is closed by the engine that shows it.
    std::function<void(const wxString& path)> m_ReleaseVideoFile;
    // Removes a path from the recent files and stores them.
    std::function<void(const wxString& path)> m_ForgetRecentFile;
    // The pane refresh message with mask 0.
    std::function<void()> m_RefreshPanes;
    // Deletes a temporary recording left by the video engine.
    std::function<void()> m_DeleteTempVideoFile;
    // The per-user value of this experiment's history ("_" when there is none).
    std::function<wxString(const wxString& name)> m_ReadHistoryString;
    std::function<void(const wxString& name, const wxString& value)> m_WriteHistoryString;
    // Brings an older file to the current schema on the working file; false refuses it (the
    // refusal was shown). Without it only current files open.
    std::function<bool(SQLite::Database& db)> m_UpgradeDb;
    // Runs on the copying thread once the working copy made while the experiment loads is done;
    // the application then calls FinishWorkingCopy on its own thread.
    std::function<void()> m_WorkingCopyDone;
    // Measures every analysed test again with the experiment's new smoothing, under a progress
    // window; false when it could not be written (the user was told). Without it nothing is
    // measured again.
    std::function<bool()> m_RecomputeSmoothing;
    // Refreshes the results page when it shows; false when it does not (the results are then
    // marked out of date).
    std::function<bool()> m_RefreshShownResults;
    // A private message to the main window, queued or delivered before returning.
    std::function<void(int message, std::intptr_t wParam, std::intptr_t lParam)> m_PostMessage;
    std::function<void(int message, std::intptr_t wParam, std::intptr_t lParam)> m_SendMessage;
    // The wait cursor on (true) or off, in pairs.
    std::function<void(bool wait)> m_WaitCursor;
    // A test became current: the workspace marks it, the display options follow it.
    std::function<void()> m_CurrentTestChanged;
    // The speed chart of the current-test page moves its time cursor there (ms), when it shows.
    std::function<void(int ms)> m_ShowSpeedChartTime;
};

// The tests planned and not yet made, by their planned date against the local day of now, each
// list in date order (equal dates in id order).
struct tScheduledTests
{
    std::vector<const CInfosTest*> m_Overdue;
    std::vector<const CInfosTest*> m_Today;
    std::vector<const CInfosTest*> m_Later;
};

// What the engine opens for a protocol's source: its camera or its file.
tSourceSettings GetSourceSettings(const CLstZones& zones);

// The protocol's rows and those that hang on it, in one transaction; its Results, Filters and
// MovableZones rows stay.
bool DeleteProtocol(SQLite::Database& db, CInfosTestContext& experiment, int idProtocol);

// Renames a file or folder, never over anything; false when nothing moved.
bool MoveNoReplace(const wxString& from, const wxString& to);
// One path component, not "." or "..".
bool IsValidExperimentName(const wxString& name);

// Rows callers reserve for the header block of exports.
inline constexpr int kExportHeaderRows = 11;

class CExperiment : public CExperimentFileHost, public CTestViewContext, public CAnimalsContext
{
public:
    CExperiment();
    ~CExperiment() override;
    CExperiment(const CExperiment&) = delete;
    CExperiment& operator=(const CExperiment&) = delete;

    // Empties the model and puts the settings back to their defaults.
    void Reset();

    // Closes the open experiment first (the user may cancel); bNew: the file is being created.
    bool Open(const wxString& path, bool bNew);
    // False when the user cancelled or the changes could not be written back.
    bool Close(bool bKeepPanes);
    bool SetWorkingPath(int driveClass);
    // Moves the side folder, the file and the working copy to the name, in the same folder,
    // never over anything there; a failure moves back what moved. 0, or the text to show.
    int RenameFiles(const wxString& name);
    // Now, or when the changes are saved for a file of the saved state. Only files the program
    // names itself inside the side folder are ever deleted.
    void DeleteExperimentFile(const wxString& path);
    // The files made since the save (discard) or those put off till the save go; both lists empty.
    void DeleteSessionFiles(bool discard);
    // The working copy from the experiment file; false leaves the working copy as it was.
    bool CreateWorkingCopy();
    // Waits for the working copy that opening started; when it could not be made, tells the
    // user, closes the experiment and returns false. True when there was none to wait for.
    // Without bWait a copy still running is left to run (the news of an earlier copy may
    // arrive after another experiment was opened).
    bool FinishWorkingCopy(bool bWait = true);
    bool IsWorkingCopyPending() const;
    // Copies the working file back over the experiment file when there is something to save.
    bool Save(bool bDeleteWorkingCopy);
    // The display options, then every view's state, into Infos; nothing before the views exist.
    void SaveViewStates();

    // Reads the whole model from the opened working file.
    void LoadExperiment(SQLite::Database& db);
    void LoadAllFields(SQLite::Database& db);
    void AddTest(const CTestRecord& test);

    bool IsHeadDetectionEnabled() const override;
    bool IsOpen() const override { return !GetExperimentPath().empty(); }
    bool IsLoading() const override { return m_bLoading; }
    bool IsModified() const { return m_bModified; }
    bool IsNew() const { return m_bNew; }
    // The file name without folder and extension.
    wxString GetFileTitle() const;
    // "<path without extension>_files/".
    wxString GetFilesFolder() const;
    // The experiment file's folder with its final separator; empty when none is open.
    wxString GetFolder() const;
    // The stored form of a path: relative to the experiment's folder when it lies inside it.
    wxString GetRelativePath(const wxString& path) const;
    // The full path of a stored path.
    wxString GetAbsolutePath(const wxString& stored) const;
    // Names another experiment file without opening it, for an object that only reads it (the
    // import upgrades its private copy against that file's folder).
    void NameOtherFile(const wxString& path) { SetPaths(path, path); }
    CField* FindField(int idField) const override { return m_Fields.Find(idField); }

    // The records of the model, each kind in a repository of its own.
    CFieldRepository& Fields() override { return m_Fields; }
    const CFieldRepository& Fields() const override { return m_Fields; }
    CAnimalRepository& Animals() { return m_Animals; }
    const CAnimalRepository& Animals() const override { return m_Animals; }
    CProtocolRepository& Protocols() { return m_Protocols; }
    const CProtocolRepository& Protocols() const override { return m_Protocols; }
    CTestRepository& Tests() { return m_Tests; }
    const CTestRepository& Tests() const override { return m_Tests; }
    CVideoRepository& Videos() { return m_Videos; }
    const CVideoRepository& Videos() const { return m_Videos; }

    // CExperimentFileHost
    wxString GetExperimentPath() const override;
    wxString GetTempRecordingPath() const override { return m_PendingRecording.m_strPath; }
    wxString GetWorkingPath() const override;
    bool IsReadOnly() const override { return m_bReadOnly; }
    // With bShowMessage, a read-only experiment first says so (text 947); editing commands stop
    // when it answers true.
    bool IsReadOnly(bool bShowMessage) const override;
    // Nothing while read-only.
    void SetModified() override;

    // CInfosTestContext
    CVideoFile* FindVideo(int idVideo) const override;
    CAnimal* FindAnimal(int idAnimal) const override;
    CProtocol* FindProtocol(int idProtocol) const override;
    const CLstZones* FindProtocolZones(int idProtocol) const override;
    tAnimalSize GetDefaultAnimalSize() const override { return m_DefaultAnimalSize; }
    bool ProtocolHasBehaviors(int idProtocol) const override;
    bool IsProtocolCameraConnected(int idProtocol) const override;
    const CFieldArray& GetFields() const override { return m_Fields.All(); }
    const tFieldContent* FindAnimalFieldContent(int idAnimal, int idField) const override;
    const CInfosTest* FindTest(int idTest) const override;
    bool IsCurrentTest(const CInfosTest& test) const override;
    wxString FormatTestTitle(const CInfosTest& test) const override;
    const CVideoFile* GetRecordingVideo(const CInfosTest& test) const override;
    void SetResultsOutOfDate() override { m_nResultsOutOfDate = 1; }
    tTrackSmoothing GetTrackSmoothing() const override
    {
        return {m_Smoothing[0], m_Smoothing[1], m_Smoothing[2]};
    }
    void OnTestSourceChanged(const CInfosTest& test) override;

    // CTestViewContext
    CTestRecord& CurrentTest() override { return m_CurrentTest; }
    const CTestRecord& CurrentTest() const override { return m_CurrentTest; }
    tDisplayOptions& DisplayOptions() override { return m_DisplayOptions; }
    const tDisplayOptions& DisplayOptions() const override { return m_DisplayOptions; }
    void PostStatus(int code, std::intptr_t param) const override
    {
        if (m_Shell.m_PostStatus)
            m_Shell.m_PostStatus(code, param);
    }

    void ParseSmoothing(const wxString& text);
    void ParseReportsFont(const wxString& text);
    // Nothing (false) when the three equal the current ones. Else they are kept, the analysed
    // tests measured again, "Smooth" written, and the results refreshed or marked out of date.
    // A measure that is cancelled or fails keeps the former three (false).
    bool SetSmoothing(int method, int minDistance, int unit);
    // The five methods with their numbers, the current one selected (else the first).
    tChoiceList GetSmoothingChoices() const;
    // Pixels (0) and the two distance units of the settings (1, 2), the current one selected.
    tChoiceList GetMinDistanceUnitChoices() const;
    // Kept and written ("RefreshResultAuto", "ReportsFont"); false when the write failed.
    bool SetRefreshResultAuto(bool bAuto);
    bool SetReportsFont(bool bBold, bool bItalic, bool bSameInExports);
    // The texts of those two rows.
    static wxString FormatRefreshResultAuto(bool bAuto);
    static wxString FormatReportsFont(bool bBold, bool bItalic, bool bSameInExports);
    // The results page refreshed when it shows, else the results marked out of date.
    void RefreshShownResults();
    // now: seconds since 1970; the day's limits are those of the local calendar day.
    tScheduledTests GetScheduledTests(std::int64_t now) const;
    // On the current test's own copy of its protocol and on the experiment's protocol of that id.
    void SetZoneDisplayFlag(int idZone, int flagIndex, bool value) override;

    void ResetDisplayOptions();
    void ParseDisplayOptions(const wxString& text);
    void ParseDisplayOptions2(const wxString& text);
    void ParseDisplayOptions3(const wxString& text);
    // The three records into Infos (while the changes may be written) and into the history.
    void SaveDisplayOptions();

    // The template of a protocol whose NameTestAuto is empty: the animal, then the list fields
    // of its tests. fields: the experiment's when null.
    wxString BuildDefaultTestNameTemplate(int idProtocol, const CFieldArray* fields) const;
    // A sample title for the template editor, from the first animal and choices.
    wxString ExpandTestNameTemplate(const wxString& nameTemplate, const CProtocol& protocol,
                                    const CFieldArray* fields) const;

    // Drops the favourites whose protocol or result definition is gone.
    void PurgeOrphanFavorites();

    // Model operations. Each writes its rows in one transaction and changes the model only after
    // the commit, then posts the refresh message; refusals and questions go through the UI
    // services.
    CInfosTest* FindTestRecord(int idTest) const;
    // The title, else the file title.
    wxString GetName() const;
    // The header block of exports from row on (ten rows; row is left past them), or nothing without
    // a sheet; the rows callers reserve for it either way.
    int WriteExportHeaderXls(CExportSheet* sheet, int& row) const;
    // Its lines, appended.
    void GetExportHeaderText(wxString& text) const;
    // The animal's id; -1 when it could not be written (it is then not added).
    int AddAnimal(std::unique_ptr<CAnimal> animal, bool notify) override;
    // Writes the edited copy of an animal of the list; only once it is stored does the list's
    // animal take it. False when it could not be written (the user was told).
    bool UpdateAnimal(const CAnimal& edited) override;
    // The animals an import has already written in one transaction of its own: the new ones
    // with their row ids, the changed ones by id; one refresh for all.
    void AdoptWrittenAnimals(std::vector<std::unique_ptr<CAnimal>> created,
                             const std::vector<const CAnimal*>& changed) override;
    void DeleteAnimal(const CAnimal& animal);
    void DeleteAnimals(const std::vector<int>& ids);
    void DeleteTest(int idTest);
    // One id asks as DeleteTest does; several are the caller's to confirm.
    void DeleteTests(const std::vector<int>& ids);
    // Model only: the test leaves its video's uses and the map.
    void RemoveTest(int idTest);
    // Model only: the test and its video's uses follow a video change already stored.
    void SetTestSource(int idTest, int idVideo);
    // Model only; list: "(4,9)" as the pages pass it.
    void SetTestsForecastDate(std::int64_t date, const wxString& list);
    void SetTestsExcluded(const wxString& list);
    // The field and its choices; the callers ask first.
    void DeleteField(int idField) override;
    // With save the record is written first (null when that fails); the map and, with
    // updateCurrent, the current video take a copy. The map's record.
    CVideoFile* UpdateVideo(const CVideoFile& video, bool save, bool updateCurrent, bool silent);
    bool DeleteVideo(int idVideo);
    bool DeleteVideos(const wxString& list);
    void DeleteProtocol(int idProtocol);
    void SaveGroupByGeneral(const wxString& groupBy, int order, bool save);

    // The current test: which test the test page shows and the engine of m_TestView opens.
    void SetCurrentTest(int idTest);
    void OpenCurrentTestSource(bool force);
    // After a run on the current test's video file: the engine back on its first frame when it
    // still has the file open that opening the source would open. False when it must be opened.
    bool RewindCurrentTestSource();
    // With inDatabase the analysis is erased in the file first; a failed write keeps it in memory.
    void ResetCurrentTestAnalysis(bool inDatabase);
    // Model only.
    void ClearTestAnalysis(int idTest);
    void ResetArenaAdjust(bool save);
    // Drops the movable-zone entries the analysis does not need and stores the adjustment.
    void PurgeArenaAdjust();
    // After the protocol was saved: the current test's copy follows it.
    void UpdateCurrentTestProtocol(const CProtocol& protocol);
    void ShowTrackPointAtFrame(int frame);

    // The current video: the video the video page shows and the engine of m_VideoView opens.
    const CVideoFile& GetCurrentVideo() const override { return m_CurrentVideo; }
    // A negative id makes a new video for idProtocol, used by idTest when it exists. Quiet leaves
    // the cursor, the engine and the picture's image alone.
    void SetCurrentVideo(int idVideo, int idProtocol, bool quiet, int idTest);
    // The next or previous id, wrapping round; nothing without a stored current video or with
    // fewer than two videos.
    void SelectAdjacentVideo(bool next);
    void OpenCurrentVideoSource();
    // ",4,9," of the tests that match, "()" for none.
    wxString GetTestIdsOfVideo(int idProtocol, int idArena, const std::vector<tFieldChoice>& filters,
                               bool pendingOnly) const;
    bool IsFieldUsedByOtherProtocols(int idField, int idProtocol) const;
    // The checks of CheckVideoForTest, as bits.
    static constexpr int kCheckVideoFrameSize = 1;
    static constexpr int kCheckVideoOtherTests = 2;
    // As kCheckVideoOtherTests, and such a test stops the user even when it is not analysed.
    static constexpr int kCheckVideoOtherTestsBlock = 4;
    static constexpr int kCheckVideoTestArena = 8;
    static constexpr int kCheckVideoTestHasVideo = 16;
    // Whether the video may go to the test (-1 none) for the protocol's arena (-1 the main one).
    // mayContinue: the asking dialog may still let the user go on; message: the reasons, HTML
    // with the names escaped, joined by "<br>"; wording 1 names the arena and protocol.
    bool CheckVideoForTest(const CVideoFile& video, int idProtocol, int idArena, int idTest, int wording,
                           bool& mayContinue, int checks, wxString* message) const;
    // The checks a new video file gets before it goes to a test: the frame size unless the
    // protocol allows others, and other tests of the arena. Refused, refusal holds the plain text
    // to show.
    bool CheckNewVideoForTest(const CVideoFile& video, int idProtocol, int idArena, int idTest,
                              wxString& refusal) const;
    // The temporary recording of the views' engines, when it lies in the side folder.
    void DeleteTempVideoFile();

    // Where the drive class of a path comes from; tests stand in for network and optical drives.
    std::function<int(const wxString& path)> m_DriveClassOf = GetDriveClass;
    // How the rename moves its files; tests make a move fail.
    std::function<bool(const wxString& from, const wxString& to)> m_Move = MoveNoReplace;
    tExperimentShell m_Shell;

    std::atomic<bool> m_bNew{false};
    CTestRecord m_CurrentTest;
    // Method, minimal distance moved, its unit.
    std::array<int, 3> m_Smoothing{2, 3, 1};
    bool m_bRefreshResultAuto = true;
    // Bold, italic, same font in workbook exports.
    std::array<bool, 3> m_ReportsFont{true, true, true};
    std::atomic<bool> m_bLoading{false};
    std::atomic<bool> m_bModified{false};
    // Mutable: the copy's check may find the file damaged while a reader asks for its path.
    mutable std::atomic<bool> m_bReadOnly{false};
    // The schema version before an upgrade at opening; -1 when none ran.
    int m_nVersionBeforeUpgrade = -1;
    int m_nResultsOutOfDate = 1;
    // Deletion put off until the changes are saved.
    std::vector<wxString> m_FilesToDelete;
    // Made since the last save; deleted when the changes are discarded.
    std::vector<wxString> m_SessionFiles;
    CVideoFile m_CurrentVideo;
    // The finished recording the current video describes until it is kept or dropped.
    tRecording m_PendingRecording;
    tAnimalSize m_DefaultAnimalSize;
    // -1 where the application's setting applies; the settings read them while the
    // experiment is open.
    tUnitSettings m_Units;
    wxString m_strTitle;
    wxString m_strNotes;
    // In id order.
    CFavorisArray m_Favorites;
    tDisplayOptions m_DisplayOptions;
    int m_nVideoPanelExpanded = 1;
    // The general grouping text and its levels per protocol.
    wxString m_strGroupBy;
    CTabStructProtArray m_GroupByLists;
    // The sort field of tests: a user field id, -1 by title, -2 by acquisition date.
    int m_nOrderField = -1;
    // The engine and picture of the current test's page and of the video page.
    tSourceView m_TestView;
    tSourceView m_VideoView;

    // Opens the video's file in an engine; a stored video's frame times come from the experiment
    // file. The engine's open result.
    int OpenVideoInEngine(CVideoEngine& engine, const CVideoFile& video, const wxString& path) override;

private:
    CFieldRepository m_Fields;
    CAnimalRepository m_Animals;
    CProtocolRepository m_Protocols;
    CTestRepository m_Tests;
    CVideoRepository m_Videos;

    // The part of the reset every caller runs with Reset.
    void ClearState();
    void SetPaths(const wxString& experiment, const wxString& working);
    void InstallHost();
    void RemoveHost();
    // Closes the held file and deletes the working copy, when there is one of our own.
    void DeleteWorkingCopy();
    // Holds the file open for reading; a working copy only while it is a file of our own.
    void HoldFile(const wxString& path);
    // A copy found damaged: read-only from now on, and the user told why.
    void ReportDamage(const wxString& damage);
    bool OpenWorkingFile(bool& bUpgradeRefused);
    bool UsesWorkingCopyFile() const;
    bool IsDeletableFile(const wxString& path) const;
    // Converts an older file that has no working copy on a copy that then replaces it.
    bool UpgradeThroughCopy(bool& bUpgradeRefused);
    void ReportOpenFailure(SQLite::Database& db, const wxString& path);
    static void Call(const std::function<void()>& hook)
    {
        if (hook)
            hook();
    }
    void PostToMain(int message, std::intptr_t wParam, std::intptr_t lParam) const override;
    void SendToMain(int message, std::intptr_t wParam, std::intptr_t lParam) const;
    // The wait cursor for the object's life.
    class CWait
    {
    public:
        explicit CWait(const CExperiment& experiment);
        ~CWait();
        CWait(const CWait&) = delete;
        CWait& operator=(const CWait&) = delete;

    private:
        const CExperiment& m_experiment;
    };
    // What the test page's engine has open is the file at path.
    bool TestViewHasFile(const wxString& path) const;
    void ShowTestSourceFailure(const wxString& text, const CVideoFile* video);
    void ApplyTestArena();
    void PostRefresh(int mask, std::intptr_t id) const;
    // The file of a deleted video goes when the program made it or keeps a copy of it.
    void DeleteVideoFileOf(const CVideoFile& video);
    void DropCurrentVideo();

    // The source the test page last opened, to spare opening it again: its path, and -2 a test's
    // video file, -1 a file found by its path, else the protocol whose camera opened.
    wxString m_strLastSourcePath;
    int m_nLastSourceTag = -2;

    // Guards the two paths, which workers read.
    mutable std::mutex m_pathMutex;
    wxString m_strPath;
    wxString m_strWorkingPath;
    // Kept open for reading while the working copy exists.
    wxFile m_WorkingFile;
    // Held from the moment the working copy is ours until it is deleted or left for a recovery,
    // so that another session never takes it for a leftover.
    platform::CFileClaim m_WorkingClaim;
    // Claims the working copy found at opening; false, with the user told, when it is in use.
    bool ClaimFoundWorkingCopy(const wxString& working);
    // Why the last working copy made on this thread failed.
    wxString m_strCopyError;
    // The working copy being made while the experiment is read from its own file; guarded by
    // m_pathMutex, since whoever asks for the working path waits for it.
    std::shared_ptr<CBackgroundDatabaseCopy> m_pPendingCopy;
    // A copy in the background is only started where opening reads the experiment file itself.
    bool StartWorkingCopy();
    std::shared_ptr<CBackgroundDatabaseCopy> PendingCopy() const;
    std::shared_ptr<CBackgroundDatabaseCopy> TakePendingCopy();
};
