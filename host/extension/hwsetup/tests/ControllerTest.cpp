// The page controller and its sub-controllers inside the host, on the
// interface's real parameter memory and a simulated ZQ640.
#include "HWSetupFixture.h"

#include "DeviceInfo.h"
#include "HostValue.h"
#include "ItemTable.h"
#include "Observers.h"
#include "PageValues.h"
#include "RoutingTables.h"
#include "Text16.h"

#include <algorithm>
#include <iterator>

namespace hwtest {
namespace {

TEST_F(HWSetupTest, RoutingChoicesWriteTheirPatchParameters)
{
    startReady();
    struct Case {
        const char* list;
        int32 entry;
        uint16 parameter;
        uint32 source;
    } cases[] = {
        {"adat_A_Out1_2", 13, PatchDigital1Output, 13},
        {"adat_A_Out3_4", 5, PatchDigital2Output, 5},
        {"adat_B_Out1_2", 12, PatchDigital5Output, 12},
        {"lineOut5_6", 17, PatchLineOut3Output, 17},
        {"phonesSource1", 2, PatchHeadPhone2Output, 2},
    };
    for (const Case& c : cases) {
        choose(c.list, c.entry);
        EXPECT_TRUE(deviceHas(c.parameter, 0, c.source)) << c.list << " -> " << dev->get(c.parameter, 0);
    }
    EXPECT_EQ(device()->GetHPhonePopupIndex(kHeadPhone2), 2);

    // Both ports in S/PDIF mode: their S/PDIF outputs write the parameter of
    // their first pair.
    choose("optical_A", 1);
    choose("optical_B", 1);
    const Case spdif[] = {
        {"spdif_A_Out", 2, PatchDigital1Output, 2},
        {"spdif_B_Out", 3, PatchDigital5Output, 3},
    };
    for (const Case& c : spdif) {
        choose(c.list, c.entry);
        EXPECT_TRUE(deviceHas(c.parameter, 0, c.source)) << c.list << " -> " << dev->get(c.parameter, 0);
    }
}

// The lists of outputs the device lacks at its rate and port modes are
// inactive (the window hides them), and a choice in one writes nothing: ADAT
// pairs 5/6 and 7/8 above 48 kHz, a port's S/PDIF output in ADAT mode and
// its ADAT outputs in S/PDIF mode.
TEST_F(HWSetupTest, OutputsTheDeviceLacksAreInactiveAndWriteNothing)
{
    startReady();
    struct Case {
        uint32 rate;
        int32 modeA;  // port B stays in ADAT mode
        const char* usable;  // of the ten digital lists, in order: 1 usable
    } cases[] = {
        {48000, 0, "1111011110"},
        {88200, 0, "1100011000"},
        {96000, 1, "0000111000"},
        {44100, 1, "0000111110"},
    };
    const char* lists[] = {"adat_A_Out1_2", "adat_A_Out3_4", "adat_A_Out5_6", "adat_A_Out7_8", "spdif_A_Out",
                           "adat_B_Out1_2", "adat_B_Out3_4", "adat_B_Out5_6", "adat_B_Out7_8", "spdif_B_Out"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + (c.modeA ? " S/PDIF" : " ADAT"));
        ASSERT_TRUE(dev->ctl("rate " + std::to_string(c.rate)).ok);
        ASSERT_TRUE(idleUntil([&] { return device() && device()->record().sampleRate == c.rate; }));
        page()->updateHWSetup();
        choose("optical_A", c.modeA);
        settle();
        for (int n = 0; n < 10; ++n) {
            IValue* list = value(lists[n]);
            ASSERT_NE(list, nullptr) << lists[n];
            const bool usable = c.usable[n] == '1';
            EXPECT_EQ(list->isActive(), usable) << lists[n];
            if (usable)
                continue;
            // The entry "Mix 4 L/R" chosen anyway (a script, a stale window).
            const uint16 parameter = uint16(routingParameterOfTag(list->getTag()));
            const uint32 before = dev->get(parameter, 0);
            ASSERT_NE(before, 3u);
            choose(lists[n], 3);
            settle();
            EXPECT_EQ(dev->get(parameter, 0), before) << lists[n] << " wrote " << parameter;
        }
    }
}

// A refresh shows the device's routing, high-pass frequency and reverb
// destination and writes none of them back, also when both optical modes
// report themselves back to the page.
TEST_F(HWSetupTest, ARefreshShowsTheDevicesSettingsWithoutWritingThemBack)
{
    startReady();
    for (const std::string& item : {std::to_string(PatchLineOut1Output) + " 0 5",
                                    std::to_string(PatchDigital5Output) + " 0 13",
                                    std::to_string(ChHpfFreq) + " 0 3"})
        ASSERT_TRUE(dev->ctl("set " + item).ok);
    ASSERT_TRUE(idleUntil([&] { return device()->GetCashParam(ChHpfFreq, 0) == 3; }));
    settle();
    dev->ctl("log clear");
    page()->updateHWSetup();
    settle();
    EXPECT_EQ(itemOf("lineOut1_2"), " DAW Out 3/4");
    EXPECT_EQ(itemOf("adat_B_Out1_2"), " Analog In 3/4");
    EXPECT_EQ(itemOf("hpf"), " 100Hz");
    const std::string log = dev->text("log");
    for (uint16 id = PatchLineOut1Output; id <= PatchDigital8Output; ++id)
        EXPECT_EQ(log.find("set " + std::to_string(id) + "/"), std::string::npos) << id << "\n" << log;
    for (uint16 id : {ChHpfFreq, PatchFxSend})
        EXPECT_EQ(log.find("set " + std::to_string(id) + "/"), std::string::npos) << id << "\n" << log;
    EXPECT_EQ(dev->get(ChHpfFreq, 1), 2u) << "the other inputs keep theirs";
}

TEST_F(HWSetupTest, AnInvalidRoutingEntryWritesNothingAndAValidOneDropsIt)
{
    startReady();
    // DAW Out 11/12 on line out 1/2, then 96 kHz: the list cannot show it.
    ASSERT_TRUE(dev->ctl("set " + std::to_string(PatchLineOut1Output) + " 0 9").ok);
    ASSERT_TRUE(deviceHas(PatchLineOut1Output, 0, 9));
    ASSERT_TRUE(idleUntil([&] { return device()->GetCashParam(PatchLineOut1Output, 0) == 9; }));
    device()->record().sampleRate = 96000;
    page()->updateHWSetup();
    IValue* list = value("lineOut1_2");
    ASSERT_EQ(listItem(list, countListItems(list) - 1), " ---");
    EXPECT_EQ(list->getInt(), countListItems(list) - 1);

    dev->ctl("log clear");
    choose("lineOut1_2", countListItems(list) - 1);
    for (int i = 0; i < 20; ++i)
        service->idle();
    EXPECT_EQ(dev->get(PatchLineOut1Output, 0), 9u);
    EXPECT_EQ(listItem(list, countListItems(list) - 1), " ---");

    choose("lineOut1_2", 5);
    EXPECT_TRUE(deviceHas(PatchLineOut1Output, 0, 5));
    EXPECT_NE(listItem(list, countListItems(list) - 1), " ---");
    EXPECT_EQ(itemOf("lineOut1_2"), " DAW Out 3/4");
}

TEST_F(HWSetupTest, OpticalModesFollowAndWriteTheDigitalMode)
{
    startReady();
    choose("optical_A", 1);
    EXPECT_TRUE(deviceHas(SysDigitalMode, 0, 2));
    EXPECT_EQ(value("digital_A")->getInt(), 1);
    // Port A in S/PDIF mode: the line-out lists lose its ADAT inputs.
    EXPECT_EQ(countListItems(value("lineOut1_2")), 17);
    choose("optical_B", 1);
    EXPECT_TRUE(deviceHas(SysDigitalMode, 0, 3));

    // From the device: both optical values follow, nothing is written back.
    ASSERT_TRUE(dev->ctl("set " + std::to_string(SysDigitalMode) + " 0 1").ok);
    ASSERT_TRUE(idleUntil([&] { return device()->GetCashParam(SysDigitalMode, 0) == 1; }));
    dev->ctl("log clear");
    page()->updateHWSetup();
    EXPECT_EQ(value("optical_A")->getInt(), 0);
    EXPECT_EQ(value("optical_B")->getInt(), 1);
    for (int i = 0; i < 10; ++i)
        service->idle();
    EXPECT_EQ(dev->get(SysDigitalMode, 0), 1u);
}

TEST_F(HWSetupTest, HighPassGoesToAllEightInputs)
{
    startReady();
    IValue* hpf = value("hpf");
    ASSERT_EQ(countListItems(hpf), 5);
    EXPECT_EQ(listItem(hpf, 0), " 40Hz");
    EXPECT_EQ(listItem(hpf, 4), " 120Hz");
    choose("hpf", 4);
    for (uint16 c = 0; c < 8; ++c)
        EXPECT_TRUE(deviceHas(ChHpfFreq, c, 4)) << c;
}

TEST_F(HWSetupTest, KnobMaskAndMasterLevels)
{
    startReady();
    ASSERT_TRUE(dev->ctl("set " + std::to_string(SysOutputLevelKnob) + " 0 5").ok);
    ASSERT_TRUE(idleUntil([&] { return device()->GetCashParam(SysOutputLevelKnob, 0) == 5; }));
    page()->updateHWSetup();
    EXPECT_EQ(value("knobControl1")->getInt(), 1);
    EXPECT_EQ(value("knobControl2")->getInt(), 0);
    EXPECT_EQ(value("knobControl3")->getInt(), 1);
    EXPECT_EQ(value("knobVisibility2")->getInt(), 1);

    // A knob-controlled row ignores the page; the others write the level.
    const uint32 before = dev->get(SysLineOut1Level, 0);
    choose("masterLevel0", int32(before == 50 ? 51 : 50));
    choose("masterLevel1", 60);
    EXPECT_TRUE(deviceHas(SysLineOut2Level, 0, 60));
    EXPECT_EQ(dev->get(SysLineOut1Level, 0), before);

    // The matrix refuses a knob row and parses texts of others.
    IMatrixDef* matrix = nullptr;
    IMatrix* m = nullptr;
    ASSERT_EQ(value("masterLevel")->queryInterface(IMatrix::iid, reinterpret_cast<void**>(&m)), resultOk);
    matrix = m->getDefinition();
    m->release();
    const char16* text = nullptr;
    ASSERT_EQ(matrix->getString(1, "value", &text), resultOk);
    EXPECT_EQ(utf8Of(text), itemOf("masterLevel1"));
    EXPECT_EQ(matrix->setString(0, "value", text), resultFalse);
    EXPECT_EQ(matrix->setString(1, "value", c16(u16("not a level"))), resultFalse);
    EXPECT_EQ(matrix->getString(4, "name", &text), resultFalse);

    // Turning knob 4 on writes the mask with bit 3.
    choose("knobControl4", 1);
    EXPECT_TRUE(deviceHas(SysOutputLevelKnob, 0, 13));

    // Reset: rows off the knob go to the default, knob rows stay.
    choose("resetMasterLevel", 1);
    uint32 def = 0;
    bool isSigned = false;
    memory()->GetPrmDef(SysLineOut1Level, &def, &isSigned, 0);
    EXPECT_TRUE(deviceHas(SysLineOut2Level, 0, def));
    EXPECT_EQ(dev->get(SysLineOut1Level, 0), before);
}

TEST_F(HWSetupTest, ReverbTimeTextsFollowTypeAndRoomSize)
{
    startReady();
    IValue* time = value("reverbTime");
    ASSERT_EQ(countListItems(time), 70);
    auto texts = [&] {
        std::vector<std::string> t;
        for (int32 i = 0; i < countListItems(time); ++i)
            t.push_back(listItem(time, i));
        return t;
    };
    const auto hall = texts();
    choose("reverbType", 1);
    EXPECT_TRUE(deviceHas(FxRevType, 0, 1));
    time = value("reverbTime");
    ASSERT_EQ(countListItems(time), 70);
    const auto room = texts();
    ASSERT_TRUE(dev->ctl("set " + std::to_string(FxRevRoomSize) + " 0 0").ok);
    ASSERT_TRUE(idleUntil([&] { return texts() != room; }, 0, 5000));
    EXPECT_NE(hall, room);

    // The text representation renders and parses through the memory.
    IValue* probe = value("reverbTime");
    const std::string shown = itemOf("reverbTime");
    EXPECT_EQ(utf8Of(c16(valueText(probe))), shown);
}

TEST_F(HWSetupTest, ValueTextRepresentation)
{
    startReady();
    auto* rep = new CMyValStrRep(memory(), FxRevTime);
    PValueContainer scratch(static_cast<IHostClasses*>(host), nullptr);
    IValue* time = scratch.addFloatValue(1, "t", 0, 100, 23.9);
    ASSERT_NE(time, nullptr);
    struct Text : public IString {
        ResultCode queryInterface(const TUID, void**) override { return noInterface; }
        uint32 addRef() override { return 1; }
        uint32 release() override { return 1; }
        void setText8(const char8* t) override { s = u16(t); }
        void setText16(const char16* t) override { s = fromC16(t); }
        const char8* getText8() override { return nullptr; }
        const char16* getText16() override { return c16(s); }
        void take(void*, bool) override {}
        bool isWideString() const override { return true; }
        std::u16string s;
    } out;
    ASSERT_EQ(rep->toString(time, out), resultOk);
    uint16_t* t23 = nullptr;
    ASSERT_EQ(memory()->GetStringFromValue(FxRevTime, 0, 23, &t23), S_OK);
    EXPECT_EQ(out.s, fromC16(reinterpret_cast<const char16*>(t23)));
    std::free(t23);
    EXPECT_EQ(rep->fromString(time, c16(u16("nonsense"))), resultFalse);
    EXPECT_DOUBLE_EQ(time->getFloat(), 23.9);
    EXPECT_EQ(rep->fromString(time, c16(out.s)), resultOk);
    EXPECT_EQ(time->getInt(), 23);
    EXPECT_EQ(rep->toString(nullptr, out), resultFalse);
    rep->release();
}

TEST_F(HWSetupTest, ParameterChangedAnswers)
{
    startReady();
    KorvaneXJHardwareInstanceController* p = page();
    EXPECT_EQ(p->parameterChanged(nullptr, kTagHpf), resultFalse);
    EXPECT_EQ(p->parameterChanged(value("masterLevel"), kTagMasterMatrix), resultFalse);
    EXPECT_EQ(p->parameterChanged(value("hpf"), 12345), resultOk);
    IParameter* out = nullptr;
    EXPECT_EQ(p->getParameter("nope", &out), resultFalse);
    EXPECT_EQ(p->getParameter("reverbMatrix", &out), resultOk);
}

TEST_F(HWSetupTest, ReverbDestinationMovesTheSendAndTheRows)
{
    startReady();
    choose("reverbDestination", 2);
    EXPECT_TRUE(deviceHas(PatchFxSend, 0, 2));
    for (int32 m = 0; m < 4; ++m)
        EXPECT_EQ(device()->mixSetup[m].isDest, m == 2 ? 1 : 0) << m;
    IMatrix* m = nullptr;
    ASSERT_EQ(value("reverbMatrix")->queryInterface(IMatrix::iid, reinterpret_cast<void**>(&m)), resultOk);
    IMatrixDef* def = m->getDefinition();
    m->release();
    bool state = false;
    def->getState(2, "state", &state);
    EXPECT_TRUE(state);
    // The matrix never clears a destination.
    EXPECT_EQ(def->setState(2, "state", false), resultOk);
    def->getState(2, "state", &state);
    EXPECT_TRUE(state);
    EXPECT_EQ(def->setState(3, "state", true), resultOk);
    EXPECT_TRUE(deviceHas(PatchFxSend, 0, 3));

    // A return-level change writes the level and queues one redraw.
    choose("reverbLevel1", 77);
    EXPECT_TRUE(deviceHas(FxRevBus2Level, 0, 77));
    EXPECT_EQ(device()->mixSetup[1].level, 77u);
}

// Both matrix displays answer their cells alike: a name per row, the linked
// level's text, a typed level read as a value of the row's parameter, and
// nothing outside rows 0..3 or their columns.
TEST_F(HWSetupTest, LevelMatricesAnswerTheirCellsAlike)
{
    startReady();
    page()->updateHWSetup();
    struct Case {
        const char* matrix;
        const char8* const* names;
        const char* level;  // the linked values, level0 .. level3
    } cases[] = {
        {"masterLevel", k_masterLevelItemNames, "masterLevel"},
        {"reverbMatrix", k_mixOutNames, "reverbLevel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.matrix);
        IMatrix* m = nullptr;
        ASSERT_EQ(value(c.matrix)->queryInterface(IMatrix::iid, reinterpret_cast<void**>(&m)), resultOk);
        IMatrixDef* def = m->getDefinition();
        m->release();
        ASSERT_NE(def, nullptr);
        const char16* text = nullptr;
        for (int32 row = 0; row < 4; ++row) {
            ASSERT_EQ(def->getString(row, "name", &text), resultOk) << row;
            EXPECT_EQ(utf8Of(text), c.names[row]) << row;
        }
        const std::string linked = std::string(c.level) + "1";
        ASSERT_EQ(def->getString(1, "value", &text), resultOk);
        EXPECT_EQ(utf8Of(text), itemOf(linked.c_str()));

        // Off the knob (a knob row takes no typed level); the reverb's rows
        // ignore it.
        EXPECT_EQ(def->setState(1, "state", false), resultOk);
        const int32 target = value(linked.c_str())->getInt() == 10 ? 11 : 10;
        const std::u16string typed = u16(listItem(value(linked.c_str()), target).c_str());
        EXPECT_EQ(def->setString(1, "value", c16(typed)), resultOk);
        EXPECT_EQ(value(linked.c_str())->getInt(), target);

        bool state = false;
        EXPECT_EQ(def->getString(4, "name", &text), resultFalse);
        EXPECT_EQ(def->getString(-1, "name", &text), resultFalse);
        EXPECT_EQ(def->getString(0, "state", &text), resultFalse);
        EXPECT_EQ(def->getString(0, nullptr, &text), resultFalse);
        EXPECT_EQ(def->setString(1, "name", c16(typed)), resultFalse);
        EXPECT_EQ(def->setString(1, "value", nullptr), resultFalse);
        EXPECT_EQ(def->setString(4, "value", c16(typed)), resultFalse);
        EXPECT_EQ(def->getState(4, "state", &state), resultFalse);
        EXPECT_EQ(def->getState(0, "value", &state), resultFalse);
        EXPECT_EQ(def->getState(0, "state", nullptr), resultFalse);
        EXPECT_EQ(def->setState(-1, "state", true), resultFalse);
        EXPECT_EQ(def->setState(0, nullptr, true), resultFalse);
    }
}

} // namespace
} // namespace hwtest

namespace hwtest {
namespace {

// What a table of the window shows: read when it is first drawn and each
// time its matrix value tells its controls to draw it again, as the
// window's table does.
class TableWatch {
public:
    explicit TableWatch(IValue* matrix) : value(dynamic_cast<stavio::HostValue*>(matrix))
    {
        if (!value)
            return;
        take(*value);
        id = value->addListener([this](stavio::HostValue& m, stavio::HostValue::Change, int32) { take(m); });
    }
    ~TableWatch()
    {
        if (value)
            value->removeListener(id);
    }
    TableWatch(const TableWatch&) = delete;
    TableWatch& operator=(const TableWatch&) = delete;
    bool ready() const { return value != nullptr; }

    std::string cells[4];
    bool states[4] = {};

private:
    void take(stavio::HostValue& m)
    {
        IMatrixDef* def = m.getDefinition();
        for (int32 row = 0; def && row < 4; ++row) {
            const char16* text = nullptr;
            cells[row] = def->getString(row, "value", &text) == resultOk ? utf8Of(text) : std::string("(none)");
            bool state = false;
            def->getState(row, "state", &state);
            states[row] = state;
        }
    }

    stavio::HostValue* value;
    int id = 0;
};

std::string setCommand(uint16 id, uint32 value)
{
    return "set " + std::to_string(id) + " 0 " + std::to_string(value);
}

// Every item the window shows, changed on the device (as on its front
// panel), one at a time: its page value, its table and the device record the
// project keeps follow, and nothing of it is written back to the device. The
// cases are the window's items, one each, and the extension observes each.
TEST_F(HWSetupTest, EveryItemTheWindowShowsFollowsTheDevice)
{
    startReady();
    component()->openHWSetup();
    TableWatch levels(value("masterLevel"));
    TableWatch returns(value("reverbMatrix"));
    ASSERT_TRUE(levels.ready() && returns.ready());
    // The reverb time list as the window shows it (its texts follow the
    // room size).
    auto timeTexts = [this] {
        std::string t;
        for (int32 i = 0; i < countListItems(value("reverbTime")); ++i)
            t += listItem(value("reverbTime"), i) + "|";
        return t;
    };
    struct Case {
        uint16 id;
        uint32 set;
        const char* shown;  // the page value that shows it; null: the time texts
        int32 index;        // its entry
    } cases[] = {
        {PatchHeadPhone1Output, 2, "phonesSource0", 2},
        {PatchHeadPhone2Output, 3, "phonesSource1", 3},
        {FxRevType, 1, "reverbType", 1},
        {FxRevRoomSize, 0, nullptr, 0},
        {FxRevBus1Level, 80, "reverbLevel0", 80},
        {FxRevBus2Level, 61, "reverbLevel1", 61},
        {FxRevBus3Level, 47, "reverbLevel2", 47},
        {FxRevBus4Level, 33, "reverbLevel3", 33},
        {PatchFxSend, 2, "reverbDestination", 2},
        {FxRevTime, 40, "reverbTime", 40},
        {PatchLineOut1Output, 5, "lineOut1_2", 5},
        {PatchLineOut2Output, 7, "lineOut3_4", 7},
        {PatchLineOut3Output, 9, "lineOut5_6", 9},
        {PatchLineOut4Output, 11, "lineOut7_8", 11},
        {PatchDigital1Output, 12, "adat_A_Out1_2", 12},
        {PatchDigital2Output, 6, "adat_A_Out3_4", 6},
        {PatchDigital3Output, 8, "adat_A_Out5_6", 8},
        {PatchDigital4Output, 10, "adat_A_Out7_8", 10},
        {PatchDigital5Output, 13, "adat_B_Out1_2", 13},
        {PatchDigital6Output, 4, "adat_B_Out3_4", 4},
        {PatchDigital7Output, 14, "adat_B_Out5_6", 14},
        {PatchDigital8Output, 15, "adat_B_Out7_8", 15},
        // Pairs 1/2 and 5/6 on the knob, then their levels.
        {SysOutputLevelKnob, 5, "knobControl3", 1},
        {SysLineOut1Level, 100, "masterLevel0", 100},
        {SysLineOut2Level, 70, "masterLevel1", 70},
        {SysLineOut3Level, 20, "masterLevel2", 20},
        {SysLineOut4Level, 30, "masterLevel3", 30},
        {ChHpfFreq, 3, "hpf", 3},
        {SysDigitalMode, 1, "optical_B", 1},
    };
    for (size_t i = 0; i < kHardwareSetupItemCount; ++i) {
        const HardwareSetupItem& item = kHardwareSetupItems[i];
        EXPECT_EQ(std::count_if(std::begin(cases), std::end(cases), [&](const Case& c) { return c.id == item.id; }),
                  1)
            << "a case for item " << item.id;
    }
    dev->ctl("log clear");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown ? c.shown : "reverb time texts");
        EXPECT_TRUE(isHardwareSetupItem(c.id, 0)) << "observed for the window";
        ASSERT_NE(dev->get(c.id, 0), c.set) << "no change";
        const std::string times = timeTexts();
        ASSERT_TRUE(dev->ctl(setCommand(c.id, c.set)).ok);
        if (c.shown) {
            EXPECT_TRUE(idleUntil([&] { return value(c.shown) && value(c.shown)->getInt() == c.index; }, 0, 5000))
                << "shows " << (value(c.shown) ? value(c.shown)->getInt() : -1);
        } else {
            EXPECT_TRUE(idleUntil([&] { return timeTexts() != times; }, 0, 5000)) << times;
        }
    }
    CkNetDevInfo* d = device();
    EXPECT_EQ(d->GetHPhonePopupIndex(kHeadPhone1), 2);
    EXPECT_EQ(d->GetHPhonePopupIndex(kHeadPhone2), 3);
    EXPECT_EQ(d->mixSetup[0].level, 80u);
    EXPECT_EQ(d->mixSetup[3].level, 33u);
    EXPECT_EQ(d->mixSetup[1].level, 61u);
    for (int32 m = 0; m < 4; ++m)
        EXPECT_EQ(d->mixSetup[m].isDest, m == 2 ? 1 : 0) << m;
    EXPECT_EQ(d->masterLevel[0], 100u);

    // The tables as last drawn: the levels the lists show, the destination
    // and the rows on the knob (5: pairs 1/2 and 5/6).
    EXPECT_EQ(returns.cells[0], itemOf("reverbLevel0"));
    EXPECT_EQ(returns.cells[3], itemOf("reverbLevel3"));
    EXPECT_EQ(levels.cells[0], itemOf("masterLevel0"));
    EXPECT_EQ(levels.cells[2], itemOf("masterLevel2"));
    for (int32 row = 0; row < 4; ++row) {
        EXPECT_EQ(returns.states[row], row == 2) << row;
        EXPECT_EQ(levels.states[row], row == 0 || row == 2) << row;
    }
    EXPECT_EQ(itemOf("phonesSource0"), " Mix 3 L/R");
    EXPECT_EQ(itemOf("lineOut1_2"), " DAW Out 3/4");
    EXPECT_EQ(itemOf("adat_B_Out1_2"), " Analog In 3/4");
    EXPECT_EQ(itemOf("hpf"), " 100Hz");
    EXPECT_EQ(value("optical_A")->getInt(), 0);
    EXPECT_EQ(dev->get(ChHpfFreq, 1), 2u) << "the other inputs keep theirs";

    // None of it goes back: the host wrote none of these items.
    settle();
    const std::string log = dev->text("log");
    for (const Case& c : cases)
        EXPECT_EQ(log.find("set " + std::to_string(c.id) + "/"), std::string::npos) << c.id << "\n" << log;
}

// A pair taken off the knob in the window takes the level chosen for it;
// while on the knob, a level chosen is not sent and the list goes back to
// the device's. The table's knob column follows the boxes.
TEST_F(HWSetupTest, ALevelChosenOffTheKnobReachesTheDevice)
{
    startReady();
    ASSERT_TRUE(dev->ctl(setCommand(SysOutputLevelKnob, 1)).ok);
    ASSERT_TRUE(dev->ctl(setCommand(SysLineOut1Level, 20)).ok);
    ASSERT_TRUE(idleUntil([&] { return value("knobControl1")->getInt() == 1 && value("masterLevel0")->getInt() == 20; },
                          0, 5000));
    component()->openHWSetup();
    TableWatch levels(value("masterLevel"));
    ASSERT_TRUE(levels.ready());

    // On the knob: nothing is sent, the list shows the device's level.
    choose("masterLevel0", 30);
    settle();
    EXPECT_EQ(dev->get(SysLineOut1Level, 0), 20u);
    EXPECT_EQ(value("masterLevel0")->getInt(), 20);

    // Off the knob: the mask and then the level reach the device.
    choose("knobControl1", 0);
    EXPECT_TRUE(deviceHas(SysOutputLevelKnob, 0, 0));
    EXPECT_FALSE(levels.states[0]) << "the table keeps the knob";
    choose("masterLevel0", 30);
    EXPECT_TRUE(deviceHas(SysLineOut1Level, 0, 30));
    EXPECT_EQ(levels.cells[0], itemOf("masterLevel0"));

    // Back on the knob: the table's column again.
    choose("knobControl1", 1);
    EXPECT_TRUE(deviceHas(SysOutputLevelKnob, 0, 1));
    EXPECT_TRUE(levels.states[0]);

    // A refresh (the window opened again) shows the level that was sent.
    component()->HideWindow();
    component()->openHWSetup();
    EXPECT_EQ(value("masterLevel0")->getInt(), 30);
}

} // namespace
} // namespace hwtest
