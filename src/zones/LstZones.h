#pragma once

// The zone layer of one protocol: picture size, source, ruler calibration, arenas and the owning list
// of zone objects, with the zone editor's undo history. Held by value by every protocol and by each
// test's own copy of it. User-interface thread, except a worker's or engine's own copy.

#include "zones/DrawObj.h"
#include "zones/Geometry.h"

#include <wx/string.h>

#include <map>
#include <memory>
#include <vector>

class wxEvtHandler;
class CLstZones;
class CTestRecord;

namespace platform
{
class Canvas;
}

struct tSecondaryArena
{
    wxString m_Name;
    CRect m_Rect;

    bool operator==(const tSecondaryArena&) const = default;
};

// What the layer asks of the picture control's selection; the picture control implements it.
class CZoneSelection
{
public:
    virtual ~CZoneSelection() = default;
    virtual bool IsSelected(const CDrawObj* zone) const = 0;
    virtual void ClearSelection() = 0;
    virtual void Select(CDrawObj* zone, bool add) = 0;
};

struct tHistoryItem
{
    std::vector<std::unique_ptr<CDrawObj>> m_Zones; // copies without layer
    wxString m_Selection;                           // ";%d;" per selected zone
    int m_MaxIdZone = 0;
};

// Undo states of the zone editor; at most kMaxStates.
class CZoneHistory
{
public:
    static constexpr int kMaxStates = 20;

    // True when a state was recorded (enabled, and the layer or selection changed since the current one).
    bool PushState(const CLstZones& layer, const CZoneSelection* picture);
    // Replaces the layer's zones by copies of the state's; true.
    bool RestoreItem(const tHistoryItem& item, CLstZones& layer, CZoneSelection* picture) const;
    void Clear();

    bool m_bEnabled = false;
    std::vector<std::unique_ptr<tHistoryItem>> m_Items;
    int m_nCurrent = -1;
};

// The layer's picture, source, ruler and arena names, as its protocol stores them.
struct tLayerValues
{
    int m_Width = 0;
    int m_Height = 0;
    int m_RulerPixelWidth = 0;
    int m_RulerPixelHeight = 0;
    int m_RulerLength = 0;
    int m_RulerUnit = 1; // 0 cm, 1 mm
    wxString m_Source;
    bool m_bWebcam = false;
    int m_MaxFps = 10; // -1: the source's maximum
    wxString m_MainArenaName;
    std::vector<tSecondaryArena> m_SecondaryArenas;
    int m_MaxIdZone = 0; // 0: not known yet

    bool operator==(const tLayerValues&) const = default;
};

class CLstZones : public tLayerValues
{
public:
    CLstZones();
    ~CLstZones();
    // Copies go through CopyFrom: zones are cloned, the history and the window are not carried.
    CLstZones(const CLstZones&) = delete;
    CLstZones& operator=(const CLstZones&) = delete;

    void Reset();
    void CopyFrom(const CLstZones& other);
    // affectsAnalysis: some difference needs the protocol's tests to be recomputed.
    bool IsDifferent(const CLstZones& other, bool& affectsAnalysis) const;

    // Takes the zone; one without id gets a new id and a default name from the current drawing shape.
    // Returns the zone now held, null for none.
    template <class Zone> Zone* AddZone(std::unique_ptr<Zone> zone)
    {
        Zone* held = zone.get();
        AddZoneObject(std::unique_ptr<CDrawObj>(std::move(zone)));
        return held;
    }
    // Takes the zone as it is: no id, no name, no modified flag, no notification (readers, history).
    void AppendZone(std::unique_ptr<CDrawObj> zone);
    void DeleteAllZones();
    // Takes the zone out of the list and gives it to the caller, without owner; marks the layer
    // modified. Null when the zone is not in the list.
    std::unique_ptr<CDrawObj> TakeZone(const CDrawObj* zone);
    int GetNewZoneId();
    // The highest of MaxIdZone and every zone's id.
    int GetHighestZoneId() const;
    bool HasUniqueZoneIds() const;
    // Gives every zone whose id is not positive, or already taken by an earlier zone, a new id
    // above all others (a damaged or old file can hold such). Returns the old ids that now name
    // another zone: references by those ids must follow (combined zones of this layer already
    // do). A duplicate's references stay on the first zone, which is what they found before.
    std::map<int, int> MakeZoneIdsUnique();
    int GetZoneCount() const { return static_cast<int>(m_Zones.size()); }
    CDrawObj* GetZone(int index) const { return m_Zones[static_cast<size_t>(index)].get(); }
    const std::vector<std::unique_ptr<CDrawObj>>& GetZones() const { return m_Zones; }
    CDrawObj* FindObjectById(int id) const;
    CDrawObj* FindArenaObject() const;
    CDrawObj* FindRulerObject() const;
    wxString GetZoneName(int id) const;
    // Zones with an inside, in list order, that pass the flags and, for a non-empty list, are named in it.
    void GetZonesFromIdList(std::vector<CDrawObj*>& out, const wxString& idList, bool negatedIds,
                            bool withArena, bool withHidden) const;

    // A plain rectangle of the list becomes the polygon of its four corners, with the same id and
    // place in the list; zone then names the polygon. False for anything else (zone unchanged).
    bool ConvertRectToPolygon(CDrawObj*& zone);

    void SetRuler(int length, int unit);
    // Millimetres per pixel; 0 without a ruler or a length.
    double GetRulerScale() const;
    // True when zones or secondary arenas were rescaled.
    bool SetImageSize(int width, int height, bool createRuler, bool rescale);
    bool RescaleZones(double fx, double fy);

    // experimentFolder: the open experiment's folder with its final separator (empty when none),
    // against which a stored "..\" path is made absolute.
    void SetSource(bool camera, const wxString& source, const wxString& experimentFolder);
    // A camera source whose name (exactly) is one of the capture devices listed in the folder.
    bool IsWebcamConnected(const wxString& deviceFolder = "/dev") const;
    // The Source column: a file inside the experiment's folder becomes "..\" and the rest.
    wxString GetSourceForSave(bool relative, const wxString& experimentFolder) const;

    // index: a secondary arena, or anything else for the main arena. Normalised.
    CRect GetArenaRect(int index) const;
    wxString GetSecondaryArenaName(int index) const;
    // -1: the main arena.
    wxString GetArenaName(int index) const;
    // The SecArenas column.
    void ParseSecondaryArenas(const wxString& text);
    wxString FormatSecondaryArenas() const;

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    // A zone's style or geometry was edited.
    void SetModified() { m_bModified = true; }

    void SetZoneDisplayFlag(int id, int value, bool first);
    wxString GetDisplayFlagsText() const;
    void SetDisplayFlagsFromText(const wxString& text);

    // picture: the selection of the control drawn on, or none; mode: the control's mode.
    void Draw(platform::Canvas& canvas, const CZoneSelection* picture, int mode, bool all, double zoom,
              const CTestRecord* test) const;

    bool m_bModified = false;
    wxEvtHandler* m_pNotifyWnd = nullptr; // not owned; told kMsgZoneAdded
    bool m_bAdjustable = false;           // a test's own copy, which an arena adjustment may move
    bool m_bAdjusted = false;
    CZoneHistory m_History;

private:
    void AddZoneObject(std::unique_ptr<CDrawObj> zone);
    bool IsNameTaken(const wxString& name, const CDrawObj* except) const;

    std::vector<std::unique_ptr<CDrawObj>> m_Zones;
};
