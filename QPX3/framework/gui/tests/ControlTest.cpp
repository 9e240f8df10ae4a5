/*
 * Checks a single control without an editor: its defaults, redraw requests, steps, text conversion
 * and link to a parameter storage. Input goes straight into the control's handlers, and a listener
 * records the values it broadcasts. A user's change is sent out to listeners, while the control's
 * own value moves when it is set or read from the storage.
 */
#include "framework/gui/YControl.h"

#include "FakeEventImp.h"
#include "TestStorage.h"
#include "framework/gui/YEvent.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Heard : YListener {
    std::vector<std::pair<long, float>> values;
    void ListenToValueChanged(long tag, float v) override { values.emplace_back(tag, v); }
};

// Counting presses shows whether DoMouseDown passed the event on or dealt with it itself.
struct Downs : YControl {
    using YControl::YControl;
    int downs = 0;
    bool MouseDown(YEvent*, const YPoint&, long, long, unsigned long) override
    {
        ++downs;
        return true;
    }
};

TEST(Control, StartsWithItsDefaults)
{
    YControl c(nullptr, YRect{0, 0, 10, 10}, 3);
    EXPECT_EQ(c.GetValue(), 0.0f);
    EXPECT_EQ(c.GetDefaultValue(), 0.0f);
    EXPECT_EQ(c.GetYLibMinValue(), 0.0f);
    EXPECT_EQ(c.GetYLibMaxValue(), 1.0f);
    EXPECT_FLOAT_EQ(c.GetResolution(), 0.01f);
    EXPECT_EQ(c.GetSmallStepValue(), 1);
    EXPECT_EQ(c.GetLargeStepValue(), 10);
    EXPECT_TRUE(c.IsSetDefault(8));
    EXPECT_TRUE(c.IsFineMode(1));
    EXPECT_EQ(c.GetTag(), 3);
    EXPECT_FLOAT_EQ(c.NormalizedToYLib(0.3f), 0.3f);
    // Three steps at the default resolution of 0.01 add 0.03.
    EXPECT_FLOAT_EQ(c.IncrementNormalizedValue(0.5f, 3, 1.0f), 0.53f);
}

TEST(Control, SameValueAsksForNoRedraw)
{
    YControl c(nullptr, YRect{0, 0, 10, 10}, 0);
    c.SetValue(0.5f);
    // SetValue(0.5f) has raised the flag, so it is cleared to make the next check show what the
    // repeated value does.
    c.WantUpdate(false);
    c.SetValue(0.5f);
    EXPECT_FALSE(c.GetUpdateFlag());
    c.SetValue(0.6f);
    EXPECT_TRUE(c.GetUpdateFlag());
    c.SetValueByTag(1, 0.9f);  // another tag: ignored
    EXPECT_FLOAT_EQ(c.GetValue(), 0.6f);
}

TEST(Control, CommandClickBroadcastsTheDefault)
{
    FakeEventImp imp;
    YEvent e(&imp);
    Downs c(nullptr, YRect{0, 0, 10, 10}, 4);
    Heard h;
    c.AddListener(&h);
    c.SetDefaultValue(0.25f);
    // False here means the press starts no drag: the default is broadcast and MouseDown is not
    // reached. With the default click turned off, the same press does reach MouseDown.
    EXPECT_FALSE(c.DoMouseDown(&e, YPoint{5, 5}, 1, kQRP_ModCommand, 0));
    ASSERT_EQ(h.values.size(), 1u);
    EXPECT_EQ(h.values[0], (std::pair<long, float>{4, 0.25f}));
    EXPECT_FLOAT_EQ(c.GetValue(), 0.0f);  // only the editor's answer changes it
    EXPECT_EQ(c.downs, 0);

    c.UseSetDefault(false);
    EXPECT_TRUE(c.DoMouseDown(&e, YPoint{5, 5}, 1, kQRP_ModCommand, 1000));
    EXPECT_EQ(c.downs, 1);
    EXPECT_EQ(h.values.size(), 1u);
    EXPECT_FALSE(c.IsFineMode(0));
    c.UseFineMode(false);
    EXPECT_FALSE(c.IsFineMode(kQRP_ModShift));
}

TEST(Control, KeyAndWheelStepsAreLimited)
{
    struct Case {
        const char* what;
        float value;
        long key;  // 0: a wheel step of +1
        bool answer;
        bool sends;
        float sent;
    };
    // A page step is 10 times 0.01, so page up from 0.95 would give 1.05 and is cut to 1.0. At a
    // limit nothing is sent, but the answers differ: a key is still claimed, while the wheel step
    // is refused.
    const Case kCases[] = {
        {"page up near the top", 0.95f, kQRP_KeyPageUp, true, true, 1.0f},
        {"page up at the top", 1.0f, kQRP_KeyPageUp, true, false, 0.0f},
        {"page down", 0.5f, kQRP_KeyPageDown, true, true, 0.4f},
        {"arrow up", 0.5f, kQRP_KeyUp, true, true, 0.51f},
        {"arrow down at 0", 0.0f, kQRP_KeyDown, true, false, 0.0f},
        {"another key", 0.5f, kQRP_KeyLeft, false, false, 0.0f},
        {"wheel at the top", 1.0f, 0, false, false, 0.0f},
        {"wheel", 0.5f, 0, true, true, 0.51f},
    };
    for (const Case& k : kCases) {
        YControl c(nullptr, YRect{0, 0, 10, 10}, 2);
        Heard h;
        c.AddListener(&h);
        c.SetValue(k.value);
        const bool answer = k.key ? c.KeyDown(nullptr, 0, 0, k.key, 0) : c.MouseWheel(nullptr, kQRP_Point00, 1, 0);
        EXPECT_EQ(answer, k.answer) << k.what;
        // This has to be an ASSERT, because the first element is read next.
        ASSERT_EQ(h.values.size(), k.sends ? 1u : 0u) << k.what;
        if (k.sends) {
            EXPECT_NEAR(h.values[0].second, k.sent, 1e-6) << k.what;
        }
    }
}

TEST(Control, TextConversionHonoursTheLength)
{
    YControl c(nullptr, YRect{0, 0, 10, 10}, 0);
    // The conversion writes ten bytes with its terminator, more than the caller's six, so its
    // output cannot go directly into that buffer. The length 4 counts characters without the
    // terminator, which lands at index 4 and leaves index 5 untouched.
    c.SetTextConvProc([](float, char* text) { std::strcpy(text, "123456789"); });
    char buffer[6];
    std::memset(buffer, 'x', sizeof buffer);
    c.YLibToDisplay(0.5f, buffer, 4);
    EXPECT_STREQ(buffer, "1234");
    EXPECT_EQ(buffer[5], 'x');
}

TEST(Control, TakesItsParameterFromTheStorage)
{
    TestStorage storage(6);
    storage.SetNormalizedValue(3, 0.7f);
    storage.SetNormalizedDefaultValue(3, 0.2f);
    storage.SetResolution(3, 0.1f);
    YControl c(nullptr, YRect{0, 0, 10, 10}, 3);
    c.SetParameterStorage(&storage);
    EXPECT_FLOAT_EQ(c.GetValue(), 0.7f);
    EXPECT_FLOAT_EQ(c.GetDefaultValue(), 0.2f);
    EXPECT_FLOAT_EQ(c.GetResolution(), 0.1f);

    storage.SetNormalizedValue(3, 0.4f);
    // The control copies its value, so a change in the storage stays unseen until an update names
    // its own tag 3, or -1 for every parameter.
    c.UpdateParameterInfo(5);  // another parameter
    EXPECT_FLOAT_EQ(c.GetValue(), 0.7f);
    c.UpdateParameterInfo(-1);
    EXPECT_FLOAT_EQ(c.GetValue(), 0.4f);
    // Steps now go through the storage's resolution.
    EXPECT_NEAR(c.IncrementNormalizedValue(0.4f, 1, 1.0f), 0.5f, 1e-6);

    // Tag 9 lies beyond the storage's six parameters, so the control keeps its own value.
    YControl outside(nullptr, YRect{0, 0, 10, 10}, 9);
    outside.SetParameterStorage(&storage);
    EXPECT_FLOAT_EQ(outside.GetValue(), 0.0f);
}

} // namespace
