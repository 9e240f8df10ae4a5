// The sound, measured on impulse responses: the decay follows the reverb
// time the parameter shows, the output stays bounded for any input and
// the tail never goes denormal.
#include "ReverbConv.h"
#include "tools/AurelMeasure.h"

#include "Source/DMO/EmuSReverb.h"
#include "Source/DMO/FxSReverb.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Indexed by type number; the strings also end up in the generated test names, where gtest accepts
// only letters, digits and underscores.
const char* kNames[3] = {"hall", "room", "plate"};

// The type's first program's Room Size (Large Hall 29, Warm Room 15,
// Plate1 18): the time shown scales from the reference size.
const uint16_t kProgramRoomSize[3] = {29, 15, 18};

// The parameter is the type number, used as the index into kNames and kProgramRoomSize.
class Decay : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(Decay, MeasuredRt60RisesWithTheParameterAndMatchesItsText)
{
    const int type = GetParam();
    // Rows from 0.5 s (hall: a large space never rings shorter) to 30 s.
    const std::vector<int> rows =
        type == 0 ? std::vector<int>{2, 12, 27, 47, 57, 62, 69} : std::vector<int>{0, 7, 17, 32, 47, 57, 62, 69};
    // Starts at zero, so the first row must already measure a decay above zero; after that each
    // row has to beat the one before it.
    double last = 0;
    for (int row : rows) {
        AurelSetting s = AurelNeutralSetting(type, row);
        // Set before the shown time is worked out, because GetActualReverbTime takes the Room Size
        // as well as the row. The same setting is then rendered, so both sides of the comparison
        // use one size.
        s.values[3] = kProgramRoomSize[type];
        const double shown = GetActualReverbTime(int16_t(type), int16_t(s.values[3]), int16_t(row));
        const uint32_t fs = 44100;
        const double rt = AurelSchroederRT60(AurelImpulseResponse(s, fs, AurelResponseSeconds(shown)), fs);
        SCOPED_TRACE(testing::Message() << kNames[type] << " row " << row << " shows " << shown << " s, measured " << rt);
        EXPECT_GT(rt, last) << "rises with the parameter";
        // A quarter either way: a shown time of 2 s accepts 1.5 to 2.5 s.
        EXPECT_NEAR(shown, rt, 0.25 * shown);
        last = rt;
    }
}

TEST_P(Decay, OtherRatesKeepTheTime)
{
    const int type = GetParam();
    // The Room Size stays as the neutral setting gives it here, so the shown time is read straight
    // from the table and not through GetActualReverbTime.
    for (uint32_t fs : {48000u, 96000u, 176400u, 192000u}) {
        const int row = 27; // 3 s
        AurelSetting s = AurelNeutralSetting(type, row);
        const double shown = ReverbTimeTable[row];
        const double rt = AurelSchroederRT60(AurelImpulseResponse(s, fs, AurelResponseSeconds(shown)), fs);
        EXPECT_NEAR(shown, rt, 0.25 * shown) << kNames[type] << " at " << fs;
    }
}

INSTANTIATE_TEST_SUITE_P(Types, Decay, ::testing::Values(0, 1, 2),
                         [](const testing::TestParamInfo<int>& i) { return std::string(kNames[i.param]); });

namespace {

struct Stress {
    int type;
    uint32_t fs;
};

class FullScaleNoise : public ::testing::TestWithParam<Stress> {};

} // namespace

// The longest time and the strongest low-frequency boost inside the loops.
TEST_P(FullScaleNoise, SixtySecondsStayFiniteAndBounded)
{
    const Stress p = GetParam();
    auto machine = std::make_unique<CEmuSReverb>();
    // The calculator is given a raw pointer to the machine, so the machine is declared first and
    // destroyed last.
    CFxSReverb calc(machine.get(), int16_t(p.type));
    calc.SetSampleRate(p.fs);
    const uint16_t v[11] = {69, 0, 63, 31, 10, 0, 60, 10, 14, 59, 127};
    for (uint8_t i = 0; i < 11; ++i)
        calc.up_SetUsrParam(i, v[i]);
    calc.up_SetType(0);
    calc.up_SyncType();

    const long block = 4096;
    // Samples are interleaved in pairs: the buffers hold two per frame, while ProcessFx is given
    // the count of frames.
    std::vector<double> in(2 * block), out(2 * block);
    uint32_t seed = 12345;
    double peak = 0;
    bool finite = true;
    // Whole blocks only, so the run rounds up: at 44100 Hz a minute is 2646000 frames, which takes
    // 646 blocks or 2646016 frames.
    for (long done = 0; done < long(p.fs) * 60; done += block) {
        for (double& x : in) {
            // Unsigned arithmetic wraps by definition, and the fixed seed gives the same noise on
            // every run.
            seed = seed * 1664525u + 1013904223u;
            // Reading the 32 bits as signed and dividing by 2 to the 31st gives values from -1 up
            // to just below 1.
            x = double(int32_t(seed)) / 2147483648.0;
        }
        machine->ProcessFx(in.data(), out.data(), block);
        for (double y : out) {
            // Kept apart from the peak, because std::max(peak, NaN) returns peak and a NaN would
            // go unnoticed there. Once false the flag stays false.
            finite = finite && std::isfinite(y);
            peak = std::max(peak, std::fabs(y));
        }
    }
    EXPECT_TRUE(finite);
    // 64 is about 36 dB above full scale, a bound on growth and not a limit on normal level.
    EXPECT_LT(peak, 64.0) << "stable: the loops never gain";
    RecordProperty("peak", std::to_string(peak));
}

INSTANTIATE_TEST_SUITE_P(TypesAndRates, FullScaleNoise,
                         ::testing::Values(Stress{0, 44100}, Stress{0, 48000}, Stress{0, 88200}, Stress{0, 96000},
                                           Stress{1, 44100}, Stress{1, 48000}, Stress{1, 88200}, Stress{1, 96000},
                                           Stress{2, 44100}, Stress{2, 48000}, Stress{2, 88200}, Stress{2, 96000}),
                         [](const testing::TestParamInfo<Stress>& i) {
                             return std::string(kNames[i.param.type]) + "_" + std::to_string(i.param.fs);
                         });

TEST(ReverbTail, NeverDenormal)
{
    for (int type = 0; type < 3; ++type) {
        SCOPED_TRACE(kNames[type]);
        auto machine = std::make_unique<CEmuSReverb>();
        CFxSReverb calc(machine.get(), int16_t(type));
        calc.SetSampleRate(44100);
        AurelSetting s = AurelNeutralSetting(type, 7); // 1 s
        for (uint8_t i = 0; i < 11; ++i)
            calc.up_SetUsrParam(i, s.values[i]);
        // 4410 frames are a tenth of a second at 44100 Hz, so the 600 blocks below make the 60 s.
        std::vector<double> in(2 * 4410, 0.0), out(2 * 4410);
        in[0] = in[1] = 1.0;
        long subnormal = 0;
        // 60 s: the signal falls more than 3000 dB, to the noise floor.
        for (int b = 0; b < 600; ++b) {
            machine->ProcessFx(in.data(), out.data(), 4410);
            // The impulse belongs to the first block alone; left in place it would start a new
            // tail every block.
            in[0] = in[1] = 0.0;
            for (double y : out)
                subnormal += std::fpclassify(y) == FP_SUBNORMAL;
            // State words are sampled once per block, after processing, so a subnormal held inside
            // the loops counts even when the output itself looks normal.
            for (int k = 0; k < 24; ++k)
                subnormal += std::fpclassify(machine->GetStateWord(k)) == FP_SUBNORMAL;
        }
        EXPECT_EQ(0, subnormal);
        // Frame 4409 is the last one and its first channel sits at index 2 * 4409. An output of
        // exact zero would pass the count above, since zero is not classed as subnormal; this line
        // rules that out.
        EXPECT_GT(std::fabs(out[2 * 4409]), 1e-30) << "the noise floor stays in the normal range";
    }
}
