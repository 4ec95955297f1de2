#pragma once

// The clickable shapes the picture control lays over a video: the arenas of the protocols that fit
// it, and the places where tests already use the video. Overlapping shapes are cycled through by
// clicking again at another point. User-interface thread only.

#include "zones/Geometry.h"

#include <wx/string.h>

#include <memory>
#include <vector>

class CDrawObj;
class CLstZones;

struct tInfosArena
{
    int m_nIdProtocol = -1;
    int m_nArena = -1; // -1 the main arena, else the secondary arena's index
    CRect m_Rect;
    std::unique_ptr<CDrawObj> m_pArena; // hollow copy of the arena placed where this arena is
};

class CLstArenas
{
public:
    CLstArenas();
    ~CLstArenas();
    CLstArenas(const CLstArenas&) = delete;
    CLstArenas& operator=(const CLstArenas&) = delete;

    void RemoveAll();
    // The main arena of the protocol's layer (its whole picture when it has none) and its secondary arenas.
    void AddArenaOfTest(int protocolId, const CLstZones& zones);
    // Whether the record with exactly these ids holds the point.
    bool HitTestArena(int protocolId, int arena, CPoint point);
    bool HitTest(CPoint point, int& protocolId, int& arena);
    // The arena HitTestArena found last; -1 none.
    int GetHitArena() const { return m_nHitArena; }
    // Nothing is under a drag any more.
    void ResetHit()
    {
        m_nHitArena = -1;
        m_nHit = -1;
        m_bHasLastPoint = false;
    }

    const std::vector<tInfosArena>& GetArenas() const { return m_Arenas; }

private:
    std::vector<tInfosArena> m_Arenas;
    int m_nHitArena = -1; // cursor of HitTestArena
    CPoint m_LastPoint{-1, -1};
    bool m_bHasLastPoint = false;
    int m_nHit = -1; // cursor of HitTest
};

struct tVideoUsing
{
    int m_nId1 = -1;
    int m_nId2 = -1;
    int m_nValue3 = 0;
    CRect m_Area;
    int m_nLabelWidth = 0;
    int m_nLabelHeight = 0;
    CRect m_LabelRect;
    wxString m_Label;
};

class CLstVideoUse
{
public:
    void RemoveAll();
    // Moves the label down below the labels it meets, then appends the record.
    void PlaceRectWithoutOverlap(const tVideoUsing& use);
    bool HitTest(CPoint point, int& id1, int& id2);

    const std::vector<tVideoUsing>& GetUses() const { return m_Uses; }

private:
    std::vector<tVideoUsing> m_Uses;
    int m_nHit = -1;
    CPoint m_LastPoint{-1, -1};
    bool m_bHasLastPoint = false;
};
