// The LibreOffice side's own rules: text encodings, what counts as an office
// document, the helper protocol's framing, the time limit setting and file URLs.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <random>
#include <vector>

#include "platform/office/content_sniff.h"
#include "platform/office/helper_memory.h"
#include "platform/office/helper_protocol.h"
#include "platform/office/office_helper.h"
#include "platform/office/office_profile.h"
#include "platform/office/text_decode.h"

namespace quillet {
namespace {

// Bytes in a legacy encoding, spelled out so the test needs no converter.
const std::string kGbk = "\xc4\xe3\xba\xc3\xca\xc0\xbd\xe7\xa3\xac\xd5\xe2\xca\xc7\xd6\xd0\xce\xc4"
                         "\xb2\xe2\xca\xd4\xa1\xa3";  // 你好世界，这是中文测试。
// No byte above 7F here is followed by a continuation byte (80 to BF), so the text cannot pass as
// UTF-8.
const std::string kLatin1 = "Isto n\xe3o \xe9 um teste. A convers\xe3o est\xe1 correcta, informa\xe7\xe3o \xfatil.";

// Covers byte order marks, UTF-16 recognised without one, and the choice between UTF-8, GB18030
// and Windows-1252 for unmarked bytes. Empty and pure ASCII input is expected to count as UTF-8.
TEST(OfficeText, EncodingIsDetectedFromTheBytes) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* expected;
    };
    // Cases with zero bytes pass an explicit length, since a string built from the bare literal
    // would stop at the first zero. The ten bytes of the unmarked UTF-16LE case are five units:
    // "H", "i", a space, 中 (U+4E2D) and a newline.
    const Case cases[] = {
        {"empty", "", "UTF-8"},
        {"ascii", "plain text\r\n", "UTF-8"},
        {"utf-8", "\xe4\xb8\xad\xe6\x96\x87", "UTF-8"},
        {"utf-8 with bom", "\xef\xbb\xbf\xe4\xb8\xad", "UTF-8"},
        {"utf-16le bom", "\xff\xfe\x2d\x4e", "UTF-16LE"},
        {"utf-16be bom", "\xfe\xff\x4e\x2d", "UTF-16BE"},
        {"utf-16le without bom", std::string("H\0i\0 \0\x2d\x4e\n\0", 10), "UTF-16LE"},
        {"utf-16be without bom", std::string("\0H\0i\0 \x4e\x2d\0\n", 10), "UTF-16BE"},
        {"gbk", kGbk, "GB18030"},
        // uchardet reads these four bytes as KOI8-R; a short text is unsure.
        {"short gbk", "\xd6\xd0\xce\xc4\xb2\xe2\xca\xd4", "GB18030"},
        {"latin-1", kLatin1, "WINDOWS-1252"},
        {"latin-1, one word", "n\xe3o", "WINDOWS-1252"},
        {"utf-8 cut in a sequence", "\xd6\xd0\xe4\xb8", "GB18030"},
    };
    for (const Case& c : cases) EXPECT_EQ(DetectTextEncoding(c.bytes), c.expected) << c.what;
}

// The expected text is written without its mark, which the loop puts in front. Input that already
// has one must therefore not end up with two.
TEST(OfficeText, EveryEncodingEndsAsUtf8WithOneBom) {
    const std::string bom = "\xef\xbb\xbf";
    struct Case {
        const char* what;
        std::string bytes;
        std::string expected;  // after the byte order mark
    };
    // The four bytes 81 30 81 30 are U+0080, or c2 80 in UTF-8. A byte that cannot be decoded
    // becomes U+FFFD (ef bf bd) and the text after it survives. The UTF-16 pair D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
    const Case cases[] = {
        {"empty", "", ""},
        {"utf-8 bom kept once", bom + "a\xe4\xb8\xad", "a\xe4\xb8\xad"},
        {"gbk", kGbk, "你好世界，这是中文测试。"},
        {"latin-1", "Isto n\xe3o \xe9", "Isto não é"},
        {"gb18030 four-byte", "\xd6\xd0\x81\x30\x81\x30", "中\xc2\x80"},
        {"bad gbk byte", "\xd6\xd0\xce\xc4\xff" "b", "中文\xef\xbf\xbd" "b"},
        {"utf-16le pair", std::string("\xff\xfe\x3d\xd8\x00\xde", 6), "\xf0\x9f\x98\x80"},
        {"utf-16le without bom", std::string("H\0i\0 \0\x2d\x4e\n\0", 10), "Hi 中\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(TextToUtf8WithBom(c.bytes), bom + c.expected) << c.what;
}

TEST(OfficeSniff, OfficeFormatsAndTextPassEverythingElseIsRefused) {
    // The eight signature bytes and 504 zeros make 512 bytes, the size of a compound file's
    // header.
    const std::string ole = "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + std::string(504, '\0');
    const std::string zipHead = "PK\x03\x04\x14\x00\x06\x00";
    std::string random(3000, '\0');
    // A fixed seed makes the noise identical on every run and platform, as the standard defines
    // this generator's sequence.
    std::mt19937 rng(7);
    for (char& c : random) c = static_cast<char>(rng());
    std::string padding(200, '\0');
    struct Case {
        const char* what;
        std::string head, tail;
        OfficeContent expected;
    };
    // head and tail stand for the start and end of a file. The third case shows why both are
    // passed: its Word part is named only in the tail, as can happen when the first entries of a
    // zip are large. The same noise appears after several signatures and alone, so the signature
    // or the part names must decide.
    const Case cases[] = {
        {"ole2 (doc, ppt, encrypted docx)", ole, "", OfficeContent::Container},
        {"zip with a Word part", zipHead + "[Content_Types].xml", "", OfficeContent::Container},
        {"zip naming its parts only at the end", zipHead + random, "word/document.xml",
         OfficeContent::Container},
        {"zip of something else", zipHead + "photo.jpg" + random, "photo.jpg", OfficeContent::Unknown},
        {"rtf", "{\\rtf1\\ansi hello}", "", OfficeContent::Container},
        {"word 2.0", "\xdb\xa5\x2d\x00" + padding, "", OfficeContent::Container},
        {"wordperfect", "\xff" "WPC" + padding, "", OfficeContent::Container},
        {"word 2003 xml", "<?xml version=\"1.0\"?><w:wordDocument/>", "", OfficeContent::Markup},
        {"html after a bom and blanks", "\xef\xbb\xbf \r\n<!DOCTYPE HTML><html>", "", OfficeContent::Markup},
        {"text", "just some words\n", "", OfficeContent::Text},
        {"gbk text", kGbk, "", OfficeContent::Text},
        {"utf-16 text", std::string("H\0i\0\n\0", 6), "", OfficeContent::Text},
        {"random bytes", random, random, OfficeContent::Unknown},
        {"empty", "", "", OfficeContent::Unknown},
        {"pdf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n" + random, "", OfficeContent::Unknown},
    };
    for (const Case& c : cases) EXPECT_EQ(SniffOfficeContent(c.head, c.tail), c.expected) << c.what;
}

TEST(OfficeProtocol, MessagesSurviveSplitReadsAndBadFramesAreRefused) {
    // The middle string is 13 bytes long with a zero byte inside, and the last is empty, so the
    // framing has to go by lengths and not by terminators.
    office::Message sent = {"load", std::string("file:///a b\0c", 13), ""};
    std::string wire = office::EncodeMessage(sent) + office::EncodeMessage({"ok"});
    office::MessageReader reader;
    bool broken = false;
    // Fed one byte at a time, each message appears exactly when its last
    // byte has arrived.
    std::vector<std::size_t> completedAt;
    std::vector<office::Message> received;
    for (std::size_t i = 0; i < wire.size(); ++i) {
        reader.Append(wire.substr(i, 1));
        // Drains everything that is ready after each byte. Next must return nothing, without
        // reporting a broken frame, while a message is still incomplete.
        while (auto next = reader.Next(broken)) {
            received.push_back(*next);
            completedAt.push_back(i + 1);
        }
        EXPECT_FALSE(broken);
    }
    EXPECT_EQ(received, (std::vector<office::Message>{sent, {"ok"}}));
    // The first message must be complete at the exact length of its own encoding and the second at
    // the end of the wire, so neither waits for bytes of the next.
    EXPECT_EQ(completedAt, (std::vector<std::size_t>{office::EncodeMessage(sent).size(), wire.size()}));

    office::MessageReader tooMany;
    // Read low byte first, these four bytes are 0x7FFFFFFF. The reader must refuse such a count
    // from the header alone, without waiting for that many strings.
    tooMany.Append(std::string("\xff\xff\xff\x7f", 4));
    EXPECT_FALSE(tooMany.Next(broken));
    EXPECT_TRUE(broken);
    office::MessageReader tooLong;
    // A count of one followed by a length of 0x10000000, or 256 MiB, with none of the content
    // present.
    tooLong.Append(std::string("\x01\x00\x00\x00\x00\x00\x00\x10", 8));
    EXPECT_FALSE(tooLong.Next(broken));
    EXPECT_TRUE(broken);
}

TEST(OfficeHelperSettings, TimeLimitComesFromTheEnvironment) {
    struct Case {
        const char* value;
        long long ms;
    };
    // The value is in seconds and may have a fraction: "1.5" gives 1500 ms. Unset, empty, zero,
    // negative or partly numeric values such as "5s" give the default of 120000 ms.
    const Case cases[] = {{nullptr, 120000}, {"", 120000}, {"30", 30000},  {"1.5", 1500},
                          {"0", 120000},     {"-4", 120000}, {"abc", 120000}, {"5s", 120000}};
    for (const Case& c : cases) {
        if (c.value) ::setenv("QUILLET_OFFICE_TIMEOUT", c.value, 1);
        else ::unsetenv("QUILLET_OFFICE_TIMEOUT");
        EXPECT_EQ(OfficeRequestTimeLimit().count(), c.ms) << (c.value ? c.value : "(unset)");
    }
    ::unsetenv("QUILLET_OFFICE_TIMEOUT");
}

TEST(OfficeHelperSettings, FileUrlsEscapeEverythingButPlainPathBytes) {
    EXPECT_EQ(FileUrl("/tmp/a-b_c.~/x.docx"), "file:///tmp/a-b_c.~/x.docx");
    // The slash stays as the separator, while "%", "#" and "?" are escaped because a URL gives
    // them a meaning of their own. The expected result escapes the comma too.
    EXPECT_EQ(FileUrl("/t/a b%#?,.txt"), "file:///t/a%20b%25%23%3F%2C.txt");
    // Escaping works byte by byte, so a path that is not valid UTF-8, here with a lone FF, still
    // gets a URL.
    EXPECT_EQ(FileUrl("/t/\xe4\xb8\xad\xff"), "file:///t/%E4%B8%AD%FF");
}

// 2 GiB, or QUILLET_OFFICE_MEMORY_MB, never more than each helper's share of
// the available memory.
TEST(OfficeHelperMemory, TheLimitIsTheSettingWithinEachHelpersShareOfTheMemory) {
    const std::uint64_t available = AvailableMemory();
    // Without a reading of the memory the shares below would be zero and the comparisons would
    // prove nothing.
    ASSERT_GT(available, 0u);
    const std::uint64_t MiB = 1 << 20;
    struct Case {
        const char* setting;  // nullptr: not set
        int sideBySide;
        std::uint64_t wanted;  // before the share of the memory is applied
    };
    // wanted is what the setting alone would give. Zero, negative, malformed and empty settings
    // are expected to fall back to 2048 MiB, while the terabyte case makes the share of the memory
    // the deciding limit.
    const Case cases[] = {
        {nullptr, 1, 2048 * MiB},
        {nullptr, 4, 2048 * MiB},
        {"600", 1, 600 * MiB},
        {"600", 3, 600 * MiB},
        {"1048576", 1, 1048576 * MiB},  // a terabyte: more than any machine has
        {"0", 1, 2048 * MiB},
        {"-5", 1, 2048 * MiB},
        {"12x", 1, 2048 * MiB},
        {"", 2, 2048 * MiB},
    };
    const char* old = ::getenv("QUILLET_OFFICE_MEMORY_MB");
    // Copied before the loop, because setenv and unsetenv may invalidate the pointer from getenv.
    const std::string saved = old ? old : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "not set");
        if (c.setting) ::setenv("QUILLET_OFFICE_MEMORY_MB", c.setting, 1);
        else ::unsetenv("QUILLET_OFFICE_MEMORY_MB");
        // Read afresh for each case, to stay close to the figure the function reads for itself.
        const std::uint64_t share = AvailableMemory() / static_cast<std::uint64_t>(c.sideBySide);
        const std::uint64_t limit = OfficeHelperMemoryLimit(c.sideBySide);
        // The available memory moves a little between the two readings.
        EXPECT_LE(limit, std::min(c.wanted, share + 64 * MiB));
        // With 8 GiB available and four helpers the share is 2048 MiB, so the limit must lie
        // between 1984 and 2048 MiB. The test for a share above 64 MiB keeps the unsigned
        // subtraction from wrapping round to a huge bound.
        EXPECT_GE(limit, std::min(c.wanted, share > 64 * MiB ? share - 64 * MiB : 0));
    }
    if (old) ::setenv("QUILLET_OFFICE_MEMORY_MB", saved.c_str(), 1);
    else ::unsetenv("QUILLET_OFFICE_MEMORY_MB");
}

}  // namespace
}  // namespace quillet
