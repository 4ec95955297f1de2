#pragma once

#include "diagram/DiagramEntity.h"

#include <memory>
#include <vector>

class CDiagramEntityContainer;

// The program's own paste buffer: clones of the copied objects, 10 units right and down of them.
// Nothing goes to the system clipboard. May be shared by several containers.
class CDiagramClipboardHandler
{
public:
    virtual ~CDiagramClipboardHandler() = default;

    virtual void Copy(const CDiagramEntity& object);
    virtual void Paste(CDiagramEntityContainer& container);
    virtual void CopyAllSelected(const CDiagramEntityContainer& container);
    virtual int ObjectsInPaste() const { return static_cast<int>(m_paste.size()); }
    virtual void ClearPaste() { m_paste.clear(); }
    const std::vector<std::unique_ptr<CDiagramEntity>>& GetData() const { return m_paste; }

private:
    std::vector<std::unique_ptr<CDiagramEntity>> m_paste;
};
