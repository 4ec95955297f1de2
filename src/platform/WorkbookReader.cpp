#include "platform/WorkbookReader.h"

#include <freexl.h>

#include <algorithm>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>
#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>
#include <zlib.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

namespace platform
{

int WorkbookSheet::FirstRow() const
{
    return m_cells.empty() ? -1 : m_cells.begin()->first.first;
}

int WorkbookSheet::LastRow() const
{
    return m_cells.empty() ? -1 : m_cells.rbegin()->first.first;
}

int WorkbookSheet::LastColumn() const
{
    int last = -1;
    for (const auto& [position, cell] : m_cells)
        last = std::max(last, position.second);
    return last;
}

const WorkbookCell& WorkbookSheet::Cell(int row, int col) const
{
    static const WorkbookCell empty;
    auto it = m_cells.find({row, col});
    return it == m_cells.end() ? empty : it->second;
}

bool WorkbookSheet::Number(int row, int col, double& value) const
{
    const WorkbookCell& cell = Cell(row, col);
    if (cell.type != WorkbookCell::Type::Number)
        return false;
    value = cell.number;
    return true;
}

void WorkbookSheet::Set(int row, int col, WorkbookCell cell)
{
    if (cell.type == WorkbookCell::Type::Empty && !cell.formula)
        m_cells.erase({row, col});
    else
        m_cells[{row, col}] = std::move(cell);
}

namespace
{

namespace ss = orcus::spreadsheet;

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

WorkbookCell BoolCell(bool value)
{
    WorkbookCell cell;
    cell.type = WorkbookCell::Type::Boolean;
    cell.number = value ? 1.0 : 0.0;
    return cell;
}

class SharedStrings : public ss::iface::import_shared_strings
{
public:
    std::size_t append(std::string_view s) override
    {
        m_strings.emplace_back(s);
        m_index.emplace(m_strings.back(), m_strings.size() - 1);
        return m_strings.size() - 1;
    }
    std::size_t add(std::string_view s) override
    {
        auto it = m_index.find(std::string(s));
        return it != m_index.end() ? it->second : append(s);
    }
    void set_segment_font(std::size_t) override {}
    void set_segment_bold(bool) override {}
    void set_segment_italic(bool) override {}
    void set_segment_font_name(std::string_view) override {}
    void set_segment_font_size(double) override {}
    void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t,
                                ss::color_elem_t) override
    {
    }
    void append_segment(std::string_view s) override { m_segments += s; }
    std::size_t commit_segments() override
    {
        std::string text;
        text.swap(m_segments);
        return append(text);
    }

    const std::string* Get(std::size_t index) const
    {
        return index < m_strings.size() ? &m_strings[index] : nullptr;
    }

private:
    std::vector<std::string> m_strings;
    std::unordered_map<std::string, std::size_t> m_index;
    std::string m_segments;
};

class Sheet;

// A formula cell keeps only its cached result.
class FormulaResult : public ss::iface::import_formula
{
public:
    explicit FormulaResult(Sheet& sheet) : m_sheet(sheet) {}
    void set_position(ss::row_t row, ss::col_t col) override
    {
        m_row = row;
        m_col = col;
        m_cell = {};
    }
    void set_formula(ss::formula_grammar_t, std::string_view) override {}
    void set_shared_formula_index(std::size_t) override {}
    void set_result_string(std::string_view value) override { m_cell = TextCell(std::string(value)); }
    void set_result_value(double value) override { m_cell = NumberCell(value); }
    void set_result_bool(bool value) override { m_cell = BoolCell(value); }
    void set_result_empty() override { m_cell = {}; }
    void commit() override;

private:
    Sheet& m_sheet;
    ss::row_t m_row = 0;
    ss::col_t m_col = 0;
    WorkbookCell m_cell;
};

class Sheet : public ss::iface::import_sheet
{
public:
    Sheet(WorkbookSheet& target, const SharedStrings& strings) : m_target(target), m_strings(strings) {}

    void set_auto(ss::row_t row, ss::col_t col, std::string_view s) override
    {
        double value = 0.0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
        if (ec == std::errc() && end == s.data() + s.size() && !s.empty())
            Put(row, col, NumberCell(value));
        else
            Put(row, col, TextCell(std::string(s)));
    }
    void set_string(ss::row_t row, ss::col_t col, ss::string_id_t sindex) override
    {
        if (const std::string* s = m_strings.Get(sindex))
            Put(row, col, TextCell(*s));
    }
    void set_value(ss::row_t row, ss::col_t col, double value) override { Put(row, col, NumberCell(value)); }
    void set_bool(ss::row_t row, ss::col_t col, bool value) override { Put(row, col, BoolCell(value)); }
    void set_date_time(ss::row_t row, ss::col_t col, int year, int month, int day, int hour, int minute,
                       double second) override
    {
        char text[40];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute,
                      static_cast<int>(second));
        Put(row, col, TextCell(text));
    }
    void set_format(ss::row_t, ss::col_t, std::size_t) override {}
    void set_format(ss::row_t, ss::col_t, ss::row_t, ss::col_t, std::size_t) override {}
    void fill_down_cells(ss::row_t src_row, ss::col_t src_col, ss::row_t range_size) override
    {
        const WorkbookCell cell = m_target.Cell(src_row, src_col);
        for (ss::row_t r = 1; r <= range_size; ++r)
            Put(src_row + r, src_col, cell);
    }
    ss::range_size_t get_sheet_size() const override { return {1048576, 16384}; }
    ss::iface::import_formula* get_formula() override { return &m_formula; }

    void Put(ss::row_t row, ss::col_t col, WorkbookCell cell)
    {
        // A formula never calculated has no value.
        if (cell.type == WorkbookCell::Type::Number && std::isnan(cell.number))
        {
            const bool formula = cell.formula;
            cell = {};
            cell.formula = formula;
        }
        if (row >= 0 && col >= 0)
            m_target.Set(row, col, std::move(cell));
    }

private:
    WorkbookSheet& m_target;
    const SharedStrings& m_strings;
    FormulaResult m_formula{*this};
};

void FormulaResult::commit()
{
    m_cell.formula = true;
    m_sheet.Put(m_row, m_col, m_cell);
}

// Cell references in A1 form ("B7", "$B$7", "A1:E3"); a sheet prefix is not resolved.
class A1Resolver : public ss::iface::import_reference_resolver
{
public:
    ss::src_address_t resolve_address(std::string_view address) override
    {
        ss::src_address_t result{0, 0, 0};
        std::size_t i = 0;
        if (i < address.size() && address[i] == '$')
            ++i;
        int col = 0;
        std::size_t letters = 0;
        for (; i < address.size() && std::isalpha(static_cast<unsigned char>(address[i])); ++i, ++letters)
            col = col * 26 + (std::toupper(static_cast<unsigned char>(address[i])) - 'A' + 1);
        if (i < address.size() && address[i] == '$')
            ++i;
        int row = 0;
        std::size_t digits = 0;
        for (; i < address.size() && std::isdigit(static_cast<unsigned char>(address[i])); ++i, ++digits)
            row = row * 10 + (address[i] - '0');
        if (letters == 0 || letters > 3 || digits == 0 || digits > 7 || i != address.size())
            throw std::invalid_argument("bad cell reference");
        result.row = row - 1;
        result.column = col - 1;
        return result;
    }
    ss::src_range_t resolve_range(std::string_view range) override
    {
        const std::size_t colon = range.find(':');
        if (colon == std::string_view::npos)
        {
            const ss::src_address_t one = resolve_address(range);
            return {one, one};
        }
        return {resolve_address(range.substr(0, colon)), resolve_address(range.substr(colon + 1))};
    }
};

class Factory : public ss::iface::import_factory
{
public:
    ss::iface::import_reference_resolver* get_reference_resolver(ss::formula_ref_context_t) override
    {
        return &m_resolver;
    }
    ss::iface::import_shared_strings* get_shared_strings() override { return &m_strings; }
    ss::iface::import_sheet* append_sheet(ss::sheet_t index, std::string_view name) override
    {
        if (index < 0 || static_cast<std::size_t>(index) != m_sheets.size())
            return nullptr;
        m_data.push_back(std::make_unique<WorkbookSheet>());
        m_data.back()->name = std::string(name);
        m_sheets.push_back(std::make_unique<Sheet>(*m_data.back(), m_strings));
        return m_sheets.back().get();
    }
    ss::iface::import_sheet* get_sheet(std::string_view name) override
    {
        for (std::size_t i = 0; i < m_data.size(); ++i)
            if (m_data[i]->name == name)
                return m_sheets[i].get();
        return nullptr;
    }
    ss::iface::import_sheet* get_sheet(ss::sheet_t index) override
    {
        return index >= 0 && static_cast<std::size_t>(index) < m_sheets.size() ? m_sheets[index].get()
                                                                               : nullptr;
    }
    void finalize() override {}

    void MoveInto(Workbook& book)
    {
        for (auto& sheet : m_data)
            book.sheets.push_back(std::move(*sheet));
    }

private:
    A1Resolver m_resolver;
    SharedStrings m_strings;
    std::vector<std::unique_ptr<WorkbookSheet>> m_data;
    std::vector<std::unique_ptr<Sheet>> m_sheets;
};

// The relative form of an absolute part name seen from the folder base ("" for the package root).
std::string RelativeTo(const std::string& base, const std::string& absolute)
{
    std::vector<std::string> from;
    std::stringstream b(base);
    for (std::string part; std::getline(b, part, '/');)
        if (!part.empty())
            from.push_back(part);
    std::vector<std::string> to;
    std::stringstream t(absolute);
    for (std::string part; std::getline(t, part, '/');)
        if (!part.empty())
            to.push_back(part);
    std::size_t common = 0;
    while (common < from.size() && common + 1 < to.size() && from[common] == to[common])
        ++common;
    std::string result;
    for (std::size_t i = common; i < from.size(); ++i)
        result += "../";
    for (std::size_t i = common; i < to.size(); ++i)
        result += (i > common ? "/" : "") + to[i];
    return result;
}

// Relationship targets given as absolute part names ("/xl/workbook.xml"), which some writers use
// and the parser does not resolve, turned relative to the folder of the part they belong to.
std::string RelativeTargets(const std::string& relsName, std::string xml)
{
    // "xl/_rels/workbook.xml.rels" belongs to a part of "xl"; "_rels/.rels" to the root.
    std::string base;
    const std::size_t rels = relsName.rfind("_rels/");
    if (rels != std::string::npos)
        base = relsName.substr(0, rels);
    const std::string key = "Target=\"/";
    for (std::size_t at = xml.find(key); at != std::string::npos; at = xml.find(key, at))
    {
        const std::size_t start = at + key.size() - 1;
        const std::size_t end = xml.find('"', start);
        if (end == std::string::npos)
            break;
        const std::string relative = RelativeTo(base, xml.substr(start, end - start));
        xml.replace(start, end - start, relative);
        at = start + relative.size();
    }
    return xml;
}

void Put16(std::string& out, std::uint16_t v)
{
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8);
}

void Put32(std::string& out, std::uint32_t v)
{
    Put16(out, static_cast<std::uint16_t>(v & 0xffff));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}

struct Part
{
    std::string name;
    std::string data;
};

Part* FindPart(std::vector<Part>& parts, const std::string& name)
{
    for (Part& part : parts)
        if (part.name == name)
            return &part;
    return nullptr;
}

// Cells holding their text inline (t="inlineStr"), which the parser skips, turned into cells of
// the shared string table, which it reads; the table is made when the package has none.
void InlineToShared(std::vector<Part>& parts)
{
    const std::string sstName = "xl/sharedStrings.xml";
    Part* sst = FindPart(parts, sstName);
    std::size_t next = 0;
    if (sst)
        for (std::size_t at = sst->data.find("<si"); at != std::string::npos;
             at = sst->data.find("<si", at + 3))
            if (at + 3 < sst->data.size() && (sst->data[at + 3] == '>' || sst->data[at + 3] == ' '))
                ++next;
    std::string items;
    for (Part& part : parts)
    {
        if (part.name.rfind("xl/worksheets/", 0) != 0 || part.data.find("inlineStr") == std::string::npos)
            continue;
        std::string& xml = part.data;
        for (std::size_t at = xml.find("<c "); at != std::string::npos; at = xml.find("<c ", at + 1))
        {
            const std::size_t tagEnd = xml.find('>', at);
            if (tagEnd == std::string::npos)
                break;
            const std::size_t type = xml.find("t=\"inlineStr\"", at);
            if (type == std::string::npos || type > tagEnd || xml[tagEnd - 1] == '/')
                continue;
            const std::size_t open = xml.find("<is>", tagEnd);
            const std::size_t close = xml.find("</is>", tagEnd);
            const std::size_t cellEnd = xml.find("</c>", tagEnd);
            if (open == std::string::npos || close == std::string::npos || cellEnd == std::string::npos ||
                open > cellEnd || close > cellEnd)
                continue;
            items += "<si>" + xml.substr(open + 4, close - open - 4) + "</si>";
            const std::string value = "<v>" + std::to_string(next++) + "</v>";
            xml.replace(open, close + 5 - open, value);
            xml.replace(type, 13, "t=\"s\"");
        }
    }
    if (items.empty())
        return;
    if (sst)
    {
        const std::size_t end = sst->data.rfind("</sst>");
        const std::size_t empty = sst->data.rfind("/>");
        if (end != std::string::npos)
            sst->data.insert(end, items);
        else if (empty != std::string::npos)
            sst->data.replace(empty, 2, ">" + items + "</sst>");
        return;
    }
    parts.push_back({sstName, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
                              "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                                  items + "</sst>"});
    if (Part* rels = FindPart(parts, "xl/_rels/workbook.xml.rels"))
    {
        const std::size_t end = rels->data.rfind("</Relationships>");
        if (end != std::string::npos)
            rels->data.insert(
                end, "<Relationship Id=\"rIdMorvenaSst\" Type=\"http://schemas.openxmlformats.org/"
                     "officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>");
    }
    if (Part* types = FindPart(parts, "[Content_Types].xml"))
    {
        const std::size_t end = types->data.rfind("</Types>");
        if (end != std::string::npos)
            types->data.insert(end, "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
                                    "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>");
    }
}

// The package again, every part stored uncompressed, with its relationship targets made relative
// and its inline texts shared.
bool RepackPackage(const std::string& bytes, std::string& out, std::string& reason)
{
    orcus::zip_archive_stream_blob stream(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    orcus::zip_archive archive(&stream);
    archive.load();
    std::vector<Part> parts;
    for (std::size_t i = 0; i < archive.get_file_entry_count(); ++i)
    {
        Part part{std::string(archive.get_file_entry_name(i)), {}};
        std::vector<unsigned char> buffer;
        if (!archive.read_file_entry(part.name, buffer))
        {
            reason = "unreadable part " + part.name;
            return false;
        }
        part.data.assign(buffer.begin(), buffer.end());
        if (part.name.size() > 5 && part.name.compare(part.name.size() - 5, 5, ".rels") == 0)
            part.data = RelativeTargets(part.name, std::move(part.data));
        parts.push_back(std::move(part));
    }
    InlineToShared(parts);

    std::string central;
    std::uint16_t count = 0;
    for (const Part& part : parts)
    {
        const std::string& name = part.name;
        const std::string& data = part.data;
        if (out.size() + data.size() > 0xfffff000u || count == 0xffff)
        {
            reason = "package too large";
            return false;
        }
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        const auto offset = static_cast<std::uint32_t>(out.size());
        const auto size = static_cast<std::uint32_t>(data.size());
        const auto nameLength = static_cast<std::uint16_t>(name.size());
        Put32(out, 0x04034b50);
        Put16(out, 20);
        Put16(out, 0);
        Put16(out, 0); // stored
        Put32(out, 0); // time and date
        Put32(out, crc);
        Put32(out, size);
        Put32(out, size);
        Put16(out, nameLength);
        Put16(out, 0);
        out += name;
        out += data;

        Put32(central, 0x02014b50);
        Put16(central, 20);
        Put16(central, 20);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, 0);
        Put32(central, crc);
        Put32(central, size);
        Put32(central, size);
        Put16(central, nameLength);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, 0);
        Put32(central, offset);
        central += name;
        ++count;
    }
    const auto centralOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, count);
    Put16(out, count);
    Put32(out, static_cast<std::uint32_t>(central.size()));
    Put32(out, centralOffset);
    Put16(out, 0);
    return true;
}

bool ReadPackage(const std::string& bytes, Workbook& book, std::string& reason)
{
    std::string package;
    if (!RepackPackage(bytes, package, reason))
        return false;
    Factory factory;
    orcus::orcus_xlsx filter(&factory);
    filter.read_stream(package);
    factory.MoveInto(book);
    if (book.sheets.empty())
    {
        reason = "no sheet";
        return false;
    }
    return true;
}

bool ReadBinary(const std::string& path, Workbook& book, std::string& reason)
{
    const void* handle = nullptr;
    if (freexl_open(path.c_str(), &handle) != FREEXL_OK)
    {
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
                if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK)
                    continue;
                switch (value.type)
                {
                case FREEXL_CELL_INT:
                    sheet.Set(r, c, NumberCell(value.value.int_value));
                    break;
                case FREEXL_CELL_DOUBLE:
                    sheet.Set(r, c, NumberCell(value.value.double_value));
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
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

bool ReadWorkbook(const std::string& path, Workbook& book, std::string* reason)
{
    book = {};
    std::string why;
    bool ok = false;
    try
    {
        std::ifstream file(path, std::ios::binary);
        std::string bytes;
        if (file)
            bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        if (!file && bytes.empty())
            why = "cannot open the file";
        else if (bytes.compare(0, 4, "PK\x03\x04") == 0)
            ok = ReadPackage(bytes, book, why);
        else if (bytes.compare(0, 8, "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1") == 0)
            ok = ReadBinary(path, book, why);
        else
            why = "not a workbook";
    }
    catch (const std::exception& e)
    {
        why = e.what();
        ok = false;
    }
    if (!ok)
    {
        book = {};
        if (reason)
            *reason = why.empty() ? "unreadable workbook" : why;
    }
    return ok;
}

} // namespace platform
