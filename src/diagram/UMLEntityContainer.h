#pragma once

#include "diagram/DiagramEntityContainer.h"
#include "diagram/UMLEntity.h"

#include <utility>

class CUMLLineSegment;

// A snapshot of the UML layer: names and links stay as they were, so that links resolve after undo.
class CUMLUndoItem : public CUndoItem
{
public:
    int m_paperThird = 0;
    wxString m_package;
};

// The objects of a flow or class diagram: links by name, chains of segments, a package filter.
// Every walk goes through GetAt, so objects of other packages are hidden from lookups. UI thread only.
class CUMLEntityContainer : public CDiagramEntityContainer
{
public:
    explicit CUMLEntityContainer(CDiagramClipboardHandler* clipboardHandler = nullptr);
    ~CUMLEntityContainer() override;

    // "paper:%i,%i,%i;".
    wxString GetString() const override;
    bool FromString(const wxString& element) override;
    CDiagramEntity* GetAt(int index) const override;
    void RemoveAt(int index) override;
    void RemoveAllSelected() override;
    void Undo() override;
    void Redo() override;
    void Snapshot() override;

    // The whole diagram from its text: objects replace the current ones, undo is cleared, names and
    // flow ids already used are reserved. Returns the number of elements refused.
    int LoadDiagramText(const wxString& text);
    // Every object's element in order, without a paper element.
    wxString GetDiagramText() const;

    CUMLEntity* FindObjectByName(const wxString& name) const;
    CUMLEntity* FindObjectByTitle(const wxString& title) const;
    CUMLLineSegment* GetSegmentTowardEnd(const CUMLLineSegment* segment) const;
    CUMLLineSegment* GetSegmentTowardStart(const CUMLLineSegment* segment) const;
    CUMLLineSegment* GetFirstSegment(CUMLLineSegment* segment) const;
    CUMLLineSegment* GetLastSegment(CUMLLineSegment* segment) const;
    CUMLEntity* GetStartNode(CUMLLineSegment* segment) const;
    CUMLEntity* GetEndNode(CUMLLineSegment* segment) const;
    // The segments of a segment's line from first to last; always holds the segment itself.
    std::vector<CUMLLineSegment*> GetChain(CUMLLineSegment* segment) const;
    int CountSelected() const;

    void RemoveDanglingSegments();
    void AdjustLinkedSegments(CUMLEntity* object, CUMLEntity* exempt);
    void JoinWithPreviousSegment(CUMLLineSegment* segment);
    void ApplyNodeLinkStyle(CUMLLineSegment* segment);
    platform::PixelPoint GetAttachPoint(const CUMLEntity* object, const CUMLLineSegment* segment) const;
    std::pair<int, int> GetLinkOffsetExtent(const wxString& name) const;

    void PushSnapshot(tUndoStack& stack);
    void RestoreSnapshot(tUndoStack& stack);
    void RelinkCopiedObjects(const std::vector<CDiagramEntity*>& objects);

    // The flow: each event's and action's preceding id from the lines, before the text is written.
    void FillPrecedingIds();
    // Events and actions share one id space; the counter is one more than the highest id after a load.
    int TakeFlowId();
    void SetNextFlowId(int id) { m_nextFlowId = id; }
    int GetNextFlowId() const { return m_nextFlowId; }
    void ResetFlowIdCounter();

    wxString GetPackage() const { return m_package; }
    void SetPackage(const wxString& package) { m_package = package; }
    unsigned GetDisplayOptions() const { return m_displayOptions; }
    void SetDisplayOptions(unsigned options) { m_displayOptions = options; }
    int GetPaperThird() const { return m_paperThird; }
    void SetPaperThird(int value) { m_paperThird = value; }
    const CUMLEntityDummy* GetPlaceholder() const { return &m_placeholder; }

protected:
    // A pasted or duplicated event or action whose id another one holds gets a new id.
    void OnObjectsPasted(int first) override;

private:
    void RemoveLine(CUMLLineSegment* segment);
    void RemoveObject(CDiagramEntity* object);
    void AdjustLinked(CUMLEntity* object, CUMLEntity* exempt, int depth);

    wxString m_package;
    unsigned m_displayOptions = 0;
    int m_paperThird = 0;
    int m_nextFlowId = 1;
    CUMLEntityDummy m_placeholder;
};
