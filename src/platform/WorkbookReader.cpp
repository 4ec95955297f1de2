/*
 * Reads a spreadsheet file into a Workbook of cells sorted by position. ReadWorkbook loads the
 * file and chooses by its first bytes between PackageReader, for a zip package, and ReadBinary,
 * which uses freexl. In a package, ZipPackage inflates a part in chunks into an XmlStream, which
 * reports elements and texts to an XmlHandler. The shared strings are read before the sheets,
 * because cells name them by index. A failure in the package code travels as a thrown ReadStop,
 * which ReadWorkbook turns into a failure kind and a reason.
 */
#include "platform/WorkbookReader.h"

#include <freexl.h>

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace platform
{

namespace
{

using Key = std::pair<int, int>;

// Compares an entry with a bare position for lower_bound. Pairs compare by row and then by column,
// which is the order m_cells is kept in.
bool Before(const WorkbookSheet::Entry& entry, const Key& key)
{
    return entry.first < key;
}

} // namespace

// The cells are sorted by row first, so the front entry holds the lowest row in use; -1 tells that
// the sheet has no cells.
int WorkbookSheet::FirstRow() const
{
    return m_cells.empty() ? -1 : m_cells.front().first.first;
}

int WorkbookSheet::LastRow() const
{
    return m_cells.empty() ? -1 : m_cells.back().first.first;
}

// The order is by row, so the widest column may belong to any entry and all of them are visited.
// An empty sheet gives -1.
int WorkbookSheet::LastColumn() const
{
    int last = -1;
    for (const auto& [position, cell] : m_cells)
        last = std::max(last, position.second);
    return last;
}

// Finds the position by binary search. A position without an entry gives one shared empty cell, so
// there is always something to refer to; a reference to a stored cell lasts only until Set changes
// the vector.
const WorkbookCell& WorkbookSheet::Cell(int row, int col) const
{
    static const WorkbookCell empty;
    const Key key{row, col};
    auto it = std::lower_bound(m_cells.begin(), m_cells.end(), key, Before);
    return it == m_cells.end() || it->first != key ? empty : it->second;
}

// Leaves value as it was when the answer is false. A Boolean cell is not a number here, although
// it keeps its 1 or 0 in the same field.
bool WorkbookSheet::Number(int row, int col, double& value) const
{
    const WorkbookCell& cell = Cell(row, col);
    if (cell.type != WorkbookCell::Type::Number)
        return false;
    value = cell.number;
    return true;
}

// Keeps m_cells sorted with one entry per position, on which the binary searches rely. A later
// cell replaces an earlier one at the same position, and an empty cell removes it.
void WorkbookSheet::Set(int row, int col, WorkbookCell cell)
{
    const Key key{row, col};
    // A formula without a value is still worth an entry, so only a cell with neither counts as
    // empty.
    const bool empty = cell.type == WorkbookCell::Type::Empty && !cell.formula;
    // Cells that come in rising order are appended here without a search and without moving other
    // entries. An equal position fails the comparison and goes on to the replacement below.
    if (!empty && (m_cells.empty() || m_cells.back().first < key))
    {
        m_cells.emplace_back(key, std::move(cell));
        return;
    }
    auto it = std::lower_bound(m_cells.begin(), m_cells.end(), key, Before);
    const bool found = it != m_cells.end() && it->first == key;
    if (empty)
    {
        if (found)
            m_cells.erase(it);
    }
    else if (found)
        it->second = std::move(cell);
    else
        m_cells.emplace(it, key, std::move(cell));
}

namespace
{

// Why a read stops; the message goes to the caller's reason.
struct ReadStop
{
    WorkbookFailure failure;
    std::string reason;
};

// ReadStop does not derive from std::exception, so ReadWorkbook needs a handler of its own for it.
[[noreturn]] void Stop(WorkbookFailure failure, std::string reason)
{
    throw ReadStop{failure, std::move(reason)};
}

WorkbookCell NumberCell(double value)
{
    WorkbookCell cell;
    cell.type = WorkbookCell::Type::Number;
    cell.number = value;
    return cell;
}

WorkbookCell TextCell(std::string text)
{
    WorkbookCell cell;
    cell.type = WorkbookCell::Type::Text;
    cell.text = std::move(text);
    return cell;
}

// The value is kept in number as 1 or 0, and the type alone tells it from a numeric cell.
WorkbookCell BoolCell(bool value)
{
    WorkbookCell cell;
    cell.type = WorkbookCell::Type::Boolean;
    cell.number = value ? 1.0 : 0.0;
    return cell;
}

// Writes one code point as one to four bytes. For 0xE9 the two-byte branch gives 0xC0 | 3 = 0xC3
// and 0x80 | 0x29 = 0xA9. The upper bound is the callers' duty: AppendDecoded refuses codes above
// 0x10FFFF, and UnescapeOpenXml reads only four hexadecimal digits.
void AppendUtf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80)
        out += static_cast<char>(code);
    else if (code < 0x800)
    {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Appends text with its character and entity references resolved; an unknown reference stays as
// written. A NUL written as "&#0;" is kept, so that the caller can tell it.
void AppendDecoded(std::string& out, std::string_view raw)
{
    while (!raw.empty())
    {
        const std::size_t amp = raw.find('&');
        out.append(raw.substr(0, amp));
        if (amp == std::string_view::npos)
            return;
        raw.remove_prefix(amp);
        const std::size_t semi = raw.find(';');
        const std::string_view name = semi == std::string_view::npos ? raw : raw.substr(1, semi - 1);
        // The semicolon is counted from the ampersand. The longest plain hexadecimal form,
        // &#x10FFFF; has it at 9, so a semicolon beyond 12 is taken as belonging to later text.
        bool done = semi != std::string_view::npos && semi <= 12;
        if (done)
        {
            if (name == "lt")
                out += '<';
            else if (name == "gt")
                out += '>';
            else if (name == "amp")
                out += '&';
            else if (name == "quot")
                out += '"';
            else if (name == "apos")
                out += '\'';
            else if (name.size() > 1 && name[0] == '#')
            {
                // The digits start after "#x" for hexadecimal and after "#" for decimal, so "#x41"
                // and "#65" both give the letter A.
                const bool hex = name[1] == 'x' || name[1] == 'X';
                const std::string_view digits = name.substr(hex ? 2 : 1);
                std::uint32_t code = 0;
                auto [end, ec] =
                    std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
                // from_chars stops at the first character it cannot use, so the end is compared as
                // well: "#12a" reads 12 but is refused, and stays as written.
                done = !digits.empty() && ec == std::errc() && end == digits.data() + digits.size() &&
                       code <= 0x10FFFF;
                if (done)
                    AppendUtf8(out, code);
            }
            else
                done = false;
        }
        if (!done)
        {
            // Only the ampersand is consumed, so a reference further on is still found. In "a & b
            // &lt; c" the first try sees the name " b &lt" and fails; the scan then resumes at "
            // b" and resolves the second ampersand.
            out += '&';
            raw.remove_prefix(1);
            continue;
        }
        raw.remove_prefix(semi + 1);
    }
}

// Open XML writes characters that XML cannot hold as "_xHHHH_" in cell texts.
std::string UnescapeOpenXml(std::string text)
{
    // Without "_x" there can be no escape, and the text goes back without being rebuilt.
    if (text.find("_x") == std::string::npos)
        return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
    {
        std::uint32_t code = 0;
        // An escape takes seven characters: in "_x000D_" the digits stand at i + 2 to i + 5 and
        // the closing underscore at i + 6. The length is tested before that last character is
        // read.
        if (text.compare(i, 2, "_x") == 0 && i + 7 <= text.size() && text[i + 6] == '_')
        {
            auto [end, ec] = std::from_chars(text.data() + i + 2, text.data() + i + 6, code, 16);
            if (ec == std::errc() && end == text.data() + i + 6)
            {
                AppendUtf8(out, code);
                // The scan continues behind the escape, so what it produced is not read again:
                // "_x005F_x000D_" becomes the literal text "_x000D_".
                i += 7;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

// Drops a namespace prefix, so "x:row" and "row" are both seen as "row", and the attribute "r:id"
// as "id".
std::string_view LocalName(std::string_view name)
{
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The name is a view into the tag being parsed and ends with the handler's call; the value is a
// decoded copy.
struct XmlAttribute
{
    std::string_view name;
    std::string value;
};

// What a part's reader does with the elements of its part, by their names without prefix.
class XmlHandler
{
public:
    virtual ~XmlHandler() = default;
    // Only the first count attributes belong to this element; the vector may hold leftovers of
    // earlier tags behind them. A handler that needs a name or value later must copy it.
    virtual void Start(std::string_view name, const std::vector<XmlAttribute>& attributes,
                       std::size_t count) = 0;
    virtual void End(std::string_view name) = 0;
    // Text with its references resolved, in pieces of any length.
    virtual void Text(std::string_view) {}
};

// A pull of XML fed in chunks of any size: the elements, attributes and texts the parts of a
// workbook use. A document type is refused, so no entity of the file's own is ever expanded.
class XmlStream
{
public:
    explicit XmlStream(XmlHandler& handler) : m_handler(handler) {}

    // Joins the chunk to the tail left by the one before, reports each whole piece of markup and
    // the text between, and keeps what is unfinished. Text may go out in several pieces, so
    // handlers have to append.
    void Feed(std::string_view chunk)
    {
        m_pending.append(chunk);
        std::size_t at = 0;
        const std::size_t size = m_pending.size();
        // m_pending does not change until the loop is over, so this pointer and the views handed
        // out from it hold during the loop.
        const char* data = m_pending.data();
        while (at < size)
        {
            if (data[at] != '<')
            {
                const char* lt = static_cast<const char*>(std::memchr(data + at, '<', size - at));
                std::size_t end = lt ? static_cast<std::size_t>(lt - data) : size;
                if (!lt)
                {
                    // A reference cut by the chunk's end waits for the rest.
                    const std::size_t amp = m_pending.rfind('&', size - 1);
                    // After a chunk ending in "a &am", the text "a " goes out and "&am" waits. A
                    // tail of 12 bytes or more from the ampersand goes out as it is.
                    if (amp != std::string::npos && amp >= at && size - amp < 12 &&
                        m_pending.find(';', amp) == std::string::npos)
                        end = amp;
                }
                if (end > at)
                    EmitText(std::string_view(data + at, end - at));
                at = end;
                if (!lt)
                    break;
                continue;
            }
            const std::size_t used = Markup(std::string_view(data + at, size - at));
            // Unfinished markup stays in the buffer from its opening bracket, and is scanned again
            // from there when more bytes have come.
            if (used == 0)
                break;
            at += used;
        }
        m_pending.erase(0, at);
        // A tag or a comment never ends: the part is damaged, not worth buffering.
        if (m_pending.size() > 1024 * 1024)
            Stop(WorkbookFailure::Unreadable, "damaged part: markup without end");
    }

    // To be called after the last chunk. What Feed still holds back by then is markup or a
    // reference whose end never came, so the part was cut short.
    void Finish()
    {
        if (!m_pending.empty() && m_pending.find_first_not_of(" \t\r\n") != std::string::npos)
            Stop(WorkbookFailure::Unreadable, "damaged part: cut markup");
    }

private:
    // Text without an ampersand is passed on as a view, without a copy. Other text is decoded into
    // m_text, whose storage is used again from call to call.
    void EmitText(std::string_view raw)
    {
        if (raw.find('&') == std::string_view::npos)
        {
            m_handler.Text(raw);
            return;
        }
        m_text.clear();
        AppendDecoded(m_text, raw);
        m_handler.Text(m_text);
    }

    // The bytes of the markup at the start of text, or 0 when it is not whole yet.
    std::size_t Markup(std::string_view text)
    {
        // Gives the offset just behind the terminator, or 0 when it has not arrived. The search
        // starts behind the opening, so that the opening's own characters are not taken for the
        // end.
        auto until = [&](std::string_view end, std::size_t from) -> std::size_t
        {
            const std::size_t at = text.find(end, from);
            return at == std::string_view::npos ? 0 : at + end.size();
        };
        if (text.size() < 2)
            return 0;
        if (text[1] == '?')
            return until("?>", 2);
        if (text[1] == '!')
        {
            if (text.starts_with("<!--"))
                return until("-->", 4);
            // Nine bytes are needed to tell a CDATA section from a document type. A shorter start,
            // even the first bytes of a comment, waits for the next chunk.
            if (text.size() < 9)
                return 0;
            if (text.starts_with("<![CDATA["))
            {
                const std::size_t end = until("]]>", 9);
                // The opening takes 9 bytes and the close 3. With "ab" inside, end is 14, and 14 -
                // 12 leaves the 2 bytes of content. They go out undecoded, since an ampersand has
                // no special meaning there.
                if (end)
                    m_handler.Text(text.substr(9, end - 12));
                return end;
            }
            Stop(WorkbookFailure::Unreadable, "a part declares a document type");
        }
        // The end of the tag, outside quoted values.
        char quote = 0;
        std::size_t end = 1;
        for (; end < text.size(); ++end)
        {
            const char c = text[end];
            if (quote)
                quote = c == quote ? 0 : quote;
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
                break;
        }
        // The closing bracket is not in the buffer yet, so nothing is reported and the whole tag
        // is parsed later.
        if (end >= text.size())
            return 0;
        Tag(text.substr(1, end - 1));
        return end + 1;
    }

    // Gets what stands between the brackets. An element closed in its own tag gives Start and End
    // in succession, so a handler sees the same calls as for an opening and a closing tag with
    // nothing between.
    void Tag(std::string_view tag)
    {
        auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        if (!tag.empty() && tag[0] == '/')
        {
            tag.remove_prefix(1);
            while (!tag.empty() && isSpace(tag.back()))
                tag.remove_suffix(1);
            m_handler.End(LocalName(tag));
            return;
        }
        // An attribute value ends with its quote, so a slash in the last place is the mark of an
        // empty element and not part of a value.
        const bool empty = !tag.empty() && tag.back() == '/';
        if (empty)
            tag.remove_suffix(1);
        std::size_t i = 0;
        while (i < tag.size() && !isSpace(tag[i]))
            ++i;
        const std::string_view name = LocalName(tag.substr(0, i));
        std::size_t count = 0;
        while (true)
        {
            while (i < tag.size() && isSpace(tag[i]))
                ++i;
            if (i >= tag.size())
                break;
            const std::size_t nameStart = i;
            while (i < tag.size() && tag[i] != '=' && !isSpace(tag[i]))
                ++i;
            const std::string_view attribute = tag.substr(nameStart, i - nameStart);
            while (i < tag.size() && isSpace(tag[i]))
                ++i;
            if (i >= tag.size() || tag[i] != '=')
                Stop(WorkbookFailure::Unreadable, "damaged part: bad attribute");
            ++i;
            while (i < tag.size() && isSpace(tag[i]))
                ++i;
            if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\''))
                Stop(WorkbookFailure::Unreadable, "damaged part: bad attribute");
            const char quote = tag[i++];
            const std::size_t close = tag.find(quote, i);
            if (close == std::string_view::npos)
                Stop(WorkbookFailure::Unreadable, "damaged part: bad attribute");
            // The vector grows only when a tag has more attributes than there are slots. Otherwise
            // an old slot is filled anew, and count rather than the vector's size tells how many
            // are current.
            if (count == m_attributes.size())
                m_attributes.emplace_back();
            XmlAttribute& slot = m_attributes[count++];
            slot.name = LocalName(attribute);
            slot.value.clear();
            AppendDecoded(slot.value, tag.substr(i, close - i));
            i = close + 1;
        }
        m_handler.Start(name, m_attributes, count);
        if (empty)
            m_handler.End(name);
    }

    XmlHandler& m_handler;
    std::string m_pending;
    std::string m_text;
    // Kept from tag to tag, so that a cell's attributes cost no allocation.
    std::vector<XmlAttribute> m_attributes;
};

// Gives null when the element has no such attribute. The pointer refers to a slot that the next
// tag overwrites, so it serves only within the Start call.
const std::string* Attribute(const std::vector<XmlAttribute>& attributes, std::size_t count,
                             std::string_view name)
{
    for (std::size_t i = 0; i < count; ++i)
        if (attributes[i].name == name)
            return &attributes[i].value;
    return nullptr;
}

// One part as the central directory describes it; offset is where its local header starts, not its
// data.
struct ZipEntry
{
    std::string name;
    std::uint16_t method = 0;
    std::uint16_t flags = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressed = 0;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;
};

// Puts together a little-endian number: the bytes 0x50 0x4B give 0x4B50. The casts keep bytes from
// 0x80 up from turning negative. Bounds are not tested here, so the caller must know that at + 1
// is inside.
std::uint16_t Get16(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

std::uint32_t Get32(std::string_view bytes, std::size_t at)
{
    return Get16(bytes, at) | (static_cast<std::uint32_t>(Get16(bytes, at + 2)) << 16);
}

std::string Lower(std::string text)
{
    // tolower takes values of unsigned char, so a negative char has to be converted before the
    // call.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The central directory of a package; part names are looked up without regard to case, as
// packages name them.
class ZipPackage
{
public:
    // Finds the end record and reads the whole directory at once. The bytes are viewed and not
    // copied, so the caller's buffer must outlive the package.
    explicit ZipPackage(std::string_view bytes) : m_bytes(bytes)
    {
        const std::size_t minimum = 22;
        if (bytes.size() < minimum)
            Stop(WorkbookFailure::Unreadable, "damaged package: no directory");
        // The end record takes 22 bytes and may be followed by a comment of up to 0xFFFF bytes.
        // The search runs backwards from the last place where the record fits and gives up after
        // that distance.
        const std::size_t lowest = bytes.size() > minimum + 0xFFFF ? bytes.size() - minimum - 0xFFFF : 0;
        std::size_t end = bytes.size() - minimum;
        while (Get32(bytes, end) != 0x06054b50)
        {
            if (end == lowest)
                Stop(WorkbookFailure::Unreadable, "damaged package: no directory");
            --end;
        }
        const std::size_t count = Get16(bytes, end + 10);
        const std::uint64_t directorySize = Get32(bytes, end + 12);
        std::size_t at = Get32(bytes, end + 16);
        // Values with all bits set are zip64's sign that the real ones are stored elsewhere, which
        // is not supported. The directory must also lie wholly before its end record.
        if (count == 0xFFFF || at == 0xFFFFFFFFu || at + directorySize > end)
            Stop(WorkbookFailure::Unreadable, "damaged or 64-bit package");
        for (std::size_t i = 0; i < count; ++i)
        {
            // The fixed part of a directory record takes 46 bytes, and it must fit before its
            // fields are read. The name, extra field and comment are tested below, once their
            // lengths are known.
            if (at + 46 > end || Get32(bytes, at) != 0x02014b50)
                Stop(WorkbookFailure::Unreadable, "damaged package directory");
            ZipEntry entry;
            entry.flags = Get16(bytes, at + 8);
            entry.method = Get16(bytes, at + 10);
            entry.crc = Get32(bytes, at + 16);
            entry.compressed = Get32(bytes, at + 20);
            entry.size = Get32(bytes, at + 24);
            const std::size_t nameLength = Get16(bytes, at + 28);
            const std::size_t extra = Get16(bytes, at + 30);
            const std::size_t comment = Get16(bytes, at + 32);
            entry.offset = Get32(bytes, at + 42);
            if (at + 46 + nameLength + extra + comment > end)
                Stop(WorkbookFailure::Unreadable, "damaged package directory");
            entry.name.assign(bytes.substr(at + 46, nameLength));
            at += 46 + nameLength + extra + comment;
            // The index is the place the entry is about to take, so this must come before the
            // push_back, which also moves the name away. Of two names that differ only in case,
            // the first one stays findable.
            m_index.emplace(Lower(entry.name), m_entries.size());
            m_entries.push_back(std::move(entry));
        }
    }

    // Gives null for a part the package lacks. The pointer holds as long as the package does,
    // because m_entries does not change after construction.
    const ZipEntry* Find(const std::string& name) const
    {
        auto it = m_index.find(Lower(name));
        return it == m_index.end() ? nullptr : &m_entries[it->second];
    }

    // Inflates the part into the consumer in chunks; a part that inflates past its declared size
    // or fails its check sum is damaged. progress gets the compressed bytes consumed so far.
    template <class Consume, class Progress>
    void Inflate(const ZipEntry& entry, Consume&& consume, Progress&& progress) const
    {
        const std::uint64_t local = entry.offset;
        if ((entry.flags & 1) != 0)
            Stop(WorkbookFailure::Unreadable, "encrypted part " + entry.name);
        if (local + 30 > m_bytes.size() || Get32(m_bytes, local) != 0x04034b50)
            Stop(WorkbookFailure::Unreadable, "damaged part " + entry.name);
        // The local header carries its own name and extra lengths, and the extra field may differ
        // from the directory's, so the start of the data is worked out here. The sizes still come
        // from the directory.
        const std::uint64_t data = local + 30 + Get16(m_bytes, local + 26) + Get16(m_bytes, local + 28);
        if (data + entry.compressed > m_bytes.size())
            Stop(WorkbookFailure::Unreadable, "damaged part " + entry.name);
        const std::string_view input = m_bytes.substr(data, entry.compressed);
        std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
        std::uint64_t produced = 0;
        // Passes on every chunk after testing the running size, so the consumer never gets more
        // than the part declares. The check sum is known only at the end, so a consumer may
        // already hold data of a part that then proves damaged.
        auto give = [&](const char* bytes, std::size_t n)
        {
            produced += n;
            if (produced > entry.size)
                Stop(WorkbookFailure::Unreadable, "damaged part " + entry.name + ": larger than it says");
            crc = static_cast<std::uint32_t>(
                crc32(crc, reinterpret_cast<const Bytef*>(bytes), static_cast<uInt>(n)));
            consume(std::string_view(bytes, n));
        };
        constexpr std::size_t kChunk = 256 * 1024;
        if (entry.method == 0)
        {
            for (std::size_t at = 0; at < input.size(); at += kChunk)
            {
                give(input.data() + at, std::min(kChunk, input.size() - at));
                progress(at);
            }
        }
        else if (entry.method == 8)
        {
            z_stream z{};
            // Negative window bits tell zlib to expect a raw deflate stream without header and
            // trailer, as zip packages store it.
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
                Stop(WorkbookFailure::Unreadable, "out of memory");
            // Frees zlib's state on every way out, also when give or progress throws in the middle
            // of the part.
            std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&z, inflateEnd);
            std::vector<char> out(kChunk);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
            // The compressed size was read from a 32-bit field, so it fits here and the whole
            // input can be handed over at once.
            z.avail_in = static_cast<uInt>(input.size());
            int rc = Z_OK;
            while (rc != Z_STREAM_END)
            {
                z.next_out = reinterpret_cast<Bytef*>(out.data());
                z.avail_out = static_cast<uInt>(out.size());
                rc = inflate(&z, Z_NO_FLUSH);
                if (rc != Z_OK && rc != Z_STREAM_END)
                    Stop(WorkbookFailure::Unreadable, "damaged part " + entry.name);
                const std::size_t n = out.size() - z.avail_out;
                // No output and no input left before the end of the stream means that the
                // compressed data was cut short.
                if (n == 0 && rc == Z_OK && z.avail_in == 0)
                    Stop(WorkbookFailure::Unreadable, "damaged part " + entry.name + ": cut");
                give(out.data(), n);
                progress(input.size() - z.avail_in);
            }
        }
        else
            Stop(WorkbookFailure::Unreadable, "part " + entry.name + " is compressed in an unknown way");
        // A part that came out shorter than declared passes the test in give, so the exact size is
        // compared here together with the check sum.
        if (produced != entry.size || crc != entry.crc)
            Stop(WorkbookFailure::Unreadable, "damaged part " + entry.name);
    }

private:
    std::string_view m_bytes;
    std::vector<ZipEntry> m_entries;
    // From the lower-case name to the place in m_entries.
    std::unordered_map<std::string, std::size_t> m_index;
};

// The part a relationship target names, from the folder of the part it belongs to.
std::string ResolvePart(const std::string& folder, const std::string& target)
{
    // A target with a leading slash counts from the package's root, any other from folder. With
    // "xl/" and "../xl/./worksheets/sheet1.xml" the result is "xl/worksheets/sheet1.xml".
    std::string path = !target.empty() && target[0] == '/' ? target.substr(1) : folder + target;
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= path.size())
    {
        std::size_t slash = path.find('/', at);
        if (slash == std::string::npos)
            slash = path.size();
        const std::string part = path.substr(at, slash - at);
        if (part == "..")
        {
            // A ".." at the root has nothing to remove and is dropped, so the name stays within
            // the package.
            if (!parts.empty())
                parts.pop_back();
        }
        else if (!part.empty() && part != ".")
            parts.push_back(part);
        at = slash + 1;
    }
    std::string result;
    for (const std::string& part : parts)
        result += (result.empty() ? "" : "/") + part;
    return result;
}

// Keeps the slash, so that a target can be appended directly: "xl/workbook.xml" gives "xl/", and a
// name without a folder gives an empty text.
std::string FolderOf(const std::string& part)
{
    const std::size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

struct Relationship
{
    std::string type;
    std::string target;
};

// Collects the links of a relationships part by id. External targets lie outside the package and
// are left out, as are links that lack an id, a type or a target.
class RelationshipsReader : public XmlHandler
{
public:
    std::unordered_map<std::string, Relationship> byId;

    void Start(std::string_view name, const std::vector<XmlAttribute>& attributes, std::size_t count) override
    {
        if (name != "Relationship")
            return;
        const std::string* id = Attribute(attributes, count, "Id");
        const std::string* type = Attribute(attributes, count, "Type");
        const std::string* target = Attribute(attributes, count, "Target");
        const std::string* mode = Attribute(attributes, count, "TargetMode");
        if (id && type && target && !(mode && *mode == "External"))
            byId[*id] = {*type, *target};
    }
    void End(std::string_view) override {}

    // Compares the end of the type only, because the strict and transitional forms of Open XML use
    // different prefixes for the same kind. If several links match, which one is returned is not
    // fixed, as the map has no order.
    const Relationship* OfType(std::string_view suffix) const
    {
        for (const auto& [id, relationship] : byId)
            if (relationship.type.ends_with(suffix))
                return &relationship;
        return nullptr;
    }
};

class WorkbookPartReader : public XmlHandler
{
public:
    // Name and relationship id, in the book's order.
    std::vector<std::pair<std::string, std::string>> sheets;

    void Start(std::string_view name, const std::vector<XmlAttribute>& attributes, std::size_t count) override
    {
        if (name != "sheet")
            return;
        const std::string* sheetName = Attribute(attributes, count, "name");
        // This is the relationship id, written "r:id" in the part, with its prefix already cut
        // off. A sheet without one is skipped, as its part could not be found.
        const std::string* id = Attribute(attributes, count, "id");
        if (id)
            sheets.emplace_back(sheetName ? *sheetName : std::string(), *id);
    }
    void End(std::string_view) override {}
};

// Texts of rich runs are joined; phonetic guides are not part of the text.
class SharedStringsReader : public XmlHandler
{
public:
    // A cell names its text by the position in this list, so an item without text must still take
    // its place.
    std::vector<std::string> strings;

    void Start(std::string_view name, const std::vector<XmlAttribute>&, std::size_t) override
    {
        if (name == "si")
        {
            m_inItem = true;
            m_text.clear();
        }
        else if (name == "rPh")
            m_inPhonetic = true;
        else if (name == "t" && m_inItem && !m_inPhonetic)
            m_collect = true;
    }
    void End(std::string_view name) override
    {
        if (name == "t")
            m_collect = false;
        else if (name == "rPh")
            m_inPhonetic = false;
        else if (name == "si" && m_inItem)
        {
            // Escapes are resolved once the item is whole, because the text arrives in pieces and
            // an escape may be cut between two of them.
            strings.push_back(UnescapeOpenXml(std::move(m_text)));
            m_text.clear();
            m_inItem = false;
        }
    }
    void Text(std::string_view text) override
    {
        if (m_collect)
            m_text.append(text);
    }

private:
    std::string m_text;
    bool m_inItem = false;
    bool m_inPhonetic = false;
    bool m_collect = false;
};

// "B7" to its zero-based row and column; false when the reference is not one.
bool ParseReference(std::string_view reference, int& row, int& col)
{
    std::size_t i = 0;
    long c = 0;
    // The letters count in base 26 with digits from 1 to 26: "AB7" gives 1 * 26 + 2 = 28, so
    // column 27, and row 6. At most three letters and seven digits are taken, which keeps both
    // numbers far within range.
    for (; i < reference.size() && std::isalpha(static_cast<unsigned char>(reference[i])) && i < 3; ++i)
        c = c * 26 + (std::toupper(static_cast<unsigned char>(reference[i])) - 'A' + 1);
    if (i == 0)
        return false;
    long r = 0;
    const std::size_t digits = i;
    for (; i < reference.size() && std::isdigit(static_cast<unsigned char>(reference[i])) && i - digits < 7;
         ++i)
        r = r * 10 + (reference[i] - '0');
    // The whole reference must be used up and rows count from 1, so "A1:B2", "ABCD1" and "A0" are
    // all refused.
    if (i == digits || i != reference.size() || r < 1)
        return false;
    row = static_cast<int>(r - 1);
    col = static_cast<int>(c - 1);
    return true;
}

// The whole text must be a number. value counts only when the answer is true, since "12x" sets it
// to 12 and still gives false.
bool ParseNumber(std::string_view text, double& value)
{
    // from_chars accepts neither leading spaces nor a plus sign, so they are cut first. It ignores
    // the locale, so the decimal sign is a point on every system.
    while (!text.empty() && (text.front() == ' ' || text.front() == '+'))
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// "2024-03-05T10:20:30.5" as the book's date and time text.
std::string DateText(std::string_view iso)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const std::string text(iso);
    // n counts the fields read before the first mismatch. "2024-03-05" gives 3 and a time of
    // 00:00:00, a fraction of a second is dropped, and a text without a full date goes back
    // unchanged.
    const int n =
        std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d", &year, &month, &day, &hour, &minute, &second);
    if (n < 3)
        return text;
    char out[40];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return out;
}

// Builds the cells of one sheet. The row and cell tags set the position, the value tags point
// m_collect at a buffer for Text to fill, and the cell's end tag stores the result through Put.
// The sheet and the strings are held by reference and must outlive the reader.
class SheetReader : public XmlHandler
{
public:
    SheetReader(WorkbookSheet& target, const std::vector<std::string>& strings, int maxRows)
        : m_target(target), m_strings(strings), m_nMaxRows(maxRows)
    {
    }

    void Start(std::string_view name, const std::vector<XmlAttribute>& attributes, std::size_t count) override
    {
        if (name == "sheetData")
            m_inData = true;
        // Elements before and after the sheet's data are ignored, so names used there cannot be
        // mistaken for cells or values.
        if (!m_inData)
            return;
        if (name == "row")
        {
            const std::string* r = Attribute(attributes, count, "r");
            int number = 0;
            auto [end, ec] = r ? std::from_chars(r->data(), r->data() + r->size(), number)
                               : std::from_chars_result{nullptr, std::errc::invalid_argument};
            // A row without a valid number follows the one before it: after row 5, which is index
            // 4, it gets index 5.
            m_row = ec == std::errc() && number >= 1 ? number - 1 : m_row + 1;
            // The first cell without a reference adds one to this and lands in column 0.
            m_col = -1;
            // Counts the row elements present, not the highest row number, so gaps cost nothing. A
            // limit of 0 or less means no limit.
            if (m_nMaxRows > 0 && ++m_nRows > m_nMaxRows)
                Stop(WorkbookFailure::TooManyRows, "more than " + std::to_string(m_nMaxRows) + " rows");
        }
        else if (name == "c")
        {
            const std::string* r = Attribute(attributes, count, "r");
            int row = 0, col = 0;
            // A cell's own reference decides, even against the number of its row. A cell without
            // one follows its neighbour: after C4, which is column 2, it gets column 3 of the
            // current row.
            if (r && ParseReference(*r, row, col))
            {
                m_cellRow = row;
                m_col = col;
            }
            else
            {
                m_cellRow = m_row;
                ++m_col;
            }
            const std::string* t = Attribute(attributes, count, "t");
            // A cell that names no type holds a number, which is the format's default.
            m_type = t ? *t : std::string("n");
            m_value.clear();
            m_inline.clear();
            m_inCell = true;
            m_hasValue = false;
            m_formula = false;
        }
        else if (!m_inCell)
            return;
        else if (name == "f")
            m_formula = true;
        else if (name == "v")
        {
            m_collect = &m_value;
            m_hasValue = true;
        }
        else if (name == "is")
            m_inInline = true;
        else if (name == "rPh")
            m_inPhonetic = true;
        else if (name == "t" && m_inInline && !m_inPhonetic)
        {
            // The runs of a rich inline text all append to the same buffer, while a phonetic
            // guide's text is passed over.
            m_collect = &m_inline;
            m_hasValue = true;
        }
    }

    void End(std::string_view name) override
    {
        if (name == "sheetData")
            m_inData = false;
        else if (name == "v" || name == "t")
            m_collect = nullptr;
        else if (name == "is")
            m_inInline = false;
        else if (name == "rPh")
            m_inPhonetic = false;
        else if (name == "c" && m_inCell)
        {
            m_inCell = false;
            m_collect = nullptr;
            // Stored only at the end tag, because the formula, the value and the type are all
            // known only then.
            Put();
        }
    }

    void Text(std::string_view text) override
    {
        if (m_collect)
            m_collect->append(text);
    }

private:
    // Builds the cell from what was gathered since its start tag. It stays empty when there is no
    // value, an error value, an index without a string or a number that does not parse; Set then
    // keeps it only if it has a formula.
    void Put()
    {
        WorkbookCell cell;
        if (m_type == "inlineStr")
            cell = TextCell(UnescapeOpenXml(std::move(m_inline)));
        else if (!m_hasValue)
            ;
        else if (m_type == "s")
        {
            std::size_t index = 0;
            auto [end, ec] = std::from_chars(m_value.data(), m_value.data() + m_value.size(), index);
            // An index past the end of the shared strings leaves the cell empty instead of
            // stopping the read.
            if (ec == std::errc() && index < m_strings.size())
                cell = TextCell(m_strings[index]);
        }
        else if (m_type == "str")
            cell = TextCell(UnescapeOpenXml(std::move(m_value)));
        else if (m_type == "b")
            cell = BoolCell(m_value == "1" || m_value == "true");
        else if (m_type == "d")
            cell = TextCell(DateText(m_value));
        else if (m_type == "e")
            ;
        else
        {
            double value = 0.0;
            // A formula never calculated has no value.
            if (ParseNumber(m_value, value) && !std::isnan(value))
                cell = NumberCell(value);
        }
        // The branches above replace the cell as a whole, so the formula mark has to be set after
        // them.
        cell.formula = m_formula;
        // A cell outside any row and without a reference would have row -1, and is dropped.
        if (m_cellRow >= 0 && m_col >= 0)
            m_target.Set(m_cellRow, m_col, std::move(cell));
    }

    WorkbookSheet& m_target;
    const std::vector<std::string>& m_strings;
    int m_nMaxRows;
    int m_nRows = 0;
    bool m_inData = false;
    bool m_inCell = false;
    bool m_inInline = false;
    bool m_inPhonetic = false;
    bool m_hasValue = false;
    bool m_formula = false;
    // Starts at -1 so that a first row without a number becomes row 0.
    int m_row = -1;
    int m_cellRow = 0;
    int m_col = -1;
    std::string m_type;
    std::string m_value;
    std::string m_inline;
    // Where Text appends, either m_value or m_inline; null while text such as the blanks between
    // elements is to be dropped.
    std::string* m_collect = nullptr;
};

// Follows the links of a package: from the root relationships to the workbook part, and from its
// own relationships to the shared strings and the sheets. The bytes and the options are not copied
// and must outlive the reader.
class PackageReader
{
public:
    PackageReader(std::string_view bytes, const WorkbookReadOptions& options)
        : m_zip(bytes), m_options(options)
    {
    }

    void Read(Workbook& book)
    {
        RelationshipsReader root;
        if (const ZipEntry* rels = m_zip.Find("_rels/.rels"))
            ReadSmall(*rels, root);
        // The customary name serves when the root relationships are absent or name no workbook.
        std::string workbookName = "xl/workbook.xml";
        if (const Relationship* office = root.OfType("/officeDocument"))
            workbookName = ResolvePart("", office->target);
        const ZipEntry* workbook = m_zip.Find(workbookName);
        if (!workbook)
            Stop(WorkbookFailure::Unreadable, "no sheet");
        WorkbookPartReader sheets;
        ReadSmall(*workbook, sheets);
        const std::string folder = FolderOf(workbookName);
        RelationshipsReader links;
        // The relationships of "xl/workbook.xml" are in "xl/_rels/workbook.xml.rels"; substr
        // leaves the file name without its folder.
        if (const ZipEntry* rels =
                m_zip.Find(folder + "_rels/" + workbookName.substr(folder.size()) + ".rels"))
            ReadSmall(*rels, links);

        const ZipEntry* shared = nullptr;
        if (const Relationship* relationship = links.OfType("/sharedStrings"))
            shared = m_zip.Find(ResolvePart(folder, relationship->target));
        std::vector<std::pair<std::string, const ZipEntry*>> parts;
        for (const auto& [name, id] : sheets.sheets)
        {
            auto it = links.byId.find(id);
            // Chart sheets and dialogs hold no cells.
            if (it == links.byId.end() || !it->second.type.ends_with("/worksheet"))
                continue;
            // A sheet whose part is not in the package is passed over, and the read fails only
            // when no sheet is left.
            if (const ZipEntry* part = m_zip.Find(ResolvePart(folder, it->second.target)))
                parts.emplace_back(name, part);
        }
        if (parts.empty())
            Stop(WorkbookFailure::Unreadable, "no sheet");

        // Refused on what the package declares, before anything is inflated.
        std::uint64_t declared = shared ? shared->size : 0;
        m_total = shared ? shared->compressed : 0;
        for (const auto& [name, part] : parts)
        {
            declared += part->size;
            m_total += part->compressed;
        }
        // The declared sizes can be relied on here because Inflate stops any part that outgrows
        // its own. The shift turns bytes into whole MiB for the message: 1610612736 gives 1536.
        if (declared > m_options.maxInflatedBytes)
            Stop(WorkbookFailure::TooLarge,
                 "the sheets inflate to " + std::to_string(declared >> 20) + " MiB, more than the " +
                     std::to_string(m_options.maxInflatedBytes >> 20) + " MiB read");

        SharedStringsReader strings;
        if (shared)
            ReadPart(*shared, strings);
        for (const auto& [name, part] : parts)
        {
            book.sheets.emplace_back();
            book.sheets.back().name = name;
            // The reader refers to the last element of book.sheets, so no sheet may be added
            // before ReadPart is done; growing the vector could move the element.
            SheetReader reader(book.sheets.back(), strings.strings, m_options.maxRows);
            ReadPart(*part, reader);
        }
    }

private:
    // Parts that tell where the others are; they count in no limit but their own.
    void ReadSmall(const ZipEntry& entry, XmlHandler& handler)
    {
        if (entry.size > 16 * 1024 * 1024)
            Stop(WorkbookFailure::TooLarge, "part " + entry.name + " is too large");
        XmlStream xml(handler);
        // Progress is not reported here, and m_done stays as it is, because m_total leaves these
        // parts out.
        m_zip.Inflate(
            entry, [&](std::string_view chunk) { xml.Feed(chunk); }, [](std::uint64_t) {});
        xml.Finish();
    }

    void ReadPart(const ZipEntry& entry, XmlHandler& handler)
    {
        XmlStream xml(handler);
        // Inflate counts from the start of each part, so what the earlier parts took is added to
        // get the share of the whole.
        const std::uint64_t before = m_done;
        m_zip.Inflate(
            entry, [&](std::string_view chunk) { xml.Feed(chunk); },
            [&](std::uint64_t consumed)
            {
                m_done = before + consumed;
                // A callback that returns false ends the read. The test on m_total avoids a
                // division by zero when the declared compressed sizes add up to nothing.
                if (m_options.progress && m_total > 0 &&
                    !m_options.progress(static_cast<double>(m_done) / static_cast<double>(m_total)))
                    Stop(WorkbookFailure::Cancelled, "cancelled");
            });
        // Sets the part's full length, whatever was reported last, so the next part starts from an
        // exact sum.
        m_done = before + entry.compressed;
        xml.Finish();
    }

    ZipPackage m_zip;
    const WorkbookReadOptions& m_options;
    std::uint64_t m_total = 0;
    std::uint64_t m_done = 0;
};

// freexl opens the file by its path, so the bytes already loaded served only to recognise the
// format. Failures come back as false with a reason; sheets read before one stay in the book until
// ReadWorkbook empties it.
bool ReadBinary(const std::string& path, Workbook& book, std::string& reason)
{
    const void* handle = nullptr;
    if (freexl_open(path.c_str(), &handle) != FREEXL_OK)
    {
        // A handle may exist even though opening failed, and it is closed here because the guard
        // is not in place yet.
        if (handle)
            freexl_close(handle);
        reason = "not a readable binary workbook";
        return false;
    }
    std::unique_ptr<const void, int (*)(const void*)> guard(handle, freexl_close);
    unsigned int sheets = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
    {
        reason = "no sheet";
        return false;
    }
    for (unsigned short s = 0; s < sheets; ++s)
    {
        WorkbookSheet sheet;
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle, s, &name) == FREEXL_OK && name)
            sheet.name = name;
        unsigned int rows = 0;
        unsigned short cols = 0;
        // The size and the cell values are those of the active sheet, so the sheet has to be
        // selected first; the order of the two calls matters.
        if (freexl_select_active_worksheet(handle, s) != FREEXL_OK ||
            freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK)
        {
            reason = "unreadable sheet " + sheet.name;
            return false;
        }
        for (unsigned int r = 0; r < rows; ++r)
            for (unsigned short c = 0; c < cols; ++c)
            {
                FreeXL_CellValue value;
                // A cell that cannot be read is left out, and the rest of the sheet is kept.
                if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK)
                    continue;
                switch (value.type)
                {
                case FREEXL_CELL_INT:
                    // The loops run by row and then by column, so each Set appends at the end.
                    sheet.Set(r, c, NumberCell(value.value.int_value));
                    break;
                case FREEXL_CELL_DOUBLE:
                    sheet.Set(r, c, NumberCell(value.value.double_value));
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                // freexl delivers dates and times as text, and they are stored in that form like
                // any other text.
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    if (value.value.text_value)
                        sheet.Set(r, c, TextCell(value.value.text_value));
                    break;
                default:
                    break;
                }
            }
        book.sheets.push_back(std::move(sheet));
    }
    return true;
}

} // namespace

// Turns every ReadStop and standard exception into a false return. reason and failure may both be
// null; failure is set on success as well, while reason is then left alone.
bool ReadWorkbook(const std::string& path, Workbook& book, std::string* reason,
                  const WorkbookReadOptions& options, WorkbookFailure* failure)
{
    book = {};
    std::string why;
    WorkbookFailure kind = WorkbookFailure::None;
    try
    {
        std::ifstream file(path, std::ios::binary);
        std::string bytes;
        if (file)
        {
            file.seekg(0, std::ios::end);
            const std::streamoff size = file.tellg();
            file.seekg(0, std::ios::beg);
            if (size > 0)
            {
                bytes.resize(static_cast<std::size_t>(size));
                file.read(bytes.data(), size);
                // Cut to the bytes that really arrived, so a short read leaves no zeros at the
                // end.
                bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
            }
        }
        // A stream in error counts as unopened only if nothing was read. An empty file passes this
        // test and is then refused as not being a workbook.
        if (!file && bytes.empty())
            Stop(WorkbookFailure::Unreadable, "cannot open the file");
        // The content decides, not the file's extension. A file shorter than the signature simply
        // compares as different.
        if (bytes.compare(0, 4, "PK\x03\x04") == 0)
        {
            PackageReader reader(bytes, options);
            reader.Read(book);
        }
        else if (bytes.compare(0, 8, "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1") == 0)
        {
            if (!ReadBinary(path, book, why))
                Stop(WorkbookFailure::Unreadable, why);
        }
        else
            Stop(WorkbookFailure::Unreadable, "not a workbook");
    }
    catch (const ReadStop& stop)
    {
        kind = stop.failure;
        why = stop.reason;
    }
    catch (const std::bad_alloc&)
    {
        // This handler must stand before the one for std::exception, from which bad_alloc derives;
        // otherwise the failure would be reported as Unreadable.
        kind = WorkbookFailure::TooLarge;
        why = "out of memory";
    }
    catch (const std::exception& e)
    {
        kind = WorkbookFailure::Unreadable;
        why = e.what();
    }
    if (failure)
        *failure = kind;
    if (kind != WorkbookFailure::None)
    {
        // Sheets finished before the failure are dropped too, so the caller gets either the whole
        // book or an empty one.
        book = {};
        if (reason)
            *reason = why.empty() ? "unreadable workbook" : why;
    }
    return kind == WorkbookFailure::None;
}

} // namespace platform
