// Values typed as an editor shows them: the number, a k for thousands, the
// unit; and the nearest step of a parameter, rising or falling.
#include "ShownValue.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace audiofile;

TEST(ShownValue, NumbersWithThousandsAndUnits)
{
    const struct {
        const char* text;
        bool ok;
        double value;
        const char* unit;
    } cases[] = {
        {"12.49", true, 12.49, ""},
        {" 2.00k ", true, 2000, ""},
        {"80Hz", true, 80, "Hz"},
        {"-3.5 dB", true, -3.5, "dB"},
        {"1.5kHz", true, 1500, "Hz"},
        {"", false, 0, ""},
        {"Hz", false, 0, ""},
        {"inf", false, 0, ""},  // not finite: the tools handle inf themselves
        {"nan", false, 0, ""},
    };
    for (const auto& c : cases) {
        double value = 0;
        std::string unit;
        EXPECT_EQ(c.ok, parseShownNumber(c.text, value, unit)) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(c.value, value) << c.text;
            EXPECT_EQ(c.unit, unit) << c.text;
        }
    }
}

TEST(ShownValue, NearestStepTakesHalfAStepBeyondEachEnd)
{
    const auto rising = [](long n) { return 10.0 * double(n); };   // 0, 10, .. 100
    const auto falling = [](long n) { return 5.0 - double(n); };   // 5, 4, .. -5
    const struct {
        bool rise;
        double value;
        bool ok;
        long step;
    } cases[] = {
        {true, 0, true, 0},     {true, 14.9, true, 1}, {true, 15, true, 1},  // the lower on a tie
        {true, 15.1, true, 2},  {true, -5, true, 0},   {true, -5.1, false, 0},
        {true, 105, true, 10},  {true, 105.1, false, 0},
        {false, 5.4, true, 0},  {false, 0.6, true, 4}, {false, -5.5, true, 10},
        {false, -5.6, false, 0}, {false, 5.6, false, 0},
    };
    for (const auto& c : cases) {
        long step = -1;
        const bool ok = c.rise ? nearestStep(rising, 0, 10, c.value, step) : nearestStep(falling, 0, 10, c.value, step);
        EXPECT_EQ(c.ok, ok) << c.value;
        if (c.ok) {
            EXPECT_EQ(c.step, step) << c.value;
        }
    }
}
