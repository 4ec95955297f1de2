#pragma once

#include "diagram/DiagramClipboardHandler.h"
#include "diagram/DiagramEntity.h"

#include <memory>
#include <vector>

// One whole-diagram snapshot on an undo or redo stack; owns its clones.
class CUndoItem
{
public:
    virtual ~CUndoItem() = default;

    std::vector<std::unique_ptr<CDiagramEntity>> m_objects;
    tDiagramSize m_paperSize;
};

using tUndoStack = std::vector<std::unique_ptr<CUndoItem>>;

// The objects of one diagram in z-order (index 0 at the bottom), owned, with the paper size, the
// undo and redo stacks and the clipboard. UI thread only.
class CDiagramEntityContainer
{
public:
    // The handler, when given, is shared and not owned; else the embedded one is used.
    explicit CDiagramEntityContainer(CDiagramClipboardHandler* clipboardHandler = nullptr);
    virtual ~CDiagramEntityContainer();
    CDiagramEntityContainer(const CDiagramEntityContainer&) = delete;
    CDiagramEntityContainer& operator=(const CDiagramEntityContainer&) = delete;

    // The paper element "paper:%i,%i;".
    virtual wxString GetString() const;
    virtual bool FromString(const wxString& element);
    // The comma-separated values of a "paper:" element, when there are exactly count of them.
    static bool ReadPaperValues(const wxString& element, size_t count, std::vector<wxString>& values);
    virtual void Export(std::vector<wxString>& lines, int format) const;

    virtual void SetClipboardHandler(CDiagramClipboardHandler* handler) { m_clipboardHandler = handler; }
    virtual CDiagramClipboardHandler* GetClipboardHandler() const { return m_clipboardHandler; }

    virtual CDiagramEntity* GetAt(int index) const;
    int GetSize() const { return static_cast<int>(m_objects.size()); }
    // Takes ownership; returns the object added.
    CDiagramEntity* Add(std::unique_ptr<CDiagramEntity> object);
    virtual void RemoveAt(int index);
    void RemoveAll();
    virtual void RemoveAllSelected();
    void Remove(CDiagramEntity* object);
    void SelectAll();
    void UnselectAll();
    void Select(CDiagramEntity* object, bool selected);
    void SelectAt(int index, bool selected);

    virtual void Undo();
    virtual void Redo();
    virtual void Snapshot();
    void ClearUndo() { m_undo.clear(); }
    void ClearRedo() { m_redo.clear(); }
    bool IsUndoPossible() const { return !m_undo.empty(); }
    bool IsRedoPossible() const { return !m_redo.empty(); }
    int GetUndoCount() const { return static_cast<int>(m_undo.size()); }
    int GetRedoCount() const { return static_cast<int>(m_redo.size()); }
    // 0 switches undo off; a negative depth is no limit.
    void SetUndoDepth(int depth) { m_undoDepth = depth; }
    int GetUndoDepth() const { return m_undoDepth; }

    void Group();
    void Ungroup();
    void Duplicate(CDiagramEntity* object);
    void Cut(CDiagramEntity* object);
    void Copy(CDiagramEntity* object);
    void MoveUp(CDiagramEntity* object);
    void MoveDown(CDiagramEntity* object);
    void BringToFront(CDiagramEntity* object);
    void SendToBack(CDiagramEntity* object);
    void Paste();
    void CopyAllSelected();
    int ObjectsInPaste();
    void ClearPaste();
    void PasteAt(platform::PixelPoint point);

    void SendCommandToObjects(int command, bool selectedOnly, CDiagramEntity* sender, wxWindow* window,
                              bool markModified);

    tDiagramSize GetVirtualSize() const { return m_paperSize; }
    void SetVirtualSize(tDiagramSize size) { m_paperSize = size; }
    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

    // Takes the next number of the process-wide group counter.
    static int NewGroupNumber();

protected:
    // Called after objects were pasted or duplicated at indices first and up.
    virtual void OnObjectsPasted(int first) { (void)first; }
    CDiagramClipboardHandler* ClipboardHandler();
    int IndexOf(const CDiagramEntity* object) const;
    void Swap(int index1, int index2);

    // The objects unfiltered, for snapshots and texts.
    std::vector<std::unique_ptr<CDiagramEntity>> m_objects;
    tUndoStack m_undo;
    tUndoStack m_redo;

private:
    void PushSnapshot(tUndoStack& stack);
    void RestoreSnapshot(tUndoStack& stack);

    int m_undoDepth = 0;
    tDiagramSize m_paperSize;
    CDiagramClipboardHandler* m_clipboardHandler = nullptr;
    CDiagramClipboardHandler m_internalClipboard;
    bool m_modified = false;
};
