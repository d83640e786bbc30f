// The reader on an encrypted file made here with the merged-file encryptor
// (AES-256, empty user password): strings and streams read decrypted, a
// stream's own crypt filter decides its data and then leaves its filter
// chain, the /Encrypt dictionary stays as stored, data that do not decrypt
// make their object unreadable, and the debug log names the method only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypt_test_pdf.h"
#include "pdf/crypt/output_encryption.h"
#include "pdf/crypt/permissions.h"
#include "pdf/reader/pdf_document.h"
#include "platform/utf.h"

namespace quillet {
namespace {

std::string Sealed(const OutputEncryption& encryption, const std::string& plain) {
    CryptData sealed = encryption.EncryptString(plain);
    EXPECT_TRUE(sealed.ok());
    return sealed.bytes;
}

std::string Stream(const std::string& dictionary, const std::string& data) {
    return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

class EncryptedReader : public testing::Test {
protected:
    void SetUp() override {
        OutputEncryptionResult made = MakeOutputEncryption(kAllPermissions & ~kPermitPrint);
        ASSERT_TRUE(made.encryption);
        encryption = std::move(made.encryption);
    }

    // Objects 1 (catalog) and 2 (pages) plus `more` from 3 on, and the
    // /Encrypt dictionary as the last object.
    std::string File(const std::vector<std::string>& more) {
        std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>",
                                           "<< /Type /Pages /Kids [] /Count 0 >>"};
        bodies.insert(bodies.end(), more.begin(), more.end());
        bodies.push_back(test::SerializeEncryptDictionary(encryption->dictionary()));
        encryptNumber = static_cast<std::int32_t>(bodies.size());
        const std::string id = test::HexString(encryption->documentId());
        return test::WritePdf(bodies, "/Encrypt " + std::to_string(encryptNumber) + " 0 R /ID [" + id + " " + id + "]");
    }

    std::optional<OutputEncryption> encryption;
    std::int32_t encryptNumber = 0;
};

TEST_F(EncryptedReader, ReadsStringsAndStreamsDecryptedAndTheEncryptDictionaryAsStored) {
    MergeLog log(true);
    PdfDocument document(log);
    const std::string content = "0 0 m 100 100 l S\n";
    ASSERT_TRUE(document.OpenBytes(File({
        "[" + test::HexString(Sealed(*encryption, "first")) + " << /Inner " +
            test::HexString(Sealed(*encryption, "second")) + " >>]",
        Stream("", Sealed(*encryption, content)),
    })))
        << ToUtf8(document.Error());
    ASSERT_NE(document.Decryption(), nullptr);
    EXPECT_EQ(document.Decryption()->revision(), 6);

    const PdfObject strings = document.ResolveObject(3);
    ASSERT_EQ(strings.items.size(), 2u);
    EXPECT_EQ(strings.items[0].text, "first");
    EXPECT_EQ(FindEntry(strings.items[1], "Inner")->text, "second");
    EXPECT_EQ(document.ResolveObject(4).streamData, content);
    EXPECT_GE(document.DecodedBytes(), content.size());

    const PdfObject dictionary = document.ResolveObject(encryptNumber);
    EXPECT_EQ(FindEntry(dictionary, "U")->text, *encryption->dictionary().u);

    std::string debug;
    for (const std::u16string& line : log.Lines()) debug += ToUtf8(line);
    EXPECT_NE(debug.find("R6 V5 256-bit key; strings AESV3, streams AESV3"), std::string::npos) << debug;
    EXPECT_NE(debug.find("print"), std::string::npos) << debug;
}

TEST_F(EncryptedReader, AStreamsCryptFilterDecidesItsDataAndLeavesTheFilterChain) {
    PdfDocument document;
    const std::string data = "left in the clear";
    ASSERT_TRUE(document.OpenBytes(File({
        // The Identity crypt filter: stored in the clear.
        Stream("/Filter /Crypt /DecodeParms << /Type /CryptFilterDecodeParms /Name /Identity >>", data),
        // /Crypt without parameters means Identity too.
        Stream("/Filter [/Crypt]", data),
        // The document's own filter named first in a chain.
        Stream("/Filter [/Crypt /ASCIIHexDecode] /DecodeParms [<< /Name /StdCF >> null]",
               Sealed(*encryption, "41>")),
        // A filter /CF does not have: the object cannot be read.
        Stream("/Filter /Crypt /DecodeParms << /Name /Missing >>", data),
    })));
    const PdfObject identity = document.ResolveObject(3);
    EXPECT_EQ(identity.streamData, data);
    EXPECT_EQ(FindEntry(identity, "Filter"), nullptr);
    EXPECT_EQ(FindEntry(identity, "DecodeParms"), nullptr);
    EXPECT_EQ(document.ResolveObject(4).streamData, data);

    const PdfObject chained = document.ResolveObject(5);
    EXPECT_EQ(chained.streamData, "41>");
    const PdfObject* filter = FindEntry(chained, "Filter");
    ASSERT_TRUE(filter && filter->kind == PdfObjectKind::Array);
    ASSERT_EQ(filter->items.size(), 1u);
    EXPECT_EQ(filter->items[0].text, "ASCIIHexDecode");
    const PdfObject* parms = FindEntry(chained, "DecodeParms");
    ASSERT_TRUE(parms && parms->kind == PdfObjectKind::Array);
    ASSERT_EQ(parms->items.size(), 1u);
    EXPECT_EQ(parms->items[0].kind, PdfObjectKind::Null);

    EXPECT_EQ(document.ResolveObject(6).kind, PdfObjectKind::Null);
}

TEST_F(EncryptedReader, DataThatDoNotDecryptMakeTheirObjectUnreadable) {
    PdfDocument document;
    const std::string good = Sealed(*encryption, "fine");
    // IV, a block of text and a block of padding (sixteen 0x10). In CBC the
    // padding block decrypts through the block before it, so flipping that
    // block's last byte by 0x10 makes the padding end in 0: never valid,
    // whatever the (random) key.
    std::string noPadding = Sealed(*encryption, std::string(16, 'p'));
    ASSERT_EQ(noPadding.size(), 48u);
    noPadding[31] = static_cast<char>(noPadding[31] ^ 0x10);
    ASSERT_TRUE(document.OpenBytes(File({
        "<< /Good " + test::HexString(good) + " >>",
        // Shorter than one block, and whole blocks that end in no padding.
        "<< /Bad " + test::HexString("short") + " >>",
        "<< /Bad " + test::HexString(noPadding) + " >>",
        Stream("", std::string(40, 'y')),
    })));
    EXPECT_EQ(FindEntry(document.ResolveObject(3), "Good")->text, "fine");
    for (std::int32_t number : {4, 5, 6}) EXPECT_EQ(document.ResolveObject(number).kind, PdfObjectKind::Null) << number;
}

TEST_F(EncryptedReader, AFileThatDoesNotOpenSaysWhy) {
    struct Case {
        const char* name;
        std::string encrypt;  // the trailer's /Encrypt value
        const char16_t* error;
    };
    EncryptValues publicKey;
    publicKey.filter = "Adobe.PubSec";
    publicKey.v = 4;
    publicKey.r = 4;
    EncryptValues noUe = encryption->dictionary();
    noUe.ue.reset();
    const Case cases[] = {
        {"not a dictionary", "null", u"加密PDF不支持"},
        {"public-key handler", test::SerializeEncryptDictionary(publicKey), u"加密PDF不支持（不支持的加密方式）"},
        {"no /UE", test::SerializeEncryptDictionary(noUe), u"加密PDF不支持"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfDocument document;
        EXPECT_FALSE(document.OpenBytes(test::WritePdf({"<< /Type /Catalog >>"}, "/Encrypt " + c.encrypt)));
        EXPECT_EQ(document.Error(), c.error);
        EXPECT_EQ(document.Decryption(), nullptr);
    }
}

}  // namespace
}  // namespace quillet
