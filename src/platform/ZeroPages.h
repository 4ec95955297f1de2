#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <memory>

namespace platform
{

// Memory of its own mapping, which reads as 0 and takes room only in the pages written (reading an
// untouched page costs none either), and goes back to the system when the last owner lets it go:
// for large images of which little is written, and buffers that must not linger in the allocator
// once freed. Null when the system refuses. wholeWritten: the memory is written all over, so that
// large pages, where the system has them, save most of the faults of its first writes.
inline std::shared_ptr<unsigned char> MapZeroPages(size_t bytes, bool wholeWritten = false)
{
    if (bytes == 0)
        return nullptr;
    void* const at = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED)
        return nullptr;
    if (wholeWritten)
        madvise(at, bytes, MADV_HUGEPAGE);
    return std::shared_ptr<unsigned char>(static_cast<unsigned char*>(at),
                                          [bytes](unsigned char* p) { munmap(p, bytes); });
}

} // namespace platform
