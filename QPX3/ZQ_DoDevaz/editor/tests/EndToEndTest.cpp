// The editor bound to the staged parameter-memory library and a simulated
// ZQ640 of the test's own: a dial turned in the editor reaches the device's
// memory; a front-panel change reaches the memory and, handed to the storage
// as the plug-in's observer does, moves the dial.
#include "CSEditorFixture.h"

#include "DevSimProcess.h"
#include "DeviceSession.h"
#include "TrafficBudget.h"

#include <chrono>
#include <thread>

namespace {

class EditorOnDevice : public CSEditorTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dev.running()) << dev.output();
        ASSERT_TRUE(mem.ok()) << "staged MemAPI_ZQ640.bundle not usable";
        ASSERT_EQ(S_OK, mem.openLikeTheApplication()) << dev.text("log");
        effect->GetChannelStripStorage()->SetMemAPI(mem.memory, kChannel, false);
    }
    void TearDown() override
    {
        effect->GetChannelStripStorage()->SetMemAPI(nullptr, 0, false);
        if (mem.memory)
            mem.memory->ClosePort();
    }
    // The device's traffic settles after an action, the editor idling as
    // the host's timer makes it meanwhile.
    ::testing::AssertionResult trafficSettles()
    {
        return devsim::trafficSettles(dev, 6000, [this](int ms) {
            Idle(now + static_cast<unsigned long>(ms));
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        });
    }
    static constexpr uint16_t kChannel = 0;
    devsim::DevSimProcess dev;
    devsim::StagedMemory mem;
};

}  // namespace

TEST_F(EditorOnDevice, DialEditsReachTheDeviceAndPanelEditsMoveTheDial)
{
    YChannel_StripStorage* storage = effect->GetChannelStripStorage();
    const uint16_t id = storage->QRPIndexToM7QIndex(kDD_Attack);
    ASSERT_NE(0xFFFF, id);
    const uint32_t before = dev.get(id, kChannel);

    // The wheel on the small attack dial: the first notch opens the guide,
    // the next ones step the value.
    Wheel(YPoint{89, 71}, 1);
    Wheel(YPoint{89, 71}, 5);
    EXPECT_TRUE(trafficSettles()) << "after the wheel";
    ASSERT_TRUE(devsim::waitUntil([&] { return dev.get(id, kChannel) != before; })) << dev.text("log");

    // The front panel sets another value: the storage hears it from the
    // memory and the dial follows on an idle tick.
    const uint32_t now_ = dev.get(id, kChannel);
    const uint32_t panel = now_ > 10 ? now_ - 10 : now_ + 10;
    const float shown = editor->FindDial(kDD_Attack)->GetValue();
    ASSERT_TRUE(dev.ctl("set " + std::to_string(id) + " " + std::to_string(kChannel) + " " + std::to_string(panel)).ok);
    EXPECT_TRUE(trafficSettles()) << "after the front-panel change";
    // The memory hears the device; the plug-in's observer hands the value to
    // the storage (done here as the module does), the idle tick to the dial.
    ASSERT_TRUE(devsim::waitUntil([&] { return storage->GetPrmFromMemAPI(id) == panel; })) << dev.text("log");
    storage->SetYLibValue(kDD_Attack, float(panel));
    YHMX_EditDialImp* dial = editor->FindDial(kDD_Attack);
    EXPECT_TRUE(devsim::waitUntil([&] {
        Idle(now + 30);
        return dial->GetValue() != shown && dial->GetValue() == storage->GetNormalizedValue(kDD_Attack);
    })) << dial->GetValue() << " shown before " << shown;
    EXPECT_EQ(panel, dev.get(id, kChannel));
}

TEST_F(EditorOnDevice, TypedValueTextIsReadByTheParameterMemory)
{
    YChannel_StripStorage* storage = effect->GetChannelStripStorage();
    const uint16_t id = storage->QRPIndexToM7QIndex(kDD_Attack);
    YHMX_FontTextEdit* text = editor->FindText(kDD_Attack);
    auto* field = dynamic_cast<CSTextField*>(text->GetTextEditImp());
    ASSERT_NE(nullptr, field);

    auto onDevice = [&](float normalised) {
        return uint32_t(storage->NormalizedToYLib(kDD_Attack, normalised) + 0.5f);
    };
    const uint32_t quarter = onDevice(0.25f);
    ASSERT_NE(quarter, onDevice(0.75f));
    Set(kDD_Attack, 0.25f);
    EXPECT_TRUE(trafficSettles()) << "after an edit";
    ASSERT_TRUE(devsim::waitUntil([&] { return dev.get(id, kChannel) == quarter; })) << dev.text("log");
    const std::string shown = text->GetText();
    Set(kDD_Attack, 0.75f);
    EXPECT_TRUE(trafficSettles()) << "after an edit";
    ASSERT_TRUE(devsim::waitUntil([&] { return dev.get(id, kChannel) == onDevice(0.75f); })) << dev.text("log");

    // The text as the memory shows it goes back through the memory's parser.
    ASSERT_TRUE(text->TakeFocus(nullptr, YPoint{120, 70}, kQRP_ButtonPrimary | kQRP_ButtonDoubleClick, 0, now));
    field->typed = shown;
    text->LooseFocus(true);
    EXPECT_TRUE(trafficSettles()) << "after the typed text";
    EXPECT_TRUE(devsim::waitUntil([&] { return dev.get(id, kChannel) == quarter; }))
        << "typed '" << shown << "', device has " << dev.get(id, kChannel) << ", wanted " << quarter;
}
