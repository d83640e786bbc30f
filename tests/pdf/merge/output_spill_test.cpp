// A large output is set aside in a spill file while the merge runs; the bytes
// written out must be exactly those of an output held wholly in memory.
#include <gtest/gtest.h>

#include "pdf/merge/merged_file.h"
#include "pdf/merge/pdf_merger.h"
#include "platform/files.h"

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
    merger.bookmarks.push_back(Bookmark{u"t", merger.kids.back()});
}

TEST(OutputSpill, SpilledOutputIsByteIdenticalToTheInMemoryOne) {
    std::u16string folder = MakePrivateFolder(TempFolderPath(), u"quillet-spill-");
    ASSERT_FALSE(folder.empty());

    PdfMerger inMemory;
    WriteObjects(inMemory.objects);
    AddPage(inMemory);
    ASSERT_EQ(inMemory.objects.Spilled(), nullptr);
    std::string expected = BuildMergedFile(inMemory);

    PdfMerger spilled;
    spilled.objects.SetSpillFolder(folder);
    WriteObjects(spilled.objects);
    AddPage(spilled);
    ASSERT_NE(spilled.objects.Spilled(), nullptr);
    EXPECT_GT(spilled.objects.Spilled()->Size(), std::int64_t{8} << 20);
    ASSERT_TRUE(WriteMergedFile(spilled, folder + u"out.pdf"));

    std::string written;
    ASSERT_EQ(ReadWholeFile(folder + u"out.pdf", written), ReadStatus::Ok);
    EXPECT_TRUE(written == expected);
    EXPECT_EQ(ListFolder(folder).size(), 1u);  // the spill file has no name and leaves nothing
    RemoveTree(folder);
}

}  // namespace
}  // namespace quillet
