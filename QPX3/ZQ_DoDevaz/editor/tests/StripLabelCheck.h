// Checks a picture of the channel-strip editor (the plug-in's, drawn by the
// framework's canvas, or the mixer's, grabbed from its widget) for the
// labels its background carries: each dial's name in its place, each value's
// unit after its text where the parameter has one, the headings and the
// knee switch's positions. Pixels are given as brightness (0..255) by the
// caller; a label is there when its box holds bright pixels (the panel is
// dark and the letters light).
#pragma once

#include "ZQ_DoDevaz/editor/StripPlaces.h"

#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace striplabels {

using Brightness = std::function<int(int x, int y)>;

inline int BrightPixels(const Brightness& at, const StripPlaces::Box& box)
{
    int n = 0;
    for (int y = box.y; y < box.y + box.h; ++y)
        for (int x = box.x; x < box.x + box.w; ++x)
            n += at(x, y) > 110 ? 1 : 0;
    return n;
}

// Every small dial, the compressor's and the equaliser's.
inline std::vector<StripPlaces::Dial> Dials()
{
    std::vector<StripPlaces::Dial> dials(std::begin(StripPlaces::kCompDials), std::end(StripPlaces::kCompDials));
    dials.insert(dials.end(), std::begin(StripPlaces::kEqDials), std::end(StripPlaces::kEqDials));
    return dials;
}

// What is missing or out of place, one line each; empty when every label is
// there. Units are checked against the parameter table when `units` is set
// (a program that links the table).
inline std::vector<std::string> MissingLabels(const Brightness& at, bool units = true)
{
    // A letter of the label font lights at least this many pixels.
    constexpr int kLetter = 6;
    std::vector<std::string> missing;
    for (const StripPlaces::Dial& d : Dials()) {
        if (BrightPixels(at, StripPlaces::NameBox(d)) < kLetter)
            missing.push_back(std::string("name ") + d.name + " of parameter " + std::to_string(d.tag));
        if (!units)
            continue;
        const bool hasUnit = *StripPlaces::UnitOf(d.tag) != 0;
        const int unit = BrightPixels(at, StripPlaces::UnitBox(d));
        if (hasUnit && unit < kLetter)
            missing.push_back(std::string("unit ") + StripPlaces::UnitOf(d.tag) + " of parameter " +
                              std::to_string(d.tag));
        if (!hasUnit && unit != 0)
            missing.push_back("a unit where parameter " + std::to_string(d.tag) + " has none");
    }
    for (const StripPlaces::Heading& h : StripPlaces::kHeadings)
        if (BrightPixels(at, h.box) < kLetter)
            missing.push_back(std::string("heading ") + h.text);
    for (const StripPlaces::Box& p : StripPlaces::kKneePositions)
        if (BrightPixels(at, p) < kLetter)
            missing.push_back("knee position at x " + std::to_string(p.x));
    return missing;
}

}  // namespace striplabels
