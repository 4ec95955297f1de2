/*
 * Shows zone objects as rows of a report list and derives each cell from the zone whose pointer
 * the row carries. AppendZoneRow stores that pointer and hands over to UpdateRow, which takes the
 * texts from GetCellText and the style picture from SampleImage. Area cells also depend on
 * m_nRulerLength and on the ruler's row through GetRulerScale, so a change to either leaves the
 * other rows' areas stale until UpdateAllRows runs. The list borrows the zones and never deletes
 * them, so they must outlive their rows.
 */
#include "zones/ui/DrawObjListCtrl.h"

#include "core/AppCore.h"
#include "platform/ui/GcCanvas.h"
#include "zones/DrawObj.h"

#include "LangIds.h"

#include <wx/dcmemory.h>

#include <cmath>
#include <cstdint>

namespace
{

constexpr int kSampleWidth = 16;
constexpr int kSampleHeight = 14;
constexpr int kIndent = 10;

} // namespace

CDrawObjListCtrl::CDrawObjListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxListCtrl(parent, id, pos, size,
                 wxLC_REPORT | wxLC_HRULES | wxLC_VRULES | wxLC_EDIT_LABELS | wxBORDER_THEME),
      m_Samples(kSampleWidth, kSampleHeight, true)
{
    // SetImageList leaves the ownership with the caller, unlike AssignImageList, so the image list
    // can be a plain member.
    SetImageList(&m_Samples, wxIMAGE_LIST_SMALL);
}

void CDrawObjListCtrl::InsertZoneColumns(const wxString& areaLabel)
{
    DeleteAllColumns();
    InsertColumn(kColName, LangString(IDS_NAME), wxLIST_FORMAT_LEFT, FromDIP(114));
    InsertColumn(kColSample, wxString(), wxLIST_FORMAT_CENTRE, FromDIP(kSampleWidth + 8));
    InsertColumn(kColPosition, LangString(IDS_POSITION), wxLIST_FORMAT_CENTRE, FromDIP(80));
    InsertColumn(kColDimension, LangString(IDS_DIMENSION), wxLIST_FORMAT_CENTRE, FromDIP(90));
    InsertColumn(kColArea, FormatLang(IDS_AREA_UNIT_FMT, areaLabel), wxLIST_FORMAT_CENTRE, FromDIP(110));
}

long CDrawObjListCtrl::AppendZoneRow(const wxString& text, CDrawObj* zone)
{
    const long row = InsertItem(GetItemCount(), text, -1);
    // The pointer has to be stored before UpdateRow, which reads it back through GetRowZone.
    SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(zone));
    UpdateRow(row);
    return row;
}

// Null means either a row out of range or a row without a zone; callers that care must check the
// range themselves.
CDrawObj* CDrawObjListCtrl::GetRowZone(long row) const
{
    if (row < 0 || row >= GetItemCount())
        return nullptr;
    return reinterpret_cast<CDrawObj*>(GetItemData(row));
}

double CDrawObjListCtrl::GetRulerScale(bool squared) const
{
    if (m_nRulerLength < 1)
        return 0;
    // The ruler by its flag: the page keeps it last, a damaged list might not.
    for (long row = 0; row < GetItemCount(); ++row)
    {
        const CDrawObj* zone = GetRowZone(row);
        if (zone == nullptr || !zone->IsRuler())
            continue;
        const std::int64_t dx = zone->m_Position.right - zone->m_Position.left;
        const std::int64_t dy = zone->m_Position.bottom - zone->m_Position.top;
        const double length = std::sqrt(static_cast<double>(dx * dx + dy * dy));
        if (length <= 0)
            return 0;
        // A ruler spanning 300 by 400 pixels is 500 long; with a ruler length of 1000 mm the scale
        // is 2 mm per pixel, or 4 when squared.
        const double scale = m_nRulerLength / length;
        return squared ? scale * scale : scale;
    }
    return 0;
}

wxString CDrawObjListCtrl::GetCellText(long row, int column) const
{
    CDrawObj* zone = GetRowZone(row);
    // Answered before the null test, so a row without a zone still gives its name. The text
    // includes the indent added by UpdateRow.
    if (column == kColName)
        return GetItemText(row, kColName);
    if (zone == nullptr)
        return column == kColSample ? wxString() : LangString(IDS_UNDEFINED);
    if (zone->IsChoiceZone())
        return wxString();
    CRect r;
    zone->GetNormalizedRect(r);
    switch (column)
    {
    case kColPosition:
        return wxString::Format("%d * %d", r.left, r.top);
    case kColDimension:
        return wxString::Format("%d * %d", r.Width(), r.Height());
    case kColArea:
        // Areas grow with the square of the scale: at 2 mm per pixel, 100 square pixels become 400
        // square millimetres.
        if (m_nRulerLength >= 1 && !zone->IsRuler())
            return AppCore().m_Settings.FormatArea(zone->GetArea() * GetRulerScale(true), false);
        return wxString();
    default:
        return wxString();
    }
}

int CDrawObjListCtrl::SampleImage(long row, CDrawObj* zone)
{
    wxBitmap bitmap(kSampleWidth, kSampleHeight, 32);
    bitmap.UseAlpha();
    {
        // The inner scope ends the canvas and then the DC, which releases the bitmap before the
        // image list reads it.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(GetBackgroundColour()));
        dc.Clear();
        platform::GcCanvas canvas(dc);
        // One pixel in from the left and the bottom of the cell.
        zone->DrawSample(canvas, CRect{1, 1, kSampleWidth - 1, kSampleHeight - 1});
    }
    // A row drawn again keeps its image slot.
    wxListItem item;
    item.SetId(row);
    item.SetColumn(kColSample);
    item.SetMask(wxLIST_MASK_IMAGE);
    // The upper bound matters after UpdateAllRows: the image list is empty while rows still hold
    // their old numbers, so row 0 with old image 0 gets a new image instead of replacing a missing
    // one.
    if (GetItem(item) && item.GetImage() >= 0 && item.GetImage() < m_Samples.GetImageCount())
    {
        m_Samples.Replace(item.GetImage(), bitmap);
        return item.GetImage();
    }
    return m_Samples.Add(bitmap);
}

void CDrawObjListCtrl::UpdateRow(long row)
{
    if (row < 0 || row >= GetItemCount())
        return;
    CDrawObj* zone = GetRowZone(row);
    // The rows between the arena and the ruler are indented.
    wxString name = GetItemText(row, kColName).Strip(wxString::leading);
    const bool indented = row > 0 && !(zone != nullptr && zone->IsRuler());
    if (indented)
    {
        const int space = std::max(1, GetTextExtent(" ").x);
        // The count is rounded up: an indent of 10 pixels with 3-pixel spaces gives (10 + 3 - 1) /
        // 3 = 4 spaces. Leading spaces were stripped above, so repeated updates do not push the
        // name further right.
        name.Prepend(wxString(' ', static_cast<size_t>((FromDIP(kIndent) + space - 1) / space)));
    }
    SetItem(row, kColName, name, -1);
    const bool sample = zone != nullptr && !zone->IsChoiceZone();
    SetItem(row, kColSample, wxString(), sample ? SampleImage(row, zone) : -1);
    for (int column = kColPosition; column <= kColArea; ++column)
        SetItem(row, column, GetCellText(row, column));
}

void CDrawObjListCtrl::UpdateAllRows()
{
    // Samples are drawn again: the old ones go with the rows' images.
    m_Samples.RemoveAll();
    for (long row = 0; row < GetItemCount(); ++row)
        UpdateRow(row);
}
