// Positional editing, trimming, removing and replacing, with the width rule.
#include "SdkTestUtil.h"

#include "sdk/base/strings/fstring.h"

#include <gtest/gtest.h>

#include <string>

using namespace Ostrel;
using namespace sdktest;

namespace {

// The tests on s run as one chain, so a changed step shifts the expected text of the steps after
// it.
TEST(Append, WidthRule)
{
    // A default String is wide, so the narrow result shows that the first append took over the
    // width of its argument.
    String empty16;
    empty16.append("abc");
    EXPECT_FALSE(empty16.isWideString());  // appending to an empty string assigns
    EXPECT_STREQ("abc", empty16.text8());

    String narrow("ab");
    narrow.append(W(u"\u00E9\u3042"));
    EXPECT_TRUE(narrow.isWideString());  // a 16-bit argument widens the string
    EXPECT_EQ(u"ab\u00E9\u3042", U(narrow.text16()));

    String wide(W(u"x"));
    wide.append("\x8E" "y");  // widened with the system code page
    EXPECT_EQ(u"x\u00E9y", U(wide.text16()));

    String s("abc");
    // The count limits what is taken from the argument: "defgh" with 2 adds "de".
    s.append("defgh", 2);
    EXPECT_STREQ("abcde", s.text8());
    s.append(s.text8());  // its own buffer: nothing
    EXPECT_STREQ("abcde", s.text8());
    s.append('!', 3);
    EXPECT_STREQ("abcde!!!", s.text8());
    s.append('?', 0);
    EXPECT_STREQ("abcde!!!", s.text8());
    s.append(ConstString("xyz"), 1);
    EXPECT_STREQ("abcde!!!x", s.text8());
    // text16() would itself widen a narrow string, so this checks the characters and not the width
    // that append left.
    s.append(char16(0x20AC), 1);
    EXPECT_EQ(u"abcde!!!x\u20AC", U(s.text16()));
    String big;
    for (int i = 0; i < 1000; ++i)
        big.append("0123456789");
    EXPECT_EQ(10000, big.length());
}

TEST(InsertAndReplace, Positions)
{
    // Counts of -1 mean "up to the end" on both sides. In the second row, n = -1 from index 2
    // drops "cdef" and leaves "abXY"; m = -1 takes the whole of the new text, while m = 2 takes
    // "WX" from "WXYZ".
    struct Case {
        const char* text;
        uint32 index;
        int32 n;  // characters replaced (-1 for an insertion case below)
        const char* with;
        int32 m;
        const char* result;
    } const kCases[] = {
        {"abcdef", 2, 2, "XY", -1, "abXYef"},
        {"abcdef", 2, -1, "XY", -1, "abXY"},
        {"abcdef", 4, 100, "Z", -1, "abcdZ"},
        {"abcdef", 0, 1, "WXYZ", 2, "WXbcdef"},
        {"abcdef", 7, 1, "Z", -1, "abcdef"},  // beyond the length: nothing
        {"abcdef", 6, 1, "Z", -1, "abcdef"},  // nothing to replace at the end
        {"abcdef", 1, 0, "Z", -1, "abcdef"},
        {"abcdef", 1, 3, "", -1, "aef"},
    };
    for (const Case& c : kCases) {
        String s(c.text);
        s.replace(c.index, c.n, c.with, c.m);
        EXPECT_STREQ(c.result, s.text8()) << c.text << " " << c.index << " " << c.n;
    }
    String s("abef");
    s.insertAt(2, "cd");
    EXPECT_STREQ("abcdef", s.text8());
    s.insertAt(0, "__", 1);
    EXPECT_STREQ("_abcdef", s.text8());
    // Index 7 equals the length, so the text goes on the end. The next call uses 9 with a length
    // of 8 and changes nothing.
    s.insertAt(7, "!");
    EXPECT_STREQ("_abcdef!", s.text8());
    s.insertAt(9, "?");
    EXPECT_STREQ("_abcdef!", s.text8());
    s.insertAt(1, W(u"\u3042"));
    EXPECT_EQ(u"_\u3042abcdef!", U(s.text16()));
    // By now the text is 16-bit and the argument 8-bit, so replace has to bring "[]" to the width
    // of the text.
    s.replace(0, 1, ConstString("[]"));
    EXPECT_EQ(u"[]\u3042abcdef!", U(s.text16()));
    // Unit 3 is the 'a' behind the kana, so "ab" is copied to index 2. The source lies in the
    // buffer that the insertion shifts, so it must be kept before anything moves.
    s.insertAt(2, s.text16() + 3, 2);  // a part of its own buffer
    EXPECT_EQ(u"[]ab\u3042abcdef!", U(s.text16()));
}

TEST(InsertAndReplace, AllOccurrences)
{
    String s("a-b-c-d");
    EXPECT_EQ(1, s.replace("-", "+"));
    EXPECT_STREQ("a+b-c-d", s.text8());
    // The new text contains the searched one. Starting again at the replaced place would find "-"
    // in "--" without end, so the search goes on behind it.
    EXPECT_EQ(2, s.replace("-", "--", true));  // searching on after each replacement
    EXPECT_STREQ("a+b--c--d", s.text8());
    EXPECT_EQ(2, s.replace("--", "", true));
    EXPECT_STREQ("a+bcd", s.text8());
    // The cast picks the 8-bit overload, which a bare nullptr could not. A null or empty search
    // text counts no replacements.
    EXPECT_EQ(0, s.replace(static_cast<const char8*>(nullptr), "x"));
    EXPECT_EQ(0, s.replace("", "x", true));
    String w(W(u"\u3042 \u3042"));
    EXPECT_EQ(2, w.replace(W(u"\u3042"), W(u"ka"), true));
    EXPECT_EQ(u"ka ka", U(w.text16()));
}

TEST(Remove, RangesAndCharacterSets)
{
    String s("abc");
    s.remove(1, -1);
    EXPECT_STREQ("a", s.text8());
    s.assign("abcdef");
    s.remove(2, 2);
    EXPECT_STREQ("abef", s.text8());
    // Two calls without effect share one check: a start beyond the end, and a count of 0.
    s.remove(10, 1);
    s.remove(1, 0);
    EXPECT_STREQ("abef", s.text8());
    s.remove(0, 100);
    EXPECT_TRUE(s.isEmpty());

    String chars("a,b;c d");
    // The argument is a set of single characters, not a substring, so the comma, the semicolon and
    // the space go wherever they stand.
    EXPECT_TRUE(chars.removeChars8(",; "));
    EXPECT_STREQ("abcd", chars.text8());
    String wide(W(u"x\u00B7y\u00B7z"));
    EXPECT_TRUE(wide.removeChars16(W(u"\u00B7")));
    EXPECT_EQ(u"xyz", U(wide.text16()));
    // The literal is split because 'b' is a hex digit and would otherwise become part of the
    // escape.
    String narrow("a\x8E" "b");
    EXPECT_TRUE(narrow.removeChars16(W(u"\u00E9\u3042")));  // the set in the text's width
    EXPECT_STREQ("ab", narrow.text8());
    EXPECT_FALSE(narrow.isWideString());
    EXPECT_FALSE(narrow.removeChars8(nullptr));

    // Unlike trim, removeChars also works inside the text: the space before "Room" goes as well,
    // then '-' and '!', and last the digit.
    String groups("  Hall-2 Room!  ");
    groups.removeChars(String::spaceChars);
    EXPECT_STREQ("Hall-2Room!", groups.text8());
    groups.removeChars(String::notAlphaNumChars);
    EXPECT_STREQ("Hall2Room", groups.text8());
    groups.removeChars(String::notAlphaChars);
    EXPECT_STREQ("HallRoom", groups.text8());
}

TEST(Trim, GroupsAndWidths)
{
    struct Case {
        const char* text;
        // Characters of the group are cut from both ends until another one is met, so "--a-1--"
        // keeps its inner hyphen. The value 7 in the last row selects no group, so the spaces stay
        // and the result is false.
        String::CharGroup group;
        const char* result;
        bool changed;
    } const kCases[] = {
        {"  a b  ", String::spaceChars, "a b", true},
        {"\t\nab", String::spaceChars, "ab", true},
        {"ab", String::spaceChars, "ab", false},
        {"--a-1--", String::notAlphaNumChars, "a-1", true},
        {"1a2", String::notAlphaChars, "a", true},
        {"   ", String::spaceChars, "", true},
        {" x ", String::CharGroup(7), " x ", false},
    };
    for (const Case& c : kCases) {
        String s(c.text);
        EXPECT_EQ(c.changed, s.trim(c.group)) << c.text;
        EXPECT_STREQ(c.result, s.text8()) << c.text;
    }
    // 16-bit text trims by the wide white-space class, which has the tab.
    String wide(W(u"\t\u3000\u65E5\u672C "));
    EXPECT_TRUE(wide.trim(String::spaceChars));
    EXPECT_EQ(u"\u65E5\u672C", U(wide.text16()));
    String letters(W(u"\u300C\u30EA\u30D0\u30FC\u30D6\u300D"));
    EXPECT_TRUE(letters.trim(String::notAlphaNumChars));
    EXPECT_EQ(u"\u30EA\u30D0\u30FC\u30D6", U(letters.text16()));
}

TEST(ReplaceChars, SetsAndReplacements)
{
    String s("a/b\\c");
    EXPECT_TRUE(s.replaceChars8("/\\", '_'));
    EXPECT_STREQ("a_b_c", s.text8());
    EXPECT_FALSE(s.replaceChars8("#", '_'));
    EXPECT_TRUE(s.replaceChars8("_", 0));  // 0 means a space
    EXPECT_STREQ("a b c", s.text8());

    String wide(W(u"a:b:c"));
    EXPECT_TRUE(wide.replaceChars16(W(u":"), char16(0x30FB)));
    EXPECT_EQ(u"a\u30FBb\u30FBc", U(wide.text16()));
    // Set and replacement are 8-bit here but the text is wide, so both are converted: byte 0x8E
    // arrives as U+00E9.
    EXPECT_TRUE(wide.replaceChars8("a", '\x8E'));
    EXPECT_EQ(u"\u00E9\u30FBb\u30FBc", U(wide.text16()));

    String narrow("a:b");
    EXPECT_TRUE(narrow.replaceChars16(W(u":"), char16('-')));
    EXPECT_STREQ("a-b", narrow.text8());
    // The hyphen is in the text, so the result is false because of the size of the set and not for
    // want of a match.
    EXPECT_FALSE(narrow.replaceChars16(W(u":-"), char16('+')));  // a set of two characters: nothing
    // The hyphen matches, but U+3042 has no byte in the system code page. The call refuses instead
    // of widening the text.
    EXPECT_FALSE(narrow.replaceChars16(W(u"-"), char16(0x3042)));
    EXPECT_STREQ("a-b", narrow.text8());
    EXPECT_FALSE(narrow.isWideString());
}

} // namespace
