// Output routing lists: entries by rate and port modes, and the entry/source
// maps in both directions.
#include "RoutingTables.h"

#include "ItemTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Ostrel;

// The digital list test expects 16 entries at a low rate and 12 at a high one, so the loops need
// rates of both kinds.
const int32 kRates[] = {44100, 48000, 88200, 96000};
const int32 kModes[] = {kPortADAT, kPortSPDIF};

// Copies the texts, because comparing two vectors of char pointers would compare addresses and not
// the words.
std::vector<std::string> texts(const std::vector<const char8*>& v)
{
    return std::vector<std::string>(v.begin(), v.end());
}

// The 20 sources are 4 mixes, 8 DAW pairs, 4 pairs of port A and 4 of port B. Nothing is left out
// here, so entry and source numbers are equal, and source 20 is the first one past the end.
TEST(RoutingTables, LineOutAt44100BothADATIsIdentity)
{
    auto entries = lineOutEntries(44100, kPortADAT, kPortADAT);
    ASSERT_EQ(entries.size(), 20u);
    for (uint32 s = 0; s < 20; ++s)
        EXPECT_EQ(lineOutSourceToMenu(44100, kPortADAT, kPortADAT, s), int32(s)) << s;
    EXPECT_EQ(lineOutSourceToMenu(44100, kPortADAT, kPortADAT, 20), -1);
}

// Sources without an entry leave gaps in the numbers but not in the list, so the two drift apart.
// Here entry 10, the last of 11, stands for source 17.
TEST(RoutingTables, LineOutAt96000WithSpdifA)
{
    const std::vector<std::string> want = {" Mix 1 L/R",   " Mix 2 L/R",   " Mix 3 L/R",       " Mix 4 L/R",
                                           " DAW Out 1/2", " DAW Out 3/4", " DAW Out 5/6",     " DAW Out 7/8",
                                           " S/PDIF A In L/R", " ADAT B In 1/2", " ADAT B In 3/4"};
    EXPECT_EQ(texts(lineOutEntries(96000, kPortSPDIF, kPortADAT)), want);
    EXPECT_EQ(menuToSource(kTagLineOut0, 10, 96000, kPortSPDIF), 17);
    // DAW Out 11/12 has no entry at the high rates.
    EXPECT_EQ(lineOutSourceToMenu(96000, kPortSPDIF, kPortADAT, 9), -1);
}

// The analog inputs come last in the list at both lengths, so the last entry is checked and not a
// fixed index.
TEST(RoutingTables, DigitalListsAlwaysOfferTheAnalogInputs)
{
    for (int32 rate : kRates) {
        auto e = texts(digitalOutEntries(rate));
        EXPECT_EQ(e.back(), " Analog In 7/8") << rate;
        EXPECT_EQ(e.size(), isLowRate(rate) ? 16u : 12u) << rate;
    }
}

// Every entry a list shows maps to a source that maps back to it, and every
// source with an entry names the entry's text, at every rate and port mode.
TEST(RoutingTables, MenuAndSourceRoundTripExhaustively)
{
    for (int32 rate : kRates)
        for (int32 a : kModes)
            for (int32 b : kModes) {
                const auto line = lineOutEntries(rate, a, b);
                for (int32 i = 0; i < int32(line.size()); ++i) {
                    // Only port A's mode is passed, while the way back takes both modes. The round
                    // trip must hold for either mode of port B all the same.
                    const int32 src = menuToSource(kTagLineOut0 + 2, i, rate, a);
                    EXPECT_EQ(lineOutSourceToMenu(rate, a, b, uint32(src)), i)
                        << rate << " A" << a << " B" << b << " entry " << line[size_t(i)];
                }
                int32 shown = 0;
                // Counting up to 24 goes past source 19, the highest in use. With the round trip
                // above, equal counts mean that no source claims an entry the list does not show.
                for (uint32 s = 0; s < 24; ++s)
                    shown += lineOutSourceToMenu(rate, a, b, s) >= 0;
                EXPECT_EQ(shown, int32(line.size())) << rate << a << b;

                const auto dig = digitalOutEntries(rate);
                // One digital list serves the tags of both ports and both modes, so each tag must
                // give sources that map back through the same function.
                for (int32 tag : {int32(kTagAdatAOut0), int32(kTagSpdifAOut), int32(kTagAdatBOut0) + 3, int32(kTagSpdifBOut)})
                    for (int32 i = 0; i < int32(dig.size()); ++i) {
                        const int32 src = menuToSource(tag, i, rate, a);
                        EXPECT_EQ(digitalOutSourceToMenu(rate, src), i) << rate << " tag " << tag << " " << i;
                    }
            }
}

TEST(RoutingTables, SourceTextsFollowTheSourceNumbers)
{
    // 12 is port A's S/PDIF input in S/PDIF mode, 16 port B's.
    struct Case {
        int32 rate, a, b;
        uint32 source;
        const char* text;
    } cases[] = {
        {48000, kPortSPDIF, kPortADAT, 12, " S/PDIF A In L/R"},
        {48000, kPortSPDIF, kPortADAT, 19, " ADAT B In 7/8"},
        {48000, kPortADAT, kPortSPDIF, 16, " S/PDIF B In L/R"},
        {88200, kPortADAT, kPortADAT, 13, " ADAT A In 3/4"},
        {88200, kPortADAT, kPortADAT, 17, " ADAT B In 3/4"},
        {44100, kPortADAT, kPortADAT, 11, " DAW Out 15/16"},
    };
    for (const Case& c : cases) {
        const auto e = lineOutEntries(c.rate, c.a, c.b);
        const int32 i = lineOutSourceToMenu(c.rate, c.a, c.b, c.source);
        // Stops here on -1, which as a size_t would index far outside the list.
        ASSERT_GE(i, 0) << c.text;
        EXPECT_STREQ(e[size_t(i)], c.text);
    }
}

// The ADAT and S/PDIF tags of a port share parameters: S/PDIF A writes the same one as the first
// ADAT A pair, and port B starts at digital output 5. Tags that route nothing give -1.
TEST(RoutingTables, ListTagsWriteTheirPatchParameters)
{
    struct Case {
        int32 tag, parameter;
    } cases[] = {
        {kTagLineOut0, PatchLineOut1Output},      {kTagLineOut0 + 3, PatchLineOut4Output},
        {kTagAdatAOut0, PatchDigital1Output},     {kTagSpdifAOut, PatchDigital1Output},
        {kTagAdatAOut0 + 3, PatchDigital4Output}, {kTagAdatBOut0, PatchDigital5Output},
        {kTagSpdifBOut, PatchDigital5Output},     {kTagDigitalA, -1},
        {kTagDigitalBFs, -1},                     {4999, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(routingParameterOfTag(c.tag), c.parameter) << c.tag;
}

TEST(RoutingTables, DigitalModeAndKnobMask)
{
    EXPECT_EQ(digitalModeOf(1, 0), 2);
    EXPECT_EQ(digitalModeOf(1, 1), 3);
    EXPECT_EQ(digitalModeOf(2, 0), 0);
    // Each row of the table must encode its own index, so row 5 has to read back as 5.
    for (int32 m = 0; m < 16; ++m)
        EXPECT_EQ(knobMaskOf(k_knobControlParam[m]), m);
    const int32 five[4] = {1, 0, 1, 0};
    // The first knob is the lowest bit: 1 + 4 = 5. Read from the other end it would be 10.
    EXPECT_EQ(knobMaskOf(five), 5);
    const int32 bad[4] = {2, 0, 0, 0};
    // A value other than 0 or 1 makes the whole mask 0 and is not counted as a set bit.
    EXPECT_EQ(knobMaskOf(bad), 0);
}

} // namespace
