#pragma once

// The list of the zones page: one row per zone object of a protocol (the arena first, the ruler
// last) with a sample of its style, its position and size in pixels and its area in the area unit.
// It holds the ruler length typed on the page and turns it into the image scale.

#include <wx/imaglist.h>
#include <wx/listctrl.h>

class CDrawObj;

class CDrawObjListCtrl : public wxListCtrl
{
public:
    enum
    {
        kColName = 0,
        kColSample = 1,
        kColPosition = 2,
        kColDimension = 3,
        kColArea = 4
    };

    CDrawObjListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize);

    // The five columns; the area column's title names areaLabel.
    void InsertZoneColumns(const wxString& areaLabel);
    // A row holding its zone (none for the arena row of a protocol without arena), at the end.
    long AppendZoneRow(const wxString& text, CDrawObj* zone);
    CDrawObj* GetRowZone(long row) const;
    // Rewrites the cells and the sample of one row, or of every row.
    void UpdateRow(long row);
    void UpdateAllRows();
    // What a cell shows; empty for a cell drawn as a sample.
    wxString GetCellText(long row, int column) const;

    // Millimetres per image pixel by the ruler's row, squared on request; 0 without a ruler row,
    // with a ruler of no length or without a ruler length.
    double GetRulerScale(bool squared) const;

    // Ruler length in millimetres; -1 until the page sets it.
    int m_nRulerLength = -1;

private:
    int SampleImage(long row, CDrawObj* zone);

    wxImageList m_Samples;
};
