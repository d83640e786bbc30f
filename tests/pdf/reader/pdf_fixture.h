#pragma once
// Small PDF files assembled in the tests, with the byte offsets of their
// objects remembered so cross-reference data can be written for them.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/reader/merge_log.h"
#include "pdf/reader/pdf_document.h"
#include "platform/utf.h"

namespace quillet::test {

inline std::string Compress(std::string_view data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
             static_cast<uLong>(data.size()));
    out.resize(size);
    return out;
}

// Big-endian field of `width` bytes.
inline std::string Field(std::uint64_t value, int width) {
    std::string out(static_cast<std::size_t>(width), '\0');
    for (int i = width - 1; i >= 0; --i, value >>= 8) out[static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
    return out;
}

// Rows of `rowBytes` bytes, each PNG-filtered with Up and preceded by its
// filter-type byte 2, as predictor 15 data is stored.
inline std::string PngUpRows(std::string_view rows, std::size_t rowBytes) {
    std::string out;
    std::string prior(rowBytes, '\0');
    for (std::size_t at = 0; at + rowBytes <= rows.size(); at += rowBytes) {
        out.push_back('\2');
        for (std::size_t i = 0; i < rowBytes; ++i)
            out.push_back(static_cast<char>(static_cast<unsigned char>(rows[at + i]) - static_cast<unsigned char>(prior[i])));
        prior.assign(rows.substr(at, rowBytes));
    }
    return out;
}

class PdfFile {
public:
    explicit PdfFile(std::string_view header = "%PDF-1.7\n") : bytes(header) {}

    // "n 0 obj <body> endobj"; returns the offset of the header.
    std::uint64_t Object(int number, std::string_view body) {
        std::uint64_t at = bytes.size();
        offsets[number] = at;
        bytes += std::to_string(number) + " 0 obj\n";
        bytes += body;
        bytes += "\nendobj\n";
        return at;
    }

    // A stream object with a correct direct /Length after `dictEntries`.
    std::uint64_t Stream(int number, std::string_view dictEntries, std::string_view data) {
        std::string body = "<< " + std::string(dictEntries) + " /Length " + std::to_string(data.size()) +
                           " >>\nstream\n" + std::string(data) + "\nendstream";
        return Object(number, body);
    }

    // A classic table for objects 0..max (object 0 and missing ones free),
    // each offset moved by `shift`, then the trailer and startxref.
    std::uint64_t ClassicXref(std::string_view trailerEntries, std::int64_t shift = 0) {
        std::uint64_t at = bytes.size();
        int max = offsets.empty() ? 0 : offsets.rbegin()->first;
        bytes += "xref\n0 " + std::to_string(max + 1) + "\n";
        for (int n = 0; n <= max; ++n) {
            char row[32];
            auto found = offsets.find(n);
            if (found == offsets.end())
                std::snprintf(row, sizeof row, "%010d 65535 f \n", 0);
            else
                std::snprintf(row, sizeof row, "%010lld 00000 n \n", static_cast<long long>(found->second) + shift);
            bytes += row;
        }
        bytes += "trailer\n<< /Size " + std::to_string(max + 1) + " " + std::string(trailerEntries) + " >>\n";
        StartXref(at);
        return at;
    }

    void StartXref(std::uint64_t at) { bytes += "startxref\n" + std::to_string(at) + "\n%%EOF\n"; }

    // Rows "type offset generation" for objects 0..max with W [1 w1 1].
    std::string XrefRows(int w1) const {
        std::string rows;
        int max = offsets.empty() ? 0 : offsets.rbegin()->first;
        for (int n = 0; n <= max; ++n) {
            auto found = offsets.find(n);
            rows += found == offsets.end() ? Field(0, 1) + Field(0, w1) + Field(0, 1)
                                           : Field(1, 1) + Field(found->second, w1) + Field(0, 1);
        }
        return rows;
    }

    std::string bytes;
    std::map<int, std::uint64_t> offsets;
};

// A catalog, a page-tree root and one page: the smallest document with a page.
inline PdfFile ThreeObjects() {
    PdfFile file;
    file.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    file.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    file.Object(3, "<< /Type /Page /Parent 2 0 R >>");
    return file;
}

// How opening `bytes` ended: "" when the cross-reference data read,
// "重建: " and the reason they did not when the document was rebuilt by
// scanning, else the error.
inline std::string OpenOutcome(PdfDocument& doc, const std::string& bytes) {
    if (!doc.OpenBytes(bytes)) return ToUtf8(doc.Error());
    return doc.Rebuilt() ? "重建: " + ToUtf8(doc.RebuildReason()) : "";
}

// A log with debug lines on, for a document made with it.
class DebugLog {
public:
    MergeLog log{true};

    // The recorded lines (UTF-8) that start with `prefix`.
    std::vector<std::string> Lines(std::string_view prefix = "") const {
        std::vector<std::string> lines;
        for (const std::u16string& line : log.Lines()) {
            std::string text = ToUtf8(line);
            if (text.compare(0, prefix.size(), prefix) == 0) lines.push_back(text);
        }
        return lines;
    }
};

}  // namespace quillet::test

namespace quillet {

// Sets up document states that no file produces, and reads the caches.
struct PdfDocumentInternals {
    static std::map<std::int32_t, XrefEntry>& Xref(PdfDocument& doc) { return doc.xref_; }
    // Bytes to read objects from, without opening them as a file.
    static void SetBytes(PdfDocument& doc, std::string bytes) {
        doc.Reset();
        doc.file_.reset();
        doc.ownedBytes_ = std::move(bytes);
        doc.bytes_ = doc.ownedBytes_;
    }
    static std::uint64_t& DecodedBytes(PdfDocument& doc) { return doc.decodedBytes_; }
    static const DecodedObjectStream& DecodedStream(const PdfDocument& doc, std::int32_t number) {
        return doc.objectStreamCache_.at(number);
    }
    static std::size_t CachedCount(const PdfDocument& doc) { return doc.objectCache_.size(); }
    // Reads the cross-reference chain from `offset` of the bytes held, as if
    // `rowsRead` rows had been read before; the rows read in all.
    static bool ReadChain(PdfDocument& doc, std::int64_t offset, std::uint64_t rowsRead, std::uint64_t& rowsAfter) {
        doc.xrefRows_ = rowsRead;
        std::map<std::int32_t, XrefEntry> entries;
        const bool read = doc.ParseXrefChain(offset, entries);
        rowsAfter = doc.xrefRows_;
        return read;
    }
};

}  // namespace quillet
