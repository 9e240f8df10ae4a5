// The strips of the mixer: the device channel of each strip, the strip at
// each display position of each layout, strip names, phantom-power groups,
// and how the sample rate and the digital modes choose the layout. Pure
// functions over fixed tables; the document and mute/solo both use them.
#pragma once

namespace NS_StripTables {

// Strips 0..27 are inputs (analog 1-8, ADAT A 1-8, ADAT B 1-8, S/PDIF A
// 1-2, S/PDIF B 1-2), 28..29 the DAW return, 30..31 the master.
inline constexpr int kStripCount = 32;
inline constexpr int kFirstDawStrip = 28;
// Display positions of input strips, and the number of layouts.
inline constexpr int kPositionCount = 24;
inline constexpr int kLayoutKinds = 8;

// The device channel of a strip; 0 outside 0..31.
int prmChFromChNum(int strip);
// The strip shown at a position in a layout; -1 for none or out of range.
int doDevazNumber(unsigned int layoutKind, int position);
// 0 analog, 2 ADAT, 3 S/PDIF, -1 DAW and master.
int doDevazType(int strip);
bool isMicCh(int strip);
// The phantom-power switch of an analog strip; false for any other strip.
bool p48vGroup(int strip, int* group);
// "ANLG 1" .. "MASTER"; null outside 0..31.
const char* mixerChannelName(int strip);
// The name of the pair a strip belongs to; null outside 0..31.
const char* stereoChannelName(int strip);
// Strips a digital port gives: 2 in S/PDIF mode, else 8 at 44.1/48 kHz
// (rate class fs 0 or 1) and 4 above.
int digitalStrips(bool spdif, int fs);
// The layout of a rate class and two port counts; -1 for a combination the
// ports cannot produce.
int layoutKindOf(int fs, int a, int b);

}  // namespace NS_StripTables
