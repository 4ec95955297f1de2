/*
 * Paints two text controls, a picture with a transparent key colour and a grid of pictures by
 * hand. Their paint handlers build a device context and pass it to a const Draw, which takes
 * everything it shows from the members. The setters store a value and call Refresh, so the change
 * appears with the next paint; code that writes a public field has to call Refresh itself. Both
 * text controls end in DrawStaticText, while the grid derives painting and clicks from the same
 * column count.
 */
#include "controls/Statics.h"

#include "controls/MyMemDC.h"
#include "controls/StaticText.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dnd.h>
#include <wx/filename.h>
#include <wx/imaglist.h>
#include <wx/log.h>
#include <wx/settings.h>

namespace
{
// Takes exactly one dropped .bmp file, and only one that loads.
class CBitmapDropTarget : public wxFileDropTarget
{
public:
    explicit CBitmapDropTarget(CxStatic* owner) : m_owner(owner) {}
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override
    {
        // The extension is compared without regard to case, so "A.BMP" passes. Returning false
        // reports the drop as refused.
        if (files.size() != 1 || !wxFileName(files[0]).GetExt().IsSameAs("bmp", false))
            return false;
        return m_owner->SetBackgroundPicture(files[0]);
    }

private:
    CxStatic* m_owner;
};

void FillRect(wxDC& dc, const wxRect& rect, const wxColour& colour)
{
    // A transparent pen leaves no outline, so the brush colour reaches the edges of the rectangle.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(rect);
}
} // namespace

CxStatic::CxStatic(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos,
                   const wxSize& size, unsigned style)
    : wxControl(parent, id, pos, size, wxBORDER_NONE), m_strText(text), m_nStyle(style),
      m_clrText(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT)),
      m_clrBack(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE))
{
    // Draw uses this copy and not the window's font, so it has to be valid from the start.
    m_font = GetFont().IsOk() ? GetFont() : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    wxControl::SetLabel(text);
    // With this style the toolkit does not erase the background, so Draw must cover the whole
    // client area, by picture or by colour.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CxStatic::OnPaint, this);
    // The window takes ownership of the drop target and deletes it; the target only keeps a plain
    // pointer back.
    SetDropTarget(new CBitmapDropTarget(this));
}

void CxStatic::SetLogFont(const wxFont& font)
{
    if (!font.IsOk())
        return;
    SetFont(font);
}

bool CxStatic::SetFont(const wxFont& font)
{
    const bool changed = wxControl::SetFont(font);
    // An invalid font still reaches the base class above, but the copy used for drawing stays as
    // it was.
    if (font.IsOk())
        m_font = font;
    Refresh();
    return changed;
}

void CxStatic::SetText(const wxString& text)
{
    // Going through SetLabel keeps m_strText, which is drawn, equal to the label held by the base
    // class.
    SetLabel(text);
}

void CxStatic::SetLabel(const wxString& label)
{
    m_strText = label;
    wxControl::SetLabel(label);
    Refresh();
}

void CxStatic::SetTextColour(const wxColour& colour)
{
    m_clrText = colour;
    Refresh();
}

void CxStatic::SetBkColour(const wxColour& colour)
{
    m_clrBack = colour;
    Refresh();
}

bool CxStatic::SetBackgroundPicture(const wxString& path)
{
    // Silences the toolkit's own error messages until the function returns: a file that cannot be
    // loaded is reported by the result alone.
    wxLogNull quiet;
    wxImage image;
    if (!image.LoadFile(path, wxBITMAP_TYPE_ANY) || !image.IsOk())
        return false;
    m_bmpBack = wxBitmap(image);
    Refresh();
    return true;
}

void CxStatic::Draw(wxDC& dc) const
{
    const wxRect client(GetClientSize());
    if (m_bmpBack.IsOk())
    {
        // Each paint stretches a fresh copy of the stored picture, so repeated resizing does not
        // add up to a loss of quality. Rescale needs a positive width and height, hence the check
        // for an empty client area.
        wxImage stretched = m_bmpBack.ConvertToImage();
        if (client.width > 0 && client.height > 0)
            stretched.Rescale(client.width, client.height, wxIMAGE_QUALITY_BILINEAR);
        dc.DrawBitmap(wxBitmap(stretched), 0, 0);
    }
    else
    {
        FillRect(dc, client, m_clrBack);
    }
    dc.SetFont(m_font);
    dc.SetTextForeground(m_clrText);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // The vertical flags are removed because the rectangle below sets the vertical position, and
    // TEXT_SINGLELINE so that line breaks in the text are kept. XS_CENTERIMAGE is a flag of this
    // class, not one of DrawStaticText's.
    unsigned flags = m_nStyle & ~unsigned(XS_CENTERIMAGE | TEXT_VCENTER | TEXT_BOTTOM | TEXT_SINGLELINE);
    if (m_strText.Contains("\t"))
        flags |= TEXT_EXPANDTABS;
    wxRect rect = client;
    if (m_nStyle & XS_CENTERIMAGE)
    {
        // The block starts where one line of text would be centred.
        const int free = rect.height - dc.GetCharHeight();
        // With a height of 40 and a line height of 16, 24 pixels are free: the top moves down by
        // 12 and the height becomes 28. In a control lower than the line the value is negative and
        // the text starts above the top edge, which centres the overflow.
        rect.y += free / 2;
        rect.height -= free / 2;
    }
    DrawStaticText(dc, m_strText, rect, flags);
}

void CxStatic::OnPaint(wxPaintEvent&)
{
    wxPaintDC paint(this);
    CMyMemDC dc(paint, wxRect(GetClientSize()));
    Draw(dc);
}

CMyStatic::CMyStatic(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos,
                     const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE),
      m_clrBack(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)), m_clrText(*wxBLACK),
      m_nFlags(TEXT_VCENTER | TEXT_SINGLELINE)
{
    SetLabel(text);
    // The wxAutoBufferedPaintDC in the handler below requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT,
         [this](wxPaintEvent&)
         {
             wxAutoBufferedPaintDC dc(this);
             Draw(dc);
         });
}

void CMyStatic::SetLogFont(const wxFont& font)
{
    m_font = font;
    Refresh();
}

void CMyStatic::Draw(wxDC& dc) const
{
    const wxRect client(GetClientSize());
    FillRect(dc, client, m_clrBack);
    // Until SetLogFont has given a valid font, the window's own font is used.
    dc.SetFont(m_font.IsOk() ? m_font : GetFont());
    dc.SetTextForeground(m_clrText);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    DrawStaticText(dc, GetLabel(), client, m_nFlags);
}

CTransparentImage::CTransparentImage(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE)
{
    Bind(wxEVT_PAINT,
         [this](wxPaintEvent& event)
         {
             // With nothing to show, the event goes on to the default handling, and no paint
             // context is created here.
             if (!m_bitmap.IsOk() && !m_icon.IsOk())
             {
                 event.Skip();
                 return;
             }
             wxPaintDC dc(this);
             Draw(dc);
         });
}

void CTransparentImage::SetBitmap(const wxBitmap& bitmap)
{
    m_bitmap = bitmap;
    if (bitmap.IsOk() && GetSize() == wxDefaultSize)
        SetSize(bitmap.GetSize());
    Refresh();
}

void CTransparentImage::SetIcon(const wxIcon& icon)
{
    m_icon = icon;
    Refresh();
}

void CTransparentImage::Draw(wxDC& dc) const
{
    // The icon takes precedence: while a valid one is set, the bitmap is not drawn.
    if (m_icon.IsOk())
    {
        dc.DrawIcon(m_icon, 0, 0);
        return;
    }
    if (!m_bitmap.IsOk())
        return;
    // The owner's bitmap keeps its own mask, if any: the key colour masks a copy.
    wxImage image = m_bitmap.ConvertToImage();
    // Alpha is dropped so that the key colour alone decides which pixels are transparent.
    if (image.HasAlpha())
        image.ClearAlpha();
    image.SetMaskColour(m_clrKey.Red(), m_clrKey.Green(), m_clrKey.Blue());
    dc.DrawBitmap(wxBitmap(image), 0, 0, true);
}

CImgSelector::CImgSelector(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxWindow(parent, id, pos, size, wxBORDER_NONE)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT,
         [this](wxPaintEvent&)
         {
             wxAutoBufferedPaintDC dc(this);
             Draw(dc);
         });
    Bind(wxEVT_LEFT_DOWN, &CImgSelector::OnLeftDown, this);
}

int CImgSelector::GetColumns() const
{
    // A cell is the picture plus 10 pixels on each side: 16-pixel pictures take 36, so a client
    // width of 100 holds 2 columns. The minimum of 1 keeps a narrow window from causing a division
    // by zero in GetCellRect.
    return std::max(1, GetClientSize().x / (m_nCellWidth + 20));
}

wxRect CImgSelector::GetCellRect(int index) const
{
    const int columns = GetColumns();
    const int width = m_nCellWidth + 20;
    const int height = m_nCellHeight + 20;
    // Cells fill row by row. With 2 columns of 36 by 36 pixels, index 5 is column 1 of row 2, at x
    // 36 and y 72.
    return wxRect(index % columns * width, index / columns * height, width, height);
}

int CImgSelector::HitTest(const wxPoint& point) const
{
    // Integer division rounds towards zero, so without this check a point just left of or above
    // the grid would count as in the first column or row.
    if (point.x < 0 || point.y < 0)
        return -1;
    const int column = point.x / (m_nCellWidth + 20);
    // Right of the last whole cell there is no picture, not the next row's first.
    if (column >= GetColumns())
        return -1;
    // The row is rounded down before it is multiplied: for 2 columns of 36-pixel cells, the point
    // (40, 80) gives 2 * 2 + 1 = 5. The last row may be partly filled, so the index is checked
    // against the count.
    const int index = point.y / (m_nCellHeight + 20) * GetColumns() + column;
    return index < m_nCount ? index : -1;
}

void CImgSelector::Draw(wxDC& dc) const
{
    FillRect(dc, wxRect(GetClientSize()), *wxWHITE);
    for (int i = 0; i < m_nCount; ++i)
    {
        const wxRect cell = GetCellRect(i);
        if (i == m_nSelected)
            FillRect(dc, cell, wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
        // The count may exceed the images in the list; such a cell stays empty but can still be
        // selected.
        if (m_pImageList != nullptr && i < m_pImageList->GetImageCount())
            m_pImageList->Draw(i, dc, cell.x + 10, cell.y + 10, wxIMAGELIST_DRAW_TRANSPARENT);
    }
}

void CImgSelector::OnLeftDown(wxMouseEvent& event)
{
    const int index = HitTest(event.GetPosition());
    // A click beside the pictures keeps the current selection.
    if (index < 0)
        return;
    m_nSelected = index;
    Refresh();
}
