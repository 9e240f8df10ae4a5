// Class records, byte for byte, and the module factory.
#include "SdkTestUtil.h"

#include "sdk/base/factory/pluginfactory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Ostrel;
using namespace sdktest;

namespace {

// Keeps zero bytes, so a comparison covers the whole record, including what follows the end of a
// text.
std::string raw(const void* p, size_t n)
{
    return std::string(static_cast<const char*>(p), n);
}

// Builds the expected bytes of a text field: cut to size, then filled with zeros. A text of
// exactly size characters gets no terminator.
std::string field(const std::string& text, size_t size)
{
    std::string f = text.substr(0, size);
    f.resize(size, '\0');
    return f;
}

const FUID kProcessor(0x11111111, 0x22222222, 0x33333333, 0x44444444);

TEST(Records, FactoryInfoBytes)
{
    PFactoryInfo info("Korvane", "https://www.korvane.example", "info@korvane.example", 0);
    // Flags of 0 still read back as 0x10, and 3 as 0x13 below: the constructor adds that bit to
    // whatever it is given.
    EXPECT_EQ(0x10, info.flags);
    // The flags are spelled out as four bytes, lowest first. Their string needs an explicit length
    // because it contains zeros.
    std::string expected = field("Korvane", 64) + field("https://www.korvane.example", 256) +
                           field("info@korvane.example", 128) + std::string("\x10\0\0\0", 4);
    EXPECT_EQ(expected, raw(&info, sizeof(info)));
    EXPECT_EQ(0x13, PFactoryInfo("a", "b", "c", 3).flags);
    // Null texts leave their fields at zero: 64 + 256 + 128 = 448 bytes before the flags.
    PFactoryInfo none(nullptr, nullptr, nullptr, 0x10);
    EXPECT_EQ(std::string(448, '\0') + std::string("\x10\0\0\0", 4), raw(&none, sizeof(none)));
}

TEST(Records, ClassInfo2BytesAndFieldLimits)
{
    // Fills the name field to its last byte, the limit case in which no terminator fits.
    std::string name64(64, 'N');
    PClassInfo2 ci(kProcessor, PClassInfo::kManyInstances, "Audio Module Class", name64.c_str(), 1,
                   "Fx|Dynamics", nullptr, "1.0.4", "QPX3 3.6.0");
    // The fields in memory order: 16 + 4 + 32 + 64 + 4 + 128 + 64 + 64 + 64 = 440 bytes. The
    // vendor was passed as null and is expected as zeros.
    std::string expected = raw(kProcessor.data, 16) + std::string("\xFF\xFF\xFF\x7F", 4) +
                           field("Audio Module Class", 32) + name64 /* no terminator */ +
                           std::string("\x01\0\0\0", 4) + field("Fx|Dynamics", 128) + field("", 64) +
                           field("1.0.4", 64) + field("QPX3 3.6.0", 64);
    ASSERT_EQ(440u, expected.size());
    EXPECT_EQ(expected, raw(&ci, sizeof(ci)));

    PClassInfoW w;
    // Converts the 8-bit record. Name, vendor and version become 16-bit, while category and
    // subCategories stay 8-bit.
    w.fromAscii(ci);
    EXPECT_EQ(0, std::memcmp(w.cid, kProcessor.data, 16));
    EXPECT_EQ(PClassInfo::kManyInstances, w.cardinality);
    EXPECT_EQ(1u, w.classFlags);
    EXPECT_STREQ("Audio Module Class", w.category);
    EXPECT_STREQ("Fx|Dynamics", w.subCategories);
    EXPECT_EQ(std::u16string(63, u'N'), U(w.name));  // cut to 63 and terminated
    EXPECT_EQ(u"1.0.4", U(w.version));
    EXPECT_EQ(u"", U(w.vendor));
    // The 16-bit fields are zero after their text.
    EXPECT_EQ(0, w.version[5]);
    EXPECT_EQ(0, w.version[63]);
    // Checks the layout by offset: 16 + 4 + 32 = 52 for the name, 128 bytes of name up to 180, and
    // four bytes of flags up to 184.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&w);
    EXPECT_EQ('N', bytes[52]);  // name right after the category
    EXPECT_EQ(0, bytes[53]);
    EXPECT_EQ(1, bytes[180]);  // classFlags
    EXPECT_EQ('F', bytes[184]);
}

// context is the address of the counter that the object raises when it is destroyed. The reference
// from new passes to the caller.
FUnknown* makeCounted(void* context)
{
    return (new Counted(static_cast<int*>(context)))->unknownCast();
}

// Stands for a create function that fails.
FUnknown* makeNothing(void*)
{
    return nullptr;
}

// Holds the factory by a plain pointer with the one reference from new, which the destructor gives
// back. A test that releases the factory itself must set the pointer to null.
class FactoryTest : public testing::Test {
protected:
    FactoryTest() : factory(new CPluginFactory(PFactoryInfo("Korvane", "url", "mail", 0))) {}
    ~FactoryTest() override
    {
        if (factory)
            factory->release();
    }
    // The ids differ only in their first word, so any index gives a distinct class, registered or
    // not.
    FUID classId(int i) const { return FUID(0xC1A55000u + uint32(i), 1, 2, 3); }
    // All three classes share the counter destroyed as their context, so it adds up the objects of
    // every class made in a test.
    void registerThree()
    {
        const char* const kNames[] = {"Processor", "Controller", "Editor"};
        for (int i = 0; i < 3; ++i) {
            PClassInfo2 ci(classId(i), PClassInfo::kManyInstances, "Audio Module Class", kNames[i], 0,
                           "Fx", "Korvane", "1.0", "3.6");
            ASSERT_TRUE(factory->registerClass(&ci, makeCounted, &destroyed));
        }
    }
    CPluginFactory* factory;
    int destroyed = 0;
};

TEST_F(FactoryTest, ThreeClassesByIndex)
{
    registerThree();
    EXPECT_EQ(3, factory->countClasses());
    PClassInfo ci;
    EXPECT_EQ(resultOk, factory->getClassInfo(1, &ci));
    EXPECT_STREQ("Controller", ci.name);
    EXPECT_TRUE(classId(1) == ci.cid);
    // Index 3 is the first past the end and -1 the last before the start; both are refused like a
    // null record.
    EXPECT_EQ(invalidArgument, factory->getClassInfo(3, &ci));
    EXPECT_EQ(invalidArgument, factory->getClassInfo(-1, &ci));
    EXPECT_EQ(invalidArgument, factory->getClassInfo(0, nullptr));
    PClassInfo2 ci2;
    EXPECT_EQ(resultOk, factory->getClassInfo2(2, &ci2));
    EXPECT_STREQ("Editor", ci2.name);
    EXPECT_STREQ("Korvane", ci2.vendor);
    EXPECT_EQ(invalidArgument, factory->getClassInfo2(3, &ci2));
    PClassInfoW ciw;
    EXPECT_EQ(resultOk, factory->getClassInfoUnicode(0, &ciw));
    EXPECT_EQ(u"Processor", U(ciw.name));
    EXPECT_EQ(invalidArgument, factory->getClassInfoUnicode(3, &ciw));
    EXPECT_TRUE(factory->isClassRegistered(classId(2)));
    EXPECT_FALSE(factory->isClassRegistered(classId(3)));

    PFactoryInfo info;
    EXPECT_EQ(resultOk, factory->getFactoryInfo(&info));
    EXPECT_STREQ("Korvane", info.vendor);
    EXPECT_EQ(0x10, info.flags);
    // Unlike the class getters above, this one accepts a null record and answers resultOk.
    EXPECT_EQ(resultOk, factory->getFactoryInfo(nullptr));
    EXPECT_EQ(notImplemented, factory->setHostContext(nullptr));
}

TEST_F(FactoryTest, RecordFormsOfRegistration)
{
    PClassInfo plain(classId(0), 1, "Audio Module Class", "Plain");
    EXPECT_TRUE(factory->registerClass(&plain, makeCounted));
    PClassInfoW wide;
    std::memcpy(wide.cid, classId(1).data, 16);
    // These characters lie above 0xFF, so the record cannot be given in 8-bit form. They are
    // copied one by one without the final 0, which relies on the rest of wide.name being zero.
    const char16_t name[] = u"\u30EA\u30D0\u30FC\u30D6";
    for (int i = 0; name[i]; ++i)
        wide.name[i] = char16(name[i]);
    EXPECT_TRUE(factory->registerClass(&wide, makeCounted));
    // The cast selects the overload, as a bare null pointer would fit several. Refused
    // registrations take no place in the table, so the count below stays at 2.
    EXPECT_FALSE(factory->registerClass(static_cast<PClassInfo2*>(nullptr), makeCounted));
    EXPECT_FALSE(factory->registerClass(&plain, nullptr));
    EXPECT_EQ(2, factory->countClasses());

    PClassInfo2 ci2;
    ASSERT_EQ(resultOk, factory->getClassInfo2(0, &ci2));
    // The short record has no such fields, so the longer form shows them empty.
    EXPECT_STREQ("", ci2.subCategories);
    EXPECT_STREQ("", ci2.vendor);
    EXPECT_STREQ("", ci2.sdkVersion);
    EXPECT_EQ(0u, ci2.classFlags);
    PClassInfoW w;
    ASSERT_EQ(resultOk, factory->getClassInfoUnicode(0, &w));
    EXPECT_EQ(u"Plain", U(w.name));

    // Registered in 16-bit form only: the 8-bit forms are zeros and resultFalse.
    std::memset(static_cast<void*>(&ci2), 0x55, sizeof(ci2));
    // The 0x55 fill proves that the zeros come from the factory and cover the whole record,
    // although the call does not answer resultOk.
    EXPECT_EQ(resultFalse, factory->getClassInfo2(1, &ci2));
    EXPECT_EQ(std::string(sizeof(ci2), '\0'), raw(&ci2, sizeof(ci2)));
    PClassInfo ci;
    EXPECT_EQ(resultFalse, factory->getClassInfo(1, &ci));
    ASSERT_EQ(resultOk, factory->getClassInfoUnicode(1, &w));
    EXPECT_EQ(U(W(name).p()), U(w.name));
}

// No table exists before the first registration. The first one makes ten places and the eleventh
// makes twenty, after which the last entry must still be found at index 10.
TEST_F(FactoryTest, TableGrowsByTen)
{
    EXPECT_EQ(0, factory->capacity());
    for (int i = 0; i < 11; ++i) {
        PClassInfo ci(classId(i), 1, "c", "n");
        ASSERT_TRUE(factory->registerClass(&ci, makeCounted));
        EXPECT_EQ(i < 10 ? 10 : 20, factory->capacity());
    }
    PClassInfo last;
    ASSERT_EQ(resultOk, factory->getClassInfo(10, &last));
    EXPECT_TRUE(classId(10) == last.cid);
}

TEST_F(FactoryTest, CreateInstance)
{
    registerThree();
    void* obj = reinterpret_cast<void*>(1);
    ASSERT_EQ(resultOk, factory->createInstance(classId(1), IDependent::iid, &obj));
    ASSERT_NE(nullptr, obj);
    auto* dependent = static_cast<IDependent*>(obj);
    EXPECT_EQ(0u, dependent->release());  // the caller held the only reference
    EXPECT_EQ(1, destroyed);

    // A class without the interface: no object, and none left alive.
    obj = reinterpret_cast<void*>(1);
    // The object is created before its lack of the interface shows, so the factory has to release
    // it; the counter going from 1 to 2 proves that it did.
    EXPECT_EQ(noInterface, factory->createInstance(classId(0), IBStream::iid, &obj));
    EXPECT_EQ(nullptr, obj);
    EXPECT_EQ(2, destroyed);

    // Starting from a non-null value shows that the factory itself writes null when the class id
    // is unknown.
    obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(noInterface, factory->createInstance(classId(7), FUnknown::iid, &obj));
    EXPECT_EQ(nullptr, obj);
    EXPECT_EQ(invalidArgument, factory->createInstance(classId(0), FUnknown::iid, nullptr));

    PClassInfo nothing(classId(9), 1, "c", "makes nothing");
    factory->registerClass(&nothing, makeNothing);
    // A create function that answers null gives the same result as a missing interface.
    EXPECT_EQ(noInterface, factory->createInstance(classId(9), FUnknown::iid, &obj));
    EXPECT_EQ(nullptr, obj);
}

TEST_F(FactoryTest, InterfacesCountsAndTheModuleGlobal)
{
    for (const FUID* id : {&FUnknown::iid, &IPluginFactory::iid, &IPluginFactory2::iid, &IPluginFactory3::iid}) {
        void* obj = nullptr;
        ASSERT_EQ(resultOk, factory->queryInterface(*id, &obj));
        // All four ids must lead to the same address. The cast matters because obj is a plain void
        // pointer and the factory may have several base addresses.
        EXPECT_EQ(static_cast<IPluginFactory3*>(factory), obj);
        // Gives back the reference the query added, leaving only the one held by the fixture.
        EXPECT_EQ(1u, factory->release());
    }
    void* obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(noInterface, factory->queryInterface(IBStream::iid, &obj));
    EXPECT_EQ(nullptr, obj);

    gPluginFactory = factory;
    EXPECT_EQ(2u, factory->addRef());
    EXPECT_EQ(1u, factory->release());
    EXPECT_EQ(0u, factory->release());
    // The last reference is gone and the object with it, so the destructor of the fixture must not
    // release it again.
    factory = nullptr;
    EXPECT_EQ(nullptr, gPluginFactory);  // the factory cleared it when it went
}

} // namespace
