#include "experiment/CurrentVideo.h"

#include "LangIds.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "experiment/CurrentTest.h"
#include "experiment/ExperimentDb.h"
#include "experiment/ExperimentShell.h"
#include "experiment/InfosTest.h"
#include "experiment/VideoRepository.h"
#include "experiment/VideoRows.h"
#include "protocol/Protocol.h"
#include "video/VideoEngine.h"

#include <wx/datetime.h>
#include <wx/filename.h>

CCurrentVideo::CCurrentVideo(const CInfosTestContext& experiment, const CVideoRepository& videos,
                             const tExperimentShell& shell)
    : m_Experiment(experiment), m_Videos(videos), m_Shell(shell)
{
}

int OpenVideoInEngine(CVideoEngine& engine, const CVideoFile& video, const wxString& path)
{
    tVideoOpenInfo info;
    info.m_nId = video.m_Id;
    CFrameTimeTable stored;
    if (video.m_Id >= 0)
    {
        // The map's records carry no frame times: the file holds them.
        SQLite::Database db;
        if (OpenExperimentDb(db, nullptr, true, false, false))
            LoadVideoFrameTimes(db, video.m_Id, stored);
        info.m_pTimes = &stored;
    }
    else
        info.m_pTimes = &video.m_FrameTimes;
    return engine.OpenVideoFile(&path, &info);
}

void CCurrentVideo::Select(int idVideo, int idProtocol, bool quiet, int idTest)
{
    CVideoEngine* engine = m_View.m_pEngine;
    ISourcePicture* picture = m_View.m_pPicture;
    std::optional<CShellWait> wait;
    if (!quiet)
    {
        wait.emplace(m_Shell);
        if (m_Video.m_Id != -1 && m_Video.m_Id != idVideo)
        {
            if (engine)
                engine->CloseSource(true);
            if (picture)
            {
                picture->ClearSourceMessage();
                picture->ClearSourceImage();
            }
        }
    }
    if (picture)
        picture->FitSourceToWindow();
    m_Video.Reset(idVideo < 0 ? CVideoFile::kRecorded : 0);
    m_Video.m_Id = -1;
    if (idVideo >= 0)
    {
        if (const CVideoFile* video = m_Experiment.FindVideo(idVideo))
            m_Video = *video;
    }
    else
    {
        // A new video has no frame times of its own yet.
        m_Video.m_FrameTimes.Free();
        m_Video.m_IdProtocol = idProtocol;
        if (const CInfosTest* test = idTest >= 0 ? m_Experiment.FindTest(idTest) : nullptr)
            m_Video.SetSourceArenaTest({test->m_IdProtocol, test->m_IdArena, test->m_Id});
    }
}

void CCurrentVideo::SelectAdjacent(bool next)
{
    const int current = m_Video.m_Id;
    if (current < 0 || m_Videos.size() < 2)
        return;
    int id;
    if (next)
    {
        auto it = m_Videos.All().upper_bound(current);
        id = it != m_Videos.end() ? it->first : m_Videos.begin()->first;
    }
    else
    {
        auto it = m_Videos.All().lower_bound(current);
        id = it != m_Videos.begin() ? std::prev(it)->first : m_Videos.All().rbegin()->first;
    }
    Select(id, -1, false, -1);
    OpenSource();
}

void CCurrentVideo::OpenSource()
{
    CShellWait wait(m_Shell);
    CVideoEngine* engine = m_View.m_pEngine;
    ISourcePicture* picture = m_View.m_pPicture;
    const CVideoFile& video = m_Video;
    const wxString path = video.GetFilePath();
    if ((video.m_Id >= 0 || (video.m_Status & CVideoFile::kPendingRecording) != 0) && !path.empty())
    {
        const bool exists = wxFileName::FileExists(path);
        if (!exists || !engine || OpenVideoInEngine(*engine, video, path) != kOpenDone)
        {
            if (picture)
                picture->ShowBlankImage(video.m_Width, video.m_Height,
                                        exists ? FormatLang(IDS_UNABLE_TO_OPEN_FILE, path)
                                               : LangString(IDS_MSG_VIDEO_FILE_NOT_FOUND),
                                        kSourceMessageFailure);
        }
    }
    else if (const CProtocol* protocol = m_Experiment.FindProtocol(video.m_IdProtocol);
             protocol && protocol->m_Zones.m_bWebcam)
    {
        const CLstZones& zones = protocol->m_Zones;
        if ((!engine || !engine->OpenSource(GetSourceSettings(zones))) && picture)
            picture->SetSourceMessage(engine && engine->Source().GetOpenError() == kCameraRefusedSize
                                          ? FormatLang(IDS_MSG_UNABLE_TO_INIT_RESOLUTION, zones.m_Source,
                                                       zones.m_Width, zones.m_Height)
                                          : FormatLang(IDS_UNABLE_TO_OPEN_SOURCE, zones.m_Source),
                                      kSourceMessageFailure);
    }
    if (engine && engine->IsOpened() && picture)
        picture->ClearSourceMessage();
    PostToMain(m_Shell, kMsgStatus, kStatusVideoOpened, 0);
}

void CCurrentVideo::Drop()
{
    Select(-1, -1, false, -1);
    m_Video.Reset(0);
    m_Video.m_Id = -1;
    OpenSource();
}
