/*
 * Tests two helpers that gather several controls: a radio group that shows one itemized parameter
 * through a light per item, and a view that shows the value text of the control being used. The
 * group takes the mouse in place of its lights, turns a light's change into an item's value and
 * sets the lights again when the parameter changes. The text view works from idle calls, so its
 * tests move the time and the mouse and then idle before looking at what is shown.
 */
#include "framework/gui/YMultiButton.h"

#include "WidgetFixture.h"
#include "framework/gui/YButton.h"
#include "framework/gui/YMultiTextView.h"

#include <gtest/gtest.h>

namespace {

const long kGroupTag = 1;
const long kFrameHeight = 20;

// Cells are 20 wide and lie side by side: Cell(2) spans x 40 to 60 with its middle at 50. The
// point (70, 10) used below is therefore beside all three.
YRect Cell(long i) { return YRect{i * 20, 0, i * 20 + 20, 20}; }
YPoint Middle(long i) { return YPoint{i * 20 + 10, 10}; }

// A radio group over an itemized parameter of three items (0, 0.5, 1), with
// one light per item as the editor builds them from layout records.
struct RadioEditor : WidgetEditor {
    // A resolution of one third is what makes the parameter one of three items.
    RadioEditor() { storage.SetResolution(kGroupTag, 1.0f / 3.0f); }

    // A light carries the group's tag and is not added to the editor itself; OpenGroup hands it to
    // the group.
    YAnimOnOffButton* Light(long cell)
    {
        return YAnimOnOffButton::Create(&editor, Cell(cell), kGroupTag, editor.GetBitmap("strip"), 2, kFrameHeight,
                                        kQRP_Point00, 2, 9);
    }
    // Lights are added in the order given, which decides who gets the click where two overlap. The
    // callback reads the list by reference, so it has to run before this call returns.
    void OpenGroup(const std::vector<std::pair<long, YControl*>>& lights)
    {
        Open([&](TestEditor& e) {
            group = YMultiButton::Create(&e, kGroupTag);
            for (const auto& l : lights)
                group->AddLightControl(l.first, l.second);
            e.AddControl(group);
        });
    }
    // A full press, drag and release at one point. The 1000 in front keeps two clicks at the same
    // place from counting as a double click.
    void Click(YPoint at)
    {
        now += 1000;
        Down(at);
        now += 10;
        Drag(at);
        now += 10;
        Up(at);
    }

    YMultiButton* group = nullptr;
};

TEST_F(RadioEditor, ClickingALightSelectsItsItem)
{
    std::vector<YAnimOnOffButton*> lights = {Light(0), Light(1), Light(2)};
    OpenGroup({{0, lights[0]}, {1, lights[1]}, {2, lights[2]}});
    // A change in the storage reaches the group at the next idle; 0.5 is item 1.
    storage.SetNormalizedValue(kGroupTag, 0.5f);
    Idle();
    EXPECT_EQ(group->GetItemizedValue(), 1);
    // The hit is the group and not the light under the point, so the group gets the mouse calls
    // and passes them on.
    EXPECT_EQ(editor.DoHitTest(&event, Middle(2), 1, 0, now), group);
    EXPECT_EQ(editor.DoHitTest(&event, YPoint{70, 10}, 1, 0, now), nullptr);

    Click(Middle(2));
    EXPECT_EQ(TakeSent(kGroupTag), (std::vector<float>{1.0f}));
    EXPECT_FALSE(lights[1]->GetBoolValue());
    EXPECT_TRUE(lights[2]->GetBoolValue());

    // The lit light turns itself off at its release: the initial item.
    Click(Middle(2));
    EXPECT_EQ(TakeSent(kGroupTag), (std::vector<float>{0.0f}));
    EXPECT_TRUE(lights[0]->GetBoolValue());
    // Light 0 is lit at this point, so clicking it turns it off, and the group falls back to the
    // new initial item 2, which is 1.0.
    group->SetInitItemizedValue(2);
    Click(Middle(0));
    EXPECT_EQ(TakeSent(kGroupTag), (std::vector<float>{1.0f}));

    // A click beside every light changes nothing.
    Click(YPoint{70, 10});
    EXPECT_TRUE(TakeSent(kGroupTag).empty());
}

TEST_F(RadioEditor, ALitLightThatStaysOnChangesNothing)
{
    // A click button always reports 1.0: pressing it while lit selects its
    // own item again, which is no change.
    auto* click = YClickButton::Create(&editor, Cell(1), kGroupTag, 1, 200);
    OpenGroup({{0, Light(0)}, {1, click}});
    storage.SetNormalizedValue(kGroupTag, 0.5f);
    Idle();
    Click(Middle(1));
    EXPECT_TRUE(TakeSent(kGroupTag).empty());
    // Moving to item 0 first makes the next press of the click button a real change, from 0 to
    // 0.5.
    Click(Middle(0));
    EXPECT_EQ(TakeSent(kGroupTag), (std::vector<float>{0.0f}));
    Click(Middle(1));
    EXPECT_EQ(TakeSent(kGroupTag), (std::vector<float>{0.5f}));
}

TEST_F(RadioEditor, OverlappingLightsAndSharedItems)
{
    std::vector<YAnimOnOffButton*> lights = {Light(0), Light(1), Light(1), Light(2)};
    // Item 2 gets two lights, one in cell 1 and one in cell 2, and cell 1 is shared with the light
    // of item 1.
    OpenGroup({{0, lights[0]}, {2, lights[1]}, {1, lights[2]}, {2, lights[3]}});
    group->AddLightControl(0, lights[3]);  // already there: kept once, for item 2
    // A null light has to be ignored.
    group->AddLightControl(0, nullptr);

    // Cell 1 holds the lights of items 2 and 1; the last added (item 1) takes the click.
    Click(Middle(1));
    EXPECT_EQ(TakeSent(kGroupTag), (std::vector<float>{0.5f}));

    // 1.0 is item 2, so both of its lights go on together.
    editor.SetParameter(kGroupTag, 1.0f);
    EXPECT_FALSE(lights[0]->GetBoolValue());
    EXPECT_TRUE(lights[1]->GetBoolValue());
    EXPECT_FALSE(lights[2]->GetBoolValue());
    EXPECT_TRUE(lights[3]->GetBoolValue());
}

TEST_F(RadioEditor, GroupDrawsAndRedrawsItsLights)
{
    std::vector<YAnimOnOffButton*> lights = {Light(0), Light(1), Light(2)};
    OpenGroup({{0, lights[0]}, {1, lights[1]}, {2, lights[2]}});
    editor.SetParameter(kGroupTag, 1.0f);
    // Clears the redraw requests left by opening and by the change, so that the flags checked
    // below come from this test's own steps.
    editor.GetRootView()->WantUpdate(false);
    // One frame per light: 1 for the lit one, 0 for the others.
    EXPECT_EQ(FramesDrawn(group, kFrameHeight), (std::vector<long>{0, 0, 1}));
    EXPECT_FALSE(group->GetUpdateFlag());
    lights[1]->WantUpdate(true);  // a light alone asks for the group's redraw
    EXPECT_TRUE(group->GetUpdateFlag());
    editor.SetParameter(kGroupTag, 0.0f);
    EXPECT_EQ(FramesDrawn(group, kFrameHeight), (std::vector<long>{1, 0, 0}));
    // Overlaps the light in cell 0, which is enough for the group to draw; the second rectangle
    // lies away from all lights.
    YRect hit = {0, 0, 5, 5};
    RecordingCanvasImp imp;
    YOnscreenCanvas canvas(&imp);
    EXPECT_TRUE(group->UpdateRect(&canvas, 0, hit));
    hit = YRect{100, 100, 110, 110};
    EXPECT_FALSE(group->UpdateRect(&canvas, 0, hit));
}

TEST_F(RadioEditor, GroupIdlesItsLights)
{
    auto* light = Y8AnimOnOffButton::Create(&editor, Cell(0), kGroupTag, editor.GetBitmap("strip"), 8, kFrameHeight,
                                            kQRP_Point00, 0, 9, 50);
    OpenGroup({{0, light}, {1, Light(1)}});
    // 1.0 is item 2, which has no light here, so the light in cell 0 starts unlit.
    editor.SetParameter(kGroupTag, 1.0f);
    now += 1000;
    Down(Middle(0));
    EXPECT_EQ(FrameDrawn(light, kFrameHeight), 1);
    // One more than the 50 given to Create, so the next idle is due to advance the light by a
    // frame. The light is known only to the group, which has to pass the idle on.
    now += 51;
    Idle(Middle(0));
    EXPECT_EQ(FrameDrawn(light, kFrameHeight), 2);
    Up(Middle(0));
}

// Value texts for the controls with tags 7 and 8, over the whole editor.
struct MultiTextEditor : WidgetEditor {
    void OpenView()
    {
        Open([this](TestEditor& e) {
            seven = new ProbeControl(&e, YRect{0, 0, 20, 20}, 7, &log, "seven");
            eight = new ProbeControl(&e, YRect{40, 0, 60, 20}, 8, &log, "eight");
            e.AddControl(seven);
            e.AddControl(eight);
            view = new YMultiTextView(&e, YRect{0, 100, 100, 120});
            e.AddView(view);
            // texts[0] belongs to tag 7 and texts[1] to tag 8; the tests rely on that order.
            for (long tag : {7L, 8L}) {
                auto* text = new YControl(&e, YRect{0, 0, 100, 20}, tag);
                e.AddPane(view, text);
                texts.push_back(text);
            }
        });
    }
    // Which text is up: its tag, or -2 for none.
    long Shown() const
    {
        long shown = kQRP_DefaultTag;
        for (YPane* t : texts)
            if (t->IsShow())
                shown = shown == kQRP_DefaultTag ? t->GetTag() : -100;  // -100: more than one
        return shown;
    }

    std::vector<std::string> log;
    ProbeControl *seven = nullptr, *eight = nullptr;
    YMultiTextView* view = nullptr;
    std::vector<YPane*> texts;
};

TEST_F(MultiTextEditor, ShowsTheDraggedTextHoldsItThenFollowsTheHover)
{
    OpenView();
    // The texts must not take the mouse, or the pointer over the view would count as being over a
    // control.
    EXPECT_FALSE(texts[0]->GetMouseEnabled());
    Idle(YPoint{150, 150});
    EXPECT_EQ(Shown(), kQRP_DefaultTag);

    Down(YPoint{10, 10});
    Idle(YPoint{10, 10});
    EXPECT_EQ(Shown(), 7);
    EXPECT_EQ(view->GetShownTag(), 7);

    now += 100;
    Drag(YPoint{50, 10});
    Up(YPoint{50, 10});  // released over the other control
    // The hold is counted from the release: at 500 the text of 7 is still up although the mouse is
    // over 8, at 501 the hover takes over.
    const unsigned long released = now;
    Idle(YPoint{50, 10});
    EXPECT_EQ(Shown(), 7);
    now = released + 500;
    Idle(YPoint{50, 10});
    EXPECT_EQ(Shown(), 7);
    now = released + 501;
    Idle(YPoint{50, 10});
    EXPECT_EQ(Shown(), 8);

    // Nothing under the mouse: nothing shown.
    now += 10;
    Idle(YPoint{150, 150});
    EXPECT_EQ(Shown(), kQRP_DefaultTag);
}

TEST_F(MultiTextEditor, HoldEndsWithNothingWhenNothingIsHovered)
{
    OpenView();
    Down(YPoint{10, 10});
    Idle(YPoint{10, 10});
    now += 50;
    Up(YPoint{10, 10});
    Idle(YPoint{150, 150});
    EXPECT_EQ(Shown(), 7);
    // Clears the flag, so that finding it set afterwards proves that hiding the text asked for the
    // redraw.
    view->WantUpdate(false);
    now += 501;
    Idle(YPoint{150, 150});
    EXPECT_EQ(Shown(), kQRP_DefaultTag);
    EXPECT_TRUE(view->GetUpdateFlag());

    // A text pane removed from the view is no longer touched.
    YPane* gone = texts[1];
    ASSERT_TRUE(editor.RemovePane(gone, true));
    // Shown asks each pane in texts, so the removed one has to leave the list too.
    texts.pop_back();
    now += 10;
    Idle(YPoint{50, 10});
    // The view still notes tag 8 as the one to show, even though no text is left for it.
    EXPECT_EQ(view->GetShownTag(), 8);
    EXPECT_EQ(Shown(), kQRP_DefaultTag);
}

} // namespace
