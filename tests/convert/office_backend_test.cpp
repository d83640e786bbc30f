// The LibreOffice backend's own rules: text encodings, file signatures, the
// helper protocol's framing, the time limit setting and file URLs.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "platform/office/file_signature.h"
#include "platform/office/helper_protocol.h"
#include "platform/office/office_helper.h"
#include "platform/office/office_profile.h"
#include "platform/office/text_decode.h"

namespace quillet {
namespace {

TEST(OfficeText, EncodingIsDetectedFromTheBytes) {
    struct Case {
        const char* what;
        std::string bytes;
        TextEncoding expected;
    };
    const Case cases[] = {
        {"empty", "", TextEncoding::Utf8},
        {"ascii", "plain text\r\n", TextEncoding::Utf8},
        {"utf-8", "\xe4\xb8\xad\xe6\x96\x87", TextEncoding::Utf8},
        {"utf-8 with bom", "\xef\xbb\xbf\xe4\xb8\xad", TextEncoding::Utf8},
        {"utf-16le bom", "\xff\xfe\x2d\x4e", TextEncoding::Utf16Le},
        {"utf-16be bom", "\xfe\xff\x4e\x2d", TextEncoding::Utf16Be},
        {"gbk", "\xd6\xd0\xce\xc4", TextEncoding::Gb18030},
        {"utf-8 cut in a sequence", "\xe4\xb8", TextEncoding::Gb18030},
        {"overlong utf-8", "\xc0\xaf", TextEncoding::Gb18030},
        {"utf-8 surrogate", "\xed\xa0\x80", TextEncoding::Gb18030},
    };
    for (const Case& c : cases) EXPECT_EQ(DetectTextEncoding(c.bytes), c.expected) << c.what;
}

TEST(OfficeText, EveryEncodingEndsAsUtf8WithOneBom) {
    const std::string bom = "\xef\xbb\xbf";
    struct Case {
        const char* what;
        std::string bytes;
        std::string expected;  // after the byte order mark
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"utf-8 bom kept once", bom + "a\xe4\xb8\xad", "a\xe4\xb8\xad"},
        {"gbk", "\xd6\xd0\xce\xc4", "中文"},
        {"gb18030 four-byte", "\x81\x30\x81\x30", "\xc2\x80"},
        {"bad gbk byte", "a\xff" "b", "a\xef\xbf\xbd" "b"},
        {"utf-16le pair", std::string("\xff\xfe\x3d\xd8\x00\xde", 6), "\xf0\x9f\x98\x80"},
        {"utf-16be lone surrogate, odd tail", std::string("\xfe\xff\xd8\x3d\x00\x41\x42", 7),
         "\xef\xbf\xbd" "A\xef\xbf\xbd"},
    };
    for (const Case& c : cases) EXPECT_EQ(TextToUtf8WithBom(c.bytes), bom + c.expected) << c.what;
}

TEST(OfficeSignature, FirstBytesMustFitTheExtension) {
    const std::string zip = "PK\x03\x04rest";
    const std::string ole = "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1";
    struct Case {
        const char* ext;
        std::string head;
        bool fits;
    };
    const Case cases[] = {
        {".docx", zip, true}, {".pptx", zip, true},  {".docx", ole, false}, {".docx", "", false},
        {".doc", ole, true},  {".ppt", ole, true},   {".doc", zip, false},  {".doc", "{\\rtf1", false},
        {".rtf", "{\\rtf1\\ansi", true}, {".rtf", "{\\rt", false}, {".txt", "", true},
        {".txt", zip, true},  {".pdf", "%PDF-1.4", false},
    };
    for (const Case& c : cases) EXPECT_EQ(SignatureFits(c.ext, c.head), c.fits) << c.ext << " " << c.head;
}

TEST(OfficeProtocol, MessagesSurviveSplitReadsAndBadFramesAreRefused) {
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
        while (auto next = reader.Next(broken)) {
            received.push_back(*next);
            completedAt.push_back(i + 1);
        }
        EXPECT_FALSE(broken);
    }
    EXPECT_EQ(received, (std::vector<office::Message>{sent, {"ok"}}));
    EXPECT_EQ(completedAt, (std::vector<std::size_t>{office::EncodeMessage(sent).size(), wire.size()}));

    office::MessageReader tooMany;
    tooMany.Append(std::string("\xff\xff\xff\x7f", 4));
    EXPECT_FALSE(tooMany.Next(broken));
    EXPECT_TRUE(broken);
    office::MessageReader tooLong;
    tooLong.Append(std::string("\x01\x00\x00\x00\x00\x00\x00\x10", 8));
    EXPECT_FALSE(tooLong.Next(broken));
    EXPECT_TRUE(broken);
}

TEST(OfficeHelperSettings, TimeLimitComesFromTheEnvironment) {
    struct Case {
        const char* value;
        long long ms;
    };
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
    EXPECT_EQ(FileUrl("/t/a b%#?,.txt"), "file:///t/a%20b%25%23%3F%2C.txt");
    EXPECT_EQ(FileUrl("/t/\xe4\xb8\xad\xff"), "file:///t/%E4%B8%AD%FF");
}

}  // namespace
}  // namespace quillet
