#pragma once

#include "zones/DrawObj.h"

#include <map>
#include <optional>
#include <vector>

// The experiment's part in resolving a choice zone for a test: the zone id named by the choice that the
// test holds in the list-type user field linked to the choice zone for the test's protocol, or none.
// The experiment's owner installs one; the analysis threads ask it too, so it must be safe on any thread.
class CChoiceZoneSource
{
public:
    virtual ~CChoiceZoneSource() = default;
    virtual std::optional<int> FindChosenZoneId(const CTestRecord& test, int choiceZoneId) const = 0;
};

// Returns the source installed before; null leaves every choice unresolved. Not owned.
const CChoiceZoneSource* SetChoiceZoneSource(const CChoiceZoneSource* source);

// A zone made of other zones of its layer, found by id at every use: their union, their intersection, or
// the one member that each test chooses. A negative member id -k stands for the arena rectangle outside
// zone k. A combined zone that holds itself, directly or through other combined zones, contains nothing.
class CDrawBoolean : public CDrawObj
{
public:
    enum
    {
        kUnion = 0,
        kIntersection = 1,
        kChoice = 2
    };

    static std::unique_ptr<CDrawBoolean> CreateObject();
    explicit CDrawBoolean(const CRect& position);

    // The zone that stands for this one in the test: itself unless a choice; none when unresolved.
    CDrawObj* ResolveChoiceZone(const CTestRecord* test) const;
    // Refused (false, nothing changed) when a member is this zone or holds it through other combined
    // zones of the owner layer.
    bool SetMembers(const std::vector<int>& members, int operation);
    // Whether the zone holds itself through its members (a damaged file can say so).
    bool ContainsItself() const;
    // Members whose zone took a new id (old id to new id) name it by the new one.
    void FollowMemberIds(const std::map<int, int>& moved);
    const std::vector<int>& GetMembers() const { return m_Members; }
    int GetOperation() const { return m_nOperation; }

    void GetPosition(CRect& rect) const override;
    void GetNormalizedRect(CRect& rect) const override;
    void Draw(platform::Canvas& canvas, const CTestRecord* test) override;
    void DrawSample(platform::Canvas& canvas, const CRect& rect) override;
    bool ContainsPoint(int x, int y, const CAdjustArena* adjust) override;
    int LocateAnimal(int centreX, int centreY, int headX, int headY, const std::vector<cv::Point>& contour,
                     const CAdjustArena* adjust, const CTestRecord* test) override;
    std::unique_ptr<CDrawObj> Clone() const override;
    void CopyFrom(const CDrawObj& other) override;
    bool HasInside() const override;
    bool IsCombined() const override;
    bool IsChoiceZone() const override;
    ZoneKind GetTypeRect() const override;
    wxString GetPointsText() const override;
    void SetFromPointsText(const wxString& text, int width, int height) override;
    bool IsDifferent(bool& affectsAnalysis, const CDrawObj& other) const override;
    int GetArea() const override;
    double GetDistance(CPoint point, const CAdjustArena* adjust, const CTestRecord* test,
                       int zeroInside) override;
    void FillArea(platform::Canvas& canvas, COLORREF colour, bool outside, const CRect& rect,
                  const CTestRecord* test) override;
    void RebuildRegion() override;
    bool IsMovable() const override;
    bool HoldsMovable() const override;
    bool UsesZone(const CLstZones* layer, int zoneId) const override;
    void SetMovable(bool movable) override;

    std::vector<int> m_Members;
    int m_nOperation = kUnion;

protected:
    bool DrawPresenceShape(cv::Mat& mask, int offsetX, int offsetY) const override;

private:
    platform::PixelRegion ComputeRegion() const;
    // The arena rectangle within which a negative member takes the outside of its zone.
    platform::PixelRect ArenaPixels() const;

    // Set while an operation of this zone runs through its members: a member that leads back here
    // (through a choice, which no stored text fixes) is left out instead of recursing.
    mutable bool m_bBusy = false;
};
