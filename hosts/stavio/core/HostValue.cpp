/*
 * Holds one host value, whose kind, fixed at construction, picks the fields that count and the
 * interfaces it answers to. Entered text is parsed by enterText and numbers pass through setInt or
 * setFloat, which bring them into range. Both end in changed(), which tells the listeners first
 * and then, if asked, the controller. Changes to items, rows or the active state go to the
 * listeners alone, through tell().
 */
#include "HostValue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace stavio {

namespace {

// An empty range (lo above hi) leaves the value as it is.
template <typename T>
T clampToRange(T value, T lo, T hi)
{
    // Without the test, a range of 5 to 3 would turn every value into 5.
    return lo <= hi ? std::max(lo, std::min(value, hi)) : value;
}

} // namespace

HostValue::HostValue(int32 k) : kind(k)
{
    // With the default maximum of 0x7FFFFFFF, an on state would normalize to nearly 0 instead of
    // 1.
    if (kind == kValueOnOff)
        maxInt = 1;
}

HostValue::~HostValue()
{
    // Both references were taken in the setters; the controller is borrowed and so is not released
    // here.
    if (definition)
        definition->release();
    if (representation)
        representation->release();
}

// The new object starts with one reference, which belongs to the caller. A request for plain
// IValue or IValue2 gives an integer.
HostValue* HostValue::createForInterface(const TUID _iid)
{
    FUID id(_iid);
    if (id == IHostIntValue::iid || id == IValue::iid || id == IValue2::iid)
        return new HostValue(kValueInt);
    if (id == IHostOnOffValue::iid)
        return new HostValue(kValueOnOff);
    if (id == IHostFloatValue::iid)
        return new HostValue(kValueFloat);
    if (id == IHostStringValue::iid || id == IHostStringListValue::iid)
        return new HostValue(kValueText);
    if (id == IMatrixValue::iid)
        return new HostValue(kValueMatrix);
    return nullptr;
}

uint32 HostValue::addRef()
{
    return uint32(FUnknown::atomicAdd(refCount, 1));
}

uint32 HostValue::release()
{
    int32 left = FUnknown::atomicAdd(refCount, -1);
    if (left == 0) {
        delete this;
        return 0;
    }
    return uint32(left);
}

ResultCode HostValue::queryInterface(const TUID _iid, void** obj)
{
    FUID id(_iid);
    IValue2* v = this;
    // An interface tied to a kind is answered only by that kind: an on/off value refuses
    // IHostIntValue.
    bool asValue = id == FUnknown::iid || id == IValue::iid || id == IValue2::iid ||
                   (id == IHostIntValue::iid && kind == kValueInt) ||
                   (id == IHostOnOffValue::iid && kind == kValueOnOff) ||
                   (id == IHostFloatValue::iid && kind == kValueFloat) ||
                   ((id == IHostStringValue::iid || id == IHostStringListValue::iid) && kind == kValueText) ||
                   (id == IMatrixValue::iid && kind == kValueMatrix);
    if (asValue) {
        addRef();
        *obj = v;  // the host value interfaces add no slots to IValue2
        return resultOk;
    }
    // These interfaces are separate bases with their own pointers, so v cannot stand in for them.
    // The string representation is offered by every kind.
    if ((kind == kValueFloat && queryInterfaceAs<IFloatValue>(_iid, obj, this)) ||
        (kind == kValueText && queryInterfaceAs<IStringList>(_iid, obj, this)) ||
        (kind == kValueMatrix && queryInterfaceAs<IMatrix>(_iid, obj, this)) ||
        queryInterfaceAs<IStringRepresentationTarget>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

ResultCode HostValue::setName(const char8* n)
{
    name = n ? n : "";
    return resultOk;
}

int32 HostValue::getInt()
{
    switch (kind) {
    // The cast drops the fraction, so 2.9 reads as 2, while setFloat on a whole-number kind
    // rounds.
    case kValueFloat: return int32(floatValue);
    default: return intValue;
    }
}

int32 HostValue::getMaxInt()
{
    // A list's range follows its items and ignores maxInt: four items give 3.
    if (kind == kValueText && !items.empty())
        return int32(items.size()) - 1;
    return maxInt;
}

ResultCode HostValue::attach(IPlugController* c, int32 t)
{
    controller = c;
    tag = t;
    return resultOk;
}

ResultCode HostValue::setActive(bool state)
{
    if (active != state) {
        active = state;
        tell(Change::Active);
    }
    return resultOk;
}

ResultCode HostValue::beginEdit()
{
    // Edits nest: each beginEdit needs its own endEdit, and isEditing stays true until the last.
    ++editing;
    return resultOk;
}

ResultCode HostValue::endEdit()
{
    // An endEdit without a beginEdit is refused, so the count never drops below zero.
    if (editing == 0)
        return resultFalse;
    if (--editing == 0)
        tell(Change::EditEnded);
    return resultOk;
}

// Called with a null buffer, it reports the room needed, terminator included: 4 for "abc".
// Otherwise length is the buffer's capacity on entry and the count written on return.
ResultCode HostValue::getText(char16* out, int32* length)
{
    if (!length)
        return invalidArgument;
    Text16 t = toText16(displayText());
    int32 need = int32(t.size()) + 1;
    if (!out) {
        *length = need;
        return resultOk;
    }
    if (*length <= 0)
        return invalidArgument;
    // One place is kept for the terminator. "abc" into a buffer of 3 writes "ab" and a zero, sets
    // length to 3 and returns resultFalse.
    int32 n = std::min(*length - 1, int32(t.size()));
    std::copy(t.begin(), t.begin() + n, out);
    out[n] = 0;
    *length = n + 1;
    return n + 1 == need ? resultOk : resultFalse;
}

ResultCode HostValue::setText(const char16* t, bool notify)
{
    Text16 v = copy16(t);
    // A text found in the list also moves the index to the first match; another text is stored
    // with the index left as it was.
    if (kind == kValueText && !items.empty()) {
        auto it = std::find(items.begin(), items.end(), v);
        if (it != items.end())
            intValue = int32(it - items.begin());
    }
    if (kind == kValueText || kind == kValueMatrix) {
        text = v;
        changed(notify);
        return resultOk;
    }
    return enterText(toUtf8(v)) ? resultOk : resultFalse;
}

ResultCode HostValue::setInt(int32 value, bool notify)
{
    switch (kind) {
    case kValueFloat: return setFloat(value, notify);
    case kValueOnOff: intValue = value != 0 ? 1 : 0; break;
    case kValueText:
        if (!items.empty()) {
            // The index is held within the list, so 7 with three items picks item 2, and text
            // follows it.
            intValue = std::max(0, std::min(value, int32(items.size()) - 1));
            text = items[size_t(intValue)];
        } else {
            intValue = value;
        }
        break;
    default:
        intValue = clampToRange(value, minInt, maxInt);
        break;
    }
    changed(notify);
    return resultOk;
}

// The bound applies from the next clamped set on: the current value is not moved and no listener
// is told.
ResultCode HostValue::setMinInt(int32 value)
{
    minInt = value;
    return resultOk;
}

ResultCode HostValue::setMaxInt(int32 value)
{
    maxInt = value;
    return resultOk;
}

double HostValue::getFloat()
{
    return kind == kValueFloat ? floatValue : double(getInt());
}

ResultCode HostValue::setFloat(double value, bool notify)
{
    // NaN cannot be placed in a range, and lround has no defined result for it.
    if (std::isnan(value))
        return invalidArgument;
    // setInt passes only the float kind back here, so the two cannot call each other without end.
    // Halves round away from zero: 2.5 becomes 3.
    if (kind != kValueFloat)
        return setInt(int32(std::lround(value)), notify);
    floatValue = clampToRange(value, minFloat, maxFloat);
    changed(notify);
    return resultOk;
}

ResultCode HostValue::setMinFloat(double value)
{
    minFloat = value;
    return resultOk;
}

ResultCode HostValue::setMaxFloat(double value)
{
    maxFloat = value;
    return resultOk;
}

// Maps the range to 0 to 1: 5 within -10 to 10 gives 0.75. An empty range gives 0, which avoids
// dividing by zero.
double HostValue::getNormalized()
{
    if (kind == kValueFloat)
        return maxFloat > minFloat ? (floatValue - minFloat) / (maxFloat - minFloat) : 0.0;
    const int32 lo = lowInt();
    const int32 hi = getMaxInt();
    return hi > lo ? double(intValue - lo) / double(hi - lo) : 0.0;
}

ResultCode HostValue::setNormalized(double value, bool notify)
{
    if (std::isnan(value))
        return invalidArgument;
    value = std::max(0.0, std::min(value, 1.0));
    if (kind == kValueFloat)
        return setFloat(minFloat + value * (maxFloat - minFloat), notify);
    const int32 lo = lowInt();
    const int32 hi = getMaxInt();
    // With five items the range is 0 to 4, so 0.6 gives 2.4 and picks item 2.
    return setInt(lo + int32(std::lround(value * double(hi - lo))), notify);
}

ResultCode HostValue::resetToDefault()
{
    return kind == kValueFloat ? setFloat(defaultValue, true) : setInt(int32(std::lround(defaultValue)), true);
}

ResultCode HostValue::setDefault(double value)
{
    defaultValue = value;
    return resultOk;
}

ResultCode HostValue::setFlag(int32 bit, bool state)
{
    // bit is a mask, not a position, so one call can change several flags.
    flags = state ? (flags | bit) : (flags & ~bit);
    return resultOk;
}

ResultCode HostValue::setPrecision(int32 digits)
{
    // The stored number stays as it is, but its text may differ, so listeners hear of a value
    // change.
    precision = std::max(0, std::min(digits, 10));
    tell(Change::Value);
    return resultOk;
}

ResultCode HostValue::setItems(const char16* const* list)
{
    // The list ends at a null pointer; a null list just empties the items.
    items.clear();
    for (size_t i = 0; list && list[i]; ++i)
        items.push_back(list[i]);
    // An index past the new list falls back to 0: index 5 with three new items selects the first.
    if (!items.empty() && (intValue < 0 || intValue >= int32(items.size())))
        intValue = 0;
    if (!items.empty())
        text = items[size_t(intValue)];
    tell(Change::Items);
    return resultOk;
}

const char16* HostValue::getItem(int32 index)
{
    // The pointer is good only until the items next change.
    return index >= 0 && index < int32(items.size()) ? items[size_t(index)].c_str() : nullptr;
}

ResultCode HostValue::addItem(const char16* item)
{
    if (!item)
        return invalidArgument;
    items.push_back(item);
    // The first item becomes the shown text; later ones leave it alone.
    if (items.size() == 1)
        text = items[0];
    tell(Change::Items);
    return resultOk;
}

ResultCode HostValue::removeAllItems()
{
    // The text and the index keep their last values.
    items.clear();
    tell(Change::Items);
    return resultOk;
}

ResultCode HostValue::setDefinition(IMatrixDef* def)
{
    // Taking the new reference first keeps the object alive when the same definition is set again.
    if (def)
        def->addRef();
    if (definition)
        definition->release();
    definition = def;
    tell(Change::Rows);
    return resultOk;
}

ResultCode HostValue::setRowCount(int32 n)
{
    if (n < 0)
        return invalidArgument;
    rows = n;
    // Selected rows past the new end are dropped: going from 10 rows to 4 deselects 4 and above.
    for (auto it = selected.begin(); it != selected.end();)
        it = *it >= rows ? selected.erase(it) : std::next(it);
    tell(Change::Rows);
    return resultOk;
}

ResultCode HostValue::selectRow(int32 row, bool state)
{
    if (row < 0 || row >= rows)
        return invalidArgument;
    if (state)
        selected.insert(row);
    else
        selected.erase(row);
    tell(Change::Row, row);
    return resultOk;
}

ResultCode HostValue::redrawRow(int32 row)
{
    if (row < 0 || row >= rows)
        return invalidArgument;
    tell(Change::Row, row);
    return resultOk;
}

ResultCode HostValue::setStringRepresentation(IValueStringRepresentation* rep)
{
    if (rep)
        rep->addRef();
    if (representation)
        representation->release();
    representation = rep;
    tell(Change::Value);
    return resultOk;
}

std::string HostValue::displayText()
{
    // If the representation fails, the kind's own formatting below is used.
    if (representation) {
        HostString s;
        if (representation->toString(this, s) == resultOk)
            return toUtf8(s.text);
    }
    char buf[64];
    switch (kind) {
    case kValueFloat:
        std::snprintf(buf, sizeof buf, "%.*f", int(precision), floatValue);
        return buf;
    case kValueText:
    case kValueMatrix: return toUtf8(text);
    default: return std::to_string(intValue);
    }
}

bool HostValue::enterText(const std::string& utf8)
{
    // A representation decides alone: when it refuses the entry, no plain number parse is tried.
    if (representation) {
        Text16 t = toText16(utf8);
        return representation->fromString(this, t.c_str()) == resultOk;
    }
    if (kind == kValueText) {
        Text16 t = toText16(utf8);
        return setText(t.c_str(), true) == resultOk;
    }
    const char* s = utf8.c_str();
    char* end = nullptr;
    double v = std::strtod(s, &end);
    // end still at the start means that no number was read.
    if (end == s || std::isnan(v))
        return false;
    // Trailing spaces are accepted but nothing else: "12.5 " passes and "12 dB" is refused.
    while (*end == ' ')
        ++end;
    if (*end)
        return false;
    return setFloat(v, true) == resultOk;
}

int HostValue::addListener(Listener l)
{
    listeners.emplace_back(nextListener, std::move(l));
    return nextListener++;
}

void HostValue::removeListener(int id)
{
    for (auto it = listeners.begin(); it != listeners.end(); ++it) {
        if (it->first == id) {
            listeners.erase(it);
            return;
        }
    }
}

void HostValue::tell(Change c, int32 row)
{
    // A listener added during the round is first called at the next one.
    auto now = listeners;  // a listener may remove itself
    for (auto& l : now)
        l.second(*this, c, row);
}

void HostValue::changed(bool notify)
{
    tell(Change::Value);
    // A controller that sets the value again from parameterChanged is not
    // called back for it.
    if (notify && controller && notifying == 0) {
        // The controller may drop its last reference inside the callback; this one keeps the
        // object alive until the counter is restored.
        addRef();
        ++notifying;
        controller->parameterChanged(this, tag);
        --notifying;
        release();
    }
}

// Takes over s, which must come from malloc since it is freed here once its text is copied.
void HostString::take(void* s, bool isWide)
{
    if (isWide)
        text = copy16(static_cast<const char16*>(s));
    else
        text = toText16(s ? static_cast<const char*>(s) : "");
    std::free(s);
}

ResultCode HostString::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IString>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

} // namespace stavio
