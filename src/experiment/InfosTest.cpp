/*
 * Answers questions about one test from its own ids and dates plus what the experiment knows: its
 * video, protocol zones, animal and fields. The test holds only ids, and each call looks the
 * objects up again through the context passed in, so a lookup that finds nothing is an ordinary
 * case with its own result. Status, icon, paths, sort dates, activity figures and assignment
 * warnings are all worked out on demand. Changing the video is the one operation that writes to
 * the database, and it keeps memory, the row and the videos' own test lists in step.
 */
#include "experiment/InfosTest.h"

#include "animals/Animal.h"
#include "core/AppCore.h"
#include "core/StringTokenizer.h"
#include "experiment/ExperimentDb.h"
#include "experiment/VideoFile.h"
#include "zones/AdjustArena.h"
#include "zones/LstZones.h"

#include "LangIds.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <stdexcept>

#include <wx/filefn.h>

namespace
{

// Indexed by StatusIndex, so the order of the texts in LoadTestStatusTexts has to follow it. The
// entries are empty until that function has run.
std::array<wxString, kTestStatusCount> g_StatusTexts;

// Status icons; the current test's are kMarkedOffset further.
constexpr int kIconPending = 2;
constexpr int kIconAcquired = 3;
constexpr int kIconVideoMissing = 4;
constexpr int kIconAnalysed = 5;
constexpr int kIconExcluded = 9;
constexpr int kMarkedOffset = 8;
// Excluded does not follow the offset: 2 to 5 become 10 to 13, but 9 + 8 would be 17, so its
// marked icon has its own number.
constexpr int kMarkedExcluded = 14;

} // namespace

void LoadTestStatusTexts()
{
    g_StatusTexts = {LangString(IDS_STATUS_PENDING), LangString(IDS_STATUS_ACQUIRED),
                     LangString(IDS_STATUS_COMPLETED), LangString(IDS_STATUS_EXCLUDED)};
}

// Returns a reference, so the text changes under the caller when the texts are loaded again. A
// status outside the table gives a lasting empty string.
const wxString& GetTestStatusText(TestStatus status)
{
    static const wxString none;
    const std::size_t index = StatusIndex(status);
    return index < g_StatusTexts.size() ? g_StatusTexts[index] : none;
}

CInfosTest::CInfosTest() : m_Color(GetRandomColor()) {}

// Copies the results and the exclusion state but not the video, title or fields. The position
// import uses it both to update the list entry and to undo that, so an analysis value left out
// here would not come back after a failed write.
void CInfosTest::CopyAnalysisFrom(const CInfosTest& other)
{
    m_ForecastDateAcq = other.m_ForecastDateAcq;
    m_DateAnalyse = other.m_DateAnalyse;
    m_bExcluded = other.m_bExcluded;
    m_InfosAnalyse = other.m_InfosAnalyse;
    m_Duration = other.m_Duration;
    m_Distance = other.m_Distance;
    m_AverageSpeed = other.m_AverageSpeed;
    m_MaxSpeed = other.m_MaxSpeed;
    m_AverageAccel = other.m_AverageAccel;
    m_MaxAccel = other.m_MaxAccel;
    m_Inactive = other.m_Inactive;
    m_MaxRawSpeed = other.m_MaxRawSpeed;
}

// Compares the stored text forms, so anything that is written the same as a default record counts
// as empty.
bool CInfosTest::HasEmptyInfosAnalyse() const
{
    return FormatInfosAnalyse(m_InfosAnalyse) == FormatInfosAnalyse(tInfosAnalyse());
}

// The order of the checks decides. An analysed test stays Analysed even when its video is gone,
// because the analysis date is looked at before the video. Without withExclusion, an excluded test
// shows the state it would otherwise have.
TestStatus CInfosTest::GetStatus(const CInfosTestContext& experiment, bool withExclusion) const
{
    if (withExclusion && m_bExcluded)
        return TestStatus::Excluded;
    if (m_DateAnalyse != 0)
        return TestStatus::Analysed;
    const CVideoFile* video = GetVideo(experiment);
    if (!video)
        return TestStatus::Pending;
    return video->m_DateAcq != 0 ? TestStatus::Acquired : TestStatus::Pending;
}

// Looks at the video alone, so an analysed or excluded test can be acquired as well.
bool CInfosTest::IsAcquired(const CInfosTestContext& experiment) const
{
    const CVideoFile* video = GetVideo(experiment);
    return video && video->m_DateAcq > 0;
}

wxString CInfosTest::EndReasonText(const tInfosAnalyse& infos)
{
    switch (infos.m_last[2])
    {
    case 3:
        return LangString(IDS_END_ABORTED_BY_USER);
    case 2:
        return LangString(IDS_END_MAX_DURATION);
    case 1:
        return LangString(IDS_END_STOPPED_BY_PROTOCOL);
    default:
        return wxString();
    }
}

// Only an acquired test makes this look on disk for the video file; the other states get their
// icon without a file access.
int CInfosTest::GetStatusIcon(const CInfosTestContext& experiment, bool markCurrent) const
{
    int icon = kIconPending;
    switch (GetStatus(experiment, true))
    {
    case TestStatus::Excluded:
        icon = kIconExcluded;
        break;
    case TestStatus::Analysed:
        icon = kIconAnalysed;
        break;
    case TestStatus::Acquired:
        icon = VideoFileExists(experiment) ? kIconAcquired : kIconVideoMissing;
        break;
    case TestStatus::Pending:
        break;
    }
    // A current acquired test goes from 3 to 3 + 8 = 11, a current excluded one from 9 to 14.
    if (markCurrent && experiment.IsCurrentTest(*this))
        icon = icon == kIconExcluded ? kMarkedExcluded : icon + kMarkedOffset;
    return icon;
}

CVideoFile* CInfosTest::GetVideo(const CInfosTestContext& experiment) const
{
    return m_Source >= 0 ? experiment.FindVideo(m_Source) : nullptr;
}

int CInfosTest::GetVideoDuration(const CInfosTestContext& experiment) const
{
    const CVideoFile* video = GetVideo(experiment);
    return video ? video->m_Duration : 0;
}

wxString CInfosTest::GetVideoFilePath(const CInfosTestContext& experiment, bool forceStored,
                                      bool relative) const
{
    // Once a video id is set, the answer comes from that video only: an id that is not found gives
    // an empty path and does not fall back to the recording.
    if (m_Source >= 0)
    {
        const CVideoFile* video = GetVideo(experiment);
        return video ? video->GetFilePath(forceStored, relative) : wxString();
    }
    // A test without a video id can still have a recording, but its path counts only once it has
    // an acquisition date.
    const CVideoFile* recording = experiment.GetRecordingVideo(*this);
    if (recording && recording->m_DateAcq != 0)
        return recording->GetFilePath(forceStored, relative);
    return wxString();
}

bool CInfosTest::VideoFileExists(const CInfosTestContext& experiment) const
{
    wxString path = GetVideoFilePath(experiment, false, false);
    path.Trim(true).Trim(false);
    return !path.empty() && wxFileExists(path);
}

bool CInfosTest::IsRecordedVideo(const CInfosTestContext& experiment) const
{
    const CVideoFile* video = GetVideo(experiment);
    return video && (video->m_Status & CVideoFile::kRecorded);
}

bool CInfosTest::HasStoredVideoCopy(const CInfosTestContext& experiment) const
{
    const CVideoFile* video = GetVideo(experiment);
    return video && video->HasStoredCopy();
}

bool CInfosTest::IsSourceAvailable(const CInfosTestContext& experiment) const
{
    // A path, when there is one, settles the question: if its file is missing the answer is false
    // even with the camera connected. The camera is asked about only for tests that have no path,
    // and only when the protocol has zones.
    const wxString path = GetVideoFilePath(experiment, false, false);
    if (!path.empty())
        return wxFileExists(path);
    if (experiment.FindProtocolZones(m_IdProtocol))
        return experiment.IsProtocolCameraConnected(m_IdProtocol);
    return false;
}

// With save false only the id in memory changes, and the row, the videos' test lists and the
// experiment are left alone. With save true the new id is set first and put back if the file
// cannot be opened or the commit fails.
bool CInfosTest::SetSource(CInfosTestContext& experiment, int idVideo, bool save)
{
    if (idVideo == m_Source)
        return true;
    const int oldId = m_Source;
    m_Source = idVideo;
    if (!save)
        return true;
    SQLite::Database db;
    if (!OpenExperimentDb(db, nullptr, false, false, false))
    {
        m_Source = oldId;
        return false;
    }
    // This comes before the write, so the results stay marked as out of date even when the commit
    // fails.
    experiment.SetResultsOutOfDate();
    SQLite::Transaction write(db);
    // The arena adjustment belonged to the old video's picture.
    db.Execute("update Tests set Source=?, AdjustArena='' where Id=?", {idVideo, m_Id});
    if (!CommitExperimentWrite(write))
    {
        m_Source = oldId;
        return false;
    }
    // The videos' test lists change only after the commit, so a failed write leaves nothing to
    // undo in them.
    if (oldId >= 0)
    {
        if (CVideoFile* old = experiment.FindVideo(oldId))
            old->RemoveTest(m_Id);
    }
    if (idVideo >= 0)
    {
        if (CVideoFile* video = experiment.FindVideo(idVideo))
            video->SetSourceArenaTest({m_IdProtocol, m_IdArena, m_Id});
    }
    experiment.OnTestSourceChanged(*this);
    return true;
}

// For a test without a video, missingLast chooses the end of an ascending sort: the far date puts
// it last, 0 puts it first.
void CInfosTest::GetSortDateAcq(const CInfosTestContext& experiment, std::int64_t& date,
                                bool missingLast) const
{
    if (const CVideoFile* video = GetVideo(experiment))
        date = video->m_DateAcq;
    else
        date = missingLast ? GetFarDate() : 0;
}

// A test not yet analysed has date 0, which would sort before all the real dates; the far date
// moves it behind them.
void CInfosTest::GetSortDateAnalyse(std::int64_t& date) const
{
    date = m_DateAnalyse != 0 ? m_DateAnalyse : GetFarDate();
}

void CInfosTest::GetSortForecastDate(std::int64_t& date) const
{
    date = m_ForecastDateAcq != 0 ? m_ForecastDateAcq : GetFarDate();
}

std::int64_t CInfosTest::GetFarDate()
{
    std::tm tm{};
    tm.tm_mday = 31;
    tm.tm_mon = 11;
    // Years count from 1900 and months from 0, so this is 31 December 3000, at midnight local
    // time. With tm_isdst at -1, mktime works out daylight saving itself.
    tm.tm_year = 1100;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1))
        throw std::invalid_argument("far date");
    return static_cast<std::int64_t>(t);
}

// The last frame must lie beyond the first, so a range such as 5 to 5 is not valid. Valid ranges
// therefore hold at least two frames, which keeps GetTrackedRatio from dividing by zero.
bool CInfosTest::AreInfoFramesValid() const
{
    const int first = m_InfosAnalyse.m_first[0];
    return first >= 0 && m_InfosAnalyse.m_last[0] > first;
}

int CInfosTest::GetAnalysedFrameCount() const
{
    if (!AreInfoFramesValid())
        return -1;
    // Both ends belong to the range: frames 10 to 19 are 19 - 10 + 1 = 10 frames.
    return m_InfosAnalyse.m_last[0] - m_InfosAnalyse.m_first[0] + 1;
}

// 15 points over frames 100 to 129 give 15 / 30 = 0.5. A result of -1 means unknown, which is
// different from 0 for a range with no points.
double CInfosTest::GetTrackedRatio() const
{
    if (!AreInfoFramesValid() || m_InfosAnalyse.m_nPoints < 0)
        return -1.0;
    return static_cast<double>(m_InfosAnalyse.m_nPoints) / GetAnalysedFrameCount();
}

double CInfosTest::GetInactivityRatio() const
{
    if (m_Distance == 0 || m_Duration <= 0)
        return 0.0;
    // The cast avoids an integer division: 30 inactive out of 120 gives 0.25, not 0. The result is
    // capped at 1.
    return std::min(1.0, static_cast<double>(m_Inactive) / m_Duration);
}

int CInfosTest::GetActiveSeconds() const
{
    if (m_Duration == 0 || m_Distance == 0)
        return 0;
    return m_Duration - m_Inactive;
}

double CInfosTest::GetActivityRatio() const
{
    // This check has to be repeated here: GetInactivityRatio gives 0 for such a test, and 1 - 0
    // would report it as fully active.
    if (m_Duration == 0 || m_Distance == 0)
        return 0.0;
    return 1.0 - GetInactivityRatio();
}

CProtocol* CInfosTest::GetProtocol(const CInfosTestContext& experiment) const
{
    return experiment.FindProtocol(m_IdProtocol);
}

CAnimal* CInfosTest::GetAnimal(const CInfosTestContext& experiment) const
{
    return experiment.FindAnimal(m_IdAnimal);
}

const CLstZones* CInfosTest::GetProtocolZones(const CInfosTestContext& experiment) const
{
    return experiment.FindProtocolZones(m_IdProtocol);
}

bool CInfosTest::ProtocolHasBehaviors(const CInfosTestContext& experiment) const
{
    return experiment.FindProtocolZones(m_IdProtocol) && experiment.ProtocolHasBehaviors(m_IdProtocol);
}

wxString CInfosTest::GetArenaName(const CInfosTestContext& experiment) const
{
    const CLstZones* zones = GetProtocolZones(experiment);
    if (!zones)
        return wxString();
    // Every negative arena id is passed on as -1.
    return zones->GetArenaName(m_IdArena < 0 ? -1 : m_IdArena);
}

bool CInfosTest::ScaleRectToVideo(const CInfosTestContext& experiment, CRect& rect) const
{
    const CVideoFile* video = GetVideo(experiment);
    const CLstZones* zones = GetProtocolZones(experiment);
    // Both sizes must be at least 1 in each direction before scaling; otherwise rect is left as it
    // was and the result is false.
    if (!video || !zones || video->m_Width < 1 || video->m_Height < 1 || zones->GetWidth() < 1 ||
        zones->GetHeight() < 1)
        return false;
    ScaleRectToSize(rect, zones->GetWidth(), zones->GetHeight(), video->m_Width, video->m_Height);
    return true;
}

wxString CInfosTest::GetTitle(const CInfosTestContext& experiment, bool withAnimal) const
{
    wxString title = m_Title.empty() ? experiment.FormatTestTitle(*this) : m_Title;
    if (withAnimal)
    {
        const CAnimal* animal = GetAnimal(experiment);
        // The name is added only when the title does not already contain it: "Test 4" with animal
        // A12 becomes "Test 4 ( A12 )", while "A12 day 1" stays unchanged.
        if (animal && !title.Contains(animal->m_Name))
            title = wxString::Format("%s ( %s )", title, animal->m_Name);
    }
    return title;
}

void CInfosTest::ParseFields(const CInfosTestContext& experiment, const wxString& text)
{
    ParseFieldContents(m_Fields, text, experiment.GetFields(), nullptr, nullptr);
}

// Creates the entry on first use, so a field id appears once in m_Fields as long as values are set
// through here.
void CInfosTest::SetFieldValue(int idField, int type, const wxString& text, double value)
{
    tFieldContent* content = FindFieldById(m_Fields, idField);
    if (!content)
    {
        m_Fields.push_back(std::make_unique<tFieldContent>());
        content = m_Fields.back().get();
        content->m_IdField = idField;
    }
    content->m_Type = type;
    content->m_Text = text;
    content->m_dValue = value;
}

void CInfosTest::SetFieldText(int idField, const wxString& text)
{
    SetFieldValue(idField, kFieldText, text, 0);
}

void CInfosTest::SetFieldNumber(int idField, double value)
{
    SetFieldValue(idField, kFieldNumeric, wxString(), value);
}

// The field's category decides where the value lives: with the animal, or in the test's own list.
// A test field bound to another protocol gives null even if the test holds a value for it;
// protocol -1 means the field applies to all.
const tFieldContent* CInfosTest::FindFieldContent(const CInfosTestContext& experiment, int idField) const
{
    const CField* field = FindFieldById(experiment.GetFields(), idField);
    if (!field)
        return nullptr;
    if (field->m_Category != kFieldOfAnimals)
    {
        if (field->m_IdProtocol != -1 && field->m_IdProtocol != m_IdProtocol)
            return nullptr;
        return FindFieldById(m_Fields, idField);
    }
    if (!GetAnimal(experiment))
        return nullptr;
    return experiment.FindAnimalFieldContent(m_IdAnimal, idField);
}

bool CInfosTest::MatchesChoices(const CInfosTestContext& experiment, int idAnimal,
                                const std::vector<tFieldChoice>& animalChoices,
                                const std::vector<tFieldChoice>& testChoices) const
{
    // The animal choices count only when no particular animal is asked for, and a test without an
    // animal is not rejected by them.
    if (idAnimal == -1 && !animalChoices.empty())
    {
        if (const CAnimal* animal = GetAnimal(experiment))
        {
            for (const tFieldChoice& pair : animalChoices)
            {
                const tFieldContent* value = experiment.FindAnimalFieldContent(animal->m_Id, pair.m_IdField);
                // A field without content matches only the choice -1, which stands for no choice;
                // with content, the choice ids must be equal.
                if (value ? value->m_IdChoice != pair.m_IdChoice : pair.m_IdChoice != -1)
                    return false;
            }
        }
    }
    if (idAnimal != -1 && m_IdAnimal != idAnimal)
        return false;
    for (auto it = testChoices.rbegin(); it != testChoices.rend(); ++it)
    {
        const tFieldContent* value = FindFieldContent(experiment, it->m_IdField);
        if (value ? value->m_IdChoice != it->m_IdChoice : it->m_IdChoice >= 0)
            return false;
    }
    return true;
}

// True means there is nothing to tell. An undefined arena ends the check at once, while the other
// findings are gathered into one text, a line each.
bool CInfosTest::CheckArenaAssignment(const CInfosTestContext& experiment, wxString& warning) const
{
    warning.clear();
    const CLstZones* zones = GetProtocolZones(experiment);
    if (!zones || !zones->FindArenaObject())
    {
        warning = LangString(IDS_THE_ARENA_IS_UNDEFINED);
        return false;
    }
    const wxString arenaName = GetArenaName(experiment);
    if (const CAnimal* animal = GetAnimal(experiment); animal && animal->m_IdDefaultArena != m_IdArena)
    {
        wxString animalArena;
        if (const CLstZones* animalZones = experiment.FindProtocolZones(animal->m_IdDefaultProtocol))
            animalArena = animalZones->GetArenaName(animal->m_IdDefaultArena);
        if (animalArena.empty())
            animalArena = LangString(IDS_UNDEFINED);
        warning = FormatLang(IDS_ARENA_DIFFERS_FROM_ANIMAL, arenaName, animal->m_Name, animalArena);
    }
    const CVideoFile* video = GetVideo(experiment);
    // From two tests on, the arena of this video is shared, and each of the others is named below.
    if (video && video->CountTestsForArena(m_IdProtocol, m_IdArena) >= 2)
    {
        wxString ids = video->GetTestIdList(m_IdProtocol, m_IdArena);
        if (ids.StartsWith(","))
            ids.Remove(0, 1);
        // The leading comma is removed first, so ",4,9" is read as 4 and 9. The loop tests end
        // before using id, so the value returned at the end of the list is not taken for a test.
        CStringTokenizer tok(ids, ",");
        bool end = false;
        for (int id = tok.NextInt(end); !end; id = tok.NextInt(end))
        {
            const CInfosTest* other = id != m_Id ? experiment.FindTest(id) : nullptr;
            if (!other)
                continue;
            if (!warning.empty())
                warning += "\r\n";
            warning += FormatLang(IDS_ARENA_ALSO_USED_BY_TEST, other->GetTitle(experiment, false), arenaName,
                                  video->GetDisplayName());
        }
    }
    return warning.empty();
}

// Origin 1 is the centre of the video picture, 2 the arena's left or top edge, 3 the arena's
// centre; other values change nothing. Without an arena, 2 leaves the value as it is and 3 falls
// back to the picture's centre.
double CInfosTest::ApplyCoordinateOrigin(const CInfosTestContext& experiment, double value, bool x,
                                         int origin) const
{
    if (origin < 1 || origin > 3)
        return value;
    const CLstZones* zones = GetProtocolZones(experiment);
    const double scale = zones ? zones->GetRulerScale() : 0.0;
    const CDrawObj* arena = zones ? zones->FindArenaObject() : nullptr;
    if (origin == 2 && !arena)
        return value;
    if (origin == 1 || !arena)
    {
        const CVideoFile* video = GetVideo(experiment);
        const int size = video ? (x ? video->m_Width : video->m_Height) : 0;
        // Pixels are scaled before they are subtracted: a width of 640 at scale 0.5 takes off 160.
        // Without a video or zones the product is 0 and the value stays the same.
        return value - size * scale * 0.5;
    }
    CRect r;
    arena->GetPosition(r);
    if (origin == 2)
        return value - (x ? r.left : r.top) * scale;
    // The centre is a whole pixel because the division is between integers: edges 101 and 200 give
    // 301 / 2 = 150.
    return value - ((x ? r.left + r.right : r.top + r.bottom) / 2) * scale;
}
