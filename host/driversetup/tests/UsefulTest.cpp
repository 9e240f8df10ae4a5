// The string helpers: comparisons, blanks, replacement and conversions.
#include "Useful.h"

#include "StavioHost.h"

#include <gtest/gtest.h>

using namespace Ostrel;

namespace {

// The result is a temporary. It lasts to the end of the full expression, long enough for a call
// such as f(asC16(t("a"))), but a pointer kept from it would dangle.
std::u16string t(const char* s)
{
    return Useful::getTString(s);
}

TEST(DriverSetupUseful, ComparesWithAndWithoutCase)
{
    struct Case {
        const char* a;
        const char* b;
        bool ignoreCase;
        bool same;
        bool contained;
    };
    // The second text is looked for in the first, not the other way round: "Ostrel LT2+" contains
    // "LT2", but "Ostrel" does not contain "Ostrel LT2".
    const Case cases[] = {
        {"Ostrel LT2", "ostrel lt2", false, false, false},
        {"Ostrel LT2", "ostrel lt2", true, true, true},
        {"Ostrel LT2", "Ostrel LT2", false, true, true},
        {"Ostrel LT2+", "LT2", false, false, true},
        {"Ostrel LT2+", "lt2", false, false, false},
        {"Ostrel", "Ostrel LT2", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        // Every row goes through the UTF-16 and the 8-bit overloads, which have to agree.
        EXPECT_EQ(Useful::isSameString(asC16(t(c.a)), asC16(t(c.b)), c.ignoreCase), c.same);
        EXPECT_EQ(Useful::isSameString(c.a, c.b, c.ignoreCase), c.same);
        EXPECT_EQ(Useful::isContainedInString(asC16(t(c.a)), asC16(t(c.b)), c.ignoreCase), c.contained);
        EXPECT_EQ(Useful::isContainedInString(c.a, c.b, c.ignoreCase), c.contained);
    }
    // Null equals nothing: neither the empty text nor, in the next line, another null. The casts
    // are there to pick the overload.
    EXPECT_FALSE(Useful::isSameString(static_cast<const char16*>(nullptr), asC16(t("")), true));
    EXPECT_FALSE(Useful::isSameString(static_cast<const char8*>(nullptr), static_cast<const char8*>(nullptr), false));
    EXPECT_FALSE(Useful::isContainedInString(static_cast<const char8*>(nullptr), "a", false));
    EXPECT_EQ(Useful::getLowerCaseString("Ostrel ZQ640"), "ostrel zq640");
    EXPECT_EQ(Useful::getLowerCaseString(static_cast<const char8*>(nullptr)), "");
}

TEST(DriverSetupUseful, RemovesBlanks)
{
    struct Case {
        const char* in;
        bool leadingOnly;
        const char* out;
    };
    // Without leadingOnly the inner and trailing blanks go as well. In "  a" a single character is
    // left after the leading blanks, in " a " there are two, "a" and a blank, and the second has
    // to go too.
    const Case cases[] = {
        {"  Ostrel LT2 ", false, "OstrelLT2"},
        {"  Ostrel LT2 ", true, "Ostrel LT2 "},
        {"    ", false, ""},
        {"  a", false, "a"},
        {" a ", false, "a"},  // two characters left: the inner pass runs
    };
    for (const Case& c : cases) {
        std::string s8 = c.in;
        Useful::removeSpaceFromString(&s8, c.leadingOnly);
        EXPECT_EQ(s8, c.out) << '"' << c.in << '"';
        std::u16string s16 = t(c.in);
        Useful::removeSpaceFromString(&s16, c.leadingOnly);
        EXPECT_EQ(s16, t(c.out)) << '"' << c.in << '"';
    }
    // A null string is accepted and nothing happens.
    Useful::removeSpaceFromString(static_cast<std::string*>(nullptr), false);
}

TEST(DriverSetupUseful, ReplacesTheFirstOccurrenceOnly)
{
    std::string s = "In 1 - In 2 - In 3";
    // Just the first " - " gives way, and the result tells whether something was replaced.
    EXPECT_TRUE(Useful::replaceString(&s, " - ", "/"));
    EXPECT_EQ(s, "In 1/In 2 - In 3");
    // An empty pattern would match at position 0 of any text, so it is refused instead of putting
    // "x" in front.
    EXPECT_FALSE(Useful::replaceString(&s, "", "x"));
    EXPECT_FALSE(Useful::replaceString(&s, "absent", "x"));
    EXPECT_FALSE(Useful::replaceString(&s, nullptr, "x"));
    EXPECT_EQ(s, "In 1/In 2 - In 3");
    std::string empty;
    EXPECT_FALSE(Useful::replaceString(&empty, "a", "b"));

    // Two placeholders are filled by two calls in turn: the first call takes the left one and
    // leaves the right one for the next.
    std::u16string w = t("%s is %s");
    EXPECT_TRUE(Useful::replaceString(&w, asC16(t("%s")), asC16(t("Ostrel LT2"))));
    EXPECT_EQ(w, t("Ostrel LT2 is %s"));
    EXPECT_FALSE(Useful::replaceString(&w, asC16(t("")), asC16(t("x"))));
}

TEST(DriverSetupUseful, ConvertsBetweenUtf8AndUtf16)
{
    const char* text = "Z\xC3\xBCrich \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x8E\xB9";  // Zürich 東京 🎹
    const std::u16string w = Useful::getTString(text);
    // The last character takes four bytes in UTF-8 and two units in UTF-16, the pair D83C DFB9, so
    // the way back has to join the pair again.
    EXPECT_EQ(w, u"Z\u00FCrich \u6771\u4EAC \U0001F3B9");
    EXPECT_EQ(Useful::getCString(asC16(w)), text);
    // Broken and cut sequences become U+FFFD; nothing is read past the end.
    EXPECT_EQ(Useful::getTString("a\xC3"), u"a\uFFFD");
    // The literal is split because a hex escape takes in every hex digit that follows, and "b" is
    // one.
    EXPECT_EQ(Useful::getTString("\xFF" "b"), u"\uFFFDb");
    // The first byte announces three, but "c" interrupts the sequence. Both bytes read so far are
    // replaced one by one, and "c" is kept.
    EXPECT_EQ(Useful::getTString("\xE6\x9D" "c"), u"\uFFFD\uFFFDc");
    EXPECT_EQ(Useful::getTString(nullptr), u"");
    EXPECT_EQ(Useful::getCString(nullptr), "");
}

TEST(DriverSetupUseful, ReadsNumbersAndChecksTexts)
{
    // The flag selects base 16: 1A is 1 * 16 + 10 = 26. Without it the number is decimal and ends
    // at the first other character, so "12abc" gives 12.
    EXPECT_EQ(Useful::strToL(asC16(t("1A")), true), 26);
    EXPECT_EQ(Useful::strToL(asC16(t("12abc")), false), 12);
    EXPECT_EQ(Useful::strToL(asC16(t("-7")), false), -7);
    EXPECT_EQ(Useful::strToL(nullptr, true), 0);
    EXPECT_TRUE(Useful::isASCIIString(asC16(t("Ostrel ZQ640"))));
    EXPECT_FALSE(Useful::isASCIIString(asC16(t("Z\xC3\xBCrich"))));
    // Null is no ASCII text, although getCString turns it into an empty one.
    EXPECT_FALSE(Useful::isASCIIString(nullptr));

    const uint8 msg[] = {0xF0, 0x7D, 0x06, 0x40, 0x01};
    const uint8 prefix[] = {0xF0, 0x7D, 0x06};
    EXPECT_TRUE(Useful::isSysExMessage(msg, prefix, 3));
    // Shifted by one byte, the pattern starts with 0x7D while the message starts with 0xF0, so the
    // first byte already differs.
    EXPECT_FALSE(Useful::isSysExMessage(msg, msg + 1, 3));
    // A prefix of length 0 would fit any message and is refused.
    EXPECT_FALSE(Useful::isSysExMessage(msg, prefix, 0));
    EXPECT_FALSE(Useful::isSysExMessage(nullptr, prefix, 3));
}

TEST(DriverSetupUseful, ReadsAHostValuesTextIntoItsBuffer)
{
    stavio::HostOptions options;
    auto* host = new stavio::StavioHost(options);
    void* obj = nullptr;
    ASSERT_EQ(host->createHostObject(IHostStringValue::iid, &obj), resultOk);
    auto* value = static_cast<IValue2*>(obj);
    // Longer than the helper's buffer: of the 300 characters, 255 come back.
    const std::u16string longText(300, u'x');
    value->setText(asC16(longText), false);
    EXPECT_EQ(Useful::getValueString(value), std::u16string(255, u'x'));
    EXPECT_EQ(Useful::getValueString(nullptr), u"");
    EXPECT_EQ(Useful::getIDeviceFromIValue(nullptr), nullptr);
    EXPECT_FALSE(Useful::isAudioTrack(nullptr));
    // The value goes back to the host before shutdown, since the host made it.
    value->release();
    host->shutdown();
    host->release();
}

} // namespace
