// Encrypted inputs through the whole merge: files that qpdf encrypts at test
// time, one per revision, method and restriction, are opened and merged, and
// the merged page renders exactly as qpdf's decrypted copy of the input;
// files that forbid assembly or need a password are skipped with their text.
// A merge that carries a restricted input is encrypted with the intersection
// of the inputs' permissions and opens with the empty password; one of
// unrestricted inputs is not encrypted.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "crypt_test_pdf.h"
#include "pdf/merge/merge_pdfs.h"
#include "platform/utf.h"
#include "run_command.h"

namespace quillet {
namespace {

struct Input {
    const char* name;
    std::vector<std::string> encrypt;  // qpdf's --encrypt arguments, before "--"
    bool objectStreams = false;        // qpdf writes the objects into object streams
    // Empty when the input merges; otherwise the text its skip line carries.
    const char16_t* refusal = u"";
};

const Input kInputs[] = {
    {"R2 RC4-40", {"", "OWNER", "40"}},
    {"R2 RC4-40 no print", {"", "OWNER", "40", "--print=n"}},
    {"R2 RC4-40 no modify", {"", "OWNER", "40", "--modify=n"}, false, u"加密PDF不支持（文档不允许组合页面）"},
    {"R3 RC4-128", {"", "OWNER", "128", "--use-aes=n"}},
    {"R3 RC4-128 no copy", {"", "OWNER", "128", "--use-aes=n", "--extract=n"}},
    {"R4 RC4-128 metadata in clear", {"", "OWNER", "128", "--use-aes=n", "--cleartext-metadata"}},
    {"R4 AES-128", {"", "OWNER", "128", "--use-aes=y"}},
    {"R4 AES-128 object streams", {"", "OWNER", "128", "--use-aes=y"}, true},
    {"R4 AES-128 metadata in clear", {"", "OWNER", "128", "--use-aes=y", "--cleartext-metadata"}},
    {"R4 AES-128 no assembly", {"", "OWNER", "128", "--use-aes=y", "--assemble=n"}, false,
     u"加密PDF不支持（文档不允许组合页面）"},
    {"R5 AES-256", {"", "OWNER", "256", "--force-R5"}},
    {"R6 AES-256", {"", "OWNER", "256"}},
    {"R6 AES-256 object streams", {"", "OWNER", "256"}, true},
    {"R6 AES-256 no print", {"", "OWNER", "256", "--print=none"}},
    {"R6 AES-256 assembly only", {"", "OWNER", "256", "--modify=assembly"}},
    {"R6 AES-256 no modify", {"", "OWNER", "256", "--modify=none"}, false, u"加密PDF不支持（文档不允许组合页面）"},
    {"R6 AES-256 metadata in clear", {"", "OWNER", "256", "--cleartext-metadata"}},
    {"R6 AES-256 no assembly", {"", "OWNER", "256", "--assemble=n"}, false,
     u"加密PDF不支持（文档不允许组合页面）"},
    // An empty owner password opens the file as it does in other readers.
    {"R6 AES-256 empty owner password", {"USER", "", "256", "--allow-insecure"}},
    {"R2 user password", {"USER", "OWNER", "40"}, false, u"加密PDF不支持（需要打开密码）"},
    {"R4 user password", {"USER", "OWNER", "128", "--use-aes=y"}, false, u"加密PDF不支持（需要打开密码）"},
    {"R6 user password", {"USER", "OWNER", "256"}, false, u"加密PDF不支持（需要打开密码）"},
};

void PrintTo(const Input& input, std::ostream* out) { *out << input.name; }

std::string LogText(const MergeResult& result) {
    std::string text;
    for (const std::u16string& line : result.log) text += ToUtf8(line);
    return text;
}

// qpdf's permission lines of a file, opened with the empty password (or `password`).
const char* const kPermissionLines[] = {
    "extract for accessibility", "extract for any purpose", "print low resolution",
    "print high resolution",     "modify document assembly", "modify forms",
    "modify annotations",        "modify other",
};

bool Restricted(const std::map<std::string, std::string>& report) {
    for (const char* line : kPermissionLines)
        if (report.count(line) && report.at(line) == "not allowed") return true;
    return false;
}

// Encrypts `plain` into `sealed` with qpdf's --encrypt arguments.
bool QpdfEncrypt(const std::vector<std::string>& encrypt, bool objectStreams, const std::string& plain,
                 const std::string& sealed) {
    std::vector<std::string> argv = {"qpdf", "--allow-weak-crypto",
                                     objectStreams ? "--object-streams=generate" : "--object-streams=disable",
                                     "--encrypt"};
    argv.insert(argv.end(), encrypt.begin(), encrypt.end());
    argv.insert(argv.end(), {"--", plain, sealed});
    return test::RunCommand(argv).exitCode == 0;
}

// pdftoppm's PPM pages of a file, at a resolution that shows a thin line.
std::string Render(const std::string& path) {
    test::CommandResult render = test::RunCommand({"pdftoppm", "-r", "36", path});
    EXPECT_EQ(render.exitCode, 0) << path;
    return render.out;
}

class EncryptedInputTest : public testing::TestWithParam<Input> {};

TEST_P(EncryptedInputTest, MergesAndRendersAsTheDecryptedCopyOrIsSkippedWithItsText) {
    const Input& in = GetParam();
    test::TempFolder folder;
    const std::string plain = folder.Path("plain.pdf"), sealed = folder.Path("sealed.pdf");
    const std::string decrypted = folder.Path("decrypted.pdf"), merged = folder.Path("merged.pdf");
    ASSERT_TRUE(test::WriteBytes(plain, test::PlainSourcePdf()));
    ASSERT_TRUE(QpdfEncrypt(in.encrypt, in.objectStreams, plain, sealed)) << "qpdf could not encrypt " << in.name;

    MergeResult result;
    const MergeStatus status = MergePdfs({FromUtf8(sealed)}, {}, FromUtf8(merged), result);
    if (*in.refusal) {
        EXPECT_EQ(status, MergeStatus::NoPages);
        EXPECT_NE(LogText(result).find(ToUtf8(in.refusal)), std::string::npos) << LogText(result);
        return;
    }
    ASSERT_EQ(status, MergeStatus::Ok) << LogText(result);
    EXPECT_EQ(result.pageCount, 1);
    test::CommandResult check = test::RunCommand({"qpdf", "--check", merged});
    EXPECT_EQ(check.exitCode, 0) << check.out;
    // The page's string reads as the source wrote it.
    test::CommandResult qdf = test::RunCommand({"qpdf", "--qdf", "--object-streams=disable", merged, "-"});
    EXPECT_NE(qdf.out.find(test::kSecretText), std::string::npos) << qdf.out;

    // The input's restrictions go on with the merged file, which opens with
    // the empty password; an unrestricted input leaves it unencrypted.
    const std::map<std::string, std::string> source = test::QpdfEncryptionReport(sealed, in.encrypt[0]);
    const std::map<std::string, std::string> output = test::QpdfEncryptionReport(merged);
    if (Restricted(source)) {
        EXPECT_EQ(output.at("R"), "6");
        EXPECT_EQ(output.at("User password"), "");
        for (const char* line : kPermissionLines) EXPECT_EQ(output.at(line), source.at(line)) << line;
    } else {
        EXPECT_EQ(output.count("R"), 0u) << "an unrestricted merge is not encrypted";
    }

    if (!test::HaveProgram("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
    const std::string password = in.encrypt[0].empty() ? "" : "--password=" + in.encrypt[0];
    std::vector<std::string> argv = {"qpdf", "--decrypt", sealed, decrypted};
    if (!password.empty()) argv.insert(argv.begin() + 1, password);
    ASSERT_EQ(test::RunCommand(argv).exitCode, 0);
    const std::string expected = Render(decrypted);
    EXPECT_FALSE(expected.empty());
    EXPECT_TRUE(Render(merged) == expected) << "the merged page renders differently";
}

// Inputs restricted in different ways, and an unencrypted one, merged
// together: the merged file withholds what any of them withholds, and its
// pages render as the decrypted inputs' pages do.
TEST(EncryptedInputs, MergedFileCarriesTheIntersectionOfTheInputsPermissions) {
    test::TempFolder folder;
    const std::string plain = folder.Path("plain.pdf"), merged = folder.Path("merged.pdf");
    ASSERT_TRUE(test::WriteBytes(plain, test::PlainSourcePdf()));
    const std::string noPrint = folder.Path("no-print.pdf"), noCopy = folder.Path("no-copy.pdf");
    ASSERT_TRUE(QpdfEncrypt({"", "OWNER", "256", "--print=low"}, false, plain, noPrint));
    ASSERT_TRUE(QpdfEncrypt({"", "OWNER", "128", "--use-aes=n", "--extract=n"}, false, plain, noCopy));

    MergeResult result;
    ASSERT_EQ(MergePdfs({FromUtf8(noPrint), FromUtf8(plain), FromUtf8(noCopy)}, {}, FromUtf8(merged), result),
              MergeStatus::Ok)
        << LogText(result);
    EXPECT_EQ(result.pageCount, 3);
    EXPECT_EQ(test::RunCommand({"qpdf", "--check", merged}).exitCode, 0);
    std::map<std::string, std::string> report = test::QpdfEncryptionReport(merged);
    EXPECT_EQ(report["R"], "6");
    EXPECT_EQ(report["print low resolution"], "allowed");
    EXPECT_EQ(report["print high resolution"], "not allowed");
    EXPECT_EQ(report["extract for any purpose"], "not allowed");
    EXPECT_EQ(report["extract for accessibility"], "allowed");
    EXPECT_EQ(report["modify document assembly"], "allowed");
    EXPECT_EQ(report["modify other"], "allowed");
    // Bookmark titles are strings too, and read back as written.
    test::CommandResult outline = test::RunCommand({"qpdf", "--json", "--json-key=outlines", merged});
    EXPECT_NE(outline.out.find("\"title\": \"no-print\""), std::string::npos) << outline.out;

    if (!test::HaveProgram("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
    const std::string page = Render(plain);
    EXPECT_TRUE(Render(merged) == page + page + page) << "the merged pages render differently";
}

// Encrypted inputs whose cross-reference data are gone ("startxref" spoiled)
// go through the damaged-file rebuild: the security opens from the recovered
// trailer before the object streams are read, so their pages merge and
// render as the intact file's; the refusals keep their texts.
struct DamagedInput {
    const char* name;
    std::vector<std::string> encrypt;
    bool objectStreams = false;
    const char16_t* refusal = u"";
    bool dropTrailerEncrypt = false;  // the recovered trailer no longer names /Encrypt
};

const DamagedInput kDamagedInputs[] = {
    {"R4 AES-128", {"", "OWNER", "128", "--use-aes=y"}},
    {"R4 AES-128 object streams", {"", "OWNER", "128", "--use-aes=y"}, true},
    {"R3 RC4-128", {"", "OWNER", "128", "--use-aes=n"}},
    {"R6 AES-256", {"", "OWNER", "256"}},
    {"R6 AES-256 object streams", {"", "OWNER", "256"}, true},
    {"R6 AES-256 no print object streams", {"", "OWNER", "256", "--print=none"}, true},
    {"R4 AES-128 no assembly", {"", "OWNER", "128", "--use-aes=y", "--assemble=n"}, false,
     u"加密PDF不支持（文档不允许组合页面）"},
    {"R6 AES-256 no assembly object streams", {"", "OWNER", "256", "--assemble=n"}, true,
     u"加密PDF不支持（文档不允许组合页面）"},
    {"R6 user password", {"USER", "OWNER", "256"}, false, u"加密PDF不支持（需要打开密码）"},
    // An encryption dictionary that no trailer names cannot be opened.
    {"R6 AES-256 trailer without Encrypt", {"", "OWNER", "256"}, false, u"加密PDF不支持", true},
};

void PrintTo(const DamagedInput& input, std::ostream* out) { *out << input.name; }

// Spoils every "startxref" keyword (same length, so nothing else moves), and
// optionally the trailer's /Encrypt key.
std::string Damage(std::string bytes, bool dropTrailerEncrypt) {
    for (std::size_t at = bytes.find("startxref"); at != std::string::npos; at = bytes.find("startxref", at))
        bytes.replace(at, 9, "startxreX");
    if (dropTrailerEncrypt) {
        const std::size_t trailer = bytes.rfind("trailer");
        const std::size_t key = trailer == std::string::npos ? trailer : bytes.find("/Encrypt", trailer);
        if (key != std::string::npos) bytes.replace(key, 8, "/Xncrypt");
    }
    return bytes;
}

class DamagedEncryptedInputTest : public testing::TestWithParam<DamagedInput> {};

TEST_P(DamagedEncryptedInputTest, RebuiltFileMergesAsTheIntactOneOrIsRefusedWithItsText) {
    const DamagedInput& in = GetParam();
    test::TempFolder folder;
    const std::string plain = folder.Path("plain.pdf"), sealed = folder.Path("sealed.pdf");
    const std::string damaged = folder.Path("damaged.pdf"), decrypted = folder.Path("decrypted.pdf");
    const std::string merged = folder.Path("merged.pdf"), intactMerged = folder.Path("intact-merged.pdf");
    ASSERT_TRUE(test::WriteBytes(plain, test::PlainSourcePdf()));
    ASSERT_TRUE(QpdfEncrypt(in.encrypt, in.objectStreams, plain, sealed)) << "qpdf could not encrypt " << in.name;
    const std::string spoiled = Damage(test::ReadBytes(sealed), in.dropTrailerEncrypt);
    ASSERT_EQ(spoiled.find("startxref"), std::string::npos);
    if (in.dropTrailerEncrypt) {
        ASSERT_NE(spoiled.find("/Xncrypt"), std::string::npos);
    }
    ASSERT_TRUE(test::WriteBytes(damaged, spoiled));

    MergeResult result;
    const MergeStatus status = MergePdfs({FromUtf8(damaged)}, {}, FromUtf8(merged), result);
    const std::string log = LogText(result);
    if (*in.refusal) {
        EXPECT_EQ(status, MergeStatus::NoPages);
        // The bracketed texts, or for the plain refusal exactly that text.
        const std::string text = "(" + ToUtf8(in.refusal) + ")";
        EXPECT_NE(log.find(text), std::string::npos) << log;
        return;
    }
    ASSERT_EQ(status, MergeStatus::Ok) << log;
    EXPECT_NE(log.find("已扫描重建损坏的文件"), std::string::npos) << log;
    EXPECT_EQ(result.pageCount, 1);
    EXPECT_EQ(test::RunCommand({"qpdf", "--check", merged}).exitCode, 0);
    test::CommandResult qdf = test::RunCommand({"qpdf", "--qdf", "--object-streams=disable", merged, "-"});
    EXPECT_NE(qdf.out.find(test::kSecretText), std::string::npos) << qdf.out;
    // The restrictions survive the rebuild as they do in the intact file.
    MergeResult intact;
    ASSERT_EQ(MergePdfs({FromUtf8(sealed)}, {}, FromUtf8(intactMerged), intact), MergeStatus::Ok);
    const std::map<std::string, std::string> fromIntact = test::QpdfEncryptionReport(intactMerged);
    const std::map<std::string, std::string> fromRebuilt = test::QpdfEncryptionReport(merged);
    for (const char* line : kPermissionLines)
        EXPECT_EQ(fromRebuilt.count(line) ? fromRebuilt.at(line) : "", fromIntact.count(line) ? fromIntact.at(line) : "")
            << line;

    if (!test::HaveProgram("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
    ASSERT_EQ(test::RunCommand({"qpdf", "--decrypt", sealed, decrypted}).exitCode, 0);
    const std::string expected = Render(decrypted);
    EXPECT_FALSE(expected.empty());
    EXPECT_TRUE(Render(merged) == expected) << "the rebuilt page renders differently";
}

INSTANTIATE_TEST_SUITE_P(DamagedInputs, DamagedEncryptedInputTest, testing::ValuesIn(kDamagedInputs),
                         [](const testing::TestParamInfo<DamagedInput>& info) {
                             std::string name;
                             for (char c : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

INSTANTIATE_TEST_SUITE_P(Inputs, EncryptedInputTest, testing::ValuesIn(kInputs),
                         [](const testing::TestParamInfo<Input>& info) {
                             std::string name;
                             for (char c : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

}  // namespace
}  // namespace quillet
