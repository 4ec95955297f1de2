#pragma once

// The experiment's video records by id.

#include "experiment/MapRepository.h"
#include "experiment/VideoFile.h"

#include <wx/string.h>

#include <vector>

struct tVideoComboItem
{
    wxString m_Text;
    CVideoFile* m_pVideo = nullptr;
};

class CVideoRepository : public CMapRepository<CVideoFile>
{
public:
    // The video of that file; a stored copy whose own file is there is not the file it came from.
    CVideoFile* FindByFile(const wxString& path) const;
    // The videos a list box shows, in id order: of the frame size (when given and known), and
    // for a protocol, not those already used by it for the arena (-2 any) unless it is keep.
    std::vector<CVideoFile*> ListForListBox(int width, int height, int idProtocol, int idArena,
                                            const CVideoFile* keep) const;
    // The videos a combo offers for a frame size: same integer quotient on both axes.
    std::vector<tVideoComboItem> ListForCombo(int width, int height) const;
};
