#include "framework/gui/YGuiEditor.h"

#include "FakeEventImp.h"
#include "TestEditor.h"
#include "framework/gui/YTooltip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using Log = std::vector<std::string>;

// An open editor over a storage of n parameters, with controls that a test
// adds in build before DoOpen.
struct EditorFixture : ::testing::Test {
    explicit EditorFixture(long parameters = 10) : storage(parameters) { wrapper.storage = &storage; }
    void Open() { editor.DoOpen(kQRP_Point00); }
    ProbeControl* Add(const YRect& r, long tag, const char* name)
    {
        auto* c = new ProbeControl(&editor, r, tag, &log, name);
        editor.AddControl(c);
        return c;
    }
    // Opens with two controls side by side: a (tag 0) and b (tag 1).
    void OpenTwo()
    {
        editor.build = [this](TestEditor&) {
            a = Add(YRect{0, 0, 10, 10}, 0, "a");
            b = Add(YRect{20, 0, 30, 10}, 1, "b");
        };
        Open();
    }
    void Idle(YPoint at = {-1, -1}) { editor.DoIdle(&event, at, 0, 0, ++now); }
    bool Down(YPoint at) { return editor.DoMouseDown(&event, at, 1, 0, now += 1000); }

    TestStorage storage;
    TestWrapper wrapper;
    TestEditor editor{&wrapper};
    FakeEventImp imp;
    YEvent event{&imp};
    Log log;
    unsigned long now = 0;
    ProbeControl* a = nullptr;  // OpenTwo's controls
    ProbeControl* b = nullptr;
};

TEST_F(EditorFixture, ControlChangesAreClampedOnTheirWayToTheEffect)
{
    ProbeControl *three = nullptr, *twelve = nullptr;
    editor.build = [&](TestEditor&) {
        three = Add(YRect{0, 0, 10, 10}, 3, "three");
        twelve = Add(YRect{10, 0, 20, 10}, 12, "twelve");
    };
    Open();
    three->BroadcastValueChanged(3, 1.7f);
    twelve->BroadcastValueChanged(12, 0.5f);
    editor.SetEffectParameter(3, -0.5f);
    EXPECT_EQ(wrapper.sent, (std::vector<std::pair<long, float>>{{3, 1.0f}, {3, 0.0f}}));
    EXPECT_FLOAT_EQ(three->GetValue(), 0.0f);
    EXPECT_FLOAT_EQ(twelve->GetValue(), 0.5f);  // outside the storage: controls still get it
}

TEST_F(EditorFixture, OpeningPushesEveryParameterInOrder)
{
    TestStorage big(22);
    wrapper.storage = &big;
    editor.build = [&](TestEditor&) { Add(YRect{0, 0, 40, 30}, 0, "c"); };
    Open();
    std::vector<long> expected;
    for (long i = 0; i < 22; ++i)
        expected.push_back(i);
    EXPECT_EQ(editor.pushedWhileOpening, expected);
    EXPECT_TRUE(editor.IsOpen());
    long w = 0, h = 0;
    editor.GetSize(w, h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
}

TEST_F(EditorFixture, IdlePushesOnlyChangedValuesAndDropsTheFocus)
{
    std::vector<ProbeControl*> c;
    editor.build = [&](TestEditor&) {
        for (long i = 0; i < 3; ++i)
            c.push_back(Add(YRect{i * 20, 0, i * 20 + 10, 10}, i, ("c" + std::to_string(i)).c_str()));
    };
    storage.SetNormalizedValue(1, 0.25f);
    Open();
    Idle();  // the pushes of opening drop nothing yet
    c[2]->takesFocus = true;
    Down(YPoint{45, 5});
    ASSERT_EQ(editor.GetFocusPane(), c[2]);
    Idle();
    EXPECT_EQ(editor.GetFocusPane(), c[2]);  // nothing changed: focus kept

    for (ProbeControl* p : c)
        p->setValues = 0;
    log.clear();
    storage.SetNormalizedValue(1, 0.5f);
    Idle();
    EXPECT_EQ(c[0]->setValues, 0);  // only index 1 is pushed
    EXPECT_EQ(c[1]->setValues, 1);
    EXPECT_EQ(c[2]->setValues, 0);
    EXPECT_FLOAT_EQ(c[1]->GetValue(), 0.5f);
    EXPECT_EQ(editor.GetFocusPane(), nullptr);
    EXPECT_EQ(log, (Log{"c2 loose"}));

    for (ProbeControl* p : c)
        p->setValues = 0;
    Idle();
    EXPECT_EQ(c[1]->setValues, 0);
}

TEST_F(EditorFixture, MetersFadeToExactlyZeroWhenThePowerGoesOff)
{
    YVuBuffer vu(2, 1.0f);
    wrapper.vu = &vu;
    ProbeControl* meter = nullptr;
    editor.build = [&](TestEditor& e) {
        meter = new ProbeControl(&e, YRect{0, 0, 5, 50}, 1, &log, "meter");
        e.AddVuMeter(meter);
    };
    Open();
    EXPECT_FALSE(meter->GetMouseEnabled());
    Idle();
    EXPECT_FLOAT_EQ(meter->GetValue(), 1.0f);
    editor.SetPluginPower(false);
    const float expected[3] = {0.904837f, 0.818731f, 0.740818f};
    for (float e : expected) {
        Idle();
        EXPECT_NEAR(meter->GetValue(), e, 1e-5);
    }
    int ticks = 0;
    while (meter->GetValue() != 0.0f && ticks < 1000)
        Idle(), ++ticks;
    EXPECT_EQ(meter->GetValue(), 0.0f);
    EXPECT_LT(ticks, 1000);
    editor.SetPluginPower(true);
    Idle();
    EXPECT_FLOAT_EQ(meter->GetValue(), 1.0f);
}

TEST_F(EditorFixture, MouseProtocol)
{
    OpenTwo();
    EXPECT_TRUE(Down(YPoint{5, 5}));
    EXPECT_EQ(editor.GetPaneByMouseDragged(), a);
    EXPECT_TRUE(Down(YPoint{25, 5}));  // no release in between
    EXPECT_EQ(log, (Log{"a down", "a up", "b down"}));
    EXPECT_TRUE(editor.DoMouseDragged(&event, YPoint{26, 5}, 1, 0, now));
    EXPECT_FALSE(editor.DoMouseUp(&event, YPoint{26, 5}, 0, 0, now));  // always false
    EXPECT_EQ(editor.GetPaneByMouseDragged(), nullptr);
    EXPECT_EQ(editor.GetPaneByLastEdit(), b);
    EXPECT_FALSE(Down(YPoint{50, 50}));  // empty space
    b->onDrag = [] { return false; };
    Down(YPoint{25, 5});
    EXPECT_FALSE(editor.DoMouseDragged(&event, YPoint{26, 5}, 1, 0, now));
    EXPECT_EQ(editor.GetPaneByMouseDragged(), nullptr);
}

TEST_F(EditorFixture, WheelAndKeysFindTheirPane)
{
    OpenTwo();
    Idle(YPoint{5, 5});  // hover a
    EXPECT_EQ(editor.GetPaneByMouseOver(), a);
    EXPECT_FALSE(editor.DoMouseWheel(&event, YPoint{5, 5}, 1, now));
    EXPECT_EQ(editor.hooks, (Log{"wheel"}));
    a->takesWheel = true;
    EXPECT_TRUE(editor.DoMouseWheel(&event, YPoint{5, 5}, 1, now));
    EXPECT_EQ(editor.GetPaneByLastEdit(), a);

    log.clear();
    Down(YPoint{25, 5});
    editor.DoMouseUp(&event, YPoint{25, 5}, 0, 0, now);
    b->takesKeys = true;
    EXPECT_TRUE(editor.DoKeyDown(&event, 0, 0, kQRP_KeyUp, now));
    EXPECT_EQ(log.back(), "b key");
    b->takesKeys = false;
    EXPECT_FALSE(editor.DoKeyDown(&event, 'x', 0, 0, now));
    EXPECT_EQ(editor.hooks.back(), "key");
}

// A wheel turned over a control of an editor just opened, before any motion
// or tick told it where the pointer is, turns that control; one turned
// where the pointer has gone since the last tick turns the control there.
TEST_F(EditorFixture, AWheelTurnsTheControlUnderItBeforeAnyMotion)
{
    OpenTwo();
    a->takesWheel = b->takesWheel = true;
    EXPECT_TRUE(editor.DoMouseWheel(&event, YPoint{25, 5}, 1, now));
    EXPECT_EQ(log, (Log{"b enter", "b wheel"}));
    EXPECT_EQ(editor.GetPaneByLastEdit(), b);

    log.clear();
    Idle(YPoint{25, 5});
    EXPECT_TRUE(editor.DoMouseWheel(&event, YPoint{5, 5}, 1, now));
    EXPECT_EQ(log, (Log{"b leave", "a enter", "a wheel"}));
}

// A wheel or a key steps a control from the value its parameter holds when
// it comes, also one the parameter took after the last tick (the effect
// bound to other values just before): never from the one shown before.
TEST_F(EditorFixture, AWheelOrAKeyStepsFromTheParametersValueOfNow)
{
    OpenTwo();
    Idle(YPoint{5, 5});
    a->takesWheel = true;
    b->takesKeys = true;
    storage.SetNormalizedValue(0, 0.25f);
    EXPECT_TRUE(editor.DoMouseWheel(&event, YPoint{5, 5}, 1, now));
    EXPECT_FLOAT_EQ(a->GetValue(), 0.25f);
    Down(YPoint{25, 5});
    editor.DoMouseUp(&event, YPoint{25, 5}, 0, 0, now);
    storage.SetNormalizedValue(1, 0.75f);
    EXPECT_TRUE(editor.DoKeyDown(&event, 0, 0, kQRP_KeyUp, now));
    EXPECT_FLOAT_EQ(b->GetValue(), 0.75f);
}

// The focused control (a dial typed into, or clicked and kept) takes the
// wheel and the step keys before anything under the pointer: it too steps
// from the value its parameter holds when the notch or the repeat comes,
// not from the one the last tick showed.
TEST_F(EditorFixture, TheFocusedControlStepsFromTheParametersValueOfNow)
{
    // A plain control that keeps the focus: its wheel and keys are the
    // framework's own stepping.
    struct FocusedDial : YControl {
        using YControl::YControl;
        bool TakeFocus(YEvent*, const YPoint&, long, long, unsigned long) override { return true; }
    };
    struct Case {
        const char* what;
        std::function<bool(EditorFixture&)> step;
    };
    const Case cases[] = {
        {"wheel", [](EditorFixture& f) { return f.editor.DoMouseWheel(&f.event, YPoint{25, 5}, 1, f.now); }},
        {"key down", [](EditorFixture& f) { return f.editor.DoKeyDown(&f.event, 0, 0, kQRP_KeyUp, f.now); }},
        {"key repeat", [](EditorFixture& f) { return f.editor.DoKeyRepeat(&f.event, 0, 0, kQRP_KeyUp, f.now); }},
    };
    // A fresh editor for each case.
    struct Fresh : EditorFixture {
        void TestBody() override {}
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh f;
        FocusedDial* dial = nullptr;
        f.editor.build = [&](TestEditor& e) {
            dial = new FocusedDial(&e, YRect{0, 0, 10, 10}, 0);
            e.AddControl(dial);
        };
        f.Open();
        f.Idle();
        f.Down(YPoint{5, 5});
        f.editor.DoMouseUp(&f.event, YPoint{5, 5}, 0, 0, f.now);
        ASSERT_EQ(f.editor.GetFocusPane(), dial);
        f.wrapper.sent.clear();
        // Changed elsewhere (automation, a recall) since the last tick; the
        // pointer rests away from the dial.
        f.storage.SetNormalizedValue(0, 0.5f);
        EXPECT_TRUE(c.step(f));
        ASSERT_FALSE(f.wrapper.sent.empty());
        EXPECT_EQ(f.wrapper.sent.back().first, 0);
        EXPECT_GT(f.wrapper.sent.back().second, 0.5f);
    }
}

TEST_F(EditorFixture, FocusEndsOnAClickElsewhereAndOnActivation)
{
    OpenTwo();
    Idle();
    a->takesFocus = true;
    Down(YPoint{5, 5});
    editor.DoMouseUp(&event, YPoint{5, 5}, 0, 0, now);
    EXPECT_EQ(editor.GetFocusPane(), a);
    Idle(YPoint{25, 5});
    EXPECT_EQ(editor.GetPaneByMouseOver(), nullptr);  // no hover while focused
    Down(YPoint{25, 5});
    editor.DoMouseUp(&event, YPoint{25, 5}, 0, 0, now);
    EXPECT_EQ(editor.GetFocusPane(), nullptr);
    Down(YPoint{5, 5});
    editor.DoActivate();
    EXPECT_EQ(editor.GetFocusPane(), nullptr);
    EXPECT_EQ(log, (Log{"a up", "a loose+", "b down", "b up", "b enter", "a loose"}));
}

TEST_F(EditorFixture, RemovingPanesMidGestureLeavesNoDanglingReference)
{
    ProbeControl *dragged = nullptr, *focused = nullptr, *hovered = nullptr, *self = nullptr;
    editor.build = [&](TestEditor&) {
        dragged = Add(YRect{0, 0, 10, 10}, 0, "dragged");
        focused = Add(YRect{20, 0, 30, 10}, 1, "focused");
        hovered = Add(YRect{40, 0, 50, 10}, 2, "hovered");
        self = Add(YRect{60, 0, 70, 10}, 3, "self");
    };
    Open();
    Idle();

    // The drag target removes itself while being dragged.
    dragged->onDrag = [&] {
        editor.RemoveControl(dragged, true);
        return true;
    };
    Down(YPoint{5, 5});
    EXPECT_FALSE(editor.DoMouseDragged(&event, YPoint{6, 5}, 1, 0, now));
    editor.DoMouseUp(&event, YPoint{6, 5}, 0, 0, now);
    editor.SetValueByTag(0, 0.5f);

    // A pane that removes itself in its mouse down never becomes the drag pane.
    self->onDown = [&] {
        editor.RemoveControl(self, true);
        return true;
    };
    EXPECT_FALSE(Down(YPoint{65, 5}));
    EXPECT_EQ(editor.GetPaneByLastEdit(), nullptr);

    // The focus pane is removed between events.
    focused->takesFocus = true;
    Down(YPoint{25, 5});
    ASSERT_EQ(editor.GetFocusPane(), focused);
    editor.RemoveControl(focused, true);
    EXPECT_EQ(editor.GetFocusPane(), nullptr);
    editor.DoKeyDown(&event, 'a', 0, 0, now);
    editor.DoMouseWheel(&event, YPoint{25, 5}, 1, now);

    // The hover pane is removed; the next tick must not tell it it was left.
    Idle(YPoint{45, 5});
    ASSERT_EQ(editor.GetPaneByMouseOver(), hovered);
    editor.RemovePane(hovered, true);
    Idle(YPoint{46, 5});
    EXPECT_EQ(editor.GetPaneByMouseOver(), nullptr);
    editor.SetValueByTag(2, 0.5f);  // and the controls list no longer has it
    editor.DoClose();
}

// A tooltip service whose timer the test fires.
struct ManualTooltips : YTooltipService {
    YTooltip* running = nullptr;
    std::vector<std::string> shown;
    bool StartTimer(YTooltip* t, long) override
    {
        if (!running)
            running = t;
        return true;
    }
    bool StopTimer(YTooltip* t) override
    {
        const bool was = running == t;
        if (was)
            running = nullptr;
        return was;
    }
    void ShowTooltip(void*, const char* text, YPoint* p) override
    {
        shown.push_back(std::string(text) + " @" + RecordingCanvasImp::P(*p));
    }
    void HideTooltip(void*) override { shown.push_back("hide"); }
    void Fire()
    {
        if (running)
            running->notify(this, kQRP_TooltipTimerMessage);
    }
};

TEST_F(EditorFixture, TooltipsShowAfterTheDelayAndForgetRemovedPanes)
{
    static ManualTooltips tips;  // outlives the fixture's editor
    tips.running = nullptr;      // and starts afresh when the test runs again
    tips.shown.clear();
    QRP_SetTooltipService(&tips);
    ProbeControl *a = nullptr, *quiet = nullptr;
    YView* inner = nullptr;
    editor.build = [&](TestEditor& e) {
        inner = new YView(&e, YRect{100, 40, 200, 100});
        e.AddView(inner);
        a = new ProbeControl(&e, YRect{0, 0, 50, 20}, 0, &log, "a");
        e.AddControl(inner, a);
        a->SetTooltipString("Gain");
        quiet = new ProbeControl(&e, YRect{60, 0, 70, 20}, 1, &log, "quiet");
        e.AddControl(inner, quiet);
    };
    Open();
    Idle(YPoint{110, 45});
    tips.Fire();
    EXPECT_EQ(tips.shown, (Log{"Gain @125,40"}));
    EXPECT_EQ(tips.running, nullptr);

    Idle(YPoint{165, 45});  // the pane without text
    tips.Fire();
    EXPECT_EQ(tips.shown.back(), "hide");

    Idle(YPoint{110, 45});
    editor.RemoveControl(a, true);
    tips.Fire();  // the timer of a removed pane shows nothing
    EXPECT_EQ(tips.running, nullptr);
    EXPECT_EQ(tips.shown.back(), "hide");
    editor.DoClose();
    QRP_SetTooltipService(nullptr);
}

TEST_F(EditorFixture, BitmapsLoadOncePerName)
{
    Open();
    YBitmap* first = editor.GetBitmap("knob.png");
    EXPECT_EQ(editor.GetBitmap("knob.png"), first);
    editor.GetBitmap("back.png");
    EXPECT_EQ(wrapper.bitmapsMade, (Log{"knob.png", "back.png"}));
    EXPECT_STREQ(first->GetResourceName(), "knob.png");
}

TEST_F(EditorFixture, PropertiesRefuseUnknownIdsAndMissingData)
{
    const double rate = 48000.0;
    const long channels = 2;
    EXPECT_TRUE(editor.SetEditorProperty(kQRP_EditorProperty_SampleRate, &rate));
    EXPECT_FALSE(editor.SetEditorProperty(kQRP_EditorProperty_SampleRate, nullptr));
    EXPECT_FALSE(editor.SetEditorProperty(0, &rate));
    EXPECT_FALSE(editor.SetEditorProperty(11, &rate));
    EXPECT_FALSE(editor.SetEditorProperty(14, &rate));
    EXPECT_TRUE(editor.SetEditorProperty(kQRP_EditorProperty_NumChannels, &channels));
    long n = 0;
    EXPECT_EQ(editor.GetNumChannels(&n), 0);
    EXPECT_EQ(n, 2);
    YGuiEditor* self = nullptr;
    EXPECT_TRUE(editor.GetEditorProperty(kQRP_EditorProperty_Editor, &self));
    EXPECT_EQ(self, &editor);
    EXPECT_FALSE(editor.GetEditorProperty(kQRP_EditorProperty_Editor, nullptr));
    EXPECT_FALSE(editor.GetEditorProperty(1, &self));
}

TEST_F(EditorFixture, StorageAndParameterInfoPropertiesReachTheControls)
{
    ProbeControl* c = nullptr;
    editor.build = [&](TestEditor&) { c = Add(YRect{0, 0, 10, 10}, 4, "c"); };
    Open();
    TestStorage other(6);
    other.SetNormalizedValue(4, 0.75f);
    other.SetResolution(4, 0.2f);
    EXPECT_TRUE(editor.SetEditorProperty(kQRP_EditorProperty_ParameterStorage, &other));
    EXPECT_FLOAT_EQ(c->GetValue(), 0.75f);
    EXPECT_FLOAT_EQ(c->GetResolution(), 0.2f);

    other.SetResolution(4, 0.5f);
    other.SetNormalizedValue(4, 0.5f);
    const long index = 4;
    EXPECT_TRUE(editor.SetEditorProperty(kQRP_EditorProperty_ParameterInfoChanged, &index));
    EXPECT_FLOAT_EQ(c->GetResolution(), 0.5f);
    EXPECT_FLOAT_EQ(c->GetValue(), 0.5f);
    editor.DoClose();
}

TEST_F(EditorFixture, AFocusedPaneIsDrawnOnTopAndTheRestAroundIt)
{
    ProbeControl* field = nullptr;
    editor.build = [&](TestEditor&) {
        Add(YRect{0, 0, 100, 50}, 0, "back");
        field = Add(YRect{10, 10, 30, 20}, 1, "field");
    };
    Open();
    Idle();
    field->takesFocus = true;
    Down(YPoint{15, 15});
    ASSERT_EQ(editor.GetFocusPane(), field);
    Log drawn;
    RecordingCanvasImp imp(&drawn);
    YOnscreenCanvas canvas(&imp);
    editor.DoDraw(&canvas, 0);
    Log copies;
    for (const std::string& s : drawn)
        if (s.rfind("clip", 0) == 0 || s.rfind("canvasCopy", 0) == 0)
            copies.push_back(s);
    // The tree goes to an offscreen image; the field straight to the screen;
    // then four strips around the field.
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], "offscreen 0,0,100,50");
    const Log tail(copies.end() - 8, copies.end());
    EXPECT_EQ(tail, (Log{"clip 0,0,100,10", "canvasCopy 0,0,100,10 @0,0", "clip 0,10,10,20",
                         "canvasCopy 0,10,10,20 @0,10", "clip 30,10,100,20", "canvasCopy 30,10,100,20 @30,10",
                         "clip 0,20,100,50", "canvasCopy 0,20,100,50 @0,20"}));
}

} // namespace
