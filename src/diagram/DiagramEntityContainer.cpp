/*
 * Edits one diagram's objects, held in a single vector: adding, removing, reordering, selecting,
 * grouping, clipboard transfer and undo. Callers name an object by index or raw pointer; IndexOf
 * turns a pointer back into a position, so removing or reordering ignores an object not held here.
 * Undo works on clones of the whole diagram: Snapshot has to run before an edit, because Undo
 * brings back the state stored last. A restore destroys the live objects, so pointers taken before
 * it must not be used afterwards.
 */
#include "diagram/DiagramEntityContainer.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>

namespace
{
// Shared by all containers, so groups made in different diagrams get different numbers. Atomic, so
// that two callers cannot draw the same one.
std::atomic<unsigned> g_groupCounter{0};
} // namespace

CDiagramEntityContainer::CDiagramEntityContainer(CDiagramClipboardHandler* clipboardHandler)
    : m_clipboardHandler(clipboardHandler)
{
}

CDiagramEntityContainer::~CDiagramEntityContainer()
{
    // Only the embedded clipboard is emptied below; a handler passed in belongs to others, and its
    // contents stay.
    RemoveAll();
    ClearUndo();
    ClearRedo();
    m_internalClipboard.ClearPaste();
}

int CDiagramEntityContainer::NewGroupNumber()
{
    // Incremented before use, so the first group is 1 and 0 stays free for "no group", which is
    // what Ungroup sets.
    return static_cast<int>(++g_groupCounter);
}

wxString CDiagramEntityContainer::GetString() const
{
    return wxString::Format("paper:%d,%d;", m_paperSize.cx, m_paperSize.cy);
}

bool CDiagramEntityContainer::ReadPaperValues(const wxString& element, size_t count,
                                              std::vector<wxString>& values)
{
    // A second colon anywhere gives three parts and is refused. "paper : 800,600;" passes, as both
    // parts are trimmed, and yields "800" and "600". On a wrong count the values are still filled
    // in, so callers must go by the result.
    const std::vector<wxString> parts = SplitString(element, ':');
    if (parts.size() != 2)
        return false;
    wxString type = parts[0];
    wxString text = parts[1];
    type.Trim(true).Trim(false);
    text.Trim(true).Trim(false);
    if (type != "paper")
        return false;
    // Only the terminator goes: elements split out of a whole text arrive without it.
    if (!text.empty() && text.Last() == ';')
        text.RemoveLast();
    values = SplitString(text, ',');
    return values.size() == count;
}

bool CDiagramEntityContainer::FromString(const wxString& element)
{
    std::vector<wxString> sizes;
    if (!ReadPaperValues(element, 2, sizes))
        return false;
    // Reached only with exactly two values; a refused element leaves the present paper size as it
    // was.
    m_paperSize = {ParseDiagramInt(sizes[0]), ParseDiagramInt(sizes[1])};
    return true;
}

void CDiagramEntityContainer::Export(std::vector<wxString>& lines, int format) const
{
    for (const auto& object : m_objects)
        lines.push_back(object->Export(format));
}

CDiagramEntity* CDiagramEntityContainer::GetAt(int index) const
{
    if (index < 0 || index >= GetSize())
        return nullptr;
    return m_objects[index].get();
}

CDiagramEntity* CDiagramEntityContainer::Add(std::unique_ptr<CDiagramEntity> object)
{
    // The object is used before it is stored, so null is not allowed here.
    object->SetParent(this);
    m_objects.push_back(std::move(object));
    m_modified = true;
    return m_objects.back().get();
}

void CDiagramEntityContainer::RemoveAt(int index)
{
    if (index < 0 || index >= GetSize())
        return;
    m_objects.erase(m_objects.begin() + index);
    m_modified = true;
}

void CDiagramEntityContainer::RemoveAll()
{
    // Clearing an empty container is no change and must not set the modified flag.
    if (m_objects.empty())
        return;
    m_objects.clear();
    m_modified = true;
}

void CDiagramEntityContainer::RemoveAllSelected()
{
    // Runs from the top down: erasing an object shifts only those above it, which have been
    // visited already.
    for (int i = GetSize() - 1; i >= 0; --i)
        if (CDiagramEntity* object = GetAt(i); object != nullptr && object->IsSelected())
            RemoveAt(i);
}

int CDiagramEntityContainer::IndexOf(const CDiagramEntity* object) const
{
    // Compares addresses only and never looks into the object, so null or a stale pointer simply
    // gives -1.
    for (int i = GetSize() - 1; i >= 0; --i)
        if (m_objects[i].get() == object)
            return i;
    return -1;
}

void CDiagramEntityContainer::Remove(CDiagramEntity* object)
{
    const int index = IndexOf(object);
    if (index >= 0)
        RemoveAt(index);
}

void CDiagramEntityContainer::SelectAll()
{
    for (int i = 0; i < GetSize(); ++i)
        SelectAt(i, true);
}

void CDiagramEntityContainer::UnselectAll()
{
    for (int i = 0; i < GetSize(); ++i)
        SelectAt(i, false);
}

void CDiagramEntityContainer::Select(CDiagramEntity* object, bool selected)
{
    if (object != nullptr)
        object->Select(selected);
}

void CDiagramEntityContainer::SelectAt(int index, bool selected)
{
    // A negative index passes this test, but GetAt answers it with null and Select ignores null.
    if (index < GetSize())
        Select(GetAt(index), selected);
}

void CDiagramEntityContainer::PushSnapshot(tUndoStack& stack)
{
    // With undo switched off nothing is stored on either stack, Undo and Redo included.
    if (m_undoDepth == 0)
        return;
    auto item = std::make_unique<CUndoItem>();
    item->m_paperSize = m_paperSize;
    for (const auto& object : m_objects)
        item->m_objects.push_back(object->Clone());
    stack.push_back(std::move(item));
}

void CDiagramEntityContainer::RestoreSnapshot(tUndoStack& stack)
{
    if (stack.empty())
        return;
    // The live objects go first, then the stored ones are added as clones through Add, which sets
    // their parent and the modified flag.
    RemoveAll();
    CUndoItem& item = *stack.back();
    for (const auto& object : item.m_objects)
        Add(object->Clone());
    // Has to come before pop_back, which destroys the item the reference points to.
    m_paperSize = item.m_paperSize;
    stack.pop_back();
}

void CDiagramEntityContainer::Undo()
{
    // The present state goes on the opposite stack before it is replaced, otherwise the step could
    // not be taken back.
    PushSnapshot(m_redo);
    RestoreSnapshot(m_undo);
}

void CDiagramEntityContainer::Redo()
{
    PushSnapshot(m_undo);
    RestoreSnapshot(m_redo);
}

void CDiagramEntityContainer::Snapshot()
{
    if (m_undoDepth == 0)
        return;
    // A new edit starts from here, so the states undone earlier no longer follow from it.
    ClearRedo();
    // Makes room by dropping the oldest state: with a depth of 3 and three stored, the first is
    // erased and the new one becomes the third. A negative depth skips this.
    if (m_undoDepth > 0 && GetUndoCount() >= m_undoDepth)
        m_undo.erase(m_undo.begin());
    PushSnapshot(m_undo);
}

void CDiagramEntityContainer::Group()
{
    const int group = NewGroupNumber();
    for (int i = 0; i < GetSize(); ++i)
        if (CDiagramEntity* object = GetAt(i); object != nullptr && object->IsSelected())
            object->SetGroup(group);
}

void CDiagramEntityContainer::Ungroup()
{
    for (int i = 0; i < GetSize(); ++i)
        if (CDiagramEntity* object = GetAt(i); object != nullptr && object->IsSelected())
            object->SetGroup(0);
}

void CDiagramEntityContainer::Duplicate(CDiagramEntity* object)
{
    if (IndexOf(object) < 0)
        return;
    auto clone = object->Clone();
    // Shifted by 10 both ways so the copy does not hide the original: a corner at 30,40 comes to
    // 40,50.
    clone->SetRect(object->GetLeft() + 10, object->GetTop() + 10, object->GetRight() + 10,
                   object->GetBottom() + 10);
    const int first = GetSize();
    Add(std::move(clone));
    OnObjectsPasted(first);
}

void CDiagramEntityContainer::Cut(CDiagramEntity* object)
{
    // Copy comes first because Remove destroys the object.
    Copy(object);
    Remove(object);
}

CDiagramClipboardHandler* CDiagramEntityContainer::ClipboardHandler()
{
    // The embedded handler is taken up on first use, and GetClipboardHandler returns it from then
    // on.
    if (m_clipboardHandler == nullptr)
        m_clipboardHandler = &m_internalClipboard;
    return m_clipboardHandler;
}

void CDiagramEntityContainer::Copy(CDiagramEntity* object)
{
    if (object != nullptr)
        ClipboardHandler()->Copy(*object);
}

void CDiagramEntityContainer::Swap(int index1, int index2)
{
    if (index1 < 0 || index2 < 0 || index1 >= GetSize() || index2 >= GetSize())
        return;
    std::swap(m_objects[index1], m_objects[index2]);
    m_modified = true;
}

void CDiagramEntityContainer::MoveUp(CDiagramEntity* object)
{
    const int index = IndexOf(object);
    // For the topmost object index + 1 is out of range and Swap does nothing; MoveDown relies on
    // the same check at index 0.
    if (index >= 0)
        Swap(index, index + 1);
}

void CDiagramEntityContainer::MoveDown(CDiagramEntity* object)
{
    const int index = IndexOf(object);
    if (index >= 0)
        Swap(index, index - 1);
}

void CDiagramEntityContainer::BringToFront(CDiagramEntity* object)
{
    const int index = IndexOf(object);
    if (index < 0)
        return;
    // Ownership is taken out first, so that erase drops an empty pointer and not the object.
    auto owned = std::move(m_objects[index]);
    m_objects.erase(m_objects.begin() + index);
    m_objects.push_back(std::move(owned));
    m_modified = true;
}

void CDiagramEntityContainer::SendToBack(CDiagramEntity* object)
{
    const int index = IndexOf(object);
    if (index < 0)
        return;
    auto owned = std::move(m_objects[index]);
    m_objects.erase(m_objects.begin() + index);
    m_objects.insert(m_objects.begin(), std::move(owned));
    m_modified = true;
}

void CDiagramEntityContainer::Paste()
{
    // The size before pasting is the index of the first new object, which is what OnObjectsPasted
    // expects.
    const int first = GetSize();
    ClipboardHandler()->Paste(*this);
    OnObjectsPasted(first);
}

void CDiagramEntityContainer::CopyAllSelected()
{
    ClipboardHandler()->CopyAllSelected(*this);
}

int CDiagramEntityContainer::ObjectsInPaste()
{
    return ClipboardHandler()->ObjectsInPaste();
}

void CDiagramEntityContainer::ClearPaste()
{
    ClipboardHandler()->ClearPaste();
}

void CDiagramEntityContainer::PasteAt(platform::PixelPoint point)
{
    // Does not call ClipboardHandler: with no handler set, nothing has been copied through this
    // container yet.
    if (m_clipboardHandler == nullptr || m_clipboardHandler->ObjectsInPaste() == 0)
        return;
    const auto& buffer = m_clipboardHandler->GetData();
    // Computed in 64 bits, as differences of int coordinates may not fit an int; ClampToInt brings
    // the results back into range.
    std::int64_t left = INT64_MAX;
    std::int64_t top = INT64_MAX;
    for (const auto& object : buffer)
    {
        object->SetParent(this);
        const platform::PixelRect rect = object->GetRect();
        left = std::min<std::int64_t>(left, std::int64_t{rect.left} - 10);
        top = std::min<std::int64_t>(top, std::int64_t{rect.top} - 10);
    }
    // The margin of 10 cancels out, so the leftmost edge lands on the point. With left edges at 50
    // and 120, left is 40; for x = 200, dx is 150 and the objects come to 200 and 270, keeping
    // their distances.
    const std::int64_t dx = std::int64_t{point.x} - left - 10;
    const std::int64_t dy = std::int64_t{point.y} - top - 10;
    const int first = GetSize();
    for (const auto& object : buffer)
    {
        auto clone = object->Clone();
        const platform::PixelRect rect = clone->GetRect();
        clone->SetRect(platform::PixelRect{ClampToInt(rect.left + dx), ClampToInt(rect.top + dy),
                                           ClampToInt(rect.right + dx), ClampToInt(rect.bottom + dy)});
        m_objects.push_back(std::move(clone));
    }
    OnObjectsPasted(first);
}

void CDiagramEntityContainer::SendCommandToObjects(int command, bool selectedOnly, CDiagramEntity* sender,
                                                   wxWindow* window, bool markModified)
{
    // The count is taken once, so objects added by a command are not sent it. If a command removes
    // some, GetAt returns null past the end and the loop passes over it.
    const int count = GetSize();
    bool stop = false;
    for (int i = 0; i < count && !stop; ++i)
    {
        CDiagramEntity* object = GetAt(i);
        if (object == nullptr)
            continue;
        if (!selectedOnly || object->IsSelected())
        {
            // The first object that returns true ends the round, and those above it do not get the
            // command.
            stop = object->HandleCommand(command, sender, window);
            if (markModified)
                m_modified = true;
        }
    }
}
