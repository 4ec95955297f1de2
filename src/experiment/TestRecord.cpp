/*
 * Keeps one test's record consistent while its video, arena, protocol and analysis change.
 * UpdateArenaAdjustment derives the effective adjustment from the stored one, and UpdateScale then
 * measures the ruler through it, so a new arena, video or protocol calls for both in that order.
 * Once an analysis has filled the track, UpdateAnalysisSummary recomputes its path and gaps and
 * derives the duration, distance, speeds and inactivity from them. The two backups hold the track,
 * its analysed range, date and parameters, but none of those derived figures.
 */
#include "experiment/TestRecord.h"

#include "animals/Animal.h"
#include "core/AppCore.h"
#include "experiment/VideoFile.h"
#include "zones/DrawObj.h"
#include "zones/LstZones.h"

#include "LangIds.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>

namespace
{

// Halves away from zero, kept inside int.
int RoundScaled(int value, int numerator, int denominator)
{
    // The product is taken in double because two ints could overflow. For example 101 scaled by
    // 640/720 is 89.78 and gives 90. The clamp must precede the cast, as converting an
    // out-of-range double to int is undefined.
    const double v = std::round(static_cast<double>(value) * numerator / denominator);
    return static_cast<int>(std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// The rectangles, angle and scales of source; target keeps its movable-zone entries and layer.
void CopyGeometry(CAdjustArena& target, const CAdjustArena& source)
{
    // The copy is taken first because the plain assignment overwrites target's entries and zone
    // layer, which are then put back from it.
    const CAdjustArena kept = target;
    target = source;
    target.CopyObjectAdjusts(kept);
    target.SetZoneLayer(kept.GetZoneLayer());
}

// Identity rectangles, angle and scales; the entries stay.
void ResetGeometry(CAdjustArena& adjust)
{
    CAdjustArena identity;
    identity.SetZoneLayer(adjust.GetZoneLayer());
    CopyGeometry(adjust, identity);
}

// The derived figures such as m_Distance and m_MaxSpeed are not saved; after a restore they have
// to be computed again from the track.
void CopyAnalysis(tAnalysisBackup& backup, const CTestRecord& test)
{
    test.m_Track.CopyTo(backup.m_Track);
    backup.m_InfosAnalyse = test.m_InfosAnalyse;
    backup.m_DateAnalyse = test.m_DateAnalyse;
    backup.m_Params = test.m_ParamsDetection;
    backup.m_bPresent = true;
}

// An emptied backup holds an empty track and default parameters, so code that reads it without
// looking at m_bPresent sees a test without samples.
void EmptyBackup(tAnalysisBackup& backup)
{
    backup.m_Track.RemoveAll();
    backup.m_InfosAnalyse = tInfosAnalyse();
    backup.m_Params.SetDefaults();
    backup.m_DateAnalyse = 0;
    backup.m_bPresent = false;
}

} // namespace

// Reset leaves the backups alone, so they are emptied here separately. A later Reset therefore
// keeps whatever backups the record holds.
CTestRecord::CTestRecord()
{
    Reset();
    EmptyBackup(m_SettingsBackup);
    EmptyBackup(m_AnalysisBackup);
}

CTestRecord::~CTestRecord() = default;

// Whole new objects are assigned, so the zone layer goes too, unlike in ResetGeometry.
// UpdateArenaAdjustment has to set the layer again before the adjustments are used with zones.
void CTestRecord::ResetAdjustments()
{
    m_StoredAdjust = CAdjustArena();
    m_EffectiveAdjust = CAdjustArena();
}

void CTestRecord::Reset()
{
    // The qualified call assigns the base part alone, since assignment of the whole record is
    // deleted; the members added by this class are reset one by one.
    CInfosTest::operator=(CInfosTest());
    m_ParamsDetection.SetDefaults();
    m_Track.RemoveAll();
    ClearRecBehaviors(m_RecBehaviors);
    m_Protocol.Reset();
    // The own copy is the one an arena adjustment moves onto the video.
    m_Protocol.m_Zones.m_bAdjustable = true;
    ResetAdjustments();
}

void CTestRecord::CopyFrom(const CTestRecord& other)
{
    if (this == &other)
        return;
    // The protocol copy is not touched here, so it may disagree with the protocol id taken from
    // other until RefreshProtocol runs.
    CInfosTest::operator=(other);
    m_ParamsDetection = other.m_ParamsDetection;
    // CopyTo derives the samples in the source's scale, so the copy's distances match its scale.
    other.m_Track.CopyTo(m_Track);
    CopyRecBehaviors(m_RecBehaviors, other.m_RecBehaviors);
    // Plain assignment would also bring in other's zone layer, which may belong to another
    // experiment; CopyGeometry keeps this record's own.
    CopyGeometry(m_StoredAdjust, other.m_StoredAdjust);
    CopyGeometry(m_EffectiveAdjust, other.m_EffectiveAdjust);
}

// The same video returns true at once, with nothing stored even when save is set. Otherwise the
// geometry is reset before SetSource, because its rectangles are in the pixels of the old video.
bool CTestRecord::ChangeSource(CInfosTestContext& experiment, int idVideo, bool save)
{
    if (idVideo == m_Source)
        return true;
    const CAdjustArena kept = m_StoredAdjust;
    ResetGeometry(m_StoredAdjust);
    UpdateArenaAdjustment(experiment);
    if (SetSource(experiment, idVideo, save))
    {
        // The effective adjustment follows the new video's size.
        UpdateArenaAdjustment(experiment);
        return true;
    }
    // Only the geometry has to be put back, since ResetGeometry left the movable-zone entries in
    // place; the effective adjustment is then derived from it again.
    CopyGeometry(m_StoredAdjust, kept);
    UpdateArenaAdjustment(experiment);
    return false;
}

// Element 0 of m_first and m_last is a frame number and element 1 a time in ms. The end must be
// strictly later than the start, which lets callers subtract the unsigned times without wrapping.
bool CTestRecord::AreInfoTimesValid(const tInfosAnalyse& infos) const
{
    return infos.m_first[0] >= 0 && TrackMs(infos.m_last[1]) > TrackMs(infos.m_first[1]);
}

int CTestRecord::GetAnalysedSeconds(const tInfosAnalyse& infos, const CTestTrack& track) const
{
    if (!AreInfoTimesValid(infos))
        return track.GetDuration(true);
    // Rounds to the nearest second: 12500 to 72999 ms is 60499 ms and gives 60, while 60500 ms
    // would give 61. The sum is made in 64 bits because adding 500 to a value near the 32-bit
    // limit would wrap.
    const std::uint32_t ms = TrackMs(infos.m_last[1]) - TrackMs(infos.m_first[1]);
    return static_cast<int>((static_cast<std::uint64_t>(ms) + 500) / 1000);
}

int CTestRecord::CountAnalysedFrames(bool fromBackup) const
{
    const tInfosAnalyse& infos = fromBackup ? m_AnalysisBackup.m_InfosAnalyse : m_InfosAnalyse;
    const CTestTrack& track = fromBackup ? m_AnalysisBackup.m_Track : m_Track;
    std::int64_t frames = 0;
    // Both ends count, so frames 100 to 349 make 250. A range of a single frame does not pass this
    // test and is measured from the first and last samples of the track instead.
    if (infos.m_first[0] >= 0 && infos.m_last[0] > infos.m_first[0])
        frames = static_cast<std::int64_t>(infos.m_last[0]) - infos.m_first[0] + 1;
    else if (track.GetPointCount() > 0)
        frames = static_cast<std::int64_t>(track.GetPointAt(track.GetPointCount() - 1)->NumFrame) -
                 track.GetPointAt(0)->NumFrame + 1;
    return static_cast<int>(std::clamp<std::int64_t>(frames, INT_MIN, INT_MAX));
}

int CTestRecord::GetStartTime() const
{
    // The range is judged by its frame numbers here, as in CountAnalysedFrames, whereas
    // GetAnalysisDuration judges it by its times.
    if (m_InfosAnalyse.m_first[0] >= 0 && m_InfosAnalyse.m_last[0] > m_InfosAnalyse.m_first[0])
        return m_InfosAnalyse.m_first[1];
    if (m_Track.GetPointCount() > 0)
        return m_Track.GetPointAt(0)->MilliSec;
    return 0;
}

int CTestRecord::GetAnalysisDuration(bool inSeconds, bool fromBackup) const
{
    const tInfosAnalyse& infos = fromBackup ? m_AnalysisBackup.m_InfosAnalyse : m_InfosAnalyse;
    const CTestTrack& track = fromBackup ? m_AnalysisBackup.m_Track : m_Track;
    if (!AreInfoTimesValid(infos))
        return track.GetDuration(inSeconds);
    if (inSeconds)
        return GetAnalysedSeconds(infos, track);
    return static_cast<int>(TrackMs(infos.m_last[1]) - TrackMs(infos.m_first[1]));
}

void CTestRecord::SetProtocol(const CInfosTestContext& experiment, int idProtocol)
{
    ClearRecBehaviors(m_RecBehaviors);
    if (const CProtocol* protocol = experiment.FindProtocol(idProtocol))
    {
        m_RecBehaviors.m_IdProtocol = idProtocol;
        for (const auto& behavior : protocol->m_Behaviors.m_Items)
            m_RecBehaviors.m_Lists.push_back(std::make_unique<CListRecBehavior>(
                idProtocol, behavior->m_Id, behavior->m_Key, behavior->m_Type));
    }
    // The id is taken even when no such protocol exists, with the lists left empty. The protocol
    // copy stays as it was until RefreshProtocol.
    m_IdProtocol = idProtocol;
}

void CTestRecord::RefreshProtocol(const CInfosTestContext& experiment)
{
    // A record without an id of its own gets an empty protocol copy, even when m_IdProtocol names
    // an existing protocol.
    const CProtocol* protocol =
        m_Id >= 0 && m_IdProtocol >= 0 ? experiment.FindProtocol(m_IdProtocol) : nullptr;
    if (protocol)
        m_Protocol.CopyFrom(*protocol);
    else
        m_Protocol.Reset();
    m_Protocol.m_Zones.m_bAdjustable = true;
}

bool CTestRecord::HasRecordedBehaviors() const
{
    return HasRecBehaviors(m_RecBehaviors);
}

bool CTestRecord::HasNoResults() const
{
    return !IsAnalysed() && !HasRecordedBehaviors();
}

bool CTestRecord::HasNoData(const CInfosTestContext& experiment) const
{
    // A source id that no longer finds a video counts the same as no source.
    return HasNoResults() && (m_Source < 0 || GetVideo(experiment) == nullptr);
}

// Recorded behaviours, detection parameters and backups stay, so HasNoResults can still be false
// afterwards because of the behaviours.
void CTestRecord::ClearAnalysis()
{
    m_Track.RemoveAll();
    m_Duration = 0;
    m_Distance = 0;
    m_AverageSpeed = 0;
    m_MaxSpeed = 0;
    m_AverageAccel = 0;
    m_MaxAccel = 0;
    m_Inactive = 0;
    m_MaxRawSpeed = 0;
    m_DateAnalyse = 0;
    m_InfosAnalyse = tInfosAnalyse();
}

void CTestRecord::UpdateAnalysisSummary(const CInfosTestContext& experiment, const tVideoRunSummary* run,
                                        bool stamp)
{
    if (run)
    {
        NoteVideoReader(m_InfosAnalyse, *run);
        // An end reason already present is kept; only a 0 is replaced when the user stopped the
        // run.
        if (run->m_bStoppedByUser && m_InfosAnalyse.m_last[2] == 0)
            m_InfosAnalyse.m_last[2] = 3;
    }
    if (stamp)
        m_DateAnalyse = static_cast<std::int64_t>(std::time(nullptr));

    // The engine's track knows nothing of the experiment: measured as every stored track is.
    m_Track.SetSmoothing(experiment.GetTrackSmoothing());
    // Has to come after SetSmoothing and before the distance, speed and acceleration figures
    // below, which are read from the recomputed path.
    m_Track.RecalcPath(m_Track.GetPointCount() - 11);
    // Must precede the reading of m_nMaxGapMs two lines down, or the summary would keep the gap of
    // an earlier state of the track.
    UpdateGapStatistics();
    m_InfosAnalyse.m_nPoints = m_Track.GetPointCount();
    m_InfosAnalyse.m_nMaxGapMs = m_Track.m_nMaxGapMs;

    m_Duration = GetAnalysedSeconds(m_InfosAnalyse, m_Track);
    m_Distance = m_Track.GetTotalDistance();
    ComputeSpeeds(m_AverageSpeed, m_MaxSpeed, m_MaxRawSpeed);
    m_Track.GetAccelerationStats(m_AverageAccel, m_MaxAccel);
    const CProtocol* protocol = GetProtocol(experiment);
    // Without a protocol the minimum is 0. The unsigned delay is capped before the cast below so
    // that a large one cannot turn negative.
    const std::uint32_t minimumMs = protocol ? protocol->GetInactivityDelayMs() : 0;
    m_Inactive = m_Track.GetImmobileSeconds(static_cast<int>(std::min<std::uint32_t>(minimumMs, INT_MAX)));
}

void CTestRecord::ComputeSpeeds(double& average, double& maximum, double& maximumRaw) const
{
    // The average uses whole seconds: 1500 mm in 60499 ms is 1500 / 60 = 25 mm/s. A valid range of
    // 400 ms rounds to 0 seconds, and the average is then 0 instead of a division by zero.
    const int seconds = GetAnalysedSeconds(m_InfosAnalyse, m_Track);
    average = seconds > 0 ? m_Track.GetTotalDistance() / seconds : 0.0;
    maximum = m_Track.GetMaxSpeed(false);
    // The track holds the experiment's smoothing settings as last applied to it.
    const tTrackSmoothing& smoothing = m_Track.GetSmoothing();
    // With neither a smoothing method nor a minimum move set, the raw maximum is taken to be the
    // one just computed, which saves a second pass over the track.
    maximumRaw = smoothing.m_nMethod != 0 || smoothing.m_nMinMove != 0 ? m_Track.GetMaxSpeed(true) : maximum;
}

void CTestRecord::UpdateScale(const CInfosTestContext& experiment, const CProtocol* protocol)
{
    const CLstZones* zones = protocol ? &protocol->m_Zones : GetProtocolZones(experiment);
    // The track is given 0 when there is no zone layer, or when a resized arena has no ruler or
    // one of zero length.
    double scale = 0.0;
    if (zones)
    {
        if (m_EffectiveAdjust.IsResized())
        {
            if (const CDrawObj* ruler = zones->FindRulerObject())
            {
                CRect r;
                ruler->GetPosition(r);
                // The ruler is measured as it appears in the video, so the effective adjustment
                // must be up to date. If it spans 300 by 400 pixels after this call, its length is
                // 500; an m_RulerLength of 50 then gives 1 mm per pixel with m_RulerUnit 0 (50 *
                // 10 / 500) and 0.1 with another unit.
                m_EffectiveAdjust.AdjustRect(r);
                const double dx = static_cast<double>(r.right) - r.left;
                const double dy = static_cast<double>(r.bottom) - r.top;
                const double length = std::sqrt(dx * dx + dy * dy);
                if (length != 0)
                    scale = (zones->m_RulerUnit != 0 ? zones->m_RulerLength : zones->m_RulerLength * 10.0) /
                            length;
            }
        }
        else
            scale = zones->GetRulerScale();
    }
    m_Track.SetScale(scale);
}

void CTestRecord::BackupAnalysis(bool withSettings)
{
    // Starting an analysis passes false and so replaces only the analysis backup; the state saved
    // on entering the settings survives it.
    if (withSettings)
        CopyAnalysis(m_SettingsBackup, *this);
    CopyAnalysis(m_AnalysisBackup, *this);
}

void CTestRecord::DiscardAnalysisBackup(bool settings)
{
    EmptyBackup(settings ? m_SettingsBackup : m_AnalysisBackup);
}

void CTestRecord::RestoreAnalysisBackup(bool settings,
                                        const std::function<void(const CTestTrack&)>& showTrack)
{
    // The backup is copied, not consumed, so it can be restored again. m_Distance, the speeds and
    // the other derived figures keep their previous values until UpdateAnalysisSummary runs.
    const tAnalysisBackup& backup = settings ? m_SettingsBackup : m_AnalysisBackup;
    backup.m_Track.CopyTo(m_Track);
    m_InfosAnalyse = backup.m_InfosAnalyse;
    m_DateAnalyse = backup.m_DateAnalyse;
    if (showTrack)
        showTrack(m_Track);
}

void CTestRecord::SetArenaAdjustment(const CInfosTestContext& experiment, const wxString& text, int idArena)
{
    // Entries of zones the protocol no longer has are dropped as the text is read.
    m_StoredAdjust.SetZoneLayer(GetProtocolZones(experiment));
    m_StoredAdjust.FromText(text);
    m_IdArena = idArena;
    UpdateArenaAdjustment(experiment);
}

void CTestRecord::UpdateArenaAdjustment(const CInfosTestContext& experiment)
{
    const CLstZones* zones = GetProtocolZones(experiment);
    m_StoredAdjust.SetZoneLayer(zones);
    m_EffectiveAdjust = CAdjustArena();
    m_EffectiveAdjust.SetZoneLayer(zones);
    // Done before the returns below, so that moved zones keep their entries even when the protocol
    // has no arena.
    m_EffectiveAdjust.CopyObjectAdjusts(m_StoredAdjust);

    const CDrawObj* arena = zones ? zones->FindArenaObject() : nullptr;
    if (!arena)
        return;
    CRect arenaRect;
    arena->GetPosition(arenaRect);
    m_EffectiveAdjust.SetAngle(std::clamp(m_StoredAdjust.GetAngle(), -45, 45));

    // Stored rectangles are already in the video's pixels, so they are used as they are and win
    // over the secondary arena and the scaling to the video size.
    if (m_StoredAdjust.IsAdjusted())
    {
        CRect reference = arenaRect;
        m_EffectiveAdjust.ComputeAdjustScaleFromRects(reference, m_StoredAdjust.GetCurrentRect());
        return;
    }

    const int secondaryCount = static_cast<int>(zones->m_SecondaryArenas.size());
    if (m_IdArena >= 0 && m_IdArena < secondaryCount)
    {
        CRect reference = arenaRect;
        m_EffectiveAdjust.ComputeAdjustScaleFromRects(reference, zones->GetArenaRect(m_IdArena));
    }
    const CVideoFile* video = GetVideo(experiment);
    const int pictureWidth = zones->GetWidth();
    const int pictureHeight = zones->GetHeight();
    if (!video || (video->m_Width == pictureWidth && video->m_Height == pictureHeight))
        return;
    // The main arena has no rectangles yet at this point, since an equal picture and video size
    // needs none; the scaling below needs some to start from.
    if (m_IdArena < 0)
    {
        CRect reference = arenaRect;
        m_EffectiveAdjust.ComputeAdjustScaleFromRects(reference, arenaRect);
    }
    if (pictureWidth < 1 || pictureHeight < 1)
        return;
    CRect reference = m_EffectiveAdjust.GetReferenceRect();
    CRect current = m_EffectiveAdjust.GetCurrentRect();
    // Each axis is scaled by itself, and only the current rectangle; the reference stays in the
    // picture's coordinates. With a picture 640 wide and a video 1280 wide, left 100 and right 500
    // become 200 and 1000.
    if (video->m_Width != pictureWidth)
    {
        current.left = RoundScaled(current.left, video->m_Width, pictureWidth);
        current.right = RoundScaled(current.right, video->m_Width, pictureWidth);
    }
    if (video->m_Height != pictureHeight)
    {
        current.top = RoundScaled(current.top, video->m_Height, pictureHeight);
        current.bottom = RoundScaled(current.bottom, video->m_Height, pictureHeight);
    }
    m_EffectiveAdjust.ComputeAdjustScaleFromRects(reference, current);
}

void CTestRecord::CommitArenaAdjustment(const CInfosTestContext& experiment)
{
    const CLstZones* zones = GetProtocolZones(experiment);
    const CDrawObj* arena = zones ? zones->FindArenaObject() : nullptr;
    // Stays empty when there is no arena or m_IdArena is past the secondary arenas. The stored
    // rectangles are then emptied as well, while the angle and the zone entries are still stored.
    CRect arenaRect;
    if (arena && m_IdArena < 0)
        arena->GetPosition(arenaRect);
    else if (arena && m_IdArena < static_cast<int>(zones->m_SecondaryArenas.size()))
        arenaRect = zones->GetArenaRect(m_IdArena);
    const CVideoFile* video = GetVideo(experiment);
    // The arena is brought into video pixels first, because it is compared below with the
    // effective adjustment's current rectangle, which is in those pixels.
    if (video && zones && (video->m_Width != zones->GetWidth() || video->m_Height != zones->GetHeight()) &&
        video->m_Width >= 1 && video->m_Height >= 1 && zones->GetWidth() >= 1 && zones->GetHeight() >= 1)
        ScaleRectToSize(arenaRect, zones->GetWidth(), zones->GetHeight(), video->m_Width, video->m_Height);

    const int angle = std::clamp(m_EffectiveAdjust.GetAngle(), -45, 45);
    CRect reference;
    CRect current;
    if (!arenaRect.IsRectEmpty())
    {
        current = m_EffectiveAdjust.GetCurrentRect();
        // An identity adjustment has no rectangles: the arena then sits where it is drawn, and a
        // turn of it alone must not be lost with the empty rectangle.
        if (current.IsRectEmpty())
            current = arenaRect;
        // An arena shown where it is drawn and not turned is stored as two empty rectangles. The
        // same position with an angle of 10 is stored as two equal ones.
        if (current == arenaRect && angle == 0)
            current = CRect();
        else
            reference = arenaRect;
    }
    m_StoredAdjust.ComputeAdjustScaleFromRects(reference, current);
    m_StoredAdjust.SetAngle(angle);
    m_StoredAdjust.CopyObjectAdjusts(m_EffectiveAdjust);
    UpdateArenaAdjustment(experiment);
}

tGapContext CTestRecord::BuildGapContext() const
{
    tGapContext context;
    context.m_nStartMs = TrackMs(m_InfosAnalyse.m_first[1]);
    context.m_nEndMs = TrackMs(m_InfosAnalyse.m_last[1]);
    // The zones come from the record's own protocol copy, not from the experiment, so
    // RefreshProtocol must have run for the test's protocol.
    const CLstZones& zones = m_Protocol.m_Zones;
    context.m_dRulerScale = zones.GetRulerScale();
    context.m_strAdjustText = m_EffectiveAdjust.ToText();
    const CAdjustArena* adjust = &m_EffectiveAdjust;
    const double scale = context.m_dRulerScale;
    for (int i = 0; i < zones.GetZoneCount(); ++i)
    {
        CDrawObj* zone = zones.GetZone(i);
        if (!zone->m_bHidden)
            continue;
        tHidingPlace place;
        place.m_strKey = zone->GetKeyText();
        // The test captures pointers and reads the adjustment when it is called, whereas
        // m_strAdjustText and the scale are fixed now. Changing the adjustment in between would
        // make the two disagree.
        place.m_isHiddenAcross = [zone, adjust, test = this, scale](cv::Point from, cv::Point to) {
            return zone->IsHiddenAcross(CPoint{from.x, from.y}, CPoint{to.x, to.y}, adjust, test, scale);
        };
        context.m_hidingPlaces.push_back(std::move(place));
    }
    return context;
}

void CTestRecord::UpdateGapStatistics()
{
    const tGapContext context = BuildGapContext();
    m_Track.UpdateGapStatistics(&context);
}

// Started at row 0, the title goes to row 0, the animal to row 2 and the scale to row 4, where row
// is left. A test without an animal keeps its row with an empty cell, so the layout does not
// shift.
void CTestRecord::WriteExportHeaderXls(const CInfosTestContext& experiment, CExportSheet& sheet,
                                       int& row) const
{
    sheet.WriteText(row, 0, LangString(IDS_TEST));
    sheet.WriteText(row, 1, GetTitle(experiment, false));
    row += 2;
    sheet.WriteText(row, 0, LangString(IDS_ANIMAL));
    if (const CAnimal* animal = GetAnimal(experiment))
        sheet.WriteText(row, 1, animal->m_Name);
    row += 2;
    sheet.WriteText(row, 0, LangString(IDS_SCALE_MM_PIXEL));
    sheet.WriteNumber(row, 1, m_Track.GetScale());
}

void CTestRecord::WriteExportHeaderText(const CInfosTestContext& experiment, wxString& text) const
{
    text << wxString::Format("%s\n", GetTitle(experiment, false));
    if (const CAnimal* animal = GetAnimal(experiment))
        text << wxString::Format("%s : %s\n", LangString(IDS_ANIMAL), animal->m_Name);
    else
        text << wxString::Format("%s :\n", LangString(IDS_ANIMAL));
    // Rounded to two decimals, so 0.1234 reads 0.12; the workbook header receives the unrounded
    // number.
    text << wxString::Format("%s : %.2f\n", LangString(IDS_SCALE_MM_PIXEL), m_Track.GetScale());
}

tTestDetection ResolveTestDetection(const CTestRecord* test, const CInfosTestContext& experiment,
                                    const tAnimalSize& defaultSize)
{
    tTestDetection detection;
    if (test == nullptr || test->m_Id < 0)
        return detection;
    const CAnimal* animal = experiment.FindAnimal(test->m_IdAnimal);
    const tAnimalSize& size = animal != nullptr ? animal->GetEffectiveSize(defaultSize) : defaultSize;
    // Points into the test instead of copying, so the result may be used only while the test
    // exists, and it sees later changes to the parameters.
    detection.m_pParams = &test->m_ParamsDetection;
    detection.m_animal = {size.m_ScaledMin, size.m_ScaledMax};
    const CProtocol* protocol = experiment.FindProtocol(test->m_IdProtocol);
    detection.m_bDetectHead = protocol != nullptr && protocol->m_HeadDetection;
    return detection;
}
