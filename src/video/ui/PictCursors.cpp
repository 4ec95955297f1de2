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

wxCursor MakeCursor(int id)
{
    for (const tCursorPicture& picture : kPictures)
    {
        if (picture.id != id)
            continue;
        const cv::Mat bgra = CResourceFolder::Default().LoadIcon(id, 32, 32);
        if (bgra.empty())
            return wxCursor(picture.fallback);
        wxImage image = platform::MatToImage(bgra);
        image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, picture.hotX);
        image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, picture.hotY);
        return wxCursor(image);
    }
    return *wxSTANDARD_CURSOR;
}

} // namespace

wxPoint PictCursorHotSpot(int id)
{
    for (const tCursorPicture& picture : kPictures)
        if (picture.id == id)
            return {picture.hotX, picture.hotY};
    return {-1, -1};
}

const wxCursor& PictCursor(int id)
{
    static std::map<int, wxCursor> made;
    auto found = made.find(id);
    if (found == made.end())
        found = made.emplace(id, MakeCursor(id)).first;
    return found->second;
}
