/*
 * Finds the picture name of a command or a folded panel and loads named pictures as bitmaps.
 * Command names come from the command table and panel names from the table here; LoadRibbonPicture
 * turns a name and a size into a path and caches the result. An unknown id gives an empty name,
 * and an empty name gives an invalid bitmap.
 */
#include "app/ui/RibbonPictures.h"

#include "LangIds.h"
#include "app/ui/MainCommands.h"
#include "controls/html/HtmlResources.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/imagpng.h>

#include <map>

namespace
{
struct tPicture
{
    int id;
    const char* name;
};

// Several ids may share a picture, but an id listed twice would only ever give its first entry.
constexpr tPicture kPanelPictures[] = {
    {IDS_CAT_EXPERIMENT, "protocol"},
    {IDS_EXPERIMENT, "workspace"},
    {IDS_ADD, "add"},
    {IDS_VIDEO, "video"},
    {IDS_CAT_VIDEOS, "video"},
    {IDS_NAVIGATION, "next"},
    {IDS_ANIMAL, "animal"},
    {IDS_CAT_ANIMALS, "animal"},
    {IDS_USER_DEFINED_FIELDS, "fields"},
    {IDS_TEST, "test-add"},
    {IDS_CAT_TESTS, "tests-add"},
    {IDS_CAT_CURRENT_TEST, "play"},
    {IDS_TRACKING, "track"},
    {IDS_CURVES, "curves"},
    {IDS_PANES, "display"},
    {IDS_SPREADSHEET, "spreadsheet"},
    {IDS_HEAT_MAP, "heat-map"},
    {IDS_CHARTS, "chart"},
    {IDS_FAVOURITES, "favourite"},
    {IDS_PROTOCOL, "protocol"},
    {IDS_REPORT, "chart"},
    {IDS_FILTER, "check"},
};

template <size_t N> wxString Find(const tPicture (&table)[N], int id)
{
    for (const tPicture& p : table)
        if (p.id == id)
            return p.name;
    return {};
}
} // namespace

wxString RibbonPictureOfCommand(int commandId)
{
    const tCommand* command = CMainCommands::Find(commandId);
    return command && command->picture ? wxString(command->picture) : wxString();
}

wxString RibbonPictureOfPanel(int nameTextId)
{
    return Find(kPanelPictures, nameTextId);
}

wxBitmap LoadRibbonPicture(const wxString& name, bool bLarge)
{
    // Every page rebuild asks again for the same few pictures.
    static std::map<wxString, wxBitmap> cache;
    // The path is also the cache key, so the sizes are cached apart: "add" ends in
    // ribbon/32/add.png when large and ribbon/16/add.png when small.
    const wxString path = wxString::Format("%s/ribbon/%d/%s.png", CResourceFolder::Default().GetFolder(),
                                           bLarge ? 32 : 16, name);
    if (auto it = cache.find(path); it != cache.end())
        return it->second;
    wxBitmap bmp;
    // wxImage reads PNG only with this handler registered. It takes ownership of the handler, and
    // the test avoids adding a second one.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    if (!name.empty() && wxFileName::FileExists(path))
    {
        wxImage img;
        if (img.LoadFile(path, wxBITMAP_TYPE_PNG))
            bmp = wxBitmap(img);
    }
    // Failures are cached too, so a picture missing at the first request stays invalid until the
    // program ends.
    cache[path] = bmp;
    return bmp;
}
