#pragma once

#include "diagram/DiagramEntityContainer.h"
#include "diagram/UMLEntity.h"

#include <utility>

class CUMLEntityClass;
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

    // The class diagram's exports: 0 the .cpp files, 1 the .h files (written into the project folder,
    // the lines telling nothing), 2 the lines of the HTML page of the current package.
    void Export(std::vector<wxString>& lines, int format) const override;
    void ExportHtmlPage(std::vector<wxString>& lines) const;
    // One file per class box under the project folder; all or nothing: false and the reason in the
    // export error when a file cannot be made, and then no file of the set is written.
    bool ExportCppFiles() const;
    bool ExportHeaderFiles() const;
    void GetBaseClasses(const CUMLEntityClass& box, std::vector<wxString>& names,
                        std::vector<wxString>& access) const;
    std::vector<wxString> GetHeaderIncludes(const CUMLEntityClass& box) const;
    std::vector<wxString> GetSourceIncludes(const CUMLEntityClass& box) const;
    // The titles of the packages around an object, outermost first, joined by ":".
    wxString GetPackagePath(const CUMLEntity& object) const;
    // Command 197 of a link: the selected segment runs the other way.
    void ReverseLink();
    CDiagramEntity* GetFirstSelected() const;

    wxString GetProjectName() const { return m_projectName; }
    void SetProjectName(const wxString& name) { m_projectName = name; }
    wxString GetProjectFolder() const { return m_projectFolder; }
    void SetProjectFolder(const wxString& folder) { m_projectFolder = folder; }
    // Set: class names start with one letter that file and include names leave out.
    int GetStripLeadingClassLetter() const { return m_stripLetter; }
    void SetStripLeadingClassLetter(int strip) { m_stripLetter = strip; }
    wxString GetExportError() const { return m_exportError; }
    void SetExportError(const wxString& error) const { m_exportError = error; }
    // Where the templates of the generated files are read; the program's folder unless set.
    wxString GetTemplateFolder() const;
    void SetTemplateFolder(const wxString& folder) { m_templateFolder = folder; }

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
    bool ExportFiles(int format) const;
    std::vector<wxString> CollectHeaderIncludes(const CUMLEntityClass& box, bool strip) const;

    wxString m_package;
    unsigned m_displayOptions = 0;
    int m_paperThird = 0;
    int m_nextFlowId = 1;
    wxString m_projectName;
    wxString m_projectFolder;
    int m_stripLetter = 0;
    mutable wxString m_exportError;
    wxString m_templateFolder;
    CUMLEntityDummy m_placeholder;
};
