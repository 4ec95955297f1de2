#pragma once

// Unsigned 32-bit varints of the stored blobs: 7 bits a byte, low group first, the high bit on
// every byte but the last.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Writes at most 5 bytes; the caller has made room.
inline std::uint8_t* PutVarint(std::uint8_t* out, std::uint32_t v)
{
    while (v >= 0x80)
    {
        *out++ = static_cast<std::uint8_t>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    *out++ = static_cast<std::uint8_t>(v);
    return out;
}

inline void PutVarint(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    std::uint8_t bytes[5];
    out.insert(out.end(), bytes, PutVarint(bytes, v));
}

// Blobs come from files that may be damaged: a number that runs past the end gives 0 and marks
// the reader, so the caller refuses the whole blob.
class CVarintReader
{
public:
    explicit CVarintReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::uint32_t Next()
    {
        std::uint64_t v = 0;
        // At most 6 bytes a number; only the low 32 bits count.
        for (int i = 0; i < 6; ++i)
        {
            if (m_pos >= m_bytes.size())
            {
                m_bPast = true;
                return 0;
            }
            const std::uint8_t b = m_bytes[m_pos++];
            v |= std::uint64_t(b & 0x7F) << (7 * i);
            if (!(b & 0x80))
                break;
        }
        return static_cast<std::uint32_t>(v);
    }
    bool IsPast() const { return m_bPast; }
    bool AtEnd() const { return m_pos >= m_bytes.size(); }
    std::size_t Left() const { return m_bytes.size() - m_pos; }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
    bool m_bPast = false;
};
