#pragma once

// Unsigned 32-bit varints of the stored blobs: 7 bits a byte, low group first, the high bit on
// every byte but the last. Writers need 5 bytes at most; readers take a sixth as long as the
// number still fits in 32 bits.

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

enum class VarintFault
{
    None,
    // The number runs past the end of the bytes.
    Truncated,
    // Its value does not fit in 32 bits.
    Overflow,
    // It does not end within 6 bytes.
    Overlong
};

// Blobs come from files that may be damaged, and no writer makes a number beyond 32 bits: such
// a number, like one cut by the end, is a fault, so the caller refuses the whole blob. The first
// fault ends the reading: every number after it reads 0.
class CVarintReader
{
public:
    static constexpr int kMaxBytes = 6;

    explicit CVarintReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::uint32_t Next()
    {
        if (m_fault != VarintFault::None)
            return 0;
        const std::size_t start = m_pos;
        std::uint64_t v = 0;
        for (int i = 0;; ++i)
        {
            if (i == kMaxBytes)
                return Fail(VarintFault::Overlong, start);
            if (m_pos >= m_bytes.size())
                return Fail(VarintFault::Truncated, start);
            const std::uint8_t b = m_bytes[m_pos++];
            v |= std::uint64_t(b & 0x7F) << (7 * i);
            if (!(b & 0x80))
                break;
        }
        if (v > 0xFFFFFFFFu)
            return Fail(VarintFault::Overflow, start);
        return static_cast<std::uint32_t>(v);
    }
    // The same, false on a fault.
    bool Read(std::uint32_t& v)
    {
        v = Next();
        return m_fault == VarintFault::None;
    }

    bool Failed() const { return m_fault != VarintFault::None; }
    VarintFault Fault() const { return m_fault; }
    // Where the faulty number begins.
    std::size_t FaultOffset() const { return m_faultOffset; }
    bool AtEnd() const { return m_pos >= m_bytes.size(); }
    std::size_t Left() const { return m_bytes.size() - m_pos; }

private:
    std::uint32_t Fail(VarintFault fault, std::size_t start)
    {
        m_fault = fault;
        m_faultOffset = start;
        m_pos = m_bytes.size();
        return 0;
    }

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
    VarintFault m_fault = VarintFault::None;
    std::size_t m_faultOffset = 0;
};
