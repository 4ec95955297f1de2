#pragma once

#include "diagram/UMLEntityContainer.h"
#include "diagram/ui/DiagramEditor.h"

class CUMLLineSegment;

// The editor of flow and class diagrams: links drawn with the mouse from a node's side, with a
// bend at every release in empty space, until they end on a side that fits their axis; linked
// segments kept on their axes and attached while nodes move; hops where lines cross. Its own
// container (undo depth 10) unless one is given. UI thread only.
class CUMLEditor : public CDiagramEditor
{
public:
    CUMLEditor();

    bool Create(long style, const wxRect& rect, wxWindow* parent,
                CDiagramEntityContainer* container = nullptr) override;
    CUMLEntityContainer* GetUMLContainer() const;

    void DrawObjects(platform::Canvas& canvas, double zoom) override;
    void StartDrawingObject(std::unique_ptr<CDiagramEntity> object) override;
    void SelectAll() override;
    void OnSetCursor(wxSetCursorEvent& event) override;
    void OnLButtonDown(wxMouseEvent& event) override;
    void OnLButtonUp(wxMouseEvent& event) override;
    void OnRButtonUp(wxMouseEvent& event) override;
    void OnRButtonDown(wxMouseEvent& event) override;
    void OnMouseMove(wxMouseEvent& event) override;
    void OnKeyDown(wxKeyEvent& event) override;
    void OnObjectCommand(int id) override;

    bool IsDrawingLink() const { return m_drawingLink; }
    // Several objects but not all selected, with a line that is not wholly in the selection:
    // moving them would tear the line, so moves are refused.
    bool IsSplitSelection() const;
    // The cursor chosen by the last press, release or move (136 no link here, 137 a link can
    // attach here, 138 leave the package); none when the base cursor applies.
    int GetCursorInUse() const { return m_cursorInUseId; }

protected:
    void ForgetGesture() override;

private:
    CUMLEntity* LinkableObjectAt(platform::PixelPoint point, const CDiagramEntity* except, bool horizontal,
                                 bool anySide, int& side) const;
    // Offset of a point along a node's side, snapped to the grid when snapping is on.
    int LinkOffset(const CUMLEntity& node, int side, platform::PixelPoint point) const;
    void RaiseMinimumFor(CUMLEntity& node, int side, int offset);
    void ChooseCursor(wxPoint client);
    void DrawHops(platform::Canvas& canvas, double zoom);
    bool Holds(const CDiagramEntity* object) const;
    bool InCurrentPackage(const CDiagramEntity* object) const;
    // A single selected segment linked at both ends keeps its extent along its axis.
    CUMLLineSegment* RememberLinkedSegment(platform::PixelRect& rect) const;
    void KeepAxisAndLinks(CUMLLineSegment* remembered, const platform::PixelRect& rect);
    void CancelLink();

    bool m_drawingLink = false;
    wxCursor m_cursorNoLink;
    wxCursor m_cursorLink;
    wxCursor m_cursorPackage;
    int m_cursorInUseId = 0;
};
