// The security handler on values made here: the revision 6 hash against
// values qpdf wrote, and every way an /Encrypt dictionary can fail, by
// spoiling a sound one made by the output encryptor.
#include "pdf/crypt/standard_security.h"

#include <gtest/gtest.h>

#include <functional>

#include "crypt_test_pdf.h"
#include "pdf/crypt/key_revision6.h"
#include "pdf/crypt/output_encryption.h"
#include "pdf/crypt/permissions.h"
#include "pdf/crypt/refusal_text.h"

namespace quillet {
namespace {

using crypto::AsBytes;
using test::FromHex;
using test::Hex;

// /O and /U of files qpdf encrypted with the empty user password and the
// owner password OWNER: the first 32 bytes of each are the password hash of
// its validation salt (bytes 32 to 39), the owner's over /U as well.
TEST(PasswordHash, MatchesWhatQpdfWroteForRevisionsFiveAndSix) {
    struct Case {
        int revision;
        // Each is 48 bytes in hex. The last 8 are the key salt; those of /U still matter here,
        // because the owner's hash takes in the whole of /U.
        std::string o, u;
    };
    const Case cases[] = {
        {6,
         "673d0cdc4f4c59be1e2e8c583a27458f9108fc7746b562e59ffc2a80884c0dbb"
         "b4e34446c0a33ffa0f2fca11975c15be",
         "487f12b7f1c6ea2712d76c2141d48a1a9597f83c9b9bbe5d81212830b49edc98"
         "e33864c33cfe0a7fb1b8f0759d007820"},
        {5,
         "c486b7397c12329c437ea5a6d42bd590ecfa40bfedd0d67ea9b7a688f545b34b"
         "7a69253861ded5361148c99f3d9a200d",
         "416af8ceaf511596bdac00a27455d297820906c2df92842ed3430464717518ca"
         "b1825794980da138d6d8d31d6687caee"},
    };
    for (const Case& c : cases) {
        const std::string o = FromHex(c.o), u = FromHex(c.u);
        // The salt is a view into u, so u has to outlive the call. The empty last argument belongs
        // to the user's hash; the owner's call passes /U in that place.
        auto user = PasswordHashRevision6(c.revision, "", AsBytes(u).subspan(32, 8), {});
        // Comparing the full view also pins the hash length at 32 bytes, and hex keeps a failure
        // readable.
        EXPECT_EQ(Hex(user.view()), Hex(u.substr(0, 32))) << "R" << c.revision;
        auto owner = PasswordHashRevision6(c.revision, "OWNER", AsBytes(o).subspan(32, 8), AsBytes(u));
        EXPECT_EQ(Hex(owner.view()), Hex(o.substr(0, 32))) << "R" << c.revision;
    }
}

// The three parts must come from one encryptor, because the string opens only with the file key
// wrapped in these values.
struct SoundFile {
    EncryptValues values;
    std::string id;
    std::string sealedString;  // kSecretText encrypted as a string of the file
};

// A file that withholds printing, as the output encryptor makes it.
SoundFile MakeSoundFile() {
    OutputEncryptionResult made =
        MakeOutputEncryption(kAllPermissions & ~(kPermitPrint | kPermitPrintHighQuality));
    // Not an ASSERT, because the fatal macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_EQ(made.status, CryptStatus::Ok);
    return {made.encryption->dictionary(), made.encryption->documentId(),
            made.encryption->EncryptString(test::kSecretText).bytes};
}

TEST(StandardSecurity, OpensTheEncryptorsOutputAndDecryptsIt) {
    SoundFile file = MakeSoundFile();
    SecurityOpenResult opened = OpenStandardSecurity(file.values, file.id);
    ASSERT_EQ(opened.status, CryptStatus::Ok) << opened.detail;
    const DocumentDecryption& d = *opened.decryption;
    EXPECT_EQ(d.revision(), 6);
    EXPECT_EQ(d.stringMethod(), CryptMethod::AesV3);
    EXPECT_EQ(d.streamMethod(), CryptMethod::AesV3);
    // The cast brings the signed /P into the unsigned form the handler reports, as -4 becomes
    // 0xFFFFFFFC, with the low 32 bits unchanged.
    EXPECT_EQ(d.permissions(), static_cast<std::uint32_t>(*file.values.p));
    // Object 12 is an arbitrary choice: EncryptString was given no object number, and AESV3 uses
    // the file key whatever the object.
    CryptData plain = d.DecryptString(12, 0, file.sealedString);
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(plain.bytes, test::kSecretText);
    EXPECT_EQ(d.Describe(),
              "R6 V5 256-bit key; strings AESV3, streams AESV3; metadata encrypted; "
              "print, high-quality print withheld");
}

TEST(StandardSecurity, ClassifiesEveryFailure) {
    struct Case {
        const char* what;
        // Changes one thing in its copy of the sound values, so the resulting status can be put
        // down to that change alone.
        std::function<void(EncryptValues&)> spoil;
        CryptStatus expected;
    };
    // Foreign handlers, versions, revisions and methods are UnsupportedMethod; missing or
    // contradictory entries are Malformed, as with version 4 and revision 6, each known but not a
    // pair. Cutting /U to 40 bytes keeps the hash and validation salt but loses the key salt at
    // bytes 40 to 47. Flipping one bit of its hash makes the empty password fail, which looks just
    // like a file with a user password.
    const Case cases[] = {
        {"public-key handler", [](EncryptValues& v) { v.filter = "Adobe.PubSec"; },
         CryptStatus::UnsupportedMethod},
        {"no /Filter", [](EncryptValues& v) { v.filter.reset(); }, CryptStatus::Malformed},
        {"revision 7", [](EncryptValues& v) { v.r = 7; }, CryptStatus::UnsupportedMethod},
        {"version 3", [](EncryptValues& v) { v.v = 3; }, CryptStatus::UnsupportedMethod},
        {"revision 6 with version 4", [](EncryptValues& v) { v.v = 4; }, CryptStatus::Malformed},
        {"no /P", [](EncryptValues& v) { v.p.reset(); }, CryptStatus::Malformed},
        {"no /U", [](EncryptValues& v) { v.u.reset(); }, CryptStatus::Malformed},
        {"no /UE", [](EncryptValues& v) { v.ue.reset(); }, CryptStatus::Malformed},
        {"/U cut short", [](EncryptValues& v) { v.u->resize(40); }, CryptStatus::Malformed},
        {"a user password", [](EncryptValues& v) { (*v.u)[0] ^= 1; }, CryptStatus::NeedsPassword},
        {"/StmF names a filter /CF lacks", [](EncryptValues& v) { v.stmF = "Elsewhere"; },
         CryptStatus::Malformed},
        {"an unknown crypt filter method",
         [](EncryptValues& v) { v.cryptFilters[0].method = "FutureAES"; },
         CryptStatus::UnsupportedMethod},
    };
    const SoundFile sound = MakeSoundFile();
    for (const Case& c : cases) {
        EncryptValues values = sound.values;
        c.spoil(values);
        SecurityOpenResult result = OpenStandardSecurity(values, sound.id);
        EXPECT_EQ(result.status, c.expected) << c.what << ": " << result.detail;
        EXPECT_FALSE(result.decryption.has_value()) << c.what;
        // A refusal has to say why, and must not hand out a decryption next to a failing status.
        EXPECT_FALSE(result.detail.empty()) << c.what;
    }
}

TEST(StandardSecurity, EveryTruncatedStringFailsCleanly) {
    // Each string entry cut to every shorter length, for revision 6 and for a
    // revision 3 dictionary built from the same bytes: no read past an end,
    // and a decryption only when the status says Ok.
    const SoundFile sound = MakeSoundFile();
    for (int revision : {3, 6}) {
        EncryptValues base = sound.values;
        // A revision 3 file uses 32 bytes of /O and /U, so a 48-byte string cut to 40 can still be
        // long enough. That is why the loop below expects no particular status.
        if (revision == 3) {
            base.v = 2;
            base.r = 3;
            base.length = 128;
        }
        // Pointers to members let one loop cut each entry in turn while the others keep their full
        // length.
        for (std::optional<std::string> EncryptValues::*entry :
             {&EncryptValues::o, &EncryptValues::u, &EncryptValues::oe, &EncryptValues::ue,
              &EncryptValues::perms}) {
            // Lengths run from empty to one byte short, so 0 to 47 for a 48-byte /U.
            for (std::size_t n = 0; n < (base.*entry)->size(); ++n) {
                // Each length starts again from base: resizing an already shortened string upwards
                // would fill it with zero bytes, not with the original ones.
                EncryptValues values = base;
                (values.*entry)->resize(n);
                SecurityOpenResult result = OpenStandardSecurity(values, sound.id);
                EXPECT_EQ(result.decryption.has_value(), result.status == CryptStatus::Ok);
                // The result is dropped because the text does not matter here; the call only has
                // to cope with whatever key came out.
                if (result.decryption) result.decryption->DecryptString(1, 0, sound.sealedString);
            }
        }
    }
}

TEST(StandardSecurity, AWrongUeGivesNoGarbage) {
    // /U still matches, so the key from a damaged /UE is wrong; /Perms shows
    // it, and no string decrypts to its text.
    SoundFile file = MakeSoundFile();
    (*file.values.ue)[31] ^= 0x55;
    // /UE is two 16-byte AES-CBC blocks. Byte 31 lies in the second, so bytes 16 to 31 of the file
    // key come out wrong while the first half stays right, and nothing in /UE itself reveals it.
    SecurityOpenResult opened = OpenStandardSecurity(file.values, file.id);
    ASSERT_EQ(opened.status, CryptStatus::Ok);
    EXPECT_NE(opened.decryption->DecryptString(1, 0, file.sealedString).bytes, test::kSecretText);
    EXPECT_NE(opened.decryption->Describe().find("/Perms does not decrypt"), std::string::npos);
}

TEST(StandardSecurity, PermsKeepsARestrictionThatPLost) {
    // Someone set /P to "everything" in the clear; /Perms still withholds printing.
    SoundFile file = MakeSoundFile();
    file.values.p = -4;
    // /Perms is encrypted with the file key, so editing the plain /P leaves it as the encryptor
    // wrote it. The two now differ, and the stricter one has to win: -4 has the print bit set, yet
    // it must come out clear.
    SecurityOpenResult opened = OpenStandardSecurity(file.values, file.id);
    ASSERT_EQ(opened.status, CryptStatus::Ok);
    EXPECT_EQ(opened.decryption->permissions() & kPermitPrint, 0u);
    EXPECT_NE(opened.decryption->Describe().find("/Perms disagrees"), std::string::npos);
}

TEST(StandardSecurity, ChoosesEachStreamsMethod) {
    SoundFile file = MakeSoundFile();
    // These entries can be changed after encryption because the revision 6 key does not depend on
    // them. A revision 4 key would, since its hash takes in /EncryptMetadata being false.
    file.values.encryptMetadata = false;
    file.values.eff = "Identity";
    SecurityOpenResult opened = OpenStandardSecurity(file.values, file.id);
    ASSERT_EQ(opened.status, CryptStatus::Ok);
    const DocumentDecryption& d = *opened.decryption;
    struct Case {
        // A crypt filter name, when given, decides first: StdCF makes metadata AESV3 although
        // metadata alone is Identity here. An unknown name gives Unsupported for that one stream
        // and does not fall back to /StmF, whereas an unknown name in /StmF itself keeps the
        // document from opening.
        StreamKind kind;
        CryptMethod expected;
        const char* what;
    };
    const Case cases[] = {
        {{}, CryptMethod::AesV3, "an ordinary stream: /StmF"},
        {{.isXrefStream = true}, CryptMethod::Identity, "a cross-reference stream"},
        {{.isMetadata = true}, CryptMethod::Identity, "metadata with /EncryptMetadata false"},
        {{.isEmbeddedFile = true}, CryptMethod::Identity, "an embedded file: /EFF"},
        {{.cryptFilterName = "Identity"}, CryptMethod::Identity, "its own Identity crypt filter"},
        {{.cryptFilterName = "StdCF"}, CryptMethod::AesV3, "its own crypt filter from /CF"},
        {{.isMetadata = true, .cryptFilterName = "StdCF"}, CryptMethod::AesV3,
         "its own filter wins over the metadata rule"},
        {{.cryptFilterName = "Nowhere"}, CryptMethod::Unsupported, "a filter /CF lacks"},
    };
    for (const Case& c : cases) EXPECT_EQ(d.MethodForStream(c.kind), c.expected) << c.what;
}

// Reasons go in parentheses after one shared text. Malformed adds none, so it yields the shared
// text alone.
TEST(RefusalText, NamesTheReasonAfterThePlainText) {
    EXPECT_EQ(EncryptedFileRefusal(CryptStatus::NeedsPassword), u"加密PDF不支持（需要打开密码）");
    EXPECT_EQ(EncryptedFileRefusal(CryptStatus::UnsupportedMethod),
              u"加密PDF不支持（不支持的加密方式）");
    EXPECT_EQ(EncryptedFileRefusal(CryptStatus::Malformed), u"加密PDF不支持");
    EXPECT_EQ(AssemblyForbiddenRefusal(), u"加密PDF不支持（文档不允许组合页面）");
}

}  // namespace
}  // namespace quillet
