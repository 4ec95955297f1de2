#pragma once

#include <wx/textctrl.h>

// The toolkit draws a text of many lines against its box's left edge, where one-line edits keep a
// few pixels: the same room is given to the text written after this, as an indent of its lines.
inline void GiveTextRoom(wxTextCtrl& text)
{
    wxTextAttr room;
    // Tenths of a millimetre: about four pixels.
    room.SetLeftIndent(10);
    text.SetDefaultStyle(room);
}
