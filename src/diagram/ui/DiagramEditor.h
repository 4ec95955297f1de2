#pragma once

#include "diagram/DiagramEntityContainer.h"
#include "platform/Canvas.h"

#include <functional>
#include <wx/timer.h>
#include <wx/window.h>

#include <array>
#include <memory>
#include <vector>

class CDiagramMenu;
class wxMenu;

// Posted to the parent, without parameters, after the diagram changed.
inline constexpr int kMsgDiagramChanged = 0x8138;

// Interaction modes of the editor.
enum
{
    MODE_NONE = 0,
    MODE_RUBBERBANDING = 1,
    MODE_MOVING = 2,
    MODE_RESIZING = 3,
    MODE_DRAWING = 4,
    MODE_BGRESIZING = 5
};

// Which keys the editor handles; all by default, none at 0.
enum
{
    KEY_ARROW = 1,
    KEY_PGUPDOWN = 4,
    KEY_DELETE = 8,
    KEY_ESCAPE = 16,
    KEY_INSERT = 32,
    KEY_PLUSMINUS = 64,
    KEY_CTRL = 128,
    KEY_ALL = 0xFFFFFFFF
};

// Commands of the background menus.
enum
{
    ID_DIAGRAM_CUT = 57635,
    ID_DIAGRAM_COPY = 57634,
    ID_DIAGRAM_PASTE = 57637,
    ID_DIAGRAM_GROUP = 57645,
    ID_DIAGRAM_UNGROUP = 57646,
    ID_DIAGRAM_PASTE_POSITION = 57647
};

// The window that shows and edits one diagram container on a paper, with grid, margins, zoom,
// scroll bars, panning with the middle button, the mouse and key interaction, undo and the
// menus. Painting is double-buffered through a memory bitmap and platform::Canvas. Every handler
// goes through a virtual operation, so that derived editors override them one by one. The
// parent gets kMsgDiagramChanged after changes. UI thread only.
class CDiagramEditor : public wxWindow
{
public:
    CDiagramEditor();
    ~CDiagramEditor() override;

    // Works on the container given (not owned) or on an own one; the paper takes the size of the
    // rectangle when it has none and the window none either.
    virtual bool Create(long style, const wxRect& rect, wxWindow* parent,
                        CDiagramEntityContainer* container = nullptr);

    virtual void ResetState();
    // Into the memory context; rect is the zoomed paper (0, 0, width + 1, height + 1).
    virtual void Draw(platform::Canvas& canvas, const platform::PixelRect& rect);
    virtual void Print(platform::Canvas& canvas, const platform::PixelRect& rect, double zoom);
    virtual void EraseBackground(platform::Canvas& canvas, const platform::PixelRect& rect);
    virtual void DrawBackground(platform::Canvas& canvas, const platform::PixelRect& rect, double zoom);
    virtual void DrawGrid(platform::Canvas& canvas, const platform::PixelRect& rect, double zoom);
    virtual void DrawMargins(platform::Canvas& canvas, const platform::PixelRect& rect, double zoom);
    virtual void DrawObjects(platform::Canvas& canvas, double zoom);
    virtual void DrawPaperMarkers(platform::Canvas& canvas);
    virtual void DrawPanningMarker(platform::Canvas& canvas);

    virtual void SetZoom(double zoom);
    double GetZoom() const { return m_zoom; }
    void SetZoomFactor(double step) { m_zoomStep = step; }
    double GetZoomFactor() const { return m_zoomStep; }
    void SetZoomMax(double zoom) { m_zoomMax = zoom; }
    double GetZoomMax() const { return m_zoomMax; }
    // Never below kMinimumZoom: paper points are client points divided by the zoom.
    void SetZoomMin(double zoom);
    double GetZoomMin() const { return m_zoomMin; }
    static constexpr double kMinimumZoom = 0.01;

    virtual void AddObject(std::unique_ptr<CDiagramEntity> object);
    virtual void SetObjectRect(CDiagramEntity* object, const platform::PixelRect& rect);
    virtual void SelectObject(CDiagramEntity* object, bool selected);
    // Arms the insertion of clones of the template (owned from now on); none disarms it.
    virtual void StartDrawingObject(std::unique_ptr<CDiagramEntity> object);
    bool IsDrawing() const { return m_drawing; }
    virtual void Clear();
    virtual void SelectAll();
    virtual void UnselectAll();
    virtual void DeleteAllSelected();
    // On the last selected object: its left, right, top or bottom edge, or its size.
    enum class eAlign
    {
        Left,
        Right,
        Top,
        Bottom,
        Size
    };
    virtual void AlignSelected(eAlign align);
    virtual void Cut();
    virtual void Copy();
    virtual void Paste();
    virtual void Undo();
    virtual void Redo();
    virtual void PasteToPosition(platform::PixelPoint point);
    virtual void OnEditGroup();
    virtual void OnEditUngroup();
    virtual int PaperHitTest(platform::PixelPoint point) const;
    virtual platform::PixelRect GetPaperMarkerRect(int handle) const;
    virtual wxCursor GetCursorForPoint();
    virtual wxCursor GetPaperCursor(int handle) const;
    // The paper element, then one element per object; the diagram is then unmodified.
    virtual void Save(std::vector<wxString>& lines);
    virtual bool FromString(const wxString& text);
    virtual void SaveObjects(std::vector<wxString>& lines) const;
    virtual void SetInteractMode(int mode, int handle = 0);
    int GetInteractMode() const { return m_interactMode; }
    CDiagramEntity* GetDrawingObject() const { return m_drawObject.get(); }
    void ShowProperties();
    // Called before an object without a property dialog shows its properties, so that its host
    // can attach one (the flow page attaches the event and action dialogs).
    void SetPropertyDialogAttacher(std::function<void(CDiagramEntity&)> attacher)
    {
        m_attachDialog = std::move(attacher);
    }
    void ShowObjectProperties(CDiagramEntity* object);
    virtual void ShowPopup(wxPoint screenPoint);
    // The object's own popup menu (its commands come back to OnObjectCommand).
    virtual void OpenObjectPopupMenu(CDiagramEntity* object, wxPoint screenPoint);

    // Message handlers, reached through these virtual operations.
    virtual void OnSize(wxSizeEvent& event);
    virtual void OnHScroll(wxScrollWinEvent& event);
    virtual void OnVScroll(wxScrollWinEvent& event);
    virtual void OnSetCursor(wxSetCursorEvent& event);
    virtual void OnLButtonDblClk(wxMouseEvent& event);
    virtual void OnLButtonDown(wxMouseEvent& event);
    virtual void OnLButtonUp(wxMouseEvent& event);
    virtual void OnRButtonUp(wxMouseEvent& event);
    virtual void OnRButtonDown(wxMouseEvent& event);
    virtual void OnMouseMove(wxMouseEvent& event);
    virtual void OnKeyDown(wxKeyEvent& event);
    virtual void OnObjectCommand(int id);
    virtual void OnMouseWheel(wxMouseEvent& event);
    virtual void OnMButtonDown(wxMouseEvent& event);

    virtual void SetHScroll(int position);
    virtual void SetVScroll(int position);
    int GetHScroll() const { return m_scrollPos[0]; }
    int GetVScroll() const { return m_scrollPos[1]; }
    // Range 0 and page 0 for a bar that is hidden.
    int GetScrollRangeOf(int orientation) const { return m_scrollRange[Bar(orientation)]; }
    int GetScrollPageOf(int orientation) const { return m_scrollPage[Bar(orientation)]; }

    CDiagramEntityContainer* GetDiagramEntityContainer() const { return m_objs; }
    tDiagramSize GetVirtualSize() const;
    void SetVirtualSize(tDiagramSize size);

    // Paper point of a client point, and the client rectangle of an object (a segment keeps its
    // direction; other rectangles are normalised).
    platform::PixelPoint ScreenToVirtual(wxPoint client) const;
    platform::PixelRect VirtualToScreen(const platform::PixelRect& rect) const;
    virtual platform::PixelRect ObjectClientRect(const CDiagramEntity& object) const;

    // Colours are 0x00BBGGRR values; the setters redraw.
    void SetBackgroundColor(platform::Colour colour);
    platform::Colour GetBackgroundColor() const { return m_bkgndCol; }
    void SetNonClientColor(platform::Colour colour);
    void SetGridColor(platform::Colour colour);
    platform::Colour GetGridColor() const { return m_gridCol; }
    void SetMarginColor(platform::Colour colour);
    platform::Colour GetMarginColor() const { return m_marginColor; }
    void ShowGrid(bool visible);
    bool IsGridVisible() const { return m_grid; }
    void SetGridSize(tDiagramSize size);
    tDiagramSize GetGridSize() const { return m_gridSize; }
    void SetGridPenStyle(int style);
    void ShowMargin(bool visible);
    bool IsMarginVisible() const { return m_margin; }
    void SetMargins(int left, int top, int right, int bottom);
    void GetMargins(int& left, int& top, int& right, int& bottom) const;
    void SetSnapToGrid(bool snap);
    bool GetSnapToGrid() const { return m_snap; }
    // 0 none, 1 the paper, 2 inside the margins.
    void SetRestraints(int restraint);
    int GetRestraints() const { return m_restraint; }
    void SetKeyboardInterface(unsigned keys) { m_keyInterface = keys; }
    unsigned GetKeyboardInterface() const { return m_keyInterface; }
    // 0 the wheel scrolls, 1 it zooms.
    void SetWheelMode(int mode) { m_wheelMode = mode; }
    void SetMultidraw(bool repeat) { m_multiDraw = repeat; }
    void AllowPaperResize(bool allow) { m_bgResize = allow; }
    void SetPaperResizeZone(int zone) { m_bgResizeZone = zone; }
    bool IsPanning() const { return m_panning; }
    // For the tests: the panning origin and how many notches the shared wheel accumulator holds.
    static int GetWheelAccumulator();
    static void ResetWheelAccumulator();

    // The editor's paper point of the last right press.
    platform::PixelPoint GetLastRightPress() const { return m_rightPress; }
    int GetSelectCount() const;
    CDiagramEntity* GetSelectedObject() const;

protected:
    // Objects were replaced or removed: a gesture in progress must not touch them any more.
    virtual void ForgetGesture();
    // Drawn by every message handler after it changes what is shown.
    void RedrawWindow();
    void NotifyParent();
    void SetupScrollbars();
    void SetupScrollbarsOnce();
    // Bar 0 horizontal, 1 vertical.
    void ClampScroll(int bar, int position);
    int ScrollBy(int bar, int delta);
    // False without a diagram.
    bool CopySelected();
    void StepHistory(void (CDiagramEntityContainer::*step)());
    void Regroup(void (CDiagramEntityContainer::*change)());
    wxPoint ScrollIfOutside(wxPoint client);
    void StartPanning(wxPoint origin);
    void StopPanning();
    void OnPanningTimer();

    // Whether restraints apply; the allowed area in paper units.
    bool GetRestraintArea(double& left, double& top, double& right, double& bottom) const;
    void AdjustDeltaToRestraints(double& dx, double& dy) const;
    void AdjustRectToRestraints(double& left, double& top, double& right, double& bottom) const;
    void AdjustPointToRestraints(double& x, double& y) const;
    bool InsideRestraints(platform::PixelPoint point) const;
    double SnapX(double coordinate) const;
    double SnapY(double coordinate) const;
    // The last selected object in z-order.
    CDiagramEntity* GetTopSelected() const;
    // The band is drawn by the paint pass, over the buffered diagram.
    void DrawRubberBand(platform::Canvas& canvas);
    void SetRedraw(bool redraw);

    // The body cursor of an object, and the cursor of one of its handles.
    virtual wxCursor GetHandleCursor(const CDiagramEntity& object, int handle) const;

    CDiagramEntityContainer* m_objs = nullptr;
    std::unique_ptr<CDiagramEntityContainer> m_ownContainer;
    std::unique_ptr<CDiagramEntity> m_drawObject;
    std::unique_ptr<CDiagramMenu> m_popupMenu;

    double m_zoom = 1.0;
    double m_zoomStep = 0.01;
    double m_zoomMax = 10.0;
    double m_zoomMin = kMinimumZoom;
    int m_interactMode = MODE_NONE;
    int m_subMode = 0;
    CDiagramEntity* m_multiSelObj = nullptr;
    CDiagramEntity* m_resizeObj = nullptr;
    wxRect m_selectionRect;
    wxPoint m_deltaPoint;
    bool m_drawing = false;
    bool m_multiDraw = false;
    platform::Colour m_bkgndCol;
    platform::Colour m_nonClientBkgndCol;
    int m_bgResizeZone = 10;
    bool m_bgResize = false;
    bool m_bgResizeSelected = false;
    bool m_snap = false;
    bool m_grid = true;
    int m_gridStyle = platform::PS_SOLID;
    tDiagramSize m_gridSize{8, 8};
    platform::Colour m_gridCol = 0xC0C0C0;
    bool m_margin = false;
    platform::Colour m_marginColor = 0xFF8080;
    int m_leftMargin = 8;
    int m_topMargin = 8;
    int m_rightMargin = 8;
    int m_bottomMargin = 16;
    int m_restraint = 0;
    tDiagramSize m_markerSize{8, 8};
    unsigned m_keyInterface = KEY_ALL;
    wxPoint m_panOrigin;
    bool m_panning = false;
    wxPoint m_leftPress;
    platform::PixelPoint m_rightPress;
    int m_wheelMode = 0;
    std::array<wxCursor, 8> m_panCursors;
    std::function<void(CDiagramEntity&)> m_attachDialog;

private:
    static int Bar(int orientation) { return orientation == wxHORIZONTAL ? 0 : 1; }
    void OnPaint(wxPaintEvent& event);
    void OnCommand(wxCommandEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void BindEvents();

    wxTimer m_panTimer;
    std::array<int, 2> m_scrollPos{0, 0};
    std::array<int, 2> m_scrollRange{0, 0};
    std::array<int, 2> m_scrollPage{0, 0};
    int m_redrawOff = 0;
};
