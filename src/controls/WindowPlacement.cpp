/*
 * Stores a top-level window's rectangle and show state in the settings as one binary value and
 * puts them back later. Both functions build the key from the name, so a window needs the same
 * name in both calls. Restoring touches the window only after the value has been read, decoded and
 * checked against the displays.
 */
#include "controls/WindowPlacement.h"

#include "core/Helpers.h"
#include "platform/Settings.h"

#include <wx/display.h>
#include <wx/toplevel.h>

void SaveWindowPlacement(wxTopLevelWindow* window, const wxString& name)
{
    if (!window)
        return;
    tWindowPlacement p;
    const wxRect r = window->GetRect();
    p.showCmd = window->IsMaximized()  ? SW_SHOWMAXIMIZED
                : window->IsIconized() ? SW_SHOWMINIMIZED
                                       : SW_SHOWNORMAL;
    p.left = r.x;
    p.top = r.y;
    p.right = r.x + r.width;
    p.bottom = r.y + r.height;
    platform::SettingsStore::Get().WriteBinary("Dialog/" + name, "Position", p.Encode());
}

bool RestoreWindowPlacement(wxTopLevelWindow* window, const wxString& name)
{
    if (!window)
        return false;
    std::vector<std::uint8_t> bytes;
    if (!platform::SettingsStore::Get().ReadBinary("Dialog/" + name, "Position", bytes))
        return false;
    auto placement = tWindowPlacement::Decode(bytes);
    if (!placement)
        return false;
    const wxSize current = window->GetSize();
    // Growing comes before the corner check, because a larger rectangle can push the bottom-right
    // corner off the displays.
    placement->GrowTo(current.x, current.y);
    const wxPoint topLeft(placement->left, placement->top);
    // The bottom-right corner is the last pixel inside the rectangle.
    const wxPoint bottomRight(placement->right - 1, placement->bottom - 1);
    if (wxDisplay::GetFromPoint(topLeft) == wxNOT_FOUND ||
        wxDisplay::GetFromPoint(bottomRight) == wxNOT_FOUND)
        return false;
    window->SetSize(placement->left, placement->top, placement->right - placement->left,
                    placement->bottom - placement->top);
    // Only the maximised state is acted on; a placement saved minimised comes back as a normal
    // window.
    if (placement->showCmd == SW_SHOWMAXIMIZED)
        window->Maximize();
    return true;
}
