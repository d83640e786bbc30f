// A large output is set aside in a spill file while the merge runs; the bytes
// written out must be exactly those of an output held wholly in memory.
#include <gtest/gtest.h>

#include "pdf/merge/merged_file.h"
#include "pdf/merge/pdf_merger.h"
#include "platform/files.h"
#include "platform/utf.h"

namespace quillet {
namespace {

// Objects of many sizes: small ones gathered into buffers, large stream data
// kept as segments of their own.
void WriteObjects(OutputObjects& objects) {
    for (int i = 0; i < 400; ++i) {
        objects.ReserveNumber();
        objects.BeginObject();
        std::string body(static_cast<std::size_t>(i % 7 == 0 ? 150000 + i : 30 + i), static_cast<char>('a' + i % 26));
        if (i % 2 == 0)
            objects.Append(std::move(body));
        else
            objects.Append(std::string_view(body));
        objects.EndObject();
    }
}

void AddPage(PdfMerger& merger) {
    merger.kids.push_back(merger.objects.ReservedCount() + OutputObjects::kFirstNumber - 1);
    merger.bookmarks.push_back(Bookmark{u"t", merger.kids.back(), {}});
}

TEST(OutputSpill, SpilledOutputIsByteIdenticalToTheInMemoryOne) {
    std::u16string folder = MakePrivateFolder(TempFolderPath(), u"quillet-spill-");
    ASSERT_FALSE(folder.empty());

    PdfMerger inMemory;
    WriteObjects(inMemory.objects);
    AddPage(inMemory);
    ASSERT_EQ(inMemory.objects.SpilledBytes(), 0);
    std::string expected = BuildMergedFile(inMemory);

    {
        PdfMerger spilled;
        spilled.objects.SetSpillFolder(folder);
        WriteObjects(spilled.objects);
        AddPage(spilled);
        EXPECT_GT(spilled.objects.SpilledBytes(), std::int64_t{8} << 20);
        ASSERT_TRUE(WriteMergedFile(spilled, folder + u"out.pdf"));
#ifndef _WIN32
        EXPECT_EQ(ListFolder(folder).size(), 1u);  // the spill file has no name
#endif
    }

    std::string written;
    ASSERT_EQ(ReadWholeFile(folder + u"out.pdf", written), ReadStatus::Ok);
    EXPECT_TRUE(written == expected);
    EXPECT_EQ(ListFolder(folder).size(), 1u);  // the spill file leaves nothing
    RemoveTree(folder);
}

// Data taken from input files stay there until the output is written; past
// the limit of files kept open, ranges are copied at once (into the spill
// file, or into memory without one). The bytes are the same in every case.
TEST(OutputSpill, RangesOfInputFilesWhateverHowManyFilesStayOpen) {
    std::u16string folder = MakePrivateFolder(TempFolderPath(), u"quillet-ranges-");
    ASSERT_FALSE(folder.empty());
    const std::size_t count = OutputObjects().MaxOpenFiles() + 20;
    std::vector<std::shared_ptr<const InputFile>> files;
    std::string expectedData;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string bytes = "skip" + std::string(100 + i, static_cast<char>('A' + i % 26)) + "tail";
        const std::u16string path = folder + u"in" + PathFromNative(std::to_string(i));
        ASSERT_TRUE(WriteNewFile(path, bytes));
        files.push_back(std::make_shared<const InputFile>(InputFile::Open(path)));
        ASSERT_TRUE(files.back()->IsOpen());
        expectedData += bytes.substr(4, 100 + i);
    }
    auto write = [&](OutputObjects& objects) {
        objects.ReserveNumber();
        objects.BeginObject();
        for (std::size_t i = 0; i < count; ++i) {
            objects.AppendFileRange(files[i], 4, 100 + i);
            if (i % 3 == 0) objects.Append(std::string_view("|"));
        }
        objects.EndObject();
    };
    std::string expectedBody;
    for (std::size_t i = 0, at = 0; i < count; ++i) {
        expectedBody += expectedData.substr(at, 100 + i);
        at += 100 + i;
        if (i % 3 == 0) expectedBody += "|";
    }
    const std::string expected = "3 0 obj\n" + expectedBody + "\nendobj\n";

    for (bool spill : {false, true}) {
        SCOPED_TRACE(spill ? "with a spill file" : "in memory");
        PdfMerger merger;
        if (spill) merger.objects.SetSpillFolder(folder);
        write(merger.objects);
        EXPECT_FALSE(merger.objects.Failed());
        EXPECT_EQ(merger.objects.SpilledBytes() > 0, spill);
        std::string all;
        ASSERT_TRUE(merger.objects.AppendTo(all));
        EXPECT_TRUE(all == expected);
        AddPage(merger);
        const std::u16string out = folder + (spill ? u"spilled.pdf" : u"memory.pdf");
        ASSERT_TRUE(WriteMergedFile(merger, out));
        std::string written;
        ASSERT_EQ(ReadWholeFile(out, written), ReadStatus::Ok);
        EXPECT_TRUE(written == BuildMergedFile(merger));
    }
    RemoveTree(folder);
}

// A unit's own data beyond a few MiB (an encrypted input's, decrypted) wait
// in the unit's scratch file instead of memory, and reach the output as the
// same bytes.
TEST(OutputSpill, AUnitsHeldDataWaitInItsScratchFile) {
    std::u16string folder = MakePrivateFolder(TempFolderPath(), u"quillet-spill-");
    ASSERT_FALSE(folder.empty());
    auto unitWithData = [](const std::u16string& spillFolder) {
        UnitObjects unit;
        unit.SetSpillFolder(spillFolder);
        for (int i = 0; i < 6; ++i) {
            unit.ReserveNumber();
            unit.BeginObject();
            unit.Text().append("<< /Length 3000000 >>\nstream\n");
            unit.AppendData(std::string(3000000, static_cast<char>('a' + i)));
            unit.Text().append("\nendstream");
            unit.EndObject();
        }
        return unit;
    };
    UnitObjects inMemory = unitWithData({});
    UnitObjects spilled = unitWithData(folder);
    EXPECT_GE(inMemory.HeldBytes(), std::size_t{18000000});
    EXPECT_LT(spilled.HeldBytes(), UnitObjects::kHeldDataBytes + (std::size_t{1} << 20));

    std::string expected, written;
    OutputObjects a, b;
    a.AppendUnit(inMemory);
    b.SetSpillFolder(folder);
    b.AppendUnit(spilled);
    ASSERT_TRUE(a.AppendTo(expected));
    ASSERT_TRUE(b.AppendTo(written));
    EXPECT_FALSE(b.Failed());
    EXPECT_TRUE(written == expected);
    RemoveTree(folder);
}

}  // namespace
}  // namespace quillet
