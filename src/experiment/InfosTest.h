#pragma once

// The summary of one row of Tests: identity, texts, dates, links to animal, protocol, arena and
// video, the analysis information, the user-field values and the summary measures of the last
// analysis. The experiment keeps one per test; the full record of the current test derives from
// it. User-interface thread; workers get copies.

#include "animals/AnimalSize.h"
#include "animals/Field.h"
#include "core/Helpers.h"
#include "detect/InfosAnalyse.h"
#include "experiment/TestStatus.h"
#include "zones/Geometry.h"

#include <wx/string.h>

#include <cstdint>
#include <vector>

struct tTrackSmoothing;

class CAnimal;
class CInfosTest;
class CLstZones;
class CProtocol;
class CVideoFile;

// What a test summary looks up in the open experiment; the experiment object implements it.
// Pointers point into the experiment's lists and stay valid only while those are unchanged.
class CInfosTestContext
{
public:
    virtual ~CInfosTestContext() = default;
    virtual CVideoFile* FindVideo(int idVideo) const = 0;
    virtual CAnimal* FindAnimal(int idAnimal) const = 0;
    virtual CProtocol* FindProtocol(int idProtocol) const = 0;
    // The zone layer of a protocol; null without that protocol.
    virtual const CLstZones* FindProtocolZones(int idProtocol) const = 0;
    virtual bool ProtocolHasBehaviors(int idProtocol) const = 0;
    // The size class of animals that follow the experiment's, and of tests without an animal.
    virtual tAnimalSize GetDefaultAnimalSize() const { return {}; }
    // The smoothing every track of the experiment is measured with.
    virtual tTrackSmoothing GetTrackSmoothing() const = 0;
    virtual bool IsProtocolCameraConnected(int idProtocol) const = 0;
    virtual const CFieldArray& GetFields() const = 0;
    // The value an animal holds for a field; null when it holds none.
    virtual const tFieldContent* FindAnimalFieldContent(int idAnimal, int idField) const = 0;
    virtual const CInfosTest* FindTest(int idTest) const = 0;
    virtual bool IsCurrentTest(const CInfosTest& test) const = 0;
    // The title made from the naming template of the test's protocol.
    virtual wxString FormatTestTitle(const CInfosTest& test) const = 0;
    // The record of the video being recorded for that test, while a recording runs on the current
    // test page; null otherwise.
    virtual const CVideoFile* GetRecordingVideo(const CInfosTest& test) const = 0;
    virtual void SetResultsOutOfDate() = 0;
    // The video of a test was changed and stored: the current test and video follow it, and the
    // current test page reopens its source.
    virtual void OnTestSourceChanged(const CInfosTest& test) = 0;
};

// A (field, choice) condition of a group of tests.
struct tFieldChoice
{
    int m_IdField = -1;
    int m_IdChoice = -1;
};

// Reloads the localised status names, at start-up and after a language change.
void LoadTestStatusTexts();
const wxString& GetTestStatusText(TestStatus status);

class CInfosTest
{
public:
    // Copies hold copies of the user-field values.
    CInfosTest();
    // The dates, the exclusion, the analysis information and the summary measures.
    void CopyAnalysisFrom(const CInfosTest& other);

    // Whether the analysis information holds nothing but its defaults.
    bool HasEmptyInfosAnalyse() const;

    TestStatus GetStatus(const CInfosTestContext& experiment, bool withExclusion) const;
    bool IsAnalysed() const { return m_DateAnalyse != 0; }
    // How the last analysis ended when it did not run its course (" ( Aborted by user ) " and the
    // like); empty for a normal end.
    wxString GetEndReasonText() const { return EndReasonText(m_InfosAnalyse); }
    static wxString EndReasonText(const tInfosAnalyse& infos);
    bool IsExcluded() const { return m_bExcluded; }
    bool IsAcquired(const CInfosTestContext& experiment) const;
    // An index of the test-state image list.
    int GetStatusIcon(const CInfosTestContext& experiment, bool markCurrent) const;

    CVideoFile* GetVideo(const CInfosTestContext& experiment) const;
    // ms; 0 without video.
    int GetVideoDuration(const CInfosTestContext& experiment) const;
    wxString GetVideoFilePath(const CInfosTestContext& experiment, bool forceStored, bool relative) const;
    bool VideoFileExists(const CInfosTestContext& experiment) const;
    bool IsRecordedVideo(const CInfosTestContext& experiment) const;
    bool HasStoredVideoCopy(const CInfosTestContext& experiment) const;
    // The video file, else the protocol's camera.
    bool IsSourceAvailable(const CInfosTestContext& experiment) const;
    // With save, the test's row takes the new video; a failed write keeps the old one. False then.
    bool SetSource(CInfosTestContext& experiment, int idVideo, bool save);

    // Sort keys; a missing date sorts after every real one as the far date.
    void GetSortDateAcq(const CInfosTestContext& experiment, std::int64_t& date, bool missingLast) const;
    void GetSortDateAnalyse(std::int64_t& date) const;
    void GetSortForecastDate(std::int64_t& date) const;
    // Local midnight starting 31 December 3000. Throws std::invalid_argument when the run-time
    // cannot make it.
    static std::int64_t GetFarDate();

    // -1 when the analysed frames are not known.
    int GetAnalysedFrameCount() const;
    double GetTrackedRatio() const;
    double GetInactivityRatio() const;
    int GetActiveSeconds() const;
    double GetActivityRatio() const;

    CProtocol* GetProtocol(const CInfosTestContext& experiment) const;
    CAnimal* GetAnimal(const CInfosTestContext& experiment) const;
    const CLstZones* GetProtocolZones(const CInfosTestContext& experiment) const;
    const CLstZones* GetZones(const CInfosTestContext& experiment) const
    {
        return GetProtocolZones(experiment);
    }
    bool ProtocolHasBehaviors(const CInfosTestContext& experiment) const;
    wxString GetArenaName(const CInfosTestContext& experiment) const;
    // From the protocol's picture size to the video's; false, the rectangle unchanged, when
    // either size is unknown.
    bool ScaleRectToVideo(const CInfosTestContext& experiment, CRect& rect) const;
    wxString GetTitle(const CInfosTestContext& experiment, bool withAnimal) const;

    void ParseFields(const CInfosTestContext& experiment, const wxString& text);
    void SetFieldText(int idField, const wxString& text);
    void SetFieldNumber(int idField, double value);
    // The test's own value of a test field of its protocol, or its animal's value of an animal
    // field; null when there is none.
    const tFieldContent* FindFieldContent(const CInfosTestContext& experiment, int idField) const;
    // idAnimal -1 tests the animal's values against animalChoices, else the animal itself.
    bool MatchesChoices(const CInfosTestContext& experiment, int idAnimal,
                        const std::vector<tFieldChoice>& animalChoices,
                        const std::vector<tFieldChoice>& testChoices) const;

    // True when the arena the test uses raises no warning; the warning otherwise.
    bool CheckArenaAssignment(const CInfosTestContext& experiment, wxString& warning) const;
    // A coordinate in mm from the picture's top-left corner moved to origin 1 video centre,
    // 2 arena top-left or 3 arena centre; any other origin leaves it.
    double ApplyCoordinateOrigin(const CInfosTestContext& experiment, double value, bool x, int origin) const;

    bool m_bExcluded = false;
    // -1 until stored.
    int m_Id = -1;
    wxString m_Title;
    int m_IdAnimal = -1;
    wxString m_Comment;
    // Seconds since 1970 (UTC); 0 when missing.
    std::int64_t m_ForecastDateAcq = 0;
    std::int64_t m_DateAnalyse = 0;
    int m_IdProtocol = -1;
    // -1 the protocol's main arena, n its secondary arena n.
    int m_IdArena = -1;
    // The video; -1 none.
    int m_Source = -1;
    tInfosAnalyse m_InfosAnalyse;
    CFieldContentArray m_Fields;
    COLORREF m_Color;
    // Seconds analysed.
    int m_Duration = 0;
    // mm.
    double m_Distance = 0;
    // mm/s.
    double m_AverageSpeed = 0;
    // Of the smoothed track.
    double m_MaxSpeed = 0;
    double m_AverageAccel = 0;
    double m_MaxAccel = 0;
    // Seconds of inactivity.
    int m_Inactive = 0;
    // Of the raw track.
    double m_MaxRawSpeed = 0;

private:
    bool AreInfoFramesValid() const;
    void SetFieldValue(int idField, int type, const wxString& text, double value);
};
