/*
 * Carries three ids through a drag and drop as a small text, and hands the drag over to the
 * picture's companion. The data object writes the text when the drag starts and checks it strictly
 * when it is read back. The drop target asks for its companion anew at each event, so a change of
 * mode during a drag takes effect at once, and it repaints the picture after each move, leave and
 * drop.
 */
#include "video/ui/TestUseDrop.h"

#include "video/ui/MyPict.h"

#include <wx/arrstr.h>

#include <cstdint>

const wxDataFormat& GetTestUseFormat()
{
    // Built at the first call and then shared, so the dragged data and the drop target name the
    // same format.
    static const wxDataFormat format("application/x-morvena-test-use");
    return format;
}

CTestUseDataObject::CTestUseDataObject() : wxCustomDataObject(GetTestUseFormat()) {}

CTestUseDataObject::CTestUseDataObject(const tTestUseDrag& drag) : wxCustomDataObject(GetTestUseFormat())
{
    const wxString text =
        wxString::Format("%d\n%d\n%d\n", drag.m_nIdTest, drag.m_nIdProtocol, drag.m_nIdArena);
    const wxScopedCharBuffer utf8 = text.utf8_str();
    SetData(utf8.length(), utf8.data());
}

bool CTestUseDataObject::Read(tTestUseDrag& drag) const
{
    const std::size_t size = GetSize();
    // Three numbers fit in far less; anything longer is not ours.
    if (size == 0 || size > 64)
        return false;
    // Text that is not valid UTF-8 converts to an empty string and fails the next test.
    const wxString text = wxString::FromUTF8(static_cast<const char*>(GetData()), size);
    if (!text.EndsWith("\n"))
        return false;
    // The last line end is cut off first, or the split would give a fourth, empty piece. The '\0'
    // turns off wxSplit's escape character.
    const wxArrayString lines = wxSplit(text.Left(text.length() - 1), '\n', '\0');
    if (lines.size() != 3)
        return false;
    long values[3] = {0, 0, 0};
    // Protocol and arena may be -1, the test id may not: 12, 3, -1 passes and -1, 3, 0 fails. The
    // upper bound keeps the casts to int exact, and drag stays untouched on failure.
    for (std::size_t i = 0; i < 3; ++i)
        if (!lines[i].ToLong(&values[i]) || values[i] < (i == 0 ? 0 : -1) || values[i] > INT32_MAX)
            return false;
    drag = {int(values[0]), int(values[1]), int(values[2])};
    return true;
}

CTestUseDropTarget::CTestUseDropTarget(CMyPict& picture) : m_picture(picture)
{
    // The drop target owns this object and deletes it. GetData fills it, which is why OnData can
    // cast it back.
    SetDataObject(new CTestUseDataObject);
}

IPictCompanion* CTestUseDropTarget::Companion() const
{
    return m_picture.GetMode() == kPictVideoUsesEdit ? m_picture.GetTarget() : nullptr;
}

wxDragResult CTestUseDropTarget::OnEnter(wxCoord x, wxCoord y, wxDragResult def)
{
    return OnDragOver(x, y, def);
}

wxDragResult CTestUseDropTarget::OnDragOver(wxCoord x, wxCoord y, wxDragResult)
{
    IPictCompanion* companion = Companion();
    const bool over =
        companion && companion->OnPictTestDragOver(m_picture, m_picture.ClientToImage(wxPoint(x, y)));
    m_picture.Refresh(true);
    return over ? wxDragCopy : wxDragNone;
}

void CTestUseDropTarget::OnLeave()
{
    if (IPictCompanion* companion = Companion())
        companion->OnPictTestDragLeave(m_picture);
    m_picture.Refresh(true);
}

bool CTestUseDropTarget::OnDrop(wxCoord, wxCoord)
{
    // The toolkit calls OnData only after true is returned here.
    return Companion() != nullptr;
}

wxDragResult CTestUseDropTarget::OnData(wxCoord x, wxCoord y, wxDragResult def)
{
    IPictCompanion* companion = Companion();
    tTestUseDrag drag;
    // GetData must come first, since it copies the dropped data into the object that Read parses.
    const bool read = GetData() && static_cast<CTestUseDataObject*>(GetDataObject())->Read(drag);
    bool taken = false;
    // Unreadable data ends the drag as if it had left the picture, because no leave event follows
    // a drop.
    if (companion && read)
        taken = companion->OnPictTestDrop(m_picture, m_picture.ClientToImage(wxPoint(x, y)), drag.m_nIdTest,
                                          drag.m_nIdProtocol, drag.m_nIdArena);
    else if (companion)
        companion->OnPictTestDragLeave(m_picture);
    m_picture.Refresh(true);
    return taken ? def : wxDragNone;
}
