#include "HWSetupCash.h"

#include "HWSetupPages.h"
#include "ItemTable.h"
#include "PAttributes.h"
#include "stavio/iproject.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace Ostrel {

const uint16 kChannelStripIds[19] = {FxCompBypass, FxCompAttack, FxCompRelease, FxCompRatio, FxCompKnee,
                                     FxCompThreshOfst, FxCompMakeupOfst, FxCompScFreq, FxCompScGain,
                                     FxCompScQual, FxEqBypass, FxEqHsvFreq, FxEqHsvGain, FxEqMidFreq,
                                     FxEqMidGain, FxEqMidQual, FxEqLsvFreq, FxEqLsvGain, FxEqPeqGain};

static const char8* const kReverbKeys[11] = {"RTIME",    "RVDIFF",   "RVDELAY", "RVHPF",   "RVLPF", "RVRSIZE",
                                             "RVHRATIO", "LVHRATIO", "RVDECAY", "RVLBAL", "LWFREQ"};
static const char8* const kBusKeys[9] = {"CSTRIP", "PNUMS", "IPHASE", "HPF", "DRIVE",
                                         "MORPH",  "IPOINT", "RSEND", "FXLINK"};
static const char8* const kStripKeys[19] = {"FXBYPASS", "FXATTACK",  "FXRELEASE", "FXRATIO",   "FXKNEE",
                                            "FXTHOFST", "FXMKOFST",  "FXSCFREQ",  "FXSCGAIN",  "FXSCQUAL",
                                            "FXEQBYPS", "FXHSVFREQ", "FXHSVGAIN", "FXMIDFREQ", "FXMIDGAIN",
                                            "FXMIDQUAL", "FXLSVFREQ", "FXLSVGAIN", "FXPEQGAIN"};

void HWSetupCash::clearInputBuses()
{
    for (tagCustomPaneCash* b : dev.inputBuses)
        delete b;
    dev.inputBuses.clear();
}

void HWSetupCash::clearWaitingBuses()
{
    for (WaitingBus& w : waitingBuses)
        delete w.bus;
    waitingBuses.clear();
}

void HWSetupCash::clear()
{
    clearInputBuses();
    clearWaitingBuses();
    project = nullptr;
    portCheckDone = 0;
    paneRetryDone = 0;
    capturedOnce = 0;
    std::memset(setupName, 0, sizeof setupName);
    setupTab = 0;
    dev = tagHWSetupDev{};
    read.clear();
    untakenKeys.clear();
    untakenBuses.clear();
    settled.clear();
    busIndex.clear();
    keptKeys.clear();
    keptAt.clear();
}

void eraseInputBus(HWSetupCash& cash, size_t i)
{
    auto& buses = cash.dev.inputBuses;
    if (i >= buses.size())
        return;
    delete buses[i];
    buses.erase(buses.begin() + long(i));
    if (i < cash.busIndex.size())
        cash.busIndex.erase(cash.busIndex.begin() + long(i));
    auto& untaken = cash.untakenBuses;
    untaken.erase(std::remove(untaken.begin(), untaken.end(), int32(i)), untaken.end());
    for (int32& n : untaken)
        n -= n > int32(i) ? 1 : 0;
}

bool copyCashText(char8* field, size_t size, const char8* text)
{
    if (!field || size == 0)
        return false;
    const size_t length = text ? std::strlen(text) : 0;
    if (length >= size) {
        field[0] = 0;
        return false;
    }
    std::memcpy(field, text ? text : "", length);
    std::memset(field + length, 0, size - length);
    return true;
}

std::string cashNameOf(const char8* name, size_t size)
{
    std::string text = name ? name : "";
    if (size == 0)
        return std::string();
    if (text.size() < size)
        return text;
    size_t end = size - 1;
    // Back to the first byte of a UTF-8 sequence: no character is cut.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

bool copyCashName(char8* field, size_t size, const char8* name)
{
    const std::string kept = cashNameOf(name, size);
    copyCashText(field, size, kept.c_str());
    return kept.size() == (name ? std::strlen(name) : 0);
}

namespace {

// Key formats of the set: a base name, then its index digits, "-" and " ".
const char8* const kIndexChars = "0123456789- ";

std::string key(const char8* base, int32 d)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%d", base, d);
    return buf;
}
std::string keySub(const char8* base, int32 d, int32 sub)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%d-%d", base, d, sub);
    return buf;
}
std::string keyIdx(const char8* base, int32 d, int32 i)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%d%d", base, d, i);
    return buf;
}
std::string keyPort(const char8* base, int32 d, int32 n, int32 k)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%d%d %d", base, d, n, k);
    return buf;
}

// Builds the entries of a set in their order.
class Entries {
public:
    explicit Entries(CashEntries& out) : out(out) {}
    void integer(const std::string& k, int64 v)
    {
        CashEntry e = entry(k, CashEntry::kInteger);
        e.integer = v;
        out.push_back(std::move(e));
    }
    void text(const std::string& k, const char8* t, size_t size)
    {
        CashEntry e = entry(k, CashEntry::kText);
        e.bytes.assign(t, strnlen(t, size));
        out.push_back(std::move(e));
    }
    void binary(const std::string& k, const uint8* data, uint32 size)
    {
        CashEntry e = entry(k, CashEntry::kBinary);
        e.bytes.assign(reinterpret_cast<const char*>(data), size);
        out.push_back(std::move(e));
    }
    int32 group = -1;

private:
    CashEntry entry(const std::string& k, CashEntry::Kind kind) const
    {
        CashEntry e;
        e.key = k;
        e.kind = kind;
        e.group = group;
        return e;
    }
    CashEntries& out;
};

bool writeEntry(IAttributes* a, const CashEntry& e)
{
    switch (e.kind) {
    case CashEntry::kInteger:
        return PAttributes::set(a, e.key.c_str(), e.integer);
    case CashEntry::kFloat:
        return PAttributes::set(a, e.key.c_str(), e.real);
    case CashEntry::kText:
        return PAttributes::set(a, e.key.c_str(), e.bytes.c_str());
    case CashEntry::kText16: {
        std::u16string t(e.bytes.size() / 2, u'\0');
        std::memcpy(&t[0], e.bytes.data(), t.size() * 2);
        return PAttributes::set(a, e.key.c_str(), reinterpret_cast<const char16*>(t.c_str()));
    }
    case CashEntry::kBinary:
        return a->setBinaryData(e.key.c_str(), const_cast<char*>(e.bytes.data()), uint32(e.bytes.size()), true) ==
               resultOk;
    case CashEntry::kList:
        return e.list && a->set(e.key.c_str(), FVariant(e.list.get())) == resultOk;
    }
    return false;
}

// An entry after the others whose key the list already holds (as read
// from a file that held it twice).
bool addEntry(IAttributes* a, const CashEntry& e)
{
    IAttributes2* a2 = nullptr;
    if (a->queryInterface(IAttributes2::iid, reinterpret_cast<void**>(&a2)) != resultOk || !a2)
        return false;
    ResultCode r = resultFalse;
    switch (e.kind) {
    case CashEntry::kInteger:
        r = a2->add(e.key.c_str(), FVariant(e.integer));
        break;
    case CashEntry::kFloat:
        r = a2->add(e.key.c_str(), FVariant(e.real));
        break;
    case CashEntry::kText:
        r = a2->add(e.key.c_str(), FVariant(e.bytes.c_str()));
        break;
    case CashEntry::kText16: {
        std::u16string t(e.bytes.size() / 2, u'\0');
        if (!t.empty())
            std::memcpy(&t[0], e.bytes.data(), t.size() * 2);
        r = a2->add(e.key.c_str(), FVariant(reinterpret_cast<const char16*>(t.c_str())));
        break;
    }
    case CashEntry::kBinary:
        r = a2->addBinaryData(e.key.c_str(), const_cast<char*>(e.bytes.data()), uint32(e.bytes.size()));
        break;
    case CashEntry::kList:
        r = e.list ? a2->add(e.key.c_str(), FVariant(e.list.get())) : resultFalse;
        break;
    }
    a2->release();
    return r == resultOk;
}

// A list nested deeper than the host keeps counts as too many entries.
constexpr int kMaxListDepth = 32;

// The entries of a list and of the lists nested in it; past limit, limit + 1.
size_t countListEntries(FUnknown* list, size_t limit, int depth = 0)
{
    IAttributes2* a2 = nullptr;
    if (!list || list->queryInterface(IAttributes2::iid, reinterpret_cast<void**>(&a2)) != resultOk || !a2)
        return 0;
    if (depth > kMaxListDepth) {
        a2->release();
        return limit + 1;
    }
    size_t n = 0;
    const int32 count = a2->countAttributes();
    for (int32 i = 0; i < count && n <= limit; ++i) {
        ++n;
        const char8* k = a2->getAttributeKey(i);
        FVariant v;
        if (k && a2->get(k, v) == resultOk && (v.getType() & FVariant::kObject))
            n += countListEntries(v.getObject(), limit - std::min(n, limit), depth + 1);
    }
    a2->release();
    return std::min(n, limit + 1);
}

size_t countEntry(const CashEntry& e)
{
    return 1 + (e.kind == CashEntry::kList ? countListEntries(e.list.get(), kMaxCashReadEntries) : 0);
}

// Every entry of a list, as it holds it, in its places (a key held twice
// twice; a nested list by reference; queues aside).
CashEntries entriesOf(IAttributes* a)
{
    CashEntries out;
    IAttributes2* a2 = nullptr;
    if (a->queryInterface(IAttributes2::iid, reinterpret_cast<void**>(&a2)) != resultOk || !a2)
        return out;
    const int32 count = a2->countAttributes();
    for (int32 i = 0; i < count; ++i) {
        const char8* k = a2->getAttributeKey(i);
        if (!k)
            continue;
        CashEntry e;
        e.key = k;
        uint32 bytes = 0;
        if (a2->getBinaryDataAt(i, nullptr, 0, &bytes) == resultOk) {
            e.kind = CashEntry::kBinary;
            e.bytes.assign(bytes, '\0');
            if (bytes && a2->getBinaryDataAt(i, &e.bytes[0], bytes, &bytes) != resultOk)
                continue;
            out.push_back(std::move(e));
            continue;
        }
        FVariant v;
        if (a2->getAt(i, v) != resultOk)
            continue;
        if (v.getType() & FVariant::kInteger) {
            e.kind = CashEntry::kInteger;
            e.integer = v.getInt();
        } else if (v.getType() & FVariant::kFloat) {
            e.kind = CashEntry::kFloat;
            e.real = v.getFloat();
        } else if (v.getType() & FVariant::kString8) {
            e.kind = CashEntry::kText;
            e.bytes = v.getString8() ? v.getString8() : "";
        } else if (v.getType() & FVariant::kString16) {
            e.kind = CashEntry::kText16;
            const char16* t = v.getString16();
            size_t n = 0;
            while (t && t[n])
                ++n;
            e.bytes.assign(reinterpret_cast<const char*>(t), n * 2);
        } else if ((v.getType() & FVariant::kObject) && v.getObject()) {
            e.kind = CashEntry::kList;
            FUnknown* o = v.getObject();
            o->addRef();
            e.list.reset(o, [](FUnknown* x) { x->release(); });
        } else {
            continue;
        }
        out.push_back(std::move(e));
    }
    a2->release();
    return out;
}

const CashEntry* findEntry(const CashEntries& list, const std::string& k)
{
    for (const CashEntry& e : list)
        if (e.key == k)
            return &e;
    return nullptr;
}

constexpr int64 kI32Min = -2147483647LL - 1;
constexpr int64 kI32Max = 2147483647LL;

class Reader {
public:
    Reader(IAttributes* a, const CashLog& log, const CashItemCheck* check) : a(a), log(log), check(check) {}

    // A value of the device's item id. Without a check, any 32-bit value.
    void item(const std::string& k, uint16 id, bool inputBus, int32& out)
    {
        int64 lo = kI32Min, hi = kI32Max;
        if (check && !(check->range && check->range(id, lo, hi))) {
            lo = 1;
            hi = 0;
        }
        if (!has(k)) {
            // Not held: a device setting stays as the device has it.
            out = 0;
            if (check && (!inputBus || lo > 0 || hi < 0))
                out = fallback(id, inputBus);
            return;
        }
        if (!integer(k, lo, hi, out) && check)
            out = fallback(id, inputBus);
    }
    // A Focus Blend block whose spot values the morph items cannot take is
    // left out whole.
    bool spotsInRange(const std::string& k, const uint8* block)
    {
        if (!check)
            return true;
        for (int32 j = 0; j < 17; ++j) {
            int64 lo = 0, hi = -1;
            if (!check->range || !check->range(uint16(MorphCompAttack + j), lo, hi)) {
                say("\"" + k + "\": the range of its spot values is unknown; skipped");
                return false;
            }
            for (int32 p = 0; p < 9; ++p) {
                const int32 at = 32 + 40 * p + 2 * j;
                const uint16 raw = uint16((block[at] << 8) | block[at + 1]);
                const int64 v = lo < 0 ? int64(int16(raw)) : int64(raw);
                if (v < lo || v > hi) {
                    say("\"" + k + "\" holds a spot value " + std::to_string(v) + " out of range; skipped");
                    return false;
                }
            }
        }
        return true;
    }

    // Held, of any kind (a binary block too).
    bool has(const std::string& k)
    {
        FVariant v;
        return a->get(k.c_str(), v) == resultOk || binaryHeld(k);
    }
    bool binaryHeld(const std::string& k)
    {
        IAttributes2* a2 = nullptr;
        if (a->queryInterface(IAttributes2::iid, reinterpret_cast<void**>(&a2)) != resultOk || !a2)
            return false;
        uint32 bytes = 0;
        const bool held = a2->getBinaryData(k.c_str(), nullptr, 0, &bytes) == resultOk;
        a2->release();
        return held;
    }
    // Held as an integer within min..max; an entry of another kind or out
    // of range counts as not held.
    bool holdsInteger(const std::string& k, int64 min, int64 max)
    {
        FVariant v;
        if (a->get(k.c_str(), v) != resultOk || !(v.getType() & FVariant::kInteger))
            return false;
        return v.getInt() >= min && v.getInt() <= max;
    }

    // Held with a value other than what the writer stores for nothing: the
    // integer 0, an empty text, a block of zero bytes.
    bool holdsValue(const std::string& k)
    {
        if (!has(k))
            return false;
        FVariant v;
        if (a->get(k.c_str(), v) == resultOk) {
            if (v.getType() & FVariant::kInteger)
                return v.getInt() != 0;
            return !(v.getType() & FVariant::kString8) || (v.getString8() && *v.getString8());
        }
        IAttributes2* a2 = nullptr;
        if (a->queryInterface(IAttributes2::iid, reinterpret_cast<void**>(&a2)) != resultOk || !a2)
            return true;
        uint32 bytes = 0;
        a2->getBinaryData(k.c_str(), nullptr, 0, &bytes);
        std::string block(bytes, '\0');
        if (bytes)
            a2->getBinaryData(k.c_str(), &block[0], bytes, &bytes);
        a2->release();
        return block.find_first_not_of('\0') != std::string::npos;
    }
    // Missing, or the integer 0.
    bool zeroOrMissing(const std::string& k)
    {
        FVariant v;
        if (!has(k))
            return true;
        if (a->get(k.c_str(), v) != resultOk)
            return false;
        return (v.getType() & FVariant::kInteger) && v.getInt() == 0;
    }

    // Missing: false, value untouched. Of another kind or out of range:
    // skipped and said.
    bool integer(const std::string& k, int64 min, int64 max, int32& out)
    {
        FVariant v;
        if (!has(k))
            return false;
        if (a->get(k.c_str(), v) != resultOk || !(v.getType() & FVariant::kInteger)) {
            say("\"" + k + "\" is not an integer; skipped");
            notTaken.push_back(k);
            return false;
        }
        const int64 x = v.getInt();
        if (x < min || x > max) {
            say("\"" + k + "\" = " + std::to_string(x) + " is out of range; skipped");
            notTaken.push_back(k);
            return false;
        }
        out = int32(x);
        return true;
    }
    void text(const std::string& k, char8* field, size_t size)
    {
        std::string t;
        if (!PAttributes::getString8(a, k.c_str(), t)) {
            if (has(k)) {
                say("\"" + k + "\" is not a text; skipped");
                notTaken.push_back(k);
            }
            return;
        }
        if (t.size() >= size || std::memchr(t.data(), 0, t.size())) {
            say("\"" + k + "\" does not fit its field of " + std::to_string(size) + " bytes; skipped");
            notTaken.push_back(k);
            return;
        }
        copyCashText(field, size, t.c_str());
    }
    void binary(const std::string& k, uint8* out, uint32 size)
    {
        IAttributes2* a2 = nullptr;
        if (a->queryInterface(IAttributes2::iid, reinterpret_cast<void**>(&a2)) != resultOk || !a2)
            return;
        uint8 buffer[kMorphPresetSize] = {};
        uint32 bytes = 0;
        const ResultCode r = a2->getBinaryData(k.c_str(), buffer, sizeof buffer, &bytes);
        a2->release();
        if (r != resultOk) {
            FVariant v;
            if (a->get(k.c_str(), v) == resultOk) {
                say("\"" + k + "\" is not binary; skipped");
                notTaken.push_back(k);
            }
            return;
        }
        if (bytes != size || size > sizeof buffer) {
            say("\"" + k + "\" is not " + std::to_string(size) + " bytes; skipped");
            notTaken.push_back(k);
            return;
        }
        std::memcpy(out, buffer, size);
    }
    void say(const std::string& s)
    {
        ++said;
        if (log)
            log("project settings: " + s);
    }

    size_t said = 0;
    // Keys held whose value was not taken as it stands.
    std::vector<std::string> notTaken;

private:
    int32 fallback(uint16 id, bool inputBus) { return check->fallback ? check->fallback(id, inputBus) : 0; }

    IAttributes* a;
    const CashLog& log;
    const CashItemCheck* check;
};

} // namespace

bool holdsStrip(const tagCustomPaneCash& bus)
{
    if (bus.insertMode == 0)
        return false;
    if (bus.drive != 0 || bus.morph != 0)
        return true;
    for (int32 v : bus.stripValues)
        if (v != 0)
            return true;
    return false;
}

bool samePorts(const tagCustomPaneCash& a, const tagCustomPaneCash& b)
{
    if (a.portCount != b.portCount)
        return false;
    for (int32 k = 0; k < a.portCount && k < 2; ++k)
        if (std::strncmp(a.portNames[k], b.portNames[k], kCashTextSize) != 0)
            return false;
    return true;
}

namespace {

// The entries of input bus b, at place i of the list, stored as input n.
void busEntries(Entries& w, const tagCustomPaneCash& b, int32 i, int32 n)
{
    const int32 d = 0;
    w.group = i;
    w.text(keyIdx("IBSNAME", d, n), b.busName, sizeof b.busName);
    for (int32 k = 0; k < b.portCount && k < 2; ++k)
        w.text(keyPort("PNAME", d, n, k), b.portNames[k], sizeof b.portNames[k]);
    const int32 busValues[9] = {b.editInsert, b.portCount, b.phaseInvert, b.highPassFilter, b.drive,
                                b.morph,      b.insertMode, b.reverbSend, b.stereoLink};
    for (int32 j = 0; j < 9; ++j)
        w.integer(keySub(kBusKeys[j], d, n), busValues[j]);
    for (int32 j = 0; j < 19; ++j)
        w.integer(keySub(kStripKeys[j], d, n), b.stripValues[j]);
    w.text(keyIdx("MORPHTBL", d, n), b.morphTableName, sizeof b.morphTableName);
    w.binary(keyIdx("MORPHPRST", d, n), b.morphPresets, kMorphPresetSize);
}

// What a family's reader works with: the set through r, the cache it
// fills, and whether every entry the writer stores of the family is there
// (its values are then the device's own where it is not).
struct FamilyRead {
    Reader& r;
    HWSetupCash& cash;
    const CashItemCheck* check;
    bool complete = true;
    bool held(const std::string& k)
    {
        const bool h = r.has(k);
        complete = complete && h;
        return h;
    }
    // A count or flag that is mistyped is read as absent (and said): read
    // as 0 it would take every stored input or the send away.
    bool heldInteger(const std::string& k, int64 min, int64 max)
    {
        const bool h = r.holdsInteger(k, min, max);
        complete = complete && h;
        return h;
    }
};

// The set and the device part: "NUMS" (read before the families, as it
// decides whether the set is read at all), the window's entries, the
// device name.
void readSet(FamilyRead& f)
{
    Reader& r = f.r;
    HWSetupCash& cash = f.cash;
    r.text("HWSETNAME", cash.setupName, sizeof cash.setupName);
    int32 tab = 0;
    if (r.integer("HWSETTAB", kI32Min, kI32Max, tab)) {
        if (tab == 0 || tab == 1)
            tab += kFirstPageTag;
        if (tab < kFirstPageTag || tab >= kFirstPageTag + kPageCount) {
            r.say("\"HWSETTAB\" = " + std::to_string(tab) + " names no page; skipped");
            tab = kFirstPageTag;
        }
    }
    cash.setupTab = tab;
    f.held(key("Name", 0));
    r.text(key("Name", 0), cash.dev.deviceName, sizeof cash.dev.deviceName);
}

void writeSet(Entries& w, const HWSetupCash& cash, const std::vector<int32>*)
{
    w.integer("NUMS", 1);
    w.text("HWSETNAME", cash.setupName, sizeof cash.setupName);
    w.integer("HWSETTAB", cash.setupTab);
    if (cash.dev.deviceName[0])
        w.text(key("Name", 0), cash.dev.deviceName, sizeof cash.dev.deviceName);
}

void readHeadphones(FamilyRead& f)
{
    Reader& r = f.r;
    tagHWSetupDev& s = f.cash.dev;
    const int32 d = 0;
    for (int32 k = 0; k < 2; ++k) {
        f.held(keySub("HWPHONE", d, k));
        f.held(keyIdx("HPASSIGN", d, k));
    }
    for (int32 k = 0; k < 2; ++k) {
        r.item(keySub("HWPHONE", d, k), uint16(PatchHeadPhone1Output + k), false, s.headphoneIndex[k]);
        if (r.has(keySub("HWPHONE", d, k)) && (s.headphoneIndex[k] < 0 || s.headphoneIndex[k] > 3)) {
            r.say("\"" + keySub("HWPHONE", d, k) + "\" = " + std::to_string(s.headphoneIndex[k]) +
                  " names no mix; skipped");
            r.notTaken.push_back(keySub("HWPHONE", d, k));
            s.headphoneIndex[k] = 0;
        }
        r.text(keyIdx("HPASSIGN", d, k), s.headphoneAssign[k], sizeof s.headphoneAssign[k]);
    }
}

void writeHeadphones(Entries& w, const HWSetupCash& cash, const std::vector<int32>*)
{
    for (int32 k = 0; k < 2; ++k) {
        w.integer(keySub("HWPHONE", 0, k), cash.dev.headphoneIndex[k]);
        w.text(keyIdx("HPASSIGN", 0, k), cash.dev.headphoneAssign[k], sizeof cash.dev.headphoneAssign[k]);
    }
}

void readReverb(FamilyRead& f)
{
    Reader& r = f.r;
    tagHWSetupDev& s = f.cash.dev;
    const int32 d = 0;
    f.held(key("AURELX", d));
    f.held(key("RTYPE", d));
    for (const char8* base : kReverbKeys)
        f.held(key(base, d));
    int32 v = 0;
    if (r.integer(key("AURELX", d), kI32Min, kI32Max, v)) {
        s.reverbEditorOpen = int16(v);
        if (s.reverbEditorOpen != v)
            r.notTaken.push_back(key("AURELX", d));
    }
    v = 0;
    r.item(key("RTYPE", d), FxRevType, false, v);
    s.reverbType = int16(v >= 0 && v <= 2 ? v : 0);
    for (int32 i = 0; i < 11; ++i)
        r.item(key(kReverbKeys[i], d), uint16(FxRevTime + i), false, s.reverbParams[i]);
}

void writeReverb(Entries& w, const HWSetupCash& cash, const std::vector<int32>*)
{
    w.integer(key("AURELX", 0), cash.dev.reverbEditorOpen);
    w.integer(key("RTYPE", 0), cash.dev.reverbType);
    for (int32 i = 0; i < 11; ++i)
        w.integer(key(kReverbKeys[i], 0), cash.dev.reverbParams[i]);
}

// The four mixes with their reverb returns and send flags, and the send
// bus's name.
void readOutputBuses(FamilyRead& f)
{
    Reader& r = f.r;
    tagHWSetupDev& s = f.cash.dev;
    const int32 d = 0;
    f.held(key("SENDBUS", d));
    // The send is one of four flags: without all four it is not known.
    bool sendHeld = true;
    for (int32 m = 0; m < 4; ++m) {
        f.held(keySub("RTNLVL", d, m));
        f.held(keyIdx("OBSNAME", d, m));
        sendHeld = f.heldInteger(keySub("REVSND", d, m), kI32Min, kI32Max) && sendHeld;
    }
    s.sendHeld = sendHeld ? 1 : 0;
    for (int32 m = 0; m < 4; ++m) {
        r.text(keyIdx("OBSNAME", d, m), s.mixBusName[m], sizeof s.mixBusName[m]);
        r.item(keySub("RTNLVL", d, m), uint16(FxRevBus1Level + m), false, s.mixReturn[m].level);
        int32 send = 0;
        if (r.integer(keySub("REVSND", d, m), kI32Min, kI32Max, send) && send != 0 && send != 1)
            r.notTaken.push_back(keySub("REVSND", d, m));
        s.mixReturn[m].send = send != 0;
        // Reserved: not read, and written as stored.
        if (r.has(keySub("MSTLVL", d, m)))
            r.notTaken.push_back(keySub("MSTLVL", d, m));
    }
    r.text(key("SENDBUS", d), s.sendBusName, sizeof s.sendBusName);
}

void writeOutputBuses(Entries& w, const HWSetupCash& cash, const std::vector<int32>*)
{
    const tagHWSetupDev& s = cash.dev;
    for (int32 m = 0; m < 4; ++m) {
        w.integer(keySub("RTNLVL", 0, m), s.mixReturn[m].level);
        w.integer(keySub("REVSND", 0, m), s.mixReturn[m].send ? 1 : 0);
        w.integer(keySub("MSTLVL", 0, m), 0);
        w.text(keyIdx("OBSNAME", 0, m), s.mixBusName[m], sizeof s.mixBusName[m]);
    }
    w.text(key("SENDBUS", 0), s.sendBusName, sizeof s.sendBusName);
}

// One stored input n into b; what it could not take is said.
void readInput(FamilyRead& f, int32 n, tagCustomPaneCash& b)
{
    Reader& r = f.r;
    const int32 d = 0;
    const size_t saidBefore = r.said;
    if (!r.has(keyIdx("IBSNAME", d, n)))
        r.say("\"" + keyIdx("IBSNAME", d, n) + "\" is missing");
    r.text(keyIdx("IBSNAME", d, n), b.busName, sizeof b.busName);
    // As many ports as it names; a port count that is missing, mistyped
    // or says otherwise is said.
    int32 named = 0;
    while (named < 2 && r.has(keyPort("PNAME", d, n, named)))
        ++named;
    int32 ports = 0;
    const std::string portsKey = keySub("PNUMS", d, n);
    const size_t saidBeforePorts = r.said;
    if (!r.has(portsKey) || !r.integer(portsKey, 0, 2, ports) || ports != named) {
        if (r.said == saidBeforePorts)
            r.say("\"" + portsKey + "\" " + (r.has(portsKey) ? "does not count" : "is missing; read from") + " its " +
                  std::to_string(named) + " port names");
        ports = named;
    }
    b.portCount = ports;
    for (int32 k = 0; k < ports; ++k)
        r.text(keyPort("PNAME", d, n, k), b.portNames[k], sizeof b.portNames[k]);
    // Flags and modes of the pane, then the device's items.
    const CashItemCheck* check = f.check;
    const int64 limit = check ? 1 : kI32Max;
    r.integer(keySub("CSTRIP", d, n), check ? 0 : kI32Min, limit, b.editInsert);
    r.integer(keySub("IPOINT", d, n), check ? 0 : kI32Min, check ? 2 : kI32Max, b.insertMode);
    r.integer(keySub("FXLINK", d, n), check ? 0 : kI32Min, limit, b.stereoLink);
    r.item(keySub("IPHASE", d, n), ChPhaseOnf, true, b.phaseInvert);
    r.item(keySub("HPF", d, n), ChHpfOnf, true, b.highPassFilter);
    r.item(keySub("RSEND", d, n), ChSendFxBusLevel, true, b.reverbSend);
    // The strip's part holds a strip only on an insert, and only when one
    // was there to capture: without, the writer leaves it all zero, which
    // is no value of the strip's and goes nowhere.
    bool strip = b.insertMode != 0 &&
                 !(r.zeroOrMissing(keySub("DRIVE", d, n)) && r.zeroOrMissing(keySub("MORPH", d, n)));
    for (int32 j = 0; !strip && b.insertMode != 0 && j < 19; ++j)
        strip = !r.zeroOrMissing(keySub(kStripKeys[j], d, n));
    if (strip) {
        r.item(keySub("DRIVE", d, n), FxCompDrive, true, b.drive);
        r.item(keySub("MORPH", d, n), FxMorphValue, true, b.morph);
        for (int32 j = 0; j < 19; ++j)
            r.item(keySub(kStripKeys[j], d, n), kChannelStripIds[j], true, b.stripValues[j]);
        r.text(keyIdx("MORPHTBL", d, n), b.morphTableName, sizeof b.morphTableName);
        r.binary(keyIdx("MORPHPRST", d, n), b.morphPresets, kMorphPresetSize);
        if (!r.spotsInRange(keyIdx("MORPHPRST", d, n), b.morphPresets))
            std::memset(b.morphPresets, 0, sizeof b.morphPresets);
        return;
    }
    // A strip's values stored without the strip are not read: said (once
    // for the input), so that the input is written back as stored.
    if (r.said != saidBefore)
        return;
    std::vector<std::string> stripKeys = {keySub("DRIVE", d, n), keySub("MORPH", d, n), keyIdx("MORPHTBL", d, n),
                                          keyIdx("MORPHPRST", d, n)};
    for (const char8* base : kStripKeys)
        stripKeys.push_back(keySub(base, d, n));
    for (const std::string& k : stripKeys)
        if (r.holdsValue(k)) {
            r.say("\"" + k + "\" holds a value of a strip the input does not have; skipped");
            break;
        }
}

// The input count and every stored input below the bound, whatever gaps
// its indices leave, in their order, each noting the index it was read
// from; a set without a device part holds none.
void readInputs(FamilyRead& f)
{
    Reader& r = f.r;
    HWSetupCash& cash = f.cash;
    tagHWSetupDev& s = cash.dev;
    const int32 d = 0;
    const bool deviceHeld = r.has(key("Name", d));
    auto busPresent = [&r, d](int32 n) {
        for (const char8* base : {"IBSNAME", "PNAME"})
            if (r.has(base == std::string("PNAME") ? keyPort(base, d, n, 0) : keyIdx(base, d, n)))
                return true;
        for (const char8* base : kBusKeys)
            if (r.has(keySub(base, d, n)))
                return true;
        return false;
    };
    std::vector<int32> stored;
    for (int32 n = 0; deviceHeld && n < kMaxCashInputBuses; ++n)
        if (busPresent(n))
            stored.push_back(n);
    const int32 present = int32(stored.size());
    const std::string countKey = key("PNNUMS", d);
    const bool countTaken = f.heldInteger(countKey, 0, kMaxCashInputBuses);
    s.busesHeld = countTaken || present > 0 ? 1 : 0;
    int32 buses = 0;
    const size_t saidBeforeCount = r.said;
    if (deviceHeld && (!r.integer(countKey, 0, kMaxCashInputBuses, buses) || buses != present)) {
        if (!r.has(countKey))
            r.say("\"" + countKey + "\" is missing; its " + std::to_string(present) + " stored inputs are read");
        else if (r.said == saidBeforeCount)
            r.say("\"" + countKey + "\" does not count its " + std::to_string(present) +
                  " stored inputs; they are read");
        cash.untakenKeys.push_back(countKey);
    }
    for (int32 i = 0; i < present; ++i) {
        // What the reader cannot take of an input keeps the whole input as
        // its file holds it: noted by its place in the list.
        const size_t saidBefore = r.said;
        auto* b = new tagCustomPaneCash{};
        readInput(f, stored[size_t(i)], *b);
        if (r.said != saidBefore)
            cash.untakenBuses.push_back(i);
        s.inputBuses.push_back(b);
        cash.busIndex.push_back(stored[size_t(i)]);
    }
}

// Input i stored as at[i], where at names one.
void writeInputs(Entries& w, const HWSetupCash& cash, const std::vector<int32>* at)
{
    const auto& buses = cash.dev.inputBuses;
    w.integer(key("PNNUMS", 0), int64(buses.size()));
    for (size_t i = 0; i < buses.size(); ++i)
        busEntries(w, *buses[i], int32(i), at && i < at->size() ? (*at)[i] : int32(i));
}

// The set's key families, in the order of the set. Each key is a base name
// and the device's digits (0 as stored), then its index by its form: the
// device alone ("RTIME0"), a "-" and a sub-index ("RTNLVL0-2"), an index
// run together ("OBSNAME02"), or an input run together, " " and a port
// ("PNAME03 1"). A key of no family is a later version's, kept as read.
// The device families are written with a device name only.
enum class IndexRule : uint8 { kAlone, kDevice, kSub, kRunTogether, kPort };

struct KeyForm {
    std::string base;
    IndexRule rule;
};

struct KeyFamily {
    CashFamily family;
    std::vector<KeyForm> forms;
    void (*read)(FamilyRead&);
    void (*write)(Entries&, const HWSetupCash&, const std::vector<int32>*);
};

std::vector<KeyForm> formsOf(const char8* const* bases, size_t n, IndexRule rule)
{
    std::vector<KeyForm> out;
    for (size_t i = 0; i < n; ++i)
        out.push_back({bases[i], rule});
    return out;
}

const std::vector<KeyFamily>& keyFamilies()
{
    static const std::vector<KeyFamily> families = [] {
        std::vector<KeyForm> reverb = {{"AURELX", IndexRule::kDevice}, {"RTYPE", IndexRule::kDevice}};
        for (const KeyForm& f : formsOf(kReverbKeys, 11, IndexRule::kDevice))
            reverb.push_back(f);
        std::vector<KeyForm> input = {{"PNNUMS", IndexRule::kDevice},
                                      {"IBSNAME", IndexRule::kRunTogether},
                                      {"PNAME", IndexRule::kPort}};
        for (const KeyForm& f : formsOf(kBusKeys, 9, IndexRule::kSub))
            input.push_back(f);
        for (const KeyForm& f : formsOf(kStripKeys, 19, IndexRule::kSub))
            input.push_back(f);
        input.push_back({"MORPHTBL", IndexRule::kRunTogether});
        input.push_back({"MORPHPRST", IndexRule::kRunTogether});
        return std::vector<KeyFamily>{
            {CashFamily::kSet,
             {{"NUMS", IndexRule::kAlone},
              {"HWSETNAME", IndexRule::kAlone},
              {"HWSETTAB", IndexRule::kAlone},
              {"Name", IndexRule::kDevice}},
             readSet,
             writeSet},
            {CashFamily::kHeadphones,
             {{"HWPHONE", IndexRule::kSub}, {"HPASSIGN", IndexRule::kRunTogether}},
             readHeadphones,
             writeHeadphones},
            {CashFamily::kReverb, reverb, readReverb, writeReverb},
            {CashFamily::kOutputBus,
             {{"RTNLVL", IndexRule::kSub},
              {"REVSND", IndexRule::kSub},
              {"MSTLVL", IndexRule::kSub},
              {"OBSNAME", IndexRule::kRunTogether},
              {"SENDBUS", IndexRule::kDevice}},
             readOutputBuses,
             writeOutputBuses},
            {CashFamily::kInput, input, readInputs, writeInputs},
        };
    }();
    return families;
}

// The entries of cash, input i stored as at[i] where at names one.
CashEntries entriesAt(const HWSetupCash& cash, const std::vector<int32>* at)
{
    CashEntries out;
    Entries w(out);
    for (const KeyFamily& f : keyFamilies()) {
        if (f.family != CashFamily::kSet && !cash.dev.deviceName[0])
            break;
        f.write(w, cash, at);
    }
    return out;
}

} // namespace

CashEntries cashEntries(const HWSetupCash& cash)
{
    return entriesAt(cash, nullptr);
}

namespace {

// The index after a base name of device 0 by rule (at: the device's digit),
// -1 for none.
int64 indexAfter(const std::string& k, size_t at, IndexRule rule)
{
    if (rule == IndexRule::kAlone || rule == IndexRule::kDevice || at >= k.size() || k[at] != '0')
        return -1;
    ++at;
    if (rule == IndexRule::kSub) {
        if (at >= k.size() || k[at] != '-')
            return -1;
        ++at;
    }
    int64 n = 0;
    size_t end = at;
    while (end < k.size() && std::isdigit(static_cast<unsigned char>(k[end])) && n <= kI32Max)
        n = n * 10 + (k[end++] - '0');
    if (end == at || n > kI32Max)
        return -1;
    const bool whole = end == k.size() || (rule == IndexRule::kPort && k[end] == ' ');
    return whole ? n : -1;
}

} // namespace

CashKey classifyCashKey(const std::string& k)
{
    for (const KeyFamily& family : keyFamilies())
        for (const KeyForm& f : family.forms) {
            const size_t from = f.base.size();
            if (k.compare(0, from, f.base) != 0)
                continue;
            if (f.rule == IndexRule::kAlone) {
                if (k.size() == from)
                    return {family.family, -1};
                continue;
            }
            if (from < k.size() && std::isdigit(static_cast<unsigned char>(k[from])) &&
                k.find_first_not_of(kIndexChars, from) == std::string::npos)
                return {family.family, family.family == CashFamily::kInput ? indexAfter(k, from, f.rule) : -1};
        }
    return {};
}

bool knownCashKey(const std::string& k)
{
    return classifyCashKey(k).family != CashFamily::kUnknown;
}

bool cashDiffers(const HWSetupCash& stored, const HWSetupCash& now)
{
    const CashEntries a = cashEntries(stored);
    const CashEntries b = cashEntries(now);
    auto window = [](const CashEntry& e) { return e.key == "HWSETNAME" || e.key == "HWSETTAB"; };
    size_t i = 0, j = 0;
    for (;; ++i, ++j) {
        while (i < a.size() && window(a[i]))
            ++i;
        while (j < b.size() && window(b[j]))
            ++j;
        if (i == a.size() || j == b.size())
            return i != a.size() || j != b.size();
        if (a[i].key != b[j].key || !a[i].sameValue(b[j]))
            return true;
    }
}

void settleCash(HWSetupCash& cash)
{
    cash.settled = cashEntries(cash);
}

namespace {

bool untakenBus(const HWSetupCash& cash, int32 n)
{
    return std::find(cash.untakenBuses.begin(), cash.untakenBuses.end(), n) != cash.untakenBuses.end();
}

bool untakenKey(const HWSetupCash& cash, const std::string& k)
{
    return std::find(cash.untakenKeys.begin(), cash.untakenKeys.end(), k) != cash.untakenKeys.end();
}

// A bus is unchanged while every entry of it is what it was once settled.
bool busUnchanged(const HWSetupCash& cash, const CashEntries& now, int32 n)
{
    size_t inNow = 0, inSettled = 0;
    for (const CashEntry& e : cash.settled)
        inSettled += e.group == n ? 1 : 0;
    for (const CashEntry& e : now) {
        if (e.group != n)
            continue;
        ++inNow;
        const CashEntry* was = findEntry(cash.settled, e.key);
        if (!was || !was->sameValue(e))
            return false;
    }
    return inNow == inSettled;
}

bool keyUnchanged(const HWSetupCash& cash, const CashEntry& e)
{
    const CashEntry* was = findEntry(cash.settled, e.key);
    return was && was->sameValue(e);
}

} // namespace

std::vector<int32> cashInputIndices(const HWSetupCash& cash)
{
    const auto& buses = cash.dev.inputBuses;
    auto storedAt = [&cash](size_t i) { return i < cash.busIndex.size() ? int64(cash.busIndex[i]) : int64(-1); };
    // The inputs of the entries kept as read, and the inputs' own indices.
    std::set<int64> kept, stored;
    for (size_t p : cash.keptAt) {
        const CashKey c = p < cash.read.size() ? classifyCashKey(cash.read[p].key) : CashKey{};
        if (c.family == CashFamily::kInput && c.index >= 0)
            kept.insert(c.index);
    }
    for (size_t i = 0; i < buses.size(); ++i)
        if (storedAt(i) >= 0)
            stored.insert(storedAt(i));
    std::vector<int32> out(buses.size());
    std::set<int64> used;
    int64 last = -1;
    int64 highest = -1;
    for (size_t i = 0; i < buses.size(); ++i) {
        int64 n = storedAt(i);
        if (n < 0 || used.count(n)) {
            n = last + 1;
            while (kept.count(n) || stored.count(n) || used.count(n))
                ++n;
        }
        out[i] = int32(std::min<int64>(n, kI32Max));
        used.insert(n);
        last = n;
        highest = std::max(highest, n);
    }
    // Past what the reader reads, the first free indices in turn.
    if (highest >= kMaxCashInputBuses) {
        int64 n = 0;
        for (size_t i = 0; i < buses.size(); ++i, ++n) {
            while (kept.count(n))
                ++n;
            out[i] = int32(n);
        }
    }
    return out;
}

CashEntries plannedCashSet(const HWSetupCash& cash, std::vector<bool>* repeated)
{
    const std::vector<int32> at = cashInputIndices(cash);
    const CashEntries own = entriesAt(cash, &at);
    // The same entries under the inputs' places, as the change checks see them.
    const CashEntries now = cashEntries(cash);
    std::unordered_map<std::string, size_t> first;  // a key's first place in the set read
    for (size_t p = 0; p < cash.read.size(); ++p)
        first.emplace(cash.read[p].key, p);
    // Keys whose first entry is kept as read (a key's later entries are
    // kept beside the one the program writes).
    std::unordered_set<std::string> keptKeys;
    for (size_t p : cash.keptAt)
        if (p < cash.read.size() && first[cash.read[p].key] == p)
            keptKeys.insert(cash.read[p].key);
    auto readEntry = [&](const std::string& k) -> const CashEntry* {
        auto it = first.find(k);
        return it == first.end() ? nullptr : &cash.read[it->second];
    };
    // Each entry where the set read held its key; one it did not hold after
    // the entry before it.
    struct Placed {
        CashEntry entry;
        int64 at;
        int rank;
        size_t seq;
    };
    std::vector<Placed> placed;
    int64 anchor = -1;
    auto put = [&](CashEntry e) {
        // An entry kept as read is never replaced by the program's.
        if (keptKeys.count(e.key))
            return;
        auto it = first.find(e.key);
        if (it != first.end())
            anchor = int64(it->second);
        placed.push_back({std::move(e), anchor, it != first.end() ? 0 : 1, placed.size()});
    };
    // An input not taken as it stood, while unchanged: the keys it was read
    // from, in the order of its entries.
    int32 bus = -1;
    bool busAsRead = false;
    CashEntries storedKeys;
    size_t inBus = 0;
    for (size_t i = 0; i < own.size(); ++i) {
        const CashEntry& e = own[i];
        if (e.group >= 0 && e.group != bus) {
            bus = e.group;
            busAsRead = untakenBus(cash, bus) && busUnchanged(cash, now, bus);
            storedKeys.clear();
            inBus = 0;
            if (busAsRead) {
                Entries w(storedKeys);
                const size_t g = size_t(bus);
                busEntries(w, *cash.dev.inputBuses[g], bus, g < cash.busIndex.size() ? cash.busIndex[g] : bus);
            }
        }
        if (e.group >= 0 && busAsRead) {
            const std::string& k = inBus < storedKeys.size() ? storedKeys[inBus].key : e.key;
            ++inBus;
            // Left out when the file held none.
            if (const CashEntry* r = readEntry(k)) {
                CashEntry back = *r;
                back.key = e.key;
                back.group = e.group;
                put(std::move(back));
            }
        } else if (e.group < 0 && untakenKey(cash, e.key) && keyUnchanged(cash, now[i])) {
            if (const CashEntry* r = readEntry(e.key))
                put(*r);
        } else {
            put(e);
        }
    }
    for (size_t p : cash.keptAt)
        if (p < cash.read.size())
            placed.push_back({cash.read[p], int64(p), 0, placed.size()});
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& x, const Placed& y) {
        return x.at != y.at ? x.at < y.at : x.rank != y.rank ? x.rank < y.rank : x.seq < y.seq;
    });
    CashEntries out;
    out.reserve(placed.size());
    std::unordered_set<std::string> written;
    if (repeated)
        repeated->clear();
    for (Placed& p : placed) {
        if (repeated)
            repeated->push_back(!written.insert(p.entry.key).second);
        out.push_back(std::move(p.entry));
    }
    return out;
}

size_t countPlannedEntries(const CashEntries& set)
{
    size_t n = 0;
    for (const CashEntry& e : set)
        n += countEntry(e);
    return n;
}

bool cashSetFits(const HWSetupCash& cash)
{
    return countPlannedEntries(plannedCashSet(cash, nullptr)) <= kMaxCashReadEntries;
}

bool writeCashAttributes(IAttributes* attributes, const HWSetupCash& cash)
{
    if (!attributes)
        return false;
    std::vector<bool> repeated;
    const CashEntries set = plannedCashSet(cash, &repeated);
    // Never a set the reader would refuse.
    if (countPlannedEntries(set) > kMaxCashReadEntries)
        return false;
    bool ok = true;
    for (size_t i = 0; i < set.size(); ++i)
        ok = (repeated[i] ? addEntry(attributes, set[i]) : writeEntry(attributes, set[i])) && ok;
    return ok;
}

void cashStored(HWSetupCash& cash)
{
    const CashEntries now = cashEntries(cash);
    auto& buses = cash.untakenBuses;
    buses.erase(std::remove_if(buses.begin(), buses.end(),
                               [&](int32 n) { return !busUnchanged(cash, now, n); }),
                buses.end());
    auto& keys = cash.untakenKeys;
    keys.erase(std::remove_if(keys.begin(), keys.end(),
                              [&](const std::string& k) {
                                  const CashEntry* e = findEntry(now, k);
                                  return !e || !keyUnchanged(cash, *e);
                              }),
               keys.end());
}

size_t countCashEntries(IAttributes* attributes)
{
    return countListEntries(attributes, kMaxCashReadEntries);
}

std::string tooManyCashEntries()
{
    return "the set holds more than " + std::to_string(kMaxCashReadEntries) +
           " entries; it is not read, and the project keeps it as it is";
}

namespace {

// Up to three keys named, and how many more.
std::string namedKeys(const std::vector<std::string>& keys)
{
    std::string named;
    for (size_t i = 0; i < keys.size() && i < 3; ++i)
        named += (i ? ", \"" : "\"") + keys[i] + "\"";
    if (keys.size() > 3)
        named += " and " + std::to_string(keys.size() - 3) + " more";
    return named;
}

// Keeps every entry the reader did not take, to write it back as read: a
// key's entries after its first, the keys of a later version, and entries
// of the set's forms it did not read; says what it kept of the set's own.
void keepUntaken(Reader& r, HWSetupCash& cash)
{
    std::unordered_set<std::string> taken;
    for (const CashEntry& e : entriesAt(cash, &cash.busIndex))
        taken.insert(e.key);
    std::unordered_set<std::string> seen;
    std::vector<std::string> others, twice;
    std::set<int64> beyond;
    for (size_t p = 0; p < cash.read.size(); ++p) {
        const std::string& k = cash.read[p].key;
        if (!seen.insert(k).second) {
            cash.keptAt.push_back(p);
            if (std::find(twice.begin(), twice.end(), k) == twice.end())
                twice.push_back(k);
            continue;
        }
        const CashKey c = classifyCashKey(k);
        if (c.family == CashFamily::kUnknown) {
            cash.keptAt.push_back(p);
            continue;
        }
        if (taken.count(k))
            continue;
        cash.keptAt.push_back(p);
        cash.keptKeys.push_back(k);
        if (c.family == CashFamily::kInput && c.index >= kMaxCashInputBuses)
            beyond.insert(c.index);
        else
            others.push_back(k);
    }
    if (!beyond.empty()) {
        const std::string which = beyond.size() == 1 ? "stored input " + std::to_string(*beyond.begin()) + " is"
                                                     : "stored inputs " + std::to_string(*beyond.begin()) + " to " +
                                                           std::to_string(*beyond.rbegin()) + " (" +
                                                           std::to_string(beyond.size()) + " inputs) are";
        r.say(which + " beyond the " + std::to_string(kMaxCashInputBuses) +
              " this version reads; kept in the project as stored");
    }
    if (!others.empty())
        r.say(namedKeys(others) + (others.size() == 1 ? " belongs" : " belong") +
              " to nothing this version reads; kept in the project as stored");
    if (!twice.empty())
        r.say(namedKeys(twice) + (twice.size() == 1 ? " is" : " are") +
              " stored more than once; the first entry is read, the others are kept in the project as stored");
}

} // namespace

bool readCashAttributes(IAttributes* attributes, HWSetupCash& cash, const CashLog& log, const CashItemCheck* check)
{
    if (!attributes)
        return false;
    Reader r(attributes, log, check);
    if (countCashEntries(attributes) > kMaxCashReadEntries) {
        r.say(tooManyCashEntries());
        return false;
    }
    const int32 d = 0;
    int32 nums = 0;
    // A section count that is missing or mistyped takes nothing away: the
    // one section is read when its device part is there.
    const bool numsTaken = r.has("NUMS") && r.holdsInteger("NUMS", 1, kI32Max);
    if (!numsTaken && !r.has(key("Name", d)))
        return false;
    if (numsTaken)
        r.integer("NUMS", 1, kI32Max, nums);
    else if (!r.has("NUMS"))
        r.say("\"NUMS\" is missing; the one device section is read");
    else
        r.integer("NUMS", 1, kI32Max, nums);  // said there
    if (nums > 1)
        r.say("only the first of " + std::to_string(nums) + " device sections is read");

    IProject* project = cash.project;
    cash.clear();
    cash.project = project;
    cash.read = entriesOf(attributes);
    // The sections a count above one counts are kept as stored, and so is
    // the count with them.
    if (!numsTaken || nums != 1)
        cash.untakenKeys.push_back("NUMS");
    // Each family in the set's order; a set without every entry of the
    // device part (their values are then the device's own) is captured
    // again once recalled.
    FamilyRead f{r, cash, check};
    for (const KeyFamily& family : keyFamilies())
        family.read(f);
    cash.dev.complete = f.complete ? 1 : 0;
    // An entry of the set outside the inputs that was not taken as it stands
    // is written back as stored while its setting is as it was opened.
    for (const std::string& k : r.notTaken)
        if (classifyCashKey(k).index < 0 &&
            std::find(cash.untakenKeys.begin(), cash.untakenKeys.end(), k) == cash.untakenKeys.end())
            cash.untakenKeys.push_back(k);
    keepUntaken(r, cash);
    settleCash(cash);
    return true;
}

} // namespace Ostrel
