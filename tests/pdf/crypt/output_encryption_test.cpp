// The encryptor writes a small file that qpdf must open with the empty
// password, report with the permissions given, and decrypt to the plain
// strings and streams.
#include "pdf/crypt/output_encryption.h"

#include <gtest/gtest.h>

#include "crypt_test_pdf.h"
#include "pdf/crypt/permissions.h"
#include "pdf/crypt/standard_security.h"
#include "run_command.h"

namespace quillet {
namespace {

// A one-page file whose page string and content stream are encrypted.
std::string WriteEncryptedFile(const OutputEncryption& e) {
    // Neither call takes an object number: AESV3 uses the file key unchanged for each object, so
    // both texts can be encrypted before the bodies that hold them get their numbers.
    CryptData secret = e.EncryptString(test::kSecretText);
    CryptData content = e.EncryptStream(test::kContentText);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // function returns a string.
    EXPECT_TRUE(secret.ok() && content.ok());
    const std::string id = test::HexString(e.documentId());
    // A body's place in the list is its object number, so the page is 3, the content stream 4 and
    // the encryption dictionary 5; the references here and the --show-object calls below depend on
    // that order. /Length counts the encrypted bytes, which are longer than the text by the IV and
    // the padding.
    return test::WritePdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /QuilletSecret " +
             test::HexString(secret.bytes) + " >>",
         "<< /Length " + std::to_string(content.bytes.size()) + " >>\nstream\n" + content.bytes +
             "\nendstream",
         test::SerializeEncryptDictionary(e.dictionary())},
        "/ID [" + id + " " + id + "] /Encrypt 5 0 R");
}

TEST(OutputEncryption, QpdfOpensItWithTheEmptyPasswordAndReportsThePermissions) {
    struct Case {
        const char* what;
        std::uint32_t permissions;
        std::vector<std::string> notAllowed;  // qpdf's lines
    };
    // Each case clears a group of bits and lists the lines that must change with it. The last one
    // leaves assembly permitted, so "modify document assembly" must still read "allowed".
    const Case cases[] = {
        {"no printing", kAllPermissions & ~(kPermitPrint | kPermitPrintHighQuality),
         {"print low resolution", "print high resolution"}},
        {"no copying", kAllPermissions & ~(kPermitCopy | kPermitAccessibility),
         {"extract for accessibility", "extract for any purpose"}},
        {"no editing", kAllPermissions & ~(kPermitModify | kPermitAnnotate | kPermitFillForms),
         {"modify forms", "modify annotations", "modify other"}},
    };
    const std::vector<std::string> allLines = {
        "extract for accessibility", "extract for any purpose", "print low resolution",
        "print high resolution", "modify document assembly", "modify forms",
        "modify annotations", "modify other"};
    for (const Case& c : cases) {
        OutputEncryptionResult made = MakeOutputEncryption(c.permissions);
        ASSERT_EQ(made.status, CryptStatus::Ok);
        // Declared inside the loop, so each case writes its file to a new folder that is gone
        // before the next case starts.
        test::TempFolder folder;
        const std::string path = folder.Path("merged.pdf");
        ASSERT_TRUE(test::WriteBytes(path, WriteEncryptedFile(*made.encryption)));

        test::CommandResult check = test::RunCommand({"qpdf", "--check", path});
        // qpdf exits with a nonzero code for warnings as well as errors, so a file it merely has
        // to repair fails here too.
        EXPECT_EQ(check.exitCode, 0) << c.what << "\n" << check.out;
        std::map<std::string, std::string> report = test::QpdfEncryptionReport(path);
        EXPECT_EQ(report["R"], "6") << c.what;
        // The comparison is textual, and qpdf prints /P as a signed number, negative while the top
        // bit is set.
        EXPECT_EQ(report["P"], std::to_string(OutputPValue(c.permissions))) << c.what;
        EXPECT_EQ(report["User password"], "") << c.what;
        EXPECT_EQ(report["stream encryption method"], "AESv3") << c.what;
        for (const std::string& line : allLines) {
            // Lines outside the case's list must read "allowed", so a bit cleared by mistake is
            // caught as well: "no copying" expects two refusals and six permissions. A line absent
            // from the report reads as "" and matches neither.
            const bool withheld = std::find(c.notAllowed.begin(), c.notAllowed.end(), line) !=
                                  c.notAllowed.end();
            EXPECT_EQ(report[line], withheld ? "not allowed" : "allowed") << c.what << ": " << line;
        }

        // qpdf decrypts the string and the stream to their plain bytes.
        test::CommandResult page = test::RunCommand({"qpdf", "--show-object=3", path});
        // The file stores this string in hex, so the text in parentheses can only come from qpdf's
        // decrypted output.
        EXPECT_NE(page.out.find(std::string("(") + test::kSecretText + ")"), std::string::npos)
            << page.out;
        // Raw data are decrypted but not run through filters; this stream has none, so the output
        // must equal the text exactly, with no IV or padding left over.
        test::CommandResult stream =
            test::RunCommand({"qpdf", "--show-object=4", "--raw-stream-data", path});
        EXPECT_EQ(stream.out, test::kContentText) << c.what;
    }
}

TEST(OutputEncryption, OurOwnHandlerOpensItToo) {
    OutputEncryptionResult made = MakeOutputEncryption(kAllPermissions & ~kPermitCopy);
    ASSERT_EQ(made.status, CryptStatus::Ok);
    const OutputEncryption& e = *made.encryption;
    // Works from the values in memory, with no file or parser between the encryptor and the
    // handler, and passes no password.
    SecurityOpenResult opened = OpenStandardSecurity(e.dictionary(), e.documentId());
    ASSERT_EQ(opened.status, CryptStatus::Ok) << opened.detail;
    EXPECT_EQ(EffectivePermissions(opened.decryption->permissions(), 6),
              kAllPermissions & ~kPermitCopy);
    CryptData sealed = e.EncryptStream(test::kContentText);
    // EncryptStream was given no object number, yet 4 and 0 fit here because AESV3 mixes neither
    // into the key.
    CryptData plain = opened.decryption->DecryptStream(4, 0, sealed.bytes, CryptMethod::AesV3);
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(plain.bytes, test::kContentText);
}

TEST(OutputEncryption, EveryFileAndEveryStringGetsFreshRandomness) {
    OutputEncryptionResult a = MakeOutputEncryption(kAllPermissions);
    OutputEncryptionResult b = MakeOutputEncryption(kAllPermissions);
    ASSERT_TRUE(a.encryption && b.encryption);
    // Both files have the same empty user password, so equal values would mean that the salts were
    // reused.
    EXPECT_NE(a.encryption->dictionary().u, b.encryption->dictionary().u);  // salts
    EXPECT_NE(a.encryption->dictionary().ue, b.encryption->dictionary().ue);  // file key
    EXPECT_NE(a.encryption->documentId(), b.encryption->documentId());
    // The same text twice: a new IV each time.
    EXPECT_NE(a.encryption->EncryptString("same").bytes, a.encryption->EncryptString("same").bytes);
    // The dictionary has the sizes the standard fixes.
    const EncryptValues& d = a.encryption->dictionary();
    // 48 bytes are a 32-byte hash and two salts of 8 bytes each.
    EXPECT_EQ(d.o->size(), 48u);
    EXPECT_EQ(d.u->size(), 48u);
    // 32 bytes are the 256-bit file key encrypted as two AES blocks, without padding.
    EXPECT_EQ(d.oe->size(), 32u);
    EXPECT_EQ(d.ue->size(), 32u);
    EXPECT_EQ(d.perms->size(), 16u);
    EXPECT_EQ(a.encryption->documentId().size(), 16u);
}

}  // namespace
}  // namespace quillet
