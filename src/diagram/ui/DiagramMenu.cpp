/*
 * Builds the popup menus for the editor's background and for single objects, and converts between
 * command ids and toolkit item ids. A background menu is built once, kept in m_menu and given
 * fresh enable states from the selection count and the paste buffer at each request; an object
 * menu is built anew for each call and belongs to the caller. Items are added through Append,
 * which turns the command into an item id, so code that handles a chosen item must turn the id
 * back with CommandOfMenuItem.
 */
#include "diagram/ui/DiagramMenu.h"

#include "core/AppCore.h"
#include "core/Localisation.h"
#include "diagram/UMLEntityStartStop.h"
#include "diagram/UMLLineSegment.h"
#include "diagram/ui/DiagramEditor.h"

#include "LangIds.h"

#include <wx/menu.h>

namespace
{
constexpr int kFirstEditCommand = ID_DIAGRAM_COPY;
constexpr int kLastEditCommand = ID_DIAGRAM_PASTE_POSITION;
// The block starts right above the toolkit's own stock ids, so a remapped command can't collide
// with one of them.
constexpr int kFirstEditItem = wxID_HIGHEST + 1;

void Append(wxMenu& menu, int command, const wxString& text)
{
    menu.Append(MenuItemOfCommand(command), text);
}

void Enable(wxMenu& menu, int command, bool enable)
{
    // A command without an item in this menu is passed over.
    if (wxMenuItem* item = menu.FindItem(MenuItemOfCommand(command)))
        item->Enable(enable);
}

// Each item's text from the Menu table by its command.
void Translate(wxMenu& menu, int menuId)
{
    for (wxMenuItem* item : menu.GetMenuItems())
        if (!item->IsSeparator())
        {
            wxString text;
            // The table is keyed by command, so the item id is mapped back first. When the lookup
            // yields no text, the item keeps its current label.
            GetLangMenuString(AppCore().m_LangDb, text, menuId, CommandOfMenuItem(item->GetId()));
            if (!text.empty())
                item->SetItemLabel(text);
        }
}

bool PasteAvailable(CDiagramEditor& editor)
{
    CDiagramEntityContainer* container = editor.GetDiagramEntityContainer();
    return container != nullptr && container->ObjectsInPaste() > 0;
}
} // namespace

int MenuItemOfCommand(int command)
{
    // The offset within the range is kept: ID_DIAGRAM_COPY becomes wxID_HIGHEST + 1, the command
    // after it wxID_HIGHEST + 2. Ids outside the range pass unchanged.
    if (command >= kFirstEditCommand && command <= kLastEditCommand)
        return kFirstEditItem + command - kFirstEditCommand;
    return command;
}

int CommandOfMenuItem(int item)
{
    // Must cover exactly the block that MenuItemOfCommand fills, or a command would not survive
    // the round trip.
    if (item >= kFirstEditItem && item <= kFirstEditItem + kLastEditCommand - kFirstEditCommand)
        return item - kFirstEditItem + kFirstEditCommand;
    return item;
}

CDiagramMenu::~CDiagramMenu() = default;

wxMenu* CDiagramMenu::GetPopupMenu(CDiagramEditor& editor)
{
    if (m_menu == nullptr)
    {
        m_menu = std::make_unique<wxMenu>();
        Append(*m_menu, ID_DIAGRAM_CUT, LangString(IDS_DIAGRAM_CUT));
        Append(*m_menu, ID_DIAGRAM_COPY, LangString(IDS_DIAGRAM_COPY));
        Append(*m_menu, ID_DIAGRAM_PASTE, LangString(IDS_DIAGRAM_PASTE));
        Append(*m_menu, ID_DIAGRAM_PASTE_POSITION, LangString(IDS_DIAGRAM_PASTE_POSITION));
        m_menu->AppendSeparator();
        Append(*m_menu, ID_DIAGRAM_GROUP, LangString(IDS_DIAGRAM_GROUP));
        Append(*m_menu, ID_DIAGRAM_UNGROUP, LangString(IDS_DIAGRAM_UNGROUP));
    }
    const int selected = editor.GetSelectCount();
    const bool paste = PasteAvailable(editor);
    Enable(*m_menu, ID_DIAGRAM_CUT, selected > 0);
    Enable(*m_menu, ID_DIAGRAM_COPY, selected > 0);
    Enable(*m_menu, ID_DIAGRAM_PASTE, paste);
    Enable(*m_menu, ID_DIAGRAM_PASTE_POSITION, paste);
    Enable(*m_menu, ID_DIAGRAM_GROUP, selected > 1);
    Enable(*m_menu, ID_DIAGRAM_UNGROUP, selected > 1);
    // The menu stays owned by this object: the caller must not delete it or keep it longer than
    // this object lives.
    return m_menu.get();
}

wxMenu* CUMLMenu::GetPopupMenu(CDiagramEditor& editor)
{
    if (m_menu == nullptr)
    {
        m_menu = std::make_unique<wxMenu>();
        Append(*m_menu, ID_DIAGRAM_CUT, "Cut");
        Append(*m_menu, ID_DIAGRAM_COPY, "Copy");
        Append(*m_menu, ID_DIAGRAM_PASTE, "Paste");
        m_menu->AppendSeparator();
        Append(*m_menu, ID_DIAGRAM_GROUP, "Group");
        Append(*m_menu, ID_DIAGRAM_UNGROUP, "Ungroup");
    }
    // The English labels set above are the fallback for items the table has no text for.
    Translate(*m_menu, kMenuUmlBackground);
    const int selected = editor.GetSelectCount();
    Enable(*m_menu, ID_DIAGRAM_CUT, selected > 0);
    Enable(*m_menu, ID_DIAGRAM_COPY, selected > 0);
    Enable(*m_menu, ID_DIAGRAM_PASTE, PasteAvailable(editor));
    Enable(*m_menu, ID_DIAGRAM_GROUP, selected > 1);
    Enable(*m_menu, ID_DIAGRAM_UNGROUP, selected > 1);
    return m_menu.get();
}

int ObjectMenuId(const CDiagramEntity& object)
{
    if (dynamic_cast<const CUMLLineSegment*>(&object) != nullptr ||
        dynamic_cast<const CUMLEntityStartStop*>(&object) != nullptr)
        return kMenuObjectOrder;
    return kMenuObject;
}

std::unique_ptr<wxMenu> CreateObjectMenu(int menuId)
{
    auto menu = std::make_unique<wxMenu>();
    // Any other id gives just the four z-order commands.
    if (menuId == kMenuObject)
    {
        Append(*menu, CMD_CUT, "Cut");
        Append(*menu, CMD_COPY, "Copy");
        Append(*menu, CMD_DUPLICATE, "Duplicate");
        menu->AppendSeparator();
    }
    Append(*menu, CMD_UP, "Up");
    Append(*menu, CMD_DOWN, "Down");
    Append(*menu, CMD_FRONT, "To front");
    Append(*menu, CMD_BOTTOM, "To back");
    if (menuId == kMenuObject)
    {
        menu->AppendSeparator();
        Append(*menu, CMD_PROPERTIES, "Properties");
    }
    Translate(*menu, menuId);
    return menu;
}
