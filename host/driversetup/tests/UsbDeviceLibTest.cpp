// The USB driver name table and the driver's device list.
#include "UsbDeviceLib.h"

#include "Useful.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace Ostrel;

namespace {

// A bulk interface listing the given records.
class FakeBulk final : public IUsbBulk {
public:
    // Whatever stands here when GetDeviceList is called is handed out as a copy, so a test can
    // change the list between calls.
    std::vector<tagUBDEVINFO> records;
    // Any value but S_OK makes GetDeviceList return before it touches the caller's list.
    HRESULT result = S_OK;
    int lists = 0;

    // The length is given apart from the text, so that a record can claim more or less than its
    // name field holds. The copy is cut to 256 characters of two bytes.
    static tagUBDEVINFO record(const std::u16string& name, uint16_t length)
    {
        tagUBDEVINFO r;
        std::memset(&r, 0, sizeof r);
        std::memcpy(r.name, name.data(), std::min<size_t>(name.size(), 256) * 2);
        r.nameLength = length;
        return r;
    }

    HRESULT QueryInterface(REFIID, LPVOID* out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed and Release destroys nothing. The tests own the object and delete it
    // themselves.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetDeviceList(UbDevData* list) override
    {
        // Counted before the result is looked at, so a failing request counts too.
        ++lists;
        if (result != S_OK)
            return result;
        list->count = uint32_t(records.size());
        // The fake keeps no pointer to this block, so it belongs to the caller. The extra byte
        // keeps the size above zero for an empty list, where malloc may return null.
        list->records = static_cast<tagUBDEVINFO*>(std::malloc(records.size() * sizeof(tagUBDEVINFO) + 1));
        if (!records.empty())
            std::memcpy(list->records, records.data(), records.size() * sizeof(tagUBDEVINFO));
        return S_OK;
    }
    HRESULT OpenDevice(unsigned int, IUsbBulkDev** device) override
    {
        *device = nullptr;
        return E_FAIL;
    }
    HRESULT SetObserver(int, IUsbBulkObserver*) override { return S_OK; }
};

// Ends with a null entry that the count of 2 passed to setUsbdevNameTable leaves out.
const char8* const kTwoNames[] = {"Ostrel ZQ30M", "Ostrel ZQ640", nullptr};

TEST(DriverSetupUsbLib, FindsANamesPosition)
{
    // The table works without a bulk interface; only the device list needs one.
    CUsbDeviceLib lib(nullptr);
    lib.setUsbdevNameTable(2, kTwoNames);
    ASSERT_EQ(lib.getUsbdevNameCount(), 2);
    EXPECT_STREQ(lib.getUsbdevNameTable()[1], "Ostrel ZQ640");
    EXPECT_EQ(lib.getUsbdevNameTable()[2], nullptr);
    EXPECT_EQ(lib.getActiveDeviceIdex(asC16(Useful::getTString("Ostrel ZQ640"))), 1);
    // A missing name and the first entry give the same answer.
    EXPECT_EQ(lib.getActiveDeviceIdex(asC16(Useful::getTString("Ostrel ZQ30M"))), 0);
    // Names are compared with case, so this one is not found, and its 0 cannot be told from
    // position 0.
    EXPECT_EQ(lib.getActiveDeviceIdex(asC16(Useful::getTString("ostrel zq640"))), 0);
    EXPECT_EQ(lib.getActiveDeviceIdex(nullptr), 0);
    // The table is copied and can be replaced.
    lib.setUsbdevNameTable(0, nullptr);
    EXPECT_EQ(lib.getUsbdevNameCount(), 0);
    // Even an empty table keeps its closing null entry, so code that walks to the null stops at
    // once.
    EXPECT_EQ(lib.getUsbdevNameTable()[0], nullptr);
}

TEST(DriverSetupUsbLib, ChecksTheDriversDeviceListByTableName)
{
    auto* bulk = new FakeBulk;
    bulk->records.push_back(FakeBulk::record(u"Ostrel ZQ640", 12));
    {
        // The inner block ends the library before the fake it uses is deleted.
        CUsbDeviceLib lib(bulk);
        lib.setUsbdevNameTable(2, kTwoNames);
        // The record is the driver's first but the table's second name: the match goes by name,
        // not by position.
        EXPECT_TRUE(lib.isExistUsbDevice(1));
        EXPECT_FALSE(lib.isExistUsbDevice(0));
        const int asked = bulk->lists;
        EXPECT_FALSE(lib.isExistUsbDevice(2));
        EXPECT_FALSE(lib.isExistUsbDevice(-1));
        EXPECT_EQ(bulk->lists, asked);  // out of the table: the driver is not asked
        // As an HRESULT, 1 is S_FALSE, which a plain success test would accept. The list is not
        // filled then, so the device has to count as absent.
        bulk->result = 1;
        EXPECT_FALSE(lib.isExistUsbDevice(1));
    }
    delete bulk;
}

TEST(DriverSetupUsbLib, ReadsNoMoreThanTheNameFieldOfAHostileRecord)
{
    auto* bulk = new FakeBulk;
    // The name fills all 256 characters with no closing null and claims 65535. It stands first, so
    // the library has to get past it to reach the next record.
    bulk->records.push_back(FakeBulk::record(std::u16string(256, u'A'), 0xFFFF));
    // The 12 covers exactly "Ostrel ZQ640": six letters, a blank and five more characters.
    bulk->records.push_back(FakeBulk::record(u"Ostrel ZQ640 and more", 12));
    {
        CUsbDeviceLib lib(bulk);
        lib.setUsbdevNameTable(2, kTwoNames);
        EXPECT_TRUE(lib.isExistUsbDevice(1));  // the length cuts the second name
        EXPECT_FALSE(lib.isExistUsbDevice(0));
    }
    delete bulk;
}

TEST(DriverSetupUsbLib, LoadsTheStagedBulkPlugIn)
{
    // Made without an argument, the library looks for the bulk plug-in itself, unlike in the tests
    // above.
    CUsbDeviceLib lib;
    EXPECT_TRUE(lib.hasBulk());
    lib.setUsbdevNameTable(2, kTwoNames);
    // No simulated device runs: the driver lists nothing.
    EXPECT_FALSE(lib.isExistUsbDevice(1));
}

} // namespace
