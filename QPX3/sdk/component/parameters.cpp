/*
 * Converts parameter values between normalized numbers, plain numbers and display texts. The base
 * class treats normalized and plain as the same number, the range class maps onto its range, and
 * the list class maps onto an index into its own copies of the texts. In the two derived classes
 * the text methods go through toPlain and toNormalized, so overriding those changes the texts too.
 * The record's stepCount chooses between stepped and continuous conversion. setNormalized is the
 * method here that changes the current value and tells the dependents.
 */
#include "sdk/component/parameters.h"

#include "sdk/base/strings/fstring.h"
#include "sdk/base/strings/ustring.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Ostrel {
namespace Qpx {

namespace {

const int32 kTextUnits = int32(sizeof(String128) / sizeof(char16));

// trunc(v * (n + 1)) limited to at most n: each of the n + 1 steps gets an
// equal share of 0..1, and 1 lands on the last.
double stepOf(double v, int32 stepCount)
{
    // With stepCount 4, v = 0.5 gives trunc(2.5) = 2, while v = 1 gives 5 and is cut back to 4
    // below.
    double k = std::trunc(v * (stepCount + 1));
    return k > stepCount ? double(stepCount) : k;
}

// A plain number as an index or integer for display; values no integer can
// hold (or no number at all) are not shown as one.
bool toInt64(double v, int64& out)
{
    v = std::trunc(v);
    // The negated form also rejects NaN, for which both comparisons are false. The bounds lie just
    // inside the int64 limits, beyond which the cast would be undefined.
    if (!(v >= -9.2e18 && v <= 9.2e18))
        return false;
    out = int64(v);
    return true;
}

} // namespace

void copyString128(String128 out, const char16* text)
{
    if (!text) {
        out[0] = 0;
        return;
    }
    UString(out, kTextUnits).assign(text, -1);
}

// ---------------------------------------------------------------------------

Parameter::Parameter() : info{} {}

Parameter::Parameter(const ParameterInfo& record) : info(record), valueNormalized(record.defaultNormalizedValue) {}

bool Parameter::setNormalized(ParamValue v)
{
    if (v > 1.0)
        v = 1.0;
    else if (v < 0.0)
        v = 0.0;
    // Compared after clamping, so 1.5 on a value already at 1.0 is no change and sends no message.
    if (v == valueNormalized)
        return false;
    valueNormalized = v;
    // Sent after the store, so a dependent that reads the value in response gets the new one.
    changed(kChangedMessage);
    return true;
}

void Parameter::toString(ParamValue v, String128 text) const
{
    UString wrapper(text, kTextUnits);
    // The switch needs more than 0.5; exactly 0.5 shows Off.
    if (info.stepCount == 1)
        wrapper.fromAscii(v > 0.5 ? "On" : "Off");
    else
        wrapper.printFloat(v, precision);
}

bool Parameter::fromString(const char16* text, ParamValue& v) const
{
    double number;
    // v is written only after a successful scan, so unreadable text leaves the caller's value
    // alone.
    if (!ConstString(text).scanFloat(number, 0, true))
        return false;
    v = number;
    return true;
}

ParamValue Parameter::toPlain(ParamValue v) const
{
    return v;
}

ParamValue Parameter::toNormalized(ParamValue plain) const
{
    return plain;
}

// ---------------------------------------------------------------------------

RangeParameter::RangeParameter() = default;

RangeParameter::RangeParameter(const ParameterInfo& record, ParamValue min, ParamValue max)
    : Parameter(record), minPlain(min), maxPlain(max)
{
}

RangeParameter::RangeParameter(const char16* title, ParamID tag, const char16* units, ParamValue min,
                               ParamValue max, ParamValue defaultValuePlain, int32 stepCount, int32 flags,
                               int32 unitId)
    : minPlain(min), maxPlain(max)
{
    copyString128(info.title, title);
    if (units)
        copyString128(info.units, units);
    info.stepCount = stepCount;
    // Must follow the stepCount assignment, because toNormalized reads it: for a range of 0..10
    // and a default of 5 the result is 0.5 without steps, but 5 / 20 = 0.25 with 20 steps.
    info.defaultNormalizedValue = RangeParameter::toNormalized(defaultValuePlain);
    info.flags = flags;
    info.id = tag;
    info.unitId = unitId;
}

ParamValue RangeParameter::toPlain(ParamValue v) const
{
    // Steps lie one plain unit apart, counted from the minimum, and the maximum is not consulted:
    // minimum 10 with stepCount 4 turns 0.5 into 10 + 2 = 12.
    if (info.stepCount > 1)
        return getMin() + stepOf(v, info.stepCount);
    return getMin() + (getMax() - getMin()) * v;
}

ParamValue RangeParameter::toNormalized(ParamValue plain) const
{
    // Places step k at k / stepCount, which toPlain brings back to the same step: 12 with minimum
    // 10 and stepCount 4 gives 0.5.
    if (info.stepCount > 1)
        return (plain - getMin()) / info.stepCount;
    return (plain - getMin()) / (getMax() - getMin());
}

void RangeParameter::toString(ParamValue v, String128 text) const
{
    if (info.stepCount > 1) {
        int64 plain;
        // A plain value that does not fit an integer gives an empty text instead of a wrong
        // number.
        if (toInt64(toPlain(v), plain))
            UString(text, kTextUnits).printInt(plain);
        else
            text[0] = 0;
        return;
    }
    Parameter::toString(toPlain(v), text);
}

bool RangeParameter::fromString(const char16* text, ParamValue& v) const
{
    if (info.stepCount > 1) {
        int64 plain;
        if (!ConstString(text).scanInt64(plain, 0, true))
            return false;
        v = toNormalized(double(plain));
        return true;
    }
    double plain;
    if (!ConstString(text).scanFloat(plain, 0, true))
        return false;
    // Limits are applied in plain units before the conversion: in a range of 0..10, the text 12 is
    // read as 10 and gives 1.0.
    if (plain < getMin())
        plain = getMin();
    else if (plain > getMax())
        plain = getMax();
    v = toNormalized(plain);
    return true;
}

// ---------------------------------------------------------------------------

StringListParameter::StringListParameter(const ParameterInfo& record) : Parameter(record) {}

StringListParameter::StringListParameter(const char16* title, ParamID tag, const char16* units, int32 flags,
                                         int32 unitId)
{
    copyString128(info.title, title);
    if (units)
        copyString128(info.units, units);
    info.flags = flags;
    info.id = tag;
    info.unitId = unitId;
    // Starts at -1 because appendString adds one per text; after three texts it is 2, the highest
    // index.
    info.stepCount = -1;
    info.defaultNormalizedValue = 0;
}

StringListParameter::~StringListParameter()
{
    // The texts are malloc copies made by appendString, so they are returned with free.
    for (int32 i = 0; i < strings.total(); ++i)
        std::free(strings.at(i));
}

// Stores a private copy, so the caller's text need not outlive the call. A null text is added as
// an empty entry and still takes up an index.
void StringListParameter::appendString(const char16* text)
{
    int32 length = 0;
    while (text && text[length])
        ++length;
    auto* copy = static_cast<char16*>(std::malloc(size_t(length + 1) * sizeof(char16)));
    if (!copy)
        return;
    if (length)
        std::memcpy(copy, text, size_t(length) * sizeof(char16));
    copy[length] = 0;
    // stepCount grows only once the array has taken the copy, which keeps the record in step with
    // the list; a refused copy has no owner and is freed here.
    if (!strings.add(copy)) {
        std::free(copy);
        return;
    }
    info.stepCount++;
}

ParamValue StringListParameter::toPlain(ParamValue v) const
{
    // Covers the empty list (-1) and a single text (0), where index 0 is the only answer.
    if (info.stepCount <= 0)
        return 0;
    return stepOf(v, info.stepCount);
}

ParamValue StringListParameter::toNormalized(ParamValue plain) const
{
    // Also keeps the division below away from a zero stepCount.
    if (info.stepCount <= 0)
        return 0;
    return plain / info.stepCount;
}

void StringListParameter::toString(ParamValue v, String128 text) const
{
    int64 index;
    const char16* chosen = nullptr;
    // The index is checked against the list itself, since a record passed to the constructor can
    // bring a stepCount larger than the number of texts.
    if (toInt64(toPlain(v), index) && index >= 0 && index < strings.total())
        chosen = const_cast<TArray<char16*>&>(strings).at(int32(index));
    copyString128(text, chosen);
}

bool StringListParameter::fromString(const char16* text, ParamValue& v) const
{
    if (!text)
        return false;
    for (int32 i = 0; i < strings.total(); ++i) {
        const char16* candidate = const_cast<TArray<char16*>&>(strings).at(i);
        int32 k = 0;
        // Stops at the first difference or at the common end. The test below then holds only if
        // both texts end together, so a mere prefix does not match.
        while (candidate[k] && candidate[k] == text[k])
            ++k;
        if (candidate[k] == text[k]) {
            // With three texts, index 1 becomes 1 / 2 = 0.5, which toPlain turns back into
            // trunc(1.5) = 1.
            v = toNormalized(i);
            return true;
        }
    }
    return false;
}

} // namespace Qpx
} // namespace Ostrel
