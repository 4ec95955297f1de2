#pragma once

// The full record of one test: its summary, its own copy of its protocol, its arena adjustment as
// stored and as it maps the protocol's picture onto the video, its detection parameters, its track
// with the recorded behaviours, and two saved copies of an earlier analysis. The experiment holds
// one for the current test (user-interface thread); loaders fill others for batch work, reports and
// imports, each owned by the thread that made it.

#include "detect/DetectionSettings.h"
#include "detect/InfosAnalyse.h"
#include "detect/ParamsDetection.h"
#include "detect/TestTrack.h"
#include "experiment/InfosTest.h"
#include "platform/ExportSheet.h"
#include "protocol/Protocol.h"
#include "protocol/RecBehavior.h"
#include "zones/AdjustArena.h"

#include <wx/string.h>

#include <cstdint>
#include <functional>

struct tAnimalSize;

// A saved copy of an analysis, taken before the detection settings are edited or an analysis runs.
struct tAnalysisBackup
{
    tAnalysisBackup() = default;
    tAnalysisBackup(const tAnalysisBackup&) = delete;
    tAnalysisBackup& operator=(const tAnalysisBackup&) = delete;

    bool m_bPresent = false;
    CParamsDetection m_Params;
    CTestTrack m_Track;
    tInfosAnalyse m_InfosAnalyse;
    std::int64_t m_DateAnalyse = 0;
};

// The frames an analysis covers, those tracked (frames hidden in a hiding place included) and its
// longest gap.
struct tTrackingShare
{
    int m_nFrames = 0;
    int m_nTracked = 0;
    int m_nLongestGapMs = 0;
    double Percent() const;
};

// An exact ratio: a text rounds it once, so 12.31 % reads "12.3". 0 without frames or part.
double TrackingPercent(int part, int whole);
// ", max undetected period : ..." for the longest run of frames without the animal; empty for none.
wxString FormatLongestGap(int ms);

class CTestRecord : public CInfosTest
{
public:
    CTestRecord();
    ~CTestRecord();
    // Copies go through CopyFrom, which leaves the protocol copy and the backups alone.
    CTestRecord(const CTestRecord&) = delete;
    CTestRecord& operator=(const CTestRecord&) = delete;

    // Everything to its defaults: a new colour, no user-field values, default detection parameters,
    // an empty track without recorded behaviours, an empty protocol copy, identity adjustments.
    void Reset();
    // The summary, the detection parameters, the track with its recorded behaviours, and the
    // adjustments' rectangles, angles and scales (not their movable-zone entries).
    void CopyFrom(const CTestRecord& other);

    // Gives the test another video; its adjustment is put back when the video cannot be saved.
    bool ChangeSource(CInfosTestContext& experiment, int idVideo, bool save);

    // From the current analysis or from the analysis backup; 0 for an empty track.
    int CountAnalysedFrames(bool fromBackup) const;
    // ms.
    int GetStartTime() const;
    int GetAnalysisDuration(bool inSeconds, bool fromBackup) const;

    // Rebuilds the recorded-behaviour lists from the protocol's behaviours (none when the protocol
    // does not exist), then takes the protocol id.
    void SetProtocol(const CInfosTestContext& experiment, int idProtocol);
    // The protocol copy follows the experiment's protocol of the test.
    void RefreshProtocol(const CInfosTestContext& experiment);
    bool HasRecordedBehaviors() const;
    bool HasNoResults() const;
    bool HasNoData(const CInfosTestContext& experiment) const;
    void ClearAnalysis();
    // After every analysis pass; run, the engine's summary of it, may be null. stamp dates the
    // analysis now.
    void UpdateAnalysisSummary(const CInfosTestContext& experiment, const tVideoRunSummary* run, bool stamp);
    // mm/s.
    void ComputeSpeeds(double& average, double& maximum, double& maximumRaw) const;
    // mm per pixel from the ruler of protocol, else of the experiment's protocol of the test, seen
    // through the effective adjustment; given to the track.
    void UpdateScale(const CInfosTestContext& experiment, const CProtocol* protocol);

    // withSettings: also the settings backup (entering the detection settings); else only the
    // analysis backup (starting an analysis).
    void BackupAnalysis(bool withSettings);
    void DiscardAnalysisBackup(bool settings);
    // The detection parameters are not restored: callers copy them back when they want them.
    // showTrack, when given, receives the restored track for the engine that shows the test.
    void RestoreAnalysisBackup(bool settings, const std::function<void(const CTestTrack&)>& showTrack = {});
    const tAnalysisBackup& GetBackup(bool settings) const
    {
        return settings ? m_SettingsBackup : m_AnalysisBackup;
    }

    // The AdjustArena text and the arena the test uses.
    void SetArenaAdjustment(const CInfosTestContext& experiment, const wxString& text, int idArena);
    // The effective adjustment from the stored one, the arena and the video size. Both adjustments
    // then refer to the zone layer of the experiment's protocol of the test, so they are valid only
    // while the experiment's protocols are unchanged.
    void UpdateArenaAdjustment(const CInfosTestContext& experiment);
    // The adjustment shown (the effective one) becomes the stored one.
    void CommitArenaAdjustment(const CInfosTestContext& experiment);

    // What the track's gap figures take from the test: the hiding places of the protocol copy's
    // zone layer (the one the test shows, moved onto its video), the effective adjustment and the
    // layer's ruler scale. The context points into this record: use it while the record and its
    // protocol copy are unchanged.
    tGapContext BuildGapContext() const;
    void UpdateGapStatistics();

    // Updates the track's gap figures.
    tTrackingShare MeasureTracking(bool fromBackup);

    // The summary of the analysis (or of the analysis backup) in the HTML subset: start, duration
    // with the end's reason and frames, the share of frames tracked with the longest gap, and the
    // head's when the protocol detects heads. compact adds the frame counts; withLink the delete
    // link (code 5) unless the test is excluded; lineBreaks "<br>" between the parts (at least one).
    // Updates the track's gap figures.
    wxString BuildAnalysisHtml(const CInfosTestContext& experiment, bool fromBackup, bool compact,
                               bool withLink, int lineBreaks);

    // From row on: title, animal, scale; row is left on the scale's row.
    void WriteExportHeaderXls(const CInfosTestContext& experiment, CExportSheet& sheet, int& row) const;
    // Appends the lines of a text export.
    void WriteExportHeaderText(const CInfosTestContext& experiment, wxString& text) const;

    // The test's own copy; its zone layer is the one adjusted onto the test's video.
    CProtocol m_Protocol;
    // As in the AdjustArena column: the arena as drawn and as found in the video, in video pixels.
    CAdjustArena m_StoredAdjust;
    // From the protocol picture's coordinates to the video's pixels.
    CAdjustArena m_EffectiveAdjust;
    CParamsDetection m_ParamsDetection;
    CTestTrack m_Track;
    // The track's recorded behaviours live here: the track's library sits below the protocol's.
    CRecBehaviors m_RecBehaviors;

private:
    bool AreInfoTimesValid(const tInfosAnalyse& infos) const;
    int GetAnalysedSeconds(const tInfosAnalyse& infos, const CTestTrack& track) const;
    void ResetAdjustments();

    tAnalysisBackup m_SettingsBackup;
    tAnalysisBackup m_AnalysisBackup;
};

// What the engine detects the test with: its own parameters, the area of its animal's size class
// (defaultSize when it has no animal or the animal follows the experiment) and its protocol's head
// switch. Null, or a test without an id, detects nothing.
tTestDetection ResolveTestDetection(const CTestRecord* test, const CInfosTestContext& experiment,
                                    const tAnimalSize& defaultSize);
