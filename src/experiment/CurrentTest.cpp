#include "experiment/CurrentTest.h"

#include "LangIds.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "experiment/CurrentVideo.h"
#include "experiment/ExperimentDb.h"
#include "experiment/ExperimentShell.h"
#include "experiment/InfosTest.h"
#include "experiment/RecordRows.h"
#include "experiment/TestRows.h"
#include "experiment/VideoFile.h"
#include "experiment/VideoRows.h"
#include "platform/UiServices.h"
#include "protocol/Protocol.h"
#include "video/VideoEngine.h"

#include <wx/filename.h>

#include <sqlite3.h>

namespace
{

// Identity rectangles, angle and scales; the movable-zone entries and the layer stay.
void ResetAdjustGeometry(CAdjustArena& adjust)
{
    CAdjustArena identity;
    identity.SetZoneLayer(adjust.GetZoneLayer());
    identity.CopyObjectAdjusts(adjust);
    adjust = identity;
}

} // namespace

tSourceSettings GetSourceSettings(const CLstZones& zones)
{
    tSourceSettings settings;
    settings.m_bCamera = zones.m_bWebcam;
    settings.m_strSource = zones.m_Source;
    // -1 asks for the camera's own maximum, which the engine's default rate stands for.
    settings.m_nFps = zones.m_MaxFps > 0 ? zones.m_MaxFps : 0;
    settings.m_nWidth = zones.m_Width;
    settings.m_nHeight = zones.m_Height;
    return settings;
}

void ClearAnalysisSummary(CInfosTest& test)
{
    test.m_Duration = 0;
    test.m_Distance = 0.0;
    test.m_AverageSpeed = 0.0;
    test.m_MaxSpeed = 0.0;
    test.m_AverageAccel = 0.0;
    test.m_MaxAccel = 0.0;
    test.m_MaxRawSpeed = 0.0;
    test.m_Inactive = 0;
    test.m_DateAnalyse = 0;
    test.m_InfosAnalyse = tInfosAnalyse();
}

CCurrentTest::CCurrentTest(CInfosTestContext& experiment, ICurrentTestOwner& owner,
                           const CCurrentVideo& video, const tExperimentShell& shell)
    : m_Experiment(experiment), m_Owner(owner), m_Video(video), m_Shell(shell)
{
}

void CCurrentTest::ForgetAnalysis(int idTest)
{
    if (idTest < 0 || idTest != m_Test.m_Id)
        return;
    ClearAnalysisSummary(m_Test);
    if (CVideoEngine* engine = m_View.m_pEngine)
        engine->Display().m_bShowStoredTrack = false;
}

bool CCurrentTest::IsHeadDetectionEnabled() const
{
    if (m_Test.m_Id < 0 || m_Test.m_IdProtocol < 0)
        return false;
    const CProtocol* protocol = m_Experiment.FindProtocol(m_Test.m_IdProtocol);
    return protocol && protocol->m_HeadDetection;
}

void CCurrentTest::SetZoneDisplayFlag(int idZone, int flagIndex, bool value)
{
    if (m_Test.m_Id < 0)
        return;
    m_Test.m_Protocol.m_Zones.SetZoneDisplayFlag(idZone, value, flagIndex == 0);
    if (CProtocol* protocol = m_Experiment.FindProtocol(m_Test.m_IdProtocol))
        protocol->m_Zones.SetZoneDisplayFlag(idZone, value, flagIndex == 0);
}

void CCurrentTest::ApplyArena()
{
    CTestRecord& test = m_Test;
    test.m_EffectiveAdjust.SetZoneLayer(m_Experiment.FindProtocolZones(test.m_IdProtocol));
    test.m_EffectiveAdjust.ApplyToZones(test.m_Protocol.m_Zones, true);
    if (CVideoEngine* engine = m_View.m_pEngine)
        engine->SetArena(&test.m_Protocol.m_Zones, &test.m_EffectiveAdjust);
}

void CCurrentTest::Select(int idTest)
{
    CShellWait wait(m_Shell);
    ISourcePicture* picture = m_View.m_pPicture;
    CVideoEngine* engine = m_View.m_pEngine;
    if (m_Test.m_Id >= 0 && idTest != m_Test.m_Id)
    {
        if (engine)
            engine->CloseSource(true);
        if (picture)
        {
            picture->ClearSourceMessage();
            picture->ClearSourceImage();
        }
    }
    m_Test.m_Id = idTest;
    if (picture)
        picture->FitSourceToWindow();
    PostToMain(m_Shell, kMsgZoomStep, 0, 0);

    SQLite::Database db;
    OpenExperimentDb(db, nullptr, false, false, false);
    m_Test.m_Track.RemoveAll();
    ClearRecBehaviors(m_Test.m_RecBehaviors);
    if (idTest < 0 || !LoadTest(db, m_Experiment, m_Test, true))
    {
        m_Test.Reset();
        if (picture)
            picture->InvalidateSource();
    }
    else
    {
        m_Test.RefreshProtocol(m_Experiment);
        if (engine)
        {
            engine->SetTestDetection(
                ResolveTestDetection(&m_Test, m_Experiment, m_Experiment.GetDefaultAnimalSize()));
            engine->Display().m_bShowStoredTrack =
                m_Test.GetStatus(m_Experiment, false) == TestStatus::Analysed;
        }
        if (picture)
        {
            picture->ResetSourceEditing();
            picture->InvalidateSource();
        }
        ApplyArena();
        if (engine && m_Test.m_ParamsDetection.m_nSizeFilter == 1)
            engine->SetTestDetection(
                ResolveTestDetection(&m_Test, m_Experiment, m_Experiment.GetDefaultAnimalSize()));
        if (picture)
            picture->SetSourceTrack(nullptr);
        if (engine)
            engine->SetTrackData(&m_Test.m_Track);
    }
    if (m_Shell.m_CurrentTestChanged)
        m_Shell.m_CurrentTestChanged();
}

bool CCurrentTest::ViewHasFile(const wxString& path) const
{
    const CVideoEngine* engine = m_View.m_pEngine;
    return engine && engine->Source().Capture().isOpened() && engine->Source().GetFile() == path;
}

void CCurrentTest::ShowSourceFailure(const wxString& text, const CVideoFile* video)
{
    ISourcePicture* picture = m_View.m_pPicture;
    if (!picture)
        return;
    if (video && video->m_Width > 0 && video->m_Height > 0)
    {
        picture->ShowBlankImage(video->m_Width, video->m_Height, text, kSourceMessageFailure);
        picture->SetSourceTrack(&m_Test.m_Track);
        ShowTrackPointAtFrame(0);
    }
    else
        picture->SetSourceMessage(text, kSourceMessageFailure);
    picture->InvalidateSource();
}

void CCurrentTest::OpenSource(bool force)
{
    if (m_Test.m_Id < 0)
        return;
    CTestRecord& test = m_Test;
    CVideoEngine* engine = m_View.m_pEngine;
    ISourcePicture* picture = m_View.m_pPicture;
    const CVideoFile* video = m_Experiment.FindVideo(test.m_Source);
    if (!video)
        video = &m_Video.Record();

    CShellWait wait(m_Shell);
    // The remembered source counts only while the engine still has it open: Close, Save or
    // another page may have closed it since.
    const auto openFile = [&](const wxString& path, int tag)
    {
        m_strLastSourcePath = path;
        m_nLastSourceTag = tag;
        if (!engine || OpenVideoInEngine(*engine, *video, path) != kOpenDone)
        {
            m_strLastSourcePath.clear();
            ShowSourceFailure(FormatLang(IDS_UNABLE_TO_OPEN_FILE, path), video);
        }
    };

    const TestStatus status = test.GetStatus(m_Experiment, true);
    const wxString path = test.GetVideoFilePath(m_Experiment, false, false);
    if (status != TestStatus::Pending && test.VideoFileExists(m_Experiment))
    {
        if (!force && path == m_strLastSourcePath && ViewHasFile(path))
            return;
        openFile(path, -2);
    }
    else if (!path.empty() && wxFileName::FileExists(path))
    {
        if (!force && path == m_strLastSourcePath && ViewHasFile(path))
            return;
        openFile(path, -1);
    }
    else if (!path.empty())
    {
        m_strLastSourcePath.clear();
        ShowSourceFailure(FormatLang(IDS_UNABLE_TO_OPEN_FILE, path), video);
    }
    else
    {
        const CProtocol* protocol = m_Experiment.FindProtocol(test.m_IdProtocol);
        const CLstZones* zones = protocol ? &protocol->m_Zones : nullptr;
        const bool camera = zones && zones->m_bWebcam;
        if (!force && camera && m_nLastSourceTag == test.m_IdProtocol && engine && engine->IsCameraOpened())
            return;
        const int width = zones ? zones->m_Width : 0;
        const int height = zones ? zones->m_Height : 0;
        if (status != TestStatus::Pending || !camera)
        {
            m_strLastSourcePath.clear();
            const wxString text = LangString(status != TestStatus::Pending ? IDS_MSG_VIDEO_FILE_NOT_FOUND
                                                                           : IDS_MSG_MUST_SELECT_VIDEO_FILE);
            if (picture)
            {
                picture->ShowBlankImage(width, height, text, kSourceMessageFailure);
                if (status != TestStatus::Pending)
                    picture->SetSourceTrack(&test.m_Track);
                picture->InvalidateSource();
            }
        }
        else
        {
            m_strLastSourcePath.clear();
            m_nLastSourceTag = test.m_IdProtocol;
            bool opened = false;
            if (engine)
            {
                engine->Source().SetOpenError(0);
                opened = engine->OpenSource(GetSourceSettings(*zones));
            }
            if (!opened && picture)
            {
                const wxString text =
                    engine && engine->Source().GetOpenError() == kCameraRefusedSize
                        ? FormatLang(IDS_MSG_UNABLE_TO_INIT_RESOLUTION, zones->m_Source, width, height)
                        : FormatLang(IDS_UNABLE_TO_OPEN_SOURCE, zones->m_Source);
                picture->SetSourceMessage(text, kSourceMessageFailure);
            }
        }
    }
    if (engine && engine->IsOpened() && picture)
    {
        picture->ClearSourceMessage();
    }
    PostToMain(m_Shell, kMsgStatus, kStatusTestInfo, 0);
}

bool CCurrentTest::RewindSource()
{
    CVideoEngine* engine = m_View.m_pEngine;
    if (m_Test.m_Id < 0 || !engine)
        return false;
    const wxString path = m_Test.GetVideoFilePath(m_Experiment, false, false);
    if (path.empty() || path != m_strLastSourcePath || !ViewHasFile(path) || !wxFileName::FileExists(path))
        return false;
    if (engine->RewindFile() != kSeekDone)
        return false;
    if (ISourcePicture* picture = m_View.m_pPicture)
        picture->ClearSourceMessage();
    return true;
}

void CCurrentTest::ResetAnalysis(bool inDatabase)
{
    CShellWait wait(m_Shell);
    bool ok = true;
    const int id = m_Test.m_Id;
    if (inDatabase)
    {
        ok = false;
        SQLite::Database db;
        if (OpenExperimentDb(db, nullptr, false, false, false))
        {
            SQLite::Transaction write(db);
            if (write)
            {
                db.Execute(
                    "update Tests set DateAnalyse=0, InfosAnalyse='', Duration=0, Distance=0, "
                    "AverageSpeed=0, MaxSpeed=0, MaxRawSpeed=0, AverageAccel=0, MaxAccel=0, Inactive=0 "
                    "where Id=?",
                    {id});
                db.Execute("update TestsPoints set PointsAnalyse=NULL where Id=?", {id});
                db.Execute("delete from ReportsData where IdTest=?", {id});
                m_Experiment.SetResultsOutOfDate();
            }
            ok = CommitExperimentWrite(write);
            if (ok)
                m_Owner.ClearTestAnalysis(id);
        }
    }
    if (ok)
    {
        if (m_Test.m_Id >= 0)
            m_Test.ClearAnalysis();
        // Under the engine's lock, which its analysis thread shares.
        if (CVideoEngine* engine = m_View.m_pEngine)
            engine->SetTrackData(nullptr);
        if (ISourcePicture* picture = m_View.m_pPicture)
        {
            picture->SetSourceTrack(nullptr);
            picture->InvalidateSource();
        }
    }
    m_Experiment.SetResultsOutOfDate();
    SendToMain(m_Shell, kMsgStatus, kStatusTestChanged, 1);
}

void CCurrentTest::ResetArenaAdjust(bool save)
{
    ResetAdjustGeometry(m_Test.m_StoredAdjust);
    m_Test.UpdateArenaAdjustment(m_Experiment);
    m_Test.m_EffectiveAdjust.ApplyToZones(m_Test.m_Protocol.m_Zones, true);
    if (ISourcePicture* picture = m_View.m_pPicture)
        picture->InvalidateSource();
    const bool current = m_Test.m_Id >= 0;
    if (save)
    {
        SQLite::Database db;
        if (OpenExperimentDb(db, nullptr, false, false, false))
            SaveAdjustArena(db, m_Experiment, current ? &m_Test : nullptr);
    }
    if (CVideoEngine* engine = m_View.m_pEngine)
    {
        if (current)
            engine->SetArena(&m_Test.m_Protocol.m_Zones, &m_Test.m_EffectiveAdjust);
        else
            engine->SetArena(nullptr, nullptr);
    }
    PostToMain(m_Shell, kMsgStatus, kStatusTestInfo, 0);
}

void CCurrentTest::PurgeArenaAdjust()
{
    CAdjustArena& stored = m_Test.m_StoredAdjust;
    if (!m_Test.IsAnalysed())
        stored.RemoveObjectAdjustsIf([](const tObjectAdjust&) { return true; });
    else if (const CProtocol* protocol = m_Experiment.FindProtocol(m_Test.m_IdProtocol))
    {
        // The analysis placed the animal in these zones where they were moved to.
        stored.RemoveObjectAdjustsIf([protocol](const tObjectAdjust& entry)
                                     { return !protocol->IsZoneUsedByEvent(entry.m_nIdZone); });
        if (stored.CountMovableZones() > 0)
            platform::Ui().MessageBox(LangString(IDS_MSG_MOVABLE_ZONES_KEPT), LangString(IDS_ERROR),
                                      MB_OK | MB_ICONWARNING);
    }
    m_Test.UpdateArenaAdjustment(m_Experiment);
    m_Test.m_EffectiveAdjust.ApplyToZones(m_Test.m_Protocol.m_Zones, true);
    if (ISourcePicture* picture = m_View.m_pPicture)
        picture->InvalidateSource();
    {
        SQLite::Database db;
        if (OpenExperimentDb(db, nullptr, false, false, false))
            SaveAdjustArena(db, m_Experiment, m_Test.m_Id >= 0 ? &m_Test : nullptr);
    }
    if (CVideoEngine* engine = m_View.m_pEngine)
        engine->SetArena(&m_Test.m_Protocol.m_Zones, &m_Test.m_EffectiveAdjust);
    PostToMain(m_Shell, kMsgStatus, kStatusTestInfo, 0);
}

void CCurrentTest::FollowProtocol(const CProtocol& protocol)
{
    m_Experiment.SetResultsOutOfDate();
    if (m_Test.m_Protocol.m_Id != protocol.m_Id)
        return;
    m_Test.m_Protocol.CopyFrom(protocol);
    m_Test.m_Protocol.m_Zones.m_bAdjustable = true;
    ApplyArena();
    if (CVideoEngine* engine = m_View.m_pEngine; engine && m_Test.m_ParamsDetection.m_nSizeFilter == 1)
        engine->SetTestDetection(
            ResolveTestDetection(&m_Test, m_Experiment, m_Experiment.GetDefaultAnimalSize()));
    PostToMain(m_Shell, kMsgStatus, kStatusTestChanged, 0);
}

void CCurrentTest::ShowTrackPointAtFrame(int frame)
{
    const tMyPoint* point = m_Test.m_Id >= 0 ? m_Test.m_Track.FindPointByFrame(frame) : nullptr;
    if (ISourcePicture* picture = m_View.m_pPicture)
        picture->ShowSourcePoint(point);
    if (point && !m_Test.VideoFileExists(m_Experiment) && m_Shell.m_ShowSpeedChartTime)
        m_Shell.m_ShowSpeedChartTime(point->MilliSec);
}
