/*
 * Makes the picture's cursors from icons of the resource folder and keeps them for reuse.
 * PictCursor looks in its map first and otherwise has PictCursorImage load the icon and set its
 * hot spot, taking the stock cursor from kPictures if that fails.
 */
#include "video/ui/PictCursors.h"

#include "controls/html/HtmlResources.h"
#include "platform/ui/ImageConvert.h"

#include <wx/image.h>

#include <map>

namespace
{

struct tCursorPicture
{
    int id;
    int hotX;
    int hotY;
    wxStockCursor fallback;
};

// The hot spots are where the pictures point: the pipette's tip, the turn's centre, the arrows' tips.
constexpr tCursorPicture kPictures[] = {
    {kCursorPickPoint, 1, 30, wxCURSOR_CROSS},
    {kCursorRotate, 16, 16, wxCURSOR_POINT_RIGHT},
    {kCursorInsertVertex, 1, 1, wxCURSOR_PENCIL},
    {kCursorDeleteVertex, 1, 1, wxCURSOR_NO_ENTRY},
};

const tCursorPicture* FindPicture(int id)
{
    for (const tCursorPicture& picture : kPictures)
        if (picture.id == id)
            return &picture;
    return nullptr;
}

} // namespace

wxImage PictCursorImage(int id)
{
    const tCursorPicture* picture = FindPicture(id);
    const cv::Mat bgra = picture ? CResourceFolder::Default().LoadIcon(id, 32, 32) : cv::Mat();
    // An unknown id also ends here with its empty matrix, so picture is not null below.
    if (bgra.empty())
        return wxImage();
    wxImage image = platform::MatToImage(bgra);
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, picture->hotX);
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, picture->hotY);
    return image;
}

const wxCursor& PictCursor(int id)
{
    // Map entries do not move when others are added, so returned references stay valid. A fallback
    // is kept as well, and a missing picture is not looked for again.
    static std::map<int, wxCursor> made;
    auto found = made.find(id);
    if (found == made.end())
    {
        const wxImage image = PictCursorImage(id);
        const tCursorPicture* picture = FindPicture(id);
        found = made.emplace(id, image.IsOk() ? wxCursor(image)
                                 : picture    ? wxCursor(picture->fallback)
                                              : *wxSTANDARD_CURSOR)
                    .first;
    }
    return found->second;
}
