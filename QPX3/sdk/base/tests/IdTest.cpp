// 16-byte ids: the id table, text forms, print styles; atomic helpers and
// smart pointers.
#include "SdkTestUtil.h"

#include "sdk/base/core/uidtext.h"
#include "sdk/base/factory/ipluginfactory.h"
#include "sdk/base/objects/iattributes.h"
#include "sdk/base/qpx/icomponent.h"
#include "sdk/base/qpx/ieditcontroller.h"
#include "sdk/base/qpx/iunitinfo.h"
#include "sdk/base/strings/istring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

using namespace Ostrel;
using namespace sdktest;

namespace {

// One row of the table. The id pointer leads to raw bytes with no terminating zero, so it must be
// compared with memcmp or through FUID and not handled as text. The name serves to label failures.
struct IdCase {
    const char* name;
    const char* id;  // the constant's 16 bytes
    const char* registry;
};

// The ids of the standard as the hosts know them.
const IdCase kIds[] = {
    {"FUnknown", FUnknown_iid, "{00000000-0000-0000-C000-000000000046}"},
    {"ICloneable", ICloneable_iid, "{D45406B9-3A2D-4443-9DAD-9BA985A1454B}"},
    {"IAttributes", IAttributes_iid, "{FA1E32F9-CA6D-46F5-A982-F956B1191B58}"},
    {"IPersistent", IPersistent_iid, "{BA1A4637-3C9F-46D0-A65D-BA0EB85DA829}"},
    {"IUpdateHandler", IUpdateHandler_iid, "{F5246D56-8654-4D60-B026-AFB57B697B37}"},
    {"IDependent", IDependent_iid, "{F52B7AAE-DE72-416D-8AF1-8ACE9DD7BD5E}"},
    {"IStringResult", IStringResult_iid, "{550798BC-8720-49DB-8492-0A153B50B7A8}"},
    {"IString", IString_iid, "{F99DB7A3-0FC1-4821-800B-0CF98E348EDF}"},
    {"IPluginFactory", IPluginFactory_iid, "{7A4D811C-5211-4A1F-AED9-D2EE0B43BF9F}"},
    {"IPluginFactory2", IPluginFactory2_iid, "{0007B650-F24B-4C0B-A464-EDB9F00B2ABB}"},
    {"IPluginFactory3", IPluginFactory3_iid, "{4555A2AB-C123-4E57-9B12-291036878931}"},
    {"IBStream", IBStream_iid, "{C3BF6EA2-3099-4752-9B6B-F9901EE33E9B}"},
    {"IPlugFrame", IPlugFrame_iid, "{367FAF01-AFA9-4693-8D4D-A2A0ED0882A3}"},
    {"IPlugView", IPlugView_iid, "{5BC32507-D060-49EA-A615-1B522B755B29}"},
    {"IPluginBase", IPluginBase_iid, "{22888DDB-156E-45AE-8358-B34808190625}"},
    {"IHostClasses", IHostClasses_iid, "{EEC89683-80DB-4336-9177-273E138A763B}"},
    {"IComponentFactory", IComponentFactory_iid, "{7EA3DDA1-0790-4977-97A4-8588C1B71185}"},
    {"Qpx::IComponent", Qpx::IComponent_iid, "{E831FF31-F2D5-4301-928E-BBEE25697802}"},
    {"Qpx::IAudioProcessor", Qpx::IAudioProcessor_iid, "{42043F99-B7DA-453C-A569-E79D9AAEC33D}"},
    {"Qpx::IEditController", Qpx::IEditController_iid, "{DCD7BBE3-7742-448D-A874-AACC979C759E}"},
    {"Qpx::IEditController2", Qpx::IEditController2_iid, "{7F4EFE59-F320-4967-AC27-A3AEAFB63038}"},
    {"Qpx::IComponentHandler2", Qpx::IComponentHandler2_iid, "{F040B4B3-A360-45EC-ABCD-C045B4D5A2CC}"},
    {"Qpx::IConnectionPoint", Qpx::IConnectionPoint_iid, "{70A4156F-6E6E-4026-9891-48BFAA60D8D1}"},
    {"Qpx::IMessage", Qpx::IMessage_iid, "{936F033B-C6C0-47DB-BB08-82F813C1E613}"},
    {"Qpx::IHostApplication", Qpx::IHostApplication_iid, "{58E595CC-DB2D-4969-8B6A-AF8C36A664E5}"},
    {"Qpx::IUnitInfo", Qpx::IUnitInfo_iid, "{3D4BD6B5-913A-4FD2-A886-E768A5EB92C1}"},
    {"Qpx::IParameterFinder", Qpx::IParameterFinder_iid, "{0F618302-215D-4587-A512-073C77B9D383}"},
    {"Qpx::IMidiMapping", Qpx::IMidiMapping_iid, "{DF0FF9F7-49B7-4669-B63A-B7327ADBF5E5}"},
    {"Qpx::IExternalEffectUsingXQF", Qpx::IExternalEffectUsingXQF_iid, "{07938E89-BA0D-4CA8-8C72-86ABA9DDA95B}"},
};

// Checks both directions for each row, bytes to text and text to bytes, so an error that cancels
// itself out in a round trip still shows against the fixed registry text.
TEST(FuidTable, EveryIdRoundTripsThroughItsRegistryText)
{
    for (const IdCase& c : kIds) {
        SCOPED_TRACE(c.name);
        // The registry form takes 38 characters, braces and four dashes included, plus the
        // terminating zero, so 40 is enough.
        char text[40];
        FUID(c.id).toRegistryString(text);
        EXPECT_STREQ(text, c.registry);
        FUID parsed;
        // A fresh FUID per row keeps bytes of an earlier row from passing the comparison. The
        // ASSERT ends the test here, since comparing bytes after a failed read would tell nothing.
        ASSERT_TRUE(parsed.fromRegistryString(c.registry));
        // Ids may contain zero bytes, as FUnknown's does from its fifth byte on, so a string
        // comparison would stop too early.
        EXPECT_EQ(0, std::memcmp(parsed.data, c.id, 16));
    }
}

TEST(FuidTable, InterfaceClassesCarryTheirIds)
{
    // Pairs the static iid of a class with the separate constant of the same name. The two are
    // declared independently of this table, and a lookup by one must match a class that answers to
    // the other.
    const std::pair<const FUID*, const char*> kClasses[] = {
        {&FUnknown::iid, FUnknown_iid},
        {&IDependent::iid, IDependent_iid},
        {&IUpdateHandler::iid, IUpdateHandler_iid},
        {&IAttributes::iid, IAttributes_iid},
        {&IStringResult::iid, IStringResult_iid},
        {&IString::iid, IString_iid},
        {&IPluginBase::iid, IPluginBase_iid},
        {&IPluginFactory::iid, IPluginFactory_iid},
        {&IPluginFactory2::iid, IPluginFactory2_iid},
        {&IPluginFactory3::iid, IPluginFactory3_iid},
        {&IBStream::iid, IBStream_iid},
        {&Qpx::IComponent::iid, Qpx::IComponent_iid},
        {&Qpx::IEditController::iid, Qpx::IEditController_iid},
        {&Qpx::IUnitInfo::iid, Qpx::IUnitInfo_iid},
    };
    // The star picks FUID's comparison with raw id bytes, which looks at the contents and not at
    // the two addresses.
    for (const auto& c : kClasses)
        EXPECT_TRUE(*c.first == c.second);
}

TEST(FuidText, WordsPrintInStoredOrder)
{
    // Small words make the grouping visible. Word 2 fills the two middle groups 0000-0002, while
    // word 3 is split by a dash: its upper half is the group 0000 and its lower half 0003 opens
    // the last group, followed by 00000004.
    FUID id(1, 2, 3, 4);
    char text[40];
    id.toString(text);
    EXPECT_STREQ(text, "00000001000000020000000300000004");
    id.toRegistryString(text);
    EXPECT_STREQ(text, "{00000001-0000-0002-0000-000300000004}");
    // The words are counted from one here, so getLong3 gives the third constructor argument.
    EXPECT_EQ(3u, id.getLong3());
    uint32 l1, l2, l3, l4;
    // to4Int undoes the four-word constructor. Checking the first and last word is enough to
    // notice a reversed order.
    FUID(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B).to4Int(l1, l2, l3, l4);
    EXPECT_EQ(0xC3BF6EA2u, l1);
    EXPECT_EQ(0x1EE33E9Bu, l4);
    // The cast keeps the comparison within char. As an int 0xC3 is 195, but where char is signed
    // the stored byte reads as -61 and the two would never be equal.
    EXPECT_EQ(char(0xC3), FUID(IBStream_iid).data[0]);  // most significant byte first
    id.toString(nullptr);  // nothing happens
}

TEST(FuidText, FromStringAcceptsOnlyThirtyTwoCharacters)
{
    // A value that is neither zero nor the id being read, so a failed read that clears the target
    // or half fills it is noticed.
    const FUID before(9, 9, 9, 9);
    // The row with a space in the middle has 33 characters and so already fails on its length. A
    // non-hex character inside 32 does not make a text fail, as the next test shows. The accepted
    // row is lower case, so the case of the digits does not matter.
    struct Case {
        const char* text;
        bool ok;
    } const kCases[] = {
        {"0000000100000002000000030000000", false},    // 31
        {"000000010000000200000003000000045", false},  // 33
        {"", false},
        {nullptr, false},
        {"c3bf6ea230994752 9b6bf9901ee33e9b", false},
        {"c3bf6ea2309947529b6bf9901ee33e9b", true},
    };
    for (const Case& c : kCases) {
        // Set anew for each row, because the accepted row overwrites it.
        FUID id = before;
        EXPECT_EQ(c.ok, id.fromString(c.text)) << (c.text ? c.text : "null");
        if (!c.ok)
            EXPECT_TRUE(id == before);
        else
            EXPECT_TRUE(id == FUID(IBStream_iid));
    }
}

TEST(FuidText, PairsReadAsHexNumbersOfAtMostTwoDigits)
{
    // "G1" begins with a non-hex character: 0; "1G" has one leading digit: 1.
    FUID id;
    // The 32 characters are read as the pairs G1, 1G, FF, ff, zz, then zeros up to 0A, which gives
    // the bytes 0, 1, 255, 255, 0 and at the end 10. The call still returns true: callers can't
    // rely on fromString to refuse text that isn't hex.
    ASSERT_TRUE(id.fromString("G11GFFffzz000000000000000000000A"));
    EXPECT_EQ(0, id.data[0]);
    EXPECT_EQ(1, id.data[1]);
    EXPECT_EQ(char(0xFF), id.data[2]);
    EXPECT_EQ(char(0xFF), id.data[3]);
    EXPECT_EQ(0, id.data[4]);
    EXPECT_EQ(0x0A, id.data[15]);
}

TEST(FuidText, RegistryFormReadsOnlyTheDigitGroups)
{
    FUID id;
    // The x stands where a brace or dash would be, which keeps the length at 38. The digit groups
    // are found by position, so the characters between them are not checked.
    EXPECT_TRUE(id.fromRegistryString("xC3BF6EA2x3099x4752x9B6BxF9901EE33E9Bx"));
    EXPECT_TRUE(id == FUID(IBStream_iid));
    // Holds the value from the good read above. Both refused texts, the one without its closing
    // brace and the null one, must leave the id at it.
    const FUID kept = id;
    EXPECT_FALSE(id.fromRegistryString("{C3BF6EA2-3099-4752-9B6B-F9901EE33E9B"));  // 37
    EXPECT_FALSE(id.fromRegistryString(nullptr));
    EXPECT_TRUE(id == kept);
}

TEST(FuidText, PrintStyles)
{
    const FUID id(0x12345678, 0x9ABCDEF0, 0x0F1E2D3C, 0x4B5A6978);
    // Styles 0 to 2 have their own forms. Any other number tried here, above the range or
    // negative, falls back to the class form of style 3, so an unknown style still gives usable
    // text.
    struct Case {
        int32 style;
        const char* text;
    } const kCases[] = {
        {0, "INLINE_UID (0x12345678, 0x9ABCDEF0, 0x0F1E2D3C, 0x4B5A6978)"},
        {1, "DECLARE_UID (0x12345678, 0x9ABCDEF0, 0x0F1E2D3C, 0x4B5A6978)"},
        {2, "FUID (0x12345678, 0x9ABCDEF0, 0x0F1E2D3C, 0x4B5A6978)"},
        {3, "DECLARE_CLASS_IID (Interface, 0x12345678, 0x9ABCDEF0, 0x0F1E2D3C, 0x4B5A6978)"},
        {7, "DECLARE_CLASS_IID (Interface, 0x12345678, 0x9ABCDEF0, 0x0F1E2D3C, 0x4B5A6978)"},
        {-1, "DECLARE_CLASS_IID (Interface, 0x12345678, 0x9ABCDEF0, 0x0F1E2D3C, 0x4B5A6978)"},
    };
    for (const Case& c : kCases) {
        // The longest expected text, the class form, has 77 characters and a terminating zero, so
        // it fits.
        char text[128];
        id.print(text, c.style);
        EXPECT_STREQ(text, c.text);
    }
    // With a null buffer print writes to standard output and adds a newline, which the buffer form
    // doesn't have. The capture has to start before the call, and fetching the captured text ends
    // it.
    testing::internal::CaptureStdout();
    id.print(nullptr, 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(kCases[2].text) + "\n");
}

// The digits mix upper and lower case, so comparing with the upper case registry text below covers
// both. Unlike the registry form, this text has no braces.
DECLARE_UID_TEXT(kTextDeclared, "3814bc2b-A340-41D8-9a93-F91DD2121E57")

// A class id declared from its registry text has the bytes the registry
// form reads back, whatever the digits' case.
TEST(FuidText, DeclaredFromRegistryTextGivesTheSameBytes)
{
    FUID parsed;
    ASSERT_TRUE(parsed.fromRegistryString("{3814BC2B-A340-41D8-9A93-F91DD2121E57}"));
    EXPECT_EQ(parsed, FUID(kTextDeclared));
    // Words are counted from zero here, unlike getLong3. Word 2 joins the fourth group 9A93 with
    // F91D, the first four digits of the fifth group.
    EXPECT_EQ(0x9A93F91Du, uidTextWord("3814BC2B-A340-41D8-9A93-F91DD2121E57", 2));
}

TEST(FuidText, OnlyWellFormedRegistryTextIsAnId)
{
    // This check is stricter than fromRegistryString, which accepts other characters in place of
    // dashes. The row with the misplaced dash still has 36 characters and four dashes, so neither
    // length nor the number of dashes is enough: their positions count.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"3814BC2B-A340-41D8-9A93-F91DD2121E57", true},
        {"3814BC2B-A340-41D8-9A93-F91DD2121E5", false},    // a digit short
        {"3814BC2B-A340-41D8-9A93-F91DD2121E577", false},  // a digit long
        {"3814BC2BA340-41D8-9A93-F91DD2121E57-", false},   // dash misplaced
        {"3814BC2B-A340-41D8-9A93-F91DD2121G57", false},   // not hex
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.valid, uidTextIsValid(c.text)) << c.text;
}

TEST(FuidValue, ValidityComparisonAndGeneration)
{
    // A default id is all zeros and counts as not valid. Setting just the last byte makes it
    // valid, so the check has to look at all 16 bytes.
    FUID zero;
    EXPECT_FALSE(zero.isValid());
    zero.data[15] = 1;
    EXPECT_TRUE(zero.isValid());
    // A null byte pointer gives an id that is not valid, so callers can test for it afterwards.
    EXPECT_FALSE(FUID(static_cast<const char*>(nullptr)).isValid());

    // The later comparisons use a, so the test stops if no id could be made. Two generated ids
    // must differ from one another.
    FUID a, b;
    ASSERT_TRUE(a.generate());
    ASSERT_TRUE(b.generate());
    EXPECT_TRUE(a.isValid());
    EXPECT_TRUE(a != b);
    // Raw bytes may stand on either side of the comparison. A null pointer is unequal to a
    // generated id.
    EXPECT_TRUE(a == static_cast<const char*>(a.data));
    EXPECT_TRUE(static_cast<const char*>(a.data) == a);
    EXPECT_FALSE(a == static_cast<const char*>(nullptr));
    FUID c;
    // Assigns from the raw bytes, not from another FUID.
    c = a.data;
    EXPECT_TRUE(c == a);
    EXPECT_TRUE(FUID(1, 0, 0, 0) < FUID(2, 0, 0, 0));
}

TEST(Atomics, ReturnPreviousOrNewValuesAsDocumented)
{
    int32 count = 1;
    // The FAtomic functions return the value from before the change: the count goes from 1 to 0
    // and the call gives 1. Code that deletes on the last reference must therefore compare this
    // result with 1.
    EXPECT_EQ(1, FAtomicDecrement(count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(0, FAtomicIncrement(count));
    EXPECT_EQ(1, FAtomicAdd(count, 5));
    EXPECT_EQ(6, count);
    // atomicAdd returns the new value instead, 6 + 4 = 10. Swapping it for FAtomicAdd without
    // changing the comparison around it would shift the result by the amount added.
    EXPECT_EQ(10, FUnknown::atomicAdd(count, 4));
    // The count is 10 and not the expected 9, so nothing is stored and the result is false.
    EXPECT_FALSE(FAtomicCompareAndSwap(count, 9, 1));
    EXPECT_EQ(10, count);
    EXPECT_TRUE(FAtomicCompareAndSwap(count, 10, 1));
    EXPECT_EQ(1, count);
}

TEST(Atomics, CountsStayExactUnderContention)
{
    // A plain int32 and not a std::atomic: the helpers alone have to make the changes indivisible.
    int32 count = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&count] {
            // One round adds 1, adds 1 and takes 1 away, a net gain of 1. Eight threads with 20000
            // rounds give 160000, and a single lost update would change the sum. Both families of
            // helpers work on the same variable, so they must be atomic towards each other.
            for (int i = 0; i < 20000; ++i) {
                FAtomicIncrement(count);
                FUnknown::atomicAdd(count, 1);
                FAtomicDecrement(count);
            }
        });
    // Joining comes before the count is read and before it goes out of scope, since the threads
    // hold a reference to it. Destroying a thread that was not joined would end the program.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(8 * 20000, count);
}

TEST(SmartPointers, IPtrHoldsExactlyOneReference)
{
    int destroyed = 0;
    // The raw pointers keep the reference each object is created with. That lets the test read the
    // counts after the smart pointers are gone, and obliges it to release both at the end.
    auto* a = new Counted(&destroyed);
    auto* b = new Counted(&destroyed);
    {
        // Wrapping a raw pointer adds a reference, so the count goes from 1 to 2.
        IPtr<Counted> p(a);
        EXPECT_EQ(2, a->getRefCount());
        p = a;  // the pointer it holds: no change
        EXPECT_EQ(2, a->getRefCount());
        // Assignment gives back the reference to a, from 2 to 1, and takes one on b, from 1 to 2.
        p = b;
        EXPECT_EQ(1, a->getRefCount());
        EXPECT_EQ(2, b->getRefCount());
        IPtr<Counted> copy(p);
        EXPECT_EQ(3, b->getRefCount());
        // The false argument takes over the reference from new without adding another. With the
        // default the object would stay at 1 after the block and never be destroyed.
        IPtr<Counted> adopted(new Counted(&destroyed), false);
        EXPECT_EQ(1, adopted->getRefCount());
    }
    EXPECT_EQ(1, destroyed);  // the adopted one
    // Leaving the block drops the references of p and copy, which takes b from 3 to 1.
    EXPECT_EQ(1, b->getRefCount());
    a->release();
    b->release();
    EXPECT_EQ(3, destroyed);
}

TEST(SmartPointers, FUnknownPtrAsksForTheInterface)
{
    int destroyed = 0;
    auto* object = new Counted(&destroyed);
    {
        // The constructor asks the object for the interface, and a successful answer brings a
        // reference that the pointer then holds: 1 becomes 2.
        FUnknownPtr<IDependent> dependent(object->unknownCast());
        ASSERT_TRUE(dependent);
        EXPECT_EQ(2, object->getRefCount());
        // A refused interface leaves the pointer empty and the count unchanged, so there is
        // nothing to give back.
        FUnknownPtr<IBStream> stream(object->unknownCast());
        EXPECT_FALSE(stream);
        EXPECT_EQ(2, object->getRefCount());
        FUnknownPtr<IBStream> none(nullptr);
        EXPECT_FALSE(none);
    }
    // The block's end released the reference held by dependent. The two empty pointers had none to
    // release.
    EXPECT_EQ(1, object->getRefCount());
    object->release();
    EXPECT_EQ(1, destroyed);
}

} // namespace
