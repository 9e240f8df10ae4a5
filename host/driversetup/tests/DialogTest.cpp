// The driver selection dialog's values and what it reports to the extension.
#include "DriverSetupFixture.h"

#include "AudioDriverInstallDialog.h"
#include "Useful.h"

using namespace Ostrel;

namespace drvtest {
namespace {

// Logs the callbacks as short strings in the order they arrive, so a test can compare a whole
// sequence, such as "check 1" then "radio 2", in one step. listIndex is the answer given when the
// dialog asks for the USB list's position.
class Monitor final : public IDialogMonitor {
public:
    void checkboxChanged(bool flag) override { calls.push_back(std::string("check ") + (flag ? "1" : "0")); }
    void radioButtonChanged(int32 kind) override { calls.push_back("radio " + std::to_string(kind)); }
    void usbDevListChanged(int32 index) override { calls.push_back("list " + std::to_string(index)); }
    int32 getUsbDevListIndex() override { return listIndex; }
    std::vector<std::string> calls;
    int32 listIndex = 0;
};

// The table ends with a null pointer, which is not an entry: the list test expects two items from
// it.
const char8* const kUsbNames[] = {"Ostrel LT2", "Ostrel ZQ640", nullptr};

class DriverDialogTest : public DriverSetupTest {
protected:
    void SetUp() override
    {
        // The base part comes first because makeHost builds on the options, pool path included,
        // that it fills in.
        DriverSetupTest::SetUp();
        makeHost({"Built-in Audio"});
    }
    // The dialog was built on the host's classes, so it is released before the base part shuts the
    // host down. A test that releases its dialog early has to null the pointer or open another, or
    // it would be released twice.
    void TearDown() override
    {
        if (dialog)
            dialog->release();
        DriverSetupTest::TearDown();
    }
    // Overwrites the dialog pointer without releasing what it held, so a test that opens twice
    // releases the first dialog itself. Passing classes replaces the host's own object factory.
    void open(int32 kind, int32 current, const char* name, bool dontAsk, const char8* const* usb,
              IHostClasses* classes = nullptr)
    {
        // n owns the UTF-16 text, so the pointer handed to the constructor is valid only until
        // open returns. A null name is passed on as null, meaning no current driver.
        const std::u16string n = Useful::getTString(name);
        dialog = new CAudioDriverInstallDialog(classes ? classes : hostClasses(), &monitor, false, kind, current,
                                               name ? asC16(n) : nullptr, dontAsk, usb);
    }
    IValue* value(const char* name)
    {
        // A name the dialog does not know ends as a null result, which lets tests check that a
        // parameter is missing.
        IParameter* p = nullptr;
        return dialog->getParameter(name, &p) == resultOk ? p : nullptr;
    }
    std::string text(const char* name) { return Useful::getCString(asC16(Useful::getValueString(value(name)))); }

    Monitor monitor;
    CAudioDriverInstallDialog* dialog = nullptr;
};

TEST_F(DriverDialogTest, TellsWhichDriverIsSelectedNow)
{
    open(2, 0, nullptr, true, kUsbNames);
    EXPECT_EQ(text("Text1"), "No driver is selected now.");
    EXPECT_EQ(text("Text2"), "Select the desired TAVR driver.");
    // Opening alone already reports the starting state, first the checkbox and then the radio
    // kind. The monitor therefore has both values even if the user changes nothing.
    EXPECT_EQ(monitor.calls, (std::vector<std::string>{"check 1", "radio 2"}));
    EXPECT_EQ(value("DontAskAgain")->getInt(), 1);
    EXPECT_EQ(value("DriverList")->getInt(), 1);
    dialog->release();

    monitor.calls.clear();
    open(2, 2, "Ostrel LT2", false, kUsbNames);
    EXPECT_EQ(text("Text1"), "Ostrel LT2 is selected now.");
    EXPECT_EQ(value("DontAskAgain")->getInt(), 0);
}

TEST_F(DriverDialogTest, OffersTheSelectableDrivers)
{
    // Here selection is the zero-based value of DriverSelection and radio the kind reported to the
    // monitor, so radio is selection + 1. The exception is kind 0, where nothing is selectable and
    // both are 0. With both drivers on offer and none current, FireWire is preselected.
    struct Case {
        int32 kind, current;
        int32 selection, radio;
        bool fw, usb;
    };
    const Case cases[] = {
        {3, 1, 0, 1, true, true},   // both, the FireWire driver current
        {3, 2, 1, 2, true, true},   // both, a USB driver current
        {3, 0, 0, 1, true, true},
        {2, 0, 1, 2, false, true},
        {1, 0, 0, 1, true, false},
        {0, 0, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " current " + std::to_string(c.current));
        monitor.calls.clear();
        open(c.kind, c.current, "Korvane Ostrel FW", false, kUsbNames);
        EXPECT_EQ(value("DriverSelection")->getInt(), c.selection);
        // The last call is compared because the checkbox report comes before the radio report on
        // opening.
        EXPECT_EQ(monitor.calls.back(), "radio " + std::to_string(c.radio));
        EXPECT_EQ(value("FWDriver")->isActive(), c.fw);
        EXPECT_EQ(value("USBDriver")->isActive(), c.usb);
        EXPECT_EQ(value("usbDevList")->isActive(), c.usb);
        EXPECT_EQ(value("FWDriver")->getInt(), 0);
        dialog->release();
        // Nulled so that TearDown does not release the last case's dialog a second time.
        dialog = nullptr;
    }
}

TEST_F(DriverDialogTest, ListsTheUsbDriversWithTheCurrentOneSelected)
{
    // The monitor's index and the name given to open both point at the second entry, so the list
    // is expected to start at 1.
    monitor.listIndex = 1;
    open(2, 2, "Ostrel ZQ640", false, kUsbNames);
    FUnknownPtr<IStringList> items(value("usbDevList"));
    ASSERT_TRUE(items);
    ASSERT_EQ(items->countItems(), 2);
    EXPECT_EQ(Useful::getCString(items->getItem(1)), "Ostrel ZQ640");
    EXPECT_EQ(value("usbDevList")->getInt(), 1);
    dialog->release();

    // Kind alone decides which controls are active: without a table the list is empty, yet it
    // stays active because kind 2 offers USB.
    open(2, 0, nullptr, false, nullptr);  // USB only with no table
    FUnknownPtr<IStringList> none(value("usbDevList"));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->countItems(), 0);
    EXPECT_TRUE(value("usbDevList")->isActive());
    EXPECT_FALSE(value("FWDriver")->isActive());
}

TEST_F(DriverDialogTest, ReportsTheUsersChanges)
{
    open(3, 1, "Korvane Ostrel FW", false, kUsbNames);
    // Drops the reports made while opening, so the comparison below covers just the user's
    // changes.
    monitor.calls.clear();
    // Seven changes follow but four reports are expected. DriverSelection 1 is reported as kind 2,
    // and the changes to FWDriver, USBDriver and DriverList reach the monitor not at all.
    value("DriverSelection")->setIntNotify(1);
    value("usbDevList")->setIntNotify(1);
    value("DontAskAgain")->setIntNotify(1);
    value("DriverSelection")->setIntNotify(0);
    value("FWDriver")->setIntNotify(1);
    value("USBDriver")->setIntNotify(1);
    value("DriverList")->setIntNotify(0);
    EXPECT_EQ(monitor.calls, (std::vector<std::string>{"radio 2", "list 1", "check 1", "radio 1"}));
    EXPECT_EQ(dialog->parameterChanged(nullptr, kTagDontAskAgain), resultFalse);
    EXPECT_EQ(dialog->parameterChanged(value("FWDriver"), kTagFWDriver), resultOk);

    // Starts from a non-null junk value, so the check proves that a failed lookup writes null
    // instead of leaving the caller's pointer as it was.
    IParameter* p = reinterpret_cast<IParameter*>(1);
    EXPECT_EQ(dialog->getParameter("Unknown", &p), resultFalse);
    EXPECT_EQ(p, nullptr);
    void* obj = nullptr;
    EXPECT_EQ(dialog->queryInterface(IPlugController::iid, &obj), resultOk);
    // The successful query handed out a reference, which is given back here; the dialog's own
    // reference is left for TearDown.
    static_cast<IPlugController*>(obj)->release();
    EXPECT_EQ(dialog->queryInterface(IHostClasses::iid, &obj), noInterface);
}

TEST_F(DriverDialogTest, WithoutATranslatorTheTextsAreLeftOut)
{
    RecordingHostClasses classes(hostClasses());
    // Requests for this one interface are refused; the rest still go to the real host.
    classes.refused.push_back(ITranslator2::iid);
    open(2, 0, nullptr, false, kUsbNames, &classes);
    EXPECT_EQ(value("Text1"), nullptr);
    ASSERT_NE(value("Text2"), nullptr);
    EXPECT_EQ(text("Text2"), "");
    EXPECT_NE(value("DontAskAgain"), nullptr);
    // Released here and not in TearDown, because classes is a local that is gone by then.
    dialog->release();
    dialog = nullptr;
}

} // namespace
} // namespace drvtest
