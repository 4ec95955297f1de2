#pragma once

// The open experiment: its document (the file, the working copy and their flags) and the model
// loaded from the file. One object lives as long as the program; it is filled by Open and
// emptied by Close. User-interface thread, except the CExperimentFileHost calls, which workers
// make while the experiment stays open and its paths unchanged.

#include "animals/Animal.h"
#include "animals/AnimalSize.h"
#include "animals/Field.h"
#include "core/AppSettings.h"
#include "db/DatabaseCopy.h"
#include "experiment/AnimalRepository.h"
#include "experiment/AnimalsContext.h"
#include "experiment/CurrentTest.h"
#include "experiment/CurrentVideo.h"
#include "experiment/DisplayOptions.h"
#include "experiment/ExperimentDb.h"
#include "experiment/ExperimentDocument.h"
#include "experiment/ExperimentShell.h"
#include "experiment/Favoris.h"
#include "experiment/FieldRepository.h"
#include "experiment/InfosTest.h"
#include "experiment/ProtocolEditorContext.h"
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

// The tests planned and not yet made, by their planned date against the local day of now, each
// list in date order (equal dates in id order).
struct tScheduledTests
{
    std::vector<const CInfosTest*> m_Overdue;
    std::vector<const CInfosTest*> m_Today;
    std::vector<const CInfosTest*> m_Later;
};

// The protocol's rows and those that hang on it, in one transaction; its Results, Filters and
// MovableZones rows stay.
bool DeleteProtocol(SQLite::Database& db, CInfosTestContext& experiment, int idProtocol);

// Rows callers reserve for the header block of exports.
inline constexpr int kExportHeaderRows = 11;

class CExperiment : public CExperimentFileHost,
                    public CTestViewContext,
                    public CAnimalsContext,
                    public CProtocolEditorContext,
                    private IExperimentDocumentModel,
                    private ICurrentTestOwner
{
public:
    CExperiment();
    ~CExperiment() override;
    CExperiment(const CExperiment&) = delete;
    CExperiment& operator=(const CExperiment&) = delete;

    // Empties the model and puts the settings back to their defaults.
    void Reset();

    // The file, its working copy and their flags.
    CExperimentDocument& Document() { return m_Document; }
    const CExperimentDocument& Document() const override { return m_Document; }
    // The document's entry points the windows use.
    bool Open(const wxString& path, bool bNew) { return m_Document.Open(path, bNew); }
    bool Close(bool bKeepPanes) { return m_Document.Close(bKeepPanes); }
    bool FinishWorkingCopy(bool bWait = true) { return m_Document.FinishWorkingCopy(bWait); }
    bool Save(bool bDeleteWorkingCopy) { return m_Document.Save(bDeleteWorkingCopy); }
    // The display options, then every view's state, into Infos; nothing before the views exist.
    void SaveViewStates() override;

    // Reads the whole model from the opened working file.
    void LoadExperiment(SQLite::Database& db);
    void LoadAllFields(SQLite::Database& db);
    void AddTest(const CTestRecord& test);

    bool IsHeadDetectionEnabled() const override { return m_CurrentTestState.IsHeadDetectionEnabled(); }
    bool IsOpen() const override { return m_Document.IsOpen(); }
    bool IsLoading() const override { return m_Document.IsLoading(); }
    bool IsModified() const { return m_Document.IsModified(); }
    bool IsNew() const { return m_Document.IsNew(); }
    wxString GetFileTitle() const { return m_Document.GetFileTitle(); }
    wxString GetFilesFolder() const { return m_Document.GetFilesFolder(); }
    wxString GetFolder() const { return m_Document.GetFolder(); }
    wxString GetRelativePath(const wxString& path) const { return m_Document.GetRelativePath(path); }
    wxString GetAbsolutePath(const wxString& stored) const { return m_Document.GetAbsolutePath(stored); }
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
    wxString GetExperimentPath() const override { return m_Document.GetExperimentPath(); }
    wxString GetTempRecordingPath() const override
    {
        return m_CurrentVideoState.PendingRecording().m_strPath;
    }
    wxString GetWorkingPath() const override { return m_Document.GetWorkingPath(); }
    bool IsReadOnly() const override { return m_Document.IsReadOnly(); }
    // Editing commands stop when it answers true.
    bool IsReadOnly(bool bShowMessage) const override { return m_Document.IsReadOnly(bShowMessage); }
    void SetModified() override { m_Document.SetModified(); }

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
    CTestRecord& CurrentTestRecord() override { return m_CurrentTestState.Record(); }
    const CTestRecord& CurrentTestRecord() const override { return m_CurrentTestState.Record(); }
    tDisplayOptions& DisplayOptions() override { return m_DisplayOptions; }
    const tDisplayOptions& DisplayOptions() const override { return m_DisplayOptions; }
    void PostStatus(int code, std::intptr_t param) const override
    {
        if (m_Shell.m_PostStatus)
            m_Shell.m_PostStatus(code, param);
    }
    void PostToMain(int message, std::intptr_t wParam, std::intptr_t lParam) const override
    {
        ::PostToMain(m_Shell, message, wParam, lParam);
    }
    // On the current test's own copy of its protocol and on the experiment's protocol of that id.
    void SetZoneDisplayFlag(int idZone, int flagIndex, bool value) override
    {
        m_CurrentTestState.SetZoneDisplayFlag(idZone, flagIndex, value);
    }
    // A stored video's frame times come from the experiment file. The engine's open result.
    int OpenVideoInEngine(CVideoEngine& engine, const CVideoFile& video, const wxString& path) override
    {
        return ::OpenVideoInEngine(engine, video, path);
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

    void ResetDisplayOptions();
    void ParseDisplayOptions(const wxString& text);
    void ParseDisplayOptions2(const wxString& text);
    void ParseDisplayOptions3(const wxString& text);
    // The three records into Infos (while the changes may be written) and into the history.
    void SaveDisplayOptions();

    // CProtocolEditorContext
    wxString BuildDefaultTestNameTemplate(int idProtocol, const CFieldArray* fields) const override;
    wxString ExpandTestNameTemplate(const wxString& nameTemplate, const CProtocol& protocol,
                                    const CFieldArray* fields) const override;

    // Drops the favourites whose protocol or result definition is gone.
    void PurgeOrphanFavorites();

    // Model operations. Each writes its rows in one transaction and changes the model only after
    // the commit, then posts the refresh message; refusals and questions go through the UI
    // services.
    CInfosTest* FindTestRecord(int idTest) const;
    // The title, else the file title.
    wxString GetName() const;
    // The Infos rows "Title" and "Notes" as the file holds them; setting one changes no file.
    const wxString& GetTitle() const { return m_strTitle; }
    void SetTitle(const wxString& title) { m_strTitle = title; }
    const wxString& GetNotes() const { return m_strNotes; }
    void SetNotes(const wxString& notes) { m_strNotes = notes; }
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

    // The current test: which test the test page shows and the engine of its view opens.
    CCurrentTest& CurrentTest() { return m_CurrentTestState; }
    const CCurrentTest& CurrentTest() const { return m_CurrentTestState; }
    // Its entry points the windows use.
    void SetCurrentTest(int idTest) { m_CurrentTestState.Select(idTest); }
    void OpenCurrentTestSource(bool force) { m_CurrentTestState.OpenSource(force); }
    void ResetCurrentTestAnalysis(bool inDatabase) { m_CurrentTestState.ResetAnalysis(inDatabase); }
    void ClearTestAnalysis(int idTest) override;

    // The current video: the video the video page shows and the engine of its view opens.
    CCurrentVideo& CurrentVideo() { return m_CurrentVideoState; }
    const CCurrentVideo& CurrentVideo() const { return m_CurrentVideoState; }
    // Its entry points the windows use.
    const CVideoFile& GetCurrentVideo() const override { return m_CurrentVideoState.Record(); }
    void SetCurrentVideo(int idVideo, int idProtocol, bool quiet, int idTest)
    {
        m_CurrentVideoState.Select(idVideo, idProtocol, quiet, idTest);
    }
    void OpenCurrentVideoSource() { m_CurrentVideoState.OpenSource(); }
    // ",4,9," of the tests that match, "()" for none.
    wxString GetTestIdsOfVideo(int idProtocol, int idArena, const std::vector<tFieldChoice>& filters,
                               bool pendingOnly) const;
    bool IsFieldUsedByOtherProtocols(int idField, int idProtocol) const override;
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

    tExperimentShell m_Shell;

private:
    CFieldRepository m_Fields;
    CAnimalRepository m_Animals;
    CProtocolRepository m_Protocols;
    CTestRepository m_Tests;
    CVideoRepository m_Videos;
    CCurrentVideo m_CurrentVideoState{*this, m_Videos, m_Shell};
    CCurrentTest m_CurrentTestState{*this, *this, m_CurrentVideoState, m_Shell};

public:
    // The current test's and video's records, for the callers not yet moved to CurrentTest()
    // and CurrentVideo().
    CTestRecord& m_CurrentTest = m_CurrentTestState.Record();
    CVideoFile& m_CurrentVideo = m_CurrentVideoState.Record();
    // Method, minimal distance moved, its unit.
    std::array<int, 3> m_Smoothing{2, 3, 1};
    bool m_bRefreshResultAuto = true;
    // Bold, italic, same font in workbook exports.
    std::array<bool, 3> m_ReportsFont{true, true, true};
    int m_nResultsOutOfDate = 1;
    tAnimalSize m_DefaultAnimalSize;
    // -1 where the application's setting applies; the settings read them while the
    // experiment is open.
    tUnitSettings m_Units;
    // In id order.
    CFavorisArray m_Favorites;
    tDisplayOptions m_DisplayOptions;
    // The general grouping text and its levels per protocol.
    wxString m_strGroupBy;
    CTabStructProtArray m_GroupByLists;
    // The sort field of tests: a user field id, -1 by title, -2 by acquisition date.
    int m_nOrderField = -1;

private:
    CExperimentDocument m_Document{*this, m_Shell};
    wxString m_strTitle;
    wxString m_strNotes;
    int m_nVideoPanelExpanded = 1;

    // The part of the reset every caller runs with Reset.
    void ClearState();
    // IExperimentDocumentModel
    void ClearModel(bool closing) override;
    void AttachToFile(bool attach) override;
    // The units, the model, the general grouping and the order of tests.
    void LoadModel(SQLite::Database& db) override;
    static void Call(const std::function<void()>& hook)
    {
        if (hook)
            hook();
    }
    void PostRefresh(int mask, std::intptr_t id) const;
    // The file of a deleted video goes when the program made it or keeps a copy of it.
    void DeleteVideoFileOf(const CVideoFile& video);
};
