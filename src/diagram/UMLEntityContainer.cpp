/*
 * Keeps the objects of a UML diagram and the links between them, which are names rather than
 * pointers: a segment's two ends can each hold the name of a node or of a neighbouring segment,
 * and a line is the chain these names form. Lookups walk that chain, and removal, moving and
 * joining build on them. Loops over GetAt see the current package, with a placeholder for objects
 * of others, whereas loops over m_objects see the whole diagram, as saving, undo and flow
 * numbering need. Undo and redo hold full copies of the diagram.
 */
#include "diagram/UMLEntityContainer.h"

#include "diagram/UMLEntityFactory.h"
#include "diagram/UMLLineSegment.h"

#include <algorithm>
#include <climits>
#include <map>
#include <new>
#include <set>
#include <tuple>

namespace
{

// Null in gives null out, so the result of a name lookup can be passed in unchecked.
CUMLLineSegment* AsSegment(CDiagramEntity* object)
{
    return dynamic_cast<CUMLLineSegment*>(object);
}

bool IsFlowNode(const CUMLEntity* object)
{
    return object != nullptr && (object->IsFlowEvent() || object->IsFlowAction());
}

} // namespace

CUMLEntityContainer::CUMLEntityContainer(CDiagramClipboardHandler* clipboardHandler)
    : CDiagramEntityContainer(clipboardHandler)
{
}

CUMLEntityContainer::~CUMLEntityContainer()
{
    ClearUndo();
    ClearRedo();
}

wxString CUMLEntityContainer::GetString() const
{
    // The field order must match FromString: a size of 2000 by 1000 with m_paperThird 3 gives
    // "paper:2000,1000,3;".
    return wxString::Format("paper:%d,%d,%d;", GetVirtualSize().cx, GetVirtualSize().cy, m_paperThird);
}

bool CUMLEntityContainer::FromString(const wxString& element)
{
    std::vector<wxString> sizes;
    // Nothing is changed until all three values are read; false tells LoadDiagramText to try the
    // element as an object instead.
    if (!ReadPaperValues(element, 3, sizes))
        return false;
    SetVirtualSize({ParseDiagramInt(sizes[0]), ParseDiagramInt(sizes[1])});
    m_paperThird = ParseDiagramInt(sizes[2]);
    return true;
}

// An object of another package is answered with the placeholder rather than null, so indices and
// GetSize stay those of the full list. Callers that act on the object itself compare the result
// with &m_placeholder first. With the package "all", nothing is hidden.
CDiagramEntity* CUMLEntityContainer::GetAt(int index) const
{
    CDiagramEntity* object = CDiagramEntityContainer::GetAt(index);
    if (object == nullptr || m_package == "all")
        return object;
    const auto* uml = dynamic_cast<const CUMLEntity*>(object);
    if (uml != nullptr && uml->GetPackage() != m_package)
        return const_cast<CUMLEntityDummy*>(&m_placeholder);
    return object;
}

// Replaces the diagram and its undo history with the text's elements and returns how many of them
// could not be read. A refused element does not stop the load.
int CUMLEntityContainer::LoadDiagramText(const wxString& text)
{
    RemoveAll();
    ClearUndo();
    ClearRedo();
    int refused = 0;
    for (wxString element : SplitString(text, ';'))
    {
        // Each element ends with ';', so the split can leave a blank piece behind the last one; it
        // must not count as refused. The trimming works on a copy and leaves the element as it
        // was.
        if (wxString(element).Trim(true).Trim(false).empty())
            continue;
        if (FromString(element))
            continue;
        std::unique_ptr<CUMLEntity> object = CreateUMLEntityFromText(element);
        if (object == nullptr)
        {
            ++refused;
            continue;
        }
        ReserveObjectName(object->GetName());
        Add(std::move(object));
    }
    // This has to wait until the objects are in, because the next flow id is derived from the
    // highest one loaded.
    ResetFlowIdCounter();
    SetModified(false);
    return refused;
}

wxString CUMLEntityContainer::GetDiagramText() const
{
    wxString text;
    // Walks m_objects and not GetAt, so that objects of packages not on show are written as well.
    for (const auto& object : m_objects)
        text += object->GetString();
    return text;
}

CUMLEntity* CUMLEntityContainer::FindObjectByName(const wxString& name) const
{
    // An empty link names nothing.
    if (name.empty())
        return nullptr;
    for (int i = 0; i < GetSize(); ++i)
    {
        CDiagramEntity* object = GetAt(i);
        // The placeholder is passed over, so a name that belongs to an object of another package
        // is not found while that package is hidden. The first match wins.
        if (object != &m_placeholder && object->GetName() == name)
            return dynamic_cast<CUMLEntity*>(object);
    }
    return nullptr;
}

CUMLEntity* CUMLEntityContainer::FindObjectByTitle(const wxString& title) const
{
    for (int i = 0; i < GetSize(); ++i)
    {
        CDiagramEntity* object = GetAt(i);
        if (object != &m_placeholder && object->GetTitle() == title)
            return dynamic_cast<CUMLEntity*>(object);
    }
    return nullptr;
}

// Finds the next segment of a line. The segment's own end link decides when it is set, and gives
// null when it names a node. When it is empty, the neighbour may hold the link instead: if A has
// no end link and B's start link is "A", the answer for A is B.
CUMLLineSegment* CUMLEntityContainer::GetSegmentTowardEnd(const CUMLLineSegment* segment) const
{
    const wxString link = segment->GetEndLink(LINK_END);
    if (link.empty())
    {
        // Without this test an unnamed segment would match the first segment whose start link is
        // empty, and unrelated lines would be joined.
        if (segment->GetName().empty())
            return nullptr;
        for (int i = 0; i < GetSize(); ++i)
            if (CUMLLineSegment* other = AsSegment(GetAt(i));
                other != nullptr && other->GetEndLink(LINK_START) == segment->GetName())
                return other;
        return nullptr;
    }
    return AsSegment(FindObjectByName(link));
}

// The mirror image of GetSegmentTowardEnd: an empty start link is resolved by looking for a
// segment whose end link names this one.
CUMLLineSegment* CUMLEntityContainer::GetSegmentTowardStart(const CUMLLineSegment* segment) const
{
    const wxString link = segment->GetEndLink(LINK_START);
    if (link.empty())
    {
        if (segment->GetName().empty())
            return nullptr;
        for (int i = 0; i < GetSize(); ++i)
            if (CUMLLineSegment* other = AsSegment(GetAt(i));
                other != nullptr && other->GetEndLink(LINK_END) == segment->GetName())
                return other;
        return nullptr;
    }
    return AsSegment(FindObjectByName(link));
}

// Damaged texts can link segments in a ring: no walk goes further than the number of objects.
CUMLLineSegment* CUMLEntityContainer::GetFirstSegment(CUMLLineSegment* segment) const
{
    CUMLLineSegment* current = segment;
    for (int steps = 0; steps < GetSize(); ++steps)
    {
        CUMLLineSegment* previous = GetSegmentTowardStart(current);
        // Coming back to the starting segment means a ring; the walk then stops at the last
        // segment reached before it. A ring that does not contain the starting segment is ended by
        // the step limit.
        if (previous == nullptr || previous == segment)
            break;
        current = previous;
    }
    return current;
}

CUMLLineSegment* CUMLEntityContainer::GetLastSegment(CUMLLineSegment* segment) const
{
    CUMLLineSegment* current = segment;
    for (int steps = 0; steps < GetSize(); ++steps)
    {
        CUMLLineSegment* next = GetSegmentTowardEnd(current);
        if (next == nullptr || next == segment)
            break;
        current = next;
    }
    return current;
}

CUMLEntity* CUMLEntityContainer::GetStartNode(CUMLLineSegment* segment) const
{
    CUMLEntity* node = FindObjectByName(GetFirstSegment(segment)->GetEndLink(LINK_START));
    // The outermost link can still name a segment, for instance in a ring; that is no node, so the
    // line counts as having no start.
    return AsSegment(node) != nullptr ? nullptr : node;
}

CUMLEntity* CUMLEntityContainer::GetEndNode(CUMLLineSegment* segment) const
{
    CUMLEntity* node = FindObjectByName(GetLastSegment(segment)->GetEndLink(LINK_END));
    return AsSegment(node) != nullptr ? nullptr : node;
}

// Gives the segments of a line in order from its start to its end. The set of visited segments
// ends the walk in a ring.
std::vector<CUMLLineSegment*> CUMLEntityContainer::GetChain(CUMLLineSegment* segment) const
{
    std::vector<CUMLLineSegment*> chain;
    std::set<const CUMLLineSegment*> seen;
    for (CUMLLineSegment* current = GetFirstSegment(segment);
         current != nullptr && seen.insert(current).second; current = GetSegmentTowardEnd(current))
        chain.push_back(current);
    // When links are held on one side or disagree, the walk from the first segment may not pass
    // through the given one. It is added anyway, so the result contains it and RemoveLine deletes
    // at least that segment.
    if (!seen.contains(segment))
        chain.push_back(segment);
    return chain;
}

int CUMLEntityContainer::CountSelected() const
{
    int count = 0;
    for (int i = 0; i < GetSize(); ++i)
        if (GetAt(i)->IsSelected())
            ++count;
    return count;
}

void CUMLEntityContainer::RemoveLine(CUMLLineSegment* segment)
{
    // The nodes must be found before anything is erased, because the search follows the segments
    // that are about to go.
    CUMLEntity* start = GetStartNode(segment);
    CUMLEntity* end = GetEndNode(segment);
    for (CUMLLineSegment* member : GetChain(segment))
    {
        const int index = IndexOf(member);
        if (index >= 0)
            m_objects.erase(m_objects.begin() + index);
    }
    SetModified(true);
    // The nodes are updated after the erasure, so that they see the lines that remain.
    if (start != nullptr)
        start->UpdateSizeLimits();
    if (end != nullptr)
        end->UpdateSizeLimits();
}

// A segment takes its whole line with it, and a node first takes the lines attached to it, so no
// link is left naming an object that is gone. The object is destroyed here, and pointers to it
// must not be used afterwards.
void CUMLEntityContainer::RemoveObject(CDiagramEntity* object)
{
    if (CUMLLineSegment* segment = AsSegment(object))
    {
        RemoveLine(segment);
        return;
    }
    const wxString name = object->GetName();
    // Lines already passed do not name the object, so the walk goes on below a removed line.
    for (int i = GetSize() - 1; i >= 0; i = std::min(i - 1, GetSize() - 1))
    {
        CUMLLineSegment* segment = AsSegment(GetAt(i));
        if (segment != nullptr && !name.empty() &&
            (segment->GetEndLink(LINK_START) == name || segment->GetEndLink(LINK_END) == name))
            RemoveLine(segment);
    }
    // The index is looked up now and not earlier, because removing lines may have shifted the
    // object.
    const int index = IndexOf(object);
    if (index >= 0)
    {
        m_objects.erase(m_objects.begin() + index);
        SetModified(true);
    }
}

void CUMLEntityContainer::RemoveAt(int index)
{
    CDiagramEntity* object = GetAt(index);
    // The placeholder is not an element of the list, so an index that hits an object of another
    // package removes nothing.
    if (object == nullptr || object == &m_placeholder)
        return;
    RemoveObject(object);
}

void CUMLEntityContainer::RemoveAllSelected()
{
    // One removal can take several objects, so the index is capped at the new end: at i = 9 of 10
    // objects, losing a line of four segments leaves six, and the walk goes on at min(8, 5) = 5.
    for (int i = GetSize() - 1; i >= 0; i = std::min(i - 1, GetSize() - 1))
    {
        CDiagramEntity* object = GetAt(i);
        // IsDeletable is asked of the selected object alone; lines attached to a removed node go
        // with it even when they are not selected.
        if (object != nullptr && object->IsSelected() && object->IsDeletable())
            RemoveObject(object);
    }
}

// Removes lines that lack a node at either end. Each removal invalidates the indices, so the
// search starts again from the first object until a full pass finds nothing.
void CUMLEntityContainer::RemoveDanglingSegments()
{
    for (bool removed = true; removed;)
    {
        removed = false;
        for (int i = 0; i < GetSize(); ++i)
        {
            CUMLLineSegment* segment = AsSegment(GetAt(i));
            if (segment != nullptr && (GetStartNode(segment) == nullptr || GetEndNode(segment) == nullptr))
            {
                RemoveLine(segment);
                removed = true;
                break;
            }
        }
    }
}

// Gives the point where a segment touches an object, or {-1, -1} when neither end names the object
// or the side is not one of its four. The offset counts from the top on the left and right sides
// and from the left on the top and bottom: with top 50 and offset 20 on the right side, y is 70.
// If both ends name the object, the start is used.
platform::PixelPoint CUMLEntityContainer::GetAttachPoint(const CUMLEntity* object,
                                                         const CUMLLineSegment* segment) const
{
    int side = 0;
    int offset = 0;
    if (!object->GetName().empty() && segment->GetEndLink(LINK_START) == object->GetName())
        side = segment->GetEndSide(LINK_START), offset = segment->m_offsetStart;
    else if (!object->GetName().empty() && segment->GetEndLink(LINK_END) == object->GetName())
        side = segment->GetEndSide(LINK_END), offset = segment->m_offsetEnd;
    else
        return {-1, -1};
    const platform::PixelPoint p = object->GetLinkPoint(side);
    const platform::PixelRect r = object->GetRect();
    if (side == LINK_LEFT || side == LINK_RIGHT)
        return {p.x, ClampToInt(std::int64_t{r.top} + offset)};
    if (side == LINK_TOP || side == LINK_BOTTOM)
        return {ClampToInt(std::int64_t{r.left} + offset), p.y};
    return {-1, -1};
}

void CUMLEntityContainer::AdjustLinkedSegments(CUMLEntity* object, CUMLEntity* exempt)
{
    AdjustLinked(object, exempt, 0);
}

// Passes a movement on through the links. A node pulls the ends of its attached segments along; a
// segment pulls the node or segment that its own links name. Each call hands itself on as exempt,
// so that the movement does not run straight back to where it came from.
void CUMLEntityContainer::AdjustLinked(CUMLEntity* object, CUMLEntity* exempt, int depth)
{
    // Each step moves one object along a line; a ring of links in a damaged text would not end.
    if (object == nullptr || depth > 2 * GetSize() + 2)
        return;
    const auto rectOf = [](const CDiagramEntity* o)
    { return std::make_tuple(o->GetLeft(), o->GetTop(), o->GetRight(), o->GetBottom()); };
    CUMLLineSegment* self = AsSegment(object);
    if (self == nullptr)
    {
        const wxString name = object->GetName();
        if (name.empty())
            return;
        for (int i = 0; i < GetSize(); ++i)
        {
            CUMLLineSegment* s = AsSegment(GetAt(i));
            if (s == nullptr || s == exempt || s->IsSelected() ||
                (m_package != "all" && s->GetPackage() != m_package))
                continue;
            const auto before = rectOf(s);
            if (s->GetEndLink(LINK_START) == name)
            {
                const platform::PixelPoint p = GetAttachPoint(object, s);
                const int side = s->GetEndSide(LINK_START);
                // Both coordinates across the line are set together, so a segment on a left or
                // right side stays horizontal: from (100,50)-(200,50), an attach point of (110,60)
                // gives (110,60)-(200,60). The other end then has to follow, which the recursion
                // takes care of.
                if (side == LINK_LEFT || side == LINK_RIGHT)
                    s->SetTop(p.y), s->SetLeft(p.x), s->SetBottom(p.y);
                else if (side == LINK_TOP || side == LINK_BOTTOM)
                    s->SetTop(p.y), s->SetLeft(p.x), s->SetRight(p.x);
            }
            // Not an else branch, because one segment can have both ends on the same object. For
            // the same reason the point is worked out here: GetAttachPoint would answer for the
            // start.
            if (s->GetEndLink(LINK_END) == name)
            {
                const int side = s->GetEndSide(LINK_END);
                const platform::PixelPoint p = object->GetLinkPoint(side);
                const platform::PixelRect r = object->GetRect();
                if (side == LINK_LEFT || side == LINK_RIGHT)
                {
                    const double y = ClampToInt(std::int64_t{r.top} + s->m_offsetEnd);
                    s->SetBottom(y), s->SetRight(p.x), s->SetTop(y);
                }
                else if (side == LINK_TOP || side == LINK_BOTTOM)
                {
                    const double x = ClampToInt(std::int64_t{r.left} + s->m_offsetEnd);
                    s->SetBottom(p.y), s->SetRight(x), s->SetLeft(x);
                }
            }
            // Recursing only on a real change lets the movement die out once everything fits.
            if (rectOf(s) != before)
                AdjustLinked(s, object, depth + 1);
        }
        return;
    }
    for (int end : {LINK_END, LINK_START})
    {
        const wxString link = self->GetEndLink(end);
        if (link.empty() || link == self->GetName())
            continue;
        CUMLEntity* target = FindObjectByName(link);
        if (target == nullptr || target == exempt || target->IsSelected())
            continue;
        const platform::PixelPoint e = self->GetLinkPoint(end);
        const int side = self->GetEndSide(end);
        if (IsNodeSide(side))
        {
            const platform::PixelPoint q = GetAttachPoint(target, self);
            const bool across = side == LINK_TOP || side == LINK_BOTTOM;
            // A node gives way only across the line, since along it the segment can change its
            // length. With a left or right side, an end at y = 80 and an attach point at y = 70,
            // the node moves by (0, 10).
            const double delta = across ? double(e.x) - q.x : double(e.y) - q.y;
            if (delta != 0)
            {
                target->MoveRect(across ? delta : 0, across ? 0 : delta);
                AdjustLinked(target, self, depth + 1);
            }
            continue;
        }
        CUMLLineSegment* t = AsSegment(target);
        // When the target is a segment, the side tells which of its ends is joined here.
        if (t == nullptr || (side != LINK_START && side != LINK_END))
            continue;
        const auto before = rectOf(t);
        if (side == LINK_START)
        {
            t->SetLeft(e.x);
            t->SetTop(e.y);
            if (t->GetTop() == t->GetBottom())
                t->SetBottom(t->GetTop());
            else
                t->SetRight(t->GetLeft());
        }
        else
        {
            t->SetRight(e.x);
            t->SetBottom(e.y);
            if (t->GetTop() == t->GetBottom())
                t->SetTop(t->GetBottom());
            else
                t->SetLeft(t->GetRight());
        }
        if (rectOf(t) != before)
            AdjustLinked(t, self, depth + 1);
    }
}

// Merges a segment with the one before it when both run in the same direction: the segment is
// stretched back over the previous one, inherits its start link, side and offset, and the previous
// one is destroyed. The style is applied even when no merge follows.
void CUMLEntityContainer::JoinWithPreviousSegment(CUMLLineSegment* segment)
{
    ApplyNodeLinkStyle(segment);
    CUMLLineSegment* previous = GetSegmentTowardStart(segment);
    if (previous == nullptr || previous == segment || previous->IsHorizontal() != segment->IsHorizontal())
        return;
    segment->SetLeft(previous->GetLeft());
    segment->SetTop(previous->GetTop());
    segment->SetEndLink(LINK_START, previous->GetEndLink(LINK_START));
    segment->SetEndSide(LINK_START, previous->GetEndSide(LINK_START));
    segment->m_offsetStart = previous->m_offsetStart;
    // The segment before the removed one may name it in its end link and is redirected to the
    // survivor. It has to be found while the previous segment still exists; the comparisons keep a
    // ring from being linked to itself.
    CUMLLineSegment* before = GetSegmentTowardStart(previous);
    if (before != nullptr && before != segment && before != previous)
        before->SetEndLink(LINK_END, segment->GetName());
    const int index = IndexOf(previous);
    if (index >= 0)
    {
        m_objects.erase(m_objects.begin() + index);
        SetModified(true);
    }
}

void CUMLEntityContainer::ApplyNodeLinkStyle(CUMLLineSegment* segment)
{
    const CUMLEntity* start = GetStartNode(segment);
    const CUMLEntity* end = GetEndNode(segment);
    // A note at either end takes precedence over a package, and a package counts only at the end
    // of the line, not at its start.
    if ((start != nullptr && start->GetType() == "uml_note") ||
        (end != nullptr && end->GetType() == "uml_note"))
        segment->AddLineStyle(STYLE_DASHED);
    else if (end != nullptr && end->GetType() == "uml_package")
        segment->SetLineStyle(STYLE_CIRCLECROSS);
}

std::pair<int, int> CUMLEntityContainer::GetLinkOffsetExtent(const wxString& name) const
{
    // The first value is for horizontal lines, the second for vertical ones; -1 remains where no
    // such line is attached. If both ends of a segment name the object, its end offset is used.
    std::pair<int, int> extent{-1, -1};
    bool horizontal = false;
    bool vertical = false;
    for (int i = 0; i < GetSize() && !(horizontal && vertical); ++i)
    {
        const CUMLLineSegment* s = AsSegment(GetAt(i));
        if (s == nullptr || name.empty())
            continue;
        int value = 0;
        if (s->GetEndLink(LINK_END) == name)
            value = s->m_offsetEnd;
        else if (s->GetEndLink(LINK_START) == name)
            value = s->m_offsetStart;
        else
            continue;
        if (s->IsHorizontal())
            extent.first = std::max(extent.first, value), horizontal = true;
        else
            extent.second = std::max(extent.second, value), vertical = true;
    }
    return extent;
}

// Puts a full copy of the diagram on the stack. When memory runs out, the oldest entry is dropped
// and the copy is tried again; with no entry left to drop, it returns without adding one.
void CUMLEntityContainer::PushSnapshot(tUndoStack& stack)
{
    for (;;)
    {
        try
        {
            auto item = std::make_unique<CUMLUndoItem>();
            item->m_paperSize = GetVirtualSize();
            item->m_paperThird = m_paperThird;
            item->m_package = m_package;
            std::vector<CDiagramEntity*> clones;
            for (const auto& object : m_objects)
            {
                item->m_objects.push_back(object->Clone());
                // Links go by name, so each clone takes its original's name to keep the links
                // valid inside the snapshot.
                item->m_objects.back()->SetName(object->GetName());
                clones.push_back(item->m_objects.back().get());
            }
            RelinkCopiedObjects(clones);
            stack.push_back(std::move(item));
            return;
        }
        catch (const std::bad_alloc&)
        {
            if (stack.empty())
                return;
            stack.erase(stack.begin());
        }
    }
}

// Replaces the diagram with the newest entry of the stack and removes that entry. The entry is
// popped last, because item refers to it until then.
void CUMLEntityContainer::RestoreSnapshot(tUndoStack& stack)
{
    if (stack.empty())
        return;
    RemoveAll();
    auto& item = static_cast<CUMLUndoItem&>(*stack.back());
    std::vector<CDiagramEntity*> added;
    for (const auto& object : item.m_objects)
    {
        auto clone = object->Clone();
        clone->SetName(object->GetName());
        added.push_back(Add(std::move(clone)));
    }
    RelinkCopiedObjects(added);
    SetVirtualSize(item.m_paperSize);
    m_paperThird = item.m_paperThird;
    m_package = item.m_package;
    stack.pop_back();
}

void CUMLEntityContainer::Snapshot()
{
    // A depth of zero turns undo off. A negative depth passes this test and the one below, and so
    // sets no limit.
    if (GetUndoDepth() == 0)
        return;
    // An unchanged diagram takes no step, and then no older step is given up for it either.
    if (!m_undo.empty())
    {
        const auto& newest = static_cast<const CUMLUndoItem&>(*m_undo.back());
        bool same = newest.m_paperSize == GetVirtualSize() && newest.m_paperThird == m_paperThird &&
                    newest.m_package == m_package && newest.m_objects.size() == m_objects.size();
        // Objects are compared position by position, so a changed order can count as a change too.
        for (size_t i = 0; same && i < m_objects.size(); ++i)
            same = !newest.m_objects[i]->Differs(*m_objects[i]);
        if (same)
            return;
    }
    // Makes room before the push: with a depth of 10 and 10 steps held, the oldest goes and the
    // count stays at 10.
    if (GetUndoDepth() > 0 && GetUndoCount() >= GetUndoDepth())
        m_undo.erase(m_undo.begin());
    // A new step starts a new course of changes, to which the undone states no longer belong.
    ClearRedo();
    PushSnapshot(m_undo);
}

void CUMLEntityContainer::Undo()
{
    if (m_undo.empty())
        return;
    // The current state must be saved for Redo before the restore replaces the objects.
    PushSnapshot(m_redo);
    RestoreSnapshot(m_undo);
}

void CUMLEntityContainer::Redo()
{
    if (m_redo.empty())
        return;
    PushSnapshot(m_undo);
    RestoreSnapshot(m_redo);
}

// Redirects links within a group of copied objects from old names to new ones. If a box with old
// id "A" is now named "B", segments of the group linked to "A" are linked to "B"; segments outside
// the group are left alone.
void CUMLEntityContainer::RelinkCopiedObjects(const std::vector<CDiagramEntity*>& objects)
{
    for (CDiagramEntity* object : objects)
    {
        auto* uml = dynamic_cast<CUMLEntity*>(object);
        if (uml == nullptr || uml->GetOldId().empty())
            continue;
        const wxString oldName = uml->GetOldId();
        for (CDiagramEntity* other : objects)
        {
            CUMLLineSegment* segment = AsSegment(other);
            if (segment == nullptr || other == object)
                continue;
            if (segment->GetEndLink(LINK_START) == oldName)
                segment->SetEndLink(LINK_START, uml->GetName());
            if (segment->GetEndLink(LINK_END) == oldName)
                segment->SetEndLink(LINK_END, uml->GetName());
        }
        // Cleared so that a later call does not redirect links by this name again.
        uml->SetOldId(wxString());
    }
}

// Sets the preceding id of each flow node from the lines that end at it, or -1 where there is
// none. If several lines reach one node, the last in object order decides.
void CUMLEntityContainer::FillPrecedingIds()
{
    std::vector<CUMLEntity*> nodes;
    for (int i = 0; i < GetSize(); ++i)
        if (auto* node = dynamic_cast<CUMLEntity*>(GetAt(i)); IsFlowNode(node))
        {
            node->SetPrecedingId(-1);
            nodes.push_back(node);
        }
    bool afterAction = false;
    for (int i = 0; i < GetSize(); ++i)
    {
        CUMLLineSegment* segment = AsSegment(GetAt(i));
        if (segment == nullptr)
            continue;
        CUMLEntity* start = GetStartNode(segment);
        CUMLEntity* end = GetEndNode(segment);
        if (!IsFlowNode(start) || !IsFlowNode(end))
            continue;
        end->SetPrecedingId(start->GetFlowId());
        afterAction = afterAction || start->IsFlowAction();
    }
    // Without a line that leaves an action, the ids set so far all belong to events and need no
    // resolving.
    if (!afterAction)
        return;
    // A run knows only events: what follows an action follows the event that emits it, through
    // any chain of actions. The walk reads the ids the lines gave, never ones already resolved,
    // so the result does not depend on the order of the nodes; a ring of actions resolves to -1.
    std::set<int> eventIds;
    // The first action of each id, with the id the lines gave it.
    std::map<int, int> actionFromLines;
    for (const CUMLEntity* node : nodes)
        if (node->IsFlowEvent())
            eventIds.insert(node->GetFlowId());
        else
            actionFromLines.emplace(node->GetFlowId(), node->GetPrecedingId());
    for (CUMLEntity* node : nodes)
    {
        int id = node->GetPrecedingId();
        // With event 1, actions 2 and 3 and event 4 in a row, the lines give 4 the id 3; the walk
        // goes 3, 2, 1 and stops at event 1. The step count ends a ring of actions.
        for (size_t steps = 0; id != -1 && !eventIds.contains(id); ++steps)
        {
            const auto action = actionFromLines.find(id);
            id = action == actionFromLines.end() || steps == nodes.size() ? -1 : action->second;
        }
        node->SetPrecedingId(id);
    }
}

void CUMLEntityContainer::ResetFlowIdCounter()
{
    int highest = 0;
    for (const auto& object : m_objects)
        if (auto* node = dynamic_cast<const CUMLEntity*>(object.get()); IsFlowNode(node))
            highest = std::max(highest, node->GetFlowId());
    // A diagram without flow nodes starts at 1. At INT_MAX the counter stays put, as adding one
    // would overflow.
    m_nextFlowId = highest == INT_MAX ? INT_MAX : highest + 1;
}

// Hands out the next flow id. The highest id in use is looked up again, since objects with larger
// ids may have joined the diagram: with the counter at 4 and a highest id of 7, the result is 8
// and the counter moves to 9. The counter does not go back here when nodes are removed.
int CUMLEntityContainer::TakeFlowId()
{
    int highest = 0;
    for (const auto& object : m_objects)
        if (auto* node = dynamic_cast<const CUMLEntity*>(object.get()); IsFlowNode(node))
            highest = std::max(highest, node->GetFlowId());
    if (highest != INT_MAX)
        m_nextFlowId = std::max(m_nextFlowId, highest + 1);
    const int id = m_nextFlowId;
    if (m_nextFlowId != INT_MAX)
        ++m_nextFlowId;
    return id;
}

void CUMLEntityContainer::OnObjectsPasted(int first)
{
    // A pasted event or action is a new node of the flow: it never shares the id of the one it
    // was copied or cut from. The preceding ids follow the links again before the text is saved.
    for (int i = std::max(first, 0); i < GetSize(); ++i)
    {
        auto* node = dynamic_cast<CUMLEntity*>(m_objects[i].get());
        if (IsFlowNode(node))
            node->SetFlowId(TakeFlowId());
    }
}
