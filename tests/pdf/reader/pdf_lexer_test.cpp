/*
 * Runs the PDF lexer over short texts in memory and checks whether a read succeeds, what it yields
 * and where `pos` stands afterwards. Most tests are tables whose rows each get a fresh lexer, so
 * neither position nor damage counts carry over from row to row. The readers for numbers, strings
 * and names are called directly, and ReadObject is tested on top of them, down into nested arrays
 * and dictionaries. Later tests draw the line between input that is accepted with its loss counted
 * in `damage` and input that fails as a whole, and check that reading ends with the given range.
 */
#include "pdf/reader/pdf_lexer.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace quillet {
namespace {

// A lexer is a view: the text must outlive it.
PdfLexer LexerOver(const std::string& text) { return PdfLexer(text.data(), text.size()); }
// A temporary prefers this overload to the const reference one, so passing one fails to compile
// instead of leaving the lexer with a dangling pointer. The tests therefore hold each text in a
// named variable first.
PdfLexer LexerOver(std::string&&) = delete;

// A run of digits and dots is consumed whole, but the value ends at a second dot: "1.2.3" yields
// 1.2 and moves to 5. An exponent letter is not part of the run, so "1e5" yields 1 and stops at 1.
// A lone dot counts as zero, while a sign needs a digit or a dot after it.
TEST(PdfLexerTest, NumbersReadOnlySignDigitsAndDots) {
    struct Case {
        std::string text;
        bool ok;
        double value;
        std::uint64_t pos;  // position afterwards
    };
    // The last two rows exceed the range of a double, about 1.8e308. They still succeed and
    // consume everything: 1 digit, 320 zeros and ".5" make 323 characters.
    const Case cases[] = {
        {"-3.5", true, -3.5, 4},
        {"  42 ", true, 42.0, 4},
        {"+.5", true, 0.5, 3},
        {"1.2.3", true, 1.2, 5},
        {".", true, 0.0, 1},
        {"-.", true, 0.0, 2},
        {"5.", true, 5.0, 2},
        {"1e5", true, 1.0, 1},
        {"007", true, 7.0, 3},
        {"%c\n 9", true, 9.0, 5},
        {"+", false, 0, 0},
        {"  -x", false, 0, 2},  // the sign is given back, the white space stays consumed
        {"--5", false, 0, 0},
        {"abc", false, 0, 0},
        {"", false, 0, 0},
        {std::string(400, '9'), true, 0.0, 400},  // not finite as a double: 0
        {"1" + std::string(320, '0') + ".5", true, 0.0, 323},
    };
    for (const Case& c : cases) {
        PdfLexer lexer = LexerOver(c.text);
        // No successful row expects -1, so a read that returned true without storing a value would
        // show up.
        double value = -1;
        EXPECT_EQ(lexer.ReadNumber(value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
        EXPECT_EQ(lexer.pos, c.pos) << c.text;
    }
}

// Conversions that follow LC_NUMERIC expect a comma in such locales and could stop at the dot,
// turning 3.25 into 3.
TEST(PdfLexerTest, NumbersIgnoreTheProcessLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The string returned by setlocale may be overwritten by the next call, so the name is copied
    // before the locale changes.
    std::string saved = previous ? previous : "C";
    // A failed setlocale leaves the locale as it was, so skipping here needs no restoring.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    std::string text = "3.25";
    PdfLexer lexer = LexerOver(text);
    double value = 0;
    EXPECT_TRUE(lexer.ReadNumber(value));
    // The locale belongs to the whole process, so it is restored before the value is compared. The
    // check above is an EXPECT, which does not return early, so this line is reached even when
    // reading fails.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(value, 3.25);
}

// A reference takes two numbers and an R. When the look ahead finds something else, the object is
// the first number alone and the position goes back to its end, so both "12 0" and "12 R" stop at
// 2. Keywords and the R need no delimiter behind them: "nullx" stops at 4 and "12 0 Rx" at 6.
TEST(PdfLexerTest, ObjectsOfEveryKind) {
    struct Case {
        std::string text;
        PdfObjectKind kind;
        std::uint64_t pos;
    };
    const Case cases[] = {
        {"12 0 R", PdfObjectKind::Reference, 6},
        {"12 0", PdfObjectKind::Number, 2},
        {"12 R", PdfObjectKind::Number, 2},
        {"12 0 Rx", PdfObjectKind::Reference, 6},
        {"true", PdfObjectKind::Boolean, 4},
        {"false", PdfObjectKind::Boolean, 5},
        {"nullx", PdfObjectKind::Null, 4},
        {"/Name", PdfObjectKind::Name, 5},
        {"(s)", PdfObjectKind::String, 3},
        {"<41>", PdfObjectKind::String, 4},
        {"<< >>", PdfObjectKind::Dictionary, 5},
        {"[ ]", PdfObjectKind::Array, 3},
    };
    for (const Case& c : cases) {
        PdfLexer lexer = LexerOver(c.text);
        PdfObject object;
        ASSERT_TRUE(lexer.ReadObject(object)) << c.text;
        EXPECT_EQ(object.kind, c.kind) << c.text;
        EXPECT_EQ(lexer.pos, c.pos) << c.text;
    }
    // The generation is not zero here, so losing it or swapping it with the object number would be
    // noticed.
    std::string text = "  12 3 R";
    PdfLexer reference = LexerOver(text);
    PdfObject ref;
    ASSERT_TRUE(reference.ReadObject(ref));
    EXPECT_EQ(ref.refNum, 12);
    EXPECT_EQ(ref.refGen, 3);
}

// White space skipped before a failure stays consumed: "  tru" ends at 2 and " ]" at 1.
TEST(PdfLexerTest, FailuresAndWhereTheyLeaveThePosition) {
    struct Case {
        std::string text;
        std::uint64_t pos;  // only checked where the rules fix it
    };
    const Case cases[] = {
        {"  tru", 2},  // a broken keyword falls through to a number that fails
        {" ]", 1},
        {"", 0},
        {"{", 0},
    };
    for (const Case& c : cases) {
        PdfLexer lexer = LexerOver(c.text);
        PdfObject object;
        EXPECT_FALSE(lexer.ReadObject(object)) << c.text;
        EXPECT_EQ(lexer.pos, c.pos) << c.text;
    }
    // These fail inside a container, through a wrong token or the end of the data. Only the result
    // is checked, not the position.
    for (std::string text : {"<< /A ] >>", "<< /A 1", "<< 1 2 >>", "[1 2", "[1 )]", "<< /A"}) {
        PdfLexer lexer = LexerOver(text);
        PdfObject object;
        EXPECT_FALSE(lexer.ReadObject(object)) << text;
    }
}

// After "0 0" the lexer meets 612 instead of an R. It has to give back the second number, or the
// array would end up with fewer than four items.
TEST(PdfLexerTest, ArraysOfNumbersAreNotReferences) {
    std::string text = "[0 0 612 792]";
    PdfLexer lexer = LexerOver(text);
    PdfObject array;
    ASSERT_TRUE(lexer.ReadObject(array));
    ASSERT_EQ(array.items.size(), 4u);
    for (const PdfObject& item : array.items) EXPECT_EQ(item.kind, PdfObjectKind::Number);
    EXPECT_EQ(array.items[3].number, 792.0);

    std::string mixed = "[1 0 R 2 0 R 7]";
    PdfLexer second = LexerOver(mixed);
    // The object still holds four items from the first read. A count of three, not seven, shows
    // that reading replaces the old content.
    ASSERT_TRUE(second.ReadObject(array));
    ASSERT_EQ(array.items.size(), 3u);
    EXPECT_EQ(array.items[1].refNum, 2);
    EXPECT_EQ(array.items[2].number, 7.0);
}

// Unescaped parentheses nest, so "(a(b)c)" keeps its inner pair and "(a)b)" ends at the first
// balanced one. A backslash before a line end removes both, with \r\n taken as one line end;
// without the backslash the line end is kept as it is.
TEST(PdfLexerTest, LiteralStrings) {
    struct Case {
        std::string text;
        std::string bytes;
    };
    // Octal escapes take at most three digits, so "\1012" is the byte 0101, an A, followed by a 2.
    // Larger values keep their low eight bits: 0777 is 0x1FF and becomes 0xFF. Before a character
    // with no escape meaning, as in "\9", only the backslash is dropped. A string that is still
    // open at the end of the data succeeds with what was read.
    const Case cases[] = {
        {"(a(b)c)", "a(b)c"},
        {"(a)b)", "a"},
        {"(a\\\nb)", "ab"},
        {"(a\\\r\nb)", "ab"},
        {"(a\\\rb)", "ab"},
        {"(\\101)", "A"},
        {"(\\1012)", "A2"},
        {"(\\0)", std::string(1, '\0')},
        {"(\\777)", "\xFF"},
        {"(\\9)", "9"},
        {"(\\n\\r\\t\\b\\f)", "\n\r\t\b\f"},
        {"(\\(\\)\\\\)", "()\\"},
        {"(\\)x)", ")x"},
        {"(line\r\nend)", "line\r\nend"},
        {"(open", "open"},
        {"(tail\\", "tail"},
    };
    for (const Case& c : cases) {
        PdfLexer lexer = LexerOver(c.text);
        std::string bytes;
        ASSERT_TRUE(lexer.ReadLiteralString(bytes)) << c.text;
        EXPECT_EQ(bytes, c.bytes) << c.text;
    }
    std::string notString = "x";
    std::string bytes;
    PdfLexer lexer = LexerOver(notString);
    EXPECT_FALSE(lexer.ReadLiteralString(bytes));
}

// A missing last digit counts as 0, so the final A of "<901FA>" becomes 0xA0. White space between
// digits is skipped, but another stray character takes the place of a zero digit: "<g1>" gives
// 0x01, where skipping the g would give 0x10.
TEST(PdfLexerTest, HexStrings) {
    struct Case {
        std::string text;
        std::string bytes;
        std::uint64_t pos;
    };
    const Case cases[] = {
        {"<901FA>", "\x90\x1F\xA0", 7},
        {"<4 1\n42>", "AB", 8},
        {"<g1>", "\x01", 4},
        {"<41", "A", 3},
        {"<>", "", 2},
        {"<", "", 1},
    };
    for (const Case& c : cases) {
        PdfLexer lexer = LexerOver(c.text);
        std::string bytes;
        ASSERT_TRUE(lexer.ReadHexString(bytes)) << c.text;
        EXPECT_EQ(bytes, c.bytes) << c.text;
        EXPECT_EQ(lexer.pos, c.pos) << c.text;
    }
    // Two angle brackets open a dictionary, so the hex string reader must refuse them.
    std::string dict = "<<";
    PdfLexer lexer = LexerOver(dict);
    std::string bytes;
    EXPECT_FALSE(lexer.ReadHexString(bytes));
}

// Escapes such as #20 are not decoded, so a name compares by the bytes written in the file. A
// slash alone is a valid, empty name.
TEST(PdfLexerTest, NamesKeepTheirBytes) {
    struct Case {
        std::string text;
        std::string name;
    };
    // The literals are split after \x0B because a hex escape takes in every hex digit that
    // follows: "\x0Bb" would be the single byte 0xBB.
    const Case cases[] = {{"/A#20B", "A#20B"}, {"/", ""}, {"/A/B", "A"}, {"/Type(x)", "Type"}, {"/a\x0B" "b", "a\x0B" "b"}};
    for (const Case& c : cases) {
        PdfLexer lexer = LexerOver(c.text);
        std::string name;
        ASSERT_TRUE(lexer.ReadName(name)) << c.text;
        EXPECT_EQ(name, c.name) << c.text;
    }
}

// Both /A entries stay in file order and FindEntry returns the first. The comments stand once
// between a value and the next key and once between a key and its value.
TEST(PdfLexerTest, DictionariesKeepDuplicatesAndSkipComments) {
    std::string text = "<< /A 1 %note\n /A 2 /B %c\n [/x] >>";
    PdfLexer lexer = LexerOver(text);
    PdfObject dict;
    ASSERT_TRUE(lexer.ReadObject(dict));
    ASSERT_EQ(dict.entries.size(), 3u);
    EXPECT_EQ(FindEntry(dict, "A")->number, 1.0);
    EXPECT_EQ(dict.entries[1].value.number, 2.0);
    EXPECT_EQ(FindEntry(dict, "B")->kind, PdfObjectKind::Array);
    EXPECT_EQ(lexer.pos, text.size());
}

// The explicit length of 5 keeps the leading NUL, at which a plain literal would end.
TEST(PdfLexerTest, WhitespaceClassAndComments) {
    // 0x0B is not white space, NUL and form feed are.
    std::string text = std::string("\0\f\t 7", 5);
    PdfLexer lexer = LexerOver(text);
    double value = 0;
    EXPECT_TRUE(lexer.ReadNumber(value));
    EXPECT_EQ(value, 7.0);
    std::string vt = "\x0B" "7";
    PdfLexer other = LexerOver(vt);
    EXPECT_FALSE(other.ReadNumber(value));
    std::string comment = "% only a comment";
    PdfLexer tail = LexerOver(comment);
    // No line end closes this comment, so it has to run to the end of the data.
    tail.SkipWhitespace();
    EXPECT_TRUE(tail.AtEnd());
}

TEST(PdfLexerTest, NestingBeyondTheLimitLosesOnlyTheValueThatCrossesIt) {
    // Repeats `open` and `close` the same number of times around `inner`; an empty `close` gives a
    // text whose containers are never closed.
    auto nested = [](int depth, const std::string& open, const std::string& inner, const std::string& close) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += open;
        text += inner;
        for (int i = 0; i < depth; ++i) text += close;
        return text;
    };
    struct Case {
        std::string text;
        bool ok;
        int deepValues;
    };
    // Reaching the limit costs nothing; one level more counts one deep value and the read still
    // succeeds. The mixed row opens two containers per repeat, so half the repeats suffice. At
    // 100000 levels and more, one nested call per level could exhaust the stack. The last two rows
    // fail because the data ends with containers open.
    const Case cases[] = {
        {nested(kMaxNestingDepth, "[", "1", "]"), true, 0},
        {nested(kMaxNestingDepth + 1, "[", "1", "]"), true, 1},
        {nested(kMaxNestingDepth, "<</K ", "1", ">>"), true, 0},
        {nested(kMaxNestingDepth + 1, "<</K ", "1", ">>"), true, 1},
        {nested(kMaxNestingDepth / 2, "[<</K ", "1", ">>]"), true, 0},
        {nested(100000, "[", "(])) <]>", "]"), true, 1},  // strings inside are passed over whole
        {std::string(1000000, '['), false, 0},
        {nested(200000, "<</K ", "", ""), false, 0},
    };
    for (const Case& c : cases) {
        PdfLexer lexer = LexerOver(c.text);
        PdfObject object;
        // The texts run to a million characters, so a failure prints only the start and the
        // length.
        EXPECT_EQ(lexer.ReadObject(object), c.ok) << c.text.substr(0, 20) << " length " << c.text.size();
        if (!c.ok) continue;
        EXPECT_EQ(lexer.pos, c.text.size());
        EXPECT_EQ(lexer.damage.deepValues, c.deepValues);
    }
    // A deep value left open ends where its object ends, and so do the
    // arrays around it.
    for (std::string end : {"endobj", "12 0 obj"}) {
        const std::string open = nested(300, "[", "", "") + " 1 2 (x) " + end + " ]]";
        PdfLexer lexer = LexerOver(open);
        PdfObject object;
        ASSERT_TRUE(lexer.ReadObject(object)) << end;
        // The marker is left unread. For "12 0 obj" this means giving back the 12, which is the
        // number of the next object and not an array item.
        EXPECT_EQ(lexer.pos, open.find(end)) << end;
        EXPECT_EQ(lexer.damage.deepValues, 1) << end;
        // The arrays within the limit count as closed containers, one each. The levels below them
        // count together as the one deep value.
        EXPECT_EQ(lexer.damage.closedContainers, kMaxNestingDepth) << end;
    }
    // A page with one hugely nested entry keeps its other entries.
    const std::string page = "<< /Type /Page /Deep " + nested(100000, "[", "0", "]") + " /Rotate 90 >>";
    PdfLexer lexer = LexerOver(page);
    PdfObject dict;
    ASSERT_TRUE(lexer.ReadObject(dict));
    ASSERT_EQ(dict.entries.size(), 3u);
    EXPECT_EQ(FindEntry(dict, "Rotate")->number, 90.0);
    const PdfObject* deep = FindEntry(dict, "Deep");
    // The dictionary itself takes up the first level, so one array fewer than the limit is kept.
    // The value beyond these is replaced by Null.
    for (int depth = 1; depth < kMaxNestingDepth; ++depth) {
        ASSERT_EQ(deep->kind, PdfObjectKind::Array) << depth;
        deep = &deep->items.at(0);
    }
    EXPECT_EQ(deep->kind, PdfObjectKind::Null);
}

// Damage that real files carry: each case is read as other readers read it.
TEST(PdfLexerTest, DamagedDictionariesAndArrays) {
    struct Case {
        std::string name;
        std::string text;
        std::size_t entries;  // of the dictionary, or items of the array
        std::int64_t droppedKeys;
        std::int64_t closed;
    };
    // The counts are independent. In "/Rotate endobj" the key is dropped and the dictionary
    // closed, one each, with /Type kept. "[[1 [2 endobj" closes three arrays, while the outermost
    // holds a single item. In "[1 0 R 2 0 R\n3 0 obj" the 3 starts the next header and adds no
    // item.
    const Case cases[] = {
        // Trailers written with a key and no value.
        {"key without a value", "<< /Size 7 /Root 1 0 R /Something >>", 2, 1, 0},
        {"key without a value, no space", "<</Size 7/Something>>", 1, 1, 0},
        // Objects whose end was lost: the next object or endobj ends them.
        {"dictionary open before endobj", "<< /Type /Page /Rotate 90\nendobj", 2, 0, 1},
        {"dictionary open before the next object", "<< /Type /Page\n12 0 obj << >>", 1, 0, 1},
        {"key without a value before endobj", "<< /Type /Page /Rotate endobj", 1, 1, 1},
        {"array open before endobj", "[0 0 612 792 endobj", 4, 0, 1},
        {"array open before the next object", "[1 0 R 2 0 R\n3 0 obj", 2, 0, 1},
        {"nested arrays open before endobj", "[[1 [2 endobj", 1, 0, 3},
    };
    for (const Case& c : cases) {
        PdfLexer lexer = LexerOver(c.text);
        PdfObject object;
        ASSERT_TRUE(lexer.ReadObject(object)) << c.name;
        EXPECT_EQ(object.kind == PdfObjectKind::Array ? object.items.size() : object.entries.size(), c.entries)
            << c.name;
        EXPECT_EQ(lexer.damage.droppedKeys, c.droppedKeys) << c.name;
        EXPECT_EQ(lexer.damage.closedContainers, c.closed) << c.name;
    }
    // What is not such damage still fails as a whole.
    for (std::string text : {"<< /A ] >>", "<< /A 1 2 >>", "<< /A 1", "[1 2", "[1 0 obk]", "<< (k) 1 >>"}) {
        PdfLexer lexer = LexerOver(text);
        PdfObject object;
        // Running out of data is not treated like meeting endobj or an object header, and "1 0
        // obk" only resembles such a header.
        EXPECT_FALSE(lexer.ReadObject(object)) << text;
    }
}

TEST(PdfLexerTest, NeverReadsPastTheRange) {
    // The range ends before the closing bytes that follow in memory.
    std::string text = "(abc) <41> /N 12 0 R";
    // Cuts the text after every byte, so the range also ends inside a string, a name and a
    // reference.
    for (std::uint64_t size = 0; size <= text.size(); ++size) {
        PdfLexer lexer(text.data(), size);
        PdfObject object;
        // Reads on until a read fails, at the latest when the range is used up.
        while (lexer.ReadObject(object)) {
        }
        EXPECT_LE(lexer.pos, size);
    }
    PdfLexer partial(text.data(), 3);  // "(ab"
    std::string bytes;
    ASSERT_TRUE(partial.ReadLiteralString(bytes));
    // The c and the closing parenthesis follow directly in memory; a result of "ab" shows that
    // neither was read.
    EXPECT_EQ(bytes, "ab");
}

}  // namespace
}  // namespace quillet
