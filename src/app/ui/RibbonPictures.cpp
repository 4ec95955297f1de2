#include "app/ui/RibbonPictures.h"

#include "LangIds.h"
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

// Commands that share a meaning share a picture, whatever category shows them.
constexpr tPicture kCommandPictures[] = {
    {ID_BT_RIBB_FILE_NEW, "new"},
    {ID_BT_RIBB_FILE_OPEN, "open"},
    {ID_BT_RIBB_FILE_SAVE, "save"},
    {ID_BT_RIBB_FILE_CLOSE, "close"},
    {ID_APP_EXIT, "exit"},
    {ID_BT_RIBB_EXP_RENAME, "edit"},
    {ID_BT_RIBB_FILE_IMPORT, "import"},
    {ID_BT_RIBB_FILE_CLEAN, "clean"},
    {ID_BT_RIBB_FILE_CHECK, "check"},
    {ID_BT_RIBB_TESTS_BATCH, "batch"},
    {ID_BT_RIBB_EXP_OPT, "options"},
    {ID_BT_RIBB_IMG_REF, "image"},
    {ID_BT_RIBB_USERFIELDS, "fields"},
    {ID_BT_RIBB_MANAGE_FIELDS, "fields"},
    {ID_BT_RIBB_ADD_USERFIELD, "add"},
    {ID_BT_RIBB_TESTS_ADD_USERFIELD, "add"},
    {ID_BT_RIBB_EXP_ADD_PROTOCOLE, "protocol"},
    {ID_BT_RIBB_EXP_ADD_ANIMAL, "animal-add"},
    {ID_BT_RIBB_ANIMALS_NEW_ANIMAL, "animal-add"},
    {ID_BT_RIBB_IMPORT_ANIMALS, "people"},
    {ID_BT_RIBB_EXP_ADD_TEST, "test-add"},
    {ID_BT_RIBB_TESTS_ADD_TEST, "test-add"},
    {ID_BT_RIBB_EXP_ADD_MULTIPLE, "tests-add"},
    {ID_BT_RIBB_TESTS_ADD_MULTIPLE, "tests-add"},
    {ID_BT_RIBB_ADD_VIDEO, "video"},
    {ID_BT_RIBB_TEST_ADD_LIST, "video"},
    {ID_BT_RIBB_ADD_VIDEO_REP, "folder"},
    {ID_BT_RIBB_ADD_VIDEO_REC, "record"},
    {ID_BT_RIBB_RECORD_VIDEO, "record"},
    {ID_BT_RIBB_RECORD_NOW, "record"},
    {ID_BT_RIBB_REC_VIDEO_PROT, "camera"},
    {ID_BT_RIBB_RECORD_PROT, "camera"},
    {ID_BT_RIBB_STOP_REC_VIDEO, "stop"},
    {ID_BT_RIBB_STOP_REC, "stop"},
    {ID_BT_RIBB_SAVE_REC, "save"},
    {ID_BT_RIBB_CANCEL_REC, "close"},
    {ID_BT_RIBB_EDIT_VIDEO, "edit"},
    {ID_BT_RIBB_VIDEO_EDIT, "edit"},
    {ID_BT_RIBB_ANIMALS_EDIT_ANIMAL, "edit"},
    {ID_BT_RIBB_TESTS_EDIT_TEST, "edit"},
    {ID_BT_RIBB_TEST_EDIT, "edit"},
    {ID_BT_RIBB_REPORTS_EDIT_PROTOCOL, "edit"},
    {ID_BT_RIBB_REPORTS_EDIT_REPORT, "edit"},
    {ID_BT_RIBB_REPORTS_EDIT_FILTER, "edit"},
    {ID_BT_RIBB_DELETE_VIDEO, "delete"},
    {ID_BT_RIBB_ANIMALS_DELETE_ANIMAL, "delete"},
    {ID_BT_RIBB_TESTS_DELETE_TEST, "delete"},
    {ID_BT_RIBB_REPORTS_DELETE_REPORT, "delete"},
    {ID_BT_RIBB_REPORTS_DELETE_FILTER, "delete"},
    {ID_BT_RIBB_REPORTS_EDIT_FAVORITE, "delete"},
    {ID_BT_RIBB_DEL_SRC, "delete"},
    {ID_BT_RIBB_DEL_ANALYSE, "clean"},
    {ID_BT_RIBB_SHOW_VIDEO, "show"},
    {ID_BT_RIBB_TESTS_SHOW_TEST, "show"},
    {ID_BT_RIBB_VIDEOS_COLUMNS, "columns"},
    {ID_BT_RIBB_ANIMALS_COLS, "columns"},
    {ID_BT_RIBB_TESTS_COLUMNS, "columns"},
    {ID_BT_RIBB_VIDEOS_EXPORT, "spreadsheet"},
    {ID_BT_RIBB_ANIMALS_EXPORT, "spreadsheet"},
    {ID_BT_RIBB_TESTS_EXPORT, "spreadsheet"},
    {ID_BT_RIBB_REPORTS_EXPORT_GRID, "spreadsheet"},
    {ID_BT_RIBB_VIDEO_PREVIOUS, "previous"},
    {ID_BT_RIBB_VIDEO_NEXT, "next"},
    {ID_BT_RIBB_TESTS_PLANIF, "schedule"},
    {ID_BT_RIBB_TESTS_EXCLUDE, "exclude"},
    {ID_BT_RIBB_TESTS_EXPAND, "add"},
    {ID_BT_RIBB_REPORTS_EXPAND, "add"},
    {ID_CHK_RIBB_WORKSPACE_EXPAND, "add"},
    {ID_BT_RIBB_TESTS_COLLAPSE_ALL, "remove"},
    {ID_BT_RIBB_REPORTS_COLLAPSE_ALL, "remove"},
    {ID_CHK_RIBB_WORKSPACE_COLLAPSE_ALL, "remove"},
    {ID_BT_RIBB_TESTS_COLLAPSE_TESTS, "up"},
    {ID_BT_RIBB_REPORTS_COLLAPSE_TESTS, "up"},
    {ID_CHK_RIBB_WORKSPACE_COLLAPSE_TESTS, "up"},
    {ID_BT_RIBB_TESTS_GROUP_BY, "group-by"},
    {ID_BT_RIBB_REPORTS_GROUP_BY, "group-by"},
    {ID_CHK_RIBB_WORKSPACE_GROUP_BY, "group-by"},
    {ID_CHK_RIBB_TESTS_ALL, "all-tests"},
    {ID_CHK_RIBB_WORKSPACE_ALL_TESTS, "all-tests"},
    {ID_CHK_RIBB_SHOW_WORKSPACE, "workspace"},
    {ID_CHK_RIBB_TESTS_PENDING, "pending"},
    {ID_CHK_RIBB_WORKSPACE_PENDING, "pending"},
    {ID_CHK_RIBB_TESTS_ACQUIRED, "video"},
    {ID_CHK_RIBB_WORKSPACE_ACQUIRED, "video"},
    {ID_CHK_RIBB_TESTS_ANALYSED, "analysed"},
    {ID_CHK_RIBB_WORKSPACE_ANALYSED, "analysed"},
    {ID_CHK_RIBB_TESTS_EXCLUDED, "exclude"},
    {ID_CHK_RIBB_WORKSPACE_EXCLUDED, "exclude"},
    {ID_BT_RIBB_ADJUST, "arena"},
    {ID_BT_RIBB_DETECT, "detect"},
    {ID_BT_RIBB_ANALYSE, "play"},
    {ID_BT_RIBB_STOP_ANALYSE, "stop"},
    {ID_BT_RIBB_BEHAVIOR, "keyboard"},
    {ID_BT_RIBB_TEST_SHOW_TRACKING, "track"},
    {ID_BT_RIBB_TEST_EXPORT, "image"},
    {ID_BT_RIBB_TEST_EXPORT_VIDEO, "video"},
    {ID_BT_RIBB_TEST_SHOW_CURVES, "curves"},
    {ID_BT_RIBB_TEST_EXPORT_CURVES, "image"},
    {ID_CHK_RIBB_TEST_SHOW_DISPLAY, "display"},
    {ID_CHK_RIBB_TEST_SHOW_INFOS_PANEL, "information"},
    {ID_BT_RIBB_REPORTS_NEW_REPORT, "new"},
    {ID_BT_RIBB_REPORTS_NEW_FILTER, "new"},
    {ID_BT_RIBB_REPORTS_COPY_REPORT, "copy"},
    {ID_BT_RIBB_REPORTS_COPY_FILTER, "copy"},
    {ID_CHK_RIBB_REPORTS_SHOW_GRID, "spreadsheet"},
    {ID_CHK_RIBB_REPORTS_SHOW_CHART, "chart"},
    {ID_BT_RIBB_REPORTS_SAVE_CHART, "image"},
    {ID_BT_RIBB_REPORTS_SAVE_HEATMAP, "heat-map"},
    {ID_CHK_RIBB_REPORTS_CHART_CURVES, "chart-curves"},
    {ID_CHK_RIBB_REPORTS_CHART_BARS, "chart-bars"},
    {ID_CHK_RIBB_REPORTS_CHART_STACKED, "chart-stacked"},
    {ID_BT_RIBB_REPORTS_NEW_FAVORITE, "favourite"},
    {ID_BT_RIBB_ZOOM_IN, "add"},
    {ID_BT_RIBB_ZOOM_OUT, "remove"},
};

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
    return Find(kCommandPictures, commandId);
}

wxString RibbonPictureOfPanel(int nameTextId)
{
    return Find(kPanelPictures, nameTextId);
}

wxBitmap LoadRibbonPicture(const wxString& name, bool bLarge)
{
    // Every page rebuild asks again for the same few pictures.
    static std::map<wxString, wxBitmap> cache;
    const wxString path = wxString::Format("%s/ribbon/%d/%s.png", CResourceFolder::Default().GetFolder(),
                                           bLarge ? 32 : 16, name);
    if (auto it = cache.find(path); it != cache.end())
        return it->second;
    wxBitmap bmp;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    if (!name.empty() && wxFileName::FileExists(path))
    {
        wxImage img;
        if (img.LoadFile(path, wxBITMAP_TYPE_PNG))
            bmp = wxBitmap(img);
    }
    cache[path] = bmp;
    return bmp;
}
