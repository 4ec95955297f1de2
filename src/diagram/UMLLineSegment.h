#pragma once

#include "diagram/UMLEntity.h"

// Line style bits.
enum
{
    STYLE_ARROWHEAD = 1,
    STYLE_FILLED_ARROWHEAD = 2,
    STYLE_CIRCLECROSS = 4,
    STYLE_FILLED_DIAMOND = 8,
    STYLE_DASHED = 16,
    STYLE_INVISIBLE = 32
};

// One straight segment of a link: (left, top) is its start (end 16), (right, bottom) its end
// (end 32). Horizontal when top equals bottom, else vertical.
class CUMLLineSegment : public CUMLEntity
{
public:
    CUMLLineSegment();

    std::unique_ptr<CDiagramEntity> Clone() const override;
    void Copy(const CDiagramEntity& source) override;
    bool Differs(const CDiagramEntity& other) const override;
    bool FromString(const wxString& element) override;
    wxString GetString() const override;
    // Kind 2: the segment's part of the class diagram's HTML page; other kinds give nothing.
    wxString Export(int format) const override;
    // Keeps the segment on its axis.
    void SetRect(double left, double top, double right, double bottom) override;
    void SetRect(const platform::PixelRect& rect) override;
    bool IntersectsRect(platform::PixelRect& rect) const override;
    using CDiagramEntity::HitTest;
    int HitTest(platform::PixelPoint point, const platform::PixelRect& rect) const override;
    platform::PixelPoint GetLinkPoint(int side) const override;
    int GetLinkSideAt(platform::PixelPoint point) const override;

    bool IsHorizontal() const { return GetTop() == GetBottom(); }

    // End codes 16 and 32; others are ignored, or read as empty and 0.
    void SetEndLink(int end, const wxString& name);
    wxString GetEndLink(int end) const;
    void SetEndSide(int end, int side);
    int GetEndSide(int end) const;

    // On the whole chain through the container; alone when the segment is in none.
    void SetLineStyle(int style);
    void AddLineStyle(int style);
    int GetStyle() const { return m_style; }
    void SetStyle(int style) { m_style = style; }

    wxString m_startLabel;
    wxString m_endLabel;
    wxString m_secondaryStartLabel;
    wxString m_secondaryEndLabel;
    int m_offsetStart = 0;
    int m_offsetEnd = 0;

private:
    void SetAxisRect(double left, double top, double right, double bottom, bool integerCompare);

    int m_style = 0;
    wxString m_linkStart;
    wxString m_linkEnd;
    int m_sideStart = 0;
    int m_sideEnd = 0;
};
