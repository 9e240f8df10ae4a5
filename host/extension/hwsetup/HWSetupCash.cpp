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
    std::memset(setupName, 0, sizeof setupName);
    setupTab = 0;
    dev = tagHWSetupDev{};
    read.clear();
    untakenKeys.clear();
    untakenBuses.clear();
    settled.clear();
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

// Every entry of a list, as it holds it (a nested list by reference; queues
// aside).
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
        if (a2->getBinaryData(k, nullptr, 0, &bytes) == resultOk) {
            e.kind = CashEntry::kBinary;
            e.bytes.assign(bytes, '\0');
            if (bytes && a2->getBinaryData(k, &e.bytes[0], bytes, &bytes) != resultOk)
                continue;
            out.push_back(std::move(e));
            continue;
        }
        FVariant v;
        if (a->get(k, v) != resultOk)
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
        FVariant v;
        if (a->get(k.c_str(), v) != resultOk) {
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

    bool has(const std::string& k)
    {
        FVariant v;
        return a->get(k.c_str(), v) == resultOk;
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

    // Missing, or the integer 0.
    bool zeroOrMissing(const std::string& k)
    {
        FVariant v;
        if (a->get(k.c_str(), v) != resultOk)
            return true;
        return (v.getType() & FVariant::kInteger) && v.getInt() == 0;
    }

    // Missing: false, value untouched. Of another kind or out of range:
    // skipped and said.
    bool integer(const std::string& k, int64 min, int64 max, int32& out)
    {
        FVariant v;
        if (a->get(k.c_str(), v) != resultOk)
            return false;
        if (!(v.getType() & FVariant::kInteger)) {
            say("\"" + k + "\" is not an integer; skipped");
            return false;
        }
        const int64 x = v.getInt();
        if (x < min || x > max) {
            say("\"" + k + "\" = " + std::to_string(x) + " is out of range; skipped");
            return false;
        }
        out = int32(x);
        return true;
    }
    void text(const std::string& k, char8* field, size_t size)
    {
        std::string t;
        if (!PAttributes::getString8(a, k.c_str(), t))
            return;
        if (t.size() >= size || std::memchr(t.data(), 0, t.size())) {
            say("\"" + k + "\" does not fit its field of " + std::to_string(size) + " bytes; skipped");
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
            if (a->get(k.c_str(), v) == resultOk)
                say("\"" + k + "\" is not binary; skipped");
            return;
        }
        if (bytes != size || size > sizeof buffer) {
            say("\"" + k + "\" is not " + std::to_string(size) + " bytes; skipped");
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
                                b.morph,      b.insertMode, b.reverbSend, 0};
    for (int32 j = 0; j < 9; ++j)
        w.integer(keySub(kBusKeys[j], d, n), busValues[j]);
    for (int32 j = 0; j < 19; ++j)
        w.integer(keySub(kStripKeys[j], d, n), b.stripValues[j]);
    w.text(keyIdx("MORPHTBL", d, n), b.morphTableName, sizeof b.morphTableName);
    w.binary(keyIdx("MORPHPRST", d, n), b.morphPresets, kMorphPresetSize);
}

// The entries of cash, input i stored as at[i] where at names one.
CashEntries entriesAt(const HWSetupCash& cash, const std::vector<int32>* at)
{
    CashEntries out;
    Entries w(out);
    const tagHWSetupDev& s = cash.dev;
    const int32 d = 0;
    w.integer("NUMS", 1);
    w.text("HWSETNAME", cash.setupName, sizeof cash.setupName);
    w.integer("HWSETTAB", cash.setupTab);
    if (!s.deviceName[0])
        return out;
    w.text(key("Name", d), s.deviceName, sizeof s.deviceName);
    for (int32 k = 0; k < 2; ++k) {
        w.integer(keySub("HWPHONE", d, k), s.headphoneIndex[k]);
        w.text(keyIdx("HPASSIGN", d, k), s.headphoneAssign[k], sizeof s.headphoneAssign[k]);
    }
    w.integer(key("AURELX", d), s.reverbEditorOpen);
    w.integer(key("RTYPE", d), s.reverbType);
    for (int32 i = 0; i < 11; ++i)
        w.integer(key(kReverbKeys[i], d), s.reverbParams[i]);
    for (int32 m = 0; m < 4; ++m) {
        w.integer(keySub("RTNLVL", d, m), s.mixReturn[m].level);
        w.integer(keySub("REVSND", d, m), s.mixReturn[m].send ? 1 : 0);
        w.integer(keySub("MSTLVL", d, m), 0);
        w.text(keyIdx("OBSNAME", d, m), s.mixBusName[m], sizeof s.mixBusName[m]);
    }
    w.text(key("SENDBUS", d), s.sendBusName, sizeof s.sendBusName);
    w.integer(key("PNNUMS", d), int64(s.inputBuses.size()));
    for (size_t i = 0; i < s.inputBuses.size(); ++i)
        busEntries(w, *s.inputBuses[i], int32(i), at && i < at->size() ? (*at)[i] : int32(i));
    return out;
}

} // namespace

CashEntries cashEntries(const HWSetupCash& cash)
{
    return entriesAt(cash, nullptr);
}

namespace {

// The set's key forms, taken from the one list: a base name followed by an
// index ("RTIME0", "PNAME00 1"), or a key that stands alone ("NUMS"). A set
// with a device and one input on two ports holds every form.
struct KeyForm {
    std::string base;
    bool indexed;
};

const std::vector<KeyForm>& cashKeyForms()
{
    static const std::vector<KeyForm> forms = [] {
        HWSetupCash full;
        copyCashText(full.dev.deviceName, sizeof full.dev.deviceName, "ZQ640");
        full.dev.inputBuses.push_back(new tagCustomPaneCash{});
        full.dev.inputBuses.back()->portCount = 2;
        std::vector<KeyForm> out;
        for (const CashEntry& e : cashEntries(full)) {
            const size_t end = e.key.find_last_not_of(kIndexChars) + 1;
            KeyForm form{e.key.substr(0, end), end != e.key.size()};
            if (std::none_of(out.begin(), out.end(), [&form](const KeyForm& f) {
                    return f.base == form.base && f.indexed == form.indexed;
                }))
                out.push_back(std::move(form));
        }
        return out;
    }();
    return forms;
}

} // namespace

bool knownCashKey(const std::string& k)
{
    for (const KeyForm& f : cashKeyForms()) {
        if (!f.indexed) {
            if (k == f.base)
                return true;
            continue;
        }
        const size_t from = f.base.size();
        if (k.compare(0, from, f.base) == 0 && from < k.size() &&
            std::isdigit(static_cast<unsigned char>(k[from])) &&
            k.find_first_not_of(kIndexChars, from) == std::string::npos)
            return true;
    }
    return false;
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

// The most entries the writer makes of its own: a device with every input
// it reads, each on two ports.
size_t mostOwnEntries()
{
    static const size_t most = [] {
        HWSetupCash full;
        copyCashText(full.dev.deviceName, sizeof full.dev.deviceName, "ZQ640");
        for (int32 n = 0; n < kMaxCashInputBuses; ++n) {
            full.dev.inputBuses.push_back(new tagCustomPaneCash{});
            full.dev.inputBuses.back()->portCount = 2;
        }
        return cashEntries(full).size();
    }();
    return most;
}

} // namespace

bool writeCashAttributes(IAttributes* attributes, const HWSetupCash& cash)
{
    if (!attributes)
        return false;
    const CashEntries now = cashEntries(cash);
    std::unordered_set<std::string> own;
    for (const CashEntry& e : now)
        own.insert(e.key);
    const std::unordered_set<std::string> kept(cash.keptKeys.begin(), cash.keptKeys.end());
    std::unordered_map<std::string, const CashEntry*> read;
    // What the reader did not take, and a later version's keys, as read;
    // a key the set writes itself now is the set's.
    std::vector<const CashEntry*> asRead;
    size_t total = now.size();
    for (const CashEntry& r : cash.read) {
        read.emplace(r.key, &r);
        if (own.count(r.key) || (knownCashKey(r.key) && !kept.count(r.key)))
            continue;
        asRead.push_back(&r);
        total += countEntry(r);
    }
    // Never more than a set the reader takes with what the writer adds to
    // it, which the host keeps.
    if (total > kMaxCashReadEntries + mostOwnEntries())
        return false;
    auto readEntry = [&read](const std::string& k) -> const CashEntry* {
        auto it = read.find(k);
        return it == read.end() ? nullptr : it->second;
    };
    bool ok = true;
    // An input not taken as it stood, while unchanged: the keys it was read
    // from, in the order of its entries.
    int32 bus = -1;
    bool busAsRead = false;
    CashEntries storedKeys;
    size_t inBus = 0;
    for (const CashEntry& e : now) {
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
                ok = writeEntry(attributes, back) && ok;
            }
        } else if (e.group < 0 && untakenKey(cash, e.key) && keyUnchanged(cash, e)) {
            if (const CashEntry* r = readEntry(e.key))
                ok = writeEntry(attributes, *r) && ok;
        } else {
            ok = writeEntry(attributes, e) && ok;
        }
    }
    for (const CashEntry* r : asRead)
        ok = writeEntry(attributes, *r) && ok;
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

// The index of the input a key of the set's forms names, -1 for a key of
// the rest of the set. The writer's device index is 0, so the digits after
// it are the input's.
int32 inputOfKey(const std::string& k)
{
    static const std::vector<std::string> bases = [] {
        HWSetupCash one;
        copyCashText(one.dev.deviceName, sizeof one.dev.deviceName, "ZQ640");
        one.dev.inputBuses.push_back(new tagCustomPaneCash{});
        one.dev.inputBuses.back()->portCount = 2;
        std::vector<std::string> out;
        for (const CashEntry& e : cashEntries(one))
            if (e.group == 0)
                out.push_back(e.key.substr(0, e.key.find_last_not_of(kIndexChars) + 1));
        return out;
    }();
    for (const std::string& b : bases) {
        if (k.compare(0, b.size(), b) != 0 || k.size() < b.size() + 2 || k[b.size()] != '0')
            continue;
        size_t at = b.size() + 1;
        if (k[at] == '-')
            ++at;
        int64 n = 0;
        size_t end = at;
        while (end < k.size() && std::isdigit(static_cast<unsigned char>(k[end])) && n <= kI32Max)
            n = n * 10 + (k[end++] - '0');
        if (end > at && n <= kI32Max && (end == k.size() || k[end] == ' '))
            return int32(n);
    }
    return -1;
}

// Keeps every entry of the set's forms that the reader did not take, to
// write it back as read, and says what it kept.
void keepUntaken(Reader& r, HWSetupCash& cash)
{
    std::unordered_set<std::string> taken;
    for (const CashEntry& e : entriesAt(cash, &cash.busIndex))
        taken.insert(e.key);
    std::vector<std::string> others;
    std::set<int32> beyond;
    for (const CashEntry& e : cash.read) {
        if (taken.count(e.key) || !knownCashKey(e.key))
            continue;
        cash.keptKeys.push_back(e.key);
        const int32 n = inputOfKey(e.key);
        if (n >= kMaxCashInputBuses)
            beyond.insert(n);
        else
            others.push_back(e.key);
    }
    if (!beyond.empty()) {
        const std::string which = beyond.size() == 1 ? "stored input " + std::to_string(*beyond.begin()) + " is"
                                                     : "stored inputs " + std::to_string(*beyond.begin()) + " to " +
                                                           std::to_string(*beyond.rbegin()) + " (" +
                                                           std::to_string(beyond.size()) + " inputs) are";
        r.say(which + " beyond the " + std::to_string(kMaxCashInputBuses) +
              " this version reads; kept in the project as stored");
    }
    if (!others.empty()) {
        std::string named;
        for (size_t i = 0; i < others.size() && i < 3; ++i)
            named += (i ? ", \"" : "\"") + others[i] + "\"";
        if (others.size() > 3)
            named += " and " + std::to_string(others.size() - 3) + " more";
        r.say(named + (others.size() == 1 ? " belongs" : " belong") +
              " to nothing this version reads; kept in the project as stored");
    }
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
    if (!numsTaken)
        cash.untakenKeys.push_back("NUMS");
    tagHWSetupDev& s = cash.dev;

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

    // Every entry of the device part the writer stores with a device name.
    bool complete = true;
    auto held = [&r, &complete](const std::string& k) {
        const bool h = r.has(k);
        complete = complete && h;
        return h;
    };
    held(key("Name", d));
    held(key("AURELX", d));
    held(key("RTYPE", d));
    held(key("SENDBUS", d));
    for (int32 k = 0; k < 2; ++k) {
        held(keySub("HWPHONE", d, k));
        held(keyIdx("HPASSIGN", d, k));
    }
    for (const char8* base : kReverbKeys)
        held(key(base, d));
    // A count or flag that is mistyped is read as absent (and said below):
    // read as 0 it would take every stored input or the send away.
    auto heldInteger = [&r, &complete](const std::string& k, int64 min, int64 max) {
        const bool h = r.holdsInteger(k, min, max);
        complete = complete && h;
        return h;
    };
    // The send is one of four flags: without all four it is not known.
    bool sendHeld = true;
    for (int32 m = 0; m < 4; ++m) {
        held(keySub("RTNLVL", d, m));
        held(keyIdx("OBSNAME", d, m));
        sendHeld = heldInteger(keySub("REVSND", d, m), kI32Min, kI32Max) && sendHeld;
    }
    s.sendHeld = sendHeld ? 1 : 0;
    // The stored inputs are the ones whose entries are there, whatever the
    // count says; a set without a device part holds none.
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
    // Every input the set holds below the bound, whatever gaps its indices
    // leave, in their order.
    std::vector<int32> stored;
    for (int32 n = 0; deviceHeld && n < kMaxCashInputBuses; ++n)
        if (busPresent(n))
            stored.push_back(n);
    const int32 present = int32(stored.size());
    const bool countTaken = heldInteger(key("PNNUMS", d), 0, kMaxCashInputBuses);
    s.busesHeld = countTaken || present > 0 ? 1 : 0;
    s.complete = complete ? 1 : 0;

    r.text(key("Name", d).c_str(), s.deviceName, sizeof s.deviceName);
    for (int32 k = 0; k < 2; ++k) {
        r.item(keySub("HWPHONE", d, k), uint16(PatchHeadPhone1Output + k), false, s.headphoneIndex[k]);
        if (r.has(keySub("HWPHONE", d, k)) && (s.headphoneIndex[k] < 0 || s.headphoneIndex[k] > 3)) {
            r.say("\"" + keySub("HWPHONE", d, k) + "\" = " + std::to_string(s.headphoneIndex[k]) +
                  " names no mix; skipped");
            s.headphoneIndex[k] = 0;
        }
        r.text(keyIdx("HPASSIGN", d, k), s.headphoneAssign[k], sizeof s.headphoneAssign[k]);
    }
    int32 v = 0;
    if (r.integer(key("AURELX", d), kI32Min, kI32Max, v))
        s.reverbEditorOpen = int16(v);
    v = 0;
    r.item(key("RTYPE", d), FxRevType, false, v);
    s.reverbType = int16(v >= 0 && v <= 2 ? v : 0);
    for (int32 i = 0; i < 11; ++i)
        r.item(key(kReverbKeys[i], d), uint16(FxRevTime + i), false, s.reverbParams[i]);
    for (int32 m = 0; m < 4; ++m) {
        r.text(keyIdx("OBSNAME", d, m), s.mixBusName[m], sizeof s.mixBusName[m]);
        r.item(keySub("RTNLVL", d, m), uint16(FxRevBus1Level + m), false, s.mixReturn[m].level);
        int32 send = 0;
        r.integer(keySub("REVSND", d, m), kI32Min, kI32Max, send);
        s.mixReturn[m].send = send != 0;
    }
    r.text(key("SENDBUS", d), s.sendBusName, sizeof s.sendBusName);
    int32 buses = 0;
    const std::string countKey = key("PNNUMS", d);
    const size_t saidBeforeCount = r.said;
    if (deviceHeld && (!r.integer(countKey, 0, kMaxCashInputBuses, buses) || buses != present)) {
        if (!r.has(countKey))
            r.say("\"" + countKey + "\" is missing; its " + std::to_string(present) + " stored inputs are read");
        else if (r.said == saidBeforeCount)
            r.say("\"" + countKey + "\" does not count its " + std::to_string(present) +
                  " stored inputs; they are read");
        cash.untakenKeys.push_back(countKey);
    }
    buses = present;
    for (int32 i = 0; i < buses; ++i) {
        const int32 n = stored[size_t(i)];
        // What the reader cannot take of a bus keeps the whole bus as its
        // file holds it.
        const size_t saidBefore = r.said;
        auto* b = new tagCustomPaneCash{};
        if (!r.has(keyIdx("IBSNAME", d, n)))
            r.say("\"" + keyIdx("IBSNAME", d, n) + "\" is missing");
        r.text(keyIdx("IBSNAME", d, n), b->busName, sizeof b->busName);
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
                r.say("\"" + portsKey + "\" " + (r.has(portsKey) ? "does not count" : "is missing; read from") +
                      " its " + std::to_string(named) + " port names");
            ports = named;
        }
        b->portCount = ports;
        for (int32 k = 0; k < ports; ++k)
            r.text(keyPort("PNAME", d, n, k), b->portNames[k], sizeof b->portNames[k]);
        // Flags and modes of the pane, then the device's items.
        const int64 limit = check ? 1 : kI32Max;
        r.integer(keySub("CSTRIP", d, n), check ? 0 : kI32Min, limit, b->editInsert);
        r.integer(keySub("IPOINT", d, n), check ? 0 : kI32Min, check ? 2 : kI32Max, b->insertMode);
        r.integer(keySub("FXLINK", d, n), check ? 0 : kI32Min, limit, b->stereoLink);
        r.item(keySub("IPHASE", d, n), ChPhaseOnf, true, b->phaseInvert);
        r.item(keySub("HPF", d, n), ChHpfOnf, true, b->highPassFilter);
        r.item(keySub("RSEND", d, n), ChSendFxBusLevel, true, b->reverbSend);
        // The strip's part holds a strip only on an insert, and only when
        // one was there to capture: without, the writer leaves it all zero,
        // which is no value of the strip's and goes nowhere.
        bool strip = b->insertMode != 0 && !(r.zeroOrMissing(keySub("DRIVE", d, n)) &&
                                             r.zeroOrMissing(keySub("MORPH", d, n)));
        for (int32 j = 0; !strip && b->insertMode != 0 && j < 19; ++j)
            strip = !r.zeroOrMissing(keySub(kStripKeys[j], d, n));
        if (strip) {
            r.item(keySub("DRIVE", d, n), FxCompDrive, true, b->drive);
            r.item(keySub("MORPH", d, n), FxMorphValue, true, b->morph);
            for (int32 j = 0; j < 19; ++j)
                r.item(keySub(kStripKeys[j], d, n), kChannelStripIds[j], true, b->stripValues[j]);
            r.text(keyIdx("MORPHTBL", d, n), b->morphTableName, sizeof b->morphTableName);
            r.binary(keyIdx("MORPHPRST", d, n), b->morphPresets, kMorphPresetSize);
            if (!r.spotsInRange(keyIdx("MORPHPRST", d, n), b->morphPresets))
                std::memset(b->morphPresets, 0, sizeof b->morphPresets);
        }
        if (r.said != saidBefore)
            cash.untakenBuses.push_back(i);
        s.inputBuses.push_back(b);
        cash.busIndex.push_back(n);
    }
    keepUntaken(r, cash);
    settleCash(cash);
    return true;
}

} // namespace Ostrel
