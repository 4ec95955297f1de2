#pragma once

// A test dragged from a video-use panel onto an arena of the picture: the program's own data
// format, which carries the test's id, protocol and arena as three lines, and the picture's drop
// target, which reads nothing else. User-interface thread only.

#include <wx/dataobj.h>
#include <wx/dnd.h>

class CMyPict;
class IPictCompanion;

// The three ids a drag carries.
struct tTestUseDrag
{
    int m_nIdTest = -1;
    int m_nIdProtocol = -1;
    int m_nIdArena = -1;
};

const wxDataFormat& GetTestUseFormat();

class CTestUseDataObject : public wxCustomDataObject
{
public:
    CTestUseDataObject();
    explicit CTestUseDataObject(const tTestUseDrag& drag);
    // False when the data is not three whole numbers with a test id of 0 or more.
    bool Read(tTestUseDrag& drag) const;
};

// The picture in mode 13 asks its companion what a drag over an arena or a drop does; the drag's
// own data is only read at the drop.
class CTestUseDropTarget : public wxDropTarget
{
public:
    explicit CTestUseDropTarget(CMyPict& picture);

    wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult def) override;
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override;
    void OnLeave() override;
    bool OnDrop(wxCoord x, wxCoord y) override;
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override;

private:
    IPictCompanion* Companion() const;

    CMyPict& m_picture;
};
