// Value texts, the knee switch, the about picture, meters and buttons.
#include "CSEditorFixture.h"

#include <algorithm>
#include <functional>
#include <string>

namespace {

// Checks the strip's single controls by calling their event handlers directly, with a listener
// that records the messages and values they send. Some tests use the controls of the opened
// editor, where the editor listens too and passes values on to the storage; others build a bare
// control with null parent and pictures to test its geometry or tables alone. The recorder is
// attached by raw pointer, so each test that adds one removes it before it goes out of scope.
struct Recorder : YListener {
    std::vector<long> messages;
    std::vector<std::pair<long, float>> values;
    void ListenToMessage(long m, void*) override { messages.push_back(m); }
    void ListenToValueChanged(long tag, float v) override { values.push_back({tag, v}); }
};

class Controls : public CSEditorTest {
protected:
    // The returned pointer belongs to the fixture and lasts until the next call, which replaces
    // both objects. Take a new event for each handler call and don't keep an old one.
    YEvent* Event()
    {
        imp = std::make_unique<YLinuxEventImp>(&wrapper.view);
        event = std::make_unique<YEvent>(imp.get());
        return event.get();
    }
    std::unique_ptr<YLinuxEventImp> imp;
    // Declared after the back-end it points to, so it is destroyed before it.
    std::unique_ptr<YEvent> event;
};

}  // namespace

TEST_F(Controls, FontTextEditReportsBeginContinueEnd)
{
    YHMX_FontTextEdit* text = editor->FindText(kDD_Attack);
    Recorder rec;
    text->AddListener(&rec);
    const YPoint p = {115, 70};
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<long> expected;
    };
    // The rows share one control and must run in this order. The first wheel notch begins an edit
    // (2), so the second notch and the step key continue it (3), and releasing the step key ends
    // it (4). The unrelated key-up that follows finds nothing to end and sends nothing.
    const Step steps[] = {
        {"press", [&] { text->MouseDown(Event(), p, kQRP_ButtonPrimary, 0, 10); }, {2}},
        {"drag", [&] { text->MouseDragged(Event(), YPoint{p.h, p.v - 2}, kQRP_ButtonPrimary, 0, 20); }, {3}},
        {"release", [&] { text->MouseUp(Event(), p, 0, 0, 30); }, {4}},
        {"wheel", [&] { text->MouseWheel(Event(), p, 1, 40); }, {2}},
        {"wheel again", [&] { text->MouseWheel(Event(), p, 1, 50); }, {3}},
        {"step key", [&] { text->KeyDown(Event(), 0, 0, kQRP_KeyUp, 60); }, {3}},
        {"key up", [&] { text->KeyUp(Event(), 0, 0, kQRP_KeyUp, 70); }, {4}},
        {"other key up", [&] { text->KeyUp(Event(), 0, 0, kQRP_KeyLeft, 80); }, {}},
        {"secondary press", [&] { text->MouseDown(Event(), p, kQRP_ButtonSecondary, 0, 90); }, {}},
    };
    for (const Step& s : steps) {
        rec.messages.clear();
        s.act();
        EXPECT_EQ(s.expected, rec.messages) << s.what;
    }
    // 90 is the time of the secondary press, the last row, which sent no message but still left
    // its time.
    EXPECT_EQ(90u, text->GetEventTime()) << "every press stamps the time";
    text->RemoveListener(&rec);
}

TEST_F(Controls, TextEditingHighlightsItsParameter)
{
    YHMX_FontTextEdit* text = editor->FindText(kDD_MidGain);
    // The press goes to the text alone, so the dial can light up only if the editor passes the
    // highlight on to the other controls of the same parameter.
    text->MouseDown(Event(), YPoint{410, 192}, kQRP_ButtonPrimary, 0, 10);
    EXPECT_TRUE(editor->FindDial(kDD_MidGain)->IsHighLight());
    EXPECT_TRUE(text->IsHighLight());
    text->MouseUp(Event(), YPoint{410, 192}, 0, 0, 20);
    EXPECT_FALSE(editor->FindDial(kDD_MidGain)->IsHighLight());
}

TEST_F(Controls, KneeSwitchReadsOnlyItsAreasAndTheFirstWins)
{
    const YRect areas[] = {{29, 136, 67, 149}, {66, 136, 110, 149}, {109, 136, 146, 149}};
    // Four areas offered for three positions: the fourth is never read.
    const YRect four[] = {areas[0], areas[1], areas[2], {0, 0, 560, 315}};
    // The fourth area covers the whole editor, so a switch that read it would answer 3 for {300,
    // 300} and not the current position 0.
    YHMX_KneeSwitch knee(nullptr, YRect{29, 136, 146, 149}, kDD_Knee, nullptr, nullptr, 3, 13, four, 4);
    // Three positions lie 1 / (3 - 1) = 0.5 apart in the normalised value: 0, 0.5 and 1.
    knee.SetResolution(0.5f);
    struct Case {
        YPoint point;
        long item;
        const char* why;
    } cases[] = {
        {{29, 140}, 0, "left edge"},     {{66, 140}, 0, "overlap: the lower index"},
        {{67, 140}, 1, "middle"},        {{109, 140}, 1, "overlap again"},
        {{145, 148}, 2, "last pixel"},   {{146, 140}, 0, "outside: current position"},
        {{300, 300}, 0, "far outside"},
    };
    // Right edges are exclusive and neighbouring areas share one column. 66 lies in both 29..66
    // and 66..109, so the lower index wins; 67 lies in the second alone; 145 is the last column of
    // the third, and 146 is already outside.
    for (const Case& c : cases)
        EXPECT_EQ(c.item, knee.PointToItemizedValue(c.point)) << c.why;
    YHMX_KneeSwitch none(nullptr, YRect{29, 136, 146, 149}, kDD_Knee, nullptr, nullptr, 3, 13, nullptr, 0);
    EXPECT_EQ(0, none.PointToItemizedValue(YPoint{30, 140})) << "no areas: the current position";
}

TEST_F(Controls, KneeSwitchPressChoosesOnceAndKeysClamp)
{
    YHMX_KneeSwitch* knee = editor->GetKneeSwitch();
    Recorder rec;
    knee->AddListener(&rec);
    // Starting from position 0 makes the press at 120, which falls in the third area, a real
    // change that is sent once.
    knee->SetItemizedValue(0);
    EXPECT_TRUE(knee->MouseDown(Event(), YPoint{120, 140}, kQRP_ButtonPrimary, 0, 1));
    ASSERT_EQ(1u, rec.values.size());
    // Puts the switch at its last position. The point of the following drag lies in the middle
    // area, so a switch that still followed the mouse would send a second value there.
    knee->SetItemizedValue(2);
    EXPECT_TRUE(knee->MouseDragged(Event(), YPoint{80, 140}, kQRP_ButtonPrimary, 0, 2));
    EXPECT_EQ(1u, rec.values.size()) << "dragging after the press changes nothing";
    knee->MouseUp(Event(), YPoint{80, 140}, 0, 0, 3);
    EXPECT_TRUE(knee->KeyDown(Event(), 0, 0, kQRP_KeyUp, 4));
    EXPECT_EQ(1u, rec.values.size()) << "at the last position Up broadcasts nothing";
    EXPECT_TRUE(knee->KeyDown(Event(), 0, 0, kQRP_KeyPageDown, 5));
    ASSERT_EQ(2u, rec.values.size());
    // Page Down goes from the last position straight to the first: the value is 0, not the 0.5 of
    // a single step.
    EXPECT_EQ(0.0f, rec.values.back().second);
    knee->RemoveListener(&rec);
}

TEST_F(Controls, AboutPictureCopiesTextsWithinTheirBounds)
{
    HMX_AboutPicture about(nullptr, YRect{0, 0, 560, 315}, kCS_Tag_About, nullptr);
    const std::string longText(1000, 'x');
    about.SetString(longText.c_str());
    about.SetCopyrightString(longText.c_str());
    // A text of 1000 characters is cut to 255 and still ends in a null; without the terminator,
    // building the string here would read past the buffer.
    EXPECT_EQ(255u, std::string(about.GetString()).size());
    EXPECT_EQ(255u, std::string(about.GetCopyrightString()).size());
    // A null pointer counts as an empty text and replaces the long one set before.
    about.SetString(nullptr);
    EXPECT_STREQ("", about.GetString());
    auto* shown = dynamic_cast<HMX_AboutPicture*>(editor->FindControl(kCS_Tag_About, true));
    ASSERT_NE(nullptr, shown);
    EXPECT_STREQ("Channel Strip Ver 1.0.1", shown->GetString());
}

TEST_F(Controls, MeterFramesFollowTheSegmentTables)
{
    YHMX_AnimVuMeter level(nullptr, YRect{504, 59, 509, 131}, 1, nullptr, 35, 72, YPoint{5, 0});
    YHMX_AnimVuMeter gr(nullptr, YRect{244, 59, 249, 130}, 0, nullptr, 37, 71, YPoint{5, 0});
    YHMX_AnimVuMeter plain(nullptr, YRect{0, 0, 5, 10}, 5, nullptr, 10, 10, YPoint{5, 0});
    level.SetValue(0.0f);
    gr.SetValue(0.0f);
    // The two tables run in opposite directions. The level meter climbs from frame 0 to frame 34,
    // the last of its 35, while the gain-reduction meter starts high and comes down to 0 at full
    // reading.
    EXPECT_EQ(0, level.GetDrawIndex());
    EXPECT_GT(gr.GetDrawIndex(), 0) << "no reduction: the gain-reduction frame is high";
    level.SetValue(1.0f);
    gr.SetValue(1.0f);
    EXPECT_EQ(34, level.GetDrawIndex()) << "every level entry reached";
    EXPECT_EQ(0, gr.GetDrawIndex()) << "every gain-reduction entry reached";
    // Starting below the lowest frame lets the first reading pass. Equal neighbours are accepted
    // because 21 readings need not each reach a new table entry.
    long previous = -1;
    for (int i = 0; i <= 20; ++i) {
        level.SetValue(i / 20.0f);
        EXPECT_GE(level.GetDrawIndex(), previous) << "rises with the reading";
        previous = level.GetDrawIndex();
    }
    plain.SetValue(0.55f);
    // This meter follows the reading in proportion: 0.55 of ten frames lands on frame 5.
    EXPECT_EQ(5, plain.GetDrawIndex());
}

TEST_F(Controls, OnOffButtonReactsOnlyInsideItsClickArea)
{
    auto* button = dynamic_cast<YHMX_AnimOnOffButton*>(editor->FindControl(kDD_CompBypass));
    ASSERT_NE(nullptr, button);
    Recorder rec;
    button->AddListener(&rec);
    // {8, 268} lies inside the button's picture, {5, 265, 76, 302}, so the refusal shows that the
    // click area is smaller than the picture.
    EXPECT_FALSE(button->MouseDown(Event(), YPoint{8, 268}, kQRP_ButtonPrimary, 0, 1)) << "picture, not area";
    EXPECT_TRUE(button->MouseDown(Event(), YPoint{20, 280}, kQRP_ButtonPrimary, 0, 2));
    ASSERT_EQ(1u, rec.values.size());
    EXPECT_EQ(1.0f, rec.values[0].second);
    button->SetValue(1.0f);
    // The wheel sets a direction and does not toggle: up means on, down means off. Turning up
    // while already on is still taken as handled but sends no value.
    EXPECT_TRUE(button->MouseWheel(Event(), YPoint{20, 280}, 1, 3));
    EXPECT_EQ(1u, rec.values.size()) << "already on";
    EXPECT_TRUE(button->MouseWheel(Event(), YPoint{20, 280}, -1, 4));
    EXPECT_EQ(0.0f, rec.values.back().second);
    EXPECT_FALSE(button->MouseWheel(Event(), YPoint{8, 268}, 1, 5));
    button->RemoveListener(&rec);
}

TEST_F(Controls, TypedTextSetsTheValueThroughTheStorage)
{
    YHMX_FontTextEdit* text = editor->FindText(kDD_Attack);
    auto* field = dynamic_cast<CSTextField*>(text->GetTextEditImp());
    ASSERT_NE(nullptr, field);
    // No parameter memory is bound: the storage falls back to reading the
    // parameter's own units (the memory's parsing is in the end-to-end test).
    Set(kDD_Attack, 0.5f);
    // The value is read back and not assumed to be 0.5, so the later comparison is with what the
    // storage really holds.
    const float halfValue = storage().GetNormalizedValue(kDD_Attack);
    // Adding 0.5 before the cut to a whole number rounds to the nearest unit, which gives a text
    // the parameter can read.
    const std::string half = std::to_string(long(storage().NormalizedToYLib(kDD_Attack, halfValue) + 0.5f));
    // Moving away from the half value first makes sure that a commit that did nothing would be
    // noticed.
    Set(kDD_Attack, 0.0f);
    Recorder rec;
    text->AddListener(&rec);

    // A double-click opens the field with the shown text (message 2).
    const YPoint p = {120, 70};
    // The fixture stamps presses with this clock, so the two presses are at 2000 and 2100, well
    // within the double-click time.
    now = 2000;
    Down(p);
    Up(p);
    now += 100;
    Down(p);
    ASSERT_TRUE(field->open) << "the second click within 500 ms opens the field";
    EXPECT_TRUE(text->IsEdit());
    EXPECT_NE(rec.messages.end(), std::find(rec.messages.begin(), rec.messages.end(), 2L));
    EXPECT_FALSE(Wheel(p, 1)) << "the wheel is not taken while the field is open";

    // The user types the value; Return commits.
    rec.messages.clear();
    // The test field hands out the typed text only once it is closed, and the shown text while
    // open. The commit therefore has to drop the field's focus before it reads the text.
    field->typed = half;
    text->DoLooseFocus(true);
    EXPECT_EQ(std::vector<long>{4}, rec.messages);
    EXPECT_FLOAT_EQ(halfValue, storage().GetNormalizedValue(kDD_Attack)) << half;

    // Text the parameter cannot read changes nothing; losing the focus
    // still ends the editing.
    struct Case {
        const char* typed;
        bool commit;
    } refused[] = {{"abc", true}, {"", true}, {"1", false}};
    // The third row differs from the others: "1" could be read as a number, but the focus is lost
    // without a commit, so it must be dropped too.
    for (const Case& c : refused) {
        rec.messages.clear();
        rec.values.clear();
        // Passing the double-click flag directly opens the field without going through the click
        // timing again. This must succeed in each round, which also shows that the round before
        // closed the field properly.
        ASSERT_TRUE(text->TakeFocus(nullptr, p, kQRP_ButtonPrimary | kQRP_ButtonDoubleClick, 0, now)) << c.typed;
        field->typed = c.typed;
        text->LooseFocus(c.commit);
        EXPECT_TRUE(rec.values.empty()) << c.typed;
        EXPECT_EQ((std::vector<long>{2, 4}), rec.messages) << c.typed;
        EXPECT_FLOAT_EQ(halfValue, storage().GetNormalizedValue(kDD_Attack)) << c.typed;
    }
    EXPECT_FALSE(text->TakeFocus(nullptr, p, kQRP_ButtonPrimary, 0, now)) << "a single click opens nothing";
    EXPECT_FALSE(editor->FindText(kDD_Attack, true)->TakeFocus(nullptr, p, 9, 0, now)) << "display-only text";
    text->RemoveListener(&rec);
}

TEST_F(Controls, AnalyzerWithoutStorageRefuses)
{
    YM7QTextAnalyzer analyzer(kDD_Attack, nullptr);
    char text[] = "10";
    // "10" is a readable number, so the refusal and the 0 from Convert come from the null storage
    // and not from the text.
    EXPECT_FALSE(analyzer.Analysis(text));
    EXPECT_EQ(0.0f, analyzer.Convert(text));
}
