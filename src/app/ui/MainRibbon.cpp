#include "app/ui/MainRibbon.h"
#include "app/ui/RibbonPictures.h"
#include "video/ui/MyPict.h"

#include "LangIds.h"
#include "controls/MyRibbonBar.h"
#include "controls/Translate.h"
#include "core/Localisation.h"
#include "reports/ui/RibbonPanelCombo.h"

#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/gallery.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>
#include <wx/ribbon/toolbar.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <functional>

namespace
{
// Image lists of the ribbon, by their resource numbers.
constexpr int IMG_FILE_SMALL = 487;
constexpr int IMG_FILE_LARGE = 482;
constexpr int IMG_SMALL = 484;
constexpr int IMG_VIDEOS_LARGE = 610;
constexpr int IMG_ANIMALS_LARGE = 483;
constexpr int IMG_TESTS_LARGE = 609;
constexpr int IMG_REPORT_LARGE = 479;

constexpr int kPageOfCategory[CMainRibbon::CAT_COUNT] = {-1, 0, 1, 6, 7, 2, 3, 4, 5};

// The buttons of the current test that follow the state of the test: never there after a build.
constexpr int kTestStateButtons[] = {ID_BT_RIBB_TEST_ADD_LIST, ID_BT_RIBB_ADD_VIDEO,   ID_BT_RIBB_RECORD_PROT,
                                     ID_BT_RIBB_RECORD_NOW,    ID_BT_RIBB_STOP_REC,    ID_BT_RIBB_SAVE_REC,
                                     ID_BT_RIBB_CANCEL_REC,    ID_BT_RIBB_DEL_SRC,     ID_BT_RIBB_ANALYSE,
                                     ID_BT_RIBB_STOP_ANALYSE,  ID_BT_RIBB_DEL_ANALYSE, ID_BT_RIBB_BEHAVIOR};

// Button bars cannot tell their labels and help strings: each button keeps them here.
class CButtonTexts : public wxClientData
{
public:
    CButtonTexts(const wxString& label, const wxString& help) : m_Label(label), m_Help(help) {}
    wxString m_Label;
    wxString m_Help;
};

// A command without a picture of its own keeps its place with a clear one.
wxBitmap BlankPicture(bool bLarge)
{
    const int side = bLarge ? 32 : 16;
    wxImage img(side, side);
    img.InitAlpha();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            img.SetAlpha(x, y, 0);
    return wxBitmap(img);
}

wxBitmap CommandBitmap(int id, bool bLarge)
{
    const wxBitmap bmp = LoadRibbonPicture(RibbonPictureOfCommand(id), bLarge);
    return bmp.IsOk() ? bmp : BlankPicture(bLarge);
}

wxRibbonButtonBar* FirstButtonBar(wxWindow* parent)
{
    for (wxWindow* child : parent->GetChildren())
        if (auto* bar = dynamic_cast<wxRibbonButtonBar*>(child))
            return bar;
    return nullptr;
}

void ForEachButtonBar(wxWindow* parent, const std::function<bool(wxRibbonButtonBar*)>& fn, bool& stop)
{
    for (wxWindow* child : parent->GetChildren())
    {
        if (stop)
            return;
        if (auto* bar = dynamic_cast<wxRibbonButtonBar*>(child))
            stop = fn(bar);
        else
            ForEachButtonBar(child, fn, stop);
    }
}

const CButtonTexts* TextsOf(wxRibbonButtonBar* bar, int id)
{
    wxRibbonButtonBarButtonBase* item = bar->GetItemById(id);
    return item ? dynamic_cast<const CButtonTexts*>(bar->GetItemClientObject(item)) : nullptr;
}
} // namespace

// One element of a panel. Image index -1: a plain picture. small: shown in the small size
// (the label then stands beside the picture, or there is none).
struct CMainRibbon::tElement
{
    int id;
    int label = -1;
    int tip = -1;
    int image = -1;
    bool small = false;
    bool toggle = false;
};

int CMainRibbon::CategoryOfPage(int page)
{
    for (int c = 0; c < CAT_COUNT; ++c)
        if (kPageOfCategory[c] == page && page >= 0)
            return c;
    return -1;
}

int CMainRibbon::PageOfCategory(int category)
{
    return category >= 0 && category < CAT_COUNT ? kPageOfCategory[category] : -1;
}

CMainRibbon::CMainRibbon(wxWindow* frame, CLangDatabase& db) : m_pFrame(frame), m_Db(db)
{
    m_bWorkspaceFull.fill(true);
    // The results category starts with the short form of its workspace panel.
    m_bWorkspaceFull[CAT_RESULTS] = false;
}

CMainRibbon::~CMainRibbon() = default;

wxString CMainRibbon::Text(int id) const
{
    return GetLangString(m_Db, id);
}

int CMainRibbon::LargeImageList(int category) const
{
    switch (category)
    {
    case CAT_APP_MENU:
    case CAT_EXPERIMENT:
        return IMG_FILE_LARGE;
    case CAT_VIDEOS:
    case CAT_VIDEO:
        return IMG_VIDEOS_LARGE;
    case CAT_ANIMALS:
        return IMG_ANIMALS_LARGE;
    case CAT_TESTS:
    case CAT_TEST:
        return IMG_TESTS_LARGE;
    default:
        return IMG_REPORT_LARGE;
    }
}

bool CMainRibbon::Build()
{
    if (m_pBar)
        return true;
    m_pBar = new CMyRibbonBar();
    // No help button on the tab row. No page icons: with some looks the bar asserts when it
    // paints a tab row whose pages have none.
    if (!m_pBar->Create(m_pFrame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                        wxRIBBON_BAR_FLOW_HORIZONTAL | wxRIBBON_BAR_SHOW_PAGE_LABELS |
                            wxRIBBON_BAR_SHOW_TOGGLE_BUTTON))
    {
        delete m_pBar;
        m_pBar = nullptr;
        return false;
    }
    m_pBar->Bind(wxEVT_RIBBONBUTTONBAR_CLICKED,
                 [this](wxRibbonButtonBarEvent& e) { OnButtonClick(e.GetId()); });
    m_pBar->Bind(wxEVT_RIBBONBUTTONBAR_DROPDOWN_CLICKED,
                 [this](wxRibbonButtonBarEvent& e) { OnButtonClick(e.GetId()); });
    m_pBar->Bind(wxEVT_RIBBONTOOLBAR_CLICKED, [this](wxRibbonToolBarEvent& e) { OnButtonClick(e.GetId()); });
    m_pBar->Bind(wxEVT_RIBBONBAR_PAGE_CHANGED,
                 [this](wxRibbonBarEvent& e)
                 {
                     e.Skip();
                     FitPanelsToCategory();
                 });
    m_pBar->Bind(wxEVT_RIBBONBAR_PAGE_CHANGING,
                 [this](wxRibbonBarEvent& e)
                 {
                     if (GetCategory(e.GetPage()) != CAT_APP_MENU)
                     {
                         e.Skip();
                         return;
                     }
                     e.Veto();
                     ShowApplicationMenu();
                 });
    CreatePages();
    return true;
}

void CMainRibbon::OnButtonClick(int commandId)
{
    HandleClick([this, commandId] { ForwardClick(commandId); });
    // A command chosen in an unfolded panel's popup closes the popup, which closes by itself only
    // when it loses the focus. Afterwards: the button is not done with its click yet.
    if (m_pBar)
        m_pBar->CallAfter([bar = m_pBar] { bar->HideExpandedPanels(); });
}

void CMainRibbon::HandleClick(const std::function<void()>& command)
{
    ++m_nClickDepth;
    command();
    --m_nClickDepth;
    // The element goes on with its mouse handling after this returns: the rebuild waits for it.
    if (m_nClickDepth == 0 && m_bRebuildPending && m_pBar)
        m_pBar->CallAfter(
            [this]
            {
                if (m_bRebuildPending)
                    Retranslate();
            });
}

void CMainRibbon::ForwardClick(int commandId)
{
    wxCommandEvent cmd(wxEVT_MENU, commandId);
    cmd.SetEventObject(m_pBar);
    m_pFrame->GetEventHandler()->ProcessEvent(cmd);
}

void CMainRibbon::BindCommandWindow(wxWindow* window, int commandId)
{
    // Windows cannot carry the command ids (the toolkit refuses ids of 32767 and more): they take
    // any id, and their events reach the frame under the command's id.
    m_CommandWindows.emplace_back(commandId, window);
    window->Bind(wxEVT_UPDATE_UI,
                 [this, window, commandId](wxUpdateUIEvent&)
                 {
                     wxUpdateUIEvent update(commandId);
                     update.SetEventObject(window);
                     if (m_pFrame->GetEventHandler()->ProcessEvent(update) && update.GetSetEnabled())
                         window->Enable(update.GetEnabled());
                 });
    auto forward = [this, window, commandId](wxCommandEvent& e)
    {
        wxCommandEvent cmd(e.GetEventType(), commandId);
        cmd.SetEventObject(window);
        cmd.SetInt(e.GetInt());
        cmd.SetString(e.GetString());
        HandleClick([this, &cmd] { m_pFrame->GetEventHandler()->ProcessEvent(cmd); });
    };
    window->Bind(wxEVT_COMBOBOX, forward);
    window->Bind(wxEVT_TEXT_ENTER, forward);
    window->Bind(wxEVT_RIBBONGALLERY_SELECTED, [this](wxRibbonGalleryEvent&)
                 { HandleClick([this] { ForwardClick(ID_GAL_RIBB_FAVORITES); }); });
}

void CMainRibbon::CreatePages()
{
    m_CommandWindows.clear();
    m_pZoomCombo = m_pProtocolCombo = m_pReportCombo = m_pFilterCombo = nullptr;
    m_pFavorites = nullptr;
    m_pQuickAccess = nullptr;
    struct tPage
    {
        int nameId;
        void (CMainRibbon::*build)(wxRibbonPage*);
    };
    const tPage pages[CAT_COUNT] = {{IDS_APP_MENU_FILE, &CMainRibbon::BuildAppMenu},
                                    {IDS_CAT_HOME, nullptr},
                                    {IDS_CAT_EXPERIMENT, &CMainRibbon::BuildExperiment},
                                    {IDS_CAT_VIDEOS, &CMainRibbon::BuildVideos},
                                    {IDS_CAT_VIDEO, &CMainRibbon::BuildVideo},
                                    {IDS_CAT_ANIMALS, &CMainRibbon::BuildAnimals},
                                    {IDS_CAT_TESTS, &CMainRibbon::BuildTests},
                                    {IDS_CAT_CURRENT_TEST, &CMainRibbon::BuildTest},
                                    {IDS_REPORTS, &CMainRibbon::BuildResults}};
    for (int c = 0; c < CAT_COUNT; ++c)
    {
        const wxString name = pages[c].nameId >= 0 ? Text(pages[c].nameId) : wxString();
        auto* page = new wxRibbonPage(m_pBar, wxID_ANY, name);
        if (const auto build = pages[c].build)
            std::invoke(build, this, page);
    }
    m_pBar->Realize();
}

wxBitmap CMainRibbon::PanelPicture(int nameTextId)
{
    const wxBitmap picture = LoadRibbonPicture(RibbonPictureOfPanel(nameTextId), false);
    return picture.IsOk() ? picture : BlankPicture(false);
}

wxRibbonPanel* CMainRibbon::AddPanel(wxRibbonPage* page, int nameTextId, int)
{
    const wxString name = nameTextId >= 0 ? Text(nameTextId) : wxString();
    return new wxRibbonPanel(page, wxID_ANY, name, PanelPicture(nameTextId), wxDefaultPosition, wxDefaultSize,
                             PanelStyle(page));
}

long CMainRibbon::PanelStyle(wxRibbonPage* page)
{
    // The page folds its widest panel first, which in French is often its first one, the page's
    // own commands (Analyse, New, Open...): that one stays open while the others fold.
    for (wxWindow* child : page->GetChildren())
        if (dynamic_cast<wxRibbonPanel*>(child))
            return wxRIBBON_PANEL_DEFAULT_STYLE;
    return wxRIBBON_PANEL_DEFAULT_STYLE | wxRIBBON_PANEL_NO_AUTO_MINIMISE;
}

wxRibbonButtonBar* CMainRibbon::AddButtonBar(wxRibbonPanel* panel, const std::vector<tElement>& elements,
                                             int imageList)
{
    auto* bar = new wxRibbonButtonBar(panel);
    AddButtons(bar, elements, imageList);
    return bar;
}

void CMainRibbon::AddButtons(wxRibbonButtonBar* bar, const std::vector<tElement>& elements, int)
{
    for (const tElement& e : elements)
    {
        const tRibbonTexts t = GetRibbonElementTexts(m_Db, e.label, e.tip);
        // The bar shows its help string as the tooltip: the description goes below.
        wxString help = t.tooltip;
        if (!t.description.empty())
            help += "\n" + t.description;
        const wxBitmap large = CommandBitmap(e.id, !e.small);
        const wxBitmap small = CommandBitmap(e.id, false);
        wxRibbonButtonBarButtonBase* item =
            bar->AddButton(e.id, t.label, large, small, wxNullBitmap, wxNullBitmap,
                           e.toggle ? wxRIBBON_BUTTON_TOGGLE : wxRIBBON_BUTTON_NORMAL, help);
        bar->SetItemClientObject(item, new CButtonTexts(t.label, help));
        // Every button keeps one size: the bar's collapsing asserts when a labelled medium button
        // comes out wider than the large one. Panels still fold away when the window is narrow.
        // A small one without a label is medium too: the bar draws no picture in its small size.
        const wxRibbonButtonBarButtonState size =
            e.small ? wxRIBBON_BUTTONBAR_BUTTON_MEDIUM : wxRIBBON_BUTTONBAR_BUTTON_LARGE;
        bar->SetButtonMinSizeClass(e.id, size);
        bar->SetButtonMaxSizeClass(e.id, size);
    }
}

CMyRibbonComboBox* CMainRibbon::AddCombo(wxRibbonPanel* panel, int commandId, int width, bool bEditable)
{
    auto* combo = new CMyRibbonComboBox(panel, wxID_ANY, wxSize(width, -1), bEditable ? 0 : wxCB_READONLY);
    BindCommandWindow(combo, commandId);
    return combo;
}

void CMainRibbon::BuildAppMenu(wxRibbonPage* page)
{
    wxRibbonPanel* menu = AddPanel(page, -1, IMG_FILE_SMALL);
    E elements;
    if (m_bSaveShown)
        elements.push_back({ID_BT_RIBB_FILE_SAVE, IDS_SAVE, IDS_TIP_FILE_SAVE, 0});
    elements.push_back({ID_APP_EXIT, IDS_EXIT, IDS_TIP_APP_EXIT, 1});
    AddButtonBar(menu, elements, IMG_FILE_SMALL);

    // The bar has no quick-access row: its commands stand as tools beside the menu.
    wxRibbonPanel* quick = AddPanel(page, -1, IMG_FILE_SMALL);
    m_pQuickAccess = new wxRibbonToolBar(quick, wxID_ANY);
    for (int id : GetQuickAccessCommands())
    {
        const tRibbonTexts t =
            GetRibbonElementTexts(m_Db, -1, id == ID_APP_EXIT ? IDS_TIP_APP_EXIT : IDS_TIP_FILE_SAVE);
        m_pQuickAccess->AddTool(id, CommandBitmap(id, false), t.tooltip);
    }
    m_pQuickAccess->SetRows(1);
}

namespace
{
// Menu items cannot carry the command ids (the toolkit refuses ids of 32767 and more).
int CommandOfMenuItem(int itemId)
{
    return itemId == wxID_SAVE ? ID_BT_RIBB_FILE_SAVE : itemId == wxID_EXIT ? ID_APP_EXIT : 0;
}
} // namespace

void CMainRibbon::FillApplicationMenu(wxMenu& menu) const
{
    if (m_bSaveShown)
        menu.Append(wxID_SAVE, Text(IDS_SAVE));
    menu.Append(wxID_EXIT, Text(IDS_EXIT));
}

void CMainRibbon::ShowApplicationMenu()
{
    if (!m_pBar)
        return;
    wxMenu menu;
    FillApplicationMenu(menu);
    // The menu's commands go to the frame, as a button's click does.
    menu.Bind(wxEVT_MENU,
              [this](wxCommandEvent& e)
              {
                  if (const int command = CommandOfMenuItem(e.GetId()))
                      ForwardClick(command);
              });
    if (m_PopupMenu)
    {
        m_PopupMenu(menu);
        return;
    }
    // Under the pointer, which is on the tab just clicked.
    m_pBar->PopupMenu(&menu);
}

std::vector<int> CMainRibbon::GetQuickAccessCommands() const
{
    std::vector<int> ids;
    if (m_bSaveShown)
        ids.push_back(ID_BT_RIBB_FILE_SAVE);
    ids.push_back(ID_APP_EXIT);
    return ids;
}

void CMainRibbon::BuildExperiment(wxRibbonPage* page)
{
    E p0 = {{ID_BT_RIBB_FILE_NEW, IDS_NEW_EXPERIMENT, IDS_TIP_FILE_NEW, 0},
            {ID_BT_RIBB_FILE_OPEN, IDS_OPEN, IDS_TIP_FILE_OPEN, 1}};
    if (m_bSaveShown)
        p0.push_back({ID_BT_RIBB_FILE_SAVE, IDS_SAVE, IDS_TIP_FILE_SAVE, 2});
    const E rest = {{ID_BT_RIBB_FILE_CLOSE, IDS_CLOSE, IDS_TIP_FILE_CLOSE, 12},
                    {ID_BT_RIBB_EXP_RENAME, IDS_RENAME, IDS_TIP_RENAME_EXPERIMENT, 1, true},
                    {ID_BT_RIBB_FILE_IMPORT, IDS_IMPORT, IDS_TIP_IMPORT_EXPERIMENT, 22, true},
                    {ID_BT_RIBB_FILE_CLEAN, IDS_CLEAN_UP, IDS_TIP_CLEAN_UP, 16, true},
                    {ID_BT_RIBB_FILE_CHECK, IDS_CHECK, IDS_TIP_CHECK_EXPERIMENT, 23, true},
                    {ID_BT_RIBB_TESTS_BATCH, IDS_BATCH_ANALYSIS, -1, 15},
                    {ID_BT_RIBB_EXP_OPT, IDS_RIBBON_OPTIONS, IDS_TIP_EDIT_EXPERIMENT, 14},
                    {ID_BT_RIBB_IMG_REF, IDS_REFERENCE_IMAGES, -1, 14, true},
                    {ID_BT_RIBB_USERFIELDS, IDS_USER_DEFINED_FIELDS, -1, 15, true}};
    p0.insert(p0.end(), rest.begin(), rest.end());
    AddButtonBar(AddPanel(page, IDS_CAT_EXPERIMENT, IMG_SMALL), p0, IMG_FILE_LARGE);
    AddButtonBar(AddPanel(page, IDS_ADD, IMG_SMALL),
                 {{ID_BT_RIBB_EXP_ADD_PROTOCOLE, IDS_ADD_A_PROTOCOL, IDS_PROMPT_NEW_PROTOCOL, 9},
                  {ID_BT_RIBB_EXP_ADD_ANIMAL, IDS_ADD_AN_ANIMAL, IDS_PROMPT_NEW_ANIMAL, 6},
                  {ID_BT_RIBB_IMPORT_ANIMALS, IDS_IMPORT_ANIMALS, IDS_TIP_IMPORT_ANIMALS, 17},
                  {ID_BT_RIBB_EXP_ADD_TEST, IDS_ADD_A_TEST, IDS_PROMPT_NEW_TEST, 7},
                  {ID_BT_RIBB_EXP_ADD_MULTIPLE, IDS_ADD_SEVERAL_TESTS, IDS_TIP_SEVERAL_TESTS, 16}},
                 IMG_FILE_LARGE);
    BuildWorkspacePanel(page, CAT_EXPERIMENT, m_bWorkspaceFull[CAT_EXPERIMENT]);
}

void CMainRibbon::BuildVideos(wxRibbonPage* page)
{
    AddButtonBar(AddPanel(page, IDS_VIDEO, IMG_SMALL),
                 {{ID_BT_RIBB_ADD_VIDEO, IDS_ADD_VIDEO_FILE, -1, 0},
                  {ID_BT_RIBB_ADD_VIDEO_REP, IDS_ADD_VIDEO_FOLDER, -1, 10},
                  {ID_BT_RIBB_ADD_VIDEO_REC, IDS_RECORD_A_VIDEO, -1, 3},
                  {ID_BT_RIBB_EDIT_VIDEO, IDS_EDIT, -1, 1},
                  {ID_BT_RIBB_DELETE_VIDEO, IDS_DELETE, -1, 2},
                  {ID_BT_RIBB_SHOW_VIDEO, IDS_SHOW_SELECTED, -1, 11}},
                 IMG_VIDEOS_LARGE);
    AddButtonBar(
        AddPanel(page, IDS_CAT_VIDEOS, IMG_SMALL),
        {{ID_BT_RIBB_VIDEOS_COLUMNS, IDS_COLUMNS, -1, 12}, {ID_BT_RIBB_VIDEOS_EXPORT, IDS_EXPORT, -1, 9}},
        IMG_VIDEOS_LARGE);
    BuildWorkspacePanel(page, CAT_VIDEOS, m_bWorkspaceFull[CAT_VIDEOS]);
}

void CMainRibbon::BuildVideo(wxRibbonPage* page)
{
    // Keep and discard of a finished recording are shown by the video information panel.
    AddButtonBar(AddPanel(page, IDS_VIDEO, IMG_SMALL),
                 {{ID_BT_RIBB_VIDEO_EDIT, IDS_EDIT, -1, 1},
                  {ID_BT_RIBB_ADD_VIDEO, IDS_ADD_VIDEO_FILE, -1, 0},
                  {ID_BT_RIBB_ADD_VIDEO_REC, IDS_RECORD_A_VIDEO, -1, 3},
                  {ID_BT_RIBB_REC_VIDEO_PROT, IDS_RECORD_ACCORDING_TO_THE_PROTOCOL, -1, 7},
                  {ID_BT_RIBB_RECORD_VIDEO, IDS_RECORD_NOW, -1, 26, true},
                  {ID_BT_RIBB_STOP_REC_VIDEO, IDS_STOP_RECORDING, -1, 8}},
                 IMG_VIDEOS_LARGE);
    AddButtonBar(AddPanel(page, IDS_NAVIGATION, IMG_SMALL),
                 {{ID_BT_RIBB_VIDEO_PREVIOUS, IDS_PREVIOUS_VIDEO, -1, 16},
                  {ID_BT_RIBB_VIDEO_NEXT, IDS_NEXT_VIDEO, -1, 15}},
                 IMG_VIDEOS_LARGE);
    BuildWorkspacePanel(page, CAT_VIDEO, m_bWorkspaceFull[CAT_VIDEO]);
}

void CMainRibbon::BuildAnimals(wxRibbonPage* page)
{
    AddButtonBar(AddPanel(page, IDS_ANIMAL, IMG_SMALL),
                 {{ID_BT_RIBB_ANIMALS_NEW_ANIMAL, IDS_NEW, IDS_PROMPT_NEW_ANIMAL, 0},
                  {ID_BT_RIBB_IMPORT_ANIMALS, IDS_IMPORT_ANIMALS, IDS_TIP_IMPORT_ANIMALS, 9},
                  {ID_BT_RIBB_ANIMALS_EDIT_ANIMAL, IDS_EDIT, -1, 1},
                  {ID_BT_RIBB_ANIMALS_DELETE_ANIMAL, IDS_DELETE, -1, 2}},
                 IMG_ANIMALS_LARGE);
    AddButtonBar(AddPanel(page, IDS_CAT_ANIMALS, IMG_SMALL),
                 {{ID_BT_RIBB_ANIMALS_COLS, IDS_COLUMNS, -1, 8},
                  {ID_BT_RIBB_ANIMALS_EXPORT, IDS_EXPORT, IDS_TIP_EXPORT_LIST, 7}},
                 IMG_ANIMALS_LARGE);
    AddButtonBar(
        AddPanel(page, IDS_USER_DEFINED_FIELDS, IMG_SMALL),
        {{ID_BT_RIBB_ADD_USERFIELD, IDS_NEW, -1, 3}, {ID_BT_RIBB_MANAGE_FIELDS, IDS_MANAGE_FIELDS, -1, 6}},
        IMG_ANIMALS_LARGE);
    BuildWorkspacePanel(page, CAT_ANIMALS, m_bWorkspaceFull[CAT_ANIMALS]);
}

void CMainRibbon::BuildTests(wxRibbonPage* page)
{
    AddButtonBar(AddPanel(page, IDS_TEST, IMG_SMALL),
                 {{ID_BT_RIBB_TESTS_ADD_TEST, IDS_NEW, IDS_PROMPT_NEW_TEST, 0},
                  {ID_BT_RIBB_TESTS_ADD_MULTIPLE, IDS_SEVERAL_TESTS, IDS_TIP_SEVERAL_TESTS, 22},
                  {ID_BT_RIBB_TESTS_EDIT_TEST, IDS_EDIT, -1, 1},
                  {ID_BT_RIBB_TESTS_DELETE_TEST, IDS_DELETE, -1, 2},
                  {ID_BT_RIBB_TESTS_PLANIF, IDS_SCHEDULE, IDS_TIP_SCHEDULE_TESTS, -1, true},
                  {ID_BT_RIBB_TESTS_EXCLUDE, IDS_EXCLUDE, IDS_TIP_EXCLUDE_TESTS, -1, true},
                  {ID_BT_RIBB_TESTS_SHOW_TEST, IDS_SHOW_SELECTED, IDS_TIP_SHOW_TEST, 7}},
                 IMG_TESTS_LARGE);
    AddButtonBar(AddPanel(page, IDS_CAT_TESTS, IMG_SMALL),
                 {{ID_CHK_RIBB_TESTS_ALL, IDS_RIBBON_ALL_TESTS, IDS_TIP_ALL_TESTS, -1, true, true},
                  {ID_CHK_RIBB_TESTS_PENDING, -1, IDS_TIP_PENDING_TESTS, 4, true, true},
                  {ID_CHK_RIBB_TESTS_ACQUIRED, -1, IDS_TIP_ACQUIRED_TESTS, 5, true, true},
                  {ID_CHK_RIBB_TESTS_ANALYSED, -1, IDS_TIP_ANALYSED_TESTS, 6, true, true},
                  {ID_CHK_RIBB_TESTS_EXCLUDED, -1, IDS_TIP_EXCLUDED_TESTS, 7, true, true},
                  {ID_BT_RIBB_TESTS_EXPAND, IDS_EXPAND_ALL, -1, -1, true},
                  {ID_BT_RIBB_TESTS_COLLAPSE_ALL, IDS_COLLAPSE_ALL, -1, -1, true},
                  {ID_BT_RIBB_TESTS_COLLAPSE_TESTS, IDS_COLLAPSE_TESTS, -1, -1, true},
                  {ID_BT_RIBB_TESTS_GROUP_BY, IDS_GROUP_BY, -1, 5},
                  {ID_BT_RIBB_TESTS_BATCH, IDS_BATCH_ANALYSIS, -1, 20},
                  {ID_BT_RIBB_TESTS_COLUMNS, IDS_COLUMNS, IDS_TIP_CHOOSE_COLUMNS, 6},
                  {ID_BT_RIBB_TESTS_EXPORT, IDS_EXPORT, IDS_TIP_EXPORT_LIST, 4}},
                 IMG_TESTS_LARGE);
    AddButtonBar(AddPanel(page, IDS_USER_DEFINED_FIELDS, IMG_SMALL),
                 {{ID_BT_RIBB_TESTS_ADD_USERFIELD, IDS_NEW, -1, 3},
                  {ID_BT_RIBB_MANAGE_FIELDS, IDS_MANAGE_FIELDS, -1, 11}},
                 IMG_TESTS_LARGE);
    BuildWorkspacePanel(page, CAT_TESTS, m_bWorkspaceFull[CAT_TESTS]);
}

void CMainRibbon::BuildTest(wxRibbonPage* page)
{
    E p0 = {{ID_BT_RIBB_TEST_EDIT, IDS_EDIT, -1, 1},
            {ID_BT_RIBB_ADJUST, IDS_RIBBON_ADJUST_ARENA, -1, 17, true},
            {ID_BT_RIBB_DETECT, IDS_RIBBON_DETECTION, -1, 1, true}};
    // The state-dependent buttons that are in place, in their fixed order.
    const E stateButtons = {{ID_BT_RIBB_TEST_ADD_LIST, IDS_CHOOSE_A_VIDEO, -1, 18},
                            {ID_BT_RIBB_ADD_VIDEO, IDS_ADD_VIDEO_FILE_SHORT, -1, 17},
                            {ID_BT_RIBB_RECORD_PROT, IDS_RECORD_ACCORDING_TO_THE_PROTOCOL, -1, 15},
                            {ID_BT_RIBB_RECORD_NOW, IDS_RECORD_NOW, -1, 26, true},
                            {ID_BT_RIBB_STOP_REC, IDS_STOP_RECORDING, -1, 16},
                            {ID_BT_RIBB_SAVE_REC, -1, -1, 23},
                            {ID_BT_RIBB_CANCEL_REC, -1, -1, 24},
                            {ID_BT_RIBB_DEL_SRC, IDS_REMOVE_VIDEO, IDS_TIP_REMOVE_TEST_VIDEO, 19},
                            {ID_BT_RIBB_ANALYSE, IDS_ANALYSE, -1, 12},
                            {ID_BT_RIBB_STOP_ANALYSE, IDS_STOP_ANALYSIS, -1, 13},
                            {ID_BT_RIBB_DEL_ANALYSE, IDS_DELETE_ANALYSIS, -1, 2},
                            {ID_BT_RIBB_BEHAVIOR, IDS_BEHAVIOURS, IDS_TIP_SCORE_BEHAVIOURS, 25}};
    for (const tElement& e : stateButtons)
        if (std::find(m_TestStateButtons.begin(), m_TestStateButtons.end(), e.id) != m_TestStateButtons.end())
            p0.push_back(e);
    AddButtonBar(AddPanel(page, IDS_CAT_CURRENT_TEST, IMG_SMALL), p0, IMG_TESTS_LARGE);

    // Tracking: show, then the zoom group under its label, then the exports.
    wxRibbonPanel* tracking = AddPanel(page, IDS_TRACKING, IMG_SMALL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(AddButtonBar(tracking, {{ID_BT_RIBB_TEST_SHOW_TRACKING, IDS_SHOW, -1, 10, false, true}},
                          IMG_TESTS_LARGE),
             0, wxEXPAND);
    auto* zoom = new wxBoxSizer(wxVERTICAL);
    zoom->Add(new wxStaticText(tracking, wxID_ANY, "Zoom :"), 0, wxLEFT | wxTOP, 4);
    auto* zoomRow = new wxBoxSizer(wxHORIZONTAL);
    zoomRow->Add(AddButtonBar(tracking, {{ID_BT_RIBB_ZOOM_OUT, -1, -1, 12, true}}, IMG_SMALL), 0,
                 wxALIGN_CENTER_VERTICAL);
    m_pZoomCombo = AddCombo(tracking, ID_CB_RIBB_ZOOM, 100, true);
    m_pZoomCombo->Append(Text(IDS_ZOOM_FIT), reinterpret_cast<void*>(0));
    FillZoomCombo(*m_pZoomCombo);
    m_pZoomCombo->SetSelection(0);
    zoomRow->Add(m_pZoomCombo, 0, wxALIGN_CENTER_VERTICAL);
    zoomRow->Add(AddButtonBar(tracking, {{ID_BT_RIBB_ZOOM_IN, -1, -1, 13, true}}, IMG_SMALL), 0,
                 wxALIGN_CENTER_VERTICAL);
    zoom->Add(zoomRow, 0, wxTOP, 4);
    row->Add(zoom, 0, wxEXPAND | wxRIGHT, 4);
    row->Add(AddButtonBar(tracking,
                          {{ID_BT_RIBB_TEST_EXPORT, IDS_SAVE_IMAGE, IDS_SAVE_AS_BITMAP, 24, true},
                           {ID_BT_RIBB_TEST_EXPORT_VIDEO, IDS_VIDEO, IDS_TIP_EXPORT_TEST_VIDEO, 24, true}},
                          IMG_TESTS_LARGE),
             0, wxEXPAND);
    tracking->SetSizer(row);

    AddButtonBar(AddPanel(page, IDS_CURVES, IMG_SMALL),
                 {{ID_BT_RIBB_TEST_SHOW_CURVES, IDS_SHOW, -1, 10, false, true},
                  {ID_BT_RIBB_TEST_EXPORT_CURVES, IDS_SAVE_AS_BITMAP, -1, 9}},
                 IMG_TESTS_LARGE);
    AddButtonBar(
        AddPanel(page, IDS_PANES, IMG_SMALL),
        {{ID_CHK_RIBB_TEST_SHOW_DISPLAY, IDS_DISPLAY_OPTIONS, IDS_TIP_SHOW_DISPLAY_PANE, 8, false, true},
         {ID_CHK_RIBB_TEST_SHOW_INFOS_PANEL, IDS_PANE_INFORMATION, IDS_TIP_SHOW_TEST_PANE, 8, false, true}},
        IMG_TESTS_LARGE);
    BuildWorkspacePanel(page, CAT_TEST, m_bWorkspaceFull[CAT_TEST]);
}

void CMainRibbon::BuildResults(wxRibbonPage* page)
{
    // The combo above its buttons, two by two: the panels stay narrow enough not to fold.
    auto comboPanel = [&](int name, int comboId, int width, CMyRibbonComboBox*& combo, const E& buttons)
    {
        auto* panel = new CMyRibbonPanelCombo(page, Text(name), PanelPicture(name), PanelStyle(page));
        combo = AddCombo(panel, comboId, width, false);
        panel->AddElement(combo);
        for (const tElement& button : buttons)
            panel->AddElement(AddButtonBar(panel, {button}, IMG_REPORT_LARGE));
    };
    comboPanel(IDS_PROTOCOL, ID_CB_RIBB_REPORTS_PROTOCOL, 140, m_pProtocolCombo,
               {{ID_BT_RIBB_REPORTS_EDIT_PROTOCOL, IDS_EDIT, -1, 1, true}});
    comboPanel(IDS_REPORT, ID_CB_RIBB_REPORTS_REPORT, 285, m_pReportCombo,
               {{ID_BT_RIBB_REPORTS_NEW_REPORT, IDS_NEW, -1, 0, true},
                {ID_BT_RIBB_REPORTS_DELETE_REPORT, IDS_DELETE, -1, 2, true},
                {ID_BT_RIBB_REPORTS_EDIT_REPORT, IDS_EDIT, -1, 1, true},
                {ID_BT_RIBB_REPORTS_COPY_REPORT, IDS_COPY, -1, 21, true}});
    comboPanel(IDS_FILTER, ID_CB_RIBB_REPORTS_FILTER, 185, m_pFilterCombo,
               {{ID_BT_RIBB_REPORTS_NEW_FILTER, IDS_NEW, -1, 0, true},
                {ID_BT_RIBB_REPORTS_DELETE_FILTER, IDS_DELETE, -1, 2, true},
                {ID_BT_RIBB_REPORTS_EDIT_FILTER, IDS_EDIT, -1, 1, true},
                {ID_BT_RIBB_REPORTS_COPY_FILTER, IDS_COPY, -1, 21, true}});
    // Its first item, "no filter", is wider than the combo in French: the toolkit's own measure of
    // the combo holding it, arrow and margins included.
    m_pFilterCombo->Append(Text(IDS_NO_FILTER_ALL_TESTS));
    m_pFilterCombo->InvalidateBestSize();
    const int fit = m_pFilterCombo->GetBestSize().x;
    m_pFilterCombo->Clear();
    if (fit > m_pFilterCombo->GetSize().x)
    {
        m_pFilterCombo->SetMinSize(wxSize(fit, -1));
        m_pFilterCombo->SetSize(wxSize(fit, -1));
    }
    // Pictures have no spreadsheet nor chart: one panel saves them and regroups them.
    if (m_bResultsHeatmap)
        AddButtonBar(AddPanel(page, IDS_HEAT_MAP, IMG_SMALL),
                     {{ID_BT_RIBB_REPORTS_SAVE_HEATMAP, IDS_SAVE_HEAT_MAP, -1, 12},
                      {ID_BT_RIBB_REPORTS_GROUP_BY, IDS_GROUP_BY, -1, 6}},
                     IMG_REPORT_LARGE);
    else
    {
        AddButtonBar(AddPanel(page, IDS_SPREADSHEET, IMG_SMALL),
                     {{ID_CHK_RIBB_REPORTS_SHOW_GRID, IDS_SHOW, -1, 7, false, true},
                      {ID_BT_RIBB_REPORTS_EXPORT_GRID, IDS_EXPORT, -1, 9},
                      {ID_BT_RIBB_REPORTS_EXPAND, IDS_EXPAND_ALL, -1, -1, true},
                      {ID_BT_RIBB_REPORTS_COLLAPSE_ALL, IDS_COLLAPSE_ALL, -1, -1, true},
                      {ID_BT_RIBB_REPORTS_COLLAPSE_TESTS, IDS_COLLAPSE_TESTS, -1, -1, true},
                      {ID_BT_RIBB_REPORTS_GROUP_BY, IDS_GROUP_BY, -1, 6}},
                     IMG_REPORT_LARGE);
        AddButtonBar(AddPanel(page, IDS_CHARTS, IMG_SMALL),
                     {{ID_CHK_RIBB_REPORTS_SHOW_CHART, IDS_SHOW, -1, 8, false, true},
                      {ID_BT_RIBB_REPORTS_SAVE_CHART, IDS_SAVE_AS_BITMAP, -1, 10},
                      {ID_CHK_RIBB_REPORTS_CHART_CURVES, IDS_CHART_CURVES, -1, 9, true, true},
                      {ID_CHK_RIBB_REPORTS_CHART_BARS, IDS_CHART_BARS, -1, 10, true, true},
                      {ID_CHK_RIBB_REPORTS_CHART_STACKED, IDS_CHART_STACKED, -1, 11, true, true}},
                     IMG_REPORT_LARGE);
    }
    wxRibbonPanel* favourites = AddPanel(page, IDS_FAVOURITES, IMG_SMALL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_pFavorites = new wxRibbonGallery(favourites, wxID_ANY);
    BindCommandWindow(m_pFavorites, ID_GAL_RIBB_FAVORITES);
    m_pFavorites->SetLabel(Text(IDS_SELECT));
    m_pFavorites->SetToolTip(Text(IDS_SELECT));
    row->Add(m_pFavorites, 0, wxEXPAND);
    row->Add(AddButtonBar(favourites,
                          {{ID_BT_RIBB_REPORTS_NEW_FAVORITE, IDS_NEW, -1, 0, true},
                           {ID_BT_RIBB_REPORTS_EDIT_FAVORITE, IDS_DELETE, -1, 2, true}},
                          IMG_REPORT_LARGE),
             0, wxEXPAND);
    favourites->SetSizer(row);
    BuildWorkspacePanel(page, CAT_RESULTS, m_bWorkspaceFull[CAT_RESULTS]);
}

void CMainRibbon::BuildWorkspacePanel(wxRibbonPage* page, int category, bool bFull)
{
    wxRibbonPanel* panel = AddPanel(page, IDS_EXPERIMENT, IMG_SMALL);
    auto* bar = new wxRibbonButtonBar(panel);
    const int large = LargeImageList(category);
    // The Show button's picture differs by category; so does Group by's, by page.
    int showImage = 4;
    if (category == CAT_EXPERIMENT)
        showImage = 10;
    else if (category == CAT_TESTS || category == CAT_TEST)
        showImage = 8;
    else if (category == CAT_RESULTS)
        showImage = 5;
    AddButtons(bar, {{ID_CHK_RIBB_SHOW_WORKSPACE, IDS_SHOW, IDS_TIP_SHOW_WORKSPACE, showImage, false, true}},
               large);
    if (!bFull)
        return;
    const int page1 = PageOfCategory(category);
    const int groupImage = page1 == 1 ? 11 : page1 == 5 ? 6 : 5;
    AddButtons(bar,
               {{ID_CHK_RIBB_WORKSPACE_ALL_TESTS, IDS_RIBBON_ALL_TESTS, IDS_TIP_ALL_TESTS, -1, true, true},
                {ID_CHK_RIBB_WORKSPACE_PENDING, -1, IDS_TIP_PENDING_TESTS, 4, true, true},
                {ID_CHK_RIBB_WORKSPACE_ACQUIRED, -1, IDS_TIP_ACQUIRED_TESTS, 5, true, true},
                {ID_CHK_RIBB_WORKSPACE_ANALYSED, -1, IDS_TIP_ANALYSED_TESTS, 6, true, true},
                {ID_CHK_RIBB_WORKSPACE_EXCLUDED, -1, IDS_TIP_EXCLUDED_TESTS, 7, true, true},
                {ID_CHK_RIBB_WORKSPACE_EXPAND, IDS_EXPAND_ALL, -1, -1, true},
                {ID_CHK_RIBB_WORKSPACE_COLLAPSE_ALL, IDS_COLLAPSE_ALL, -1, -1, true},
                {ID_CHK_RIBB_WORKSPACE_COLLAPSE_TESTS, IDS_COLLAPSE_TESTS, -1, -1, true},
                {ID_CHK_RIBB_WORKSPACE_GROUP_BY, IDS_GROUP_BY, -1, groupImage}},
               large);
}

void CMainRibbon::Retranslate(std::function<void()> then)
{
    if (!m_pBar)
        return;
    if (then)
        m_AfterRebuild.push_back(std::move(then));
    if (m_nClickDepth > 0)
    {
        m_bRebuildPending = true;
        return;
    }
    m_bRebuildPending = false;
    Rebuild();
    std::vector<std::function<void()>> after;
    after.swap(m_AfterRebuild);
    for (const auto& step : after)
        step();
}

void CMainRibbon::Rebuild()
{
    std::array<bool, CAT_COUNT> shown{};
    for (int c = 0; c < CAT_COUNT; ++c)
        shown[c] = IsCategoryShown(c);
    const int active = GetActiveCategory();
    // What the results page put in its combos survives the rebuild.
    struct tComboState
    {
        wxArrayString items;
        std::vector<void*> data;
        int selection = wxNOT_FOUND;
    };
    auto save = [](wxComboBox* combo)
    {
        tComboState s;
        if (!combo)
            return s;
        s.items = combo->GetStrings();
        for (unsigned i = 0; i < combo->GetCount(); ++i)
            s.data.push_back(combo->HasClientUntypedData() ? combo->GetClientData(i) : nullptr);
        s.selection = combo->GetSelection();
        return s;
    };
    auto restore = [](wxComboBox* combo, const tComboState& s)
    {
        if (!combo)
            return;
        for (size_t i = 0; i < s.items.size(); ++i)
            combo->Append(s.items[i], s.data[i]);
        if (s.selection != wxNOT_FOUND)
            combo->SetSelection(s.selection);
    };
    const tComboState protocol = save(m_pProtocolCombo), report = save(m_pReportCombo),
                      filter = save(m_pFilterCombo);
    const int zoom = m_pZoomCombo ? m_pZoomCombo->GetSelection() : 0;

    m_pBar->Freeze();
    m_pBar->ClearPages();
    CreatePages();
    restore(m_pProtocolCombo, protocol);
    restore(m_pReportCombo, report);
    restore(m_pFilterCombo, filter);
    // The new zoom combo has its steps already: only the choice is kept.
    if (m_pZoomCombo && zoom != wxNOT_FOUND && zoom < static_cast<int>(m_pZoomCombo->GetCount()))
        m_pZoomCombo->SetSelection(zoom);
    for (int c = 0; c < CAT_COUNT; ++c)
        m_pBar->ShowPage(c, shown[c]);
    m_pBar->Realize();
    if (active >= 0)
        m_pBar->SetActivePage(static_cast<size_t>(active));
    m_pBar->Thaw();
    FitPanelsToCategory();
}

void CMainRibbon::ShowSaveCommand(bool bUseTempFile)
{
    if (bUseTempFile == m_bSaveShown)
        return;
    m_bSaveShown = bUseTempFile;
    if (!m_pBar)
        return;
    // The application menu, its quick-access tools and the experiment panel change together.
    Retranslate();
}

void CMainRibbon::ShowExperimentCategories(bool bAvailable)
{
    if (!m_pBar)
        return;
    for (int c = CAT_EXPERIMENT; c < CAT_COUNT; ++c)
        m_pBar->ShowPage(c, bAvailable);
    if (!bAvailable && GetActiveCategory() >= CAT_EXPERIMENT)
        m_pBar->SetActivePage(static_cast<size_t>(CAT_HOME));
    m_pBar->Realize();
    FitPanelsToCategory();
}

void CMainRibbon::UpdateRibbonCategories(bool bIdle, int page)
{
    if (!m_pBar || IsCategoryShown(CAT_HOME) == bIdle)
        return;
    for (int c : {CAT_HOME, CAT_EXPERIMENT, CAT_VIDEOS, CAT_ANIMALS, CAT_TESTS, CAT_RESULTS})
        m_pBar->ShowPage(c, bIdle);
    if (bIdle)
    {
        m_pBar->ShowPage(CAT_VIDEO, true);
        m_pBar->ShowPage(CAT_TEST, true);
    }
    else if (page == 7)
        m_pBar->ShowPage(CAT_TEST, false);
    else
        m_pBar->ShowPage(CAT_VIDEO, false);
    m_pBar->Realize();
}

void CMainRibbon::UpdateWorkspacePanel(bool bShown, int page)
{
    const int category = GetActiveCategory();
    if (!m_pBar || category < 0)
        return;
    // From the last panel backwards, the first that holds the Show button.
    wxRibbonButtonBar* bar = nullptr;
    for (int p = GetPanelCount(category) - 1; p >= 0 && !bar; --p)
    {
        wxRibbonButtonBar* candidate = FirstButtonBar(GetPanel(category, p));
        if (candidate && candidate->GetItemById(ID_CHK_RIBB_SHOW_WORKSPACE))
            bar = candidate;
    }
    if (!bar)
        return;
    if (bShown && bar->GetButtonCount() == 1)
    {
        const int groupImage = page == 1 ? 11 : page == 5 ? 6 : 5;
        AddButtons(
            bar,
            {{ID_CHK_RIBB_WORKSPACE_ALL_TESTS, IDS_RIBBON_ALL_TESTS, IDS_TIP_ALL_TESTS, -1, true, true},
             {ID_CHK_RIBB_WORKSPACE_PENDING, -1, IDS_TIP_PENDING_TESTS, 4, true, true},
             {ID_CHK_RIBB_WORKSPACE_ACQUIRED, -1, IDS_TIP_ACQUIRED_TESTS, 5, true, true},
             {ID_CHK_RIBB_WORKSPACE_ANALYSED, -1, IDS_TIP_ANALYSED_TESTS, 6, true, true},
             {ID_CHK_RIBB_WORKSPACE_EXCLUDED, -1, IDS_TIP_EXCLUDED_TESTS, 7, true, true},
             {ID_CHK_RIBB_WORKSPACE_EXPAND, IDS_EXPAND_ALL, -1, -1, true},
             {ID_CHK_RIBB_WORKSPACE_COLLAPSE_ALL, IDS_COLLAPSE_ALL, -1, -1, true},
             {ID_CHK_RIBB_WORKSPACE_COLLAPSE_TESTS, IDS_COLLAPSE_TESTS, -1, -1, true},
             {ID_CHK_RIBB_WORKSPACE_GROUP_BY, IDS_GROUP_BY, -1, groupImage}},
            LargeImageList(category));
        m_bWorkspaceFull[category] = true;
    }
    else if (!bShown && bar->GetButtonCount() >= 2)
    {
        for (size_t n = bar->GetButtonCount(); n-- > 0;)
        {
            const int id = bar->GetItemId(bar->GetItem(n));
            if (id != ID_CHK_RIBB_SHOW_WORKSPACE)
                bar->DeleteButton(id);
        }
        m_bWorkspaceFull[category] = false;
    }
    else
        return;
    bar->Realize();
    m_pBar->Realize();
}

void CMainRibbon::SetTestStateButtons(const std::vector<int>& commands)
{
    std::vector<int> kept;
    for (int id : kTestStateButtons)
        if (std::find(commands.begin(), commands.end(), id) != commands.end())
            kept.push_back(id);
    if (kept == m_TestStateButtons)
        return;
    m_TestStateButtons = kept;
    Retranslate();
}

void CMainRibbon::ShowCategory(int category, bool bShow)
{
    if (m_pBar && category >= 0 && category < static_cast<int>(m_pBar->GetPageCount()))
    {
        m_pBar->ShowPage(static_cast<size_t>(category), bShow);
        m_pBar->Realize();
    }
}

bool CMainRibbon::IsCategoryShown(int category) const
{
    return m_pBar && category >= 0 && category < static_cast<int>(m_pBar->GetPageCount()) &&
           m_pBar->IsPageShown(static_cast<size_t>(category));
}

bool CMainRibbon::ActivateCategory(int category)
{
    if (!IsCategoryShown(category))
        return false;
    const bool activated = m_pBar->SetActivePage(static_cast<size_t>(category));
    FitPanelsToCategory();
    return activated;
}

void CMainRibbon::FitPanelsToCategory()
{
    if (!m_pBar)
        return;
    const bool home = GetActiveCategory() == CAT_HOME;
    if (home && m_pBar->ArePanelsShown())
    {
        m_bPanelsHiddenForHome = true;
        m_pBar->ShowPanels(false);
    }
    else if (!home && m_bPanelsHiddenForHome)
    {
        m_bPanelsHiddenForHome = false;
        m_pBar->ShowPanels(true);
    }
    else
        return;
    m_pFrame->Layout();
}

int CMainRibbon::GetActiveCategory() const
{
    return m_pBar ? m_pBar->GetActivePage() : -1;
}

wxRibbonPage* CMainRibbon::GetPage(int category) const
{
    if (!m_pBar || category < 0 || category >= static_cast<int>(m_pBar->GetPageCount()))
        return nullptr;
    return m_pBar->GetPage(category);
}

int CMainRibbon::GetCategory(const wxRibbonPage* page) const
{
    if (!m_pBar || !page)
        return -1;
    for (size_t c = 0; c < m_pBar->GetPageCount(); ++c)
        if (m_pBar->GetPage(static_cast<int>(c)) == page)
            return static_cast<int>(c);
    return -1;
}

int CMainRibbon::GetPanelCount(int category) const
{
    int n = 0;
    if (wxRibbonPage* page = GetPage(category))
        for (wxWindow* child : page->GetChildren())
            if (dynamic_cast<wxRibbonPanel*>(child))
                ++n;
    return n;
}

wxRibbonPanel* CMainRibbon::GetPanel(int category, int panel) const
{
    int n = 0;
    if (wxRibbonPage* page = GetPage(category))
        for (wxWindow* child : page->GetChildren())
            if (auto* p = dynamic_cast<wxRibbonPanel*>(child))
                if (n++ == panel)
                    return p;
    return nullptr;
}

wxRibbonButtonBar* CMainRibbon::FindButtonBar(int commandId, int category) const
{
    wxRibbonButtonBar* found = nullptr;
    for (int c = category < 0 ? 0 : category; c < (category < 0 ? CAT_COUNT : category + 1) && !found; ++c)
        if (wxRibbonPage* page = GetPage(c))
        {
            bool stop = false;
            ForEachButtonBar(
                page,
                [&](wxRibbonButtonBar* bar)
                {
                    if (bar->GetItemById(commandId))
                        found = bar;
                    return found != nullptr;
                },
                stop);
        }
    return found;
}

bool CMainRibbon::HasElement(int commandId, int category) const
{
    if (FindButtonBar(commandId, category))
        return true;
    // Combo boxes and the gallery are windows of their own.
    for (const auto& [id, window] : m_CommandWindows)
        if (id == commandId && (category < 0 || window->GetGrandParent() == GetPage(category)))
            return true;
    return false;
}

wxString CMainRibbon::GetElementLabel(int commandId, int category) const
{
    wxRibbonButtonBar* bar = FindButtonBar(commandId, category);
    const CButtonTexts* t = bar ? TextsOf(bar, commandId) : nullptr;
    return t ? t->m_Label : wxString();
}

wxString CMainRibbon::GetElementHelp(int commandId, int category) const
{
    wxRibbonButtonBar* bar = FindButtonBar(commandId, category);
    const CButtonTexts* t = bar ? TextsOf(bar, commandId) : nullptr;
    return t ? t->m_Help : wxString();
}

std::vector<int> CMainRibbon::GetPanelCommands(int category, int panel) const
{
    std::vector<int> ids;
    wxRibbonPanel* p = GetPanel(category, panel);
    if (!p)
        return ids;
    bool stop = false;
    ForEachButtonBar(
        p,
        [&](wxRibbonButtonBar* bar)
        {
            for (size_t n = 0; n < bar->GetButtonCount(); ++n)
                ids.push_back(bar->GetItemId(bar->GetItem(n)));
            return false;
        },
        stop);
    return ids;
}
