#pragma once

// Per-frame times of a video in ms and their stored form, the ListePoints blob of Videos:
// unsigned 32-bit varints (7 bits a byte, low group first, high bit on every byte but the last).
// Full form: count, step (smallest difference of consecutive times; 0xFFFFFFFF for one time),
// first time, then each difference minus the step. Short form: frame count and duration only.
// The blob comes from files that may be damaged: the reader never trusts a count it has not
// checked against the bytes left.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class CFrameTimeTable
{
public:
    CFrameTimeTable() = default;
    CFrameTimeTable(const CFrameTimeTable& other) { Copy(other); }
    CFrameTimeTable& operator=(const CFrameTimeTable& other)
    {
        if (this != &other)
            Copy(other);
        return *this;
    }

    // Grows by 10 entries when full. False (nothing added) when the table cannot grow.
    bool Add(std::int32_t ms);
    void Free();
    // Exactly the other table's entries, capacity included.
    void Copy(const CFrameTimeTable& other);
    // Takes the values as they are; the capacity is their count.
    void Assign(std::vector<std::int32_t> values);

    std::int32_t GetCount() const { return m_nCount; }
    std::int32_t GetCapacity() const { return m_nCapacity; }
    bool IsEmpty() const { return m_nCount <= 0; }
    // The caller keeps the index below the count.
    std::int32_t operator[](std::int32_t index) const { return m_pData[index]; }
    std::span<const std::int32_t> Values() const
    {
        return {m_pData.get(), static_cast<std::size_t>(m_nCount > 0 ? m_nCount : 0)};
    }

    // Full form; empty for an empty table, which stores no blob.
    std::vector<std::uint8_t> EncodeBlob() const;
    // Short form of a video without per-frame times.
    static std::vector<std::uint8_t> EncodeShortBlob(std::uint32_t nbFrames, std::uint32_t duration);

private:
    std::unique_ptr<std::int32_t[]> m_pData;
    std::int32_t m_nCount = 0;
    std::int32_t m_nCapacity = 0;
};

// The first two numbers of a blob: count and step (full form), or frame count and duration
// (short form).
struct tFrameTimesHeader
{
    std::uint32_t m_nFirst = 0;
    std::uint32_t m_nSecond = 0;
    bool m_bShortForm = false;
};

// An empty blob: true and the table untouched. The short form: true and an empty table. A
// malformed blob (count 0, a number running past the end, missing or extra bytes): false and an
// empty table. header, when given, receives the first two numbers of a blob that has them.
bool DecodeFrameTimesBlob(std::span<const std::uint8_t> blob, CFrameTimeTable& table,
                          tFrameTimesHeader* header = nullptr);
