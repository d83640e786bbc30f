/*
 * Writes a complete zip file in memory from name and content pairs, and on top of it a minimal
 * Word package. ZipArchive makes one pass over the parts, appending a local header and the packed
 * data to the output while it gathers the matching central entry in a second string. That
 * directory and the end record go last, because they hold offsets and sizes known only then.
 * Numbers are written low byte first through Put16 and Put32, whatever the machine's own byte
 * order.
 */
#include "zip_archive.h"

#include <zlib.h>

#include <cstdint>
#include <stdexcept>

namespace quillet::test {
namespace {

void Put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
// The low half goes first, so 0x04034b50 becomes the bytes 50 4b 03 04, which start with "PK".
void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Raw deflate (no zlib header), as zip stores it.
std::string Deflate(const std::string& data) {
    z_stream z{};
    // The negative window size selects raw deflate; with 15 zlib would add its own header and
    // checksum, which a zip entry must not have.
    if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflate");
    // deflateBound gives the worst case for this stream, so one call with Z_FINISH has room to
    // complete. The string is cut to total_out afterwards.
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int done = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (done != Z_STREAM_END) throw std::runtime_error("deflate");
    return out;
}

// The fields local and central headers share: version, flags, method, time,
// date, checksum and sizes.
void PutCommon(std::string& out, std::uint32_t crc, std::uint32_t packed, std::uint32_t size) {
    // Version 2.0, the first that covers deflated entries.
    Put16(out, 20);
    Put16(out, 0);
    Put16(out, 8);     // deflated
    Put16(out, 0);
    // The date packs years since 1980, month and day as year << 9 | month << 5 | day, so 0 | 32 |
    // 1 is 0x21. A zero would mean month 0 and day 0.
    Put16(out, 0x21);  // 1980-01-01
    Put32(out, crc);
    Put32(out, packed);
    Put32(out, size);
}

}  // namespace

std::string ZipArchive(const std::vector<std::pair<std::string, std::string>>& parts) {
    std::string out, directory;
    for (const auto& [name, data] : parts) {
        // Taken before the local header is written, since the central entry must point at that
        // header. The first part is at 0; with a 19-character name the second is at 30 + 19 + the
        // packed size.
        const auto offset = static_cast<std::uint32_t>(out.size());
        // The checksum covers the original bytes, not the packed ones.
        const auto crc = static_cast<std::uint32_t>(
            ::crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        const std::string packed = Deflate(data);
        const auto nameSize = static_cast<std::uint32_t>(name.size());
        Put32(out, 0x04034b50);
        PutCommon(out, crc, static_cast<std::uint32_t>(packed.size()), static_cast<std::uint32_t>(data.size()));
        Put16(out, nameSize);
        Put16(out, 0);
        out += name + packed;
        Put32(directory, 0x02014b50);
        Put16(directory, 20);
        PutCommon(directory, crc, static_cast<std::uint32_t>(packed.size()), static_cast<std::uint32_t>(data.size()));
        Put16(directory, nameSize);
        for (int k = 0; k < 4; ++k) Put16(directory, 0);  // extra, comment, disk, internal attributes
        // The external attributes, left empty.
        Put32(directory, 0);
        Put32(directory, offset);
        directory += name;
    }
    // Must be read before the directory is appended, as the end record stores where it starts.
    const auto directoryAt = static_cast<std::uint32_t>(out.size());
    out += directory;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    // The entries on this disk, then the entries in total, which are equal in a single-file
    // archive. Both fields have 16 bits, so the plain format holds at most 65535 parts.
    Put16(out, static_cast<std::uint32_t>(parts.size()));
    Put16(out, static_cast<std::uint32_t>(parts.size()));
    Put32(out, static_cast<std::uint32_t>(directory.size()));
    Put32(out, directoryAt);
    Put16(out, 0);
    return out;
}

// Holds the three parts a reader needs to find the text: the content types, the root relationship
// and the document itself. bodyXml is inserted as it is, so it must be well-formed and already
// escaped, and may use only the w prefix.
std::string WordDocument(const std::string& bodyXml) {
    const std::string types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "</Types>";
    const std::string rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/></Relationships>";
    const std::string document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
        bodyXml + "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>";
    return ZipArchive({{"[Content_Types].xml", types}, {"_rels/.rels", rels}, {"word/document.xml", document}});
}

}  // namespace quillet::test
