// Cached result blobs come from experiment files that may be damaged: any bytes must read as a
// row or be refused, never read past their end, and what reads as a row must store again.
#include "results/ResultValues.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    std::unique_ptr<CResultTest> row = ParseResultValue(1, bytes);
    if (row && size >= 4)
    {
        const int type =
            static_cast<int>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<unsigned>(data[3]) << 24);
        SerializeResultValue(*row, type);
    }
    return 0;
}
