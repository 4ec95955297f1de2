/*
 * Builds the ribbon from the command declarations and keeps it in step with the language, the run
 * states and the chosen test. Build makes the bar once; CreatePages then fills it with one page
 * per category in category order, so that a page's index in the bar is its category number. Clicks
 * in button bars, combos and the gallery are sent on to the frame under the command's id. A
 * rebuild destroys the pages, so changes asked for during a click are held back by HandleClick
 * until the clicked element is done. What must outlive a rebuild stays in members, which the page
 * builders read again.
 */
#include "app/ui/MainRibbon.h"
#include "app/ui/MainCommands.h"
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
#include <set>

namespace
{
// The index is the category and the value its page in the child view; -1 marks the application
// menu, which has no page. The two orders differ: category 4 shows page 7, while page 4 belongs to
// category 7.
constexpr int kPageOfCategory[CMainRibbon::CAT_COUNT] = {-1, 0, 1, 6, 7, 2, 3, 4, 5};

// The buttons of the current test that follow the state of the test: never there after a build.

// Button bars cannot tell a button's label, help string, nor whether it is enabled or pressed:
// each button keeps them here.
class CButtonState : public wxClientData
{
public:
    CButtonState(const wxString& label, const wxString& help) : m_Label(label), m_Help(help) {}
    wxString m_Label;
    wxString m_Help;
    // These defaults match a button just added, so the record is right before the first update
    // handler runs.
    bool m_bEnabled = true;
    bool m_bChecked = false;
};

// Null when the bar has no such button or when the button carries no CButtonState; callers test
// for it.
CButtonState* StateOf(const wxRibbonButtonBar* bar, int id)
{
    wxRibbonButtonBarButtonBase* item = bar->GetItemById(id);
    return item ? dynamic_cast<CButtonState*>(bar->GetItemClientObject(item)) : nullptr;
}

// A button bar that remembers what the update handlers made of its buttons.
class CCommandButtonBar : public wxRibbonButtonBar
{
public:
    explicit CCommandButtonBar(wxWindow* parent) : wxRibbonButtonBar(parent) {}
    using wxRibbonButtonBar::InsertButton;
    // Notes which buttons are toggles, because ToggleButton below has to know and gets the id
    // alone. The bar's AddButton ends in this virtual call, so buttons made by AddButtons pass
    // here. The using line keeps the base's other overloads visible, which this override would
    // otherwise hide.
    wxRibbonButtonBarButtonBase* InsertButton(size_t pos, int id, const wxString& label,
                                              const wxBitmap& bitmap, const wxBitmap& bitmap_small,
                                              const wxBitmap& bitmap_disabled,
                                              const wxBitmap& bitmap_small_disabled, wxRibbonButtonKind kind,
                                              const wxString& help) override
    {
        if (kind == wxRIBBON_BUTTON_TOGGLE)
            m_Toggles.insert(id);
        return wxRibbonButtonBar::InsertButton(pos, id, label, bitmap, bitmap_small, bitmap_disabled,
                                               bitmap_small_disabled, kind, help);
    }
    // The bar does the work and the record follows it. Without a CButtonState on the button
    // nothing is recorded, so the object must be attached before the state is worth asking for.
    void EnableButton(int id, bool enable) override
    {
        wxRibbonButtonBar::EnableButton(id, enable);
        if (CButtonState* state = StateOf(this, id))
            state->m_bEnabled = enable;
    }
    // The check mark is recorded for toggles alone: a plain button whose update handler also calls
    // Check still reads as unchecked in IsElementChecked.
    void ToggleButton(int id, bool checked) override
    {
        wxRibbonButtonBar::ToggleButton(id, checked);
        if (CButtonState* state = StateOf(this, id); state && m_Toggles.count(id) != 0)
            state->m_bChecked = checked;
    }

private:
    std::set<int> m_Toggles;
};

// A command without a picture of its own keeps its place with a clear one.
wxBitmap BlankPicture(bool bLarge)
{
    const int side = bLarge ? 32 : 16;
    wxImage img(side, side);
    // InitAlpha gives an opaque channel, so the loop has to clear it pixel by pixel; without the
    // loop the button would show a black square.
    img.InitAlpha();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            img.SetAlpha(x, y, 0);
    return wxBitmap(img);
}

// Falls back on the clear picture, so that a button keeps the room of a picture even when its
// command has none.
wxBitmap CommandBitmap(int id, bool bLarge)
{
    const wxBitmap bmp = LoadRibbonPicture(RibbonPictureOfCommand(id), bLarge);
    return bmp.IsOk() ? bmp : BlankPicture(bLarge);
}

// Looks at direct children only and returns the first bar made, or null. The parent itself must
// not be null.
wxRibbonButtonBar* FirstButtonBar(wxWindow* parent)
{
    for (wxWindow* child : parent->GetChildren())
        if (auto* bar = dynamic_cast<wxRibbonButtonBar*>(child))
            return bar;
    return nullptr;
}

// Walks the windows depth first and does not look inside a bar. When fn returns true the walk
// ends: stop is shared by reference, so a true set deep in the tree also ends the loops of the
// outer calls. The caller passes it in as false.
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

} // namespace

// One command's place in a panel: its texts, picture and kind come from the command's declaration.
// kSmall: shown in the small size (the label then stands beside the picture, or there is none).
// kShortLabel: the command's short label.
struct CMainRibbon::tElement
{
    // Must be a command declared in CMainCommands; AddButtons leaves out an id it cannot find
    // there.
    int id;
    // Bits of kSmall and kShortLabel; 0 gives a large button with the full label.
    unsigned flags = 0;
};

// The buttons that follow the Show button in the long form of the workspace panel. Building the
// panel and unfolding it later both take this list, so the two ways give the same panel.
const CMainRibbon::E CMainRibbon::kWorkspaceFilters = {{ID_CHK_RIBB_WORKSPACE_ALL_TESTS, kSmall},
                                                       {ID_CHK_RIBB_WORKSPACE_PENDING, kSmall},
                                                       {ID_CHK_RIBB_WORKSPACE_ACQUIRED, kSmall},
                                                       {ID_CHK_RIBB_WORKSPACE_ANALYSED, kSmall},
                                                       {ID_CHK_RIBB_WORKSPACE_EXCLUDED, kSmall},
                                                       {ID_CHK_RIBB_WORKSPACE_EXPAND, kSmall},
                                                       {ID_CHK_RIBB_WORKSPACE_COLLAPSE_ALL, kSmall},
                                                       {ID_CHK_RIBB_WORKSPACE_COLLAPSE_TESTS, kSmall},
                                                       {ID_CHK_RIBB_WORKSPACE_GROUP_BY}};

// The order here is the order on screen. The table also says which buttons PlaceTestStateButtons
// may remove: a button that comes and goes with the test must stand here, and one that stays must
// not.
const CMainRibbon::E CMainRibbon::kTestStateElements = {
    {ID_BT_RIBB_TEST_ADD_LIST}, {ID_BT_RIBB_ADD_VIDEO, kShortLabel},
    {ID_BT_RIBB_RECORD_PROT},   {ID_BT_RIBB_RECORD_NOW, kSmall},
    {ID_BT_RIBB_STOP_REC},      {ID_BT_RIBB_SAVE_REC},
    {ID_BT_RIBB_CANCEL_REC},    {ID_BT_RIBB_DEL_SRC},
    {ID_BT_RIBB_ANALYSE},       {ID_BT_RIBB_STOP_ANALYSE},
    {ID_BT_RIBB_DEL_ANALYSE},   {ID_BT_RIBB_BEHAVIOR}};

// The test for page >= 0 keeps -1 from matching the application menu's entry. Page 6 gives
// category 3; page -1 or an unknown page gives -1.
int CMainRibbon::CategoryOfPage(int page)
{
    for (int c = 0; c < CAT_COUNT; ++c)
        if (kPageOfCategory[c] == page && page >= 0)
            return c;
    return -1;
}

// A category out of range and the application menu both give -1, so the result alone does not tell
// them apart.
int CMainRibbon::PageOfCategory(int category)
{
    return category >= 0 && category < CAT_COUNT ? kPageOfCategory[category] : -1;
}

// Makes no window: until Build succeeds there is no bar, and the setters called before then just
// store what the pages will be built from.
CMainRibbon::CMainRibbon(wxWindow* frame, CLangDatabase& db) : m_pFrame(frame), m_Db(db)
{
    // True is the long form with the filters. UpdateWorkspacePanel changes an entry when it
    // changes a panel, so a rebuild brings each category's panel back in the form it had.
    m_bWorkspaceFull.fill(true);
    // The results category starts with the short form of its workspace panel.
    m_bWorkspaceFull[CAT_RESULTS] = false;
}

CMainRibbon::~CMainRibbon() = default;

wxString CMainRibbon::Text(int id) const
{
    return GetLangString(m_Db, id);
}

// A second call returns true and leaves the existing bar alone. After a failure m_pBar is null,
// which the other methods take as having no ribbon. The frame must already be a real window, since
// the bar is created as its child.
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
        // The bar is made in two steps, so an object whose Create failed is deleted here and not
        // left to the frame.
        delete m_pBar;
        m_pBar = nullptr;
        return false;
    }
    // Button events travel up from the button bars to the ribbon, so binding once here serves all
    // pages, including those made by later rebuilds.
    m_pBar->Bind(wxEVT_RIBBONBUTTONBAR_CLICKED,
                 [this](wxRibbonButtonBarEvent& e) { OnButtonClick(e.GetId()); });
    // The drop-down part of a button runs the same command as the button itself.
    m_pBar->Bind(wxEVT_RIBBONBUTTONBAR_DROPDOWN_CLICKED,
                 [this](wxRibbonButtonBarEvent& e) { OnButtonClick(e.GetId()); });
    // The quick-access tools were added with the command ids as their tool ids, so the id can be
    // forwarded as it is.
    m_pBar->Bind(wxEVT_RIBBONTOOLBAR_CLICKED, [this](wxRibbonToolBarEvent& e) { OnButtonClick(e.GetId()); });
    m_pBar->Bind(wxEVT_RIBBONBAR_PAGE_CHANGED,
                 [this](wxRibbonBarEvent& e)
                 {
                     // Skipped so that handlers further up also hear of the page change.
                     e.Skip();
                     FitPanelsToCategory();
                 });
    m_pBar->Bind(wxEVT_RIBBONBAR_PAGE_CHANGING,
                 [this](wxRibbonBarEvent& e)
                 {
                     // The first tab acts as a menu button. For it the change is vetoed, so the
                     // current page stays active and the menu opens instead; for the other tabs
                     // the change goes on as usual.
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

// The command runs to its end inside this call. Closing the popups is queued on the bar itself, so
// that it is dropped if the bar is destroyed first.
void CMainRibbon::OnButtonClick(int commandId)
{
    HandleClick([this, commandId] { ForwardClick(commandId); });
    // A command chosen in an unfolded panel's popup closes the popup, which closes by itself only
    // when it loses the focus. Afterwards: the button is not done with its click yet.
    if (m_pBar)
        m_pBar->CallAfter([bar = m_pBar] { bar->HideExpandedPanels(); });
}

// Runs a command while counting how deep the clicks are nested. Retranslate and
// SetTestStateButtons see a depth above 0 and only set their pending flags, because rebuilding now
// would destroy the element that is still handling its mouse event. If a command sets off a second
// one through the ribbon, the depth goes 1, 2, 1, 0, and only the return to 0 queues the pending
// work.
void CMainRibbon::HandleClick(const std::function<void()>& command)
{
    ++m_nClickDepth;
    command();
    --m_nClickDepth;
    // The element goes on with its mouse handling after this returns: the rebuild waits for it.
    if (m_nClickDepth == 0 && (m_bRebuildPending || m_bStateButtonsPending) && m_pBar)
        m_pBar->CallAfter(
            [this]
            {
                // The flags are read again at this later moment, since a rebuild may have happened
                // meanwhile and cleared them. The full rebuild comes first: it places the state
                // buttons as well and clears both flags.
                if (m_bRebuildPending)
                    Retranslate();
                else if (m_bStateButtonsPending)
                    PlaceTestStateButtons();
            });
}

// Sent as a menu command, so the frame's handlers need not know whether a button, a tool or a menu
// item was used. ProcessEvent is synchronous: the command is done when this returns, which the
// depth count in HandleClick relies on.
void CMainRibbon::ForwardClick(int commandId)
{
    wxCommandEvent cmd(wxEVT_MENU, commandId);
    cmd.SetEventObject(m_pBar);
    m_pFrame->GetEventHandler()->ProcessEvent(cmd);
}

// Gives a combo or the gallery the behaviour of a button with that command id. The list holds
// plain pointers, which are good until the pages are cleared; CreatePages empties it before new
// windows are added.
void CMainRibbon::BindCommandWindow(wxWindow* window, int commandId)
{
    // Windows cannot carry the command ids (the toolkit refuses ids of 32767 and more): they take
    // any id, and their events reach the frame under the command's id.
    m_CommandWindows.emplace_back(commandId, window);
    window->Bind(wxEVT_UPDATE_UI,
                 [this, window, commandId](wxUpdateUIEvent&)
                 {
                     // The window's own update event has a meaningless id, so a second one with
                     // the command's id asks the frame. If no handler answers, or the answer says
                     // nothing about enabling, the window stays as it is.
                     wxUpdateUIEvent update(commandId);
                     update.SetEventObject(window);
                     if (m_pFrame->GetEventHandler()->ProcessEvent(update) && update.GetSetEnabled())
                         window->Enable(update.GetEnabled());
                 });
    // Passes on the event's type, number and text. The item's client data is not copied, but the
    // window goes along as the event object, so a handler can ask it. The command runs within
    // HandleClick because a rebuild would destroy this very window.
    auto forward = [this, window, commandId](wxCommandEvent& e)
    {
        wxCommandEvent cmd(e.GetEventType(), commandId);
        cmd.SetEventObject(window);
        cmd.SetInt(e.GetInt());
        cmd.SetString(e.GetString());
        HandleClick([this, &cmd] { m_pFrame->GetEventHandler()->ProcessEvent(cmd); });
    };
    // All three events are bound whatever the window is: a combo sends no gallery event and a
    // gallery no combo event, so the surplus bindings stay idle.
    window->Bind(wxEVT_COMBOBOX, forward);
    window->Bind(wxEVT_TEXT_ENTER, forward);
    window->Bind(wxEVT_RIBBONGALLERY_SELECTED, [this](wxRibbonGalleryEvent&)
                 { HandleClick([this] { ForwardClick(ID_GAL_RIBB_FAVORITES); }); });
}

// Expects a bar without pages, as after its creation or after ClearPages. It is the one place
// where pages are made, so a language change goes through here too.
void CMainRibbon::CreatePages()
{
    // The old pages' windows are gone at this point in a rebuild. The pointers are cleared before
    // the builders run, so that none is left to a destroyed combo or gallery.
    m_CommandWindows.clear();
    m_pZoomCombo = m_pProtocolCombo = m_pReportCombo = m_pFilterCombo = nullptr;
    m_pFavorites = nullptr;
    m_pQuickAccess = nullptr;
    struct tPage
    {
        int nameId;
        // Null for a page without panels.
        void (CMainRibbon::*build)(wxRibbonPage*);
    };
    // The rows must stay in the order of the categories: GetPage, ShowPage and SetActivePage are
    // given a category number as the page index. A row out of place would show one category's tab
    // for another.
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
        // The page adds itself to the bar, which owns it from then on.
        auto* page = new wxRibbonPage(m_pBar, wxID_ANY, name);
        if (const auto build = pages[c].build)
            std::invoke(build, this, page);
    }
    // Once, after the last page: the layout needs all panels and buttons in place.
    m_pBar->Realize();
}

wxBitmap CMainRibbon::PanelPicture(int nameTextId)
{
    const wxBitmap picture = LoadRibbonPicture(RibbonPictureOfPanel(nameTextId), false);
    return picture.IsOk() ? picture : BlankPicture(false);
}

// The text id gives the title and the picture; -1 makes a panel without a title. PanelStyle is
// evaluated before the new panel becomes a child of the page, so a page's first panel does not
// find itself there.
wxRibbonPanel* CMainRibbon::AddPanel(wxRibbonPage* page, int nameTextId)
{
    const wxString name = nameTextId >= 0 ? Text(nameTextId) : wxString();
    return new wxRibbonPanel(page, wxID_ANY, name, PanelPicture(nameTextId), wxDefaultPosition, wxDefaultSize,
                             PanelStyle(page));
}

// The result depends on the order in which a builder adds its panels: the first one added gets the
// style that keeps it open.
long CMainRibbon::PanelStyle(wxRibbonPage* page)
{
    // The page folds its widest panel first, which in French is often its first one, the page's
    // own commands (Analyse, New, Open...): that one stays open while the others fold.
    for (wxWindow* child : page->GetChildren())
        if (dynamic_cast<wxRibbonPanel*>(child))
            return wxRIBBON_PANEL_DEFAULT_STYLE;
    return wxRIBBON_PANEL_DEFAULT_STYLE | wxRIBBON_PANEL_NO_AUTO_MINIMISE;
}

// The bar is a CCommandButtonBar so that its buttons' states can be asked for later. The panel
// owns it.
wxRibbonButtonBar* CMainRibbon::AddButtonBar(wxRibbonPanel* panel, const std::vector<tElement>& elements)
{
    auto* bar = new CCommandButtonBar(panel);
    AddButtons(bar, elements);
    return bar;
}

// Adds after the buttons already there, so it serves both new bars and bars in use. It does not
// lay the bar out: a caller that changes a bar on screen has to call Realize afterwards.
void CMainRibbon::AddButtons(wxRibbonButtonBar* bar, const std::vector<tElement>& elements)
{
    for (const tElement& e : elements)
    {
        const tCommand* command = CMainCommands::Find(e.id);
        // Asserts in a debug build and skips the element in any build, so one missing declaration
        // costs one button and not the whole panel.
        wxCHECK2_MSG(command, continue, "a ribbon button without its command's declaration");
        const bool bSmall = (e.flags & kSmall) != 0;
        // The short label is used when it was asked for and the command has one; otherwise the
        // full label stands.
        const int label =
            (e.flags & kShortLabel) != 0 && command->shortLabel >= 0 ? command->shortLabel : command->label;
        const tRibbonTexts t = GetRibbonElementTexts(m_Db, label, command->tip);
        // The bar shows its help string as the tooltip: the description goes below.
        wxString help = t.tooltip;
        if (!t.description.empty())
            help += "\n" + t.description;
        // A small button gets the small picture in both places, a large one gets a large and a
        // small picture.
        const wxBitmap large = CommandBitmap(e.id, !bSmall);
        const wxBitmap small = CommandBitmap(e.id, false);
        wxRibbonButtonBarButtonBase* item =
            bar->AddButton(e.id, t.label, large, small, wxNullBitmap, wxNullBitmap,
                           command->checked ? wxRIBBON_BUTTON_TOGGLE : wxRIBBON_BUTTON_NORMAL, help);
        // The bar takes ownership of the object and deletes it with the button, so a button that
        // is removed and added again starts with a fresh state.
        bar->SetItemClientObject(item, new CButtonState(t.label, help));
        // Every button keeps one size: the bar's collapsing asserts when a labelled medium button
        // comes out wider than the large one. Panels still fold away when the window is narrow.
        // A small one without a label is medium too: the bar draws no picture in its small size.
        const wxRibbonButtonBarButtonState size =
            bSmall ? wxRIBBON_BUTTONBAR_BUTTON_MEDIUM : wxRIBBON_BUTTONBAR_BUTTON_LARGE;
        bar->SetButtonMinSizeClass(e.id, size);
        bar->SetButtonMaxSizeClass(e.id, size);
    }
}

// The window takes any id and answers to the command through BindCommandWindow. The width is in
// pixels and the height is left to the toolkit.
CMyRibbonComboBox* CMainRibbon::AddCombo(wxRibbonPanel* panel, int commandId, int width, bool bEditable)
{
    auto* combo = new CMyRibbonComboBox(panel, wxID_ANY, wxSize(width, -1), bEditable ? 0 : wxCB_READONLY);
    BindCommandWindow(combo, commandId);
    return combo;
}

// A click on this page's tab is vetoed and opens the pop-up menu, so the elements here repeat the
// commands of that menu.
void CMainRibbon::BuildAppMenu(wxRibbonPage* page)
{
    wxRibbonPanel* menu = AddPanel(page, -1);
    E elements;
    if (m_bSaveShown)
        elements.push_back({ID_BT_RIBB_FILE_SAVE});
    elements.push_back({ID_APP_EXIT});
    AddButtonBar(menu, elements);

    // The bar has no quick-access row: its commands stand as tools beside the menu.
    wxRibbonPanel* quick = AddPanel(page, -1);
    m_pQuickAccess = new wxRibbonToolBar(quick, wxID_ANY);
    for (int id : GetQuickAccessCommands())
    {
        // The tool shows no label: -1 is passed for it, and only the tooltip text is used.
        const tCommand* command = CMainCommands::Find(id);
        const tRibbonTexts t = GetRibbonElementTexts(m_Db, -1, command ? command->tip : -1);
        m_pQuickAccess->AddTool(id, CommandBitmap(id, false), t.tooltip);
    }
    m_pQuickAccess->SetRows(1);
}

namespace
{
// Menu items cannot carry the command ids (the toolkit refuses ids of 32767 and more).
int CommandOfMenuItem(int itemId)
{
    // Gives 0 for any other item, which the menu's handler takes as nothing to do.
    return itemId == wxID_SAVE ? ID_BT_RIBB_FILE_SAVE : itemId == wxID_EXIT ? ID_APP_EXIT : 0;
}
} // namespace

// Both commands must be declared in CMainCommands, since the result of Find is used without a
// test.
void CMainRibbon::FillApplicationMenu(wxMenu& menu) const
{
    if (m_bSaveShown)
        menu.Append(wxID_SAVE, Text(CMainCommands::Find(ID_BT_RIBB_FILE_SAVE)->label));
    menu.Append(wxID_EXIT, Text(CMainCommands::Find(ID_APP_EXIT)->label));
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
    // When set, this function takes the place of the real pop-up. The menu is a local object, so
    // the function must be done with it before it returns.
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
    // The list is made in two parts so that Save, when the program shows it, stands between Open
    // and Close.
    E p0 = {{ID_BT_RIBB_FILE_NEW}, {ID_BT_RIBB_FILE_OPEN}};
    if (m_bSaveShown)
        p0.push_back({ID_BT_RIBB_FILE_SAVE});
    const E rest = {{ID_BT_RIBB_FILE_CLOSE},
                    {ID_BT_RIBB_EXP_RENAME, kSmall},
                    {ID_BT_RIBB_FILE_IMPORT, kSmall},
                    {ID_BT_RIBB_FILE_CLEAN, kSmall},
                    {ID_BT_RIBB_FILE_CHECK, kSmall},
                    {ID_BT_RIBB_TESTS_BATCH},
                    {ID_BT_RIBB_EXP_OPT},
                    {ID_BT_RIBB_IMG_REF, kSmall},
                    {ID_BT_RIBB_USERFIELDS, kSmall}};
    p0.insert(p0.end(), rest.begin(), rest.end());
    AddButtonBar(AddPanel(page, IDS_CAT_EXPERIMENT), p0);
    AddButtonBar(AddPanel(page, IDS_ADD), {{ID_BT_RIBB_EXP_ADD_PROTOCOLE},
                                           {ID_BT_RIBB_EXP_ADD_ANIMAL},
                                           {ID_BT_RIBB_IMPORT_ANIMALS},
                                           {ID_BT_RIBB_EXP_ADD_TEST},
                                           {ID_BT_RIBB_EXP_ADD_MULTIPLE}});
    BuildWorkspacePanel(page, m_bWorkspaceFull[CAT_EXPERIMENT]);
}

void CMainRibbon::BuildVideos(wxRibbonPage* page)
{
    AddButtonBar(AddPanel(page, IDS_VIDEO), {{ID_BT_RIBB_ADD_VIDEO},
                                             {ID_BT_RIBB_ADD_VIDEO_REP},
                                             {ID_BT_RIBB_ADD_VIDEO_REC},
                                             {ID_BT_RIBB_EDIT_VIDEO},
                                             {ID_BT_RIBB_DELETE_VIDEO},
                                             {ID_BT_RIBB_SHOW_VIDEO}});
    AddButtonBar(AddPanel(page, IDS_CAT_VIDEOS), {{ID_BT_RIBB_VIDEOS_COLUMNS}, {ID_BT_RIBB_VIDEOS_EXPORT}});
    BuildWorkspacePanel(page, m_bWorkspaceFull[CAT_VIDEOS]);
}

void CMainRibbon::BuildVideo(wxRibbonPage* page)
{
    // Keep and discard of a finished recording are shown by the video information panel.
    AddButtonBar(AddPanel(page, IDS_VIDEO), {{ID_BT_RIBB_VIDEO_EDIT},
                                             {ID_BT_RIBB_ADD_VIDEO},
                                             {ID_BT_RIBB_ADD_VIDEO_REC},
                                             {ID_BT_RIBB_REC_VIDEO_PROT},
                                             {ID_BT_RIBB_RECORD_VIDEO, kSmall},
                                             {ID_BT_RIBB_STOP_REC_VIDEO}});
    AddButtonBar(AddPanel(page, IDS_NAVIGATION), {{ID_BT_RIBB_VIDEO_PREVIOUS}, {ID_BT_RIBB_VIDEO_NEXT}});
    BuildWorkspacePanel(page, m_bWorkspaceFull[CAT_VIDEO]);
}

void CMainRibbon::BuildAnimals(wxRibbonPage* page)
{
    AddButtonBar(AddPanel(page, IDS_ANIMAL), {{ID_BT_RIBB_ANIMALS_NEW_ANIMAL},
                                              {ID_BT_RIBB_IMPORT_ANIMALS},
                                              {ID_BT_RIBB_ANIMALS_EDIT_ANIMAL},
                                              {ID_BT_RIBB_ANIMALS_DELETE_ANIMAL}});
    AddButtonBar(AddPanel(page, IDS_CAT_ANIMALS), {{ID_BT_RIBB_ANIMALS_COLS}, {ID_BT_RIBB_ANIMALS_EXPORT}});
    AddButtonBar(AddPanel(page, IDS_USER_DEFINED_FIELDS),
                 {{ID_BT_RIBB_ADD_USERFIELD}, {ID_BT_RIBB_MANAGE_FIELDS}});
    BuildWorkspacePanel(page, m_bWorkspaceFull[CAT_ANIMALS]);
}

void CMainRibbon::BuildTests(wxRibbonPage* page)
{
    AddButtonBar(AddPanel(page, IDS_TEST), {{ID_BT_RIBB_TESTS_ADD_TEST},
                                            {ID_BT_RIBB_TESTS_ADD_MULTIPLE},
                                            {ID_BT_RIBB_TESTS_EDIT_TEST},
                                            {ID_BT_RIBB_TESTS_DELETE_TEST},
                                            {ID_BT_RIBB_TESTS_PLANIF, kSmall},
                                            {ID_BT_RIBB_TESTS_EXCLUDE, kSmall},
                                            {ID_BT_RIBB_TESTS_SHOW_TEST}});
    AddButtonBar(AddPanel(page, IDS_CAT_TESTS), {{ID_CHK_RIBB_TESTS_ALL, kSmall},
                                                 {ID_CHK_RIBB_TESTS_PENDING, kSmall},
                                                 {ID_CHK_RIBB_TESTS_ACQUIRED, kSmall},
                                                 {ID_CHK_RIBB_TESTS_ANALYSED, kSmall},
                                                 {ID_CHK_RIBB_TESTS_EXCLUDED, kSmall},
                                                 {ID_BT_RIBB_TESTS_EXPAND, kSmall},
                                                 {ID_BT_RIBB_TESTS_COLLAPSE_ALL, kSmall},
                                                 {ID_BT_RIBB_TESTS_COLLAPSE_TESTS, kSmall},
                                                 {ID_BT_RIBB_TESTS_GROUP_BY},
                                                 {ID_BT_RIBB_TESTS_BATCH},
                                                 {ID_BT_RIBB_TESTS_COLUMNS},
                                                 {ID_BT_RIBB_TESTS_EXPORT}});
    AddButtonBar(AddPanel(page, IDS_USER_DEFINED_FIELDS),
                 {{ID_BT_RIBB_TESTS_ADD_USERFIELD}, {ID_BT_RIBB_MANAGE_FIELDS}});
    BuildWorkspacePanel(page, m_bWorkspaceFull[CAT_TESTS]);
}

void CMainRibbon::BuildTest(wxRibbonPage* page)
{
    // This panel must stay the page's first, with this bar as its first: PlaceTestStateButtons
    // looks for its buttons there. The three commands here are fixed, and the buttons that follow
    // the test's state come after them, also when the page is rebuilt.
    E p0 = {{ID_BT_RIBB_TEST_EDIT}, {ID_BT_RIBB_ADJUST, kSmall}, {ID_BT_RIBB_DETECT, kSmall}};
    const E state = ShownTestStateElements();
    p0.insert(p0.end(), state.begin(), state.end());
    AddButtonBar(AddPanel(page, IDS_CAT_CURRENT_TEST), p0);

    // Tracking: show, then the zoom group under its label, then the exports.
    wxRibbonPanel* tracking = AddPanel(page, IDS_TRACKING);
    // A ribbon panel stretches a single child by itself; with several bars, a text and a combo in
    // it, a sizer has to place them.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(AddButtonBar(tracking, {{ID_BT_RIBB_TEST_SHOW_TRACKING}}), 0, wxEXPAND);
    auto* zoom = new wxBoxSizer(wxVERTICAL);
    zoom->Add(new wxStaticText(tracking, wxID_ANY, "Zoom :"), 0, wxLEFT | wxTOP, 4);
    auto* zoomRow = new wxBoxSizer(wxHORIZONTAL);
    zoomRow->Add(AddButtonBar(tracking, {{ID_BT_RIBB_ZOOM_OUT, kSmall}}), 0, wxALIGN_CENTER_VERTICAL);
    m_pZoomCombo = AddCombo(tracking, ID_CB_RIBB_ZOOM, 100, true);
    // Fitting the picture is entry 0 with the data 0; the zoom steps come after it. It is also the
    // first choice, until Rebuild puts the earlier one back.
    m_pZoomCombo->Append(Text(IDS_ZOOM_FIT), reinterpret_cast<void*>(0));
    FillZoomCombo(*m_pZoomCombo);
    m_pZoomCombo->SetSelection(0);
    zoomRow->Add(m_pZoomCombo, 0, wxALIGN_CENTER_VERTICAL);
    zoomRow->Add(AddButtonBar(tracking, {{ID_BT_RIBB_ZOOM_IN, kSmall}}), 0, wxALIGN_CENTER_VERTICAL);
    zoom->Add(zoomRow, 0, wxTOP, 4);
    row->Add(zoom, 0, wxEXPAND | wxRIGHT, 4);
    row->Add(
        AddButtonBar(tracking, {{ID_BT_RIBB_TEST_EXPORT, kSmall}, {ID_BT_RIBB_TEST_EXPORT_VIDEO, kSmall}}), 0,
        wxEXPAND);
    tracking->SetSizer(row);

    AddButtonBar(AddPanel(page, IDS_CURVES),
                 {{ID_BT_RIBB_TEST_SHOW_CURVES}, {ID_BT_RIBB_TEST_EXPORT_CURVES}});
    AddButtonBar(AddPanel(page, IDS_PANES),
                 {{ID_CHK_RIBB_TEST_SHOW_DISPLAY}, {ID_CHK_RIBB_TEST_SHOW_INFOS_PANEL}});
    BuildWorkspacePanel(page, m_bWorkspaceFull[CAT_TEST]);
}

// The choice between the heat-map panel and the spreadsheet and chart panels is made while the
// page is built, so a change of m_bResultsHeatmap shows after the next rebuild.
void CMainRibbon::BuildResults(wxRibbonPage* page)
{
    // The combo above its buttons, two by two: the panels stay narrow enough not to fold.
    auto comboPanel = [&](int name, int comboId, int width, CMyRibbonComboBox*& combo, const E& buttons)
    {
        auto* panel = new CMyRibbonPanelCombo(page, Text(name), PanelPicture(name), PanelStyle(page));
        // The parameter is a reference to the member, so this line also sets m_pProtocolCombo,
        // m_pReportCombo or m_pFilterCombo.
        combo = AddCombo(panel, comboId, width, false);
        panel->AddElement(combo);
        // One bar for each button lets the panel place the buttons singly. A search for a command
        // in these panels therefore has to visit several bars.
        for (const tElement& button : buttons)
            panel->AddElement(AddButtonBar(panel, {button}));
    };
    comboPanel(IDS_PROTOCOL, ID_CB_RIBB_REPORTS_PROTOCOL, 140, m_pProtocolCombo,
               {{ID_BT_RIBB_REPORTS_EDIT_PROTOCOL, kSmall}});
    comboPanel(IDS_REPORT, ID_CB_RIBB_REPORTS_REPORT, 285, m_pReportCombo,
               {{ID_BT_RIBB_REPORTS_NEW_REPORT, kSmall},
                {ID_BT_RIBB_REPORTS_DELETE_REPORT, kSmall},
                {ID_BT_RIBB_REPORTS_EDIT_REPORT, kSmall},
                {ID_BT_RIBB_REPORTS_COPY_REPORT, kSmall}});
    comboPanel(IDS_FILTER, ID_CB_RIBB_REPORTS_FILTER, 185, m_pFilterCombo,
               {{ID_BT_RIBB_REPORTS_NEW_FILTER, kSmall},
                {ID_BT_RIBB_REPORTS_DELETE_FILTER, kSmall},
                {ID_BT_RIBB_REPORTS_EDIT_FILTER, kSmall},
                {ID_BT_RIBB_REPORTS_COPY_FILTER, kSmall}});
    // Its first item, "no filter", is wider than the combo in French: the toolkit's own measure of
    // the combo holding it, arrow and margins included.
    m_pFilterCombo->Append(Text(IDS_NO_FILTER_ALL_TESTS));
    // Drops the cached measure, which was possibly taken while the combo was empty, so that the
    // next line counts the new item.
    m_pFilterCombo->InvalidateBestSize();
    const int fit = m_pFilterCombo->GetBestSize().x;
    // The item was there for measuring only. The combo must be empty again, or the items restored
    // after a rebuild would follow a doubled first one.
    m_pFilterCombo->Clear();
    // Only ever widens. With the combo at 185, a measure of 210 makes it 210 wide and a measure of
    // 160 leaves it at 185. The minimum size is set too, so that a later layout does not shrink it
    // again.
    if (fit > m_pFilterCombo->GetSize().x)
    {
        m_pFilterCombo->SetMinSize(wxSize(fit, -1));
        m_pFilterCombo->SetSize(wxSize(fit, -1));
    }
    // Pictures have no spreadsheet nor chart: one panel saves them and regroups them.
    if (m_bResultsHeatmap)
        AddButtonBar(AddPanel(page, IDS_HEAT_MAP),
                     {{ID_BT_RIBB_REPORTS_SAVE_HEATMAP}, {ID_BT_RIBB_REPORTS_GROUP_BY}});
    else
    {
        AddButtonBar(AddPanel(page, IDS_SPREADSHEET), {{ID_CHK_RIBB_REPORTS_SHOW_GRID},
                                                       {ID_BT_RIBB_REPORTS_EXPORT_GRID},
                                                       {ID_BT_RIBB_REPORTS_EXPAND, kSmall},
                                                       {ID_BT_RIBB_REPORTS_COLLAPSE_ALL, kSmall},
                                                       {ID_BT_RIBB_REPORTS_COLLAPSE_TESTS, kSmall},
                                                       {ID_BT_RIBB_REPORTS_GROUP_BY}});
        AddButtonBar(AddPanel(page, IDS_CHARTS), {{ID_CHK_RIBB_REPORTS_SHOW_CHART},
                                                  {ID_BT_RIBB_REPORTS_SAVE_CHART},
                                                  {ID_CHK_RIBB_REPORTS_CHART_CURVES, kSmall},
                                                  {ID_CHK_RIBB_REPORTS_CHART_BARS, kSmall},
                                                  {ID_CHK_RIBB_REPORTS_CHART_STACKED, kSmall}});
    }
    wxRibbonPanel* favourites = AddPanel(page, IDS_FAVOURITES);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // Starts empty, also after a rebuild: Rebuild carries over the combos' items but not the
    // gallery's. A step passed to Retranslate can fill it again.
    m_pFavorites = new wxRibbonGallery(favourites, wxID_ANY);
    BindCommandWindow(m_pFavorites, ID_GAL_RIBB_FAVORITES);
    const wxString select = Text(CMainCommands::Find(ID_GAL_RIBB_FAVORITES)->label);
    m_pFavorites->SetLabel(select);
    m_pFavorites->SetToolTip(select);
    row->Add(m_pFavorites, 0, wxEXPAND);
    row->Add(AddButtonBar(favourites, {{ID_BT_RIBB_REPORTS_NEW_FAVORITE, kSmall},
                                       {ID_BT_RIBB_REPORTS_EDIT_FAVORITE, kSmall}}),
             0, wxEXPAND);
    favourites->SetSizer(row);
    BuildWorkspacePanel(page, m_bWorkspaceFull[CAT_RESULTS]);
}

// The Show button comes first and is there in both forms. One button is therefore the short form
// and two or more the long one, which is how UpdateWorkspacePanel tells them apart.
void CMainRibbon::BuildWorkspacePanel(wxRibbonPage* page, bool bFull)
{
    wxRibbonPanel* panel = AddPanel(page, IDS_EXPERIMENT);
    auto* bar = new CCommandButtonBar(panel);
    AddButtons(bar, {{ID_CHK_RIBB_SHOW_WORKSPACE}});
    if (bFull)
        AddButtons(bar, kWorkspaceFilters);
}

// Builds all pages again, for a new language or changed contents, and then runs the given step.
// During a click both wait until the click is over; several calls in one click then share a single
// rebuild, and their steps run in the order of the calls. Without a bar nothing happens and the
// step is dropped.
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
    // Both requests are met by this rebuild, since it also places the state buttons. The flags go
    // down first so that work queued earlier by HandleClick finds nothing left to do.
    m_bRebuildPending = false;
    m_bStateButtonsPending = false;
    Rebuild();
    std::vector<std::function<void()>> after;
    // The steps are moved to a local list before they run: one of them may call Retranslate again,
    // which would otherwise change the list during the loop.
    after.swap(m_AfterRebuild);
    for (const auto& step : after)
        step();
}

// Saves what the user sees, destroys and remakes the pages, then puts it back. Pointers to pages,
// panels or elements taken before this call are no longer valid after it.
void CMainRibbon::Rebuild()
{
    // Read before the pages go, as new pages start out shown.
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
        // The toolkit asserts when client data is read from a combo that has none, hence the
        // question first. The pointers are merely copied; the combo does not own them.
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
    // Only the index is kept. When nothing in the list is selected, the new combo stays on its
    // first entry.
    const int zoom = m_pZoomCombo ? m_pZoomCombo->GetSelection() : 0;

    // Keeps the bar from painting while its pages are missing or half built; Thaw at the end must
    // match it.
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
    // Laid out after the tabs are shown or hidden and before the active page is set, so that the
    // page comes up in its final size.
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
    // Stored even without a bar, so that a later Build starts with the right set of commands.
    m_bSaveShown = bUseTempFile;
    if (!m_pBar)
        return;
    // The application menu, its quick-access tools and the experiment panel change together.
    Retranslate();
}

// Covers categories 2 to 8; the application menu and the home page are left alone. If the active
// page is among those hidden, the home page takes its place before the bar is laid out: with the
// tests page active, closing the experiment leads home.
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

// While something runs, only the tab in use stays beside the application menu: the video category
// for page 7, the current test for any other page. Back in the idle state all of them return.
void CMainRibbon::UpdateRibbonCategories(bool bIdle, int page)
{
    // The home tab serves as the memory of the last state: shown means idle. A repeated call with
    // the same state stops here, so the page given matters only on the change to busy.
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
    // Only tabs come and go, around an analysis: realising every page again took a tenth of a second.
    m_pBar->RealizeTabs();
}

// Changes the panel of the active category and no other; the other categories keep the form noted
// in m_bWorkspaceFull until they are active themselves.
void CMainRibbon::UpdateWorkspacePanel(bool bShown)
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
    // The count guards against adding the filters twice. The long form has 10 buttons, the Show
    // button and 9 filters, so a second call with bShown true changes nothing.
    if (bShown && bar->GetButtonCount() == 1)
    {
        AddButtons(bar, kWorkspaceFilters);
        m_bWorkspaceFull[category] = true;
    }
    else if (!bShown && bar->GetButtonCount() >= 2)
    {
        // Goes backwards because deleting a button shifts the ones after it: from 10 buttons, n
        // runs from 9 down to 0 and the Show button is left.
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
    // The button bar is laid out first, since the ribbon then needs its new size to arrange the
    // panels.
    bar->Realize();
    m_pBar->Realize();
}

CMainRibbon::E CMainRibbon::ShownTestStateElements() const
{
    // In their fixed order, whatever the order asked.
    E shown;
    for (const tElement& e : kTestStateElements)
        if (std::find(m_TestStateButtons.begin(), m_TestStateButtons.end(), e.id) != m_TestStateButtons.end())
            shown.push_back(e);
    return shown;
}

// Takes the wanted set in any order. The ids are sorted into the table's order, unknown ones fall
// out and duplicates merge, so the comparison below sees real changes only: asking for Delete
// analysis and Analyse gives the same list as Analyse and Delete analysis. Before Build the list
// is just kept for the page to come.
void CMainRibbon::SetTestStateButtons(const std::vector<int>& commands)
{
    std::vector<int> kept;
    for (const tElement& e : kTestStateElements)
        if (std::find(commands.begin(), commands.end(), e.id) != commands.end())
            kept.push_back(e.id);
    if (kept == m_TestStateButtons)
        return;
    m_TestStateButtons = kept;
    // The button clicked may be one that goes: the panel changes once its click is done.
    if (m_nClickDepth > 0)
        m_bStateButtonsPending = true;
    else
        PlaceTestStateButtons();
}

// Removes all the state buttons and adds the wanted ones at the end, which leaves the fixed
// buttons in front untouched. The new buttons are enabled and unchecked until the next update
// handlers run.
void CMainRibbon::PlaceTestStateButtons()
{
    m_bStateButtonsPending = false;
    // A rebuild to come places them anyway.
    if (m_bRebuildPending)
        return;
    wxRibbonPage* page = GetPage(CAT_TEST);
    wxRibbonButtonBar* bar = page ? FirstButtonBar(GetPanel(CAT_TEST, 0)) : nullptr;
    if (!bar)
        return;
    // Only this panel changes: building the whole bar again takes a quarter of a second.
    for (size_t n = bar->GetButtonCount(); n-- > 0;)
    {
        // From the last button to the first, so that a deletion does not move those still to be
        // looked at.
        const int id = bar->GetItemId(bar->GetItem(n));
        if (std::any_of(kTestStateElements.begin(), kTestStateElements.end(),
                        [id](const tElement& e) { return e.id == id; }))
            bar->DeleteButton(id);
    }
    AddButtons(bar, ShownTestStateElements());
    // The panel, its page and the bar measure themselves again, as after a build.
    bar->InvalidateBestSize();
    bar->Realize();
    page->Realize();
    page->Refresh();
}

// A category without a page is ignored, as is a call without a bar.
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

// Refuses a hidden or unknown category with false, so the caller can show the page in another way.
// The ribbon sends its page events for a click on a tab, not for SetActivePage, so the panels are
// fitted here directly.
bool CMainRibbon::ActivateCategory(int category)
{
    if (!IsCategoryShown(category))
        return false;
    const bool activated = m_pBar->SetActivePage(static_cast<size_t>(category));
    FitPanelsToCategory();
    return activated;
}

// The home category has no panels, so their area is folded away while it is active. The flag
// records that this was done here and not by the user: if the user folded the panels on another
// page, going home leaves the flag false, and leaving home does not unfold them.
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
    // Reached only after a change: the bar's height is different now and the windows below it must
    // move.
    m_pFrame->Layout();
}

int CMainRibbon::GetActiveCategory() const
{
    return m_pBar ? m_pBar->GetActivePage() : -1;
}

// Null without a bar, and for a category out of range; the other lookups build on this.
wxRibbonPage* CMainRibbon::GetPage(int category) const
{
    if (!m_pBar || category < 0 || category >= static_cast<int>(m_pBar->GetPageCount()))
        return nullptr;
    return m_pBar->GetPage(category);
}

// The reverse of GetPage, by comparing pointers; -1 for null or for a page that is not in the bar.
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

// Counts only the children that are panels, in the order they were added, so index 0 is the first
// AddPanel of the page's builder. A negative or too large index gives null.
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

// A negative category searches all of them from 0 up, and the first match wins. The Add video
// command stands on several pages, for instance, so a caller who means a certain one must name its
// category; 5 searches that page alone.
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

wxWindow* CMainRibbon::FindCommandWindow(int commandId, int category) const
{
    // The page is the grandparent because these windows are made directly in a panel. One placed
    // deeper would be found without a category but not with one.
    for (const auto& [id, window] : m_CommandWindows)
        if (id == commandId && (category < 0 || window->GetGrandParent() == GetPage(category)))
            return window;
    return nullptr;
}

bool CMainRibbon::HasElement(int commandId, int category) const
{
    // Combo boxes and the gallery are windows of their own.
    return FindButtonBar(commandId, category) || FindCommandWindow(commandId, category);
}

// Knows buttons only: a combo, the gallery or a missing command gives an empty text.
wxString CMainRibbon::GetElementLabel(int commandId, int category) const
{
    wxRibbonButtonBar* bar = FindButtonBar(commandId, category);
    const CButtonState* t = bar ? StateOf(bar, commandId) : nullptr;
    return t ? t->m_Label : wxString();
}

wxString CMainRibbon::GetElementHelp(int commandId, int category) const
{
    wxRibbonButtonBar* bar = FindButtonBar(commandId, category);
    const CButtonState* t = bar ? StateOf(bar, commandId) : nullptr;
    return t ? t->m_Help : wxString();
}

// Returns the ids bar by bar in their order. The callback returns false so that the walk goes on
// through all bars of the panel, and combos and the gallery are not in the list.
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

bool CMainRibbon::IsElementEnabled(int commandId, int category) const
{
    if (wxRibbonButtonBar* bar = FindButtonBar(commandId, category))
    {
        const CButtonState* state = StateOf(bar, commandId);
        return state && state->m_bEnabled;
    }
    const wxWindow* window = FindCommandWindow(commandId, category);
    // Asks for the window's own state: IsEnabled would also say no when only a parent is disabled.
    // A command found nowhere counts as disabled.
    return window && window->IsThisEnabled();
}

// False as well for plain buttons, for combos and for commands without an element.
bool CMainRibbon::IsElementChecked(int commandId, int category) const
{
    wxRibbonButtonBar* bar = FindButtonBar(commandId, category);
    const CButtonState* state = bar ? StateOf(bar, commandId) : nullptr;
    return state && state->m_bChecked;
}
