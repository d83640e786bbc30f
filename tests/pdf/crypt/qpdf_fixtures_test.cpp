// Files encrypted by qpdf at test time, one per revision, method and
// restriction: the handler opens those with the empty user password,
// decrypts their strings and streams to the source's bytes, reads their
// permissions as qpdf does, and refuses those that need a password.
#include <gtest/gtest.h>

#include "crypt_test_pdf.h"
#include "pdf/crypt/key_revision4.h"
#include "pdf/crypt/key_revision6.h"
#include "pdf/crypt/permissions.h"
#include "pdf/crypt/standard_security.h"
#include "run_command.h"

namespace quillet {
namespace {

// One qpdf invocation and what the handler must report for it. Rows that expect NeedsPassword give
// only the first three fields; the rest keep their defaults and are never compared, because the
// test returns before reading them.
struct Fixture {
    const char* name;
    // Starts with the user password, the owner password and the key length in bits, in that order,
    // then the options. An empty first entry is what lets the handler open the file without a
    // password.
    std::vector<std::string> encrypt;  // the arguments of qpdf's --encrypt, before "--"
    CryptStatus status;
    int revision = 0;
    CryptMethod strings = CryptMethod::Identity;
    CryptMethod streams = CryptMethod::Identity;
    bool metadataEncrypted = true;
};

// The expected revision follows from key length and options: 40 bits gives 2, 128 bits without AES
// gives 3, and 128 bits with AES gives 4. Clear metadata lifts RC4 from 3 to 4, and 256 bits gives
// 6 unless --force-R5 is present. A new row needs a name that stays unique once its punctuation
// becomes underscores.
const Fixture kFixtures[] = {
    {"rc4-40", {"", "OWNER", "40"}, CryptStatus::Ok, 2, CryptMethod::Rc4, CryptMethod::Rc4},
    {"rc4-40 no print", {"", "OWNER", "40", "--print=n"}, CryptStatus::Ok, 2, CryptMethod::Rc4,
     CryptMethod::Rc4},
    {"rc4-40 no modify", {"", "OWNER", "40", "--modify=n"}, CryptStatus::Ok, 2, CryptMethod::Rc4,
     CryptMethod::Rc4},
    {"rc4-128", {"", "OWNER", "128", "--use-aes=n"}, CryptStatus::Ok, 3, CryptMethod::Rc4,
     CryptMethod::Rc4},
    {"rc4-128 no copy", {"", "OWNER", "128", "--use-aes=n", "--extract=n"}, CryptStatus::Ok, 3,
     CryptMethod::Rc4, CryptMethod::Rc4},
    {"rc4-128 metadata in clear", {"", "OWNER", "128", "--use-aes=n", "--cleartext-metadata"},
     CryptStatus::Ok, 4, CryptMethod::Rc4, CryptMethod::Rc4, false},
    {"aes-128", {"", "OWNER", "128", "--use-aes=y"}, CryptStatus::Ok, 4, CryptMethod::AesV2,
     CryptMethod::AesV2},
    {"aes-128 no assembly", {"", "OWNER", "128", "--use-aes=y", "--assemble=n"}, CryptStatus::Ok,
     4, CryptMethod::AesV2, CryptMethod::AesV2},
    {"aes-128 metadata in clear", {"", "OWNER", "128", "--use-aes=y", "--cleartext-metadata"},
     CryptStatus::Ok, 4, CryptMethod::AesV2, CryptMethod::AesV2, false},
    {"aes-256 R5", {"", "OWNER", "256", "--force-R5"}, CryptStatus::Ok, 5, CryptMethod::AesV3,
     CryptMethod::AesV3},
    {"aes-256", {"", "OWNER", "256"}, CryptStatus::Ok, 6, CryptMethod::AesV3, CryptMethod::AesV3},
    {"aes-256 no print", {"", "OWNER", "256", "--print=none"}, CryptStatus::Ok, 6,
     CryptMethod::AesV3, CryptMethod::AesV3},
    {"aes-256 no assembly", {"", "OWNER", "256", "--assemble=n"}, CryptStatus::Ok, 6,
     CryptMethod::AesV3, CryptMethod::AesV3},
    {"aes-256 no modify", {"", "OWNER", "256", "--modify=none"}, CryptStatus::Ok, 6,
     CryptMethod::AesV3, CryptMethod::AesV3},
    {"aes-256 metadata in clear", {"", "OWNER", "256", "--cleartext-metadata"}, CryptStatus::Ok,
     6, CryptMethod::AesV3, CryptMethod::AesV3, false},
    {"user password rc4-40", {"USER", "OWNER", "40"}, CryptStatus::NeedsPassword},
    {"user password rc4-128", {"USER", "OWNER", "128", "--use-aes=n"}, CryptStatus::NeedsPassword},
    {"user password aes-128", {"USER", "OWNER", "128", "--use-aes=y"}, CryptStatus::NeedsPassword},
    {"user password aes-256", {"USER", "OWNER", "256"}, CryptStatus::NeedsPassword},
};

// qpdf's --show-encryption lines and the permission bits that decide each.
struct QpdfPermission {
    const char* line;
    std::uint32_t bits;  // all of them must be granted
};
const QpdfPermission kQpdfPermissions[] = {
    {"extract for accessibility", kPermitAccessibility},
    {"extract for any purpose", kPermitCopy},
    {"print low resolution", kPermitPrint},
    {"print high resolution", kPermitPrint | kPermitPrintHighQuality},
    {"modify document assembly", kPermitAssemble},
    {"modify forms", kPermitFillForms},
    {"modify annotations", kPermitAnnotate},
    {"modify other", kPermitModify},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Fixture's own
// namespace. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const Fixture& fixture, std::ostream* out) { *out << fixture.name; }

class QpdfFixtureTest : public testing::TestWithParam<Fixture> {};

TEST_P(QpdfFixtureTest, OpensDecryptsAndReadsPermissionsAsQpdfDoes) {
    const Fixture& f = GetParam();
    test::TempFolder folder;
    const std::string plain = folder.Path("plain.pdf"), sealed = folder.Path("sealed.pdf");
    ASSERT_TRUE(test::WriteBytes(plain, test::PlainSourcePdf()));
    // The options keep the output comparable with the source: streams that are neither compressed
    // nor decoded decrypt to the very bytes of test::kContentText, and no object is packed into an
    // object stream, where its strings would not be encrypted one by one. qpdf can refuse to write
    // RC4 unless --allow-weak-crypto is given. --encrypt stays last because its own arguments
    // follow it.
    std::vector<std::string> argv = {"qpdf", "--static-id", "--object-streams=disable",
                                     "--compress-streams=n", "--decode-level=none",
                                     "--allow-weak-crypto", "--encrypt"};
    argv.insert(argv.end(), f.encrypt.begin(), f.encrypt.end());
    // The "--" ends the encryption arguments; without it qpdf would take the file names for more
    // of them.
    argv.insert(argv.end(), {"--", plain, sealed});
    ASSERT_EQ(test::RunCommand(argv).exitCode, 0) << "qpdf could not encrypt " << f.name;

    test::EncryptedFile file = test::ReadEncryptedFile(test::ReadBytes(sealed));
    ASSERT_TRUE(file.ok) << file.why;
    SecurityOpenResult opened = OpenStandardSecurity(file.values, file.firstId);
    // Fatal, since the code below dereferences opened.decryption, which is expected to hold a
    // value only after a successful opening.
    ASSERT_EQ(opened.status, f.status) << opened.detail;
    if (f.status != CryptStatus::Ok) {
        EXPECT_FALSE(opened.decryption.has_value());
        return;
    }
    const DocumentDecryption& d = *opened.decryption;
    EXPECT_EQ(d.revision(), f.revision);
    EXPECT_EQ(d.stringMethod(), f.strings);
    EXPECT_EQ(d.streamMethod(), f.streams);
    EXPECT_EQ(d.encryptMetadata(), f.metadataEncrypted);

    // Number and generation go along with the stored bytes because RC4 and AESV2 derive the
    // object's key from them; AESV3 uses the file key directly.
    CryptData secret = d.DecryptString(file.secret.number, file.secret.generation, file.secret.stored);
    ASSERT_TRUE(secret.ok());
    EXPECT_EQ(secret.bytes, test::kSecretText);
    CryptData content = d.DecryptStream(file.content.number, file.content.generation,
                                        file.content.stored, d.MethodForStream({}));
    ASSERT_TRUE(content.ok());
    EXPECT_EQ(content.bytes, test::kContentText);
    // Where metadataEncrypted is false the method chosen here has to be Identity, so the stored
    // bytes must already equal the text.
    CryptData metadata = d.DecryptStream(file.metadata.number, file.metadata.generation,
                                         file.metadata.stored,
                                         d.MethodForStream({.isMetadata = true}));
    ASSERT_TRUE(metadata.ok());
    EXPECT_EQ(metadata.bytes, test::kMetadataText);
    // Below AES-256 each object has its own key, which opens no other's data.
    if (f.strings != CryptMethod::AesV3) {
        // Only the bytes are compared, not ok(): RC4 cannot notice a wrong key, so a successful
        // result full of garbage is a valid outcome.
        CryptData wrong = d.DecryptString(file.secret.number + 1, file.secret.generation,
                                          file.secret.stored);
        EXPECT_NE(wrong.bytes, test::kSecretText);
    }

    // Permissions: every line of qpdf's report agrees with the effective bits,
    // and assembly is forbidden exactly where qpdf says so.
    std::map<std::string, std::string> report = test::QpdfEncryptionReport(sealed);
    // For a line qpdf did not print, operator[] yields an empty string. That matches neither
    // "allowed" nor "not allowed", so a missing line fails instead of passing unseen.
    ASSERT_EQ(report["R"], std::to_string(f.revision));
    const std::uint32_t effective = EffectivePermissions(d.permissions(), d.revision());
    for (const QpdfPermission& p : kQpdfPermissions) {
        // Comparing with p.bits, not with zero, matters for high resolution printing: with
        // kPermitPrint set and kPermitPrintHighQuality clear the intersection is nonzero, yet
        // qpdf's answer is "not allowed".
        const bool granted = (effective & p.bits) == p.bits;
        EXPECT_EQ(report[p.line], granted ? "allowed" : "not allowed") << p.line;
    }
    // AssemblyForbidden gets the raw bits, not the effective ones, and picks the deciding bit by
    // revision: bit 4 for "rc4-40 no modify", bit 11 for "aes-256 no assembly".
    EXPECT_EQ(AssemblyForbidden(d.permissions(), d.revision()),
              report["modify document assembly"] == "not allowed");
}

// The owner password's way in, which opens files whose owner password is
// empty: qpdf's /O (and /OE) under "OWNER" give back the user password "USER"
// (and the file key "USER" opens), for every revision.
TEST(QpdfOwnerPassword, OpensTheFileAsTheUserPasswordDoes) {
    struct Case {
        const char* name;
        std::vector<std::string> encrypt;
        // Key length in bytes: 40 bits are 5, 128 are 16 and 256 are 32. Only the branch for
        // revisions up to 4 passes it on.
        std::size_t keyBytes;
    };
    const Case cases[] = {
        {"R2", {"USER", "OWNER", "40"}, 5},
        {"R3", {"USER", "OWNER", "128", "--use-aes=n"}, 16},
        {"R4", {"USER", "OWNER", "128", "--use-aes=y"}, 16},
        {"R5", {"USER", "OWNER", "256", "--force-R5"}, 32},
        {"R6", {"USER", "OWNER", "256"}, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const std::string plain = folder.Path("plain.pdf"), sealed = folder.Path("sealed.pdf");
        ASSERT_TRUE(test::WriteBytes(plain, test::PlainSourcePdf()));
        std::vector<std::string> argv = {"qpdf", "--object-streams=disable", "--allow-weak-crypto", "--encrypt"};
        argv.insert(argv.end(), c.encrypt.begin(), c.encrypt.end());
        argv.insert(argv.end(), {"--", plain, sealed});
        ASSERT_EQ(test::RunCommand(argv).exitCode, 0);
        test::EncryptedFile file = test::ReadEncryptedFile(test::ReadBytes(sealed));
        ASSERT_TRUE(file.ok) << file.why;
        const EncryptValues& v = file.values;
        // The revision in the file decides the branch; c.name only labels failures.
        const int revision = static_cast<int>(*v.r);
        if (revision <= 4) {
            // An absent /EncryptMetadata counts as true, the standard's default. A wrong value
            // would spoil a revision 4 key, whose hash takes in the false case along with /O, /P
            // and the first file identifier.
            Revision4Values r4{revision, *v.o, *v.u, PermissionBitsFromP(*v.p), file.firstId,
                               v.encryptMetadata.value_or(true)};
            crypto::SecretBytes user = UserPasswordFromO("OWNER", r4, c.keyBytes);
            // The password comes back in its padded form: "USER" and 28 bytes of standard padding
            // make 32. Hence the comparison of the first four bytes only.
            ASSERT_EQ(user.size(), 32u);
            EXPECT_EQ(user.view().substr(0, 4), "USER");
            // The padded bytes can go in as they are, since the key algorithm uses exactly the
            // first 32 bytes of password plus padding.
            crypto::SecretBytes key = FileKeyRevision4(user.view(), r4, c.keyBytes);
            EXPECT_TRUE(FileKeyMatchesU(key, r4));
            // A wrong owner password still turns /O into some bytes; comparing the resulting key
            // with /U is what exposes it. The temporary behind view() lives until the whole
            // expression ends, so the view stays valid during the call.
            EXPECT_FALSE(FileKeyMatchesU(FileKeyRevision4(UserPasswordFromO("OTHER", r4, c.keyBytes).view(), r4,
                                                          c.keyBytes),
                                         r4));
        } else {
            // From revision 5 on the file key is stored twice, wrapped in /UE for the user and in
            // /OE for the owner, so the two unwrapped copies must be equal.
            Revision6Values r6{revision, *v.u, *v.ue, *v.o, *v.oe};
            FileKeyResult owner = RecoverFileKeyRevision6Owner("OWNER", r6);
            FileKeyResult user = RecoverFileKeyRevision6("USER", r6);
            ASSERT_EQ(owner.status, CryptStatus::Ok);
            ASSERT_EQ(user.status, CryptStatus::Ok);
            EXPECT_EQ(owner.key.view(), user.key.view());
            // A wrong password on sound values has to be reported as such, not as a malformed
            // file.
            EXPECT_EQ(RecoverFileKeyRevision6Owner("", r6).status, CryptStatus::NeedsPassword);
        }
    }
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique
// within the suite, so "aes-256 R5" becomes aes_256_R5.
INSTANTIATE_TEST_SUITE_P(Revisions, QpdfFixtureTest, testing::ValuesIn(kFixtures),
                         [](const testing::TestParamInfo<Fixture>& info) {
                             std::string name;
                             for (char c : std::string(info.param.name)) {
                                 // The cast is needed because std::isalnum is undefined for
                                 // negative values other than EOF, which a plain char can hold.
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace quillet
