// Host values kept by a controller, and typed attribute-list entries, over
// the stand-in host's own values and attribute lists.
#include "PAttributes.h"
#include "PValueContainer.h"

#include "DefaultPool.h"
#include "StavioHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Ostrel;
using stavio::HostOptions;
using stavio::StavioHost;

namespace {

// Each byte becomes one UTF-16 unit with no decoding, so this suits ASCII literals only: where
// char is signed, a byte above 127 would be sign-extended (0xE9 to 0xFFE9).
std::u16string u(const char* s)
{
    std::u16string out;
    while (*s)
        out.push_back(char16_t(*s++));
    return out;
}
// The pointer borrows the string's storage. In c(u("x")) the temporary dies at the end of the full
// statement, so text used by later statements needs a named string, as a and b are in the list
// test.
const char16* c(const std::u16string& s)
{
    return reinterpret_cast<const char16*>(s.c_str());
}
std::u16string text(IValue* v)
{
    int32 length = 0;
    // The first call has no buffer and only asks for the length; the second fills a buffer of that
    // size.
    v->getText(nullptr, &length);
    // At least one zeroed unit, so a length of 0 still leaves a valid buffer that reads as an
    // empty string.
    std::vector<char16> buf(size_t(length > 0 ? length : 1), 0);
    v->getText(buf.data(), &length);
    return std::u16string(reinterpret_cast<const char16_t*>(buf.data()));
}

// Keeps the tag of each change notice in order of arrival, so a test can check both who was told
// and how often.
class Recorder : public IPlugController {
public:
    std::vector<int32> tags;
    ResultCode getParameter(const char8*, IParameter**) override { return resultFalse; }
    ResultCode parameterChanged(IParameter*, int32 tag) override
    {
        tags.push_back(tag);
        return resultOk;
    }
    ResultCode queryInterface(const TUID _iid, void** obj) override
    {
        if (queryInterfaceAs<IPlugController>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
            return resultOk;
        *obj = nullptr;
        return noInterface;
    }
    // The fixture owns the recorder as a plain member, so the counts are constant and no release
    // can delete it.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
};

class ValueContainerTest : public ::testing::Test {
protected:
    void SetUp() override { host = new StavioHost(HostOptions()); }
    // Runs after the test body's locals are gone, so the containers are destroyed while the host
    // still lives.
    void TearDown() override
    {
        host->shutdown();
        host->release();
    }
    IHostClasses* classes() { return static_cast<IHostClasses*>(host); }
    StavioHost* host = nullptr;
    Recorder controller;
};

} // namespace

TEST_F(ValueContainerTest, ValuesAreMadeAttachedAndFoundByTagAndName)
{
    PValueContainer values(classes(), &controller);
    IValue* gain = values.addIntValue(1, "gain", -10, 10, 3, true, false);
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->getInt(), 3);
    EXPECT_EQ(gain->getMinInt(), -10);
    EXPECT_EQ(gain->getMaxInt(), 10);
    FUnknownPtr<IValue2> g2(gain);
    ASSERT_TRUE(g2);
    EXPECT_TRUE(g2->getFlag(1));
    EXPECT_FALSE(g2->getFlag(16));
    EXPECT_DOUBLE_EQ(g2->getDefault(), 3.0);

    IValue* second = values.addOnOffValue(1, "Gain", true);  // same tag, other case
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getInt(), 1);
    EXPECT_EQ(values.getValueByTag(1), gain);  // the earliest wins
    EXPECT_EQ(values.getValue("Gain"), second);
    // Names are compared with case: "gain" and "Gain" are two values here, and "GAIN" matches
    // neither.
    EXPECT_EQ(values.getValue("GAIN"), nullptr);
    EXPECT_EQ(values.getValueByTag(42), nullptr);

    gain->setInt(5, true);
    // The whole list is compared, so this also shows that adding the two values sent no notice.
    EXPECT_EQ(controller.tags, (std::vector<int32>{1}));

    values.setValueActive(42, false);  // not there: nothing
    values.setValueActive("gain", false);
    EXPECT_FALSE(gain->isActive());

    char8 name[8];
    // The index counts from 0 in the order of adding and is not the tag: 1 is the second value,
    // and 2 is past the end and gives 0.
    EXPECT_EQ(values.getValueName(1, name, sizeof name), 1);
    EXPECT_STREQ(name, "Gain");
    EXPECT_EQ(values.getValueName(2, name, sizeof name), 0);
    EXPECT_EQ(values.countValues(), 2);
    values.removeAll();
    EXPECT_EQ(values.countValues(), 0);
}

// A window's control may hold a value past its controller (queued input
// reaches it as the controller goes): changed then, it tells nobody.
TEST_F(ValueContainerTest, AValueHeldPastItsContainerTellsNoController)
{
    IValue* kept = nullptr;
    {
        PValueContainer values(classes(), &controller);
        kept = values.addIntValue(7, "send", 0, 10, 0, true, false);
        ASSERT_NE(kept, nullptr);
        // The test's own reference keeps the value alive when the container goes at the end of the
        // block; the release below balances it.
        kept->addRef();
        kept->setInt(1, true);
    }
    kept->setInt(2, true);
    // One 7 from the change to 1 inside the block; the change to 2 after it adds nothing, though
    // it asks for a notice too.
    EXPECT_EQ(controller.tags, (std::vector<int32>{7}));
    kept->release();
}

TEST_F(ValueContainerTest, TextListsShowTheDefaultOrElseTheFirstItem)
{
    PValueContainer values(classes(), nullptr);
    const std::u16string a = u("Mix 1"), b = u("Mix 2");
    // The null pointer ends the list; no count is passed.
    const char16* items[] = {c(a), c(b), nullptr};
    IValue* first = values.addStringListValue(3, "mix", items, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(text(first), a);
    IValue* chosen = values.addStringListValue(4, "mix2", items, c(b));
    EXPECT_EQ(text(chosen), b);
    IValue* plain = values.addStringValue(5, "title", c(u("ZQ640")));
    EXPECT_EQ(text(plain), u("ZQ640"));
    IValue* f = values.addFloatValue(6, "level", -1.0, 1.0, 0.25, 2);
    EXPECT_DOUBLE_EQ(f->getFloat(), 0.25);
}

TEST_F(ValueContainerTest, WithoutHostClassesNothingIsMade)
{
    PValueContainer values(nullptr, &controller);
    EXPECT_EQ(values.addIntValue(1, "x", 0, 1, 0), nullptr);
    EXPECT_EQ(values.addStringValue(1, "x", nullptr), nullptr);
    EXPECT_EQ(values.storeValues("G"), 0);
    EXPECT_EQ(values.loadValues("G", false), 0);
}

TEST_F(ValueContainerTest, ValuesGoIntoThePoolAndComeBack)
{
    PValueContainer values(classes(), nullptr);
    values.addIntValue(1, "count", 0, 100, 42);
    values.addFloatValue(2, "level", 0, 1, 0.5);
    values.addStringValue(3, "name", c(u("Studio A")));
    values.addStringValue(4, "empty", c(u("")));
    EXPECT_EQ(values.storeValues("ExtTest"), 1);

    // The values start out different from the stored ones (0 against 42, "x" against "Studio A"),
    // so a load that did nothing would fail the checks.
    PValueContainer fresh(classes(), &controller);
    IValue* count = fresh.addIntValue(1, "count", 0, 100, 0);
    IValue* level = fresh.addFloatValue(2, "level", 0, 1, 0);
    IValue* name = fresh.addStringValue(3, "name", c(u("x")));
    IValue* empty = fresh.addStringValue(4, "empty", c(u("y")));
    IValue* missing = fresh.addIntValue(5, "missing", 0, 9, 7);
    EXPECT_EQ(fresh.loadValues("ExtTest", true), 1);
    EXPECT_EQ(count->getInt(), 42);
    EXPECT_DOUBLE_EQ(level->getFloat(), 0.5);
    EXPECT_EQ(text(name), u("Studio A"));
    EXPECT_EQ(text(empty), u(""));
    // A value with no entry in the pool keeps what it had, and the load still returns 1.
    EXPECT_EQ(missing->getInt(), 7);
    EXPECT_FALSE(controller.tags.empty());  // notify passed on
}

TEST_F(ValueContainerTest, AttributeEntriesReadBackByKind)
{
    void* obj = nullptr;
    ASSERT_EQ(classes()->createHostObject(IAttributes::iid, &obj), resultOk);
    IAttributes* attrs = static_cast<IAttributes*>(obj);

    EXPECT_TRUE(PAttributes::set(attrs, "i", int32(-7)));
    // 2 to the power 40 does not fit in 32 bits, so a narrowing on the way in or out would show.
    EXPECT_TRUE(PAttributes::set(attrs, "u", uint64(1) << 40));
    EXPECT_TRUE(PAttributes::set(attrs, "f", 2.5f));
    EXPECT_TRUE(PAttributes::set(attrs, "s8", "Z640"));
    EXPECT_TRUE(PAttributes::set(attrs, "s16", c(u("Mix"))));

    int32 i = 0;
    EXPECT_TRUE(PAttributes::get(attrs, "i", i));
    EXPECT_EQ(i, -7);
    uint64 big = 0;
    EXPECT_TRUE(PAttributes::get(attrs, "u", big));
    EXPECT_EQ(big, uint64(1) << 40);
    int32 fromFloat = 99;
    EXPECT_TRUE(PAttributes::get(attrs, "f", fromFloat));  // present, other kind
    // The result of get says only that the entry exists. An entry of another kind still overwrites
    // the target, here 99 with 0, so a caller cannot count on its default surviving.
    EXPECT_EQ(fromFloat, 0);
    double d = 0;
    EXPECT_TRUE(PAttributes::get(attrs, "f", d));
    EXPECT_DOUBLE_EQ(d, 2.5);
    bool flag = true;
    EXPECT_FALSE(PAttributes::get(attrs, "nothing", flag));

    std::string s8;
    EXPECT_TRUE(PAttributes::getString8(attrs, "s8", s8));
    EXPECT_EQ(s8, "Z640");
    std::u16string s16;
    EXPECT_TRUE(PAttributes::getString16(attrs, "s16", s16));
    EXPECT_EQ(s16, u("Mix"));
    // Unlike the numeric get, the string getter returns false for an entry of another kind, even
    // for 8-bit text.
    EXPECT_FALSE(PAttributes::getString16(attrs, "s8", s16));
    EXPECT_EQ(PAttributes::getObject(attrs, "i"), nullptr);

    // Entries queued under one key come out first in, first out: 1, then 2, then false once the
    // queue is empty.
    EXPECT_TRUE(PAttributes::queueInt(attrs, "q", 1));
    EXPECT_TRUE(PAttributes::queueInt(attrs, "q", 2));
    int32 q = 0;
    EXPECT_TRUE(PAttributes::unqueueInt(attrs, "q", q));
    EXPECT_EQ(q, 1);
    EXPECT_TRUE(PAttributes::unqueueInt(attrs, "q", q));
    EXPECT_EQ(q, 2);
    EXPECT_FALSE(PAttributes::unqueueInt(attrs, "q", q));

    EXPECT_FALSE(PAttributes::set(nullptr, "i", int32(1)));
    // Gives back the reference that createHostObject handed over.
    attrs->release();
}
