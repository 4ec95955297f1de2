#pragma once

// The zone objects drawn on a protocol's picture: arenas, zones and the ruler line. One object is one
// row of the experiment file's Zones table. Objects live on the user-interface thread inside their
// layer; an engine or worker thread works on its own deep copy (regions built), never on the layer's.

#include "core/Helpers.h"
#include "platform/PixelRegion.h"
#include "zones/Geometry.h"

#include <opencv2/core/mat.hpp>
#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CLstZones;
class CAdjustArena;
class CTestRecord;

namespace platform
{
class Canvas;
}

namespace SQLite
{
class Database;
class Table;
} // namespace SQLite

// What a zone asks of the picture control that shows it while the user edits; the picture control
// implements it (the zones themselves know no window).
class CZonePicture
{
public:
    virtual ~CZonePicture() = default;
    // 0 none, 1 zone editing, 3 arena adjustment of a test, ...
    virtual int GetMode() const = 0;
    virtual int GetImageWidth() const = 0;
    virtual int GetImageHeight() const = 0;
    // Zoom factor of the view: the fit factor in fit mode, else the zoom step's percentage / 100.
    virtual double GetZoomFactor() const = 0;
    // Angle of the arena adjustment of the test shown, else of the current test, else 0.
    virtual double GetAdjustAngle() const = 0;
    virtual void Repaint() = 0;
};

// The resize cursor over a handle; the picture control maps it to its system cursor.
enum class ZoneCursor
{
    SizeNWSE,
    SizeNS,
    SizeNESW,
    SizeWE,
    SizeAll
};

// GDI's pen and brush records, as the Zones columns store them.
struct tZonePen
{
    unsigned LineStyle = 6; // PS_INSIDEFRAME
    CPoint Width{2, 1};     // x is the line width
    COLORREF LineColor = 0;

    bool operator==(const tZonePen&) const = default;
};

struct tZoneBrush
{
    unsigned BkgStyle = 1; // BS_NULL: hollow
    COLORREF BkgColor = 0xFFFFFF;
    std::uintptr_t BkgHatch = 0;

    bool operator==(const tZoneBrush&) const = default;
};

inline constexpr unsigned kBrushSolid = 0;  // BS_SOLID
inline constexpr unsigned kBrushHollow = 1; // BS_NULL
inline constexpr unsigned kBrushHatched = 2;

// Handle squares: half-size by zoom factor.
int GetHandleHalfSize(double zoom);
// The handles of a zone's box by the numbers a hit test gives them (0: none): the corners and the
// middles of the edges, clockwise from the top left. A polygon's handles are its vertices' numbers
// instead; a line has its two ends, a rounded rectangle also its corners' size.
enum class BoxHandle
{
    TopLeft = 1,
    Top = 2,
    TopRight = 3,
    Right = 4,
    BottomRight = 5,
    Bottom = 6,
    BottomLeft = 7,
    Left = 8
};
inline constexpr int HandleNumber(BoxHandle handle)
{
    return static_cast<int>(handle);
}
inline constexpr int kLineStartHandle = 1;
inline constexpr int kLineEndHandle = 2;
inline constexpr int kRoundCornersHandle = 9;
// The zoom factor of the picture control: the fit factor, or the step's percentage / 100.
double GetZoomFactorOfStep(bool fit, double fitZoom, int step);
// What of the animal a zone looks at to tell it is inside, at the numbers the zones store.
enum class ZoneEntryPoint
{
    Centre = 0,
    Head = 1,
    // A share of the animal's area, between the entry and exit percentages.
    AreaShare = 2
};
// Empty for a number no zone stores (a damaged file).
constexpr std::optional<ZoneEntryPoint> ZoneEntryPointOf(int stored)
{
    if (stored < 0 || stored > static_cast<int>(ZoneEntryPoint::AreaShare))
        return std::nullopt;
    return static_cast<ZoneEntryPoint>(stored);
}

// The kinds of zone, at the TypeRect numbers the Zones rows store.
enum class ZoneKind
{
    Rectangle = 0,
    RoundRect = 1,
    Ellipse = 2,
    Line = 3,
    Ruler = 4,
    Combined = 5,
    Polygon = 6,
};

// A stored TypeRect as a kind. A number no version writes (a damaged file) is kept as it is, so that
// the zone stores it again; such a zone draws, covers and contains nothing, as every switch over
// the kind leaves it out.
constexpr ZoneKind ZoneKindFromStored(int stored)
{
    return static_cast<ZoneKind>(stored);
}
constexpr int StoredZoneKind(ZoneKind kind)
{
    return static_cast<int>(kind);
}

// What the analysis reads of a zone: where it is, what it is, and how presence in it is decided.
struct tZoneMeaning
{
    CRect m_Position;
    int m_Id = -1;
    int m_bArena = 0;
    int m_bRuler = 0;
    int m_bMovable = 0;
    int m_DetectInZone = 0; // a ZoneEntryPoint
    std::uint8_t m_PercentEntry = 70;
    std::uint8_t m_PercentExit = 50;
    bool m_bHidden = false;
    int m_HiddenDistance = 5;
    int m_HiddenUnit = 0; // 0 cm, 1 mm

    bool operator==(const tZoneMeaning&) const = default;
};

// How a zone is drawn and named, which no analysis reads.
struct tZoneLook
{
    int m_bPen = 1;
    tZonePen m_LogPen;
    int m_bBrush = 1;
    tZoneBrush m_LogBrush;
    wxString m_Name;
    int m_BkgOutside = 0;

    bool operator==(const tZoneLook&) const = default;
};

class CDrawObj : public tZoneMeaning, public tZoneLook
{
public:
    // The run-time creation's constructor: the kind's constructor sets pen and brush.
    CDrawObj();
    explicit CDrawObj(const CRect& position);
    virtual ~CDrawObj();
    CDrawObj(const CDrawObj&) = delete;
    CDrawObj& operator=(const CDrawObj&) = delete;

    // Virtual operations, in the order the zone kinds know them.
    virtual void GetPosition(CRect& rect) const;
    virtual void GetNormalizedRect(CRect& rect) const;
    virtual bool IsInclusiveRect() const;
    virtual void SetPosition(const CRect& rect);
    virtual void DeleteVertex(int handle, CZonePicture* picture);
    virtual int GetHandleCount(bool asRectangle) const;
    virtual CPoint GetHandle(int handle, bool asRectangle) const;
    virtual ZoneCursor GetHandleCursor(int handle, unsigned keyFlags, bool asRectangle) const;
    virtual void SetLineColor(COLORREF colour, bool quiet = false);
    virtual void SetFillColor(COLORREF colour, bool quiet = false);
    virtual void SetFillStyle(unsigned style, bool quiet = false);
    virtual void SetHatchStyle(std::uintptr_t hatch, bool quiet = false);
    // Outline into a BGR image.
    virtual void DrawOnImage(cv::Mat& image) const;
    virtual void Draw(platform::Canvas& canvas, const CTestRecord* test);
    // An 8-bit mask of the zone turned by angle about centre: 255 inside on 0 (inverted: 0 on 255).
    virtual void DrawMask(cv::Mat& mask, double angle, CPoint centre, bool inverted) const;
    virtual void DrawSample(platform::Canvas& canvas, const CRect& rect);
    virtual void DrawTracker(platform::Canvas& canvas, int state, double zoom);
    virtual void MoveTo(const CRect& rect, CZonePicture* picture);
    virtual int HitTest(CPoint point, CZonePicture* picture, bool selected);
    virtual bool Intersects(const CRect& rect);
    virtual bool ContainsPoint(int x, int y, const CAdjustArena* adjust);
    // 0 inside, 1 outside, 2 undecided (the caller keeps the previous state).
    virtual int LocateAnimal(int centreX, int centreY, int headX, int headY,
                             const std::vector<cv::Point>& contour, const CAdjustArena* adjust,
                             const CTestRecord* test);
    virtual void MoveHandleTo(int handle, CPoint point, CZonePicture* picture);
    // A copy of the same kind, in no layer.
    virtual std::unique_ptr<CDrawObj> Clone() const;
    virtual void CopyFrom(const CDrawObj& other);
    virtual bool UsesHeadPosition() const;
    virtual bool CanRotate(int angle, bool& becomesPolygon, bool clockwise) const;
    virtual bool IsRotatable(bool& quarterTurnsOnly) const;
    virtual bool IsMirrorable() const;
    virtual bool Rotate(int angle);
    virtual bool Mirror(bool horizontal);
    virtual bool HasInside() const;
    virtual bool IsPolygon() const;
    virtual bool IsCombined() const;
    virtual bool IsChoiceZone() const;
    virtual ZoneKind GetTypeRect() const;
    virtual wxString GetPointsText() const;
    virtual void SetTypeRect(ZoneKind type);
    virtual void SetFromPointsText(const wxString& text, int width, int height);
    virtual void AdjustGeometry(const CDrawObj* source, const CRect& rect, double scaleX, double scaleY);
    virtual bool IsDifferent(bool& affectsAnalysis, const CDrawObj& other) const;
    virtual bool FitsInImage(const CRect& rect, double angle, int width, int height) const;
    virtual CPoint GetCenter() const;
    virtual CRect GetRotatedBounds(double angle, CPoint centre) const;
    virtual CRect GetRotatedBoundsAtCenter(double angle) const;
    virtual int GetArea() const;
    virtual double GetDistance(CPoint point, const CAdjustArena* adjust, const CTestRecord* test,
                               int zeroInside);
    virtual bool IsHiddenAcross(CPoint p1, CPoint p2, const CAdjustArena* adjust, const CTestRecord* test,
                                double mmPerPixel);
    virtual void FillArea(platform::Canvas& canvas, COLORREF colour, bool outside, const CRect& rect,
                          const CTestRecord* test);
    virtual void RebuildRegion();
    virtual void BuildMarginRegion(int margin);
    virtual bool MarginOverlaps(const platform::PixelRegion& region) const;
    virtual CRect GetArenaRect() const;
    virtual wxString GetDisplayName() const;
    virtual void SetId(int id);
    virtual int GetId() const;
    virtual void SetName(const wxString& name);
    virtual int GetBkgOutside() const;
    virtual void SetBkgOutside(int value);
    virtual bool IsArena() const;
    virtual void SetArena(bool arena);
    virtual bool IsRuler() const;
    virtual void SetRuler(bool ruler);
    virtual bool IsMovable() const;
    virtual bool HoldsMovable() const;
    virtual bool UsesZone(const CLstZones* layer, int zoneId) const;
    virtual void SetMovable(bool movable);
    virtual bool IsArenaOrRuler() const;
    virtual void Scale(double scaleX, double scaleY, int width, int height);
    virtual wxString GetKeyText() const;
    virtual bool Inflate(bool grow, int pixels);
    virtual bool CanInflate(bool grow, int pixels) const;

    // "%d|%d|%d|%d": 0, hiding place, distance, unit.
    wxString GetHiddenZoneText() const;
    // Malformed text: no hiding place (0, 5, 0). Empty text: left as it is.
    void SetHiddenZoneText(const wxString& text);
    // The outline's region must be rebuilt before the next inside test.
    void InvalidateRegion() { m_bRegionValid = false; }
    // Marks the owning layer modified; nothing without owner.
    void SetModified();

    // Fields common to every kind besides its meaning and look.
    CLstZones* m_pOwner = nullptr; // not owned
    platform::PixelRegion m_Region;
    bool m_bRegionValid = false;
    std::optional<platform::PixelRegion> m_MarginRegion;
    int m_bShow = 1;
    int m_bShow2 = 1;

protected:
    // Copies every common field of other into this zone, Owner and Id included, regions not.
    void CopyBaseFrom(const CDrawObj& other);
    // Gives a new copy of a kind this zone's common fields, without owner.
    std::unique_ptr<CDrawObj> FinishClone(std::unique_ptr<CDrawObj> copy) const;
    // The comparison of the common fields.
    bool IsDifferentBase(bool& affectsAnalysis, const CDrawObj& other) const;
    // The kind's filled shape in mask coordinates shifted by (-offsetX, -offsetY), drawn with value
    // into an 8-bit mask, for the percentage test; false when the kind has no inside (answer outside).
    virtual bool DrawPresenceShape(cv::Mat& mask, int offsetX, int offsetY) const;
    // The kind's own distance from the outline, the point already turned back.
    virtual double GetOutlineDistance(CPoint point) const;
    // Picture size of the owner's layer or of the picture control.
    static void GetPictureSize(const CZonePicture* picture, int& width, int& height);
};

// A name of a zone or an arena may not hold the separators of the record texts that carry it.
bool IsValidZoneName(const wxString& name);
// The name with each "|" and ";" replaced by "_", for dialogs that take what was typed.
wxString MakeValidZoneName(const wxString& name);
