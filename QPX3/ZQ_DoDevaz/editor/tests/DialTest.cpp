// The guide pair, the edit phase and the morph pointer, on the editor's own
// controls with a manual clock.
#include "CSEditorFixture.h"

namespace {

// Follows the dials through time: the guide that grows out of a small dial, the edit phase that
// ends by itself, and the morph pointer that glides to its value. Nothing moves unless a test
// ticks the clock, so durations are exact and tests take no real time. A guide goes from closed
// through opening to open and back through closing; input starts a change of state and idle ticks
// finish it. Most tests therefore act first, then call RunUntilNot to wait until the state has
// passed.
class Dials : public CSEditorTest {
protected:
    // The host's timer has ticked once before the user acts.
    Dials() { Idle(now); }
    YHMX_GuideUpperDial* guide() { return editor->FindGuide(kDD_Attack); }
    // Idle ticks every `step` ms until the guide leaves `state` (bounded);
    // the pointer stays on the small attack dial (leaving would close it).
    unsigned long RunUntilNot(YHMX_GuideUpperDial::State state, unsigned long step)
    {
        const unsigned long start = now;
        // The limit of 1000 ticks makes a guide that is stuck fail the next expectation and not
        // hang the run. The time returned is a multiple of the step.
        for (int i = 0; i < 1000 && guide()->GetState() == state; ++i)
            Idle(now + step, YPoint{89, 71});
        return now - start;
    }
    // Records the editor messages of one control.
    struct Recorder : YListener {
        std::vector<long> messages;
        void ListenToMessage(long m, void*) override { messages.push_back(m); }
    };
};

const YPoint kAttack = {89, 71};  // centre of the small attack dial

}  // namespace

TEST_F(Dials, GuideGeometry)
{
    EXPECT_EQ((YRect{83, 65, 96, 78}), guide()->GetClosedRect());
    // The small dial is 13 pixels wide. Moving each edge out by 47 gives 83 - 47 = 36 and 96 + 47
    // = 143 across, 65 - 47 = 18 and 78 + 47 = 125 down, a square of 107.
    EXPECT_EQ((YRect{36, 18, 143, 125}), guide()->GetOpenRect()) << "half growth 47 on each side";
    const YRect dead = guide()->GetDeadZone();
    EXPECT_EQ(27, dead.right - dead.left);
    EXPECT_EQ(27, dead.bottom - dead.top);
    // The test is against the circle that fits the rectangle, here with centre 5, 5 and radius 5.
    // {5, 0} is exactly 5 away and counts as inside; {9, 9} is about 5.7 away and does not, though
    // the rectangle contains it.
    EXPECT_TRUE(YHMX_GuideUpperDial::GuidePointInside(YRect{0, 0, 10, 10}, YPoint{5, 0}));
    EXPECT_FALSE(YHMX_GuideUpperDial::GuidePointInside(YRect{0, 0, 10, 10}, YPoint{9, 9}));
}

TEST_F(Dials, ClickOpensWithoutChangingThenDragAndReleaseClose)
{
    Recorder rec;
    guide()->AddListener(&rec);
    const float before = storage().GetNormalizedValue(kDD_Attack);
    // This first press only opens the guide. The value must stay the same until a new press is
    // made on the open guide, which is why the value was saved before.
    Down(kAttack);
    EXPECT_EQ(YHMX_GuideUpperDial::kOpening, guide()->GetState());
    EXPECT_TRUE(guide()->IsShow());
    EXPECT_FALSE(editor->FindText(kDD_Attack)->IsFontOn()) << "the value text gives way to the guide text";
    EXPECT_TRUE(editor->FindText(kDD_Attack, true)->IsShow());
    // Moving inside the dead zone starts nothing.
    Drag(YPoint{kAttack.h + 3, kAttack.v - 3});
    EXPECT_EQ(before, storage().GetNormalizedValue(kDD_Attack));
    Up(YPoint{kAttack.h + 3, kAttack.v - 3});
    EXPECT_EQ(YHMX_GuideUpperDial::kOpening, guide()->GetState()) << "a release while opening leaves it";
    RunUntilNot(YHMX_GuideUpperDial::kOpening, 100);
    EXPECT_EQ(YHMX_GuideUpperDial::kOpen, guide()->GetState());
    EXPECT_EQ(guide()->GetOpenRect(), RectOf(guide()));

    // The next press starts the gesture; 20 pixels up is 20 steps.
    Down(kAttack);
    Drag(YPoint{kAttack.h, kAttack.v - 20});
    // Dragging upwards raises the value, since vertical coordinates grow downwards.
    EXPECT_GT(storage().GetNormalizedValue(kDD_Attack), before);
    Up(YPoint{kAttack.h, kAttack.v - 20});
    EXPECT_EQ(YHMX_GuideUpperDial::kClosing, guide()->GetState());
    RunUntilNot(YHMX_GuideUpperDial::kClosing, 100);
    EXPECT_EQ(YHMX_GuideUpperDial::kClosed, guide()->GetState());
    EXPECT_FALSE(guide()->IsShow());
    EXPECT_TRUE(editor->FindText(kDD_Attack)->IsFontOn());
    // Only the ends of the message list are fixed: 1 when the guide's edit begins and 0 when it is
    // over.
    ASSERT_GE(rec.messages.size(), 2u);
    EXPECT_EQ(1, rec.messages.front());
    EXPECT_EQ(0, rec.messages.back());
    guide()->RemoveListener(&rec);
}

TEST_F(Dials, AnimationLastsTwoHundredMillisecondsAtEitherTickRate)
{
    // The duration must come from the clock and not from counting ticks. Time is measured in whole
    // steps, so at 30 ms the earliest end is 210, and the upper bound leaves two ticks of slack:
    // 260 at 30 ms, 400 at 100 ms.
    for (unsigned long step : {100ul, 30ul}) {
        SCOPED_TRACE(step);
        guide()->OpenGuide(YHMX_GuideUpperDial::kMouse);
        Idle(now + step, kAttack);  // the first tick starts the clock
        const unsigned long opened = RunUntilNot(YHMX_GuideUpperDial::kOpening, step);
        EXPECT_GE(opened, 200u);
        EXPECT_LE(opened, 200u + 2 * step);
        guide()->CloseGuide(false);
        // Closing has its own clock, which also starts on the first tick after the call.
        Idle(now + step, kAttack);
        const unsigned long closed = RunUntilNot(YHMX_GuideUpperDial::kClosing, step);
        EXPECT_GE(closed, 200u);
        EXPECT_LE(closed, 200u + 2 * step);
        EXPECT_EQ(guide()->GetClosedRect(), RectOf(guide()));
    }
}

TEST_F(Dials, WheelOpensThenStepsAndClosesAfterTwoSecondsAlone)
{
    const float before = storage().GetNormalizedValue(kDD_Attack);
    // The fixture's wheel sends an idle tick at this point first, so the editor knows which
    // control is under the pointer before the notch arrives.
    Wheel(kAttack, 1);
    EXPECT_EQ(before, storage().GetNormalizedValue(kDD_Attack)) << "the first notch only opens";
    RunUntilNot(YHMX_GuideUpperDial::kOpening, 100);
    Wheel(kAttack, 2);
    EXPECT_GT(storage().GetNormalizedValue(kDD_Attack), before);
    // The two seconds run from the last notch. The pointer stays on the dial for both ticks, so it
    // is the waiting that closes the guide and not the pointer leaving; 1900 ms is too early and
    // exactly 2000 ms is enough.
    const unsigned long last = now;
    Idle(last + 1900, kAttack);
    EXPECT_EQ(YHMX_GuideUpperDial::kOpen, guide()->GetState());
    Idle(last + 2000, kAttack);
    EXPECT_EQ(YHMX_GuideUpperDial::kClosing, guide()->GetState());
}

TEST_F(Dials, StepKeysOpenAndReturnEnterEscapeClose)
{
    YLinuxEventImp imp(&wrapper.view);
    YEvent e(&imp);
    // Each round must end with the guide closed again, because the next one begins by checking
    // that a closed guide ignores the left key.
    for (long key : {kQRP_KeyReturn, kQRP_KeyEnter, kQRP_KeyEscape}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(guide()->KeyDown(&e, 0, 0, kQRP_KeyLeft, now)) << "other keys leave a closed guide";
        EXPECT_TRUE(guide()->KeyDown(&e, 0, 0, kQRP_KeyUp, now));
        EXPECT_EQ(YHMX_GuideUpperDial::kOpening, guide()->GetState());
        RunUntilNot(YHMX_GuideUpperDial::kOpening, 30);
        EXPECT_TRUE(guide()->KeyDown(&e, 0, 0, key, now));
        EXPECT_EQ(YHMX_GuideUpperDial::kClosing, guide()->GetState());
        RunUntilNot(YHMX_GuideUpperDial::kClosing, 30);
    }
    // Not while a mouse button is held.
    guide()->OpenGuide(YHMX_GuideUpperDial::kKey);
    RunUntilNot(YHMX_GuideUpperDial::kOpening, 30);
    // The back-end reports this button as held, and the guide then ignores Escape. The setting can
    // stay, since each test gets a fixture of its own.
    wrapper.view.buttons = kQRP_ButtonPrimary;
    guide()->KeyDown(&e, 0, 0, kQRP_KeyEscape, now);
    EXPECT_EQ(YHMX_GuideUpperDial::kOpen, guide()->GetState());
}

TEST_F(Dials, MorphPointerGlidesASixthOfTheRestAtLeastOneFrame)
{
    YHMX_MorphDial* morph = editor->GetMorphDial();
    morph->SetValue(0.0f);
    morph->NextFrame();  // the first drawing jumps
    EXPECT_EQ(0, morph->GetLastFrame());
    morph->SetValue(1.0f);
    std::vector<long> frames;
    for (int i = 0; i < 6; ++i)
        frames.push_back(morph->NextFrame());
    // Each step covers a sixth of what is left, in whole frames. From 0 to 100 the first is 100 /
    // 6, taken as 17; 83 are left, which gives 14 and frame 31; 69 are left, which gives 12 and
    // frame 43.
    EXPECT_EQ((std::vector<long>{17, 31, 43, 53, 61, 68}), frames);
    // Close to the end a sixth is less than half a frame, for example 2 / 6, so without the
    // minimum of one frame the pointer could stop short. The loop's own limit keeps such a stop
    // from running forever.
    for (int i = 0; i < 100 && morph->GetLastFrame() != 100; ++i)
        morph->NextFrame();
    EXPECT_EQ(100, morph->GetLastFrame()) << "reaches the value: at least one frame a step";
}

TEST_F(Dials, EditPhaseEndsTwoSecondsAfterTheLastEvent)
{
    Recorder rec;
    YHMX_DriveDial* drive = editor->GetDriveDial();
    drive->AddListener(&rec);
    YLinuxEventImp imp(&wrapper.view);
    YEvent e(&imp);
    // The second notch falls in the phase the first one began: it sends no new 1 but moves the end
    // from 7000 to 5500 + 2000 = 7500. The tick at 7499 must therefore still find the dial
    // editing.
    drive->MouseWheel(&e, YPoint{200, 190}, 1, 5000);
    drive->MouseWheel(&e, YPoint{200, 190}, 1, 5500);
    EXPECT_EQ((std::vector<long>{1}), rec.messages);
    drive->Idle(&e, kQRP_Point00, 0, 0, 7499);
    EXPECT_TRUE(drive->IsEditing());
    drive->Idle(&e, kQRP_Point00, 0, 0, 7500);
    EXPECT_FALSE(drive->IsEditing());
    EXPECT_EQ((std::vector<long>{1, 0}), rec.messages);
    drive->RemoveListener(&rec);
}

TEST_F(Dials, MorphEditedMarkClearsWhenTheMorphValueMoves)
{
    YHMX_MorphDial* morph = editor->GetMorphDial();
    editor->SetEditMorphDial(true);
    EXPECT_TRUE(morph->IsEditedDisp());
    editor->SetParameter(kDD_Morph, morph->GetValue());
    EXPECT_TRUE(morph->IsEditedDisp()) << "an equal value changes nothing";
    // Choosing the far side of the middle guarantees a move of at least about 0.4 whatever value
    // the dial starts with, so the change cannot be mistaken for an equal value.
    editor->SetParameter(kDD_Morph, morph->GetValue() < 0.5f ? 0.9f : 0.1f);
    EXPECT_FALSE(morph->IsEditedDisp());
}

TEST_F(Dials, OpenGuideHitsInsideItsCircleAndClosesWhenLeft)
{
    guide()->OpenGuide(YHMX_GuideUpperDial::kWheel);
    RunUntilNot(YHMX_GuideUpperDial::kOpening, 30);
    ASSERT_EQ(YHMX_GuideUpperDial::kOpen, guide()->GetState());
    const YRect open = guide()->GetOpenRect();
    // The open guide is 107 pixels across, a radius of about 53. The corner point is about 73 from
    // the centre and so outside the circle, while the edge point at half height is about 52 away
    // and just inside.
    const YPoint corner = {open.left + 2, open.top + 2}, edge = {open.left + 1, (open.top + open.bottom) / 2};
    EXPECT_FALSE(guide()->HitTest(nullptr, corner, 0, 0, now)) << "the corner is outside the circle";
    EXPECT_TRUE(guide()->HitTest(nullptr, edge, 0, 0, now));
    EXPECT_TRUE(guide()->HitTest(nullptr, corner, kQRP_ButtonPrimary, 0, now)) << "a held button: the rectangle";

    // Hovering the guide keeps it; moving off closes it with message 0.
    Recorder rec;
    guide()->AddListener(&rec);
    Idle(now + 30, edge);
    EXPECT_EQ(YHMX_GuideUpperDial::kOpen, guide()->GetState());
    Idle(now + 30, corner);
    EXPECT_EQ(YHMX_GuideUpperDial::kClosing, guide()->GetState());
    // The message comes as soon as closing starts, not when the shrinking is over.
    EXPECT_EQ(std::vector<long>{0}, rec.messages);
    guide()->RemoveListener(&rec);

    // While a drag is under way, leaving does not close it.
    guide()->OpenGuide(YHMX_GuideUpperDial::kMouse);
    RunUntilNot(YHMX_GuideUpperDial::kOpening, 30);
    Down(kAttack);
    Drag(YPoint{300, 300});
    Idle(now + 30, YPoint{300, 300});
    // The pointer is far outside the guide here, but the drag owns it. Closing waits for the
    // release that follows.
    EXPECT_NE(YHMX_GuideUpperDial::kClosing, guide()->GetState());
    Up(YPoint{300, 300});
    EXPECT_EQ(YHMX_GuideUpperDial::kClosing, guide()->GetState()) << "a release outside closes";
}
