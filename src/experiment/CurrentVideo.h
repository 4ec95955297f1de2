#pragma once

// The current video: the video the video page shows, a stored one or a new one being recorded,
// and the engine and picture of that page. User-interface thread only.

#include "experiment/SourceView.h"
#include "experiment/VideoFile.h"
#include "video/Recording.h"

#include <wx/string.h>

class CInfosTestContext;
class CVideoEngine;
class CVideoRepository;
struct tExperimentShell;

class CCurrentVideo
{
public:
    CCurrentVideo(const CInfosTestContext& experiment, const CVideoRepository& videos,
                  const tExperimentShell& shell);
    CCurrentVideo(const CCurrentVideo&) = delete;
    CCurrentVideo& operator=(const CCurrentVideo&) = delete;

    CVideoFile& Record() { return m_Video; }
    const CVideoFile& Record() const { return m_Video; }
    // The engine and picture of the video page; the page fills it.
    tSourceView& View() { return m_View; }
    // The finished recording the video describes until it is kept or dropped.
    tRecording& PendingRecording() { return m_PendingRecording; }
    const tRecording& PendingRecording() const { return m_PendingRecording; }

    // A negative id makes a new video for idProtocol, used by idTest when it exists. Quiet leaves
    // the cursor, the engine and the picture's image alone.
    void Select(int idVideo, int idProtocol, bool quiet, int idTest);
    // The next or previous id, wrapping round; nothing without a stored current video or with
    // fewer than two videos.
    void SelectAdjacent(bool next);
    void OpenSource();
    // None any more, and the page shows none.
    void Drop();

private:
    const CInfosTestContext& m_Experiment;
    const CVideoRepository& m_Videos;
    const tExperimentShell& m_Shell;
    CVideoFile m_Video;
    tSourceView m_View;
    tRecording m_PendingRecording;
};

// Opens the video's file in an engine; a stored video's frame times come from the experiment
// file. The engine's open result.
int OpenVideoInEngine(CVideoEngine& engine, const CVideoFile& video, const wxString& path);
