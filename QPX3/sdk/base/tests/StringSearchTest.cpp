// Comparison, natural order, searching, reading numbers and formatting.
#include "SdkTestUtil.h"

#include "sdk/base/strings/fstring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <string>
#include <vector>

using namespace Ostrel;
using namespace sdktest;

namespace {

// Comparison results may have other sizes than 1, so the table below fixes just their direction.
int sign(int32 v)
{
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// Every row runs with both texts in 8 bits, with only the own text wide, and with only the other
// one wide; all three must agree. The pair of wide texts is covered after the loop.
TEST(Compare, CompareAtTable)
{
    struct Case {
        const char* own;
        // The index moves the start in the own text only; the other text is read from its
        // beginning.
        uint32 index;
        const char* other;
        // At most n characters count, and -1 sets no limit. From index 1 "abcd" reads "bcd":
        // against "bc" with n = 2 it is equal, with -1 the remaining 'd' makes it greater.
        int32 n;
        CompareMode mode;
        int expectedSign;
    } const kCases[] = {
        {"abc", 0, "xyz", 0, caseSensitive, 0},  // n = 0
        {"abc", 0, "", -1, caseSensitive, 1},
        {"", 0, "", -1, caseSensitive, 0},
        {"", 0, "a", -1, caseSensitive, -1},
        {"abc", 3, "a", -1, caseSensitive, -1},  // index at the end
        {"abc", 0, "abc", -1, caseSensitive, 0},
        {"abcd", 1, "bc", 2, caseSensitive, 0},
        {"abcd", 1, "bc", -1, caseSensitive, 1},
        {"ABC", 0, "abc", -1, caseSensitive, -1},
        {"ABC", 0, "abc", -1, caseInsensitive, 0},
        {"ab", 0, "abc", -1, caseSensitive, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.own << " @" << c.index << " vs " << c.other << " n" << c.n);
        EXPECT_EQ(c.expectedSign, sign(ConstString(c.own).compareAt(c.index, ConstString(c.other), c.n, c.mode)));
        // The same in 16 bits, and across widths.
        String own(c.own), other(c.other);
        own.toWideString();
        EXPECT_EQ(c.expectedSign, sign(own.compareAt(c.index, ConstString(c.other), c.n, c.mode)));
        other.toWideString();
        EXPECT_EQ(c.expectedSign, sign(ConstString(c.own).compareAt(c.index, other, c.n, c.mode)));
    }
    // 16-bit case-insensitive results are -1, 0 or 1.
    String a(W(u"\u00C4B")), b(W(u"\u00E4a"));
    EXPECT_EQ(1, a.compareAt(0, b, -1, caseInsensitive));
    EXPECT_EQ(0, a.compareAt(0, W(u"\u00E4B").p(), -1, caseInsensitive));
}

TEST(Compare, NaturalOrder)
{
    std::vector<std::string> names = {"a10", "a2", "a01", "a1", "b", "A1", "a", "x 9", "x 10"};
    // Runs of digits compare by value, which puts "a2" before "a10"; a plain character order would
    // do the reverse. "a1" and "a01" have the same value, and the one with the leading zero comes
    // later.
    std::sort(names.begin(), names.end(), [](const std::string& l, const std::string& r) {
        return ConstString::strnatcmp8(l.c_str(), r.c_str(), true) < 0;
    });
    EXPECT_EQ((std::vector<std::string>{"A1", "a", "a1", "a01", "a2", "a10", "b", "x 9", "x 10"}), names);
    EXPECT_EQ(0, ConstString::strnatcmp8("A1", "a1", false));
    EXPECT_NE(0, ConstString::strnatcmp8("A1", "a1", true));
    // A null pointer is accepted and sorts before text, and two of them are equal.
    EXPECT_EQ(0, ConstString::strnatcmp8(nullptr, nullptr));
    EXPECT_EQ(-1, ConstString::strnatcmp8(nullptr, "a"));
    EXPECT_EQ(1, ConstString::strnatcmp8("a", nullptr));
    EXPECT_GT(ConstString::strnatcmp16(W(u"Take 10"), W(u"Take 9")), 0);
    // Units above 255 are no digits: compared as characters.
    EXPECT_EQ(0x661 - '2', ConstString::strnatcmp16(W(u"\u0661"), W(u"2")));
    EXPECT_EQ(0, ConstString::strnatcmp16(W(u"Hall A1"), W(u"hall a1"), false));

    EXPECT_EQ(1, ConstString("a").naturalCompare(ConstString("")));
    EXPECT_EQ(0, ConstString("").naturalCompare(ConstString("")));
    EXPECT_EQ(-1, ConstString("").naturalCompare(ConstString("a")));
    EXPECT_LT(ConstString("a2").naturalCompare(W(u"a10").p()), 0);
}

TEST(Compare, CaseInsensitivePrefixAndFirstDifference)
{
    // 11 is the full length of both texts. In the next check the limit of 2 ends the comparison
    // before 'c' meets 'd'.
    EXPECT_EQ(0, ConstString::strnicmp16(W(u"REVERB hall"), W(u"reverb HALL"), 11));
    EXPECT_EQ(0, ConstString::strnicmp16(W(u"abc"), W(u"abd"), 2));
    EXPECT_EQ(-1, ConstString::strnicmp16(W(u"abc"), W(u"abd"), 3));
    EXPECT_EQ(0, ConstString::strnicmp16(W(u"x"), W(u"y"), 0));

    EXPECT_EQ(2, ConstString("abc").getFirstDifferent(ConstString("abd")));
    // When one text is the beginning of the other, the result is the length of the shorter one,
    // here 2. -1 is kept for equal texts.
    EXPECT_EQ(2, ConstString("ab").getFirstDifferent(ConstString("abc")));
    EXPECT_EQ(-1, ConstString("abc").getFirstDifferent(ConstString("abc")));
    EXPECT_EQ(-1, ConstString("ABC").getFirstDifferent(W(u"abc").p(), caseInsensitive));
    EXPECT_EQ(0, ConstString("ABC").getFirstDifferent(ConstString("abc")));
}

TEST(Search, StringsForwardAndBackward)
{
    struct Case {
        const char* text;
        bool forward;
        // Starts outside the text are brought into range. Forward, -5 searches from 0; backward,
        // -1 and 99 both search from the end.
        int32 start;
        const char* what;
        // n shortens the searched text, not the searched range: "abx" with 2 looks for "ab".
        int32 n;
        // Backward searches limit where a match begins, not where it ends. From start 2 "ab" is
        // found at 2 although it reaches to 3; from start 1 the result is 0.
        int32 found;
    } const kCases[] = {
        {"abab", false, -1, "b", -1, 3},
        {"abab", true, 1, "ab", -1, 2},
        {"abab", true, -5, "ab", -1, 0},
        {"abab", true, 3, "ab", -1, -1},
        {"abab", true, 0, "abx", 2, 0},   // the first n characters only
        {"abab", true, 0, "", -1, -1},
        {"abab", true, 0, "abab!", -1, -1},
        {"abab", false, 2, "ab", -1, 2},
        {"abab", false, 1, "ab", -1, 0},
        {"abab", false, 99, "ab", -1, 2},
        {"", true, 0, "a", -1, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.text << (c.forward ? " next " : " prev ") << c.start << " " << c.what);
        ConstString text(c.text);
        ConstString what(c.what);
        EXPECT_EQ(c.found, c.forward ? text.findNext(c.start, what, c.n) : text.findPrev(c.start, what, c.n));
        String wide(c.text);
        wide.toWideString();
        EXPECT_EQ(c.found, c.forward ? wide.findNext(c.start, what, c.n) : wide.findPrev(c.start, what, c.n));
    }
    // The match covers 'r' at 4 up to 'R' at 7. In the case-sensitive search below, "rb r" fails
    // on that last letter.
    EXPECT_EQ(4, ConstString("Reverb REVERB").findNext(1, ConstString("rb R"), -1, caseInsensitive));
    EXPECT_EQ(-1, ConstString("Reverb REVERB").findNext(1, ConstString("rb r"), -1, caseSensitive));
}

TEST(Search, CharactersAndCounts)
{
    // The commas stand at 1 and 3, which the starts below are chosen around.
    ConstString text("a,b,c");
    EXPECT_EQ(1, text.findNext(0, ','));
    EXPECT_EQ(3, text.findNext(2, ','));
    EXPECT_EQ(-1, text.findNext(4, ','));
    EXPECT_EQ(3, text.findPrev(-1, ','));
    EXPECT_EQ(1, text.findPrev(2, ','));
    EXPECT_EQ(3, text.findPrev(40, ','));
    EXPECT_EQ(2, text.countOccurences(',', 0));
    // Counting begins at index 2, so the comma at 1 is left out.
    EXPECT_EQ(1, text.countOccurences(',', 2));
    EXPECT_EQ(3, ConstString("aAa").countOccurences('A', 0, caseInsensitive));
    EXPECT_EQ(2, text.findNext(0, char16('b')));

    W wide(u"x\u00E9y\u00E9");
    ConstString w(wide.p());
    EXPECT_EQ(1, w.findNext(0, char8(0x8E)));  // é in the system code page
    EXPECT_EQ(3, w.findPrev(-1, char16(0xE9)));
    EXPECT_EQ(2, w.countOccurences(char16(0xE9), 0));
    ConstString narrow("x\x8Ey");
    // The 16-bit character is converted to the code page of the narrow text before the search, and
    // 0xE9 becomes 0x8E.
    EXPECT_EQ(1, narrow.findNext(0, char16(0xE9)));
    EXPECT_EQ(1, narrow.findNext(0, char8(0x8E)));
    EXPECT_EQ(-1, narrow.findNext(0, char16(0x3042)));
    // A character that the text's width cannot hold counts as -1, not 0, so a caller must not add
    // the result up unchecked.
    EXPECT_EQ(-1, narrow.countOccurences(char16(0x3042), 0));
    EXPECT_EQ(1, ConstString("xEy").findNext(0, 'e', caseInsensitive));
}

TEST(Search, TrailingNumbersDigitsAndCharacterTests)
{
    struct Case {
        const char* text;
        // Width 0 accepts a run of any length. Otherwise the run must fit the width: "123" is
        // refused for 2 and accepted for 3. The digits have to end the text, so "x12a" gives -1.
        uint32 width;
        int32 index;
    } const kCases[] = {
        {"x123", 0, 1}, {"x123", 2, -1}, {"x123", 3, 1}, {"x12a", 0, -1}, {"42", 0, 0}, {"", 0, -1},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(c.index, ConstString(c.text).getTrailingNumberIndex(c.width)) << c.text << " " << c.width;

    ConstString t("a1");
    EXPECT_TRUE(t.isDigit(1));
    EXPECT_FALSE(t.isDigit(0));
    EXPECT_FALSE(t.isDigit(2));
    EXPECT_TRUE(t.testChar8(0, 'a'));
    // Index 2 is the length of "a1". It reads as the terminating 0, so testing for 0 there
    // succeeds and testing for a letter fails.
    EXPECT_TRUE(t.testChar8(2, 0));
    EXPECT_FALSE(t.testChar8(2, 'a'));
    EXPECT_TRUE(t.testChar16(1, char16('1')));
    EXPECT_FALSE(ConstString("\x8E").testChar16(0, char16(0x3042)));
    EXPECT_TRUE(ConstString("\x8E").testChar16(0, char16(0xE9)));
    EXPECT_TRUE(ConstString(W(u"\u00E9").p()).testChar8(0, char8(0x8E)));
}

TEST(CharacterClasses, SixteenBitSpacesAreAFixedSet)
{
    EXPECT_TRUE(ConstString::isCharSpace('\t'));
    EXPECT_TRUE(ConstString::isCharSpace('\n'));
    // The tab is a space in 8 bits but not in 16. trim does remove a leading tab from 16-bit text,
    // so this function cannot stand in for the class that trim uses.
    EXPECT_FALSE(ConstString::isCharSpace(char16('\t')));
    for (char16_t c : {u' ', u'\u00A0', u'\u2002', u'\u200B', u'\u202F', u'\u205F', u'\u3000'})
        EXPECT_TRUE(ConstString::isCharSpace(char16(c))) << int(c);
    // Unicode classes U+2001 as a space, yet the fixed set leaves it out; U+200B, which Unicode
    // does not class as white space, is in it.
    EXPECT_FALSE(ConstString::isCharSpace(char16(0x2001)));
    EXPECT_TRUE(ConstString::isCharAlpha(char16(0x00E9)));
    EXPECT_TRUE(ConstString::isCharAlpha(char16(0x65E5)));
    EXPECT_FALSE(ConstString::isCharAlpha(char16('3')));
    EXPECT_TRUE(ConstString::isCharAlphaNum(char16('3')));
    EXPECT_FALSE(ConstString::isCharDigit(char16(0x0661)));
    // Where char is signed, bytes of the upper half arrive as negative values, for which the C
    // character functions are undefined (EOF apart). Here they are neither digits nor letters,
    // although the 16-bit 0xE9 is a letter.
    EXPECT_FALSE(ConstString::isCharDigit(char8(-3)));
    EXPECT_FALSE(ConstString::isCharAlpha(char8(0xE9)));
}

TEST(ReadNumbers, ScanToEndAndOffsets)
{
    struct Case {
        const char* text;
        uint32 offset;
        // Without scanToEnd the number must begin at the offset, with leading spaces allowed; with
        // it, other text is skipped first. So "v=42" from 0 gives 42 only when scanning on, and
        // from 2 in either mode.
        bool scanToEnd;
        bool ok;
        int64 value;
    } const kCases[] = {
        {"v=42", 0, false, false, 0}, {"v=42", 0, true, true, 42}, {"v=42", 2, false, true, 42},
        {"  -7x", 0, false, true, -7}, {"abc", 0, true, false, 0},  {"12", 2, true, false, 0},
        {"", 0, true, false, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "' @" << c.offset);
        // 99 marks an untouched variable: a failed scan must not write to it.
        int64 value = 99;
        EXPECT_EQ(c.ok, ConstString(c.text).scanInt64(value, c.offset, c.scanToEnd));
        EXPECT_EQ(c.ok ? c.value : 99, value);
        String wide(c.text);
        wide.toWideString();
        // The mark is set again, or the value left by the 8-bit pass could hide a 16-bit scan that
        // wrote nothing.
        value = 99;
        EXPECT_EQ(c.ok, wide.scanInt64(value, c.offset, c.scanToEnd));
        EXPECT_EQ(c.ok ? c.value : 99, value);
    }
    int32 v32 = 0;
    // 4294967297 is 2^32 + 1, so 1 remains. Overflow is cut off and still reported as success.
    EXPECT_TRUE(ConstString("4294967297").scanInt32(v32));  // the low 32 bits
    EXPECT_EQ(1, v32);
    uint32 u32 = 0;
    EXPECT_TRUE(ConstString("id 4294967298").scanUInt32(u32));
    EXPECT_EQ(2u, u32);
    uint8 hex = 0;
    // Offset 1 skips the '#'. 0x1FF is then cut to its low 8 bits, 0xFF.
    EXPECT_TRUE(ConstString("#1ff").scanHex(hex, 1, false));
    EXPECT_EQ(0xFF, hex);
    EXPECT_TRUE(ConstString::scanHex_8("0x7A", hex, false));
    EXPECT_EQ(0x7A, hex);
    uint64 big = 0;
    EXPECT_TRUE(ConstString::scanUInt64_16(W(u"n=18446744073709551615"), big));
    EXPECT_EQ(~uint64(0), big);
    int64 s64 = 0;
    EXPECT_FALSE(ConstString::scanInt64_8("x", s64, false));
    EXPECT_TRUE(ConstString::scanInt64(W(u"\u65E5 -3"), s64));
    EXPECT_EQ(-3, s64);
}

TEST(ReadNumbers, FloatsTakeACommaAsThePoint)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    } const kCases[] = {
        {"1,5", true, 1.5}, {"-0.25 dB", true, -0.25}, {"gain 3,75", true, 3.75}, {"none", false, 0},
        {"1,5,7", true, 1.5},
    };
    for (const Case& c : kCases) {
        // -1 marks an untouched variable, as a failed scan must leave it alone.
        double value = -1;
        EXPECT_EQ(c.ok, ConstString(c.text).scanFloat(value)) << c.text;
        if (c.ok)
            EXPECT_DOUBLE_EQ(c.value, value) << c.text;
        else
            EXPECT_EQ(-1, value);
    }
    // The host's locale does not change how numbers read or print.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied because later setlocale calls may overwrite the string that the first one
    // returned.
    std::string saved = previous ? previous : "C";
    // Both locales write a decimal comma. If neither is installed, the checks inside are skipped
    // and the test still passes.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
        double value = 0;
        EXPECT_TRUE(ConstString("2.5").scanFloat(value));
        EXPECT_DOUBLE_EQ(2.5, value);
        String s;
        EXPECT_STREQ("2.5", s.printFloat(2.5).text8());
    }
    // The locale belongs to the whole process, so leaving it changed would reach the tests that
    // run afterwards.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Formatting, EightAndSixteenBitPrintf)
{
    String s;
    s.printf("%s-%03d", "take", 7);
    EXPECT_STREQ("take-007", s.text8());
    EXPECT_FALSE(s.isWideString());
    std::string longText(5000, 'x');
    s.printf("%s", longText.c_str());
    // Longer output is cut to 4095 characters without an error.
    EXPECT_EQ(4095, s.length());

    W name(u"Hall \u00C5");
    // 2.25 lies exactly halfway and is expected as the even 2.2. %5s pads "ab" on the left with
    // three spaces, %-4s pads "c" on the right with three.
    s.printf(W(u"%s: %d dB, %.1f%%, %c, %5s|%-4s|, %x, %lld, %S"), name.p(), -3, 2.25, 0x3042, W(u"ab").p(),
             W(u"c").p(), 255u, -9000000000LL, W(u"wide").p());
    EXPECT_TRUE(s.isWideString());
    EXPECT_EQ(u"Hall \u00C5: -3 dB, 2.2%, \u3042,    ab|c   |, ff, -9000000000, wide", U(s.text16()));
    // The precision cuts "abcdef" to "ab", and the star takes its width, 4, from the arguments
    // before the number 7. The cast gives the null argument a pointer type, which a variadic call
    // needs.
    s.printf(W(u"%.2s|%*d|%s"), W(u"abcdef").p(), 4, 7, static_cast<const char16*>(nullptr));
    EXPECT_EQ(u"ab|   7|(null)", U(s.text16()));
}

TEST(Formatting, WideFormatterCutsAndRefuses)
{
    char16 out[6];
    // Success is reported as 0, not as the number of characters written.
    EXPECT_EQ(0, sprintf16(out, W(u"%d"), 12));
    EXPECT_EQ(u"12", U(out));
    // vsnwprintf takes a va_list, so this wrapper turns a variable argument list into one and ends
    // it before returning.
    auto format = [](char16* buffer, int32 size, const char16* f, ...) {
        va_list args;
        va_start(args, f);
        int32 r = String::vsnwprintf(buffer, size, f, args);
        va_end(args);
        return r;
    };
    // Six units hold five characters and the terminator. Cutting the text is not an error, so the
    // result stays 0.
    EXPECT_EQ(0, format(out, 6, W(u"%s"), W(u"abcdefgh").p()));
    EXPECT_EQ(u"abcde", U(out));
    int written = 0;
    EXPECT_EQ(1, format(out, 6, W(u"%n"), &written));  // writing through an argument is refused
    // A lone percent sign, and in the next check an unknown conversion, make the call fail with 1.
    EXPECT_EQ(1, format(out, 6, W(u"%"), 0));
    EXPECT_EQ(1, format(out, 6, W(u"%y"), 0));
    EXPECT_EQ(1, format(nullptr, 6, W(u"x")));
}

TEST(Formatting, NumbersInTheStringsWidth)
{
    struct Case {
        // Zeros at the end are dropped, but one digit stays behind the point, so 3 prints as
        // "3.0". 1e-7 is too small for the digits printed and gives "0.0".
        double value;
        const char* text;
    } const kCases[] = {
        {2.5, "2.5"}, {3.0, "3.0"}, {-0.125, "-0.125"}, {100.0, "100.0"}, {1e-7, "0.0"}, {0.1, "0.1"},
    };
    for (const Case& c : kCases) {
        // An empty 8-bit literal makes a narrow string, while the default one below is wide.
        // Printing keeps the width that it finds.
        String s("");
        EXPECT_STREQ(c.text, s.printFloat(c.value).text8());
        String w;
        w.printFloat(c.value);
        EXPECT_TRUE(w.isWideString());
    }
    String n("");
    // The smallest int64 has no positive counterpart, so code that negates the value before
    // printing its digits would overflow here.
    EXPECT_STREQ("-9223372036854775808", n.printInt64(INT64_MIN).text8());
    String wn;
    EXPECT_EQ(u"42", U(wn.printInt64(42).text16()));
}

TEST(Formatting, IncrementTrailingNumber)
{
    struct Case {
        const char* text;
        // The width pads the new number with zeros: 7 becomes "008" for 3. Width 0 adds none, and
        // "x99" may grow to "x100".
        uint32 width;
        // The separator is put in only when a number is added to text that has none. 0 means no
        // separator, and empty text gets none either.
        char16 separator;
        // The result is not lower than this number: 1 would become 2, but a minimum of 5 makes it
        // 5.
        uint32 minNumber;
        const char* result;
    } const kCases[] = {
        {"Take", 0, ' ', 1, "Take 1"},   {"Take 1", 0, ' ', 1, "Take 2"},  {"Take 09", 2, ' ', 1, "Take 10"},
        {"Take_7", 3, '_', 1, "Take_008"}, {"Take", 0, 0, 1, "Take1"},      {"Take 1", 0, ' ', 5, "Take 5"},
        {"", 2, '_', 1, "01"},            {"x99", 0, 0, 1, "x100"},
    };
    for (const Case& c : kCases) {
        String s(c.text);
        EXPECT_TRUE(s.incrementTrailingNumber(c.width, c.separator, c.minNumber));
        EXPECT_STREQ(c.result, s.text8()) << c.text;
        // The separator is a 16-bit character, yet it must not widen a narrow text.
        EXPECT_FALSE(s.isWideString());
    }
    String wide(W(u"\u30C6\u30A4\u30AF 3"));
    EXPECT_TRUE(wide.incrementTrailingNumber(0, ' ', 1));
    EXPECT_EQ(u"\u30C6\u30A4\u30AF 4", U(wide.text16()));
    String tooWide("x");
    // A width of 33 is refused, and the text must stay as it was.
    EXPECT_FALSE(tooWide.incrementTrailingNumber(33, ' ', 1));
    EXPECT_STREQ("x", tooWide.text8());
}

} // namespace
