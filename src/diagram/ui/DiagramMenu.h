#pragma once

#include <memory>

class CDiagramEditor;
class CDiagramEntity;
class wxMenu;

// The menus' resource ids in the language database.
inline constexpr int kMenuUmlBackground = 133;
inline constexpr int kMenuObject = 143;
inline constexpr int kMenuObjectOrder = 144;

// The editor's background menu: Cut, Copy, Paste, Paste to position, Group and Ungroup, enabled
// by the selection and the paste buffer each time it is asked for. Made on first use.
class CDiagramMenu
{
public:
    virtual ~CDiagramMenu();
    virtual wxMenu* GetPopupMenu(CDiagramEditor& editor);

protected:
    std::unique_ptr<wxMenu> m_menu;
};

// The UML editor's background menu (menu 133, translated each time it is shown): no Paste to
// position.
class CUMLMenu : public CDiagramMenu
{
public:
    wxMenu* GetPopupMenu(CDiagramEditor& editor) override;
};

// The toolkit's menus take item ids below 0x7FFF: the edit commands (57634 and up) travel under
// ids of their own, and come back through CommandOfMenuItem.
int MenuItemOfCommand(int command);
int CommandOfMenuItem(int item);

// Which popup menu an object opens: the z-order menu for lines and terminals, else the full one.
int ObjectMenuId(const CDiagramEntity& object);
// Menu 143 (Cut, Copy, Duplicate, Up, Down, To front, To back, Properties) or 144 (the four
// z-order commands), translated.
std::unique_ptr<wxMenu> CreateObjectMenu(int menuId);
