/*
 * Maps strips, in the user's order, to device channels, display positions and names by table
 * lookup. The sample rate class and the two digital modes give port widths through digitalStrips;
 * layoutKindOf turns these into a layout number, and doDevazNumber uses that number to pick a
 * table row. Nothing here holds mutable state, so calls may come in any order.
 */
#include "StripTables.h"

namespace NS_StripTables {
namespace {

// The device orders its channels analog 1-8, ADAT A 1-8, S/PDIF A, ADAT B
// 1-8, S/PDIF B; strips keep the user's order.
const int prmChFromChNumTbl[kStripCount] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
    18, 19, 20, 21, 22, 23, 24, 25, 16, 17, 26, 27, 0,  0,  0,  0,
};

// Strip number at each display position, by layout kind; -1 = no strip.
const int doDevazLayoutTbl[kLayoutKinds][kPositionCount] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 26, 27, -1, -1, -1, -1, -1, -1},
    {0, 1, 2, 3, 4, 5, 6, 7, 24, 25, 16, 17, 18, 19, 20, 21, 22, 23, -1, -1, -1, -1, -1, -1},
    {0, 1, 2, 3, 4, 5, 6, 7, 24, 25, 26, 27, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 17, 18, 19, -1, -1, -1, -1, -1, -1, -1, -1},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 26, 27, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {0, 1, 2, 3, 4, 5, 6, 7, 24, 25, 16, 17, 18, 19, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {0, 1, 2, 3, 4, 5, 6, 7, 24, 25, 26, 27, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
};

const char* const strMixerChNameTbl[kStripCount] = {
    "ANLG 1",   "ANLG 2",   "ANLG 3",   "ANLG 4",   "ANLG 5",   "ANLG 6",   "ANLG 7",   "ANLG 8",
    "ADAT A1",  "ADAT A2",  "ADAT A3",  "ADAT A4",  "ADAT A5",  "ADAT A6",  "ADAT A7",  "ADAT A8",
    "ADAT B1",  "ADAT B2",  "ADAT B3",  "ADAT B4",  "ADAT B5",  "ADAT B6",  "ADAT B7",  "ADAT B8",
    "SPDIF A1", "SPDIF A2", "SPDIF B1", "SPDIF B2", "DAW",      "DAW",      "MASTER",   "MASTER",
};

// Pair names, one per pair of strips. The analog ones have no blank.
const char* const strStereoChNameTbl[kStripCount / 2] = {
    "ANLG1 + ANLG2",         "ANLG3 + ANLG4",         "ANLG5 + ANLG6",         "ANLG7 + ANLG8",
    "ADAT A1 + ADAT A2",     "ADAT A3 + ADAT A4",     "ADAT A5 + ADAT A6",     "ADAT A7 + ADAT A8",
    "ADAT B1 + ADAT B2",     "ADAT B3 + ADAT B4",     "ADAT B5 + ADAT B6",     "ADAT B7 + ADAT B8",
    "SPDIF A1 + SPDIF A2",   "SPDIF B1 + SPDIF B2",   "DAW",                   "MASTER",
};

// One phantom-power switch per pair of analog inputs.
const int p48vGroupTbl[8] = {0, 0, 1, 1, 2, 2, 3, 3};

// The cast turns a negative strip into a huge number, so a single comparison refuses both ends of
// the range.
bool validStrip(int strip) { return static_cast<unsigned>(strip) < kStripCount; }

}  // namespace

int prmChFromChNum(int strip) { return validStrip(strip) ? prmChFromChNumTbl[strip] : 0; }

int doDevazNumber(unsigned int layoutKind, int position)
{
    // A layoutKind of -1 from layoutKindOf arrives here as the largest unsigned value, so it is
    // refused too and gives no strip.
    if (position < 0 || position >= kPositionCount || layoutKind >= static_cast<unsigned int>(kLayoutKinds))
        return -1;
    return doDevazLayoutTbl[layoutKind][position];
}

int doDevazType(int strip)
{
    if (strip < 8)
        return 0;
    if (strip < 24)
        return 2;
    if (strip < 28)
        return 3;
    return -1;
}

bool isMicCh(int strip) { return strip >= 0 && strip < 8; }

bool p48vGroup(int strip, int* group)
{
    if (strip < 0 || strip >= 8)
        return false;
    // A caller that only wants the yes or no may pass null for group.
    if (group)
        *group = p48vGroupTbl[strip];
    return true;
}

const char* mixerChannelName(int strip) { return validStrip(strip) ? strMixerChNameTbl[strip] : nullptr; }

// Halving gives both strips of a pair the same entry: 24 and 25 both read entry 12, "SPDIF A1 +
// SPDIF A2".
const char* stereoChannelName(int strip) { return validStrip(strip) ? strStereoChNameTbl[strip / 2] : nullptr; }

int digitalStrips(bool spdif, int fs) { return spdif ? 2 : (fs < 2 ? 8 : 4); }

// High rates use rows 4 to 7, in the same order of port combinations as rows 0 to 3. For fs 2, a 4
// and b 2 the result is 4 + 1 = 5, the row with eight analog strips, four of ADAT A and the S/PDIF
// B pair.
int layoutKindOf(int fs, int a, int b)
{
    const bool high = fs >= 2;
    const int wide = high ? 4 : 8;
    const int base = high ? 4 : 0;
    if (a == wide && b == wide)
        return base;
    if (a == wide && b == 2)
        return base + 1;
    if (a == 2 && b == wide)
        return base + 2;
    if (a == 2 && b == 2)
        return base + 3;
    // Reached when a width does not fit the rate, such as 4 strips at fs 0, where a port gives 8
    // or 2.
    return -1;
}

}  // namespace NS_StripTables
