#pragma once

#include "platform/PixelRect.h"

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

class CDiagramEntity;
class CDiagramEntityContainer;
class wxWindow;

struct tDiagramSize
{
    int cx = 0;
    int cy = 0;

    bool operator==(const tDiagramSize&) const = default;
};

// Handle codes of an object's rectangle, shared with the editor.
enum
{
    DEHT_NONE = 0,
    DEHT_BODY = 1,
    DEHT_TOPLEFT = 2,
    DEHT_TOPMIDDLE = 3,
    DEHT_TOPRIGHT = 4,
    DEHT_BOTTOMLEFT = 5,
    DEHT_BOTTOMMIDDLE = 6,
    DEHT_BOTTOMRIGHT = 7,
    DEHT_LEFTMIDDLE = 8,
    DEHT_RIGHTMIDDLE = 9
};

// Object commands (the ids of the object popup menu); 108 is internal.
enum
{
    CMD_CUT = 100,
    CMD_COPY = 101,
    CMD_DUPLICATE = 102,
    CMD_PROPERTIES = 103,
    CMD_UP = 104,
    CMD_DOWN = 105,
    CMD_FRONT = 106,
    CMD_BOTTOM = 107,
    CMD_SELECT_GROUP = 108
};

// What an object needs of its property dialog. The dialog window (ui/) implements it, so the
// model stays free of windows. Not owned by the object; its owner detaches it before deleting it.
class CDiagramPropertyView
{
public:
    virtual ~CDiagramPropertyView() = default;
    virtual void SetEntity(CDiagramEntity* entity) = 0;
    // Refreshes the controls from the object.
    virtual void SetValues() = 0;
    // Creates the window from the template on first use, shows it and gives it the focus.
    virtual void Show(wxWindow* parent, int templateId) = 0;
    virtual void Hide() = 0;
};

// The base of every object of a diagram. Coordinates are paper units; the rectangle is kept as
// given (left may exceed right). UI thread only.
class CDiagramEntity
{
public:
    CDiagramEntity();
    virtual ~CDiagramEntity();
    CDiagramEntity(const CDiagramEntity&) = delete;
    CDiagramEntity& operator=(const CDiagramEntity&) = delete;

    virtual void Reset();
    virtual std::unique_ptr<CDiagramEntity> Clone() const;
    virtual void Copy(const CDiagramEntity& source);
    virtual bool Differs(const CDiagramEntity& other) const;
    virtual bool FromString(const wxString& element);
    virtual wxString Export(int format) const;
    virtual wxString GetString() const;

    virtual platform::PixelRect GetRect() const;
    virtual void SetRect(double left, double top, double right, double bottom);
    virtual void SetRect(const platform::PixelRect& rect);
    virtual void MoveRect(double dx, double dy);
    virtual void SetLeft(double left) { m_left = left; }
    virtual void SetRight(double right) { m_right = right; }
    virtual void SetTop(double top) { m_top = top; }
    virtual void SetBottom(double bottom) { m_bottom = bottom; }
    double GetLeft() const { return m_left; }
    double GetRight() const { return m_right; }
    double GetTop() const { return m_top; }
    double GetBottom() const { return m_bottom; }

    // -1 in a component is no limit.
    virtual void SetMinimumSize(tDiagramSize size) { m_minimumSize = size; }
    virtual tDiagramSize GetMinimumSize() const { return m_minimumSize; }
    virtual void SetMaximumSize(tDiagramSize size) { m_maximumSize = size; }
    virtual tDiagramSize GetMaximumSize() const { return m_maximumSize; }
    virtual void SetSizeLimits(tDiagramSize minimum, tDiagramSize maximum);

    virtual void Select(bool selected);
    virtual bool IsSelected() const { return m_selected; }
    virtual bool IsDeletable() const { return true; }
    // The rectangle is normalised in place.
    virtual bool IntersectsRect(platform::PixelRect& rect) const;
    virtual int HitTest(platform::PixelPoint point, const platform::PixelRect& rect) const;
    int HitTest(platform::PixelPoint point) const { return HitTest(point, GetRect()); }
    virtual bool HandleCommand(int command, CDiagramEntity* sender, wxWindow* window);
    virtual void ShowPropertyDialog(wxWindow* parent, bool show);

    virtual wxString GetTitle() const { return m_title; }
    virtual void SetTitle(const wxString& title) { m_title = title; }
    virtual wxString GetName() const { return m_name; }
    virtual void SetName(const wxString& name) { m_name = name; }

    virtual platform::PixelRect GetMarkerRect(int handle, const platform::PixelRect& rect) const;
    virtual wxString FormatCommonFields() const;
    // Splits "type:data"; with no ":" or more than one the type is empty and the text unchanged.
    virtual void SplitTypeAndData(wxString& type, wxString& element) const;
    // Reads the seven common fields and hands back the rest; refuses without changing anything.
    virtual bool ParseCommonFields(wxString& data);

    wxString GetType() const { return m_type; }
    void SetType(const wxString& type) { m_type = type; }
    int GetGroup() const { return m_group; }
    void SetGroup(int group) { m_group = group; }
    tDiagramSize GetMarkerSize() const { return m_markerSize; }
    void SetMarkerSize(tDiagramSize size) { m_markerSize = size; }
    double GetZoom() const { return m_zoom; }
    void SetZoom(double zoom) { m_zoom = zoom; }
    CDiagramEntityContainer* GetParent() const { return m_container; }
    void SetParent(CDiagramEntityContainer* container) { m_container = container; }
    CDiagramPropertyView* GetPropertyDialog() const { return m_propertyDialog; }
    int GetPropertyDialogTemplate() const { return m_propertyDialogTemplate; }
    void SetPropertyDialog(CDiagramPropertyView* dialog, int templateId);

protected:
    // The rectangle set, then its size held to the limits; the property dialog is not refreshed.
    void PlaceRect(double left, double top, double right, double bottom);

private:
    double m_left = 0;
    double m_right = 0;
    double m_top = 0;
    double m_bottom = 0;
    tDiagramSize m_markerSize{8, 8};
    tDiagramSize m_minimumSize{1, 1};
    tDiagramSize m_maximumSize{-1, -1};
    double m_zoom = 1.0;
    bool m_selected = false;
    wxString m_type = "basic";
    wxString m_title;
    wxString m_name;
    int m_group = 0;
    CDiagramPropertyView* m_propertyDialog = nullptr;
    int m_propertyDialogTemplate = 0;
    CDiagramEntityContainer* m_container = nullptr;
};

// The parts of text between single-character separators; always at least one part.
std::vector<wxString> SplitString(const wxString& text, wxUniChar separator);
// The full set of escapes of the diagram text, for fields other than titles and names.
void EscapeDiagramText(wxString& text);
void UnescapeDiagramText(wxString& text);

// Numbers of the diagram text: "." whatever the locale. A field that is not a number reads as 0,
// as does one out of range; a leading number is read from a field that goes on with other text.
wxString FormatDiagramDouble(double value);
double ParseDiagramDouble(const wxString& text);
int ParseDiagramInt(const wxString& text);
// Truncated toward zero, clamped to the int range; NaN gives 0.
int TruncateToInt(double value);
int ClampToInt(std::int64_t value);

// Line-walk callbacks: the walk calls them for each point of a line, end point excluded.
struct tPointNearLineState
{
    platform::PixelPoint point;
    bool hit = false;
};
struct tPointInRectLineState
{
    platform::PixelRect rect;
    bool hit = false;
};
void PointNearLineProc(int x, int y, void* state);
void PointInRectLineProc(int x, int y, void* state);
// Calls proc for the points of the line from (x1, y1) toward (x2, y2), end excluded; stops as soon
// as the state's hit flag is set when stopOnHit points at it.
void WalkLine(int x1, int y1, int x2, int y2, void (*proc)(int, int, void*), void* state,
              const bool* stopOnHit = nullptr);
