/*
 * Keeps a growing array of frame times and turns it into a varint blob and back. Encoding
 * subtracts the smallest step from each difference and decoding adds it again, both in unsigned
 * 32-bit arithmetic, so the two undo each other even where a difference wraps. The decoder gathers
 * the times in a vector and hands them to the table through Assign only once the whole blob has
 * checked out.
 */
#include "db/FrameTimeTable.h"

#include "db/Varint.h"

#include <algorithm>
#include <limits>
#include <new>

namespace
{

constexpr std::int32_t kGrowth = 10;

} // namespace

bool CFrameTimeTable::Add(std::int32_t ms)
{
    if (m_nCount >= m_nCapacity)
    {
        const std::int64_t capacity = std::int64_t(m_nCapacity) + kGrowth;
        if (capacity > std::numeric_limits<std::int32_t>::max())
            return false;
        // The new block is allocated before the old one is touched, so a failed allocation leaves
        // the table as it was.
        std::unique_ptr<std::int32_t[]> data(new (std::nothrow) std::int32_t[capacity]);
        if (!data)
            return false;
        if (m_nCount > 0)
            std::copy(m_pData.get(), m_pData.get() + m_nCount, data.get());
        m_pData = std::move(data);
        m_nCapacity = static_cast<std::int32_t>(capacity);
    }
    m_pData[m_nCount++] = ms;
    return true;
}

void CFrameTimeTable::Free()
{
    m_pData.reset();
    m_nCount = 0;
    m_nCapacity = 0;
}

void CFrameTimeTable::Copy(const CFrameTimeTable& other)
{
    // The old entries go first, so the source must be another object; operator= checks for that.
    Free();
    if (!other.m_pData || other.m_nCount <= 0)
        return;
    m_pData.reset(new std::int32_t[other.m_nCount]);
    std::copy(other.m_pData.get(), other.m_pData.get() + other.m_nCount, m_pData.get());
    // No spare room is kept: the next Add reallocates.
    m_nCount = m_nCapacity = other.m_nCount;
}

void CFrameTimeTable::Assign(std::vector<std::int32_t> values)
{
    Free();
    if (values.empty() || values.size() > std::size_t(std::numeric_limits<std::int32_t>::max()))
        return;
    m_pData.reset(new std::int32_t[values.size()]);
    std::copy(values.begin(), values.end(), m_pData.get());
    m_nCount = m_nCapacity = static_cast<std::int32_t>(values.size());
}

std::vector<std::uint8_t> CFrameTimeTable::EncodeBlob() const
{
    std::vector<std::uint8_t> out;
    if (m_nCount <= 0)
        return out;
    const auto t = [this](std::int32_t i) { return static_cast<std::uint32_t>(m_pData[i]); };
    // The step: smallest consecutive difference, scanned from the start; a difference of 0
    // cannot be beaten.
    std::uint32_t step = std::numeric_limits<std::uint32_t>::max();
    // Times 100, 140, 180, 230 differ by 40, 40, 50: the step is 40 and the blob holds 4, 40, 100,
    // 0, 0, 10.
    for (std::int32_t i = 1; i < m_nCount && step != 0; ++i)
        step = std::min(step, t(i) - t(i - 1));
    // A 32-bit varint takes at most 5 bytes, and there are count + 2 numbers: count, step, first
    // time and count - 1 differences.
    out.reserve((std::size_t(m_nCount) + 2) * 5);
    PutVarint(out, static_cast<std::uint32_t>(m_nCount));
    PutVarint(out, step);
    PutVarint(out, t(0));
    for (std::int32_t i = 1; i < m_nCount; ++i)
        PutVarint(out, t(i) - t(i - 1) - step);
    return out;
}

std::vector<std::uint8_t> CFrameTimeTable::EncodeShortBlob(std::uint32_t nbFrames, std::uint32_t duration)
{
    std::vector<std::uint8_t> out;
    PutVarint(out, nbFrames);
    PutVarint(out, duration);
    return out;
}

bool DecodeFrameTimesBlob(std::span<const std::uint8_t> blob, CFrameTimeTable& table,
                          tFrameTimesHeader* header)
{
    if (blob.empty())
        return true;
    CVarintReader reader(blob);
    const std::uint32_t n = reader.Next();
    if (reader.Failed() || n == 0)
    {
        table.Free();
        return false;
    }
    const std::uint32_t step = reader.Next();
    if (reader.Failed())
    {
        table.Free();
        return false;
    }
    // Filled before the times are checked, so the caller can have a header even when the result is
    // false.
    if (header)
        *header = {n, step, reader.AtEnd()};
    // The full form has at least a third number, the first time, so an end here means the short
    // form.
    if (reader.AtEnd())
    {
        table.Free();
        return true;
    }
    // Every number takes at least one byte, and the table's count is an int32.
    if (n > reader.Left() || n > std::uint32_t(std::numeric_limits<std::int32_t>::max()))
    {
        table.Free();
        return false;
    }
    std::vector<std::int32_t> values;
    values.reserve(n);
    std::uint32_t t = reader.Next();
    values.push_back(static_cast<std::int32_t>(t));
    for (std::uint32_t i = 1; i < n && !reader.AtEnd(); ++i)
    {
        // With step 40, the stored 0, 0, 10 after a first time of 100 give 140, 180, 230.
        t += step + reader.Next();
        values.push_back(static_cast<std::int32_t>(t));
    }
    // The loop also stops when the bytes run out, so too few times show in the size, and surplus
    // bytes in the reader not being at its end.
    if (reader.Failed() || !reader.AtEnd() || values.size() != n)
    {
        table.Free();
        return false;
    }
    table.Assign(std::move(values));
    return true;
}
