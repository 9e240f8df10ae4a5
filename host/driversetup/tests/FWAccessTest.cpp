// FireWire driver access over the staged stream-driver stand-in: interface
// selection, the device table, IO modes, port numbering with skipped
// devices, and records that break their own tables.
#include "DriverSetupFixture.h"

#include "ErrorOutputToFile.h"
#include "FWStreamDriver.h"
#include "XJDriverLib.h"
#include "XJSystemMac.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace Ostrel;

namespace drvtest {
namespace {

// Polls until done answers true or ms have passed.
bool within(int ms, const std::function<bool()>& done)
{
    // The steady clock keeps the limit independent of changes to the system time. The condition is
    // tested before the clock, so it is tried at least once even with a limit of 0.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class FWDriverAccessTest : public DriverSetupTest {
protected:
    // The downcast relies on a library built with its default constructor. One that was given
    // another CXJSystem, like OverfullSystem below, must not be passed here.
    CXJSystemMac* system(CXJDriverLib& lib) { return static_cast<CXJSystemMac*>(lib.GetSystem()); }
};

// Input ports number 2, 3 and 2, so in the numbering that counts the skipped device they are 0-1,
// 2-4 and 5-6. Outputs are 0 for the first device and 1-2 for the third. The number after modes is
// the index of the current mode.
const char* kThreeDevices = R"(
service active
device 0x100 "PX512 A"
  in "In 1" "In 2"
  out "Out 1"
device 0x200 "PX512 B"
  skip
  in "In 1" "In 2" "In 3"
device 0x300 "PX512 C"
  in "In 1" "In 2"
  out "Out 1" "Out 2"
  modes 0 "Normal" "ADAT" "S/MUX"
)";

TEST_F(FWDriverAccessTest, SelectsTheServiceThatIsActive)
{
    // Both services present a device, but only the second is marked active, so a result taken from
    // the first would show up in the name, the id and the port count.
    describeFW(R"(
service
device 1 "First"
  in "In 1"
service active
device 2 "Second"
  in "In 1" "In 2"
)");
    CXJDriverLib lib;
    ASSERT_TRUE(lib.GetDeviceInfo());
    EXPECT_EQ(system(lib)->countInterfaces(), 2);
    EXPECT_EQ(system(lib)->GetSelectInterfaceIndex(), 1);
    ASSERT_EQ(lib.GetDeviceCount(), 1u);
    EXPECT_STREQ(lib.GetAt(0)->name, "Second");
    EXPECT_EQ(lib.GetAt(0)->deviceId, 2u);
    EXPECT_EQ(lib.GetAt(1), nullptr);
    EXPECT_EQ(lib.GetTotalSequences(false), 2u);
    // Ports are looked up by device name, a space and the sequence name; the result is zero-based,
    // so the second input is 1.
    EXPECT_EQ(lib.GetPortNameToPortNo(false, "Second In 2"), 1);
}

TEST_F(FWDriverAccessTest, TheExampleDescriptionPresentsTwoInterfaces)
{
    // The test needs this variable to point at the source tree; without it the assertion stops the
    // test before the path is built.
    const char* source = std::getenv("ZQ640_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string text = readFile(std::string(source) + "/host/driversetup/fwdriver/example.desc");
    ASSERT_FALSE(text.empty());
    describeFW(text);
    CXJDriverLib lib;
    ASSERT_TRUE(lib.GetDeviceInfo());
    EXPECT_EQ(system(lib)->countInterfaces(), 2);
    EXPECT_STREQ(lib.GetAt(0)->name, "PX512 Stage");
    std::string mode;
    lib.GetIOModeName("PX512 Stage", mode);
    EXPECT_EQ(mode, "ADAT");
}

// Covers three ways to end up without devices: no service at all, an active service that lists
// none, and a service with a device that is not active.
TEST_F(FWDriverAccessTest, NoDriverOrNoDeviceMeansAbsent)
{
    {
        CXJDriverLib lib;  // no description: no service
        EXPECT_FALSE(lib.GetDeviceInfo());
        EXPECT_EQ(lib.GetDeviceCount(), 0u);
    }
    describeFW("service active\n");
    {
        CXJDriverLib lib;
        EXPECT_FALSE(lib.GetDeviceInfo());
        EXPECT_EQ(lib.GetDeviceCount(), 0u);
        EXPECT_EQ(lib.GetTotalSequences(true), 0u);
        EXPECT_EQ(lib.GetTotalSequences(false), 0u);
    }
    describeFW("service\ndevice 1 \"Idle\"\n");  // nothing in use
    {
        CXJDriverLib lib;
        // With no active service no index is selected, and the sample rate query below then fails
        // with -1 instead of falling back to the idle service.
        EXPECT_EQ(system(lib)->GetSelectInterfaceIndex(), -1);
        EXPECT_FALSE(lib.GetDeviceInfo());
        uint32_t rate = 0;
        EXPECT_EQ(lib.GetSystem()->GetSampleRate(&rate), -1);
    }
}

TEST_F(FWDriverAccessTest, AFailingDriverReportsNoDevices)
{
    // A device is described, yet the failure must leave the count at 0, and the overload that
    // fills a caller's record must fail as well.
    describeFW("service active\nfail 6 5\ndevice 7 \"PX512\"\n");
    CXJDriverLib lib;
    EXPECT_FALSE(lib.GetDeviceInfo());
    EXPECT_EQ(lib.GetDeviceCount(), 0u);
    XJSYS_SYSTEM_INFO info;
    EXPECT_FALSE(lib.GetDeviceInfo(&info));
}

// Two ways of counting meet here. Port numbers run over all devices, skipped ones included, while
// device ordinals and totals leave the skipped one out. The third device thus has ordinal 1 but
// table index 2.
TEST_F(FWDriverAccessTest, SkippedDevicesCountInNumbersButNotInOrdinals)
{
    describeFW(kThreeDevices);
    CXJDriverLib lib;
    ASSERT_TRUE(lib.GetDeviceInfo());
    ASSERT_EQ(lib.GetDeviceCount(), 3u);
    EXPECT_TRUE(lib.GetAt(1)->isSkipped());
    // Totals leave the skipped device out.
    EXPECT_EQ(lib.GetTotalSequences(false), 4u);
    EXPECT_EQ(lib.GetTotalSequences(true), 3u);

    // Two ports of the first device, three of the skipped one, then offset 1 within the third give
    // 6.
    EXPECT_EQ(lib.GetPortNameToPortNo(false, "PX512 C In 2"), 2 + 3 + 1);
    // A lookup by full name still finds a port on the skipped device.
    EXPECT_EQ(lib.GetPortNameToPortNo(false, "PX512 B In 1"), 2);
    EXPECT_EQ(lib.GetPortNameToPortNo(false, "PX512 C In 9"), -1);

    int device = -1;
    // The result is the port within its device, here 1, and device receives the ordinal among
    // devices not skipped. The variant ending in 2 finds the same port but gives the table index.
    EXPECT_EQ(lib.GetPartNameToWinkNo(false, "PX512 C In 2", &device), 1);
    EXPECT_EQ(device, 1);
    EXPECT_EQ(lib.GetPartNameToWinkNo(false, "PX512 B In 1", &device), -1);
    EXPECT_EQ(lib.GetPartNameToWinkNo2(false, "PX512 C In 2", &device), 1);
    EXPECT_EQ(device, 2);

    std::string name;
    int drvPort = -1;
    // The way back: 6 less the 2 and 3 ports before the third device leaves driver port 1. The
    // name comes without the device's name in front, unlike the one from GetPortName.
    EXPECT_TRUE(lib.GetTAVRPortNoToDrvPortNo(false, 6, &drvPort, name, &device));
    EXPECT_EQ(drvPort, 1);
    EXPECT_EQ(device, 1);
    EXPECT_EQ(name, "In 2");
    EXPECT_FALSE(lib.GetTAVRPortNoToDrvPortNo(false, 3, &drvPort, name, &device));  // on the skipped device
    EXPECT_FALSE(lib.GetTAVRPortNoToDrvPortNo(false, 7, &drvPort, name, &device));  // past the last port

    EXPECT_TRUE(lib.GetPortName(false, 5, name, &device));
    EXPECT_EQ(name, "PX512 C In 1");
    EXPECT_EQ(device, 1);
    // The skipped device has no outputs, so only the first device's single one lies before: 2 - 1
    // = 1, the third device's second output.
    EXPECT_TRUE(lib.GetPortName(true, 2, name, &device));
    EXPECT_EQ(name, "PX512 C Out 2");

    uint32_t tavr = 0;
    // Ordinal 1 is the third device, so the result is 2 + 3 + 1 = 6, the inverse of the conversion
    // above.
    EXPECT_TRUE(lib.WinkNoToTAVRPortNo(false, 1, 1, &tavr));
    EXPECT_EQ(tavr, 6u);
    EXPECT_TRUE(lib.WinkNoToTAVRPortNo(false, 0, 0, &tavr));
    EXPECT_EQ(tavr, 0u);
    EXPECT_FALSE(lib.WinkNoToTAVRPortNo(false, 1, 2, &tavr));  // the device has two ports
    // Two devices are not skipped, so 2 is past the last ordinal.
    EXPECT_FALSE(lib.WinkNoToTAVRPortNo(false, 2, 0, &tavr));

    EXPECT_EQ(lib.GetPortNameToZVMPortNo(false, 1, "PX512 C In 2"), 1);
    // The name is searched for only on the device with the given ordinal, so the first device does
    // not find a port of the third.
    EXPECT_EQ(lib.GetPortNameToZVMPortNo(false, 0, "PX512 C In 2"), -1);
}

TEST_F(FWDriverAccessTest, ChangesTheIOModeOnlyWhenItDiffers)
{
    describeFW(kThreeDevices);
    CXJDriverLib lib;
    ASSERT_TRUE(lib.GetDeviceInfo());
    std::string mode;
    lib.GetIOModeName("PX512 C", mode);
    EXPECT_EQ(mode, "Normal");
    // An unknown device clears the string, so the "Normal" from the call before does not linger.
    lib.GetIOModeName("PX512 Z", mode);
    EXPECT_EQ(mode, "");

    EXPECT_EQ(lib.SetIOModeName(0x300, "Normal"), 0);
    EXPECT_EQ(fwRequests(), "");  // nothing asked of the driver
    EXPECT_EQ(lib.SetIOModeName(0x300, "S/MUX"), 0);
    // The log shows the device id in decimal, 0x300 being 768, and the zero-based index of the
    // mode name, 2 for "S/MUX".
    EXPECT_EQ(fwRequests(), "io-mode 768 2\n");
    lib.GetIOModeName("PX512 C", mode);
    EXPECT_EQ(mode, "S/MUX");

    EXPECT_EQ(lib.SetIOModeName(0x300, "Unknown"), kIOReturnBadArgument);
    EXPECT_EQ(lib.SetIOModeName(0x300, nullptr), kIOReturnBadArgument);
    // An unknown device is answered with 0, so that result alone does not prove that a mode was
    // changed.
    EXPECT_EQ(lib.SetIOModeName(0x999, "ADAT"), 0);  // not a device of the table
    EXPECT_EQ(lib.SetIOModeName(0x100, "ADAT"), kIOReturnBadArgument);  // no modes at all
}

TEST_F(FWDriverAccessTest, APendingIOModeChangeCountsAsDone)
{
    describeFW(std::string(kThreeDevices) + "fail 27 4810\n");
    CXJDriverLib lib;
    ASSERT_TRUE(lib.GetDeviceInfo());
    // With the fail line staged the call still answers 0, and the log shows that the request did
    // go out once, with index 1 for "ADAT".
    EXPECT_EQ(lib.SetIOModeName(0x300, "ADAT"), 0);
    EXPECT_EQ(fwRequests(), "io-mode 768 1\n");
}

TEST_F(FWDriverAccessTest, RecordsBeyondTheirTablesAreClamped)
{
    // Seventy names are six more than the 64 a device's sequence table holds.
    std::string names;
    for (int i = 0; i < 70; ++i)
        names += " \"In " + std::to_string(i + 1) + "\"";
    // Formats a record offset for the set and sysset lines, which take an offset followed by the
    // word to store there.
    const auto at = [](size_t offset) { return std::to_string(offset) + " "; };
    describeFW("service active\n"
               "sysset " + at(XJRecord::kSysDeviceCount) + "50\n"  // far beyond the three the record holds
               "device 1 \"A name that is much longer than thirty-one bytes\"\n"
               "  in" + names + "\n"
               "  modes 200 m1 m2 m3 m4 m5 m6 m7 m8 m9 m10 m11\n"
               "  clock 0 c1 c2 c3 c4 c5 c6 c7 c8 c9\n"
               "  set " + at(XJRecord::kSeqCount[1]) + "4294967295\n"
               "device 2 \"Second\"\n"
               "  in \"" + std::string(40, 'x') + "\"\n");
    CXJDriverLib lib;
    ASSERT_TRUE(lib.GetDeviceInfo());
    ASSERT_EQ(lib.GetDeviceCount(), 3u);
    // The name is cut to 31 bytes, which leaves room for the terminator in a 32-byte field.
    EXPECT_EQ(std::strlen(lib.GetAt(0)->name), 31u);
    EXPECT_EQ(lib.GetAt(0)->ioMode.count, 8u);
    EXPECT_EQ(lib.GetAt(2)->name[0], 0);  // the third record is empty
    // The first device's 70 inputs are cut to 64, and the second adds its single one.
    EXPECT_EQ(lib.GetTotalSequences(false), 64u + 1u);
    // The output count was overwritten with the largest 32-bit value; it too is cut to 64, and the
    // second device has no outputs to add.
    EXPECT_EQ(lib.GetTotalSequences(true), 64u);

    // The current mode lies outside the names: no name, no request.
    std::string mode = "old";
    lib.GetIOModeName(lib.GetAt(0)->name, mode);
    EXPECT_EQ(mode, "");
    EXPECT_EQ(lib.SetIOModeName(1, "m2"), kIOReturnBadArgument);
    EXPECT_EQ(fwRequests(), "");

    // Unterminated sequence names are cut; numbering ends with the table.
    const std::string second = std::string("Second ") + std::string(31, 'x');
    // The first device fills numbers 0 to 63, so the second device's only input is 64. Its 40
    // characters are cut to 31, which the expected name reflects.
    EXPECT_EQ(lib.GetPortNameToPortNo(false, second.c_str()), 64);
    EXPECT_EQ(lib.GetPortNameToPortNo(false, (std::string(lib.GetAt(0)->name) + " In 65").c_str()), -1);
    std::string name;
    int device = 0;
    EXPECT_TRUE(lib.GetPortName(false, 64, name, &device));
    EXPECT_EQ(name, second);
    EXPECT_FALSE(lib.GetPortName(false, 65, name, &device));

    XJSYS_IO_MODE modes;
    // Asks the system layer directly, to show that the limits hold there and not just in the
    // library on top of it.
    ASSERT_EQ(lib.GetSystem()->GetIOModeInfo(1, &modes), 0);
    EXPECT_EQ(modes.count, 8u);
    XJSYS_CLOCK_SOURCES clocks;
    ASSERT_EQ(lib.GetSystem()->GetClockSourceInfo(1, &clocks), 0);
    // Nine clock names were given and eight are kept, so index 7 holds the last one.
    EXPECT_STREQ(clocks.names[7], "c8");
    char seq[64][32];
    // The count asked for is far larger than the array. The call has to stop at 64 names, or it
    // would write past the end of seq.
    ASSERT_EQ(lib.GetSystem()->GetAudioSequenceNames(1, false, seq, 1000), 0);
    EXPECT_STREQ(seq[63], "In 64");
}

// Offsets whose word would end past the record, including those where
// offset + 4 wraps in 32 bits: the whole description is refused and the
// driver presents nothing (before, the word was written far outside).
TEST_F(FWDriverAccessTest, WordsOutsideTheirRecordRefuseTheDescription)
{
    const std::string cases[] = {
        "  set -1 305419896\n",  // 0xFFFFFFFF + 4 wraps to 3
        "  set 0xFFFFFFFC 1\n",  // wraps to 0
        "  set " + std::to_string(kXJDeviceRecordSize - 3) + " 1\n",  // last byte past the record
        "sysset 0xFFFFFFFC 1\n",
        "sysset -2 1\n",
        "sysset " + std::to_string(kXJSystemRecordSize - 3) + " 1\n",
    };
    for (const std::string& line : cases) {
        // The line under test comes last, so a set applies to the device just described, while the
        // rest of the text is valid by itself.
        describeFW(std::string("service active\ndevice 1 \"PX512\"\n  in \"In 1\"\n") + line);
        CXJDriverLib lib;
        EXPECT_FALSE(lib.GetDeviceInfo()) << line;
        // Not just the bad word is dropped: the service disappears too, although its lines came
        // first.
        EXPECT_EQ(system(lib)->countInterfaces(), 0) << line;
    }
    // The last word of each record is still writable.
    describeFW("service active\nsysset " + std::to_string(kXJSystemRecordSize - 4) +
               " 7\ndevice 1 \"PX512\"\n  set " + std::to_string(kXJDeviceRecordSize - 4) + " 9\n  in \"In 1\"\n");
    CXJDriverLib lib;
    EXPECT_TRUE(lib.GetDeviceInfo());
    // The stored words sit at the very end of the records and leave the port count as described.
    EXPECT_EQ(lib.GetTotalSequences(false), 1u);
}

// A driver layer that reports more sequences than a table holds and fills
// as many names as it is asked for.
class OverfullSystem : public CXJSystem {
public:
    // More than the 64 entries of a sequence table, so a library that took the number as it is
    // would run past it.
    static constexpr uint32_t kReported = 70;
    int32_t Init() override { return 0; }
    int32_t GetSystemInfo(XJSYS_SYSTEM_INFO* info) override
    {
        // Cleared first, so the fields not set below are zero.
        std::memset(info, 0, sizeof *info);
        info->deviceCount = 1;
        info->devices[0].deviceId = 5;
        std::strcpy(info->devices[0].name, "Wide");
        return 0;
    }
    int32_t GetNumberOfAudioSequences(uint64_t, bool, uint32_t* count) override
    {
        *count = kReported;
        return 0;
    }
    int32_t GetAudioSequenceNames(uint64_t, bool, char (*names)[kXJNameSize], uint32_t count) override
    {
        // Writes as many names as requested without a limit of its own, so the caller must cut the
        // count to its table before asking.
        for (uint32_t i = 0; i < count; ++i)
            std::snprintf(names[i], kXJNameSize, "S%u", i + 1);
        return 0;
    }
    // The queries that answer -1 from here on also show that GetDeviceInfo succeeds without them.
    int32_t GetSampleRate(uint32_t*) override { return -1; }
    int32_t GetAvailableSampleRates(uint32_t*, uint32_t*) override { return -1; }
    int32_t GetMasterClock(uint64_t*) override { return -1; }
    int32_t GetClockSource(uint64_t, uint32_t*) override { return -1; }
    int32_t GetClockStatus(uint64_t, uint32_t*, uint32_t*) override { return -1; }
    int32_t GetIOMode(uint64_t, uint32_t*) override { return -1; }
    int32_t RequestChangeSampleRate(uint32_t) override { return -1; }
    int32_t RequestChangeMasterClock(uint64_t) override { return -1; }
    int32_t RequestChangeClockSource(uint64_t, uint32_t) override { return -1; }
    int32_t RequestChangeIOMode(uint64_t, uint32_t) override { return -1; }
    int32_t SetNotification(XJNotificationProc, void*) override { return 0; }
    int32_t RequestIdentifyDevice(uint64_t) override { return -1; }
    int32_t RequestClearDeviceOrder() override { return -1; }
    int32_t OpenURLForLatestFirmware(uint32_t) override { return -1; }
    int32_t GetClockSourceInfo(uint64_t, XJSYS_CLOCK_SOURCES*) override { return -1; }
    int32_t GetIOModeInfo(uint64_t, XJSYS_IO_MODE*) override { return -1; }
    int32_t SelectInterface() override { return 0; }
};

TEST(FWDriverLib, SequenceCountsBeyondTheTableAreCut)
{
    CXJDriverLib lib(new OverfullSystem);
    ASSERT_TRUE(lib.GetDeviceInfo());
    for (bool direction : {false, true}) {
        // S64 is the last name that fits and has the zero-based number 63; S65 was reported by the
        // driver but lies beyond the table.
        EXPECT_EQ(lib.GetPortNameToPortNo(direction, "Wide S64"), 63) << direction;
        EXPECT_EQ(lib.GetPortNameToPortNo(direction, "Wide S65"), -1) << direction;
        std::string name;
        int device = -1;
        EXPECT_TRUE(lib.GetPortName(direction, 63, name, &device));
        EXPECT_EQ(name, "Wide S64");
        EXPECT_FALSE(lib.GetPortName(direction, 64, name, &device));
        uint32_t tavr = 0;
        EXPECT_TRUE(lib.WinkNoToTAVRPortNo(direction, 0, 63, &tavr));
        EXPECT_FALSE(lib.WinkNoToTAVRPortNo(direction, 0, 64, &tavr));
        EXPECT_EQ(lib.GetPartNameToWinkNo(direction, "Wide S1", &device), 0);
        EXPECT_EQ(lib.GetPartNameToWinkNo2(direction, "Wide S65", &device), -1);
        EXPECT_EQ(lib.GetPortNameToZVMPortNo(direction, 0, "Wide S64"), 63);
    }
}

TEST_F(FWDriverAccessTest, OpensTheFirmwarePageOfKnownModelsOnly)
{
    const std::string record = dir.file("opened.txt");
    const std::string opener = dir.file("opener.sh");
    // The script appends its argument, so a second start would add a line and break the comparison
    // with a single page below.
    writeFile(opener, "#!/bin/sh\necho \"$1\" >> '" + record + "'\n");
    ::chmod(opener.c_str(), 0755);
    EnvVar useOpener("ZQ640_OPENER", opener);
    // The territory and encoding are to be dropped from this value: the language checked at the
    // end is "ja".
    EnvVar language("LANGUAGE", "ja_JP.UTF-8");
    CXJSystemMac system;
    // An unknown model is answered with -1 and the opener is not started, so the record file does
    // not exist and reads as empty.
    EXPECT_EQ(system.OpenURLForLatestFirmware(0x7777), -1);
    EXPECT_EQ(readFile(record), "");
    EXPECT_EQ(system.OpenURLForLatestFirmware(0x0512), 0);
    // The opener runs on its own: its record comes when it has run.
    const std::string page = CXJSystemMac::FirmwarePageFor(0x0512, "ja") + "\n";
    // The opener may not have written its line yet when the call returns, so the file is polled
    // for up to ten seconds.
    EXPECT_TRUE(within(10000, [&] { return readFile(record) == page; })) << readFile(record);
    EXPECT_NE(CXJSystemMac::FirmwarePageFor(0x0512, "ja"), CXJSystemMac::FirmwarePageFor(0x0512, "en"));
    EXPECT_EQ(CXJSystemMac::GetCurrentLanguage(), "ja");
}

// A browser stays in the foreground as long as the page is open (here one
// that waits until the test lets it go, some 20 s at most, and then fails):
// the call on the host thread comes back while it runs, also when the
// system is gone before the browser ends, and the failure is written out
// once it ends.
TEST_F(FWDriverAccessTest, TheFirmwarePageDoesNotWaitForTheBrowser)
{
    const std::string opener = dir.file("browser.sh");
    // The script notes the page, then waits for the release file in at most 400 steps of 0.05 s.
    // It creates done just before it ends, so a missing done means it is still running. Exit
    // status 3 supplies the failure to be reported.
    writeFile(opener, "#!/bin/sh\nd='" + dir.path + "'\necho \"$1\" > \"$d/opened\"\ni=0\n" +
                          "while [ ! -e \"$d/release\" ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n" +
                          "touch \"$d/done\"\nexit 3\n");
    ::chmod(opener.c_str(), 0755);
    const auto exists = [&](const char* name) { return ::access(dir.file(name).c_str(), F_OK) == 0; };
    const std::string errors = dir.file("errors.txt");
    const std::string page = CXJSystemMac::FirmwarePageFor(0x0512, "en");
    EnvVar language("LANGUAGE", "en_US.UTF-8");
    {
        EnvVar useOpener("ZQ640_OPENER", opener);
        ErrorOutputToFile redirected(errors);
        {
            // The system is destroyed at the end of this inner block while the script still waits,
            // so the later report cannot depend on the object.
            CXJSystemMac system;
            EXPECT_EQ(system.OpenURLForLatestFirmware(0x0512), 0);
        }
        // Checked before the release file is written; a call that waited would have returned only
        // after the script gave up and created done.
        EXPECT_FALSE(exists("done")) << "the call waited for the browser";
        ASSERT_TRUE(within(10000, [&] { return exists("opened"); })) << "the browser was not started";
        EXPECT_EQ(readFile(dir.file("opened")), page + "\n");
        EXPECT_EQ(readFile(errors), "") << "a failure told while the browser runs";
        // Creating the file lets the script leave its loop and end with its failure status.
        writeFile(dir.file("release"), "");
        // Waits for a line end and not merely for some text, so the comparison below sees the
        // complete message.
        EXPECT_TRUE(within(10000, [&] { return readFile(errors).find('\n') != std::string::npos; }));
    }
    EXPECT_EQ(readFile(errors),
              "TavrKOdriverSetup: " + opener + " did not open " + page + " (the program ended with a failure)\n");

    // A browser that cannot be started is told at once.
    EnvVar none("ZQ640_OPENER", dir.file("no-such-browser"));
    CXJSystemMac system;
    // The result 1 tells a browser that could not be started from an unknown model, which gives
    // -1, and from a started one, which gives 0 even if it fails later.
    EXPECT_EQ(system.OpenURLForLatestFirmware(0x0512), 1);
}

} // namespace
} // namespace drvtest
