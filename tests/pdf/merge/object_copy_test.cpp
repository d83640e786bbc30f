/*
 * Checks how values and the objects they refer to are copied from a parsed document into a
 * MergeUnit: the numbers given, the keys dropped or rewritten, and the bytes written. CopyValue
 * returns the copy of a value, while the objects it reaches are added to the unit and remembered
 * in an ObjectNumberMap, so later calls with the same map reuse them. The unit counts locally from
 * 1; Shifted and Written bring values and objects to the merged file's numbers, which start at 3.
 * Hand-made cases come first, then random graphs compared with a plain recursive copy.
 */
#include "pdf/merge/object_copy.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <random>
#include <string>

#include "pdf/merge/output_objects.h"
#include "pdf/merge/serialize_value.h"
#include "test_pdf.h"

namespace quillet {
namespace {

using test::BuildTestPdf;
using test::TestObject;

// Numbers below are those of the merged file when the copied document is a
// merge's first input: local numbers plus that input's base, 2.
constexpr std::int32_t kFirstBase = 2;

// Everything the unit holds so far, as the merge writes it.
std::string Written(const MergeUnit& unit) {
    // AppendUnit works on a copy, so the unit itself stays as it was. The size announced by
    // ByteCount is checked against the bytes on each use.
    UnitObjects objects = unit.objects;
    OutputObjects output;
    output.AppendUnit(objects);
    std::string all;
    output.AppendTo(all);
    EXPECT_EQ(output.ByteCount(), static_cast<std::int64_t>(all.size()));
    return all;
}

std::string Framed(int number, const std::string& body) { return std::to_string(number) + " 0 obj\n" + body + "\nendobj\n"; }

std::string Text(const PdfObject& value) {
    std::string out;
    SerializeValue(out, value);
    return out;
}

// Adds the base to each reference at any depth and leaves other values alone, so local 1 becomes
// 3. The argument is taken by value, which keeps the caller's copy in local numbers.
PdfObject Shifted(PdfObject value) {
    if (value.kind == PdfObjectKind::Reference) value.refNum += kFirstBase;
    for (PdfObject& item : value.items) item = Shifted(std::move(item));
    for (DictEntry& entry : value.entries) entry.value = Shifted(std::move(entry.value));
    return value;
}

// A copy (in local numbers) as the merge writes it.
std::string OutputText(const PdfObject& copy) { return Text(Shifted(copy)); }

void Open(PdfDocument& document, const std::vector<TestObject>& objects) {
    // A fatal failure here leaves only this helper, not the test that called it.
    ASSERT_TRUE(document.OpenBytes(BuildTestPdf(objects))) << std::string(document.Error().begin(), document.Error().end());
}

// The copy as a plain recursion over PdfObject values: the reference the
// explicit-stack copy must match number for number and byte for byte.
struct RecursiveCopy {
    // Held by reference, so the document has to outlive this struct.
    PdfDocument& document;
    // The element at index i is the object written as number i + 3.
    std::vector<PdfObject> objects;
    // From the number in the source document to the number in the output.
    std::map<std::int32_t, std::int32_t> map;

    PdfObject Value(const PdfObject& value) {
        PdfObject copy;
        copy.kind = value.kind;
        switch (value.kind) {
        case PdfObjectKind::Array:
            for (const PdfObject& item : value.items) copy.items.push_back(Value(item));
            return copy;
        case PdfObjectKind::Dictionary:
        case PdfObjectKind::Stream: {
            std::set<std::string> keys;  // a repeated key: the first entry counts
            for (const DictEntry& e : value.entries) {
                // The key is recorded before the tests below, so once a first /Parent or /Length
                // is dropped, a later one with the same key is dropped as well.
                if (!keys.insert(e.key).second) continue;
                // Skipped before its value is visited: an indirect length therefore takes no
                // number. The entry added after the loop gives the size of the data actually held.
                if (value.kind == PdfObjectKind::Stream && e.key == "Length") continue;
                if (e.key == "Parent" && IsPageTreeNode(e.value)) continue;
                copy.entries.push_back(DictEntry{e.key, Value(e.value)});
            }
            if (value.kind == PdfObjectKind::Stream) {
                copy.streamData = value.streamData;
                copy.entries.push_back(DictEntry{"Length", MakeNumber(static_cast<double>(value.streamData.size()))});
            }
            return copy;
        }
        case PdfObjectKind::Reference:
            // No page is collected here: references to pages, like those to
            // page-tree nodes, are null.
            if (IsPageTreeNode(value) || HasType(document.ResolveObject(value.refNum), "Page")) return MakeNull();
            return MakeReference(Indirect(value.refNum));
        default:
            return value;
        }
    }

    static bool HasType(const PdfObject& object, const char* type) {
        // Only plain dictionaries qualify, so a stream with /Type /Pages is no page-tree node. A
        // /Type that is itself a reference is not followed.
        const PdfObject* value = object.kind == PdfObjectKind::Dictionary ? FindEntry(object, "Type") : nullptr;
        return value && value->kind == PdfObjectKind::Name && value->text == type;
    }
    bool IsPageTreeNode(const PdfObject& value) {
        // Accepts the node itself or a reference to it, since /Parent may hold either.
        return HasType(value.kind == PdfObjectKind::Reference ? document.ResolveObject(value.refNum) : value, "Pages");
    }

    std::int32_t Indirect(std::int32_t number) {
        if (auto it = map.find(number); it != map.end()) return it->second;
        std::size_t i = objects.size();
        objects.emplace_back();
        // The number is recorded before the object's value is visited. A reference back to this
        // object, direct or through others, then finds it in the map and the recursion ends.
        map[number] = static_cast<std::int32_t>(i) + 3;
        PdfObject copy = Value(document.ResolveObject(number));
        // Stored by index only now, because nested calls may have grown the vector and moved its
        // elements.
        objects[i] = std::move(copy);
        return static_cast<std::int32_t>(i) + 3;
    }

    std::string Written() const {
        std::string all;
        for (std::size_t i = 0; i < objects.size(); ++i) all += Framed(static_cast<int>(i) + 3, Text(objects[i]));
        return all;
    }
};

// Copies the value of `root` (an object of the file) as a page would be copied.
struct CopyCase {
    const char* name;
    std::vector<TestObject> objects;
    std::string root;           // the value copied, as PDF text of object 1
    std::string copiedRoot;     // the returned copy
    std::string written;        // every object written, framed
};

TEST(CopyValue, NumbersDepthFirstAndRewritesValues) {
    // In the first case object 2 becomes 3, then its kid 3 becomes 4 and that one's child 5 stays
    // 5; only then does object 4 get 6. The root's own second reference finds 6 in the map.
    // Strings are written in hex, so (D) reads <44>.
    const CopyCase cases[] = {
        {"depth-first order: a reference's dependants come before the next reference",
         {{2, "<< /Name /A /Kids [3 0 R 4 0 R] >>"}, {3, "<< /Name /B /Child 5 0 R >>"}, {4, "(C)"}, {5, "(D)"}},
         "[2 0 R 4 0 R]",
         "[3 0 R 6 0 R]",
         Framed(3, "<</Name /A /Kids [4 0 R 6 0 R] >>") + Framed(4, "<</Name /B /Child 5 0 R >>") +
             Framed(5, "<44>") + Framed(6, "<43>")},
        {"an object that refers to itself, directly and through another, is copied once",
         {{2, "<< /Self 2 0 R /Next 3 0 R >>"}, {3, "[2 0 R 3 0 R]"}},
         "<< /X 2 0 R /Y 2 0 R >>",
         "<</X 3 0 R /Y 3 0 R >>",
         Framed(3, "<</Self 3 0 R /Next 4 0 R >>") + Framed(4, "[3 0 R 4 0 R]")},
        {"a stream's Length is replaced, appended last, and its object is not copied",
         {{2, "<< /Length 3 0 R /Filter /X >>\nstream\nabcde\nendstream"}, {3, "5"}},
         "[2 0 R]",
         "[3 0 R]",
         Framed(3, "<</Filter /X /Length 5 >>\nstream\nabcde\nendstream")},
        {"Length in a plain dictionary is copied like any key",
         {{2, "<< /Length 3 0 R >>"}, {3, "7"}},
         "[2 0 R]",
         "[3 0 R]",
         Framed(3, "<</Length 4 0 R >>") + Framed(4, "7")},
        {"Parent is dropped where a page-tree node is the parent, at any depth, and kept elsewhere",
         {{2, "<< /Parent 9 0 R /Annots [<< /Parent 3 0 R /T (a) >>] >>"},
          {3, "<< /Parent 2 0 R /Length 1 >>\nstream\nx\nendstream"},
          {9, "<< /Type /Pages >>"}},
         "<< /Parent 9 0 R /A 2 0 R /S 3 0 R /D << /Parent << /Type /Pages >> /X 1 >> >>",
         "<</A 3 0 R /S 4 0 R /D <</X 1 >> >>",
         Framed(3, "<</Annots [<</Parent 4 0 R /T <61> >>] >>") +
             Framed(4, "<</Parent 3 0 R /Length 1 >>\nstream\nx\nendstream")},
        {"a key given twice is written once, with the first value, as lookups take it; the second's object is not copied",
         {{2, "(x)"}, {3, "(y)"}, {4, "<< /Type /A /Type /B >>\nstream\nz\nendstream"}},
         "<< /A 2 0 R /B 4 0 R /A 3 0 R >>",
         "<</A 3 0 R /B 4 0 R >>",
         Framed(3, "<78>") + Framed(4, "<</Type /A /Length 1 >>\nstream\nz\nendstream")},
        {"a missing object and a bare reference",
         {{2, "3 0 R"}, {3, "true"}},
         "[77 0 R 2 0 R]",
         "[3 0 R 4 0 R]",
         Framed(3, "null") + Framed(4, "5 0 R") + Framed(5, "true")},
        {"a page that is not collected and a page-tree node are not copied: references to them are null",
         {{2, "<< /Type /Page /Contents 4 0 R >>"}, {3, "<< /Type /Pages /Kids [2 0 R] >>"}, {4, "(c)"}},
         "[2 0 R 3 0 R 4 0 R]",
         "[null null 3 0 R]",
         Framed(3, "<63>")},
        {"generations are ignored and written as 0",
         {{2, "[2 5 R]"}},
         "[2 3 R]",
         "[3 0 R]",
         Framed(3, "[3 0 R]")},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TestObject> objects = c.objects;
        objects.insert(objects.begin(), TestObject{1, c.root});
        PdfDocument document;
        Open(document, objects);
        MergeUnit unit;
        ObjectNumberMap map;
        // The root is copied as a value and gets no number itself, so the first object it refers
        // to is 3 in the output. Generations play no part: the map is keyed by object number
        // alone.
        PdfObject copy = CopyValue(unit, document, document.ResolveObject(1), map);
        EXPECT_EQ(OutputText(copy), c.copiedRoot);
        EXPECT_EQ(Written(unit), c.written);
    }
}

TEST(CopyValue, SharedObjectsOfOneWalkAreWrittenOnce) {
    PdfDocument document;
    Open(document, {{1, "<< /Font 3 0 R /Contents 4 0 R >>"},
                    {2, "<< /Font 3 0 R /Contents 5 0 R >>"},
                    {3, "<< /Type /Font /BaseFont /Helvetica >>"},
                    {4, "(one)"},
                    {5, "(two)"}});
    MergeUnit unit;
    ObjectNumberMap map;
    EXPECT_EQ(OutputText(CopyValue(unit, document, document.ResolveObject(1), map)), "<</Font 3 0 R /Contents 4 0 R >>");
    EXPECT_EQ(OutputText(CopyValue(unit, document, document.ResolveObject(2), map)), "<</Font 3 0 R /Contents 5 0 R >>");
    // Two pages with two references each need only three objects, because the font is found in the
    // map the second time.
    EXPECT_EQ(unit.objects.ReservedCount(), 3);
    // Asking for the font again returns its first number and reserves nothing new.
    EXPECT_EQ(CopyIndirectObject(unit, document, 3, map), 1);  // local numbers start at 1

    // A second walk (another map) shares nothing with the first.
    ObjectNumberMap other;
    // The unit keeps counting although the map is new: the font becomes local 4 and the contents
    // local 5, which are 6 and 7 in the output.
    EXPECT_EQ(OutputText(CopyValue(unit, document, document.ResolveObject(1), other)), "<</Font 6 0 R /Contents 7 0 R >>");
}

// Large stream data move into the output without a copy; the document still
// resolves the object in full afterwards.
TEST(CopyValue, LargeStreamIsWrittenOnceAndStaysResolvable) {
    const std::string data(200000, 'z');
    PdfDocument document;
    Open(document, {{1, "<< /A 3 0 R /B 3 0 R >>"},
                    {2, "<< /C 3 0 R >>"},
                    {3, "<< /Length 200000 /Filter /DCTDecode >>\nstream\n" + data + "\nendstream"}});
    MergeUnit unit;
    ObjectNumberMap map;
    CopyValue(unit, document, document.ResolveObject(1), map);
    CopyValue(unit, document, document.ResolveObject(2), map);
    // Three references on two pages, one object. /Length moves behind /Filter because it is always
    // made anew.
    EXPECT_EQ(Written(unit), Framed(3, "<</Filter /DCTDecode /Length 200000 >>\nstream\n" + data + "\nendstream"));
    EXPECT_LT(unit.objects.TextSize(), 1000u);  // the data are a piece of their own
    // Resolved again after the copy, to show that the document did not give its data away.
    PdfObject again = document.ResolveObject(3);
    EXPECT_EQ(again.kind, PdfObjectKind::Stream);
    EXPECT_EQ(again.streamData, data);
}

// A stream taken as a value (a damaged file's /DR /Font that is a stream)
// stays in the unit after its document is gone: the copy owns its data.
TEST(CopyValue, CopiedStreamValueOutlivesItsDocument) {
    // The unit and the copy are declared outside the block so that both are still there when the
    // document is destroyed at its end.
    MergeUnit unit;
    PdfObject copy;
    {
        PdfDocument document;
        Open(document, {{1, "<< /Font 2 0 R >>"}, {2, "<< /Length 5 >>\nstream\nabcde\nendstream"}});
        ObjectNumberMap map;
        copy = CopyValue(unit, document, document.ResolveObject(2), map);
    }
    // Data still in the file would need the document that is now gone.
    EXPECT_FALSE(copy.streamData.IsInFile());
    EXPECT_EQ(OutputText(copy), "<</Length 5 >>\nstream\nabcde\nendstream");
}

// A long chain of objects each referring to the next: no recursion per link.
TEST(CopyIndirectObject, LongReferenceChainKeepsItsOrder) {
    const int length = 100000;
    std::vector<TestObject> objects;
    objects.reserve(length);
    // The last object refers to number 100001, which does not exist, so the chain ends in a copied
    // null.
    for (int n = 1; n <= length; ++n) objects.push_back({n, "<< /Next " + std::to_string(n + 1) + " 0 R >>"});
    PdfDocument document;
    Open(document, objects);
    MergeUnit unit;
    ObjectNumberMap map;
    EXPECT_EQ(CopyIndirectObject(unit, document, 1, map), 1);
    // One more than the chain is long, for the missing object at its end.
    EXPECT_EQ(unit.objects.ReservedCount(), length + 1);
    std::string all = Written(unit);
    // Framed gives 8 + 16 + 8 = 32 bytes here.
    EXPECT_EQ(all.substr(0, 32), Framed(3, "<</Next 4 0 R >>"));
    // Source object n is written as n + 2, so this is object 50000 with its link to 50001.
    EXPECT_NE(all.find(Framed(50002, "<</Next 50003 0 R >>")), std::string::npos);
    EXPECT_EQ(all.substr(all.size() - Framed(length + 3, "null").size()), Framed(length + 3, "null"));
}

// Random graphs: shared objects, cycles, missing objects, streams, Parent and
// Length keys, pages and page-tree nodes, nested containers; copied twice
// with one map as two pages would be.
std::string RandomValue(std::mt19937& random, int objectCount, int depth) {
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Numbers run up to objectCount + 3, so the last three choices name objects that do not exist.
    auto reference = [&] { return std::to_string(1 + pick(objectCount + 3)) + " 0 R"; };
    // From depth 3 on only references and simple values are made, which bounds the nesting. Above
    // that, two of the seven kinds give a dictionary.
    int kind = depth >= 3 ? pick(4) : pick(7);
    switch (kind) {
    case 0: return reference();
    case 1: return std::to_string(pick(100)) + "." + std::to_string(pick(10));
    case 2: return "/N" + std::to_string(pick(5));
    case 3: return "(s" + std::to_string(pick(9)) + ")";
    case 4: {
        std::string a = "[";
        for (int i = pick(4); i > 0; --i) a += RandomValue(random, objectCount, depth + 1) + " ";
        return a + "]";
    }
    default: {
        // A is listed twice to make repeated keys more frequent. /Type gets its value from the
        // short list below, so that pages and page-tree nodes turn up among the objects.
        static const char* keys[] = {"A", "B", "Parent", "Length", "Kids", "A", "Type"};
        static const char* types[] = {"/Page", "/Pages", "/Font"};
        std::string d = "<<";
        for (int i = pick(5); i > 0; --i) {
            const std::string key = keys[pick(7)];
            d += " /" + key + " " + (key == "Type" ? std::string(types[pick(3)]) : RandomValue(random, objectCount, depth + 1));
        }
        return d + " >>";
    }
    }
}

TEST(CopyIndirectObject, MatchesARecursiveCopyOnRandomGraphs) {
    // The fixed seed lets a failing round be repeated with the same build, and the trace names the
    // round.
    std::mt19937 random(20240601);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int objectCount = 1 + static_cast<int>(random() % 30);
        std::vector<TestObject> objects;
        for (int n = 1; n <= objectCount; ++n) {
            if (random() % 6 == 0) {
                std::string dict = RandomValue(random, objectCount, 2);
                // Stream data need a dictionary before them, so any other value is wrapped in one,
                // such as << /X (s3) >>.
                if (dict.rfind("<<", 0) != 0) dict = "<< /X " + dict + " >>";
                std::string data = "data" + std::to_string(n);
                // Inserted before the closing >>. Half the time the length is a reference to
                // object 2, whatever that holds, and a random /Length may already stand earlier in
                // the dictionary. Both copies read the same bytes, so the comparison holds for
                // such files too.
                dict.insert(dict.size() - 2, " /Length " + (random() % 2 ? std::to_string(data.size()) : "2 0 R") + " ");
                objects.push_back({n, dict + "\nstream\n" + data + "\nendstream"});
            } else {
                objects.push_back({n, RandomValue(random, objectCount, 0)});
            }
        }
        std::string firstPage = RandomValue(random, objectCount, 1), secondPage = RandomValue(random, objectCount, 1);

        // Each copy has its own document, so neither depends on what the other has already
        // resolved in it.
        PdfDocument reference;
        Open(reference, objects);
        RecursiveCopy expected{reference, {}, {}};
        PdfDocument document;
        Open(document, objects);
        MergeUnit unit;
        ObjectNumberMap map;
        for (const std::string& page : {firstPage, secondPage}) {
            PdfObject value;
            // The page text is parsed in a small file of its own, but its references are looked up
            // in the random document, by both copies alike.
            PdfDocument parser;
            ASSERT_TRUE(parser.OpenBytes(BuildTestPdf({{1, page}})));
            value = parser.ResolveObject(1);
            // One unit and one map serve both pages, so the second page must reuse the numbers
            // given for the first and continue after them.
            EXPECT_EQ(OutputText(CopyValue(unit, document, value, map)), Text(expected.Value(value)));
        }
        EXPECT_EQ(Written(unit), expected.Written());
        // Equal counts show that no number was reserved for an object that the recursive copy
        // leaves out, such as a dropped parent or length.
        EXPECT_EQ(unit.objects.ReservedCount(), static_cast<std::int32_t>(expected.objects.size()));
    }
}

}  // namespace
}  // namespace quillet
