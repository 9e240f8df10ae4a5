// The staged module inside the stand-in host: the host gate, the dates and
// flags that decide whether to ask, the dialog as the user sees it and
// answers it (by the host's script), and the driver the host ends up with.
#include "DriverSetupFixture.h"

#include "AudioDriverInstaller.h"
#include "Scenario.h"
#include "TavrKOdriverSetup.h"
#include "Useful.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Ostrel;

namespace drvtest {
namespace {

// Path of the built module below the stage directory. An unset variable is replaced by an empty
// text, since a std::string must not be made from a null pointer.
std::string stagedModule()
{
    const char* stage = std::getenv("ZQ640_STAGE_DIR");
    return std::string(stage ? stage : "") + "/HostExtensions/TavrKOdriverSetup.bundle";
}

// Describes one interface with a single input. The device name and the port name come back joined
// as "PX512 In 1" in the host's port registry.
const char* kOneFWInterface = "service active\ndevice 0x512 \"PX512\"\n  in \"In 1\"\n";

// Runs the real module in the host. A test prepares the pool, the dates and the drivers, queues an
// answer with script if it wants one, and calls load; the dialog is shown and answered inside
// load, so everything afterwards just reads what the presenter recorded and what the host and the
// pool now hold.
class DriverSetupModuleTest : public DriverSetupTest {
protected:
    // The host's script queues the dialog's answers before the module starts.
    void script(const std::vector<std::string>& lines)
    {
        // The scenario has to run before load. The dialog comes up while the module is loading, so
        // an answer queued later would find it already cancelled.
        stavio::Scenario s(*host);
        s.setLines(lines);
        ASSERT_TRUE(s.run()) << s.getError();
    }
    // A failed assertion leaves just this helper, not the calling test, which then goes on to its
    // own checks. The host's log is printed when the module does not bring exactly one service.
    void load()
    {
        ASSERT_TRUE(host->getModuleLoader().loadModule(stagedModule()));
        ASSERT_EQ(host->getModuleLoader().countServices(), 1u) << log();
    }
    // Asks the host and not the installer, so that the test sees the selection that really took
    // effect.
    std::string current() { return stavio::toUtf8(host->getAudioDevices()->getCurrentDriverName()); }
    std::string log()
    {
        std::string all;
        for (auto& l : host->getLog().lines())
            all += l + "\n";
        return all;
    }
    size_t dialogs() const { return presenter->dialogs.size(); }
    // Reads from the latest dialog. At least one must have been shown, which is why the tests
    // assert the number of dialogs first; an unknown control name makes at() throw.
    const ShownValue& shown(const char* name) { return presenter->dialogs.back().values.at(name); }
};

TEST(DriverSetupHostGate, AcceptsStavioAndCalveroFromVersionFive)
{
    struct Case {
        const char* name;
        const char* version;
        int32 result;
    };
    // The result 0 accepts the host and 1 refuses it. The name has to match as a whole, in either
    // case, so "Stavio Lumo" fails even with version 7. The version is read after a blank, with a
    // comma or a point as the decimal mark: "Calvero 4,99" gives 4.99 and is refused, "Calvero
    // 5,1" gives 5.1 and passes. "Version 5" shows that the words before the number do not matter.
    const Case cases[] = {
        {"calvero", "Calvero 5,1", 0},
        {"Calvero", "Calvero 4,99", 1},
        {"Calvero", "Calvero 4.5", 1},
        {"Stavio", "Stavio 6.0.2", 0},
        {"STAVIO", "Version 5", 0},
        {"Stavio Lumo", "Stavio Lumo 7", 1},
        {"stavio lumo edition", "x 9", 1},
        {"Other DAW", "Other 9", 1},
        {"Stavio", "6.0.2", 1},      // no blank
        {"Stavio", " 6.0.2", 1},     // the only blank comes first
        {"Stavio", "Stavio beta", 1},
        {"Stavio", "Stavio v5b", 0},  // read from the first digit
        {"Stavio", "Stavio ,5", 1},   // 0.5
        {"Stavio", "Stavio 0x9", 1},  // decimal only
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XQF_TavrKOdriverSetup::CheckDAWVersionText(asC16(Useful::getTString(c.name)),
                                                             asC16(Useful::getTString(c.version))),
                  c.result)
            << c.name << " / " << c.version;
    }
    // A null name or a null version is refused like an unsuitable host.
    EXPECT_EQ(XQF_TavrKOdriverSetup::CheckDAWVersionText(nullptr, asC16(Useful::getTString("Stavio 6"))), 1);
    EXPECT_EQ(XQF_TavrKOdriverSetup::CheckDAWVersionText(asC16(Useful::getTString("Stavio")), nullptr), 1);
}

TEST_F(DriverSetupModuleTest, StaysInertInAnUnsuitableHost)
{
    // The options are set before makeHost because the host is built with them.
    options.name = "Stavio Lumo";
    options.version = "Stavio Lumo 7.0";
    makeHost({"Built-in Audio", "Ostrel ZQ640"});
    load();
    EXPECT_EQ(dialogs(), 0u);
    // The value -99 is what poolInt gives for an absent entry. Even the "shown" flags, which a
    // suitable host gets without any dialog, are not written here.
    EXPECT_EQ(poolInt(k_poolEntry_shown_usb_old), -99);
    EXPECT_EQ(poolInt(k_poolEntry_unaskable), -99);
}

TEST_F(DriverSetupModuleTest, UnchangedDatesKeepTheUserUnasked)
{
    makeHost({"Built-in Audio", "Ostrel ZQ640"});
    writeDate(kDriverUSB, "usb-1");
    // Both halves are needed to stay silent: the flag is 1 and the stored USB date equals the
    // current one. AChangedUsbDateAsksAgainWithTheBoxCleared differs in the date alone and does
    // ask.
    pool()->setInt(k_poolGroup, k_poolEntry_unaskable, 1);
    pool()->setString(k_poolGroup, k_poolEntry_date_usb_old, "usb-1");
    load();
    EXPECT_EQ(dialogs(), 0u);
    // The "shown" flags are stored even though no dialog came up.
    EXPECT_EQ(poolInt(k_poolEntry_shown_fw_old), 1);
    EXPECT_EQ(poolInt(k_poolEntry_shown_usb_old), 1);
    EXPECT_EQ(poolInt(k_poolEntry_unaskable), 1);
}

TEST_F(DriverSetupModuleTest, AChangedUsbDateAsksAgainWithTheBoxCleared)
{
    makeHost({"Built-in Audio", "Ostrel ZQ640"});
    // The current date "usb-2" differs from the stored "usb-1", and that outweighs the stored flag
    // of 1.
    writeDate(kDriverUSB, "usb-2");
    pool()->setInt(k_poolGroup, k_poolEntry_unaskable, 1);
    pool()->setString(k_poolGroup, k_poolEntry_date_usb_old, "usb-1");
    load();
    ASSERT_EQ(dialogs(), 1u);
    EXPECT_EQ(presenter->dialogs[0].name, "TAVR Driver Setup");
    // The box starts cleared and does not repeat the stored 1, since that answer was given for the
    // earlier driver.
    EXPECT_EQ(shown("DontAskAgain").number, 0);
    EXPECT_EQ(shown("Text1").text, "Built-in Audio is selected now.");
    EXPECT_EQ(shown("usbDevList").items, (std::vector<std::string>{"Ostrel ZQ640"}));
    // The new date is stored by the comparison itself, not by the user's answer, so it is there
    // even after a cancelled dialog.
    EXPECT_EQ(poolText(k_poolEntry_date_usb_old), "usb-2");
    // Unanswered: cancelled. Nothing selected, the flags stored.
    EXPECT_EQ(current(), "Built-in Audio");
    // The cleared box replaces the stored 1. Without this the next start would find equal dates
    // and a set flag, and would stay silent though the user never confirmed anything.
    EXPECT_EQ(poolInt(k_poolEntry_unaskable), 0);
    EXPECT_EQ(poolInt(k_poolEntry_shown_usb_old), 1);
}

TEST_F(DriverSetupModuleTest, BothDriversOfferBothWhateverIsCurrent)
{
    // FireWire counts as present through this description and USB through the names the host
    // offers; with both present the dialog comes up even though a known driver is already current.
    describeFW(kOneFWInterface);
    makeHost({"Built-in Audio", "Korvane Ostrel FW", "Ostrel LT2", "Ostrel ZQ640"});
    selectDriver("Ostrel ZQ640");
    load();
    ASSERT_EQ(dialogs(), 1u);
    EXPECT_TRUE(shown("FWDriver").active);
    EXPECT_TRUE(shown("USBDriver").active);
    // Both controls start on the current driver: 1 is the USB choice in DriverSelection, and ZQ640
    // has position 1 in the list because LT2 comes first.
    EXPECT_EQ(shown("DriverSelection").number, 1);
    EXPECT_EQ(shown("usbDevList").number, 1);
    EXPECT_EQ(shown("Text1").text, "Ostrel ZQ640 is selected now.");
}

TEST_F(DriverSetupModuleTest, TheOnlyKnownUsbDriverBeingCurrentAsksNothing)
{
    makeHost({"Built-in Audio", "Ostrel ZQ640"});
    // This one line decides the case. With the same two drivers but "Built-in Audio" current, the
    // dialog is shown; here there is nothing left to choose.
    selectDriver("Ostrel ZQ640");
    load();
    EXPECT_EQ(dialogs(), 0u);
    EXPECT_EQ(poolInt(k_poolEntry_shown_fw_old), 1);
    EXPECT_EQ(poolInt(k_poolEntry_shown_usb_old), 1);
}

TEST_F(DriverSetupModuleTest, SelectsTheDriverTheScriptChoosesAndRemembersTheBox)
{
    makeHost({"Built-in Audio", "Ostrel LT2", "Ostrel ZQ640"});
    selectDriver("Built-in Audio");
    writeDate(kDriverUSB, "usb-9");
    writeDate(kDriverSetupSelf, "self-3");
    // The quotes hold the whole "control=value" pair together because the driver's name contains a
    // blank.
    script({"answer-dialog ok \"usbDevList=Ostrel ZQ640\" DontAskAgain=on"});
    load();
    ASSERT_EQ(dialogs(), 1u);
    EXPECT_EQ(current(), "Ostrel ZQ640");
    // The ticked box stores the flag together with both dates, so that the next start can compare
    // them and stay silent.
    EXPECT_EQ(poolInt(k_poolEntry_unaskable), 1);
    EXPECT_EQ(poolText(k_poolEntry_date_usb_old), "usb-9");
    EXPECT_EQ(poolText(k_poolEntry_date), "self-3");
    EXPECT_TRUE(presenter->alerts.empty());

    // A second initialize of the same object finds both libraries made.
    IPluginBase* service = host->getModuleLoader().getService(0);
    // The repeated call reports success but shows no second dialog, so the count of 1 from the
    // first load still stands.
    EXPECT_EQ(service->initialize(host->context()), resultOk);
    EXPECT_EQ(dialogs(), 1u);
}

TEST_F(DriverSetupModuleTest, ACancelledDialogSelectsNothing)
{
    makeHost({"Built-in Audio", "Ostrel LT2", "Ostrel ZQ640"});
    selectDriver("Built-in Audio");
    // Cancels but ticks the box as well, to show that the two are handled apart.
    script({"answer-dialog cancel DontAskAgain=on"});
    load();
    ASSERT_EQ(dialogs(), 1u);
    EXPECT_EQ(current(), "Built-in Audio");
    // Cancelling throws away the driver choice, not the box: the flag is stored as 1.
    EXPECT_EQ(poolInt(k_poolEntry_unaskable), 1);
    EXPECT_EQ(poolInt(k_poolEntry_shown_usb_old), 1);
}

TEST_F(DriverSetupModuleTest, ArefusedSelectionIsReported)
{
    // The module sees a FireWire interface through this description, while the names given to
    // makeHost lack the driver. The dialog therefore offers a choice that the host then refuses.
    describeFW(kOneFWInterface);
    makeHost({"Built-in Audio"});  // the host lacks the FireWire driver
    script({"answer-dialog ok"});
    load();
    ASSERT_EQ(dialogs(), 1u);
    EXPECT_TRUE(shown("FWDriver").active);
    EXPECT_FALSE(shown("USBDriver").active);
    ASSERT_EQ(presenter->alerts.size(), 1u);
    EXPECT_EQ(presenter->alerts[0], "Driver could not be selected. [OK]");
    // The answer left the box alone, so 0 is stored even though the selection failed, and the next
    // start may ask again.
    EXPECT_EQ(poolInt(k_poolEntry_unaskable), 0);
}

TEST_F(DriverSetupModuleTest, AFireWireDescriptionMakesFireWireSelectable)
{
    // The machine's drivers, not a list of names: the host offers the
    // FireWire driver because the stream driver presents an interface.
    describeFW(kOneFWInterface);
    // Must follow describeFW, because this host takes its drivers from the machine's description
    // instead of a list of names.
    makeMachineHost();
    script({"answer-dialog ok \"DriverSelection=Korvane Ostrel FW\" DontAskAgain=on"});
    load();
    ASSERT_EQ(dialogs(), 1u);
    // The radios map holds for each button whether it can be chosen, not whether it is.
    EXPECT_TRUE(presenter->dialogs[0].radios.at("Korvane Ostrel FW"));
    EXPECT_TRUE(presenter->dialogs[0].radios.at("USB driver"));
    EXPECT_EQ(current(), "Korvane Ostrel FW");
    EXPECT_TRUE(presenter->alerts.empty());
    EXPECT_EQ(poolInt(k_poolEntry_unaskable), 1);
    // Its ports are the interface's.
    EXPECT_NE(host->getPortRegistry()->findPort(stavio::toText16("PX512 In 1").c_str(), true), nullptr);
}

TEST_F(DriverSetupModuleTest, ADriverThatIsNotSelectableCannotBeChosen)
{
    makeHost({"Built-in Audio", "Ostrel LT2", "Ostrel ZQ640"});
    // No interface is described in this test, so the FireWire button is there but inactive, and
    // the script's answer asks for exactly that button.
    script({"answer-dialog ok \"DriverSelection=Korvane Ostrel FW\""});
    load();
    ASSERT_EQ(dialogs(), 1u);
    EXPECT_FALSE(presenter->dialogs[0].radios.at("Korvane Ostrel FW"));
    // The answer could not be given: cancelled, nothing selected.
    EXPECT_EQ(current(), "Built-in Audio");
}

// The program as a person starts it, on a home that has no ~/.local yet:
// the script's first line answers the dialog the module shows while it
// loads, and the ticked box is still there at the next start.
TEST_F(DriverSetupModuleTest, TheProgramsScriptAnswersTheDialogAndAFreshHomeKeepsTheBox)
{
    const std::string home = dir.file("home");
    // A module folder of its own, so that the program loads nothing but the one bundle linked into
    // it.
    const std::string modules = dir.file("modules");
    ::mkdir(home.c_str(), 0755);
    ::mkdir(modules.c_str(), 0755);
    ASSERT_EQ(::symlink(stagedModule().c_str(), (modules + "/TavrKOdriverSetup.bundle").c_str()), 0);
    writeFile(dir.file("first.txt"), "# the driver dialog\nanswer-dialog ok DontAskAgain=on\nquit\n");
    // Holds no answer on purpose: a dialog at the second start would be cancelled and would
    // overwrite the stored 1.
    writeFile(dir.file("again.txt"), "quit\n");
    // Returns an empty text on success and the program's output otherwise, so that comparing with
    // "" prints the reason when it fails. XDG_DATA_HOME is removed from the environment so that
    // the program falls back to .local/share below the given HOME, which is where poolFile points.
    auto run = [&](const std::string& script) {
        // Qt's platform objects live to the exit; the program's leaks are
        // the host's own tests' business.
        const std::string cmd = "env -u XDG_DATA_HOME ASAN_OPTIONS=detect_leaks=0 HOME='" + home + "' '" + std::getenv("ZQ640_STAGE_DIR") +
                                "/bin/stavio-host' --headless --modules '" + modules + "' --script '" + script +
                                "' 2>&1";
        std::string out;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p)
            return std::string("popen failed");
        char buf[4096];
        size_t n;
        // The output is read to its end before pclose waits. A program blocked on a full pipe
        // would not exit, and the wait would not return.
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        const int status = pclose(p);
        // An end by a signal counts as a failure just like a non-zero exit code.
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::string() : "failed:\n" + out;
    };
    const std::string poolFile = home + "/.local/share/Stavio/DefaultPool.txt";
    ASSERT_EQ(run(dir.file("first.txt")), "");
    // Opened after the program has ended, so it reads what was really written to the file. The
    // pool is reference counted and is let go with release, not delete.
    stavio::DefaultPool* first = new stavio::DefaultPool(poolFile);
    int32 v = -1;
    EXPECT_TRUE(first->getInt(k_poolGroup, k_poolEntry_unaskable, &v)) << readFile(poolFile);
    EXPECT_EQ(v, 1);
    first->release();

    // Asked again, the unanswered dialog would be cancelled with the box clear.
    ASSERT_EQ(run(dir.file("again.txt")), "");
    stavio::DefaultPool* again = new stavio::DefaultPool(poolFile);
    // Set back to -1 so that the 1 from the first start cannot pass for a value read now.
    v = -1;
    EXPECT_TRUE(again->getInt(k_poolGroup, k_poolEntry_unaskable, &v));
    EXPECT_EQ(v, 1);
    again->release();
}

TEST_F(DriverSetupModuleTest, NoDriverOfTheMakerAsksNothing)
{
    makeHost({"Built-in Audio"});
    load();
    EXPECT_EQ(dialogs(), 0u);
    // The module still ran to its end: the flag is stored although there was no driver to offer.
    EXPECT_EQ(poolInt(k_poolEntry_shown_usb_old), 1);
}

} // namespace
} // namespace drvtest

namespace drvtest {
namespace {

TEST_F(DriverSetupModuleTest, TerminatesOnlyWhenTheHostLetsIt)
{
    makeHost({"Built-in Audio"});
    load();
    IPluginBase* service = host->getModuleLoader().getService(0);
    // Refuses a single termination. The first terminate passes the refusal on and must leave the
    // service able to be asked again; the second one then succeeds.
    host->getPlatform()->refuseTermination(1);
    EXPECT_EQ(service->terminate(), resultFalse);
    EXPECT_EQ(service->terminate(), resultOk);
    EXPECT_EQ(service->terminate(), resultOk);  // nothing left to let go
}

TEST_F(DriverSetupModuleTest, WithoutItsDialogResourcesItWritesNothing)
{
    makeHost({"Built-in Audio", "Ostrel ZQ640"});
    // An object of the test program: no module bundle, so no "skin.xml".
    FUnknown* object = XQF_TavrKOdriverSetup::newInstance(nullptr);
    // The way down leads through IPluginBase, so the pointer is right only as long as newInstance
    // hands out the FUnknown of that base.
    auto* service = static_cast<XQF_TavrKOdriverSetup*>(static_cast<IPluginBase*>(object));
    EXPECT_EQ(service->initialize(host->context()), resultFalse);
    EXPECT_EQ(dialogs(), 0u);
    // The resources are needed before anything is stored: neither the "shown" flags nor the box
    // reach the pool, although a known driver is present.
    EXPECT_EQ(poolInt(k_poolEntry_shown_usb_old), -99);
    EXPECT_EQ(poolInt(k_poolEntry_unaskable), -99);
    void* obj = nullptr;
    // A successful query adds a reference, which the release right after it gives back; the one
    // from newInstance lasts until the end of the test.
    EXPECT_EQ(object->queryInterface(IPluginBase::iid, &obj), resultOk);
    object->release();
    EXPECT_EQ(object->queryInterface(IHostClasses::iid, &obj), noInterface);
    // The variable still held the pointer from the query before, so null here shows that a failed
    // query clears its output.
    EXPECT_EQ(obj, nullptr);
    // Terminating has to succeed even after an initialize that failed.
    EXPECT_EQ(service->terminate(), resultOk);
    object->release();
}

} // namespace
} // namespace drvtest
