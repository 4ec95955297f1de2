// The AnimalSize and DefaultArena columns come from experiment files that may be damaged.
#include "animals/Animal.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The legacy MinSize and MaxSize columns may hold any int.
    std::int32_t legacy[2] = {0, 0};
    const std::size_t head = size < sizeof(legacy) ? size : sizeof(legacy);
    std::memcpy(legacy, data, head);
    const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data + head), size - head);

    CAnimal animal;
    animal.ParseSize(text, legacy[0], legacy[1]);
    const wxString written = animal.FormatSize();
    CAnimal again;
    again.ParseSize(written, 0, 0);
    if (again.FormatSize() != written && !wxString(text).Trim(true).Trim(false).empty())
        std::abort();
    FormatAnimalSizeText(animal.m_Size, true, true);

    animal.ParseDefaultArena(text);
    const wxString arena = animal.FormatDefaultArena();
    again.ParseDefaultArena(arena);
    if (again.FormatDefaultArena() != arena)
        std::abort();
    return 0;
}
