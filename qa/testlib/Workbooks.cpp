/*
 * Makes and reads workbooks for tests in two ways. Python scripts are written beside the workbook,
 * run by the system interpreter and removed again. Packages are written directly as zip files:
 * OneSheetBook builds the parts, and WriteXlsxPackage pulls each part's bytes from its generator,
 * compresses them as they come and ends with the directory. Only the directory, one chunk and a
 * fixed buffer are held by the writer, so the size of a part does not matter to its memory.
 */
#include "testlib/Workbooks.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace testlib
{

bool WriteWorkbookWithPython(const std::filesystem::path& path, const std::string& script)
{
    // The system interpreter, not one a user installed in front of it: that one lacks the writers.
    const std::filesystem::path scriptPath = path.string() + ".py";
    {
        // The inner scope closes the script before Python starts; otherwise its text could still
        // sit in the stream's buffer.
        std::ofstream out(scriptPath);
        out << "import sys\npath = sys.argv[1]\n" << script << "\n";
    }
    // The single quotes keep a path with spaces one argument; the workbook's path arrives as
    // sys.argv[1].
    const std::string command = "/usr/bin/python3 '" + scriptPath.string() + "' '" + path.string() + "'";
    const bool ran = std::system(command.c_str()) == 0;
    std::error_code ec;
    std::filesystem::remove(scriptPath, ec);
    // Both checks count: a script may end without error and yet write no file.
    return ran && std::filesystem::exists(path);
}

} // namespace testlib

namespace testlib
{

std::string RunPythonOnFile(const std::filesystem::path& path, const std::string& script)
{
    const std::filesystem::path scriptPath = path.string() + ".read.py";
    {
        std::ofstream out(scriptPath);
        out << "import sys\npath = sys.argv[1]\n" << script << "\n";
    }
    const std::string command = "/usr/bin/python3 '" + scriptPath.string() + "' '" + path.string() + "'";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        // The pipe is read to its end before pclose, so a script that prints more than the pipe
        // holds can finish.
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        // Output printed before a failure is dropped, so a caller never takes part of a result for
        // the whole.
        if (pclose(pipe) != 0)
            output.clear();
    }
    std::error_code ec;
    std::filesystem::remove(scriptPath, ec);
    return output;
}

} // namespace testlib

#include <zlib.h>

namespace testlib
{

namespace
{

// Zip fields are little-endian whatever the machine: 0x1234 is appended as 0x34, 0x12.
void Put16(std::string& out, std::uint32_t v)
{
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
}

void Put32(std::string& out, std::uint32_t v)
{
    // The low half goes first, so 0x04034b50 becomes 50 4b 03 04, the "PK" mark of a local header.
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

} // namespace

bool WriteXlsxPackage(const std::filesystem::path& path, const std::vector<tPackagePart>& parts)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The directory entries gather here while the parts are written, because they need the
    // checksum, sizes and offset known only after each part.
    std::string central;
    std::uint64_t offset = 0;
    for (const tPackagePart& part : parts)
    {
        // The local header goes first with zero sizes; a data descriptor follows the data.
        std::string local;
        Put32(local, 0x04034b50);
        Put16(local, 20);
        // Flag bit 3 announces the data descriptor, and the method 8 on the next line means
        // deflate. The directory entry below must carry the same two values.
        Put16(local, 8);
        Put16(local, 8);
        Put32(local, 0);
        Put32(local, 0);
        Put32(local, 0);
        Put32(local, 0);
        Put16(local, static_cast<std::uint32_t>(part.name.size()));
        Put16(local, 0);
        local += part.name;
        out.write(local.data(), static_cast<std::streamsize>(local.size()));

        z_stream z{};
        // Negative window bits give a raw deflate stream without zlib's header and trailer, which
        // is what a zip entry holds.
        deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
        std::uint64_t size = 0, compressed = 0;
        std::vector<char> buffer(1 << 16);
        std::string chunk;
        bool more = true;
        while (more)
        {
            chunk.clear();
            // The chunk filled by the call that returns false still counts: it is compressed below
            // with Z_FINISH, so a generator may give its last bytes and end in one call.
            more = part.next(chunk);
            crc = static_cast<std::uint32_t>(
                crc32(crc, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size())));
            size += chunk.size();
            z.next_in = reinterpret_cast<Bytef*>(chunk.data());
            z.avail_in = static_cast<uInt>(chunk.size());
            // A full output buffer means deflate may have more to give, so it is called again
            // until room is left. After the last chunk this also drains the end of the stream.
            do
            {
                z.next_out = reinterpret_cast<Bytef*>(buffer.data());
                z.avail_out = static_cast<uInt>(buffer.size());
                deflate(&z, more ? Z_NO_FLUSH : Z_FINISH);
                const std::size_t n = buffer.size() - z.avail_out;
                out.write(buffer.data(), static_cast<std::streamsize>(n));
                compressed += n;
            } while (z.avail_out == 0);
        }
        deflateEnd(&z);
        // A declaredSize of 0 or more replaces the counted size in both the descriptor and the
        // directory; the checksum and compressed size stay real.
        const std::uint32_t declared = static_cast<std::uint32_t>(
            part.declaredSize >= 0 ? static_cast<std::uint64_t>(part.declaredSize) : size);
        std::string descriptor;
        Put32(descriptor, 0x08074b50);
        Put32(descriptor, crc);
        Put32(descriptor, static_cast<std::uint32_t>(compressed));
        Put32(descriptor, declared);
        out.write(descriptor.data(), static_cast<std::streamsize>(descriptor.size()));

        Put32(central, 0x02014b50);
        Put16(central, 20);
        Put16(central, 20);
        Put16(central, 8);
        Put16(central, 8);
        Put32(central, 0);
        Put32(central, crc);
        Put32(central, static_cast<std::uint32_t>(compressed));
        Put32(central, declared);
        Put16(central, static_cast<std::uint32_t>(part.name.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, 0);
        Put32(central, static_cast<std::uint32_t>(offset));
        central += part.name;
        // The next local header starts here. With the 11-character name "_rels/.rels" and 100
        // compressed bytes, the part takes 41 + 100 + 16 = 157 bytes.
        offset += local.size() + compressed + descriptor.size();
    }
    std::string end;
    Put32(end, 0x06054b50);
    Put16(end, 0);
    Put16(end, 0);
    Put16(end, static_cast<std::uint32_t>(parts.size()));
    Put16(end, static_cast<std::uint32_t>(parts.size()));
    Put32(end, static_cast<std::uint32_t>(central.size()));
    // By now offset is the end of the last part, which is where the directory is written.
    Put32(end, static_cast<std::uint32_t>(offset));
    Put16(end, 0);
    out.write(central.data(), static_cast<std::streamsize>(central.size()));
    out.write(end.data(), static_cast<std::streamsize>(end.size()));
    // Closing flushes the stream first, so a write that fails only then still turns the result
    // false.
    out.close();
    return static_cast<bool>(out);
}

std::function<bool(std::string&)> Once(std::string text)
{
    // The text is copied out, not moved, so the generator gives the same text each time it is
    // called.
    return [text = std::move(text)](std::string& chunk)
    {
        chunk = text;
        return false;
    };
}

std::vector<tPackagePart> OneSheetBook(std::function<bool(std::string& rows)> sheetData,
                                       std::vector<std::string> sharedStrings)
{
    const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::vector<tPackagePart> parts;
    parts.push_back(
        {"[Content_Types].xml",
         Once("<?xml version=\"1.0\"?><Types "
              "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"></Types>")});
    parts.push_back({"_rels/.rels", Once("<Relationships><Relationship Id=\"rId1\" Type=\"" + rel +
                                         "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>")});
    parts.push_back({"xl/workbook.xml", Once("<workbook " + ns + " xmlns:r=\"" + rel +
                                             "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" "
                                             "r:id=\"rId1\"/></sheets></workbook>")});
    std::string links = "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel +
                        "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    // The relationship and the part it points to must appear together, so the same test guards
    // both.
    if (!sharedStrings.empty())
        links +=
            "<Relationship Id=\"rId2\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    parts.push_back({"xl/_rels/workbook.xml.rels", Once(links + "</Relationships>")});
    if (!sharedStrings.empty())
    {
        std::string sst = "<sst " + ns + ">";
        // Strings go into the XML as they stand, so markup characters must already be escaped by
        // the caller.
        for (const std::string& s : sharedStrings)
            sst += "<si><t>" + s + "</t></si>";
        parts.push_back({"xl/sharedStrings.xml", Once(sst + "</sst>")});
    }
    // The step is shared by copies of the generator: 0 before the opening tags, 1 while rows come,
    // 2 after the end. A finished part does not start over, so build new parts for each package.
    auto state = std::make_shared<int>(0);
    parts.push_back(
        {"xl/worksheets/sheet1.xml", [ns, state, sheetData = std::move(sheetData)](std::string& chunk)
         {
             if (*state == 0)
             {
                 *state = 1;
                 chunk = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet " + ns + "><sheetData>";
                 return true;
             }
             // Rows given along with false are kept, as the closing tags are appended to them: a
             // generator giving one row and false yields the opening tags, then that row with the
             // closing tags.
             if (*state == 1 && sheetData(chunk))
                 return true;
             *state = 2;
             chunk += "</sheetData></worksheet>";
             return false;
         }});
    return parts;
}

} // namespace testlib
