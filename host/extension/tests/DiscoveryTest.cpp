// Device discovery over a driver plug-in of the test's own: several units,
// other models, units that vanish and return, state changes.
#include "DeviceLib.h"
#include "ExtensionFixture.h"

#include "ZQ640Device.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace Ostrel;

namespace {

// Zeroing the record first leaves the rest of the name field empty. The name is widened character
// by character, so it must be plain ASCII and fit the field; nameLength does not count a
// terminator.
tagUBDEVINFO record(uint16_t product, uint8_t state, uint32_t rate, const char* name)
{
    tagUBDEVINFO r;
    std::memset(&r, 0, sizeof r);
    r.state = state;
    r.sampleRate = rate;
    r.vendorId = ZQ640Device::kUsbVendorId;
    r.productId = product;
    r.nameLength = uint16_t(std::strlen(name));
    for (size_t i = 0; name[i]; ++i)
        r.name[i] = uint16_t(name[i]);
    return r;
}

// An observer slot of the fakes: an added observer is kept (with a
// reference), a removed one let go when it is the one kept.
template <class Observer>
void setObserverSlot(int mode, Observer* o, Observer*& kept)
{
    if (mode == kUsbObserverAdd) {
        o->AddRef();
        kept = o;
    } else if (kept == o) {
        // Removing an observer other than the kept one falls through without effect, so the kept
        // reference is released only once.
        kept->Release();
        kept = nullptr;
    }
}

// The driver: a list of records that a test changes at will.
class FakeBulk : public IUsbBulk {
public:
    // Opened devices read this list at the time of each call, so a test's edit shows up at once in
    // devices that were opened earlier.
    std::vector<tagUBDEVINFO> records;
    bool failList = false;
    IUsbBulkObserver* observer = nullptr;
    int opened = 0;

    class Dev : public IUsbBulkDev {
    public:
        Dev(FakeBulk* bulk, unsigned index) : bulk(bulk), index(index) {}
        HRESULT QueryInterface(REFIID, LPVOID* out) override
        {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        ULONG AddRef() override { return ULONG(++refs); }
        ULONG Release() override
        {
            // The count is copied first because refs may not be read once the object has deleted
            // itself.
            const int n = --refs;
            if (n == 0)
                delete this;
            return ULONG(n);
        }
        HRESULT GetPortCount(unsigned int* c) override
        {
            *c = 1;
            return S_OK;
        }
        HRESULT OpenPort(unsigned int, IUsbBulkPort**) override { return E_FAIL; }
        HRESULT Reset(int) override { return S_OK; }
        HRESULT GetDeviceInfo(tagUBDEVINFO* info) override
        {
            // The index refers to the current list, not to the one the device was opened from.
            // After the last of two records is dropped, the device opened at index 1 gets E_FAIL,
            // as an unplugged unit would.
            if (index >= bulk->records.size())
                return E_FAIL;
            *info = bulk->records[index];
            return S_OK;
        }
        HRESULT SetObserver(int mode, IUsbBulkDevObserver* o) override
        {
            setObserverSlot(mode, o, observer);
            return S_OK;
        }

    private:
        // Private, so that a device can end only through Release. It also lets go of an observer
        // that was not removed before.
        virtual ~Dev()
        {
            if (observer)
                observer->Release();
        }
        FakeBulk* bulk;
        unsigned index;
        int refs = 1;
        IUsbBulkDevObserver* observer = nullptr;
    };

    HRESULT QueryInterface(REFIID, LPVOID* out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed because the fake is a plain member of the fixture, and releasing it
    // must not delete it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetDeviceList(UbDevData* list) override
    {
        if (failList)
            return E_FAIL;
        list->count = uint32_t(records.size());
        // The extra record keeps the request above zero bytes for an empty list, where malloc
        // might return null. The copy is skipped in that case.
        list->records = static_cast<tagUBDEVINFO*>(std::malloc(sizeof(tagUBDEVINFO) * (records.size() + 1)));
        if (!records.empty())
            std::memcpy(list->records, records.data(), sizeof(tagUBDEVINFO) * records.size());
        return S_OK;
    }
    HRESULT OpenDevice(unsigned int index, IUsbBulkDev** device) override
    {
        if (index >= records.size())
            return E_FAIL;
        // Counts successful opens only, which lets a test prove that units of other models are
        // left unopened.
        ++opened;
        *device = new Dev(this, index);
        return S_OK;
    }
    HRESULT SetObserver(int mode, IUsbBulkObserver* o) override
    {
        setObserverSlot(mode, o, observer);
        return S_OK;
    }
};

class Owner : public IDeviceLibOwner {
public:
    int closes = 0;
    std::string activeName = "Ostrel ZQ640";
    void closeDevice() override { ++closes; }
    // A device counts as active when its reported name equals activeName. Tests change that string
    // to make the host appear to use something else.
    bool isActiveDevice(CkNetDevInfo* dev) override
    {
        char8 name[256];
        dev->GetDeviceName(name, sizeof name);
        return activeName == name;
    }
};

CFPlugInRef memoryPlugIn()
{
    // The bundle must be loaded before its plug-in can be asked for. A failure is reported but
    // does not stop the test, so the result may be null.
    exttest::loadStagedExtensionBundle();
    CFPlugInRef p = nullptr;
    EXPECT_EQ(CDeviceLib::GetPlugInRef_memAPI(&p), 0);
    return p;
}

const uint16_t kOurs = ZQ640Device::kUsbProductId;

class DiscoveryTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The library goes first because it was given the plug-in, the fake driver and the owner.
        // The null test is needed because CFRelease does not accept null, and a test may end
        // before make has run.
        delete lib;
        if (memory)
            CFRelease(memory);
    }
    // A separate step instead of SetUp, because the library reads the driver's list while it is
    // being constructed and each test has to fill in its records first.
    void make()
    {
        memory = memoryPlugIn();
        lib = new CDeviceLib(&owner, &bulk, memory);
    }
    FakeBulk bulk;
    Owner owner;
    CFPlugInRef memory = nullptr;
    CDeviceLib* lib = nullptr;
};

} // namespace

TEST_F(DiscoveryTest, EveryUnitOfTheModelIsADeviceAndOtherModelsOnlyCount)
{
    bulk.records = {record(0x0123, 1, 48000, "Other Box"), record(kOurs, 1, 48000, "Ostrel ZQ640"),
                    record(kOurs, 1, 44100, "Ostrel ZQ640")};
    make();
    // The driver count includes the other model, but only the two matching units become devices.
    // Their getIndex is the position in the driver's list, hence 1 and 2, while deviceAt counts
    // from 0.
    EXPECT_EQ(lib->getDriverCount(), 3u);
    ASSERT_EQ(lib->countDevices(), 2);
    EXPECT_EQ(lib->deviceAt(0)->getIndex(), 1u);
    EXPECT_EQ(lib->deviceAt(1)->getIndex(), 2u);
    EXPECT_EQ(lib->deviceAt(1)->record().sampleRate, 44100u);
    EXPECT_EQ(bulk.opened, 2);
    ASSERT_NE(bulk.observer, nullptr);

    // Both stay themselves across a refresh: each keeps its own record.
    bulk.records[2].sampleRate = 96000;
    // The result 0 means that no unit came or went. The new rate is still copied into the device's
    // record.
    EXPECT_EQ(lib->refreshDeviceList(), 0);
    EXPECT_EQ(lib->deviceAt(0)->record().sampleRate, 48000u);
    EXPECT_EQ(lib->deviceAt(1)->record().sampleRate, 96000u);
}

TEST_F(DiscoveryTest, AUnitThatVanishesIsMarkedRemovedAndClearedWhenItReturns)
{
    bulk.records = {record(kOurs, 1, 48000, "Ostrel ZQ640")};
    make();
    ASSERT_EQ(lib->getDevice(false), lib->deviceAt(0));

    // Saved before the list is cleared so that the same record can be put back later.
    const tagUBDEVINFO unit = bulk.records[0];
    bulk.records.clear();
    // The device object stays in the library's list, marked removed and with its state set to 0.
    // Only getDevice stops offering it, and the owner is asked once to close.
    EXPECT_EQ(lib->refreshDeviceList(), 1);
    EXPECT_TRUE(lib->deviceAt(0)->isRemoved());
    EXPECT_EQ(lib->deviceAt(0)->record().state, 0);
    EXPECT_EQ(owner.closes, 1);
    EXPECT_EQ(lib->getDevice(false), nullptr);
    EXPECT_EQ(lib->refreshDeviceList(), 0);  // still gone: no change

    bulk.records = {unit};
    EXPECT_EQ(lib->refreshDeviceList(), 1);
    EXPECT_FALSE(lib->deviceAt(0)->isRemoved());
    // The returning unit takes over its old object; a second entry would make the count 2.
    EXPECT_EQ(lib->countDevices(), 1);
    EXPECT_EQ(lib->getDevice(false), lib->deviceAt(0));
}

TEST_F(DiscoveryTest, AnEmptyListAtCreationStillSeesAUnitPluggedInLater)
{
    make();
    EXPECT_EQ(lib->countDevices(), 0);
    EXPECT_TRUE(lib->hasBulk());
    // The observer is registered even with no unit present, since otherwise a later plug-in would
    // go unnoticed. The fake does not call it, so the test triggers the refresh itself.
    ASSERT_NE(bulk.observer, nullptr);

    bulk.records = {record(kOurs, 1, 48000, "Ostrel ZQ640")};
    EXPECT_EQ(lib->refreshDeviceList(), 1);
    ASSERT_EQ(lib->countDevices(), 1);
    EXPECT_NE(lib->getDevice(true), nullptr);
}

TEST_F(DiscoveryTest, TwoUnitsLosingOneKeepTheOther)
{
    bulk.records = {record(kOurs, 1, 48000, "Ostrel ZQ640"), record(kOurs, 1, 96000, "Ostrel ZQ640")};
    make();
    // Both units share model and name, so the survivor must be recognised as the first device and
    // only the second marked removed.
    bulk.records.pop_back();
    EXPECT_EQ(lib->refreshDeviceList(), 1);
    EXPECT_FALSE(lib->deviceAt(0)->isRemoved());
    EXPECT_TRUE(lib->deviceAt(1)->isRemoved());
}

TEST_F(DiscoveryTest, AnUnreadableListClosesAndRemovesEveryDevice)
{
    bulk.records = {record(kOurs, 1, 48000, "Ostrel ZQ640")};
    make();
    bulk.failList = true;
    // A list that cannot be read is treated like an empty one: every device is marked removed and
    // the owner is told to close.
    EXPECT_EQ(lib->refreshDeviceList(), 1);
    EXPECT_TRUE(lib->deviceAt(0)->isRemoved());
    EXPECT_EQ(owner.closes, 1);
}

TEST_F(DiscoveryTest, CheckDevInfoReportsAStateChange)
{
    bulk.records = {record(kOurs, 1, 48000, "Ostrel ZQ640")};
    make();
    EXPECT_EQ(lib->checkDevInfo(), 0);
    bulk.records[0].state = 0;
    // The state change is reported once. The record is updated by the same call, so the next check
    // finds no difference and returns 0.
    EXPECT_EQ(lib->checkDevInfo(), 3);
    EXPECT_EQ(lib->deviceAt(0)->record().state, 0);
    EXPECT_EQ(lib->checkDevInfo(), 0);
    // A rate change with the port closed is no change the extension acts on.
    bulk.records[0].sampleRate = 96000;
    EXPECT_EQ(lib->checkDevInfo(), 0);
    EXPECT_EQ(lib->deviceAt(0)->record().sampleRate, 96000u);
}

TEST_F(DiscoveryTest, ActiveOnlyGivesTheUnitTheHostUses)
{
    bulk.records = {record(kOurs, 1, 48000, "Ostrel ZQ640")};
    make();
    owner.activeName = "Built-in Audio";
    // With true, getDevice also asks the owner whether the unit is the active one. The unit is
    // present and not removed, so only that answer hides it here.
    EXPECT_EQ(lib->getDevice(true), nullptr);
    EXPECT_NE(lib->getDevice(false), nullptr);
}

TEST(DeviceRecordTest, NameLengthIsClampedToTheField)
{
    CkNetDevInfo dev(0, nullptr);
    tagUBDEVINFO r = record(kOurs, 1, 48000, "Ostrel ZQ640");
    r.nameLength = 0xFFFF;  // a broken driver record
    // The name fills units 0 to 11, and this fills the rest up to 255. No zero is left in the
    // field, so only the clamped length can end the copy.
    for (size_t i = 12; i < 256; ++i)
        r.name[i] = 'x';
    dev.setUBDEVINFO(&r);
    char8 name[300];
    dev.GetDeviceName(name, sizeof name);
    EXPECT_EQ(std::strlen(name), 256u);  // the whole field, no more
    char8 small[6];
    dev.GetDeviceName(small, sizeof small);
    // Six bytes hold five characters and the terminator, so a short buffer truncates the name but
    // still ends it properly.
    EXPECT_STREQ(small, "Ostre");
    dev.GetDeviceName(nullptr, 10);  // nothing
    EXPECT_EQ(dev.getLock() != nullptr, true);
    EXPECT_STREQ(dev.getLock()->getName(), "ZQ640-Lock-0");
    // Built with a null plug-in, the device has no shared memory to work with, so opening fails
    // and the parameter read below returns 0 instead of crashing.
    EXPECT_FALSE(dev.openPort());  // no memory bundle
    dev.closePort();               // never opened: nothing
    EXPECT_EQ(dev.GetCashParam(73, 0), 0u);
}
