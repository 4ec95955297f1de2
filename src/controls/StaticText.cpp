/*
 * Turns a text and its placement flags into a single wxDC::DrawLabel call. The string is rewritten
 * in steps, each working on the result of the one before: tabs, line breaks, shortening, then the
 * "&" marks. The marks come last because the underline index must count characters of the string
 * that is finally drawn.
 */
#include "controls/StaticText.h"

#include <wx/control.h>
#include <wx/dc.h>
#include <wx/tokenzr.h>

void DrawStaticText(wxDC& dc, const wxString& text, const wxRect& rect, unsigned flags)
{
    wxString shown = text;
    if (flags & TEXT_EXPANDTABS)
        shown.Replace("\t", "        ");
    if (flags & TEXT_SINGLELINE)
    {
        // Dropping "\r" before replacing "\n" turns "a\r\nb" into "a b" with one space.
        shown.Replace("\r", "");
        shown.Replace("\n", " ");
    }
    if (flags & (TEXT_END_ELLIPSIS | TEXT_PATH_ELLIPSIS | TEXT_WORD_ELLIPSIS))
    {
        // The path form wins when several ellipsis flags are set; the word form is cut at the end,
        // like the end form.
        const wxEllipsizeMode mode = (flags & TEXT_PATH_ELLIPSIS) ? wxELLIPSIZE_MIDDLE : wxELLIPSIZE_END;
        const int ellipsizeFlags =
            (flags & TEXT_NOPREFIX) ? wxELLIPSIZE_FLAGS_NONE : wxELLIPSIZE_FLAGS_DEFAULT;
        wxString lines;
        wxStringTokenizer tokens(shown, "\n", wxTOKEN_RET_EMPTY_ALL);
        while (tokens.HasMoreTokens())
        {
            if (!lines.empty())
                lines += "\n";
            lines += wxControl::Ellipsize(tokens.GetNextToken(), dc, mode, rect.width, ellipsizeFlags);
        }
        shown = lines;
    }
    int alignment = wxALIGN_LEFT;
    if (flags & TEXT_CENTER)
        alignment = wxALIGN_CENTER_HORIZONTAL;
    else if (flags & TEXT_RIGHT)
        alignment = wxALIGN_RIGHT;
    if (flags & TEXT_VCENTER)
        alignment |= wxALIGN_CENTER_VERTICAL;
    else if (flags & TEXT_BOTTOM)
        alignment |= wxALIGN_BOTTOM;
    else
        alignment |= wxALIGN_TOP;
    int accel = -1;
    if (!(flags & TEXT_NOPREFIX))
    {
        wxString label;
        accel = wxControl::FindAccelIndex(shown, &label);
        shown = label;
    }
    dc.DrawLabel(shown, wxNullBitmap, rect, alignment, accel);
}
