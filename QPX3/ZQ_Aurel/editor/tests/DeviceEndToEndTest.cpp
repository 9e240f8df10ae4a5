// The editor over the real parameter memory and a simulated ZQ640 of the
// test's own: handle drags reach the device's memory, and the device's
// changes come back through a memory observer, on the editor's idle.
#include "EditorFixture.h"

#include "DeviceSession.h"
#include "ItemIds.h"
#include "TrafficBudget.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

// Hands every memory change to the editor's queue; called on the memory's
// threads.
class EditorFeed : public IMemObserver {
public:
    explicit EditorFeed(YSReverbEditor& editor) : mEditor(editor) {}
    HRESULT QueryInterface(REFIID iid, LPVOID* out) override
    {
        const Y_GUID id(iid);
        if (id == IID_IUnknown || id == IID_IMemObserver) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++mRefs; }
    ULONG Release() override { return --mRefs; }
    HRESULT Update(uint16_t id, uint16_t, uint32_t value, const uint16_t*) override
    {
        mEditor.QueueDeviceChange(id, value);
        ++mCalls;
        return S_OK;
    }
    int Calls() const { return mCalls; }

private:
    YSReverbEditor& mEditor;
    std::atomic<ULONG> mRefs{1};
    std::atomic<int> mCalls{0};
};

// The effect side of the plug-in: it stores the value and sends it to the
// memory, as the module's controller does.
class DeviceWrapper : public RecordingWrapper {
public:
    using RecordingWrapper::RecordingWrapper;
    void QRP_SetEffectParameter(long index, float value) override
    {
        RecordingWrapper::QRP_SetEffectParameter(index, value);
        auto* reverb = static_cast<YSReverbStorage*>(storage);
        reverb->SetPrmToMemAPI(reverb->QRPIndexToM7QIndex(index),
                               static_cast<uint32_t>(reverb->NormalizedToYLib(index, value) + 0.5f));
    }
};

struct DeviceRig {
    explicit DeviceRig(long type)
        : wrapper(type), storage(CreateReverbParameterStorage(nullptr, type)), editor(&wrapper, type), feed(editor)
    {
        wrapper.storage = storage.get();
    }
    ~DeviceRig()
    {
        editor.DoClose();
        storage->RemoveMemObserver(&feed);
        storage->SetMemAPI(nullptr, 0, false);
    }
    void Idle() { editor.DoIdle(nullptr, YPoint{0, 0}, 0, 0, now); }
    // Idles until cond holds, as the host's timer would.
    bool IdleUntil(const std::function<bool()>& cond)
    {
        return devsim::waitUntil([&] {
            now += 100;
            Idle();
            return cond();
        });
    }

    DeviceWrapper wrapper;
    std::unique_ptr<YSReverbStorage> storage;
    YSReverbEditor editor;
    EditorFeed feed;
    unsigned long now = 1000;
};

class ReverbDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dev.running()) << dev.output();
        lib = std::make_unique<devsim::StagedMemory>();
        ASSERT_TRUE(lib->ok()) << "the staged library cannot be had";
        ASSERT_EQ(S_OK, lib->openLikeTheApplication());
        // The all-data dump has landed when the library reads what the device has.
        ASSERT_TRUE(devsim::waitUntil([&] { return lib->sceneHex() == dev.text("image scene"); }))
            << dev.text("log");
    }
    void TearDown() override
    {
        if (watchingType)
            lib->memory->UnregisterObserver(FxRevType, 0, &rig->feed);
        rig.reset();
        lib.reset();
        EXPECT_EQ(0, dev.stop()) << dev.output();
    }
    void ctl(const std::string& command)
    {
        const devsim::ControlReply r = dev.ctl(command);
        EXPECT_TRUE(r.ok) << command << ": " << r.text;
    }
    void Bind(long type)
    {
        rig = std::make_unique<DeviceRig>(type);
        rig->storage->AddMemObserver(&rig->feed);
        rig->storage->SetMemAPI(lib->memory, 0, true);
        rig->editor.DoOpen(YPoint{0, 0});
    }

    // The device's traffic settles after an action, the editor idling as
    // the host's timer makes it meanwhile.
    ::testing::AssertionResult trafficSettles()
    {
        return devsim::trafficSettles(dev, 6000, [this](int ms) {
            rig->now += static_cast<unsigned long>(ms);
            rig->Idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        });
    }

    devsim::DevSimProcess dev;
    std::unique_ptr<devsim::StagedMemory> lib;
    std::unique_ptr<DeviceRig> rig;
    bool watchingType = false;
};

TEST_F(ReverbDeviceTest, DraggingAHandleChangesTheDevicesMemory)
{
    Bind(0);
    YSReverbEditor& editor = rig->editor;
    const int16_t before = editor.GetShape().GetReverbTime();
    YSReverbKnob* knob = editor.GetKnob(0);
    YRect r;
    knob->GetKnobSize(r);
    const long x = 13 + (r.left + r.right) / 2, y = 30 + (r.top + r.bottom) / 2;
    editor.DoMouseDown(nullptr, YPoint{x, y}, kQRP_ButtonPrimary, 0, rig->now);
    editor.DoMouseDragged(nullptr, YPoint{x + 40, y}, kQRP_ButtonPrimary, 0, rig->now);
    editor.DoMouseUp(nullptr, YPoint{x + 40, y}, 0, 0, rig->now);
    EXPECT_TRUE(trafficSettles()) << "after the drag";
    const int16_t after = editor.GetShape().GetReverbTime();
    ASSERT_GT(after, before);
    EXPECT_TRUE(devsim::waitUntil([&] { return dev.get(FxRevTime, 0) == uint32_t(after); }))
        << "device has " << dev.get(FxRevTime, 0) << ", editor " << after;
    // The memory's echo leaves the editor where the drag put it.
    rig->now += 100;
    rig->Idle();
    EXPECT_EQ(editor.GetShape().GetReverbTime(), after);
}

TEST_F(ReverbDeviceTest, ADeviceTypeChangeSwapsWhatTheEditorShows)
{
    Bind(0);
    YSReverbEditor& editor = rig->editor;
    ASSERT_STREQ(editor.GetBackgroundName(), "Back_Hall.png");
    // The type is no reverb parameter: the plug-in watches it besides them.
    ASSERT_EQ(S_OK, lib->memory->RegisterObserver(FxRevType, 0, &rig->feed));
    watchingType = true;
    // Front-panel edits: the type (which resets the reverb's settings in
    // both memories), then the reverb time.
    ctl("set " + std::to_string(FxRevType) + " 0 1");
    EXPECT_TRUE(trafficSettles()) << "after the front-panel type change";
    EXPECT_TRUE(rig->IdleUntil([&] { return editor.GetShownType() == 1; }));
    EXPECT_TRUE(
        rig->IdleUntil([&] { return editor.GetShape().GetReverbTime() == int16_t(lib->get(FxRevTime, 0)); }));
    ctl("set " + std::to_string(FxRevTime) + " 0 12");
    EXPECT_TRUE(trafficSettles()) << "after the front-panel time change";
    EXPECT_TRUE(rig->IdleUntil([&] { return editor.GetShape().GetReverbTime() == 12; }))
        << "library " << lib->get(FxRevTime, 0) << ", device " << dev.get(FxRevTime, 0);
    EXPECT_STREQ(editor.GetBackgroundName(), "Back_Room.png");
    EXPECT_EQ(editor.GetShape().GetReverbType(), 1);

    cairo_surface_t* swapped = Render(editor, rig->now);
    const std::string dir = std::string(ZQ_AUREL_ARTIFACT_DIR);
    std::system(("mkdir -p '" + dir + "'").c_str());
    EXPECT_EQ(cairo_surface_write_to_png(swapped, (dir + "/editor_device_swap.png").c_str()), CAIRO_STATUS_SUCCESS);

    // The panel's lower left (type label, no controls) is the room build's.
    EditorRig room(1);
    room.Open();
    cairo_surface_t* reference = Render(room.editor, room.now);
    EXPECT_TRUE(SamePixels(swapped, reference, YRect{0, 405, 420, 450}));
    cairo_surface_destroy(reference);
    cairo_surface_destroy(swapped);
}

} // namespace
