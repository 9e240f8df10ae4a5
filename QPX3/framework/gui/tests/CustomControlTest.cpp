/*
 * Checks the custom dial, rotary switch and value-text controls inside an open editor. The fixture
 * sends presses, drags and idle calls with a running clock, and a storing wrapper keeps the values
 * sent for each tag. Dials and switches can pass focus to a linked text edit, but the dial also
 * routes later input there and the switch does not. The text view shows one edit at a time, chosen
 * at idle from the control under the mouse and from an edit that has just finished.
 */
#include "framework/gui/YCustomControls.h"

#include "WidgetFixture.h"
#include "WidgetImps.h"
#include "framework/model/YConvProc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

using Log = std::vector<std::string>;

// Searches for a whole-pixel point that YVectorToDegree reads as exactly the given angle. Rounding
// can push a point off the angle, so radii from 45 down to 10 are tried. Angles start straight
// down: 180 gives theta 90, which is straight up, and v is subtracted because it grows downwards.
YPoint At(long degree, YPoint centre)
{
    YVectorToDegree probe;
    probe.SetOrigin(centre);
    const double theta = double(270 - degree) * 3.14159265358979323846 / 180.0;
    for (long r = 45; r >= 10; --r) {
        const YPoint p = {centre.h + std::lround(r * std::cos(theta)), centre.v - std::lround(r * std::sin(theta))};
        if (probe.GetDegree(p) == degree)
            return p;
    }
    // The centre is returned merely to give the caller a point; the test has already been marked
    // as failed.
    ADD_FAILURE() << "no point at " << degree;
    return centre;
}

void TwoDecimals(float value, char* text) { std::snprintf(text, 256, "%.2f", double(value)); }

// Scripted text fields, and an effect side that keeps what it is sent.
using CustomWrapper = StoringWrapperOf<WidgetWrapper>;

// The declaration order matters: members are destroyed in reverse, so the editor goes before the
// wrapper and the storage it works with.
struct CustomEditor : ::testing::Test {
    CustomEditor() : storage(4) { wrapper.storage = &storage; }
    template <typename Build>
    void Open(Build build)
    {
        OpenBuilding(editor, build);
    }
    bool Down(YPoint p, long buttons = kQRP_ButtonPrimary, long modifiers = 0)
    {
        // Every press moves the clock by 100 ms and a drag or release by 10, so two presses in a
        // row are close enough for a double click.
        return editor.DoMouseDown(&event, p, buttons, modifiers, now += 100);
    }
    bool Drag(YPoint p) { return editor.DoMouseDragged(&event, p, kQRP_ButtonPrimary, 0, now += 10); }
    bool Up(YPoint p) { return editor.DoMouseUp(&event, p, 0, 0, now += 10); }
    void IdleAt(YPoint p, unsigned long time) { editor.DoIdle(&event, p, 0, 0, time); }
    std::vector<float> Sent(long tag) const { return SentFor(wrapper, tag); }

    TestStorage storage;
    CustomWrapper wrapper;
    TestEditor editor{&wrapper};
    FakeEventImp imp;
    YEvent event{&imp};
    unsigned long now = 1000;
};

TEST_F(CustomEditor, DialWithoutTextEditIsAPlainDial)
{
    YOrvellAnimDial* dial = nullptr;
    storage.SetNormalizedValue(0, 0.2f);
    Open([&](TestEditor& e) {
        dial = YOrvellAnimDial::Create(&e, YRect{0, 0, 100, 100}, 0, nullptr, 0, 0, kQRP_Point00, 4, 30, 330, 50, 50);
        e.AddControl(dial);
    });
    for (long buttons : {1L, 1L | 8L, 4L})
        EXPECT_FALSE(dial->DoTakeFocus(&event, YPoint{50, 50}, buttons, 0, now)) << buttons;
    EXPECT_FALSE(dial->DoLooseFocus(true));
    Down(YPoint{50, 50});
    Down(YPoint{50, 50});  // a double click changes nothing either
    // Thirty pixels up at 0.01 per pixel take the value from 0.2 to 0.5.
    Drag(YPoint{50, 20});
    EXPECT_NEAR(storage.GetNormalizedValue(0), 0.5f, 1e-5);
    EXPECT_EQ(editor.GetFocusPane(), nullptr);
}

TEST_F(CustomEditor, DialHandsFocusToItsTextEditAndRoutesInputThere)
{
    Log log;
    YOrvellAnimDial* dial = nullptr;
    ProbeControl* edit = nullptr;
    Open([&](TestEditor& e) {
        dial = YOrvellAnimDial::Create(&e, YRect{0, 0, 100, 100}, 0, nullptr, 0, 0, kQRP_Point00, 4, 30, 330, 50, 50);
        e.AddControl(dial);
        edit = new ProbeControl(&e, YRect{0, 120, 100, 140}, 0, &log, "edit");
        e.AddControl(edit);
    });
    dial->SetTextEditControl(edit);
    // The dial offers the press to its text edit first. Since the probe does not take focus yet,
    // the press falls back to the dial's own drag, and the edit's log stays empty.
    EXPECT_TRUE(Down(YPoint{50, 50}));  // the edit refuses: the dial drags
    Drag(YPoint{50, 40});
    Up(YPoint{50, 40});
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(dial->IsEditing());

    edit->takesFocus = true;
    EXPECT_TRUE(Down(YPoint{50, 50}));
    EXPECT_TRUE(dial->IsEditing());
    EXPECT_EQ(editor.GetFocusPane(), edit);  // never the dial itself
    Drag(YPoint{50, 30});
    // Key and release are given to the dial itself, which shows that the dial does the forwarding
    // and not the editor's choice of a focus pane.
    dial->KeyDown(&event, 'a', 0, 0, now);
    dial->MouseUp(&event, YPoint{50, 30}, 0, 0, now);
    EXPECT_EQ(log, (Log{"edit drag", "edit key", "edit up"}));
    EXPECT_EQ(Sent(0).size(), 1u);  // only from the first press, which the edit refused

    log.clear();
    dial->DoLooseFocus(true);
    EXPECT_FALSE(dial->IsEditing());
    // The probe logs a plus when the argument is true, so this also checks that the flag is passed
    // on unchanged.
    EXPECT_EQ(log, (Log{"edit loose+"}));
    EXPECT_FALSE(dial->DoTakeFocus(&event, YPoint{50, 50}, kQRP_ButtonSecondary, 0, now));  // primary only
}

TEST_F(CustomEditor, RotarySwitchJumpsToTheClickedAngleInLinearModeOnly)
{
    storage.SetResolution(0, 0.25f);
    YOrvellRotarySwitch* sw = nullptr;
    Open([&](TestEditor& e) {
        sw = YOrvellRotarySwitch::Create(&e, YRect{0, 0, 100, 100}, 0, nullptr, 4, 20, kQRP_Point00, 4, 30, 330, 50,
                                         50, nullptr, 0);
        e.AddControl(sw);
    });
    const YPoint up = At(180, YPoint{50, 50});
    sw->SetEditMode(kQRP_DialEditMode_Linear);
    EXPECT_TRUE(Down(up));
    ASSERT_EQ(Sent(0).size(), 1u);
    // 180 is the midpoint of 30 to 330, yet 2/3 is sent and not 0.5, because the angle is snapped
    // to one of the switch's positions.
    EXPECT_NEAR(Sent(0)[0], 2.0f / 3, 1e-6);
    EXPECT_EQ(imp.calls, (Log{"hide"}));
    Drag(YPoint{up.h, up.v - 20});  // then a linear drag from there
    EXPECT_FLOAT_EQ(storage.GetNormalizedValue(0), 1.0f);
    Up(up);
    EXPECT_EQ(imp.calls.back(), "show");

    wrapper.sent.clear();
    imp.calls.clear();
    storage.SetNormalizedValue(0, 0.0f);
    // The storage and the control each hold a value, so both go back to 0 before the next press.
    editor.SetParameter(0, 0.0f);
    Down(up, kQRP_ButtonPrimary, kQRP_ModShift);  // fine: no jump, but the cursor hides
    EXPECT_TRUE(Sent(0).empty());
    EXPECT_EQ(imp.calls, (Log{"hide"}));
    Up(up);

    // In circular mode the press is claimed, but it sends nothing and leaves the cursor visible.
    sw->SetEditMode(kQRP_DialEditMode_Circular);  // a drag step: no jump
    imp.calls.clear();
    EXPECT_TRUE(Down(up));
    EXPECT_TRUE(Sent(0).empty());
    EXPECT_TRUE(imp.calls.empty());
}

TEST_F(CustomEditor, RotarySwitchIgnoresAPressInItsDeadZone)
{
    storage.SetResolution(0, 0.25f);
    YOrvellRotarySwitch* sw = nullptr;
    const YRect area = {0, 0, 10, 10};
    Open([&](TestEditor& e) {
        sw = YOrvellRotarySwitch::Create(&e, YRect{0, 0, 100, 100}, 0, nullptr, 4, 20, kQRP_Point00, 4, 90, 270, 50,
                                         50, &area, 1);
        e.AddControl(sw);
    });
    sw->SetEditMode(kQRP_DialEditMode_Circular);
    // Angle 0 points straight down, outside the range 90 to 270, so the press is refused
    // altogether.
    EXPECT_FALSE(Down(At(0, YPoint{50, 50})));
    EXPECT_TRUE(Sent(0).empty());
    sw->SetEditMode(kQRP_DialEditMode_Linear);
    // By angle this point would read 135, a quarter of the way into the range. The 0.0 that is
    // sent is the item of the first click rectangle, which takes precedence.
    EXPECT_TRUE(Down(YPoint{5, 5}));  // click rectangle: its item, no angle jump
    EXPECT_EQ(Sent(0), (std::vector<float>{0.0f}));
}

TEST_F(CustomEditor, RotarySwitchPassesFocusWithoutRoutingInput)
{
    Log log;
    YOrvellRotarySwitch* sw = nullptr;
    ProbeControl* edit = nullptr;
    Open([&](TestEditor& e) {
        sw = YOrvellRotarySwitch::Create(&e, YRect{0, 0, 100, 100}, 0, nullptr, 4, 20, kQRP_Point00, 4, 30, 330, 50,
                                         50, nullptr, 0);
        e.AddControl(sw);
        edit = new ProbeControl(&e, YRect{0, 120, 100, 140}, 0, &log, "edit");
        e.AddControl(edit);
    });
    EXPECT_FALSE(sw->DoTakeFocus(&event, YPoint{50, 50}, 1, 0, now));
    EXPECT_FALSE(sw->DoLooseFocus(true));
    sw->SetTextEdit(edit);
    edit->takesFocus = true;
    EXPECT_TRUE(sw->DoTakeFocus(&event, YPoint{50, 50}, 1, 0, now));
    EXPECT_EQ(editor.GetFocusPane(), edit);
    // The edit has the focus, but the drag given to the switch must not show up in its log; losing
    // focus is the one call that arrives.
    sw->MouseDragged(&event, YPoint{50, 40}, 1, 0, now);
    sw->DoLooseFocus(false);
    EXPECT_EQ(log, (Log{"edit loose"}));
}

TEST_F(CustomEditor, PluginTextEditShowsItsValueAndNeverClaimsTheMouse)
{
    YPluginFontTextEditControl edit(&editor, YRect{0, 0, 40, 20}, 0);
    edit.SetTextConvProc(TwoDecimals);
    edit.SetValue(0.25f);
    edit.UpdateText();
    char text[256] = {};
    // The length 255 leaves room for the terminator in the 256 byte buffer.
    edit.GetText(text, 255);
    EXPECT_STREQ(text, "0.25");
    // The point lies inside the control, so the refusal comes from the control and not from its
    // rectangle. The mouse stays reported as enabled even after an attempt to turn it off.
    EXPECT_FALSE(edit.HitTest(&event, YPoint{5, 5}, 1, 0, 0));
    edit.SetMouseEnabled(false);
    EXPECT_TRUE(edit.GetMouseEnabled());
}

// A dial (tag 1) and a second control (tag 2) above a value-text view that
// holds a text edit for each.
struct TextViewEditor : CustomEditor {
    // Both edits get the same rectangle inside the view, so showing one has to mean hiding the
    // other. Edit and control are matched by tag, and the dial is also linked to its edit
    // directly.
    void Build()
    {
        Open([this](TestEditor& e) {
            dial = YOrvellAnimDial::Create(&e, YRect{0, 0, 50, 50}, 1, nullptr, 0, 0, kQRP_Point00, 4, 30, 330, 25, 25);
            e.AddControl(dial);
            e.AddControl(new YDial(&e, YRect{60, 0, 110, 50}, 2));
            view = new YOrvellMultiTextView(&e, YRect{0, 150, 200, 170});
            e.AddView(view);
            for (long tag : {1L, 2L}) {
                auto* edit = new YPluginFontTextEditControl(&e, YRect{0, 0, 100, 20}, tag);
                edit->SetMultiView(view);
                e.AddControl(view, edit);
                edits.push_back(edit);
            }
        });
        dial->SetTextEditControl(edits[0]);
    }
    std::vector<bool> Shown() const
    {
        std::vector<bool> shown;
        for (YPane* p : edits)
            shown.push_back(p->IsShow());
        return shown;
    }

    YOrvellAnimDial* dial = nullptr;
    YOrvellMultiTextView* view = nullptr;
    std::vector<YPluginFontTextEditControl*> edits;
};

TEST_F(TextViewEditor, FinishedEditStaysForTwoSecondsOverItsControl)
{
    Build();
    const YPoint onDial = {25, 25};
    IdleAt(onDial, 5000);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false}));  // the hovered control's text
    // Losing focus carries no time, so the two seconds count from the next idle call, at 6000. At
    // 8000 exactly 2000 ms have passed and the text stays; at 8001 it goes.
    edits[0]->DoLooseFocus(true);  // the edit finishes
    IdleAt(onDial, 6000);
    EXPECT_EQ(view->GetShownTag(), 1);
    IdleAt(onDial, 8000);
    // v 180 is below the text view, which ends at 170, so no control is under the mouse here.
    IdleAt(YPoint{25, 180}, 8000);  // off every control: still kept
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false}));
    EXPECT_EQ(view->GetShownTag(), 1);
    IdleAt(YPoint{25, 180}, 8001);  // 2000 ms are over
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false}));
    EXPECT_EQ(view->GetShownTag(), kQRP_DefaultTag);
}

TEST_F(TextViewEditor, FinishedEditGoesAtOnceOverAnotherControl)
{
    Build();
    edits[0]->DoLooseFocus(true);
    IdleAt(YPoint{25, 25}, 5000);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false}));
    // Only 10 ms have passed, but moving to another control drops the finished edit at once and
    // shows that control's text.
    IdleAt(YPoint{80, 25}, 5010);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true}));
    EXPECT_EQ(view->GetShownTag(), 2);
    IdleAt(YPoint{80, 180}, 5020);  // no finished edit: hover texts go at once
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false}));
}

} // namespace
