// String storage: width switching, assignment, characters, hand-over,
// variants, attributes, Pascal strings, result interfaces.
#include "SdkTestUtil.h"

#include "sdk/base/objects/fvariant.h"
#include "sdk/base/objects/iattributes.h"
#include "sdk/base/strings/fstring.h"
#include "sdk/base/strings/stringobject.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

using namespace Ostrel;
using namespace sdktest;

namespace {

// Reading changes the object itself, so the order of the checks matters: the width has to be
// tested before the text is read in the other one.
TEST(StringWidth, ReadingInTheOtherWidthConvertsTheStoredText)
{
    String empty;
    EXPECT_TRUE(empty.isWideString());
    EXPECT_EQ(0, empty.length());
    EXPECT_EQ(u"", U(empty.text16()));

    String s("abc");
    EXPECT_FALSE(s.isWideString());
    EXPECT_EQ(u"abc", U(s.text16()));
    EXPECT_TRUE(s.isWideString());
    EXPECT_EQ(3, s.length());
    EXPECT_EQ('b', s.getChar8(1));
    EXPECT_FALSE(s.isWideString());
    EXPECT_EQ(char16('c'), s.getChar16(2));
    EXPECT_TRUE(s.isWideString());
    // Index 3 equals the length and reads as 0.
    EXPECT_EQ(0, s.getChar16(3));

    // A view never converts.
    ConstString view("abc");
    // A narrow view answers a 16-bit request with empty text and 0, and stays narrow.
    EXPECT_EQ(u"", U(view.text16()));
    EXPECT_EQ(0, view.getChar16(0));
    EXPECT_FALSE(view.isWideString());
}

TEST(StringAssign, CountsAndWidths)
{
    String s;
    s.assign("abcdef", 3);
    EXPECT_STREQ("abc", s.text8());
    s.assign("ab", 5);  // terminated: the text's own length
    EXPECT_STREQ("ab", s.text8());
    s.assign("ab\0cd", 5, false);  // copied as it is
    // The length comes from the given count. A check by terminated text would stop at the inner
    // zero, so the length and the last character are tested instead.
    EXPECT_EQ(5, s.length());
    EXPECT_EQ('d', s.getChar8(4));
    s.assign("xy", -1, false);  // a negative count without terminator does nothing
    EXPECT_EQ(5, s.length());
    s.assign(W(u"wide"));
    EXPECT_TRUE(s.isWideString());
    EXPECT_EQ(u"wide", U(s.text16()));
    s.assign('z', 3);
    EXPECT_FALSE(s.isWideString());
    EXPECT_STREQ("zzz", s.text8());
    s.assign(char16(0x3042), 2);
    EXPECT_TRUE(s.isWideString());
    EXPECT_EQ(u"\u3042\u3042", U(s.text16()));
    // The cast chooses between the 8-bit and the 16-bit overload; null clears the text.
    s.assign(static_cast<const char8*>(nullptr));
    EXPECT_TRUE(s.isEmpty());

    String t("hello world");
    t.assign(t.text8());  // its own buffer
    EXPECT_STREQ("hello world", t.text8());
    // The source is the tail of the buffer being replaced, so it has to be read before that buffer
    // is released or overwritten.
    t.assign(t.text8() + 6);  // part of its own buffer
    EXPECT_STREQ("world", t.text8());

    String part(String("abcdef"), 4);
    EXPECT_STREQ("abcd", part.text8());
    String copy(part);
    EXPECT_STREQ("abcd", copy.text8());
    // A copy has its own buffer, so changing or freeing one string leaves the other alone.
    EXPECT_NE(copy.ptr(), part.ptr());
}

TEST(StringChars, SettingCharactersBeyondTheEndPadsWithSpaces)
{
    struct Case {
        const char* text;
        uint32 index;
        // A 0 ends the text at the index: "abc" with 0 at 1 becomes "a". Beyond the end the gap is
        // still filled first, so "ab" with 0 at 4 becomes "ab" and two spaces.
        char c;
        const char* result;
    } const kCases[] = {
        {"ab", 5, 'x', "ab   x"},
        {"abc", 1, 0, "a"},
        {"ab", 2, 0, "ab"},
        {"ab", 4, 0, "ab  "},
        {"abc", 1, 'X', "aXc"},
        {"", 0, 'q', "q"},
    };
    for (const Case& c : kCases) {
        String s(c.text);
        EXPECT_TRUE(s.setChar8(c.index, c.c));
        EXPECT_STREQ(c.result, s.text8()) << c.text << " " << c.index;
        // The stored length must follow the terminator, also after a 0 has cut the text.
        EXPECT_EQ(int32(std::strlen(c.result)), s.length());
    }
    String wide(W(u"ab"));
    EXPECT_TRUE(wide.setChar16(3, char16(0x20AC)));
    EXPECT_EQ(u"ab \u20AC", U(wide.text16()));
    String narrow("ab");
    // A narrow text is not widened for a character it cannot hold; the call returns false.
    EXPECT_FALSE(narrow.setChar16(0, char16(0x3042)));  // no byte of the system code page
    EXPECT_TRUE(narrow.setChar16(0, char16(0xE9)));     // é is 0x8E in Mac Roman
    EXPECT_EQ(char8(0x8E), narrow.getChar8(0));
}

TEST(StringHandOver, TakePassSwapAndResize)
{
    String a("first"), b(W(u"second"));
    // The swap exchanges the width together with the text.
    a.swapContent(b);
    EXPECT_TRUE(a.isWideString());
    EXPECT_STREQ("first", b.text8());
    a.take(b);
    EXPECT_STREQ("first", a.text8());
    EXPECT_TRUE(b.isEmpty());
    // pass() gives the buffer away. Until take() receives it below, no string owns it, so
    // returning in between would leak it.
    void* raw = a.pass();
    EXPECT_TRUE(a.isEmpty());
    EXPECT_STREQ("first", static_cast<char*>(raw));
    // A raw pointer does not tell its width, so false has to say that the text is 8-bit.
    b.take(raw, false);
    EXPECT_STREQ("first", b.text8());

    String r("ab");
    ASSERT_TRUE(r.resize(5, false, true));
    r.updateLength();
    EXPECT_STREQ("ab   ", r.text8());
    ASSERT_TRUE(r.resize(1, false));
    EXPECT_STREQ("a", r.text8());
    // Size 0 leaves no text, but the requested width still takes effect.
    ASSERT_TRUE(r.resize(0, true));
    EXPECT_TRUE(r.isEmpty());
    EXPECT_TRUE(r.isWideString());
}

TEST(StringVariant, ToPassAndFrom)
{
    String s("text");
    FVariant v;
    s.toVariant(v);
    EXPECT_EQ(FVariant::kString8, v.getType());
    // This compares addresses: toVariant lends the buffer of s, so the variant depends on s
    // staying alive and unchanged. passToVariant below hands the buffer over, which empties s and
    // makes the variant the owner.
    EXPECT_EQ(s.text8(), v.getString8());
    s.passToVariant(v);
    EXPECT_TRUE(v.isOwner());
    EXPECT_STREQ("text", v.getString8());
    EXPECT_TRUE(s.isEmpty());

    struct Case {
        FVariant value;
        bool ok;
        const char* text;
    };
    Case cases[] = {
        {FVariant(int64(-42)), true, "-42"},
        {FVariant(2.5), true, "2.5"},
        {FVariant(3.0), true, "3.0"},
        {FVariant("eight"), true, "eight"},
        {FVariant(), false, ""},
    };
    for (Case& c : cases) {
        // The old text shows that a failed conversion also clears the string.
        String out("old");
        EXPECT_EQ(c.ok, out.fromVariant(c.value));
        EXPECT_STREQ(c.text, out.text8());
    }
    W wide(u"\u00FCber");
    String fromWide(FVariant(static_cast<const char16*>(wide)));
    EXPECT_EQ(u"\u00FCber", U(fromWide.text16()));
    ConstString view(FVariant(static_cast<const char16*>(wide)));
    // The view refers to the characters of wide without copying them, so wide must outlive it.
    EXPECT_EQ(wide.p(), view.text16());
    // A view has no storage for digits, so a number leaves it empty, where String would print it.
    ConstString none(FVariant(int64(1)));
    EXPECT_TRUE(none.isEmpty());
}

// Attribute list in memory that backs the round trip below: set files a variant under its id, and
// get hands it back or returns resultFalse. The reference count is fixed at 1 and release deletes
// nothing, so the object can live on the stack.
class MapAttributes : public IAttributes {
public:
    ResultCode queryInterface(const TUID, void**) override { return noInterface; }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    ResultCode set(IAttrID id, const FVariant& data) override
    {
        values[id] = data;
        return resultOk;
    }
    ResultCode queue(IAttrID, const FVariant&) override { return notImplemented; }
    ResultCode setBinaryData(IAttrID, void*, uint32, bool) override { return notImplemented; }
    ResultCode get(IAttrID id, FVariant& data) override
    {
        // find is used because operator[] would add an empty entry for an unknown id.
        auto it = values.find(id);
        if (it == values.end())
            return resultFalse;
        data = it->second;
        return resultOk;
    }
    ResultCode unqueue(IAttrID, FVariant&) override { return notImplemented; }
    // A std::string key compares ids by their characters; a pointer key would tell equal ids at
    // different addresses apart.
    std::map<std::string, FVariant> values;
};

TEST(StringAttributes, StoreAndReadThroughTheList)
{
    MapAttributes list;
    String s(W(u"Hall \u00C5"));
    EXPECT_TRUE(s.toAttributes(&list, "name"));
    String back;
    EXPECT_TRUE(back.fromAttributes(&list, "name"));
    EXPECT_EQ(u"Hall \u00C5", U(back.text16()));
    EXPECT_FALSE(back.fromAttributes(&list, "missing"));
    EXPECT_FALSE(back.toAttributes(nullptr, "x"));
}

TEST(StringPascal, LengthIsCappedAt255)
{
    // The first byte holds the length, which limits the text to 255 characters; the array has room
    // for both and one byte more.
    uint8 out[257];
    String longText;
    longText.assign('a', 300);
    longText.toPascalString(out);
    EXPECT_EQ(255, out[0]);
    EXPECT_EQ('a', out[255]);
    String empty;
    empty.toPascalString(out);
    EXPECT_EQ(0, out[0]);
    // The array has no terminator. The length byte 3 ends the text, so 'd' is not read.
    const uint8 pascal[] = {3, 'a', 'b', 'c', 'd'};
    String p;
    p.fromPascalString(pascal);
    EXPECT_STREQ("abc", p.text8());
    String wide(W(u"ok"));
    wide.toPascalString(out);
    EXPECT_EQ(2, out[0]);
    // The wide text is written as 8-bit, and its characters begin at index 1.
    EXPECT_EQ('k', out[2]);
}

// Receiver that offers 8-bit text only: queryInterface refuses every request, so copyTo has to
// deliver through setText. It copies the text into a std::string and, with its fixed reference
// count, can live on the stack.
class TextResult : public IStringResult {
public:
    ResultCode queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return noInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    void setText(const char8* t) override { text = t; }
    std::string text;
};

TEST(StringCopies, ExtractCopyToAndResults)
{
    ConstString abc("abcdef");
    String out;
    EXPECT_TRUE(abc.extract(out, 2, 3));
    EXPECT_STREQ("cde", out.text8());
    EXPECT_TRUE(abc.extract(out, 4, -1));
    EXPECT_STREQ("ef", out.text8());
    // A start equal to the length of 6 leaves nothing to extract and returns false.
    EXPECT_FALSE(abc.extract(out, 6));

    char16 wide[16];
    EXPECT_EQ(3, abc.copyTo16(wide, 1, 3));
    EXPECT_EQ(u"bcd", U(wide));
    // A start beyond the end copies nothing but still writes the terminator, as the empty text in
    // the next check shows.
    EXPECT_EQ(0, abc.copyTo16(wide, 9));
    EXPECT_EQ(u"", U(wide));
    char narrow[16];
    W w(u"x\u00E9y");
    EXPECT_EQ(2, ConstString(w.p()).copyTo8(narrow, 1));
    EXPECT_EQ(std::string("\x8Ey"), narrow);

    TextResult plain;
    ConstString(w.p()).copyTo(&plain);
    EXPECT_EQ("x\x8Ey", plain.text);
    // false takes over the reference that the new object starts with. Adding another would make
    // the final count 2.
    IPtr<StringObject> object(new StringObject, false);
    // The same call keeps the text wide here, unlike with the plain receiver above.
    ConstString(w.p()).copyTo(static_cast<IStringResult*>(object.get()));
    EXPECT_TRUE(object->isWideString());
    EXPECT_EQ(u"x\u00E9y", U(object->getText16()));
    object->setText8("eight");
    EXPECT_STREQ("eight", object->getText8());

    void* answer = nullptr;
    ASSERT_EQ(resultOk, object->queryInterface(IString::iid, &answer));
    EXPECT_EQ(static_cast<IString*>(object.get()), answer);
    // A successful queryInterface adds a reference, which is given back by hand so that only the
    // one held by the smart pointer remains.
    object->release();
    ASSERT_EQ(resultOk, object->queryInterface(FUnknown::iid, &answer));
    object->release();
    EXPECT_EQ(1, object->getRefCount());
}

// 0x8000 and 0xFFFF become negative when taken as signed 16-bit values, and would then pass a
// plain "below 128" test.
TEST(StringAscii, UnitsFromTheTopHalfAreNotAscii)
{
    struct Case {
        std::u16string text;
        bool ascii;
    } const kCases[] = {
        {u"plain", true}, {u"caf\u00E9", false}, {u"\u8000", false}, {u"\uFFFF", false}, {u"", true},
    };
    for (const Case& c : kCases) {
        W w(c.text.c_str());
        EXPECT_EQ(c.ascii, ConstString(w.p()).isAsciiString());
    }
    EXPECT_FALSE(ConstString::isCharAscii(char16(0x8001)));
    EXPECT_TRUE(ConstString::isCharAscii(char16(0x7F)));
    EXPECT_FALSE(ConstString("\xC3").isAsciiString());
}

TEST(StringView, OffsetsAndLengths)
{
    ConstString text("abcdef");
    ConstString tail(text, 2);
    EXPECT_EQ(4, tail.length());
    EXPECT_EQ('c', tail.getChar8(0));
    // An offset beyond the end gives an empty view instead of one pointing past the text.
    ConstString beyond(text, 10);
    EXPECT_EQ(0, beyond.length());
    ConstString part("abcdef", 3);
    EXPECT_EQ(3, part.length());
    // Memory holds 'd' at index 3, but the view ends there by its length and not by a terminator,
    // so it reads 0.
    EXPECT_EQ(0, part.getChar8(3));
    EXPECT_EQ(0, ConstString(static_cast<const char8*>(nullptr)).length());
    // A view of null still returns empty text, so the result can be used as a string.
    EXPECT_STREQ("", ConstString(static_cast<const char8*>(nullptr)).text8());
}

} // namespace
