// Class-diagram elements come with a protocol's stored diagram: reading a class box, its members
// and the other class-diagram objects, copying, drawing-size and generating from them must never
// crash or loop, and what is written reads back to the same text.
#include "diagram/UMLEntityClass.h"
#include "diagram/UMLEntityContainer.h"
#include "diagram/UMLEntityFactory.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
    // The input is offered as each kind's element, so that every reader sees it.
    for (const char* type :
         {"uml_class:", "uml_template:", "uml_label:", "uml_note:", "uml_package:", "uml_interface:"})
    {
        const wxString element = type + text;
        std::unique_ptr<CUMLEntity> object = CreateUMLEntityFromText(element);
        if (object == nullptr)
            continue;
        const wxString written = object->GetString();
        std::unique_ptr<CUMLEntity> again = CreateUMLEntityFromText(written.BeforeLast(';'));
        if (again == nullptr || again->GetString() != written)
        {
            fprintf(stderr, "W[%s]\n", (const char*)written.utf8_str());
            __builtin_trap();
        }
        const std::unique_ptr<CDiagramEntity> clone = object->Clone();
        clone->SetRect(0, 0, 1, 1);
        object->Export(2);
        if (auto* box = dynamic_cast<CUMLEntityClass*>(object.get()))
        {
            box->GetOperationList(1);
            box->GetAttributeList(1);
            box->GetInitializerList();
            CUMLEntityContainer container;
            auto* inside = static_cast<CUMLEntityClass*>(container.Add(std::move(object)));
            container.GetHeaderIncludes(*inside);
            container.GetSourceIncludes(*inside);
            container.GetPackagePath(*inside);
        }
    }
    return 0;
}
