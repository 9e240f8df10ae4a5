/*
 * Feeds layout records to a TestEditor and checks the controls that come out of them. FullRecord
 * fills in one record, the fixture's Make passes it through CreateCoordinate and AddCoordinate,
 * and the tests read the result back through draw infos, rectangles, directions and values.
 * Variations on that one record cover unknown kinds, roles, shared radio groups, absent bitmaps,
 * code mappings and an editor that was not opened. Many expected numbers derive from FullRecord,
 * so a change there has to be carried into the checks.
 */
#include "framework/gui/YGuiEditor.h"

#include "TestEditor.h"
#include "framework/gui/YButton.h"
#include "framework/gui/YDial.h"
#include "framework/gui/YMatrixMenu.h"
#include "framework/gui/YMultiButton.h"
#include "framework/gui/YPicture.h"
#include "framework/gui/YSlider.h"
#include "framework/gui/YTextEdit.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Log = std::vector<std::string>;

// Every field set, so that each applier has something to apply. The control
// stands at (100, 50), 90 x 30.
QRP_Coordinate FullRecord(long kind)
{
    // The role is not assigned below and keeps its default; a test that needs a role sets it on
    // its own copy.
    QRP_Coordinate r{};
    r.kind = kind;
    r.tag = 4;
    r.x = 100;
    r.y = 50;
    r.width = 90;
    r.height = 30;
    r.mouseX = 5;
    r.mouseY = 5;
    r.mouseWidth = 10;
    r.mouseHeight = 10;
    r.frontBitmap = "front.png";
    r.frontOffsetX = 1;
    r.frontOffsetY = 2;
    r.frameCount = 4;
    r.backBitmap = "back.png";
    r.backOffsetX = 3;
    r.backOffsetY = 4;
    r.textColor = {10, 20, 30, 1};
    // The last member is the use switch. It is 0 here and 1 for the text colour, so the back shows
    // the bitmap and not this colour.
    r.backColor = {40, 50, 60, 0};
    r.dialMinDegree = 30;
    r.dialMaxDegree = 330;
    r.dialOriginX = 20;
    r.dialOriginY = 15;
    r.dialDirection = 0;
    r.sliderKnobWidth = 8;
    r.sliderKnobHeight = 6;
    r.sliderDirection = 0;
    r.toggleBorder1 = 20;
    r.toggleBorder2 = 70;
    r.toggleDirection = 0;
    r.radioValue = 2;
    r.glyphWidth = 7;
    r.fontHeight = 12;
    r.textX = 2;
    r.textY = 3;
    r.textWidth = 40;
    r.textHeight = 10;
    r.textAlignment = 1;
    r.textEditMode = 1;
    return r;
}

// Answers an empty string when the back is not of kind 1 or has no bitmap, so a back that is unset
// or a plain colour fails the name comparison without a null pointer being followed.
const char* BackName(YDrawBack* d)
{
    YDrawBack::QRP_DrawBack_DrawInfo i{};
    d->GetBackDrawInfo(i);
    return i.kind == 1 && i.bitmap ? i.bitmap->GetResourceName() : "";
}

YPoint BackOffsetOf(YDrawBack* d)
{
    YDrawBack::QRP_DrawBack_DrawInfo i{};
    d->GetBackDrawInfo(i);
    return i.offset;
}

// The height is that of one frame, which equals the record's height of 30. The ASSERT guards the
// dereference after it and needs a void function; when it fails it leaves this helper, and the
// calling check carries on.
void ExpectFrontStrip(YDrawAnim* d)
{
    YDrawAnim::QRP_DrawAnim_DrawInfo i{};
    d->GetAnimDrawInfo(i);
    ASSERT_NE(i.bitmap, nullptr);
    EXPECT_STREQ(i.bitmap->GetResourceName(), "front.png");
    EXPECT_EQ(i.frames, 4);
    EXPECT_EQ(i.height, 30);
    EXPECT_EQ(i.offset, (YPoint{1, 2}));
}

void ExpectBack(YDrawBack* d)
{
    EXPECT_STREQ(BackName(d), "back.png");
    EXPECT_EQ(BackOffsetOf(d), (YPoint{3, 4}));
}

// The rectangle is in the coordinates of the view that holds the control, so it can be compared
// directly with the record's x and y.
YRect MouseRectOf(YControl* c)
{
    YRect r;
    c->GetMouseEnableRect_SuperViewOrigin(r);
    return r;
}

const YRect kOwnRect = {100, 50, 190, 80};
// The record gives its mouse rectangle relative to the control: left is 100 + 5, top is 50 + 5,
// and a size of 10 by 10 leads to 115 and 65.
const YRect kRecordMouseRect = {105, 55, 115, 65};

// The cast also accepts derived classes, so a test can ask for YDial and be given a YAnimDial.
// EXPECT is used because GoogleTest's ASSERT macros cannot stand in a function that returns a
// value.
template <typename T>
T* As(YControl* c)
{
    T* t = dynamic_cast<T*>(c);
    EXPECT_NE(t, nullptr);
    return t;
}

struct LayoutRecords : ::testing::Test {
    // Opening comes first because an editor that was not opened has no root view to put controls
    // in, as the last test shows.
    LayoutRecords() { editor.DoOpen(kQRP_Point00); }
    // Makes and adds the control of a record; answers it.
    YControl* Make(const QRP_Coordinate& r)
    {
        // Creating and adding are separate steps: the first picks the class from the record's
        // kind, the second places the control under the root view.
        YControl* c = editor.CreateCoordinate(r);
        editor.AddCoordinate(r, c);
        return c;
    }

    // Must stay ahead of editor, which is built with its address: members are constructed in this
    // order and destroyed in reverse.
    TestWrapper wrapper;
    TestEditor editor{&wrapper};
};

// One row of the table below: the text names the row in failure messages, and the function holds
// the checks particular to that kind, run after those common to the kinds.
struct KindCase {
    long kind;
    const char* what;
    std::function<void(YControl*)> check;
};

TEST_F(LayoutRecords, EveryKindMakesItsControlAndAppliesTheRecord)
{
    const KindCase cases[] = {
        {kQRP_Coordinate_Background, "bitmap picture, front as back",
         [](YControl* c) {
             // This kind has no strip of its own: the front bitmap and front offset land in the
             // back, and back.png is not what shows.
             auto* p = As<YBitmapPicture>(c);
             EXPECT_STREQ(BackName(p), "front.png");
             EXPECT_EQ(BackOffsetOf(p), (YPoint{1, 2}));
         }},
        {kQRP_Coordinate_BitmapDisplay, "bitmap picture, front as back",
         [](YControl* c) { EXPECT_STREQ(BackName(As<YBitmapPicture>(c)), "front.png"); }},
        {kQRP_Coordinate_AnimDisplay, "animation picture",
         [](YControl* c) {
             auto* p = As<YAnimPicture>(c);
             ExpectFrontStrip(p);
             ExpectBack(p);
         }},
        {kQRP_Coordinate_PushButton, "click button pressing",
         [](YControl* c) {
             auto* b = As<YClickButton>(c);
             EXPECT_EQ(b->GetBroadcastType(), 1);
             EXPECT_EQ(MouseRectOf(b), kRecordMouseRect);
         }},
        {kQRP_Coordinate_AnimPushButton, "animated click button",
         [](YControl* c) {
             auto* b = As<YAnimClickButton>(c);
             EXPECT_EQ(b->GetBroadcastType(), 1);
             EXPECT_EQ(MouseRectOf(b), kRecordMouseRect);
             ExpectFrontStrip(b);
             ExpectBack(b);
         }},
        {kQRP_Coordinate_AnimOnOffButton, "animated on/off button",
         [](YControl* c) {
             auto* b = As<YAnimOnOffButton>(c);
             // Follows from the record's four frames; one or two frames would give 3, as
             // ButtonBehaviourFollowsTheFrameCount checks.
             EXPECT_EQ(b->GetBroadcastType(), 9);
             EXPECT_EQ(MouseRectOf(b), kRecordMouseRect);
             ExpectFrontStrip(b);
             ExpectBack(b);
         }},
        {kQRP_Coordinate_AnimDial, "animated dial",
         [](YControl* c) {
             auto* d = As<YAnimDial>(c);
             EXPECT_EQ(d->GetMinDegree(), 30);
             EXPECT_EQ(d->GetMaxDegree(), 330);
             // Direction code 0 in the record becomes 4 in a dial.
             EXPECT_EQ(d->GetDirection(), 4);
             YPoint o;
             d->GetOrigin(o);
             // The origin stays relative to the control; its position of 100, 50 is not added.
             EXPECT_EQ(o, (YPoint{20, 15}));
             EXPECT_EQ(MouseRectOf(d), kRecordMouseRect);
             ExpectFrontStrip(d);
             ExpectBack(d);
         }},
        {kQRP_Coordinate_AnimRotarySwitch, "animated rotary switch",
         [](YControl* c) {
             auto* d = As<YAnimRotarySwitch>(c);
             EXPECT_EQ(d->GetMinDegree(), 30);
             EXPECT_EQ(d->GetMaxDegree(), 330);
             ExpectFrontStrip(d);
             ExpectBack(d);
         }},
        {kQRP_Coordinate_KnobSlider, "knob slider",
         [](YControl* c) {
             auto* s = As<YKnobSlider>(c);
             YDrawKnob::QRP_DrawKnob_DrawInfo k{};
             s->GetKnobDrawInfo(k);
             ASSERT_NE(k.bitmap, nullptr);
             EXPECT_STREQ(k.bitmap->GetResourceName(), "front.png");
             EXPECT_EQ(k.offset, (YPoint{1, 2}));
             EXPECT_EQ(s->GetDirection(), 5);
             YRect knob;
             s->GetKnobSize(knob);  // value 0, horizontal: at the left end
             // The 8 by 6 knob sits in the control's top left corner: 100 + 8 = 108 and 50 + 6 =
             // 56. The front offset of 1, 2 goes to the drawing and does not move this rectangle.
             EXPECT_EQ(knob, (YRect{100, 50, 108, 56}));
             ExpectBack(s);
         }},
        {kQRP_Coordinate_AnimSlider, "animated slider",
         [](YControl* c) {
             auto* s = As<YAnimSlider>(c);
             EXPECT_EQ(s->GetDirection(), 5);
             EXPECT_EQ(s->GetKnobWidth(), 8);
             ExpectFrontStrip(s);
             ExpectBack(s);
         }},
        {kQRP_Coordinate_AnimSlideSwitch, "animated slide switch",
         [](YControl* c) {
             auto* s = As<YAnimSlideSwitch>(c);
             EXPECT_EQ(s->GetDirection(), 5);
             ExpectFrontStrip(s);
             ExpectBack(s);
         }},
        {kQRP_Coordinate_AnimToggleSwitch, "animated toggle switch",
         [](YControl* c) {
             auto* t = As<YAnimToggleSwitch>(c);
             EXPECT_EQ(t->GetDirection(), 5);
             // Borders 20 and 70 instead of the thirds (30, 60): 65 is between.
             t->SetValue(0.0f);
             // 165 lies 65 from the control's left edge, short of the border at 70, and yields the
             // 0 set just before. 172 lies 72 in, past that border, and yields 1. With borders at
             // the thirds, 65 would already be past the second one.
             EXPECT_EQ(t->PointToItemizedValue(nullptr, YPoint{165, 60}, 1, 0, 0), 0);
             EXPECT_EQ(t->PointToItemizedValue(nullptr, YPoint{172, 60}, 1, 0, 0), 1);
             ExpectFrontStrip(t);
             ExpectBack(t);
         }},
        {kQRP_Coordinate_AnimRadioButton, "radio group",
         [](YControl* c) { EXPECT_EQ(As<YMultiButton>(c)->GetTag(), 4); }},
        {kQRP_Coordinate_FontTextEdit, "ASCII font text edit",
         [](YControl* c) {
             auto* t = As<YAsciiFontTextEdit>(c);
             YDrawAsciiFont::QRP_DrawAsciiFont_DrawInfo f{};
             t->GetAsciiFontDrawInfo(f);
             ASSERT_NE(f.bitmap, nullptr);
             EXPECT_STREQ(f.bitmap->GetResourceName(), "front.png");
             EXPECT_EQ(f.width, 7);
             EXPECT_EQ(f.height, 12);
             // Alignment code 1 turns into 18; RecordCodesMapToTheControlsSettings walks through
             // the other codes.
             EXPECT_EQ(f.flags, 18);
             EXPECT_EQ(f.offset, (YPoint{1, 2}));
             EXPECT_EQ(t->GetEditMode(), 2);
             YRect text;
             t->GetFontSize(text);
             // The text rectangle is relative to the control: from 2, 3 with a size of 40 by 10 to
             // 42, 13.
             EXPECT_EQ(text, (YRect{2, 3, 42, 13}));
             ExpectBack(t);
         }},
        {kQRP_Coordinate_DrawTextEdit, "drawn text edit",
         [](YControl* c) {
             auto* t = As<YDrawTextEdit>(c);
             YDrawText::QRP_DrawText_DrawInfo i{};
             t->GetTextDrawInfo(i);
             EXPECT_EQ(i.kind, 1);
             // The 1 that ends the record's text colour is its use switch and not part of the
             // colour, hence the 0 here.
             EXPECT_TRUE(QRP_SameColor(i.color, YColor{10, 20, 30, 0}));
             EXPECT_EQ(i.flags, 18);
             // A font height of 12 selects size 2.
             EXPECT_EQ(i.font, 2);
             EXPECT_EQ(t->GetEditMode(), 2);
             ExpectBack(t);
         }},
        {kQRP_Coordinate_AnimMatrixMenu, "animated matrix menu",
         [](YControl* c) {
             auto* m = As<YAnimMatrixMenu>(c);
             EXPECT_EQ(MouseRectOf(m), kRecordMouseRect);
             ExpectFrontStrip(m);
             ExpectBack(m);
         }},
        {kQRP_Coordinate_DrawMatrixMenu, "drawn matrix menu",
         [](YControl* c) {
             auto* m = As<YDrawMatrixMenu>(c);
             YDrawText::QRP_DrawText_DrawInfo i{};
             m->GetTextDrawInfo(i);
             EXPECT_EQ(i.kind, 1);
             EXPECT_EQ(i.font, 2);
             ExpectBack(m);
         }},
        {kQRP_Coordinate_CustomControl, "bitmap picture without mouse rectangle",
         [](YControl* c) {
             auto* p = As<YBitmapPicture>(c);
             EXPECT_STREQ(BackName(p), "front.png");
             // The record does carry a mouse rectangle, but this kind leaves it aside and answers
             // with the control's full bounds.
             EXPECT_EQ(MouseRectOf(p), kOwnRect);
         }},
    };
    for (const KindCase& k : cases) {
        SCOPED_TRACE(k.what);
        const QRP_Coordinate r = FullRecord(k.kind);
        YControl* c = Make(r);
        // Ends the whole test on null, since the lines below follow the pointer.
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->GetSuperView(), editor.GetRootView());
        // A radio record yields a group and not a control of its own, so the common size check is
        // left out and the row's own check looks at the tag.
        if (k.kind != kQRP_Coordinate_AnimRadioButton) {
            YRect own;
            c->GetSize(own);
            EXPECT_EQ(own, kOwnRect);
            EXPECT_EQ(c->GetTag(), 4);
        }
        // A failed ASSERT inside a check returns from that function alone, so the control is still
        // removed and the next row still runs.
        k.check(c);
        // The next row's control has the same tag and place, so this one has to go first.
        editor.RemoveControl(c, true);
    }
}

TEST_F(LayoutRecords, KindsOutsideTheTableMakeNothing)
{
    for (long kind : {-1L, 18L, 1000L}) {
        QRP_Coordinate r = FullRecord(kind);
        EXPECT_EQ(editor.CreateCoordinate(r), nullptr);
    }
    // The batch call has to pass over a record for which nothing was created, so the number of
    // panes under the root stays the same.
    const long before = editor.GetRootView()->GetNumSubPanes();
    QRP_Coordinate r = FullRecord(18);
    editor.CreateCoordinates(&r, 1);
    EXPECT_EQ(editor.GetRootView()->GetNumSubPanes(), before);
}

TEST_F(LayoutRecords, AMeterRecordMakesAMeterAndAnOrdinaryOneAControl)
{
    QRP_Coordinate meter = FullRecord(kQRP_Coordinate_AnimDisplay);
    meter.role = kQRP_CoordinateRole_Meter;
    YControl* m = Make(meter);
    // The role decides here: the meter is made from a display record and does not take the mouse.
    EXPECT_FALSE(m->GetMouseEnabled());
    QRP_Coordinate plain = FullRecord(kQRP_Coordinate_PushButton);
    plain.role = kQRP_CoordinateRole_HoverText;  // no hover editor: an ordinary control
    YControl* p = Make(plain);
    EXPECT_TRUE(p->GetMouseEnabled());
    // Only controls take parameter values.
    editor.SetParameter(4, 1.0f);
    // Both controls carry tag 4 from FullRecord, so the one SetParameter call could concern
    // either. The button goes to 1 while the meter stays at 0.
    EXPECT_FLOAT_EQ(p->GetValue(), 1.0f);
    EXPECT_FLOAT_EQ(m->GetValue(), 0.0f);
}

TEST_F(LayoutRecords, RadioRecordsOfOneTagShareOneGroup)
{
    QRP_Coordinate first = FullRecord(kQRP_Coordinate_AnimRadioButton);
    first.tag = 7;
    // Without a mouse rectangle a light answers over its full 10 by 10 area, which the hit tests
    // below rely on.
    first.mouseWidth = 0;
    first.x = 0;
    first.y = 0;
    first.width = 10;
    first.height = 10;
    first.radioValue = 0;
    QRP_Coordinate second = first;
    // The lights cover x from 0 to 10 and from 20 to 30, leaving a gap between them.
    second.x = 20;
    second.radioValue = 1;
    // Another control with the tag before the group does not stop the search.
    QRP_Coordinate other = FullRecord(kQRP_Coordinate_PushButton);
    other.tag = 7;
    // Keeps the push button away from the points that are hit-tested below.
    other.x = 200;
    const QRP_Coordinate records[] = {other, first, second};
    editor.CreateCoordinates(records, 3);

    YView* root = editor.GetRootView();
    root->AutoResize();  // opened empty: grow around what the records made
    // Three records lead to two panes, because the second radio record joins the group made by the
    // first.
    EXPECT_EQ(root->GetNumSubPanes(), 2);  // the push button and one group
    YPane* a = editor.DoHitTest(nullptr, YPoint{5, 5}, 1, 0, 0);
    YPane* b = editor.DoHitTest(nullptr, YPoint{25, 5}, 1, 0, 0);
    // Rules out null before the comparison, as two misses would also be equal.
    ASSERT_NE(dynamic_cast<YMultiButton*>(a), nullptr);
    EXPECT_EQ(a, b);  // both lights belong to it
    // 15 falls in the gap, so the group answers for its lights and not for the space between them.
    EXPECT_EQ(editor.DoHitTest(nullptr, YPoint{15, 5}, 1, 0, 0), nullptr);
}

TEST_F(LayoutRecords, ZeroMouseWidthKeepsTheDefaultMouseRectangle)
{
    QRP_Coordinate r = FullRecord(kQRP_Coordinate_AnimOnOffButton);
    r.mouseWidth = 0;
    EXPECT_EQ(MouseRectOf(Make(r)), kOwnRect);
    r.mouseWidth = 10;
    // Width is restored so that the zero height is tested alone: one zero side is enough to keep
    // the control's full bounds.
    r.mouseHeight = 0;
    EXPECT_EQ(MouseRectOf(Make(r)), kOwnRect);
}

TEST_F(LayoutRecords, NullBitmapNamesAndUnusedColoursLeaveTheLooksUnset)
{
    QRP_Coordinate r = FullRecord(kQRP_Coordinate_DrawTextEdit);
    r.backBitmap = nullptr;
    // With use at 0 the colour values are still in the record but are not applied, and the text
    // info stays at kind 0.
    r.textColor.use = 0;
    auto* t = As<YDrawTextEdit>(Make(r));
    YDrawBack::QRP_DrawBack_DrawInfo back{};
    t->GetBackDrawInfo(back);
    EXPECT_EQ(back.kind, 0);
    YDrawText::QRP_DrawText_DrawInfo text{};
    t->GetTextDrawInfo(text);
    EXPECT_EQ(text.kind, 0);

    // The back bitmap is still null, so the colour now decides the back and its kind becomes 2.
    r.backColor = {40, 50, 60, 1};
    t = As<YDrawTextEdit>(Make(r));
    t->GetBackDrawInfo(back);
    EXPECT_EQ(back.kind, 2);
    EXPECT_TRUE(QRP_SameColor(back.color, YColor{40, 50, 60, 0}));

    QRP_Coordinate strip = FullRecord(kQRP_Coordinate_AnimDial);
    // The back bitmap stays named, so the dial has a back but no strip.
    strip.frontBitmap = nullptr;
    auto* d = As<YAnimDial>(Make(strip));
    YDrawAnim::QRP_DrawAnim_DrawInfo anim{};
    d->GetAnimDrawInfo(anim);
    EXPECT_EQ(anim.kind, 0);
    // The text edit records still name front.png, a bitmap that kind does not load. The single
    // entry comes from the dial's back.
    EXPECT_EQ(wrapper.bitmapsMade, (std::vector<std::string>{"back.png"}));  // only named bitmaps load
}

// A code as written in the record, paired with the value the finished control should report.
struct MapCase {
    long code;
    long expected;
};

TEST_F(LayoutRecords, RecordCodesMapToTheControlsSettings)
{
    // 0 gives 4; the other codes tried, the negative one included, give 8.
    for (MapCase m : {MapCase{0, 4}, {1, 8}, {-1, 8}}) {
        QRP_Coordinate r = FullRecord(kQRP_Coordinate_AnimDial);
        r.dialDirection = m.code;
        EXPECT_EQ(As<YDial>(Make(r))->GetDirection(), m.expected) << "dial " << m.code;
    }
    // Sliders and toggle switches share one mapping. 3 and the out-of-range -1 both end at 10, so
    // an unknown code behaves like the last one.
    for (MapCase m : {MapCase{0, 5}, {1, 9}, {2, 6}, {3, 10}, {-1, 10}}) {
        QRP_Coordinate r = FullRecord(kQRP_Coordinate_AnimSlider);
        r.sliderDirection = m.code;
        EXPECT_EQ(As<YSlider>(Make(r))->GetDirection(), m.expected) << "slider " << m.code;
        r = FullRecord(kQRP_Coordinate_AnimToggleSwitch);
        r.toggleDirection = m.code;
        EXPECT_EQ(As<YToggleSwitch>(Make(r))->GetDirection(), m.expected) << "toggle " << m.code;
    }
    // Codes 1 and 2 trade places on the way to the control, 3 stays as it is, and 0 and the
    // unknown 4 both give 0.
    for (MapCase m : {MapCase{1, 2}, {2, 1}, {3, 3}, {0, 0}, {4, 0}}) {
        QRP_Coordinate r = FullRecord(kQRP_Coordinate_DrawTextEdit);
        r.textEditMode = m.code;
        EXPECT_EQ(As<YTextEdit>(Make(r))->GetEditMode(), m.expected) << "edit mode " << m.code;
    }
    // Font height to the canvas's size selector.
    for (MapCase m : {MapCase{9, 4}, {10, 3}, {11, 3}, {12, 2}, {13, 2}, {14, 1}, {17, 1}, {18, 0}}) {
        // The selector falls as the text grows. The heights tried sit at the edges of the bands:
        // 10 and 11 give 3, 12 and 13 give 2, 14 to 17 give 1, and 18 gives 0.
        QRP_Coordinate r = FullRecord(kQRP_Coordinate_DrawMatrixMenu);
        r.fontHeight = m.code;
        YDrawText::QRP_DrawText_DrawInfo i{};
        As<YDrawMatrixMenu>(Make(r))->GetTextDrawInfo(i);
        EXPECT_EQ(i.font, m.expected) << "font height " << m.code;
    }
    // Alignment: always vertically centred.
    for (MapCase m : {MapCase{0, 17}, {1, 18}, {2, 20}, {5, 20}}) {
        // The expected flags are 16 plus 1, 2 or 4 for the codes 0, 1 and 2; the unknown 5 is
        // treated like 2. Both kinds of text edit must agree.
        QRP_Coordinate r = FullRecord(kQRP_Coordinate_FontTextEdit);
        r.textAlignment = m.code;
        YDrawAsciiFont::QRP_DrawAsciiFont_DrawInfo f{};
        As<YAsciiFontTextEdit>(Make(r))->GetAsciiFontDrawInfo(f);
        EXPECT_EQ(f.flags, m.expected) << "alignment " << m.code;
        r = FullRecord(kQRP_Coordinate_DrawTextEdit);
        r.textAlignment = m.code;
        YDrawText::QRP_DrawText_DrawInfo i{};
        As<YDrawTextEdit>(Make(r))->GetTextDrawInfo(i);
        EXPECT_EQ(i.flags, m.expected) << "text alignment " << m.code;
    }
    // Text rectangle only when both sizes are non-zero.
    QRP_Coordinate r = FullRecord(kQRP_Coordinate_DrawTextEdit);
    // The width is still 40, so this shows that one zero side is enough to drop the rectangle.
    r.textHeight = 0;
    // Starts with values other than zero, so the zeros checked below must have been written by
    // GetFontSize.
    YRect text = {9, 9, 9, 9};
    As<YTextEdit>(Make(r))->GetFontSize(text);
    EXPECT_EQ(text, kQRP_Rect0000);
}

// The strip row an on/off button shows for "on" and for "pressed toward off".
std::pair<long, long> OnOffFrames(YAnimOnOffButton* b, long height)
{
    // Draws the button at one logical index and works out from the canvas log which row was
    // copied. The number after the first comma behind the @ is divided by the row height, so 60
    // with a height of 30 means row 2. The answer is -1 when no bitmap was copied.
    auto frameOf = [&](long logical) {
        // A fresh log for each call keeps the copies of the previous index out of the search. It
        // is declared before the canvas objects that write to it.
        Log drawn;
        RecordingCanvasImp imp(&drawn);
        YOnscreenCanvas canvas(&imp);
        b->SetDrawIndex(logical);
        b->DoDraw(&canvas, 0);
        // Searches from the end, so the last copy drawn is the one that counts; rfind with
        // position 0 tests whether the entry starts with the word.
        for (auto it = drawn.rbegin(); it != drawn.rend(); ++it)
            if (it->rfind("bitmapCopy", 0) == 0)
                return std::stol(it->substr(it->find(',', it->find('@')) + 1)) / height;
        return -1L;
    };
    const long on = frameOf(2);
    return {on, frameOf(3)};
}

TEST_F(LayoutRecords, ButtonBehaviourFollowsTheFrameCount)
{
    struct Case {
        long frames;
        long broadcast;
        std::pair<long, long> shown;  // frame when on, when pressed toward off
    };
    // With four rows or more, the logical indices 2 and 3 are the rows themselves. Three rows show
    // row 1 for the press, two rows have just on and off, and a single row serves for both. The
    // broadcast type changes from 3 to 9 at three frames.
    const Case cases[] = {
        {1, 3, {0, 0}},  // animation type 1
        {2, 3, {1, 0}},  // type 2
        {3, 9, {2, 1}},  // type 3
        {4, 9, {2, 3}},  // type 4
        {8, 9, {2, 3}},
    };
    for (const Case& k : cases) {
        QRP_Coordinate r = FullRecord(kQRP_Coordinate_AnimOnOffButton);
        r.frameCount = k.frames;
        // Keeps the offset out of the recorded position, so that dividing by the height gives the
        // row.
        r.frontOffsetY = 0;
        // Without a back the strip is the one bitmap this button has to draw.
        r.backBitmap = nullptr;
        auto* b = As<YAnimOnOffButton>(Make(r));
        EXPECT_EQ(b->GetBroadcastType(), k.broadcast) << k.frames << " frames";
        EXPECT_EQ(OnOffFrames(b, r.height), k.shown) << k.frames << " frames";
    }
    // Unlike the on/off button, a push button keeps broadcast type 1 whatever the frame count
    // tried here.
    for (long frames : {1L, 2L, 3L}) {
        QRP_Coordinate r = FullRecord(kQRP_Coordinate_AnimPushButton);
        r.frameCount = frames;
        EXPECT_EQ(As<YAnimClickButton>(Make(r))->GetBroadcastType(), 1);
    }
}

TEST_F(LayoutRecords, EditModesReachEveryDialAndSliderOnly)
{
    auto* dial = As<YDial>(Make(FullRecord(kQRP_Coordinate_AnimDial)));
    auto* rotary = As<YDial>(Make(FullRecord(kQRP_Coordinate_AnimRotarySwitch)));
    auto* slider = As<YSlider>(Make(FullRecord(kQRP_Coordinate_AnimSlider)));
    auto* edit = As<YTextEdit>(Make(FullRecord(kQRP_Coordinate_DrawTextEdit)));
    // Both modes are set after the controls exist, so the calls have to reach controls already in
    // place.
    editor.SetDialEditMode(2);
    editor.SetSliderEditMode(3);
    EXPECT_EQ(dial->GetEditMode(), 2);
    // The rotary switch counts as a dial, and the later slider call leaves both dials at 2.
    EXPECT_EQ(rotary->GetEditMode(), 2);
    EXPECT_EQ(slider->GetEditMode(), 3);
    EXPECT_EQ(edit->GetEditMode(), 2);  // from its record, untouched
}

TEST_F(LayoutRecords, RecordsMadeWhileClosedAreDroppedWithoutLeaks)
{
    // Not opened, so there is no root view to take the controls. CreateCoordinates then has to
    // release what it made, both for an ordinary control and for a radio group.
    TestEditor closed(&wrapper);
    const QRP_Coordinate records[] = {FullRecord(kQRP_Coordinate_AnimDial),
                                      FullRecord(kQRP_Coordinate_AnimRadioButton)};
    closed.CreateCoordinates(records, 2);  // the sanitizers see a leak
    EXPECT_EQ(closed.GetRootView(), nullptr);
    // A null array must be turned away before the count of 3 is used to read from it.
    closed.CreateCoordinates(nullptr, 3);
}

} // namespace
