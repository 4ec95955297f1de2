// A header picked by the user may hold anything: the import must end with a box or an error.
#include "diagram/UMLEntityClass.h"
#include "diagram/UMLEntityContainer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
    CUMLEntityContainer container;
    auto* box = static_cast<CUMLEntityClass*>(container.Add(std::make_unique<CUMLEntityClass>()));
    box->ImportHeaderText(text);
    box->GetString();
    auto* templ = static_cast<CUMLEntityClass*>(container.Add(std::make_unique<CUMLEntityClassTemplate>()));
    templ->ImportHeaderText(text);
    templ->GetString();
    return 0;
}
