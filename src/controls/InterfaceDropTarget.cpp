/*
 * Carries three integers from a dragging list to a handler window in a private drag-and-drop
 * format. MakeDataObject writes the numbers as text and ReadDropData turns them back, so the two
 * must change together. During the drag the handler is only told positions; the numbers are read
 * in OnData, once OnDrop has accepted.
 */
#include "controls/InterfaceDropTarget.h"

#include <wx/tokenzr.h>

#include <vector>

CInterfaceDropTarget::CInterfaceDropTarget(IInterfaceDropHandler* handler)
    : wxDropTarget(new wxCustomDataObject(GetFormat())), m_pHandler(handler)
{
}

const wxDataFormat& CInterfaceDropTarget::GetFormat()
{
    static const wxDataFormat format("application/x-morvena-test-video");
    return format;
}

wxDataObject* CInterfaceDropTarget::MakeDataObject(int first, int second, int third)
{
    auto* data = new wxCustomDataObject(GetFormat());
    // The numbers 4, 0 and 12 make seven bytes, "4", "0" and "12" each with a newline; no
    // terminating null is counted.
    const std::string text = wxString::Format("%i\n%i\n%i\n", first, second, third).ToStdString();
    data->SetData(text.size(), text.data());
    return data;
}

bool CInterfaceDropTarget::ReadDropData(const wxDataObject& data, int& first, int& second, int& third)
{
    first = second = third = -1;
    if (!data.IsSupported(GetFormat(), wxDataObject::Get))
        return false;
    const size_t size = data.GetDataSize(GetFormat());
    std::vector<char> bytes(size + 1, '\0');
    if (size > 0 && !data.GetDataHere(GetFormat(), bytes.data()))
        return false;
    const wxString text = wxString::FromUTF8(bytes.data(), size);
    // Empty lines must count as tokens: 5, an empty line and 7 read as 5, 0, 7, where the default
    // mode would skip the gap and move 7 into second.
    wxStringTokenizer lines(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    int* values[] = {&first, &second, &third};
    for (int* value : values)
        *value = lines.HasMoreTokens() ? wxAtoi(lines.GetNextToken()) : 0;
    return true;
}

wxDragResult CInterfaceDropTarget::OnDragOver(wxCoord x, wxCoord y, wxDragResult suggested)
{
    if (m_pHandler == nullptr)
        return wxDragNone;
    return m_pHandler->OnInterfaceDragOver(x, y, suggested);
}

void CInterfaceDropTarget::OnLeave()
{
    if (m_pHandler != nullptr)
        m_pHandler->OnInterfaceDragLeave();
    wxDropTarget::OnLeave();
}

bool CInterfaceDropTarget::OnDrop(wxCoord, wxCoord)
{
    return m_pHandler != nullptr;
}

wxDragResult CInterfaceDropTarget::OnData(wxCoord x, wxCoord y, wxDragResult suggested)
{
    // GetData copies the dragged bytes into the target's data object, so it has to succeed before
    // ReadDropData looks there.
    if (m_pHandler == nullptr || !GetData())
        return wxDragNone;
    int first = -1, second = -1, third = -1;
    if (!ReadDropData(*GetDataObject(), first, second, third))
        return wxDragNone;
    return m_pHandler->OnInterfaceDrop(x, y, first, second, third, suggested);
}
