/*
 * Builds a small PDF with known plain texts, and pulls the encryption values and the still
 * encrypted bytes of those texts out of an encrypted copy. PlainSourcePdf lays out five objects
 * through WritePdf; ReadEncryptedFile later walks the same structure, from the trailer to the
 * page, its contents and the metadata. That walk finds objects by searching the text for their
 * headers, not through the cross-reference table, so both the objects and the trailer must stand
 * uncompressed in the file. The remaining helpers write an encryption dictionary from chosen
 * values, read qpdf's own report as a map, and handle temporary files.
 */
#include "crypt_test_pdf.h"

#include <stdlib.h>

#include <cctype>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "run_command.h"

namespace quillet::test {

// Goes unescaped into a literal string in PlainSourcePdf, so a backslash or an unbalanced
// parenthesis here would change what is stored. Its 58 bytes fill three 16-byte AES blocks and
// part of a fourth.
const char kSecretText[] = "Quillet keeps this string secret across several AES blocks";
const char kContentText[] = "0 0 m 150 150 l S\n";
const char kMetadataText[] =
    "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'/><?xpacket end='w'?>";

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    // The bytes must be unsigned: a negative char shifted right would index before kDigits.
    for (unsigned char b : bytes) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

std::string FromHex(std::string_view digits) {
    std::string bytes;
    int high = -1;
    for (char c : digits) {
        // Spaces and line breaks may stand between the digits of a PDF hex string, so anything
        // that is not a digit is skipped.
        if (!std::isxdigit(static_cast<unsigned char>(c))) continue;
        int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
        if (high < 0) {
            high = v;
        } else {
            bytes += static_cast<char>(high * 16 + v);
            high = -1;
        }
    }
    // An odd last digit counts as if a 0 followed it: "abc" gives the bytes AB C0.
    if (high >= 0) bytes += static_cast<char>(high * 16);
    return bytes;
}

std::string HexString(std::string_view bytes) { return "<" + Hex(bytes) + ">"; }

// Object numbers come from the position: bodies[0] becomes object 1, and the trailer names it as
// /Root, so the catalog must come first and references inside the bodies must follow the same
// count.
std::string WritePdf(const std::vector<std::string>& bodies, const std::string& trailerExtra) {
    // The comment line with four bytes above 127 tells other programs that the file is binary.
    std::string file = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        // Taken before the object is appended, so it is the offset of the object's number. The two
        // header lines take 9 and 6 bytes, which puts object 1 at offset 15.
        offsets.push_back(file.size());
        file += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    }
    const std::size_t xref = file.size();
    file += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char row[32];
        // A cross-reference entry must be exactly 20 bytes, line end included: 10 + 1 + 5 + 1 + 1
        // and the two bytes of space and newline. Readers find an entry by multiplying.
        std::snprintf(row, sizeof row, "%010zu 00000 n \n", offset);
        file += row;
    }
    file += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) + " /Root 1 0 R " +
            trailerExtra + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return file;
}

// A value that is not set leaves its key out, which is not the same as a zero or an empty string:
// an empty but set o still gives "/O <>". Names are written as given, without the slash and
// without escaping.
std::string SerializeEncryptDictionary(const EncryptValues& v) {
    std::string d = "<<";
    auto name = [&d](const char* key, const std::optional<std::string>& value) {
        if (value) d += std::string(" /") + key + " /" + *value;
    };
    auto number = [&d](const char* key, const std::optional<std::int64_t>& value) {
        if (value) d += std::string(" /") + key + " " + std::to_string(*value);
    };
    auto string = [&d](const char* key, const std::optional<std::string>& value) {
        if (value) d += std::string(" /") + key + " " + HexString(*value);
    };
    name("Filter", v.filter);
    number("V", v.v);
    number("R", v.r);
    number("Length", v.length);
    if (!v.cryptFilters.empty()) {
        d += " /CF <<";
        for (const CryptFilterValues& f : v.cryptFilters) {
            d += " /" + f.name + " <<";
            if (f.authEvent) d += " /AuthEvent /" + *f.authEvent;
            if (f.method) d += " /CFM /" + *f.method;
            if (f.length) d += " /Length " + std::to_string(*f.length);
            d += " >>";
        }
        d += " >>";
    }
    name("StmF", v.stmF);
    name("StrF", v.strF);
    name("EFF", v.eff);
    number("P", v.p);
    string("O", v.o);
    string("U", v.u);
    string("OE", v.oe);
    string("UE", v.ue);
    string("Perms", v.perms);
    if (v.encryptMetadata) d += std::string(" /EncryptMetadata ") + (*v.encryptMetadata ? "true" : "false");
    return d + " >>";
}

// The bodies refer to each other by position: 1 catalog, 2 page tree, 3 page, 4 contents, 5
// metadata. ReadEncryptedFile depends on this shape and on the key /QuilletSecret, so change both
// together.
std::string PlainSourcePdf() {
    auto stream = [](const std::string& dict, const std::string& data) {
        // /Length counts the data alone; the newline before endstream is not part of it.
        return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
               "\nendstream";
    };
    return WritePdf(
        {"<< /Type /Catalog /Pages 2 0 R /Metadata 5 0 R >>",
         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
                     "/QuilletSecret (") + kSecretText + ") >>",
         stream("/QuilletStream true", kContentText),
         stream("/Type /Metadata /Subtype /XML", kMetadataText)},
        "");
}

namespace {

// Just enough PDF syntax for what qpdf writes around the values we need.
struct MiniValue {
    // Tells which of the fields below hold the value. Names (without their slash) and decoded
    // strings share text, so check the kind before using it.
    enum Kind { Null, Bool, Number, Name, String, Array, Dict, Ref } kind = Null;
    bool flag = false;
    double number = 0;
    std::string text;
    std::vector<MiniValue> items;    // of an array, or a dictionary's values
    std::vector<std::string> keys;  // of a dictionary, one per item
    int refNum = 0;

    // The first of several equal keys wins. A value that is not a dictionary has no keys, so the
    // search gives null there too. The pointer leads into items and lasts no longer than this
    // value.
    const MiniValue* Find(const std::string& key) const {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == key) return &items[i];
        }
        return nullptr;
    }
};

// A recursive-descent reader over a view of the text, which must outlive it. After a successful
// Parse the position is just past the value; after a failed one both the position and the value
// may be half-way.
class MiniParser {
public:
    MiniParser(std::string_view text, std::size_t pos) : s_(text), pos_(pos) {}
    std::size_t pos() const { return pos_; }

    void SkipSpace() {
        while (pos_ < s_.size()) {
            if (std::isspace(static_cast<unsigned char>(s_[pos_]))) {
                ++pos_;
            } else if (s_[pos_] == '%') {
                while (pos_ < s_.size() && s_[pos_] != '\n' && s_[pos_] != '\r') ++pos_;
            } else {
                break;
            }
        }
    }

    bool Parse(MiniValue& value) {
        SkipSpace();
        if (pos_ >= s_.size()) return false;
        char c = s_[pos_];
        // Must be tested before the single '<', or each dictionary would be taken for a hex
        // string.
        if (s_.compare(pos_, 2, "<<") == 0) return ParseDict(value);
        if (c == '<') return ParseHex(value);
        if (c == '(') return ParseLiteral(value);
        if (c == '[') return ParseArray(value);
        if (c == '/') {
            value.kind = MiniValue::Name;
            value.text = ReadName();
            return true;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
            return ParseNumberOrRef(value);
        }
        for (auto [word, kind, flag] : {std::tuple{"true", MiniValue::Bool, true},
                                        std::tuple{"false", MiniValue::Bool, false},
                                        std::tuple{"null", MiniValue::Null, false}}) {
            if (s_.compare(pos_, std::strlen(word), word) == 0) {
                pos_ += std::strlen(word);
                value.kind = kind;
                value.flag = flag;
                return true;
            }
        }
        return false;
    }

private:
    static bool Delimiter(char c) {
        return std::isspace(static_cast<unsigned char>(c)) ||
               std::string_view("()<>[]{}/%").find(c) != std::string_view::npos;
    }

    std::string ReadName() {
        // The position is on the slash, and the increment steps over it. Escapes such as #20 stay
        // as written.
        std::size_t start = ++pos_;
        while (pos_ < s_.size() && !Delimiter(s_[pos_])) ++pos_;
        return std::string(s_.substr(start, pos_ - start));
    }

    bool ParseDict(MiniValue& value) {
        value.kind = MiniValue::Dict;
        pos_ += 2;
        for (;;) {
            SkipSpace();
            // At the end of the text the comparison sees an empty piece and fails, and the next
            // test then ends the loop.
            if (s_.compare(pos_, 2, ">>") == 0) {
                pos_ += 2;
                return true;
            }
            if (pos_ >= s_.size() || s_[pos_] != '/') return false;
            std::string key = ReadName();
            MiniValue item;
            if (!Parse(item)) return false;
            // Key and item are added together, after the item has parsed, so equal indexes keep
            // belonging together for Find.
            value.keys.push_back(std::move(key));
            value.items.push_back(std::move(item));
        }
    }

    bool ParseArray(MiniValue& value) {
        value.kind = MiniValue::Array;
        ++pos_;
        for (;;) {
            SkipSpace();
            if (pos_ < s_.size() && s_[pos_] == ']') {
                ++pos_;
                return true;
            }
            MiniValue item;
            // This also ends the loop for an array that is never closed, since Parse fails at the
            // end of the text.
            if (!Parse(item)) return false;
            value.items.push_back(std::move(item));
        }
    }

    bool ParseHex(MiniValue& value) {
        std::size_t end = s_.find('>', pos_);
        if (end == std::string_view::npos) return false;
        value.kind = MiniValue::String;
        value.text = FromHex(s_.substr(pos_ + 1, end - pos_ - 1));
        pos_ = end + 1;
        return true;
    }

    // Encrypted strings can hold any byte value, so escapes and nested parentheses have to be
    // undone exactly. Balanced inner parentheses belong to the text: "(a(b)c)" gives "a(b)c",
    // because the inner pair takes depth to 1 and back, and the last one finds it at 0.
    bool ParseLiteral(MiniValue& value) {
        value.kind = MiniValue::String;
        int depth = 0;
        for (++pos_; pos_ < s_.size(); ++pos_) {
            char c = s_[pos_];
            if (c == '\\' && pos_ + 1 < s_.size()) {
                char e = s_[++pos_];
                static const std::string_view kFrom = "nrtbf", kTo = "\n\r\t\b\f";
                if (auto i = kFrom.find(e); i != std::string_view::npos) {
                    value.text += kTo[i];
                } else if (e >= '0' && e <= '7') {
                    // Takes one to three octal digits, so "\0533" is byte 43 followed by the
                    // character 3.
                    int code = 0;
                    for (int n = 0; n < 3 && pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '7';
                         ++n, ++pos_) {
                        code = code * 8 + (s_[pos_] - '0');
                    }
                    // The digit loop stops one past the last digit, and the outer loop will step
                    // forward again.
                    --pos_;
                    value.text += static_cast<char>(code);
                } else if (e == '\r') {
                    // A backslash before a line end continues the string and adds nothing; CR LF
                    // counts as one line end.
                    if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\n') ++pos_;
                } else if (e != '\n') {
                    // Covers an escaped backslash and escaped parentheses, which are added without
                    // touching depth.
                    value.text += e;
                }
            } else if (c == '(') {
                ++depth;
                value.text += c;
            } else if (c == ')') {
                if (depth-- == 0) {
                    ++pos_;
                    return true;
                }
                value.text += c;
            } else {
                value.text += c;
            }
        }
        return false;
    }

    // A number and a reference begin alike, so this reads the number first and then looks ahead
    // for a generation and an R.
    bool ParseNumberOrRef(MiniValue& value) {
        std::size_t start = pos_;
        while (pos_ < s_.size() && !Delimiter(s_[pos_])) ++pos_;
        value.kind = MiniValue::Number;
        value.number = std::stod(std::string(s_.substr(start, pos_ - start)));
        // "N G R" is a reference.
        std::size_t save = pos_;
        SkipSpace();
        std::size_t genStart = pos_;
        while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
        if (pos_ > genStart) {
            SkipSpace();
            if (pos_ < s_.size() && s_[pos_] == 'R' &&
                (pos_ + 1 == s_.size() || Delimiter(s_[pos_ + 1]))) {
                ++pos_;
                value.kind = MiniValue::Ref;
                value.refNum = static_cast<int>(value.number);
                return true;
            }
        }
        // Not a reference, so whatever was looked at is read again as values of its own: in "[0 0
        // 200 200]" the second 0 must not be swallowed by the first.
        pos_ = save;
        return true;
    }

    std::string_view s_;
    std::size_t pos_;
};

struct MiniObject {
    // Set after the whole object, stream included, has been read. The other fields may be partly
    // filled while it is still false.
    bool found = false;
    std::int32_t number = 0, generation = 0;
    MiniValue value;
    std::string stream;
};

// Searches for "N G obj" at the start of a line and takes the first match that fits.
MiniObject ObjectAt(const std::string& file, int number) {
    MiniObject object;
    const std::string header = std::to_string(number) + " ";
    for (std::size_t at = file.find(header); at != std::string::npos;
         at = file.find(header, at + 1)) {
        // Without this, a search for object 5 would also stop inside "15 0 obj".
        if (at != 0 && file[at - 1] != '\n' && file[at - 1] != '\r') continue;
        MiniParser p(file, at + header.size());
        MiniValue gen;
        // A line that begins with a reference such as "5 0 R" fails here or at the "obj" test
        // below, and the search goes on.
        if (!p.Parse(gen) || gen.kind != MiniValue::Number) continue;
        p.SkipSpace();
        if (file.compare(p.pos(), 3, "obj") != 0) continue;
        MiniParser body(file, p.pos() + 3);
        if (!body.Parse(object.value)) return object;
        object.number = number;
        object.generation = static_cast<std::int32_t>(gen.number);
        body.SkipSpace();
        if (file.compare(body.pos(), 6, "stream") == 0) {
            // The line end after the keyword is not data. The size then comes from /Length and not
            // from a search for endstream, as encrypted bytes could contain that word by chance.
            std::size_t data = body.pos() + 6;
            if (file.compare(data, 2, "\r\n") == 0) data += 2;
            else if (file[data] == '\n') data += 1;
            const MiniValue* length = object.value.Find("Length");
            // Declared outside the block because length may point into it afterwards.
            MiniObject indirectLength;
            if (length && length->kind == MiniValue::Ref) {
                indirectLength = ObjectAt(file, length->refNum);
                length = &indirectLength.value;
            }
            if (!length || length->kind != MiniValue::Number) return object;
            object.stream = file.substr(data, static_cast<std::size_t>(length->number));
        }
        object.found = true;
        return object;
    }
    return object;
}

// This and the two functions below accept null and give no value for a wrong kind, so the result
// of Find can be passed straight in.
std::optional<std::string> NameOf(const MiniValue* v) {
    if (v && v->kind == MiniValue::Name) return v->text;
    return std::nullopt;
}
std::optional<std::string> StringOf(const MiniValue* v) {
    if (v && v->kind == MiniValue::String) return v->text;
    return std::nullopt;
}
std::optional<std::int64_t> NumberOf(const MiniValue* v) {
    // A double holds whole numbers exactly up to 2^53, so a 32-bit /P comes through unchanged,
    // whether written signed or unsigned.
    if (v && v->kind == MiniValue::Number) return static_cast<std::int64_t>(v->number);
    return std::nullopt;
}

// A key of the wrong kind is treated like a missing one.
EncryptValues ValuesFromDictionary(const MiniValue& d) {
    EncryptValues v;
    v.filter = NameOf(d.Find("Filter"));
    v.subFilter = NameOf(d.Find("SubFilter"));
    v.v = NumberOf(d.Find("V"));
    v.r = NumberOf(d.Find("R"));
    v.length = NumberOf(d.Find("Length"));
    v.p = NumberOf(d.Find("P"));
    v.o = StringOf(d.Find("O"));
    v.u = StringOf(d.Find("U"));
    v.oe = StringOf(d.Find("OE"));
    v.ue = StringOf(d.Find("UE"));
    v.perms = StringOf(d.Find("Perms"));
    if (const MiniValue* m = d.Find("EncryptMetadata"); m && m->kind == MiniValue::Bool) {
        v.encryptMetadata = m->flag;
    }
    if (const MiniValue* cf = d.Find("CF"); cf && cf->kind == MiniValue::Dict) {
        for (std::size_t i = 0; i < cf->keys.size(); ++i) {
            const MiniValue& filter = cf->items[i];
            if (filter.kind != MiniValue::Dict) continue;
            // The order must match the fields of CryptFilterValues. Method and event have the same
            // type here, so swapping them would still compile.
            v.cryptFilters.push_back({cf->keys[i], NameOf(filter.Find("CFM")),
                                      NumberOf(filter.Find("Length")),
                                      NameOf(filter.Find("AuthEvent"))});
        }
    }
    v.stmF = NameOf(d.Find("StmF"));
    v.strF = NameOf(d.Find("StrF"));
    v.eff = NameOf(d.Find("EFF"));
    return v;
}

}  // namespace

// On failure ok is not set and why names the first step that failed; values read before that point
// stay in the result.
EncryptedFile ReadEncryptedFile(const std::string& file) {
    EncryptedFile result;
    // Takes the last trailer in the file; 7 is the length of the keyword.
    std::size_t at = file.rfind("trailer");
    MiniValue trailer;
    if (at == std::string::npos || !MiniParser(file, at + 7).Parse(trailer)) {
        result.why = "no trailer";
        return result;
    }
    const MiniValue* id = trailer.Find("ID");
    // The first /ID string goes into the key computation of the older standard handlers, and is
    // itself never encrypted.
    if (id && id->kind == MiniValue::Array && !id->items.empty()) result.firstId = id->items[0].text;
    const MiniValue* encrypt = trailer.Find("Encrypt");
    if (!encrypt || encrypt->kind != MiniValue::Ref) {
        result.why = "no /Encrypt reference";
        return result;
    }
    MiniObject dictionary = ObjectAt(file, encrypt->refNum);
    if (!dictionary.found) {
        result.why = "no /Encrypt object";
        return result;
    }
    result.values = ValuesFromDictionary(dictionary.value);

    // Catalog → pages → first page → its secret and contents; catalog → metadata.
    auto follow = [&file](const MiniObject& from, const char* key) {
        const MiniValue* ref = from.value.Find(key);
        if (ref && ref->kind == MiniValue::Array && !ref->items.empty()) ref = &ref->items[0];
        return ref && ref->kind == MiniValue::Ref ? ObjectAt(file, ref->refNum) : MiniObject();
    };
    // Number 0 heads the free list and is never a real object, so a missing /Root ends in the
    // check below.
    MiniObject catalog = ObjectAt(file, trailer.Find("Root") ? trailer.Find("Root")->refNum : 0);
    MiniObject page = follow(follow(catalog, "Pages"), "Kids");
    MiniObject content = follow(page, "Contents");
    MiniObject metadata = follow(catalog, "Metadata");
    const MiniValue* secret = page.value.Find("QuilletSecret");
    if (!page.found || !secret || !content.found || !metadata.found) {
        result.why = "the page, its secret, its contents or the metadata is missing";
        return result;
    }
    // The numbers travel with the bytes because the handlers before AES-256 mix them into the key
    // of each string and stream. A string uses those of the object that contains it, here the
    // page.
    result.secret = {page.number, page.generation, secret->text};
    result.content = {content.number, content.generation, content.stream};
    result.metadata = {metadata.number, metadata.generation, metadata.stream};
    result.ok = true;
    return result;
}

// Turns lines such as "R = 6" into R and 6, and lines with a colon likewise. Lines with neither
// separator are dropped, a repeated key keeps its last value, and the exit code is not looked at.
std::map<std::string, std::string> QpdfEncryptionReport(const std::string& path,
                                                        const std::string& password) {
    std::vector<std::string> argv = {"qpdf", "--show-encryption"};
    if (!password.empty()) argv.push_back("--password=" + password);
    argv.push_back(path);
    std::map<std::string, std::string> report;
    std::istringstream lines(RunCommand(argv).out);
    for (std::string line; std::getline(lines, line);) {
        // The colon form is tried first, so a line holding both separators is split at the colon.
        std::size_t sep = line.find(": ");
        std::size_t eq = line.find(" = ");
        if (sep != std::string::npos) {
            report[line.substr(0, sep)] = line.substr(sep + 2);
        } else if (eq != std::string::npos) {
            report[line.substr(0, eq)] = line.substr(eq + 3);
        }
    }
    return report;
}

TempFolder::TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/quillet-crypt-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable string, and pattern then
    // holds the real name. On failure path_ stays empty.
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The overload with an error code reports failure without throwing, which matters in a
    // destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open makes the write fail too, so this one test covers both.
    return static_cast<bool>(out);
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace quillet::test
