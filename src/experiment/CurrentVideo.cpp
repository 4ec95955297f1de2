#include "experiment/Experiment.h"

#include "LangIds.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "experiment/VideoRows.h"
#include "video/VideoEngine.h"

#include <wx/datetime.h>
#include <wx/filename.h>

int CExperiment::OpenVideoInEngine(CVideoEngine& engine, const CVideoFile& video, const wxString& path)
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

void CExperiment::SetCurrentVideo(int idVideo, int idProtocol, bool quiet, int idTest)
{
    CVideoEngine* engine = m_VideoView.m_pEngine;
    ISourcePicture* picture = m_VideoView.m_pPicture;
    std::optional<CWait> wait;
    if (!quiet)
    {
        wait.emplace(*this);
        if (m_CurrentVideo.m_Id != -1 && m_CurrentVideo.m_Id != idVideo)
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
    m_CurrentVideo.Reset(idVideo < 0 ? CVideoFile::kRecorded : 0);
    m_CurrentVideo.m_Id = -1;
    if (idVideo >= 0)
    {
        if (const CVideoFile* video = FindVideo(idVideo))
            m_CurrentVideo = *video;
    }
    else
    {
        // A new video has no frame times of its own yet.
        m_CurrentVideo.m_FrameTimes.Free();
        m_CurrentVideo.m_IdProtocol = idProtocol;
        if (const CInfosTest* test = idTest >= 0 ? FindTest(idTest) : nullptr)
            m_CurrentVideo.SetSourceArenaTest({test->m_IdProtocol, test->m_IdArena, test->m_Id});
    }
}

void CExperiment::SelectAdjacentVideo(bool next)
{
    const int current = m_CurrentVideo.m_Id;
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
    SetCurrentVideo(id, -1, false, -1);
    OpenCurrentVideoSource();
}

void CExperiment::OpenCurrentVideoSource()
{
    CWait wait(*this);
    CVideoEngine* engine = m_VideoView.m_pEngine;
    ISourcePicture* picture = m_VideoView.m_pPicture;
    const CVideoFile& video = m_CurrentVideo;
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
    else if (const CProtocol* protocol = FindProtocol(video.m_IdProtocol);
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
    PostToMain(kMsgStatus, kStatusVideoOpened, 0);
}

wxString CExperiment::GetTestIdsOfVideo(int idProtocol, int idArena, const std::vector<tFieldChoice>& filters,
                                        bool pendingOnly) const
{
    wxString ids = ",";
    bool any = false;
    for (const auto& [id, test] : m_Tests)
    {
        if (test->IsExcluded() || test->IsAnalysed())
            continue;
        const CVideoFile* video = test->GetVideo(*this);
        if (pendingOnly && video && !video->IsNotAcquired())
            continue;
        if (idProtocol != -1 && test->m_IdProtocol != idProtocol)
            continue;
        if (idArena != -2 && test->m_IdArena != idArena)
            continue;
        bool match = true;
        for (const tFieldChoice& filter : filters)
        {
            const tFieldContent* value = test->FindFieldContent(*this, filter.m_IdField);
            if (value)
            {
                if ((value->m_Type == kFieldChoice || value->m_Type == kFieldZoneChoice) &&
                    value->m_IdChoice != filter.m_IdChoice)
                    match = false;
            }
            else if (filter.m_IdChoice > -1)
                match = false;
            if (!match)
                break;
        }
        if (!match)
            continue;
        ids += wxString::Format("%d,", test->m_Id);
        any = true;
    }
    return any ? ids : wxString("()");
}

bool CExperiment::IsFieldUsedByOtherProtocols(int idField, int idProtocol) const
{
    if (m_Protocols.empty() || m_Tests.empty())
        return false;
    if (m_Protocols.size() == 1 && m_Protocols.front()->m_Id == idProtocol)
        return false;
    const CField* field = FindField(idField);
    if (!field)
        return false;
    for (const auto& [id, test] : m_Tests)
    {
        if (idProtocol != -1 && test->m_IdProtocol == idProtocol)
            continue;
        const tFieldContent* value = test->FindFieldContent(*this, idField);
        if (value && field->FindChoice(value->m_IdChoice))
            return true;
    }
    return false;
}

void CExperiment::DeleteTempVideoFile()
{
    // Only the recordings of this run's engines: a recording another engine or run left is
    // offered at the next opening, never deleted by name.
    DeleteRecordingFiles(m_PendingRecording);
    for (CVideoEngine* engine : {m_TestView.m_pEngine, m_VideoView.m_pEngine})
    {
        if (!engine)
            continue;
        tRecording left;
        if (engine->Recorder().Take(left))
            DeleteRecordingFiles(left);
        engine->Source().SetTempVideoPath(wxString());
    }
}
