/*
 * Builds the source lists that the output menus offer and converts between device source numbers
 * and positions in those lists. Source numbers are fixed: 0 to 3 are mixes, 4 to 11 DAW outputs,
 * and inputs start at 12. List positions shift, because high rates and S/PDIF ports drop entries.
 * The list builders and the converters each spell out the same order on their own, so a change to
 * one has to be carried into the others. The remaining functions map tags to patch parameters and
 * flag sets to row numbers.
 */
#include "RoutingTables.h"

#include "ItemTable.h"

namespace Ostrel {

const char8* const k_mixOutNames[5] = {" Mix 1 L/R", " Mix 2 L/R", " Mix 3 L/R", " Mix 4 L/R", nullptr};
const char8* const k_dawOutNames1[5] = {" DAW Out 1/2", " DAW Out 3/4", " DAW Out 5/6", " DAW Out 7/8", nullptr};
// Separate from the first four because lists leave these out unless isLowRate holds.
const char8* const k_dawOutNames2[5] = {" DAW Out 9/10", " DAW Out 11/12", " DAW Out 13/14", " DAW Out 15/16",
                                        nullptr};
const char8* const k_adatANames1[3] = {" ADAT A In 1/2", " ADAT A In 3/4", nullptr};
const char8* const k_adatANames2[3] = {" ADAT A In 5/6", " ADAT A In 7/8", nullptr};
const char8* const k_adatBNames1[3] = {" ADAT B In 1/2", " ADAT B In 3/4", nullptr};
const char8* const k_adatBNames2[3] = {" ADAT B In 5/6", " ADAT B In 7/8", nullptr};
const char8* const k_spdifAName[2] = {" S/PDIF A In L/R", nullptr};
const char8* const k_spdifBName[2] = {" S/PDIF B In L/R", nullptr};
const char8* const k_analogName[5] = {" Analog In 1/2", " Analog In 3/4", " Analog In 5/6", " Analog In 7/8",
                                      nullptr};
const char8* const k_inValidSrc = " ---";
const char8* const k_hpfListItems[6] = {" 40Hz", " 60Hz", " 80Hz", " 100Hz", " 120Hz", nullptr};
const char8* const k_reverbTypes[4] = {"Hall", "Room", "Plate", nullptr};
const char8* const k_masterLevelItemNames[5] = {" LINE OUT 1/2", " LINE OUT 3/4", " LINE OUT 5/6",
                                                " LINE OUT 7/8", nullptr};
// The row number is port A mode times 2 plus port B mode, so {1, 0} is row 2.
const int32 k_digitalModeList[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
const int32 k_knobControlParam[16][4] = {
    {0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {1, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 1, 0}, {0, 1, 1, 0}, {1, 1, 1, 0},
    {0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}, {0, 0, 1, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 1, 1},
};

bool isLowRate(int32 rate)
{
    return rate == 44100 || rate == 48000;
}

// Stops at the nullptr that closes the table, so a table without one would be read past its end.
// Only pointers are stored; they stay valid because the texts are string literals.
static void append(std::vector<const char8*>& out, const char8* const* table)
{
    for (; *table; ++table)
        out.push_back(*table);
}

// The order of the append calls fixes the indices that lineOutSourceToMenu and menuToSource
// calculate. With both ports on ADAT the list has 20 entries at 48000 and 12 at 96000.
std::vector<const char8*> lineOutEntries(int32 rate, int32 modeA, int32 modeB)
{
    const bool low = isLowRate(rate);
    std::vector<const char8*> out;
    append(out, k_mixOutNames);
    append(out, k_dawOutNames1);
    if (low)
        append(out, k_dawOutNames2);
    if (modeA == kPortADAT) {
        append(out, k_adatANames1);
        if (low)
            append(out, k_adatANames2);
    } else if (modeA == kPortSPDIF) {
        append(out, k_spdifAName);
    }
    if (modeB == kPortADAT) {
        append(out, k_adatBNames1);
        if (low)
            append(out, k_adatBNames2);
    } else if (modeB == kPortSPDIF) {
        append(out, k_spdifBName);
    }
    return out;
}

std::vector<const char8*> digitalOutEntries(int32 rate)
{
    std::vector<const char8*> out;
    append(out, k_mixOutNames);
    append(out, k_dawOutNames1);
    if (isLowRate(rate))
        append(out, k_dawOutNames2);
    append(out, k_analogName);
    return out;
}

// Sources 12 to 15 belong to port A and 16 to 19 to port B. Each range check relies on the ones
// before it having returned.
int32 lineOutSourceToMenu(int32 rate, int32 modeA, int32 modeB, uint32 source)
{
    const bool high = rate > 48000;
    if (source <= 3)
        return int32(source);
    // DAW sources 8 to 11 are the second table, which high rates do not list.
    if (source <= 11)
        return high && source >= 8 ? -1 : int32(source);
    if (source <= 15) {
        // At high rates an ADAT port carries two pairs, so only 12 and 13 remain for port A.
        if (high && source >= 14)
            return -1;
        // An S/PDIF port has the single source 12.
        if (modeA == kPortSPDIF && source >= 13)
            return -1;
        // Four DAW entries are gone at high rates, so source 12 moves to index 8.
        return high ? int32(source) - 4 : int32(source);
    }
    // Port B; the index sits after port A's entries. Sources past the
    // list's last entry have none.
    if (high && source > 17)
        return -1;
    if (modeB == kPortSPDIF && source > 16)
        return -1;
    if (source > 19)
        return -1;
    // Port A on S/PDIF has one entry where ADAT has four, or two at high rates. Source 16 thus
    // lands on 13 at 48000 and on 9 at 96000; with ADAT on port A it lands on 16 and 10.
    if (modeA == kPortSPDIF)
        return high ? int32(source) - 7 : int32(source) - 3;
    return high ? int32(source) - 6 : int32(source);
}

// Sources 12 to 15 mean the analog inputs here, not port A as in the line-output lists. At 96000
// source 12 gives index 8.
int32 digitalOutSourceToMenu(int32 rate, int32 source)
{
    const bool high = rate > 48000;
    if (source >= 4 && source <= 11)
        return high && source >= 8 ? -1 : source;
    if (source >= 12 && source <= 15)
        return high ? source - 4 : source;
    if (source < 0 || source > 15)
        return -1;
    return source;
}

// Inverse of the two functions above. The port B mode is not needed, because port B comes last and
// shifts nothing.
int32 menuToSource(int32 tag, int32 index, int32 rate, int32 modeA)
{
    if (index >= 0 && index <= 3)
        return index;
    // Counts the four mixes together with the DAW entries: 4 + 8 or 4 + 4.
    const int32 dawCount = rate <= 48000 ? 12 : 8;
    if (index < dawCount)
        return index;
    const int32 r = index - dawCount;
    const int32 portA = modeA == kPortSPDIF ? 1 : (rate <= 48000 ? 4 : 2);
    // Only line-output lists have a port B part. At 96000 with port A on S/PDIF, index 9 gives r =
    // 1 and portA = 1, hence source 16.
    if (tag < kTagLineOut0 + 4 && r >= portA)
        return r + 16 - portA;
    return r + 12;
}

// The S/PDIF list of a port writes the same parameter as that port's first ADAT list, so two tags
// can share one parameter.
int32 routingParameterOfTag(int32 tag)
{
    if (tag >= kTagLineOut0 && tag <= kTagLineOut0 + 3)
        return PatchLineOut1Output + (tag - kTagLineOut0);
    if (tag >= kTagAdatAOut0 && tag <= kTagAdatAOut0 + 3)
        return PatchDigital1Output + (tag - kTagAdatAOut0);
    if (tag == kTagSpdifAOut)
        return PatchDigital1Output;
    if (tag >= kTagAdatBOut0 && tag <= kTagAdatBOut0 + 3)
        return PatchDigital5Output + (tag - kTagAdatBOut0);
    if (tag == kTagSpdifBOut)
        return PatchDigital5Output;
    return -1;
}

bool isRoutingTag(int32 tag)
{
    return routingParameterOfTag(tag) >= 0;
}

bool isRoutingParameter(int32 parameter)
{
    return parameter >= PatchLineOut1Output && parameter <= PatchDigital8Output;
}

// A result of 0 can mean either the pair {0, 0} or no match.
int32 digitalModeOf(int32 modeA, int32 modeB)
{
    for (int32 i = 0; i < 4; ++i)
        if (k_digitalModeList[i][0] == modeA && k_digitalModeList[i][1] == modeB)
            return i;
    return 0;
}

// Flags are compared exactly, so each has to be 0 or 1. {1, 0, 1, 0} gives 5.
int32 knobMaskOf(const int32 flags[4])
{
    for (int32 i = 0; i < 16; ++i) {
        bool same = true;
        for (int32 k = 0; k < 4; ++k)
            same = same && k_knobControlParam[i][k] == flags[k];
        if (same)
            return i;
    }
    return 0;
}

} // namespace Ostrel
