// A protocol's flow diagram comes from an experiment file that may be damaged: reading it, walking
// its lines and editing it must never crash or loop, whatever the names and links say.
#include "diagram/UMLEntityContainer.h"
#include "diagram/UMLEntityFactory.h"
#include "diagram/UMLLineSegment.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);

    CDiagramEntity basic;
    basic.FromString(text);
    if (auto object = CreateUMLEntityFromText(text))
        CreateUMLEntityFromText(object->GetString().BeforeLast(';'));

    CUMLEntityContainer container;
    container.SetUndoDepth(3);
    container.LoadDiagramText(text);
    const wxString written = container.GetDiagramText();
    container.Snapshot();
    container.FillPrecedingIds();
    for (int i = 0; i < container.GetSize(); ++i)
    {
        auto* object = dynamic_cast<CUMLEntity*>(container.GetAt(i));
        if (auto* segment = dynamic_cast<CUMLLineSegment*>(object))
        {
            container.GetStartNode(segment);
            container.GetEndNode(segment);
            segment->AddLineStyle(STYLE_DASHED);
            container.JoinWithPreviousSegment(segment);
            break;
        }
    }
    for (int i = 0; i < container.GetSize(); ++i)
    {
        auto* object = dynamic_cast<CUMLEntity*>(container.GetAt(i));
        object->MoveRect(8, 8);
        container.AdjustLinkedSegments(object, nullptr);
        object->Select(true);
    }
    container.CopyAllSelected();
    container.Paste();
    container.Undo();
    container.Redo();
    container.RemoveDanglingSegments();
    if (container.GetSize() > 0)
        container.RemoveAt(0);
    container.RemoveAllSelected();
    container.Undo();

    // What was written reads back to the same text.
    CUMLEntityContainer again;
    again.LoadDiagramText(written);
    if (again.GetDiagramText() != written)
    {
        fprintf(stderr, "W[%s]\nA[%s]\n", (const char*)written.utf8_str(),
                (const char*)again.GetDiagramText().utf8_str());
        __builtin_trap();
    }
    return 0;
}
