/*
 * Finds and filters the experiment's videos by walking the whole map, so each call costs one pass
 * over the records. The two lists apply different size tests: one wants the exact frame size, the
 * other equal whole-number scaling. Returned pointers belong to the repository's records and must
 * not outlive them.
 */
#include "experiment/VideoRepository.h"

#include "LangIds.h"
#include "core/AppCore.h"
#include "core/AppSettings.h"

#include <wx/filename.h>

CVideoFile* CVideoRepository::FindByFile(const wxString& path) const
{
    for (const auto& [id, video] : *this)
    {
        if (video->m_File != path)
            continue;
        if ((video->m_Status & CVideoFile::kStoredCopy) == 0)
            return video.get();
        // A copy whose own file is there is another video than the file it was copied from.
        const wxString own = video->GetFilePath();
        // The source path matches, but the copy stands for that file only while its own file is
        // missing or unnamed. Otherwise the search goes on to later records.
        if (own.empty() || !wxFileName::FileExists(own))
            return video.get();
    }
    return nullptr;
}

std::vector<CVideoFile*> CVideoRepository::ListForListBox(int width, int height, int idProtocol, int idArena,
                                                          const CVideoFile* keep) const
{
    std::vector<CVideoFile*> videos;
    // A width or height below 1 turns the size filter off, and a video of unknown size passes it.
    const bool sized = width >= 1 && height >= 1;
    for (const auto& [id, video] : *this)
    {
        if (sized && video->m_Width >= 1 && video->m_Height >= 1 &&
            (video->m_Width != width || video->m_Height != height))
            continue;
        // A negative protocol skips the use filter.
        if (idProtocol >= 0 && video.get() != keep && video->IsArenaUsed(idProtocol, idArena))
            continue;
        videos.push_back(video.get());
    }
    return videos;
}

std::vector<tVideoComboItem> CVideoRepository::ListForCombo(int width, int height) const
{
    std::vector<tVideoComboItem> items;
    // For 1280 x 960 a 640 x 480 video gives 2 and 2 and is listed; for 1280 x 480 it gives 2 and
    // 1 and is left out. Quotients round down, so 700 x 500 also accepts it with 1 and 1. The
    // checks on the video's size also keep the divisors above zero.
    const bool sized = width >= 1 && height >= 1;
    for (const auto& [id, video] : *this)
    {
        // Integer quotients: a frame twice the video's size on both axes takes it, not one stretched.
        if (sized && video->m_Width >= 1 && video->m_Height >= 1 &&
            width / video->m_Width != height / video->m_Height)
            continue;
        wxString detail;
        if (video->m_Status & CVideoFile::kRecorded)
        {
            detail = FormatLang(IDS_RECORDED_ON, FormatDateTime(video->m_DateAcq, true));
        }
        else
            detail = video->GetSourceText();
        items.push_back({wxString::Format("%s ( %s )", video->GetDisplayName(), detail), video.get()});
    }
    return items;
}
