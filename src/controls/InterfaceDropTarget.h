#pragma once

#include <wx/dnd.h>

// What a window that takes dragged test videos does with them (the picture control).
class IInterfaceDropHandler
{
public:
    virtual ~IInterfaceDropHandler() = default;
    // The effect a drop at (x, y) would have.
    virtual wxDragResult OnInterfaceDragOver(wxCoord x, wxCoord y, wxDragResult suggested) = 0;
    // The drag left the window: its highlight goes.
    virtual void OnInterfaceDragLeave() = 0;
    // The three numbers the dragging list wrote.
    virtual wxDragResult OnInterfaceDrop(wxCoord x, wxCoord y, int first, int second, int third,
                                         wxDragResult suggested) = 0;
};

// The drop target of the picture control. It takes only the program's own data format (three
// decimal lines), so text dragged from other programs is refused. Without a handler nothing is
// taken.
class CInterfaceDropTarget : public wxDropTarget
{
public:
    explicit CInterfaceDropTarget(IInterfaceDropHandler* handler);

    static const wxDataFormat& GetFormat();
    // What the dragging list hands to its drag source.
    static wxDataObject* MakeDataObject(int first, int second, int third);
    // All three are -1 first; true when the data holds the program's format. A missing line
    // reads as 0.
    static bool ReadDropData(const wxDataObject& data, int& first, int& second, int& third);

    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult suggested) override;
    void OnLeave() override;
    bool OnDrop(wxCoord x, wxCoord y) override;
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult suggested) override;

private:
    IInterfaceDropHandler* m_pHandler;
};
