// Parameters: the conversions of each kind, texts, change notification and
// the container.
#include "ComponentTestUtil.h"

#include "sdk/component/parametercontainer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Ostrel;
using namespace Ostrel::Qpx;
using namespace comptest;

namespace {

// Takes a normalized value and returns its text. Because the buffer starts full of a visible
// character, an expected empty string proves that toString wrote a terminator and did not simply
// leave the buffer alone.
std::u16string textOf(const Parameter& p, ParamValue v)
{
    String128 text;
    for (char16& c : text)
        c = 'z';  // whatever the buffer held before
    p.toString(v, text);
    return u16(text);
}

// The other fields are zero, so parameters made from this info start at a default of 0.
ParameterInfo infoWithSteps(int32 stepCount)
{
    ParameterInfo info{};
    info.stepCount = stepCount;
    return info;
}

// A range parameter that counts its change notifications.
class Watched : public RangeParameter {
public:
    using RangeParameter::RangeParameter;
    // Counts the calls and keeps the last message without calling the base version.
    void updateDone(int32 message) override
    {
        ++notifications;
        lastMessage = message;
    }
    int notifications = 0;
    int32 lastMessage = 0;
};

} // namespace

// Checks both directions of the conversion for each kind. Continuous ranges scale linearly: -12 +
// 0.25 * 24 = -6, and (6 + 12) / 24 = 0.75.
TEST(ParameterConversion, TableOfKinds)
{
    auto* plain = new Parameter;
    auto* continuous = new RangeParameter(infoWithSteps(0), -12.0, 12.0);
    auto* stepped = new RangeParameter(infoWithSteps(10), 0.0, 10.0);
    // With more than one step the plain value is the minimum plus a step number, so the maximum of
    // 100 is never reached: the top is 20 + 4 = 24. Backwards it is (22 - 20) / 4 = 0.5.
    // Normalized 0.39 gives step 1, not the step 2 that rounding 0.39 * 4 = 1.56 would give.
    auto* shortRange = new RangeParameter(infoWithSteps(4), 20.0, 100.0);
    // A list made from an info counts up from the step count in that info, here 0, so three
    // strings give 3. The title constructor starts at -1 instead, where three strings would give
    // 2.
    auto* list = new StringListParameter(infoWithSteps(0));
    list->appendString(w(u"a"));
    list->appendString(w(u"b"));
    list->appendString(w(u"c"));  // step count 3

    // Each row holds two independent checks; the second input is not the result of the first
    // conversion.
    struct Case {
        const char* what;
        Parameter* p;
        double normalized, plainValue;  // toPlain(normalized) == plainValue
        double plainIn, normalizedOut;  // toNormalized(plainIn) == normalizedOut
    } cases[] = {
        {"plain", plain, 0.3, 0.3, 0.7, 0.7},
        {"continuous range", continuous, 0.25, -6.0, 6.0, 0.75},
        {"stepped 0..10 top", stepped, 1.0, 10.0, 3.0, 0.3},
        {"stepped 0..10 half", stepped, 0.5, 5.0, 10.0, 1.0},
        {"stepped 20..100 by 4: max unused", shortRange, 1.0, 24.0, 22.0, 0.5},
        {"stepped 20..100 by 4: share", shortRange, 0.39, 21.0, 20.0, 0.0},
        {"string list", list, 0.5, 2.0, 3.0, 1.0},
        {"string list bottom", list, 0.0, 0.0, 1.0, 1.0 / 3.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.plainValue, c.p->toPlain(c.normalized)) << c.what;
        EXPECT_DOUBLE_EQ(c.normalizedOut, c.p->toNormalized(c.plainIn)) << c.what;
    }
    // The braces need one common element type, hence the casts. These parameters were never given
    // to a container, so the test releases them itself.
    for (Parameter* p : {static_cast<Parameter*>(plain), static_cast<Parameter*>(continuous),
                         static_cast<Parameter*>(stepped), static_cast<Parameter*>(shortRange),
                         static_cast<Parameter*>(list)})
        p->release();
}

// The step count picks the form of the text: 1 gives On or Off, 0 gives decimals, and larger
// counts on a range give whole numbers.
TEST(ParameterConversion, Texts)
{
    auto* onOff = new Parameter(infoWithSteps(1));
    EXPECT_EQ(u"On", textOf(*onOff, 0.75));
    // The limit itself counts as Off; only values above 0.5 are On.
    EXPECT_EQ(u"Off", textOf(*onOff, 0.5));
    auto* plain = new Parameter(infoWithSteps(0));
    EXPECT_EQ(u"0.2500", textOf(*plain, 0.25));
    // Precision is the number of decimals, and the text is rounded to it: 0.75 becomes 0.8.
    plain->setPrecision(1);
    EXPECT_EQ(u"0.8", textOf(*plain, 0.75));

    auto* stepped = new RangeParameter(infoWithSteps(10), 0.0, 10.0);
    EXPECT_EQ(u"5", textOf(*stepped, 0.5));
    auto* negative = new RangeParameter(infoWithSteps(4), -2.0, 2.0);
    EXPECT_EQ(u"-2", textOf(*negative, 0.0));
    auto* continuous = new RangeParameter(infoWithSteps(0), -12.0, 12.0);
    EXPECT_EQ(u"6.0000", textOf(*continuous, 0.75));
    // On/off of a range parameter looks at the plain value.
    auto* switchRange = new RangeParameter(infoWithSteps(1), 0.0, 2.0);
    // A range with one step converts linearly, 0.3 * 2 = 0.6, and 0.6 is above one half. Judging
    // the normalized 0.3 instead would print Off.
    EXPECT_EQ(u"On", textOf(*switchRange, 0.3));  // plain 0.6
    for (Parameter* p : {onOff, plain, static_cast<Parameter*>(stepped), static_cast<Parameter*>(negative),
                         static_cast<Parameter*>(continuous), static_cast<Parameter*>(switchRange)})
        p->release();
}

// Reading differs by kind: a continuous range clamps its result to 0..1, while a plain parameter
// and a stepped range do not. A caller that needs the limits must clamp, as setNormalized does.
TEST(ParameterConversion, ReadingTexts)
{
    auto* plain = new Parameter;
    ParamValue v = -1;
    EXPECT_TRUE(plain->fromString(w(u"1,5"), v));  // a comma is a decimal point
    EXPECT_EQ(1.5, v);                             // no clamping
    // Text in front of the number is skipped.
    EXPECT_TRUE(plain->fromString(w(u"gain 0.25"), v));
    EXPECT_EQ(0.25, v);

    auto* continuous = new RangeParameter(infoWithSteps(0), -12.0, 12.0);
    v = -1;
    // (30 + 12) / 24 = 1.75 is clamped to 1, and -40 gives a negative share that is clamped to 0.
    EXPECT_TRUE(continuous->fromString(w(u"30"), v));
    EXPECT_EQ(1.0, v);
    EXPECT_TRUE(continuous->fromString(w(u"-40"), v));
    EXPECT_EQ(0.0, v);
    // Reset so that the failed read below can be seen to leave the output untouched.
    v = 0.5;
    EXPECT_FALSE(continuous->fromString(w(u"abc"), v));
    EXPECT_EQ(0.5, v);

    auto* stepped = new RangeParameter(infoWithSteps(10), 0.0, 10.0);
    EXPECT_TRUE(stepped->fromString(w(u"7"), v));
    EXPECT_DOUBLE_EQ(0.7, v);
    // 14 / 10 = 1.4 is passed on as it is.
    EXPECT_TRUE(stepped->fromString(w(u"14"), v));  // not clamped
    EXPECT_DOUBLE_EQ(1.4, v);
    for (Parameter* p : {plain, static_cast<Parameter*>(continuous), static_cast<Parameter*>(stepped)})
        p->release();
}

// Here the step count is the number of strings minus one. Walks a list from empty to two strings,
// then reads texts back.
TEST(StringList, TextsAndIndices)
{
    auto* onOff = new StringListParameter(w(u"Power"), 3);
    EXPECT_EQ(-1, onOff->getInfo().stepCount);
    // At step count -1 both conversions answer 0 instead of calculating with a negative count.
    EXPECT_EQ(0.0, onOff->toPlain(0.7));
    EXPECT_EQ(0.0, onOff->toNormalized(2.0));
    EXPECT_EQ(u"", textOf(*onOff, 0.5));

    onOff->appendString(w(u"Off"));
    EXPECT_EQ(0, onOff->getInfo().stepCount);
    EXPECT_EQ(u"Off", textOf(*onOff, 0.0));
    // One string means zero steps, so the whole range maps to index 0.
    EXPECT_EQ(u"Off", textOf(*onOff, 1.0));

    onOff->appendString(w(u"On"));
    EXPECT_EQ(1, onOff->getInfo().stepCount);
    EXPECT_EQ(u"On", textOf(*onOff, 0.6));
    EXPECT_EQ(u"Off", textOf(*onOff, 0.4));
    // Text lookup does not clamp its input: a negative value leads to an index below zero, which
    // has no string and gives an empty text.
    EXPECT_EQ(u"", textOf(*onOff, -0.6));
    ParamValue v = 0.25;
    EXPECT_TRUE(onOff->fromString(w(u"On"), v));
    EXPECT_EQ(1.0, v);
    v = 0.25;
    // Only an exact match counts: different case, a mere beginning and a longer text all fail.
    EXPECT_FALSE(onOff->fromString(w(u"on"), v));
    EXPECT_FALSE(onOff->fromString(w(u"O"), v));
    EXPECT_FALSE(onOff->fromString(w(u"Onn"), v));
    EXPECT_EQ(0.25, v);
    onOff->release();
}

// A change is judged after clamping, and only a real change sends a notification.
TEST(ParameterValue, SetNormalizedClampsAndNotifiesOnlyOnChange)
{
    auto* p = new Watched(w(u"Level"), 1, nullptr, 0.0, 10.0, 5.0);
    EXPECT_EQ(0.0, p->getNormalized());  // not the default
    // The default is given as a plain value and stored normalized: 5 / 10 = 0.5.
    EXPECT_EQ(0.5, p->getInfo().defaultNormalizedValue);
    EXPECT_TRUE(p->setNormalized(1.5));
    EXPECT_EQ(1.0, p->getNormalized());
    EXPECT_EQ(1, p->notifications);
    EXPECT_EQ(Parameter::kChangedMessage, p->lastMessage);
    // 1.0 equals what the earlier 1.5 was clamped to, so nothing is sent.
    EXPECT_FALSE(p->setNormalized(1.0));
    EXPECT_EQ(1, p->notifications);
    EXPECT_TRUE(p->setNormalized(-3.0));
    EXPECT_EQ(0.0, p->getNormalized());
    EXPECT_EQ(2, p->notifications);
    p->release();
}

// A parameter built from an info takes the default as its current value, unlike one built from a
// title, which starts at 0.
TEST(ParameterValue, InfoConstructorStartsAtTheDefault)
{
    ParameterInfo info{};
    info.defaultNormalizedValue = 0.3;
    auto* p = new Parameter(info);
    EXPECT_EQ(0.3, p->getNormalized());
    EXPECT_EQ(4, p->getPrecision());
    EXPECT_STREQ("Parameter", p->isA());
    p->release();
    auto* list = new StringListParameter(info);
    EXPECT_TRUE(list->isTypeOf("Parameter", true));
    EXPECT_FALSE(list->isTypeOf("RangeParameter", true));
    list->release();
}

// Without an explicit tag a parameter gets its position as id. Lookup by id and lookup by index
// are separate, and both must cope with an empty container.
TEST(ParameterContainerTest, TagsLookupAndOrder)
{
    ParameterContainer container;
    EXPECT_EQ(nullptr, container.getParameter(0));
    EXPECT_EQ(nullptr, container.getParameterByIndex(0));
    // The cast picks the overload that takes a title; a bare null would also fit the one that
    // takes a parameter.
    EXPECT_EQ(nullptr, container.addParameter(static_cast<const char16*>(nullptr)));

    Parameter* a = container.addParameter(w(u"A"));
    Parameter* b = container.addParameter(w(u"B"), w(u"dB"), 3, 0.5);
    Parameter* c = container.addParameter(w(u"C"));
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(0u, a->getInfo().id);
    EXPECT_EQ(1u, b->getInfo().id);
    EXPECT_EQ(2u, c->getInfo().id);
    EXPECT_EQ(u"dB", u16(b->getInfo().units));
    EXPECT_EQ(3, b->getInfo().stepCount);
    EXPECT_EQ(0.5, b->getNormalized());

    // The last argument is the tag, 1, already used by B. The container accepts it, but lookup by
    // id stops at the first match, so the newcomer is reached only by index.
    Parameter* duplicate = container.addParameter(w(u"Again"), nullptr, 0, 0, 0, 1);
    EXPECT_EQ(b, container.getParameter(1));  // the one added first
    EXPECT_EQ(duplicate, container.getParameterByIndex(3));
    EXPECT_EQ(nullptr, container.getParameterByIndex(4));
    EXPECT_EQ(nullptr, container.getParameterByIndex(-1));
    EXPECT_EQ(nullptr, container.getParameter(77));
}

// The container owns one reference to each parameter and gives it back in removeAll or when it is
// destroyed.
TEST(ParameterContainerTest, HoldsTheOnlyReferenceAndGrows)
{
    auto* container = new ParameterContainer;
    auto* kept = new RangeParameter(w(u"Kept"), 500);
    kept->addRef();
    EXPECT_TRUE(container->addParameter(kept));  // the container takes over the first reference
    EXPECT_EQ(2, kept->getRefCount());
    // Adding many entries must not disturb those already stored: the parameter with tag 500 is
    // still found.
    for (int i = 0; i < 20; ++i)
        container->addParameter(w(u"p"));
    EXPECT_EQ(21, container->getParameterCount());
    EXPECT_EQ(kept, container->getParameter(500));
    container->removeAll();
    EXPECT_EQ(0, container->getParameterCount());
    EXPECT_EQ(1, kept->getRefCount());
    // An emptied container can be filled again.
    container->addParameter(w(u"again"));
    EXPECT_EQ(1, container->getParameterCount());
    delete container;
    kept->release();
}
