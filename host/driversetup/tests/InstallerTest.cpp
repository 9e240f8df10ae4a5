// The installer's pool entries, install dates, USB name table and driver
// selection in the stand-in host.
#include "DriverSetupFixture.h"

#include "AudioDriverInstaller.h"
#include "Useful.h"

using namespace Ostrel;

namespace drvtest {
namespace {

// Fixture that gives each test one installer of its own. The tests build a host with makeHost, set
// up the pool or the dates, hand the host's classes to initialize and then read the results back
// from the pool or the installer.
class DriverInstallerTest : public DriverSetupTest {
protected:
    void TearDown() override
    {
        // The installer goes before the base fixture's teardown, while the host it was initialized
        // with is still there. This runs more than once on one installer in
        // PromotesTheOlderDontAskEntries, which calls TearDown in its loop, so terminateDriver has
        // to bear repeated calls.
        installer.terminateDriver();
        DriverSetupTest::TearDown();
    }
    CAudioDriverInstaller installer;
};

TEST_F(DriverInstallerTest, PromotesTheOlderDontAskEntries)
{
    struct Case {
        const char* name;
        int32 xj, usb;  // -1: absent
        const char* usbDate;
        int32 xjAfter, usbAfter;
    };
    // The last row differs from the second in the stored USB date alone: both start from 0 and 0,
    // the FireWire entry becomes 1 in both, but the USB entry stays 0 when a date stands beside
    // it.
    const Case cases[] = {
        {"absent stays absent", -1, 0, nullptr, -1, 1},
        {"0 becomes 1", 0, 0, nullptr, 1, 1},
        {"2 stays 2", 2, 2, nullptr, 2, 2},
        // The prompt's own "ask again" for a stored date is kept.
        {"USB 0 with its date stays", 0, 0, "2026-01-02", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeHost({"Built-in Audio"});
        // An absent entry is left unwritten instead of being stored as -1, so that initialize
        // really meets a pool without it.
        if (c.xj >= 0)
            pool()->setInt(k_poolGroup, k_poolEntry_unaskable_fw_old, c.xj);
        if (c.usb >= 0)
            pool()->setInt(k_poolGroup, k_poolEntry_unaskable_usb_old, c.usb);
        if (c.usbDate)
            pool()->setString(k_poolGroup, k_poolEntry_date_usb_old, c.usbDate);
        installer.initialize(hostClasses());
        // The fallback -1 doubles as "absent", so the first row also shows that initialize creates
        // no FireWire entry where there was none.
        EXPECT_EQ(poolInt(k_poolEntry_unaskable_fw_old, -1), c.xjAfter);
        EXPECT_EQ(poolInt(k_poolEntry_unaskable_usb_old, -1), c.usbAfter);
        // Drops the host with its pool so that no entry leaks into the next row. The SetUp after
        // it also leaves the fixture ready for the framework's own TearDown once the loop has
        // ended.
        TearDown();
        SetUp();
    }
}

TEST_F(DriverInstallerTest, ComparesEveryDateAndStoresTheChangedOnes)
{
    makeHost({"Built-in Audio"});
    installer.initialize(hostClasses());
    // An old FireWire date is stored although no current one is written below, which sets up the
    // case of a date known to the pool alone.
    pool()->setString(k_poolGroup, k_poolEntry_date_fw_old, "fw-old");
    writeDate(kDriverUSB, "2026-03-01 10:00");
    writeDate(kDriverSetupSelf, "2026-02-01");

    // No FireWire date in the preferences: unchanged, its entry stays.
    EXPECT_TRUE(installer.isSameInstallDate2(kDriverFW));
    EXPECT_EQ(poolText(k_poolEntry_date_fw_old), "fw-old");

    // The comparison has a side effect: a date that differs is stored at once. The first call
    // therefore returns false and the next one, with nothing written in between, returns true.
    EXPECT_FALSE(installer.isSameInstallDate());
    EXPECT_EQ(poolText(k_poolEntry_date_usb_old), "2026-03-01 10:00");
    EXPECT_EQ(poolText(k_poolEntry_date), "2026-02-01");  // compared after the USB one failed
    EXPECT_TRUE(installer.isSameInstallDate());

    writeDate(kDriverFW, "fw-new");
    EXPECT_FALSE(installer.isSameInstallDate());
    EXPECT_EQ(poolText(k_poolEntry_date_fw_old), "fw-new");
    // Kind numbers outside the known ones are refused quietly: reading 4 gives an empty date and
    // storing under 0 gives false.
    EXPECT_EQ(installer.getInstallDateFromRegistry(4), "");
    EXPECT_FALSE(installer.setInstallDateToDefaultPool(0, "x"));
}

TEST_F(DriverInstallerTest, StoresTheFlagsAndTheDatesTheFlagHoldsFor)
{
    makeHost({"Built-in Audio"});
    installer.initialize(hostClasses());
    writeDate(kDriverUSB, "usb-1");
    // With no entry in the pool the flag reads as false, so a first start counts as "may ask".
    EXPECT_FALSE(installer.getUnaskableFlagFromDefaultPool());

    installer.setUnaskableFlagToDefaultPool(false);
    EXPECT_EQ(poolInt(k_poolEntry_unaskable), 0);
    EXPECT_EQ(poolText(k_poolEntry_date_usb_old), "<none>");

    // Setting the flag stores the present dates with it, so that a later isSameInstallDate can
    // tell whether the flag still holds.
    installer.setUnaskableFlagToDefaultPool(true);
    EXPECT_TRUE(installer.getUnaskableFlagFromDefaultPool());
    EXPECT_EQ(poolText(k_poolEntry_date_usb_old), "usb-1");
    EXPECT_EQ(poolText(k_poolEntry_date_fw_old), "<none>");  // no date, nothing stored

    // Both entries are set although the host here offers neither driver: they record that the
    // installer ran, not which drivers it found.
    installer.onDriverAssistShowedFlagToDefaultPool();
    EXPECT_EQ(poolInt(k_poolEntry_shown_fw_old), 1);
    EXPECT_EQ(poolInt(k_poolEntry_shown_usb_old), 1);
}

TEST_F(DriverInstallerTest, TakesOnlyExactlyWrittenKnownNamesIntoTheTable)
{
    // Three of the six names are taken. "ostrel zq640" fails by its case, "Ostrel LT2 " by its
    // trailing blank, and "Built-in Audio" is not a known name.
    makeHost({"Built-in Audio", "ostrel zq640", "Ostrel ZQ640", "Ostrel LT2", "Ostrel LT2 ", "Korvane DAX6/DAX8"});
    installer.initialize(hostClasses());
    ASSERT_TRUE(installer.initializeUSBDriver());
    EXPECT_FALSE(installer.initializeUSBDriver());  // once per installer
    ASSERT_TRUE(installer.isUSBDriverActive());
    CUsbDeviceLib* lib = installer.getUSBLib();
    ASSERT_EQ(lib->getUsbdevNameCount(), 3);
    // The table follows the host's order: here ZQ640 comes before LT2, while in
    // NamesTheCurrentDriversKind the host lists LT2 first and ZQ640 gets position 1.
    EXPECT_STREQ(lib->getUsbdevNameTable()[0], "Ostrel ZQ640");
    EXPECT_STREQ(lib->getUsbdevNameTable()[1], "Ostrel LT2");
    EXPECT_STREQ(lib->getUsbdevNameTable()[2], "Korvane DAX6/DAX8");
    EXPECT_EQ(installer.getUSBDriverNameEx(2), u"Korvane DAX6/DAX8");
    EXPECT_EQ(installer.getUSBDriverNameEx(3), u"");
}

TEST_F(DriverInstallerTest, NamesTheCurrentDriversKind)
{
    makeHost({"Built-in Audio", "Korvane Ostrel FW", "Ostrel LT2", "Ostrel ZQ640"});
    installer.initialize(hostClasses());
    EXPECT_EQ(installer.getCurrentDriverIndex(), 0);  // none current
    selectDriver("Korvane Ostrel FW");
    EXPECT_EQ(installer.getCurrentDriverIndex(), 1);  // even without a FireWire library
    selectDriver("Ostrel ZQ640");
    EXPECT_EQ(installer.getCurrentDriverIndex(), 0);  // no USB table yet
    ASSERT_TRUE(installer.initializeUSBDriver());
    // The same current driver gave 0 before the table was made. A USB driver is recognized through
    // the table, so initializeUSBDriver has to come before this question.
    EXPECT_EQ(installer.getCurrentDriverIndex(), 2);
    EXPECT_EQ(installer.getActiveDeviceIdex(), 1);
    selectDriver("Built-in Audio");
    EXPECT_EQ(installer.getCurrentDriverIndex(), 0);
    // A filled table is not enough for a name: the current driver has to be one of its entries.
    EXPECT_EQ(installer.getUSBDriverName(), u"");
}

TEST_F(DriverInstallerTest, SelectsOnlyDriversItKnows)
{
    makeHost({"Built-in Audio", "Ostrel LT2", "Ostrel LK1", "Ostrel ZQ640"});
    RecordingHostClasses recording(hostClasses());
    installer.initialize(&recording);
    ASSERT_TRUE(installer.initializeUSBDriver());
    ASSERT_EQ(installer.getUSBLib()->getUsbdevNameCount(), 3);

    // Taken after both initialize calls, so that requests for the device manager made during setup
    // do not count.
    const int before = recording.count(IAudioDeviceManager::iid);
    // The table has three entries, so 5 and -1 lie outside it, and 0 is no driver kind that can be
    // installed.
    EXPECT_FALSE(installer.installAudioDriver(2, 5));
    EXPECT_FALSE(installer.installAudioDriver(0, 0));
    EXPECT_FALSE(installer.installAudioDriver(2, -1));
    EXPECT_EQ(recording.count(IAudioDeviceManager::iid), before);  // nothing asked of the host

    // Kind 2 is USB and 1 the table position: LT2 is 0, LK1 is 1, ZQ640 is 2.
    EXPECT_TRUE(installer.installAudioDriver(2, 1));
    EXPECT_EQ(installer.getCurrentDriverName(), u"Ostrel LK1");
    // The host lacks the FireWire driver: it refuses.
    EXPECT_FALSE(installer.installAudioDriver(1, 0));
    // A refused selection leaves the earlier one in place.
    EXPECT_EQ(installer.getCurrentDriverName(), u"Ostrel LK1");
}

TEST_F(DriverInstallerTest, WithoutHostClassesEverythingIsEmpty)
{
    installer.initialize(nullptr);
    EXPECT_EQ(installer.getCurrentDriverName(), u"");
    EXPECT_EQ(installer.getCurrentDriverIndex(), 0);
    EXPECT_FALSE(installer.getUnaskableFlagFromDefaultPool());
    EXPECT_EQ(installer.getInstallDateFromDefaultPool(2), "");
    EXPECT_FALSE(installer.installAudioDriver(1, 0));
    // Without host classes there is no pool to write to. These two calls have no result to
    // compare; they just have to return.
    installer.setUnaskableFlagToDefaultPool(true);
    installer.onDriverAssistShowedFlagToDefaultPool();
}

} // namespace
} // namespace drvtest
