/*
 * Draws recent files as rows two text lines high, straight from the stored paths. SetFiles stores
 * the paths and sets the row count; the list then asks for heights and paints row by row.
 * Measuring and drawing share LineHeight, so a change there moves both together. File sizes are
 * looked up on disk at each painting, not kept.
 */
#include "controls/ListBoxRecent.h"

#include "controls/ReportList.h"
#include "core/AppCore.h"

#include "LangIds.h"

#include <wx/artprov.h>
#include <wx/dc.h>
#include <wx/filename.h>
#include <wx/settings.h>

CListBoxRecent::CListBoxRecent(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxVListBox(parent, id, pos, size),
      m_Icon(wxArtProvider::GetBitmap(wxART_NORMAL_FILE, wxART_OTHER, wxSize(32, 32)))
{
}

void CListBoxRecent::SetFiles(const std::vector<wxString>& paths)
{
    m_Files = paths;
    SetItemCount(m_Files.size());
    Refresh();
}

wxString CListBoxRecent::SizeText(const wxString& path)
{
    if (!wxFileName::FileExists(path))
        return wxString();
    const wxULongLong bytes = wxFileName::GetSize(path);
    // A file can exist and still give no size; it is then shown without one, like a missing file.
    if (bytes == wxInvalidSize)
        return wxString();
    return FormatLang(IDS_FILE_SIZE_KB_FMT, bytes.ToDouble() / 1024.0);
}

wxString CListBoxRecent::NameOf(const wxString& path)
{
    return wxFileName(path).GetName();
}

wxString CListBoxRecent::FolderOf(const wxString& path)
{
    // Both separators are accepted: a/b\c.txt gives a/b, and a bare c.txt gives an empty folder.
    const size_t cut = path.find_last_of("/\\");
    return cut == wxString::npos ? wxString() : path.Left(cut);
}

int CListBoxRecent::LineHeight(bool bold) const
{
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    if (bold)
        font.MakeBold();
    int height = 0, descent = 0, leading = 0;
    GetTextExtent("Ag", nullptr, &height, &descent, &leading, &font);
    return int((height + leading) * 1.5);
}

wxCoord CListBoxRecent::OnMeasureItem(size_t) const
{
    // With two line heights of 24 and an icon of 32 pixels the row is max(48, 32) + 4 = 52 pixels;
    // an icon taller than the text sets the height instead.
    return std::max(LineHeight(true) + LineHeight(false), m_Icon.IsOk() ? m_Icon.GetHeight() : 0) + 4;
}

void CListBoxRecent::OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const
{
    PaintRowBackground(dc, rect, IsSelected(n));
}

void CListBoxRecent::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const
{
    if (n >= m_Files.size())
        return;
    const bool selected = IsSelected(n);
    const wxColour text =
        wxSystemSettings::GetColour(selected ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_WINDOWTEXT);
    int x = rect.x + 5;
    if (m_Icon.IsOk())
    {
        dc.DrawBitmap(m_Icon, x, rect.y + (rect.height - m_Icon.GetHeight()) / 2, true);
        x += m_Icon.GetWidth() + 5;
    }
    const int y = rect.y + 4;
    const wxString& path = m_Files[n];
    wxFont regular = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    wxFont bold = regular.Bold();
    dc.SetFont(bold);
    dc.SetTextForeground(text);
    const wxString name = NameOf(path) + " ";
    dc.DrawText(name, x, y);
    // The name, with its trailing space as the gap, must be measured while the bold font is still
    // set, or the size could overlap it.
    const int nameWidth = dc.GetTextExtent(name).x;
    dc.SetFont(regular);
    dc.DrawText(SizeText(path), x + nameWidth, y);
    dc.SetTextForeground(selected ? text : wxColour(0x14, 0x14, 0x14));
    dc.DrawText(FolderOf(path), x, y + LineHeight(true));
}

void CListBoxRecent::SetIcon(const wxBitmap& icon)
{
    if (!icon.IsOk())
        return;
    m_Icon = icon;
    RefreshAll();
}
