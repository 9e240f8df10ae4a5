/*
 * Drives YTextEdit through a TestEditor with scripted events and checks what the listener hears,
 * what the field back-end was asked and what is drawn. The fixture's Open builds the control,
 * installs its conversions and sets a start value; Click and DoubleClick then advance a shared
 * manual clock, whose steps decide whether two presses pair up. A scripted back-end plays the
 * native field: a test sets its typed text, and a committing close takes that text through the
 * analyzer and the normalizing conversion to the listener.
 */
#include "framework/gui/YTextEdit.h"

#include "FakeEventImp.h"
#include "RecordingCanvasImp.h"
#include "WidgetImps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

using Log = std::vector<std::string>;
using Sent = std::vector<std::pair<long, float>>;

// Keeps the reported changes as tag and value pairs in order of arrival, so a test can compare the
// whole sequence, including an empty one.
struct Heard : YListener {
    Sent values;
    void ListenToValueChanged(long tag, float v) override { values.emplace_back(tag, v); }
};

// A frequency field: plain 20..20020 Hz, linear, shown as whole hertz.
float ToPlain(float v, float lo, float hi) { return lo + v * (hi - lo); }
// Inverse of ToPlain: 1500 Hz in 20..20020 gives 1480 / 20000 = 0.074.
float ToNormalized(float y, float lo, float hi) { return (y - lo) / (hi - lo); }
// The bound of 256 is fixed here, so text must point to a buffer of at least that size.
void Hertz(float y, char* text) { std::snprintf(text, 256, "%.0f Hz", double(y)); }

// Tag 10 lies outside the storage, so the editor passes values straight back.
struct TextEditFixture : ::testing::Test {
    void Open(long mode, const YRect& rect = {10, 10, 50, 30})
    {
        // DoOpen runs this callback, so edit is valid from that call on and the setters have to
        // follow it. Mode and rect are captured by value because the editor keeps the callback
        // after Open has returned.
        editor.build = [this, mode, rect](TestEditor& e) {
            edit = YTextEdit::Create(&e, rect, 10, mode);
            e.AddControl(edit);
        };
        editor.DoOpen(kQRP_Point00);
        edit->SetYLibMinValue(20.0f);
        edit->SetYLibMaxValue(20020.0f);
        edit->SetNormalizedToYLibConvProc(ToPlain);
        edit->SetYLibToNormalizedConvProc(ToNormalized);
        edit->SetTextConvProcByEdit(Hertz);
        edit->AddListener(&heard);
        // 0.5 stands for 20 + 0.5 * 20000 = 10020 Hz. The idle pass right after it uses up the
        // change; one still pending when a field is open would take the focus away and close it.
        editor.SetParameter(10, 0.5f);
        editor.DoIdle(&event, YPoint{-1, -1}, 0, 0, now);
        field = wrapper.lastField;
    }
    void Click(YPoint at, long modifiers = 0)
    {
        imp.buttons = 1;
        // A step of 1000 keeps this press from pairing with an earlier one, while the step of 100
        // in DoubleClick is short enough to pair.
        editor.DoMouseDown(&event, at, 1, modifiers, now += 1000);
        imp.buttons = 0;
        editor.DoMouseUp(&event, at, 0, modifiers, now);
    }
    void DoubleClick(YPoint at)
    {
        Click(at);
        editor.DoMouseDown(&event, at, 1, 0, now += 100);
        editor.DoMouseUp(&event, at, 0, 0, now);
    }

    // The order of these members matters: editor holds the wrapper's address and event holds that
    // of imp. Members are destroyed in reverse, so the users go before what they point to.
    TestStorage storage{4};
    WidgetWrapper wrapper;
    TestEditor editor{&wrapper};
    FakeEventImp imp;
    YEvent event{&imp};
    Heard heard;
    unsigned long now = 0;
    YTextEdit* edit = nullptr;
    ScriptedTextEditImp* field = nullptr;
};

TEST_F(TextEditFixture, TypedTextIsCommittedOnReturnOrEnterOnly)
{
    struct Case {
        char key;
        const char* typed;
        Sent expected;
    };
    const Case kCases[] = {
        {13, " 1.5 k ", {{10, (1500.0f - 20.0f) / 20000.0f}}},  // Return
        {3, "20020", {{10, 1.0f}}},                             // Enter
        {27, "1k", {}},                                         // Escape cancels
        {13, "k5", {}},                                         // rejected text
        {13, "", {}},
    };
    Open(3);
    for (const Case& c : kCases) {
        heard.values.clear();
        wrapper.asked.clear();
        // A committed row has moved the value, so each row starts again from 0.5. The idle pass
        // must come before the double-click, or the pending change would close the field just
        // opened.
        editor.SetParameter(10, 0.5f);
        editor.DoIdle(&event, YPoint{-1, -1}, 0, 0, now);
        DoubleClick(YPoint{20, 20});
        ASSERT_TRUE(field->IsEdit()) << c.typed;
        EXPECT_EQ(editor.GetFocusPane(), edit);
        field->typed = c.typed;
        // The scripted field closes itself on 13, 3 and 27 by calling DoLooseFocus, with commit
        // false for 27 alone.
        EXPECT_TRUE(editor.DoKeyDown(&event, c.key, 0, 0, now));
        EXPECT_FALSE(field->IsEdit());
        EXPECT_EQ(editor.GetFocusPane(), nullptr);
        // Rejected and empty texts still close with commit ("close+" in the log); the listener
        // hears nothing because the text is turned down after the field has closed.
        EXPECT_EQ(heard.values, c.expected) << c.typed;
        // The field starts with the edit conversion's text of the value.
        EXPECT_EQ(wrapper.asked, (Log{"open '10020 Hz'", c.key == 27 ? "close" : "close+"})) << c.typed;
    }
}

TEST_F(TextEditFixture, EditModesDecideWhatClicksDo)
{
    struct Case {
        long mode;
        bool singleDrags;
        bool doubleOpens;
        bool doubleDrags;
    };
    // The mode is two bits: 1 lets a double-click open the field, 2 lets a press start a drag.
    // With both set, the second press opens the field and does not drag.
    const Case kCases[] = {
        {3, true, true, false},
        {1, false, true, false},
        {2, true, false, true},
        {0, false, false, false},
    };
    for (const Case& c : kCases) {
        // A fresh editor for each row keeps the focus and click times of one mode out of the next,
        // so the fixed times 1000 and 1100 can be used again.
        TestStorage s{4};
        WidgetWrapper w;
        TestEditor e{&w};
        YTextEdit* t = nullptr;
        e.build = [&](TestEditor& ed) {
            t = YTextEdit::Create(&ed, YRect{0, 0, 40, 20}, 1, c.mode);
            ed.AddControl(t);
        };
        e.DoOpen(kQRP_Point00);
        FakeEventImp fi;
        YEvent ev(&fi);
        e.DoMouseDown(&ev, YPoint{5, 5}, 1, 0, 1000);
        e.DoMouseUp(&ev, YPoint{5, 5}, 0, 0, 1000);
        // A drag begins by hiding the cursor, so "hide" as the first logged call shows that the
        // press started one.
        const bool singleHid = !fi.calls.empty() && fi.calls[0] == "hide";
        EXPECT_EQ(singleHid, c.singleDrags) << "mode " << c.mode;
        fi.calls.clear();
        e.DoMouseDown(&ev, YPoint{5, 5}, 1, 0, 1100);
        EXPECT_EQ(w.lastField->IsEdit(), c.doubleOpens) << "mode " << c.mode;
        const bool doubleHid = !fi.calls.empty() && fi.calls[0] == "hide";
        EXPECT_EQ(doubleHid, c.doubleDrags) << "mode " << c.mode;
        EXPECT_EQ(t->GetMouseEnabled(), c.mode != 0);
        e.DoMouseUp(&ev, YPoint{5, 5}, 0, 0, 1100);
    }
}

TEST_F(TextEditFixture, DragMovesOneStepPerPixelAndWarpsBack)
{
    Open(3);
    edit->SetNormalizedToYLibConvProc(nullptr);
    imp.calls.clear();
    imp.buttons = 1;
    editor.DoMouseDown(&event, YPoint{20, 20}, 1, 0, now += 1000);
    // Moving up raises the value by 0.01 per pixel: 0.5 + 10 * 0.01 = 0.6.
    editor.DoMouseDragged(&event, YPoint{20, 10}, 1, 0, now);  // 10 px up
    EXPECT_EQ(heard.values, (Sent{{10, 0.6f}}));
    // The cursor went back to the press, so the next move counts from there.
    editor.DoMouseDragged(&event, YPoint{20, 15}, 1, 0, now);
    // 15 is 5 px above the press at 20, so 0.05 is added to 0.6. Counted from the last position,
    // 10, the move would have gone down instead.
    EXPECT_FLOAT_EQ(heard.values.back().second, 0.65f);
    editor.DoMouseDragged(&event, YPoint{20, 20}, 1, kQRP_ModShift, now);  // fine starts from here
    editor.DoMouseDragged(&event, YPoint{20, 12}, 1, kQRP_ModShift, now);
    // A fine step is 0.0025, so 8 px add 0.02 to 0.65.
    EXPECT_FLOAT_EQ(heard.values.back().second, 0.67f);  // 8 px at a quarter step
    imp.buttons = 0;
    editor.DoMouseUp(&event, YPoint{20, 12}, 0, 0, now);
    // Each warp goes to the press point, and the last one comes before "show", so the cursor
    // reappears where the drag began.
    EXPECT_EQ(imp.calls, (Log{"hide", "pos 20,20", "pos 20,20", "pos 20,20", "pos 20,20", "pos 20,20",
                              "pos 20,20", "show"}));
}

TEST_F(TextEditFixture, DragRebasesAtTheEndsOfTheRange)
{
    Open(2);
    editor.SetParameter(10, 0.95f);
    imp.buttons = 1;
    editor.DoMouseDown(&event, YPoint{20, 20}, 1, 0, now += 1000);
    editor.DoMouseDragged(&event, YPoint{20, 0}, 1, 0, now);  // 20 px: past the top
    // 0.95 + 20 * 0.01 would be 1.15; the value is held at 1.0 and the overshoot is dropped.
    EXPECT_FLOAT_EQ(edit->GetValue(), 1.0f);
    editor.DoMouseDragged(&event, YPoint{20, 21}, 1, 0, now);  // one back: down at once
    // 21 is 1 px below the press, giving 1.0 - 0.01 = 0.99. With the overshoot kept, the sum would
    // be 1.14 and the value would still sit at 1.0.
    EXPECT_FLOAT_EQ(edit->GetValue(), 0.99f);
    editor.DoMouseDragged(&event, YPoint{20, 21}, 0, 0, now);  // button gone: ends like a release
    EXPECT_EQ(imp.calls.back(), "show");
}

TEST_F(TextEditFixture, AnOpenFieldTakesTheInputAndTheRectangles)
{
    Open(3);
    DoubleClick(YPoint{20, 20});
    ASSERT_TRUE(field->IsEdit());
    EXPECT_FALSE(edit->MouseWheel(&event, YPoint{20, 20}, 3, now));
    EXPECT_FALSE(editor.DoKeyDown(&event, 0, 0, kQRP_KeyUp, now));  // to the field, not stepping
    EXPECT_TRUE(heard.values.empty());

    RecordingCanvasImp canvasImp;
    YOnscreenCanvas canvas{&canvasImp};
    edit->DoDraw(&canvas, 0);
    // The control sets the clip and leaves the rest to the open field, whose scripted Draw frames
    // the rectangle; the value text is not drawn underneath.
    EXPECT_EQ(canvasImp.Log(), (Log{"clip 10,10,50,30", "frame 10,10,50,30"}));

    // A click on the background commits, a click with another button would not.
    field->typed = "10020";
    editor.DoMouseDown(&event, YPoint{200, 200}, 1, 0, now += 1000);
    EXPECT_FALSE(field->IsEdit());
    // (10020 - 20) / 20000 is 0.5, which the control already had: a commit is reported even when
    // the value stays the same.
    EXPECT_EQ(heard.values, (Sent{{10, 0.5f}}));

    // The editor drops the focus on its idle pass after a parameter change:
    // closed without committing.
    heard.values.clear();
    DoubleClick(YPoint{20, 20});
    ASSERT_TRUE(field->IsEdit());
    field->typed = "20";
    // Parameter 2 is not the control's own tag 10, so a change anywhere in the editor is enough to
    // close the field.
    editor.SetParameter(2, 0.1f);
    editor.DoIdle(&event, YPoint{-1, -1}, 0, 0, now);
    EXPECT_FALSE(field->IsEdit());
    // A commit of "20" would have been heard as 0.0, so an empty list proves that the text was
    // dropped.
    EXPECT_TRUE(heard.values.empty());
}

TEST_F(TextEditFixture, ClosedFieldDrawsTheCurrentValue)
{
    RecordingCanvasImp canvasImp;
    YOnscreenCanvas canvas{&canvasImp};
    // The fixture's Open is not used here because the test needs the drawing subclass and installs
    // the display procedure in place of the edit one.
    editor.build = [this](TestEditor& e) {
        auto* t = YDrawTextEdit::Create(&e, YRect{10, 10, 60, 30}, 10, kQRP_BlackColor, kQRP_AlignLeft, 1, 0, 3);
        t->SetFontSize(YRect{2, 3, 20, 10});
        e.AddControl(t);
        edit = t;
    };
    editor.DoOpen(kQRP_Point00);
    edit->SetTextConvProc(Hertz);  // the display text, not the edit text
    edit->SetNormalizedToYLibConvProc(ToPlain);
    edit->SetYLibMinValue(0.0f);
    edit->SetYLibMaxValue(100.0f);
    editor.SetParameter(10, 0.25f);
    edit->DoDraw(&canvas, 0);
    char text[256] = {};
    edit->GetText(text, 255);
    EXPECT_STREQ(text, "25 Hz");
    // The rectangle given to SetFontSize counts from the control's corner: 2,3,20,10 moved by
    // 10,10 gives 12,13,30,20.
    EXPECT_EQ(canvasImp.Log(), (Log{"clip 10,10,60,30", "color 0,0,0 a255", "font 1 0",
                                    "text 25 Hz f1 12,13,30,20"}));
}

TEST(TextEdit, TextsAreCutAndDisplayConversionsChosen)
{
    TestWrapper none;  // no text field back-end
    TestEditor editor{&none};
    YTextEdit edit(&editor, YRect{0, 0, 10, 10}, 0);
    const std::string longText(300, 'x');
    edit.SetText(longText.c_str());
    char text[400] = {};
    edit.GetText(text, 399);
    EXPECT_EQ(std::strlen(text), 255u);
    // The fill of z makes a missing terminator visible: the length 3 counts characters, and the
    // zero goes after them.
    std::memset(text, 'z', sizeof text);
    edit.GetText(text, 3);
    EXPECT_STREQ(text, "xxx");

    // Without a field a double-click opens nothing.
    EXPECT_FALSE(edit.TakeFocus(nullptr, YPoint{1, 1}, kQRP_ButtonPrimary | kQRP_ButtonDoubleClick, 0, 0));
    EXPECT_FALSE(edit.GetTextEditImp()->IsEdit());

    edit.SetTextConvProcByEdit(Hertz);
    edit.YLibToDisplayByEdit(1234.0f, text, 4);
    // "1234 Hz" is cut to the four characters allowed.
    EXPECT_STREQ(text, "1234");
    // Clearing the edit procedure makes the next call fall back to the one set with
    // SetTextConvProc.
    edit.SetTextConvProcByEdit(nullptr);
    edit.SetTextConvProc(Hertz);
    edit.NormalizedToDisplayByEdit(0.5f, text, 255);
    // No plain conversion is installed, so 0.5 reaches Hertz unchanged, and %.0f rounds the half
    // to the even digit, 0.
    EXPECT_STREQ(text, "0 Hz");  // the control's own text procedure: 0.5 plain

    // An installed analyzer replaces the real-number rules.
    edit.SetTextAnalyzer(new YTextAnalyzerMidi);
    char typed[] = "c#3";
    EXPECT_TRUE(edit.AnalysisByTextAnalyzer(typed));
    EXPECT_FLOAT_EQ(edit.ConvertByTextAnalyzer(typed), 61.0f);
    edit.SetTextAnalyzer(new YTextAnalyzerReal);  // the old one is deleted
    // The first analysis rewrote its buffer to upper case, so the second one gets a fresh text.
    char typed2[] = "c#3";
    EXPECT_FALSE(edit.AnalysisByTextAnalyzer(typed2));
}

} // namespace
