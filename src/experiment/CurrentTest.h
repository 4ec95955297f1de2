#pragma once

// The current test: which test the test page shows, its own record (track, protocol copy, arena
// adjustment) and the engine and picture of that page. User-interface thread only.

#include "experiment/SourceView.h"
#include "experiment/TestRecord.h"
#include "video/SourceSettings.h"

#include <wx/string.h>

class CCurrentVideo;
class CInfosTest;
class CInfosTestContext;
class CLstZones;
class CProtocol;
class CVideoEngine;
class CVideoFile;
struct tExperimentShell;

// What the current test asks of the experiment that holds it.
class ICurrentTestOwner
{
public:
    // Model only: the test's summary and, when it is current, its record lose their analysis.
    virtual void ClearTestAnalysis(int idTest) = 0;

protected:
    ~ICurrentTestOwner() = default;
};

class CCurrentTest
{
public:
    // video: the video page's, which a test whose video is not stored shows.
    CCurrentTest(CInfosTestContext& experiment, ICurrentTestOwner& owner, const CCurrentVideo& video,
                 const tExperimentShell& shell);
    CCurrentTest(const CCurrentTest&) = delete;
    CCurrentTest& operator=(const CCurrentTest&) = delete;

    CTestRecord& Record() { return m_Test; }
    const CTestRecord& Record() const { return m_Test; }
    // The engine and picture of the test page; the page fills it.
    tSourceView& View() { return m_View; }
    const tSourceView& View() const { return m_View; }
    bool IsSet() const { return m_Test.m_Id >= 0; }
    bool Is(const CInfosTest& test) const { return IsSet() && test.m_Id == m_Test.m_Id; }

    // Loads the test's record from the file and puts the page's engine and picture on it; -1 none.
    void Select(int idTest);
    void OpenSource(bool force);
    // After a run on the test's video file: the engine back on its first frame when it still has
    // the file open that opening the source would open. False when it must be opened.
    bool RewindSource();
    // With inDatabase the analysis is erased in the file first; a failed write keeps it in memory.
    void ResetAnalysis(bool inDatabase);
    // When idTest is the current test, its record loses its analysis; model only.
    void ForgetAnalysis(int idTest);
    void ResetArenaAdjust(bool save);
    // Drops the movable-zone entries the analysis does not need and stores the adjustment.
    void PurgeArenaAdjust();
    // After the protocol was saved: the record's copy follows it.
    void FollowProtocol(const CProtocol& protocol);
    void ShowTrackPointAtFrame(int frame);
    bool IsHeadDetectionEnabled() const;
    // On the record's own copy of its protocol and on the experiment's protocol of that id.
    void SetZoneDisplayFlag(int idZone, int flagIndex, bool value);

private:
    CInfosTestContext& m_Experiment;
    ICurrentTestOwner& m_Owner;
    const CCurrentVideo& m_Video;
    const tExperimentShell& m_Shell;
    CTestRecord m_Test;
    tSourceView m_View;
    // The source the page last opened, to spare opening it again: its path, and -2 a test's
    // video file, -1 a file found by its path, else the protocol whose camera opened.
    wxString m_strLastSourcePath;
    int m_nLastSourceTag = -2;

    // What the page's engine has open is the file at path.
    bool ViewHasFile(const wxString& path) const;
    void ShowSourceFailure(const wxString& text, const CVideoFile* video);
    void ApplyArena();
};

// The measures and the analysis stamp of a test's summary, zeroed.
void ClearAnalysisSummary(CInfosTest& test);

// What the engine opens for a protocol's source: its camera or its file.
tSourceSettings GetSourceSettings(const CLstZones& zones);
