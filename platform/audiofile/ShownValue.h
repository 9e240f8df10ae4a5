// Values typed as an effect's editor shows them, for the command-line
// tools: a number with an optional k (thousands) and unit, and the step of
// a parameter whose shown value is nearest to it.
#pragma once

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace audiofile {

inline std::string trimmed(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

// "12.49", "2.00k", " 80Hz": the finite number, times 1000 after a k, and
// what follows it (the unit, trimmed). False when no number leads.
inline bool parseShownNumber(const std::string& text, double& value, std::string& unit)
{
    const std::string t = trimmed(text);
    char* end = nullptr;
    value = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || !std::isfinite(value))
        return false;
    if (*end == 'k') {
        value *= 1000;
        ++end;
    }
    unit = trimmed(end);
    return true;
}

// The step lo..hi whose shown(step) is nearest to v (the lower one on a
// tie). Each end takes half of its own step beyond it; a value further out
// is refused. shown may rise or fall with the step.
template <class Shown>
bool nearestStep(const Shown& shown, long lo, long hi, double v, long& step)
{
    const double first = shown(lo), last = shown(hi);
    const double firstOut = first + 0.5 * (first - shown(lo + 1));
    const double lastOut = last + 0.5 * (last - shown(hi - 1));
    if (!(v >= std::min(firstOut, lastOut) && v <= std::max(firstOut, lastOut)))
        return false;
    double best = INFINITY;
    for (long n = lo; n <= hi; ++n) {
        const double d = std::fabs(shown(n) - v);
        if (d < best) {
            best = d;
            step = n;
        }
    }
    return true;
}

} // namespace audiofile
