/*
 * Fills a buffer with selected, shifted clones of diagram objects and adds fresh clones of that
 * buffer to a container, so one copy can be pasted repeatedly.
 */
#include "diagram/DiagramClipboardHandler.h"

#include "diagram/DiagramEntityContainer.h"

#include <map>

void CDiagramClipboardHandler::Copy(const CDiagramEntity& object)
{
    ClearPaste();
    auto clone = object.Clone();
    clone->Select(true);
    clone->MoveRect(10, 10);
    m_paste.push_back(std::move(clone));
}

void CDiagramClipboardHandler::CopyAllSelected(const CDiagramEntityContainer& container)
{
    ClearPaste();
    for (int i = 0; i < container.GetSize(); ++i)
    {
        const CDiagramEntity* object = container.GetAt(i);
        if (object == nullptr || !object->IsSelected())
            continue;
        auto clone = object->Clone();
        clone->Select(true);
        clone->MoveRect(10, 10);
        clone->SetGroup(object->GetGroup());
        m_paste.push_back(std::move(clone));
    }
}

void CDiagramClipboardHandler::Paste(CDiagramEntityContainer& container)
{
    // Old group numbers map to new ones, one for each distinct group: buffered objects with groups
    // 5, 5 and 0 get, say, 9, 9 and 0, so grouped objects stay together after the paste and
    // ungrouped ones stay ungrouped.
    std::map<int, int> newGroups;
    for (const auto& object : m_paste)
        if (object->GetGroup() != 0 && !newGroups.contains(object->GetGroup()))
            newGroups[object->GetGroup()] = CDiagramEntityContainer::NewGroupNumber();
    for (const auto& object : m_paste)
    {
        auto clone = object->Clone();
        clone->SetGroup(object->GetGroup() == 0 ? 0 : newGroups[object->GetGroup()]);
        clone->SetParent(&container);
        container.Add(std::move(clone));
    }
}
