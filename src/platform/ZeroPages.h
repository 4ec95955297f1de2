#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <memory>

namespace platform
{

// Memory of its own mapping, which reads as 0 and takes room only in the pages written (reading an
// untouched page costs none either), and goes back to the system when the last owner lets it go:
// for large images of which little is written, and buffers that must not linger in the allocator
// once freed. Null when the system refuses.
inline std::shared_ptr<unsigned char> MapZeroPages(size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    void* const at = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED)
        return nullptr;
    return std::shared_ptr<unsigned char>(static_cast<unsigned char*>(at),
                                          [bytes](unsigned char* p) { munmap(p, bytes); });
}

} // namespace platform
