// Code pages, the constant-string pool, fixed buffers, hashing, case
// mapping and normalisation.
#include "SdkTestUtil.h"

#include "sdk/base/strings/conststringtable.h"
#include "sdk/base/strings/fstring.h"
#include "sdk/base/strings/ustring.h"

#include <gtest/gtest.h>

#include <string>

using namespace Ostrel;
using namespace sdktest;

namespace {

// Checks the text classes against fixed tables and small buffers: conversion between 16-bit text
// and code pages, the pool of constant strings, text in buffers of fixed size, hashing, case
// mapping, normalisation and platform strings. String converts in place and holds either narrow or
// wide text, so the tests check which width it has before or after reading it. Where a buffer is
// too small, the text is cut at a whole character and still terminated.
struct CodePageCase {
    uint32 codePage;
    std::u16string text;
    std::string bytes;
};

// Each row is checked in both directions, so a row may hold only text that its code page can
// represent without loss.
const CodePageCase kRoundTrips[] = {
    {0, u"caf\u00E9 \u00C5", "caf\x8E \x81"},
    {2, u"\u00FC\u2022", "\x9F\xA5"},
    {932, u"\u65E5\u672C\u8A9E ABC", "\x93\xFA\x96\x7B\x8C\xEA ABC"},
    {932, u"\uFF71", "\xB1"},  // half-width katakana: one byte
    {1252, u"\u00E9\u20AC", "\xE9\x80"},
    {10029, u"\u010C\u0141", "\x89\xFC"},
    {65001, u"\u00E9\u65E5\U0001F3B5", "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x8E\xB5"},
    {20127, u"ascii", "ascii"},
};

TEST(CodePages, RoundTripsThroughEveryCodePage)
{
    for (const CodePageCase& c : kRoundTrips) {
        SCOPED_TRACE(testing::Message() << "code page " << c.codePage);
        W wide(c.text.c_str());
        String s(wide.p());
        ASSERT_TRUE(s.toMultiByte(c.codePage));
        EXPECT_FALSE(s.isWideString());
        EXPECT_EQ(c.bytes, std::string(s.text8()));
        // Converts back from the bytes just produced and not from the original text, so a loss in
        // either direction shows.
        ASSERT_TRUE(s.toWideString(c.codePage));
        EXPECT_EQ(c.text, U(s.text16()));
    }
}

TEST(CodePages, WhatACodePageCannotHoldBecomesAQuestionMark)
{
    struct Case {
        uint32 codePage;
        std::u16string text;
        std::string bytes;
    } const kCases[] = {
        {1252, u"a\u65E5b", "a?b"},
        {0, u"\u3042\u3044", "??"},
        {20127, u"\u00E9t\u00E9", "?t?"},
        {1252, u"x\U0001F3B5y", "x?y"},  // a surrogate pair is one character
        {65001, u"a\xD800z", "a?z"},     // a lone surrogate
    };
    for (const Case& c : kCases) {
        W wide(c.text.c_str());
        String s(wide.p());
        ASSERT_TRUE(s.toMultiByte(c.codePage));
        EXPECT_EQ(c.bytes, std::string(s.text8())) << c.codePage;
    }
}

TEST(CodePages, TextThatDoesNotDecodeIsRefusedAndKept)
{
    // A lead byte without a proper continuation, a three-byte sequence that ends early, and a byte
    // that cannot occur in UTF-8 at all, placed after valid text.
    const char* const kInvalid[] = {"\xC3\x28", "\xE2\x82", "ok\xFF"};
    for (const char* bytes : kInvalid) {
        String s(bytes);
        EXPECT_FALSE(s.toWideString(65001));
        EXPECT_FALSE(s.isWideString());
        EXPECT_STREQ(bytes, s.text8());
        String u;
        // A failed fromUTF8 still takes over the bytes, as narrow text; only the conversion to
        // wide text is left out.
        EXPECT_FALSE(u.fromUTF8(bytes));
        EXPECT_STREQ(bytes, u.text8());
    }
    String ascii("caf\xE9");
    // 0xE9 lies above 0x7F and so is not ASCII.
    EXPECT_FALSE(ascii.toWideString(20127));
    String good;
    EXPECT_TRUE(good.fromUTF8("\xE2\x82\xAC"));
    EXPECT_EQ(u"\u20AC", U(good.text16()));
    String empty("");
    EXPECT_TRUE(empty.toWideString(65001));
    EXPECT_TRUE(empty.isWideString());
}

TEST(CodePages, StaticConvertersCountAndCut)
{
    // With a null target the result is the room needed, terminator included: "abc" needs 4. Null
    // text needs 1 for the terminator alone, while 0 reports text that does not decode.
    EXPECT_EQ(4, ConstString::multiByteToWideString(nullptr, "abc", 0, 65001));
    EXPECT_EQ(1, ConstString::multiByteToWideString(nullptr, nullptr, 0, 0));
    EXPECT_EQ(0, ConstString::multiByteToWideString(nullptr, "\xC3", 0, 65001));
    char16 out[3];
    // The limit of 3 units includes the terminator, so two characters fit.
    EXPECT_EQ(3, ConstString::multiByteToWideString(out, "abcdef", 3, 65001));
    EXPECT_EQ(u"ab", U(out));
    // A surrogate pair is never split.
    EXPECT_EQ(2, ConstString::multiByteToWideString(out, "a\xF0\x9F\x8E\xB5", 3, 65001));
    EXPECT_EQ(u"a", U(out));

    W jp(u"\u65E5\u672C");
    // In this direction the count leaves out the terminator: two characters of three bytes give 6.
    // The real conversion below returns 7, so a caller sizing a buffer from the count must add
    // one.
    EXPECT_EQ(6, ConstString::wideStringToMultiByte(nullptr, jp.p(), 0, 65001));
    EXPECT_EQ(4, ConstString::wideStringToMultiByte(nullptr, jp.p(), 0, 932));
    // Neither character exists in 1252, so each counts as one question mark.
    EXPECT_EQ(2, ConstString::wideStringToMultiByte(nullptr, jp.p(), 0, 1252));
    EXPECT_EQ(0, ConstString::wideStringToMultiByte(nullptr, nullptr, 0, 0));
    char bytes[8];
    // Room for 5 bytes: the first character only, never part of the second.
    EXPECT_EQ(4, ConstString::wideStringToMultiByte(bytes, jp.p(), 6, 65001));
    EXPECT_EQ(std::string("\xE6\x97\xA5"), bytes);
    EXPECT_EQ(7, ConstString::wideStringToMultiByte(bytes, jp.p(), 8, 65001));
}

// The pool looks strings up by address and not by content. The arrays are static because a key
// must stay valid and must not be reused for other text.
TEST(ConstStringPool, OneCopyPerAddress)
{
    static const char kFirst[] = "Reverb";
    static const char kSecond[] = "Reverb";
    ConstStringTable* pool = ConstStringTable::instance();
    // The pool is shared by the whole process, so the test relies only on its own two addresses.
    const char16* a = pool->getString(kFirst);
    EXPECT_EQ(a, pool->getString(kFirst));
    const char16* b = pool->getString(kSecond);
    EXPECT_NE(a, b);
    EXPECT_EQ(u"Reverb", U(a));
    EXPECT_EQ(u"Reverb", U(b));
    EXPECT_EQ(char16('x'), pool->getString('x'));
    EXPECT_EQ(u"", U(kEmptyString16));
    EXPECT_EQ(kEmptyString16, emptyString16());
    EXPECT_EQ(kEmptyString, kEmptyString16);
    EXPECT_STREQ("LINUX", kPlatformString);
}

// UString works on storage owned by the caller and never writes past its size, which counts the
// terminator. Four units therefore hold three characters.
TEST(UStringBuffer, AssignAppendCopyAndNumbers)
{
    char16 storage[4];
    UString small(storage, 4);
    small.assign(W(u"abcdef"));
    EXPECT_EQ(u"abc", U(storage));
    EXPECT_EQ(3, small.getLength());
    small.assign(W(u"abcdef"), 1);
    EXPECT_EQ(u"a", U(storage));
    // One character is already there, so only two of the three new ones fit.
    small.append(W(u"xyz"));
    EXPECT_EQ(u"axy", U(storage));
    char ascii[3];
    small.toAscii(ascii, 3);
    EXPECT_STREQ("ax", ascii);
    char16 copy[8];
    small.copyTo(copy, 8);
    EXPECT_EQ(u"axy", U(copy));

    UStringBuffer<256> text("Gain", -1);
    EXPECT_EQ(u"Gain", U(static_cast<const char16*>(text)));
    UStringBuffer<256> none(nullptr);
    EXPECT_EQ(0, none.getLength());
    UString128 number;
    // 2.25 is exact in binary and lies midway between 2.2 and 2.3; the tie goes to the even digit.
    EXPECT_TRUE(number.printFloat(2.25, 1));
    EXPECT_EQ(u"2.2", U(static_cast<const char16*>(number)));
    // The number does not fit in 32 bits, so a narrowing on the way would show.
    EXPECT_TRUE(number.printInt(-123456789012LL));
    EXPECT_EQ(u"-123456789012", U(static_cast<const char16*>(number)));
    double d = 0;
    number.fromAscii("  -2.5dB");
    // Leading spaces are skipped and reading stops at the first character that is not part of the
    // number.
    EXPECT_TRUE(number.scanFloat(d));
    EXPECT_DOUBLE_EQ(-2.5, d);
    int64 i = 0;
    number.fromAscii("-17 steps");
    EXPECT_TRUE(number.scanInt(i));
    EXPECT_EQ(-17, i);
    number.fromAscii("none");
    EXPECT_FALSE(number.scanInt(i));
    char16 tiny[3];
    UString cut(tiny, 3);
    // The full text would be "123.50"; two characters and the terminator fit.
    cut.printFloat(123.5, 2);
    EXPECT_EQ(u"12", U(tiny));
}

TEST(Hashing, SignedCharactersAndARefusedEmptyTable)
{
    // Each step multiplies by 64 and adds the character: 97 * 64 + 98 = 6306, and 6306 mod 100 is
    // 6. Narrow and wide text must agree.
    EXPECT_EQ(6u, hashString8("ab", 100));
    EXPECT_EQ(6u, hashString16(W(u"ab"), 100));
    EXPECT_EQ(0u, hashString8(nullptr, 100));
    // A table of size 0 would mean a division by zero, so the hash is 0 instead.
    EXPECT_EQ(0u, hashString8("ab", 0));
    EXPECT_EQ(0u, hashString16(W(u"ab"), 0));
    // 0xE9 as a signed character is -23: (0 * 64 - 23) mod 2^32 mod 1000.
    EXPECT_EQ((0xFFFFFFFFu - 22u) % 1000u, hashString8("\xE9", 1000));
}

// Mapping goes one unit to one unit, so the length of a text never changes.
TEST(CaseMapping, OneCharacterMappings)
{
    struct Case {
        char16_t c, lower, upper;
    } const kCases[] = {
        {u'A', u'a', u'A'},           {u'\u00C9', u'\u00E9', u'\u00C9'}, {u'\u00FF', u'\u00FF', u'\u0178'},
        {u'\u0391', u'\u03B1', u'\u0391'}, {u'\u0416', u'\u0436', u'\u0416'}, {u'\uFF41', u'\uFF41', u'\uFF21'},
        {u'\u00DF', u'\u00DF', u'\u00DF'},  // upper case needs two characters: unchanged
        {u'\u3042', u'\u3042', u'\u3042'},  {u'1', u'1', u'1'},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(char16(c.lower), ConstString::toLower(char16(c.c))) << int(c.c);
        EXPECT_EQ(char16(c.upper), ConstString::toUpper(char16(c.c))) << int(c.c);
    }
    EXPECT_EQ('a', ConstString::toLower('A'));
    // Narrow text carries no code page, so a byte outside ASCII stays as it is.
    EXPECT_EQ(char8(0xC9), ConstString::toLower(char8(0xC9)));
    String s(W(u"Stra\u00DFe \u00C4pfel"));
    s.toUpper();
    EXPECT_EQ(u"STRA\u00DFE \u00C4PFEL", U(s.text16()));
    // The argument is an index: only the first character is lowered.
    s.toLower(0);
    EXPECT_EQ(u's', U(s.text16())[0]);
}

// Covers composing and decomposing, including Hangul syllables, the reordering of marks, and the
// compatibility forms KC and KD, which also replace variants such as the ligature.
TEST(Normalization, FormsOfSixteenBitText)
{
    struct Case {
        std::u16string text;
        UnicodeNormalization form;
        std::u16string result;
    } const kCases[] = {
        {u"\u00E9", normalizationD, u"e\u0301"},
        {u"e\u0301", normalizationC, u"\u00E9"},
        {u"\u212B", normalizationC, u"\u00C5"},            // a singleton
        {u"\uAC00\uAC01", normalizationD, u"\u1100\u1161\u1100\u1161\u11A8"},
        {u"\u1100\u1161\u11A8", normalizationC, u"\uAC01"},
        {u"\u304B\u3099", normalizationC, u"\u304C"},      // ka + voiced mark
        {u"\uFF76\uFF9E", normalizationKC, u"\u30AC"},     // half-width katakana
        {u"\uFB01", normalizationKD, u"fi"},
        {u"\uFB01", normalizationC, u"\uFB01"},
        {u"a\u0301\u0323", normalizationD, u"a\u0323\u0301"},  // marks in canonical order
        {u"a\u0301\u0323", normalizationC, u"\u1EA1\u0301"},
        {u"\U0001D400", normalizationKC, u"A"},            // outside the 16-bit plane
    };
    for (const Case& c : kCases) {
        W w(c.text.c_str());
        String s(w.p());
        ASSERT_TRUE(s.normalize(c.form));
        EXPECT_EQ(c.result, U(s.text16())) << int(c.form);
    }
    String narrow("e");
    // Narrow text is refused because its bytes have no known code page to normalise in.
    EXPECT_FALSE(narrow.normalize(normalizationC));
    String emptyWide;
    EXPECT_TRUE(emptyWide.normalize(normalizationD));
    EXPECT_TRUE(ConstString(W(u"x").p()).isNormalized(normalizationC));
    EXPECT_FALSE(ConstString(W(u"x").p()).isNormalized(normalizationD));
    EXPECT_FALSE(ConstString("x").isNormalized(normalizationC));
}

TEST(PlatformStrings, ExchangeInBothWidths)
{
    PlatformStringRef p = ConstString("caf\xC3\xA9").toCFStringRef(kPlatformEncodingUTF8);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(u"caf\u00E9", U(p->characters(), p->length()));
    // The width of the target decides the result: narrow text receives bytes in the given
    // encoding, while the default String below receives 16-bit text.
    String narrow("");
    EXPECT_TRUE(narrow.fromCFStringRef(p, kPlatformEncodingMacRoman));
    EXPECT_STREQ("caf\x8E", narrow.text8());
    String wide;
    EXPECT_TRUE(wide.fromCFStringRef(p));
    EXPECT_EQ(u"caf\u00E9", U(wide.text16()));
    // Created without the second argument, the string cannot be changed, so append fails; passing
    // true below allows it.
    EXPECT_FALSE(p->append(W(u"!"), 1));
    p->release();
    EXPECT_EQ(nullptr, ConstString("\xE9").toCFStringRef());  // not ASCII
    PlatformStringRef m = ConstString(W(u"ab").p()).toCFStringRef(kPlatformEncodingDefault, true);
    // The length -1 appends up to the terminator.
    EXPECT_TRUE(m->append(W(u"c"), -1));
    EXPECT_EQ(3, m->length());
    m->release();
}

} // namespace
