#pragma once

#include "zones/Geometry.h"

#include <wx/string.h>

#include <functional>
#include <vector>

class CLstZones;

// One movable zone moved in one test. Positions are top-left corners in protocol coordinates.
struct tObjectAdjust
{
    int m_nIdZone = -1;
    int m_nProtocolX = -1;
    int m_nProtocolY = -1;
    int m_nNewX = -1;
    int m_nNewY = -1;
    int m_nAngle = 0;

    // "%d;%d;%d;%d;%d;%d"; true when a field is missing (the entry is then not to be used).
    bool FromText(const wxString& text);
    wxString ToText() const;

    bool operator==(const tObjectAdjust&) const = default;
};

// Where a test's arena sits in its video compared with the protocol's picture: a reference rectangle
// (the arena as drawn), a current rectangle (as found in the test), a turn and the moved movable
// zones. Turns never reach the zones' geometry: points are turned back before every inside test.
// User-interface thread, or the engine's own copy.
class CAdjustArena
{
public:
    CAdjustArena() = default;

    // The zone layer of the test's protocol, not owned; used to find the arena and zones by id.
    void SetZoneLayer(const CLstZones* layer) { m_pZones = layer; }
    const CLstZones* GetZoneLayer() const { return m_pZones; }

    const CRect& GetReferenceRect() const { return m_rcReference; }
    const CRect& GetCurrentRect() const { return m_rcCurrent; }
    int GetAngle() const { return m_nAngle; }
    void SetAngle(int angle) { m_nAngle = angle; }
    double GetScaleX() const { return m_dScaleX; }
    double GetScaleY() const { return m_dScaleY; }
    const std::vector<tObjectAdjust>& GetObjectAdjusts() const { return m_Entries; }

    void ComputeAdjustScale(const CRect& current);
    // As ComputeAdjustScale with the caller's reference; an empty one receives the arena zone's rectangle.
    void ComputeAdjustScaleFromRects(CRect& reference, const CRect& current);

    bool IsResized() const;
    bool IsAdjusted() const;
    CPoint GetCenter() const;

    // Reference to current coordinates.
    void AdjustRect(CRect& rect) const;
    // Current to reference coordinates.
    CPoint UnadjustPoint(CPoint point) const;
    // About the centre of the current rectangle; backwards with inverse.
    void RotatePoint(double& x, double& y, bool inverse) const;
    void UnrotatePoint(int& x, int& y) const;

    // Moves and scales the zones of a test's own copy of the layer (its adjustable flag set, as many
    // zones as the attached layer).
    void ApplyToZones(CLstZones& target, bool withMovable) const;
    int CountMovableZones() const;
    // point: the new top-left in current coordinates.
    void SetMovableZonePos(int zoneId, CPoint point);
    void CopyObjectAdjusts(const CAdjustArena& other);
    // Drops the entries drop answers true for; the rest keep their order.
    void RemoveObjectAdjustsIf(const std::function<bool(const tObjectAdjust&)>& drop);

    // The AdjustArena column of Tests.
    wxString ToText() const;
    // A damaged text leaves the adjustment reset; false then.
    bool FromText(const wxString& text);

private:
    void Reset();
    // The scales of current against reference; both rectangles not empty.
    void ComputeScales();
    bool HasZone(int zoneId) const;

    const CLstZones* m_pZones = nullptr;
    CRect m_rcReference;
    CRect m_rcCurrent;
    int m_nAngle = 0;
    double m_dScaleX = 1.0;
    double m_dScaleY = 1.0;
    std::vector<tObjectAdjust> m_Entries;
};

// Carries a rectangle from one frame size to another, each coordinate rounded to the nearest.
void ScaleRectToSize(CRect& rect, int oldWidth, int oldHeight, int newWidth, int newHeight);
