#pragma once

#include "core/Helpers.h"
#include "diagram/DiagramEntity.h"

// Link side codes: the middle of a node's side, or an end of a segment.
enum
{
    LINK_LEFT = 1,
    LINK_RIGHT = 2,
    LINK_TOP = 4,
    LINK_BOTTOM = 8,
    LINK_START = 16,
    LINK_END = 32
};

// A side of a node, as opposed to an end of a segment.
constexpr bool IsNodeSide(int side)
{
    return side == LINK_LEFT || side == LINK_RIGHT || side == LINK_TOP || side == LINK_BOTTOM;
}

// The next name of the process-wide counter ("%i"), which then advances.
wxString GenerateObjectName();
// Moves the counter past a decimal name read from a text, so that new names never meet it.
void ReserveObjectName(const wxString& name);

// A new object of the class made equal to the source with its Copy.
template <class T> std::unique_ptr<CDiagramEntity> CloneAs(const T& source)
{
    auto clone = std::make_unique<T>();
    clone->Copy(source);
    return clone;
}
// The same, then copyOwn(clone) gives it the fields of its kind that Copy leaves.
template <class T, class CopyOwn>
std::unique_ptr<CDiagramEntity> CloneAs(const T& source, const CopyOwn& copyOwn)
{
    auto clone = std::make_unique<T>();
    clone->Copy(source);
    copyOwn(*clone);
    return clone;
}

// The base of the objects of the flow and class diagrams. Every construction takes a fresh name.
class CUMLEntity : public CDiagramEntity
{
public:
    CUMLEntity();

    std::unique_ptr<CDiagramEntity> Clone() const override;
    void Copy(const CDiagramEntity& source) override;
    bool Differs(const CDiagramEntity& other) const override;
    bool FromString(const wxString& element) override;
    wxString GetString() const override;
    using CDiagramEntity::SetRect;
    void SetRect(double left, double top, double right, double bottom) override;

    virtual platform::PixelPoint GetLinkPoint(int side) const;
    virtual int GetLinkSideAt(platform::PixelPoint point) const;
    virtual platform::PixelRect GetLinkPointRect(int side) const;
    virtual void UpdateSizeLimits() {}

    // The flow of events and actions; nothing here.
    virtual int GetPrecedingId() const { return -1; }
    virtual void SetPrecedingId(int) {}
    virtual int GetFlowId() const { return -1; }
    virtual void SetFlowId(int) {}
    virtual bool IsFlowEvent() const { return false; }
    virtual bool IsFlowAction() const { return false; }

    wxString GetPackage() const { return m_package; }
    void SetPackage(const wxString& package) { m_package = package; }
    wxString GetFont() const { return m_font; }
    void SetFont(const wxString& font) { m_font = font; }
    COLORREF GetBkColor() const { return m_fillColor; }
    void SetBkColor(COLORREF color) { m_fillColor = color; }
    tDiagramSize GetKindSize() const { return m_kindSize; }
    void SetKindSize(tDiagramSize size) { m_kindSize = size; }
    unsigned GetDisplayOptions() const { return m_displayOptions; }
    void SetDisplayOptions(unsigned options) { m_displayOptions = options; }
    wxString GetStereotype() const { return m_stereotype; }
    void SetStereotype(const wxString& stereotype) { m_stereotype = stereotype; }
    wxString GetOldId() const { return m_copiedFrom; }
    void SetOldId(const wxString& name) { m_copiedFrom = name; }

protected:
    // The common head of a node element, then the rest of its fields; false when refused.
    bool ReadHead(const wxString& element, wxString& rest);

private:
    wxString m_package;
    wxString m_font = "Arial";
    COLORREF m_fillColor = 0xFFFFFF;
    tDiagramSize m_kindSize;
    unsigned m_displayOptions = 0;
    wxString m_stereotype;
    // The name of the object this one was copied from, until the links are moved over to it.
    wxString m_copiedFrom;
};

// Whether other differs from node: in what CUMLEntity compares, in its kind, or where sameOwn,
// given other as node's kind, finds the kind's own fields different.
template <class T, class SameOwn>
bool DiffersAs(const T& node, const CDiagramEntity& other, const SameOwn& sameOwn)
{
    if (node.CUMLEntity::Differs(other))
        return true;
    const auto* same = dynamic_cast<const T*>(&other);
    return same == nullptr || !sameOwn(*same);
}

// Stands for the objects of other packages: cannot be selected, hit or linked.
class CUMLEntityDummy : public CUMLEntity
{
public:
    CUMLEntityDummy();

    std::unique_ptr<CDiagramEntity> Clone() const override;
    void Select(bool) override {}
    bool IsSelected() const override { return false; }
    bool IntersectsRect(platform::PixelRect&) const override { return false; }
    using CDiagramEntity::HitTest;
    int HitTest(platform::PixelPoint, const platform::PixelRect&) const override { return DEHT_NONE; }
    int GetLinkSideAt(platform::PixelPoint) const override { return 0; }
};
