// The reverb time the user reads against the one heard: every type and
// Reverb Time row at 44.1, 48, 96 and 192 kHz, T20 and T30 from the
// Schroeder decay of the impulse response (neutral filters and ratios, the
// type's reference Room Size). Minutes of audio per case: the cases run
// under a label of their own.
#include "tools/AurelMeasure.h"

#include "Source/DMO/UpRevTbl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

const char* const kNames[3] = {"Hall", "Room", "Plate"};

struct Grid {
    int type;
    uint32_t fs;
};

void PrintTo(const Grid& g, std::ostream* os)
{
    *os << kNames[g.type] << " at " << g.fs << " Hz";
}

class ReverbTimeGrid : public ::testing::TestWithParam<Grid> {};

} // namespace

TEST_P(ReverbTimeGrid, T20AndT30FollowTheTimeShown)
{
    const Grid g = GetParam();
    double lastMean = 0;
    for (int row = 0; row < kRevTimeRows; ++row) {
        const double shown = ReverbTimeTable[row];
        const auto ir = AurelImpulseResponse(AurelNeutralSetting(g.type, row), g.fs, AurelResponseSeconds(shown));
        const double t20 = AurelSchroederRT(ir, g.fs, -25.0), t30 = AurelSchroederRT(ir, g.fs, -35.0);
        SCOPED_TRACE(testing::Message() << "row " << row << " shows " << shown << " s: T20 " << t20 << " s, T30 "
                                        << t30 << " s");
        // Both within 5 %: the decay is straight from -5 to -35 dB.
        EXPECT_NEAR(shown, t20, 0.05 * shown);
        EXPECT_NEAR(shown, t30, 0.05 * shown);
        const double mean = 0.5 * (t20 + t30);
        EXPECT_GT(mean, 0.97 * lastMean) << "never clearly shorter than the row below";
        lastMean = std::max(lastMean, mean);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryTypeAndRate, ReverbTimeGrid,
                         ::testing::Values(Grid{0, 44100}, Grid{0, 48000}, Grid{0, 96000}, Grid{0, 192000},
                                           Grid{1, 44100}, Grid{1, 48000}, Grid{1, 96000}, Grid{1, 192000},
                                           Grid{2, 44100}, Grid{2, 48000}, Grid{2, 96000}, Grid{2, 192000}),
                         [](const testing::TestParamInfo<Grid>& i) {
                             return std::string(kNames[i.param.type]) + "_" + std::to_string(i.param.fs);
                         });
