// What the setup page offers for the output routing: the sources of the
// line outputs and of the digital outputs for a sample rate and the modes
// of the two digital ports, the captions of the digital outputs, and which
// of their pairs exist. Pure tables.
//
// Sample-rate index 0 or 1 (44.1 or 48 kHz) gives the fs48 lists, 2 or 3
// (88.2 or 96 kHz) the fs96 lists. A port mode is 0 for ADAT, 1 for S/PDIF.
#pragma once

#include <QString>
#include <QVector>

namespace NS_SetupView {

struct RoutingItem {
    QString text;
    int value;
};
using RoutingList = QVector<RoutingItem>;

enum Port { kPortA = 0, kPortB = 1 };
enum PortMode { kAdat = 0, kSpdif = 1 };

inline bool isFs96(int fsIndex) { return fsIndex >= 2; }

// The sources of a line output: mixes, computer returns, port A's and port
// B's inputs.
RoutingList lineOutItems(int fsIndex, int modeA, int modeB);
// The sources of a digital output: mixes, computer returns, analog inputs.
RoutingList digitalOutItems(int fsIndex);

// "LINE OUT 1/2" .. "LINE OUT 7/8" for pair 0..3.
QString lineOutCaption(int pair);
// "ADAT (A) OUT 1/2" .. for ADAT, "S/PDIF (A) OUT" for every pair in
// S/PDIF mode; port B likewise.
QString digitalOutCaption(Port port, int pair, int mode);
// Whether digital pair 0..3 exists: pair 1/2 always; 3/4 in ADAT mode;
// 5/6 and 7/8 in ADAT mode at fs48 only.
bool digitalPairEnabled(int pair, int mode, int fsIndex);

// The item of `list` holding `value`, or -1.
int indexOfValue(const RoutingList& list, int value);

}  // namespace NS_SetupView
