// Project storage of the hardware settings: the attribute set "Z640", what
// a load accepts, the send-flag and headphone rules of a recall and the
// I/O-mode check.
#include "HWSetupCash.h"
#include "HWSetupPages.h"
#include "ProjectFile.h"

#include "DeviceInfo.h"
#include "HostAttributes.h"
#include "ItemTable.h"
#include "PAttributes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using namespace Ostrel;

struct Attributes {
    Attributes() : a(new stavio::HostAttributes) {}
    ~Attributes() { a->release(); }
    std::vector<std::string> keys() const
    {
        std::vector<std::string> k;
        for (int32 i = 0; i < a->countAttributes(); ++i)
            k.push_back(a->getAttributeKey(i));
        return k;
    }
    stavio::HostAttributes* a;
};

tagCustomPaneCash* bus(const char* name, std::vector<const char*> ports)
{
    auto* b = new tagCustomPaneCash{};
    copyCashText(b->busName, sizeof b->busName, name);
    for (size_t k = 0; k < ports.size(); ++k)
        copyCashText(b->portNames[k], sizeof b->portNames[k], ports[k]);
    b->portCount = int32(ports.size());
    b->editInsert = 1;
    b->insertMode = 2;
    b->drive = 40;
    for (int32 j = 0; j < 19; ++j)
        b->stripValues[j] = j * 3;
    copyCashText(b->morphTableName, sizeof b->morphTableName, "Vocal");
    for (int32 i = 0; i < kMorphPresetSize; ++i)
        b->morphPresets[i] = uint8(i * 7);
    return b;
}

// An item check whose ranges run from 0 to top(id), a refused value
// becoming 0.
CashItemCheck rangesFromZero(std::function<int64(uint16)> top)
{
    CashItemCheck check;
    check.range = [top](uint16 id, int64& lo, int64& hi) {
        lo = 0;
        hi = top(id);
        return true;
    };
    check.fallback = [](uint16, bool) { return 0; };
    return check;
}

void fill(HWSetupCash& c, int32 buses)
{
    copyCashText(c.setupName, sizeof c.setupName, "ZQ640");
    c.setupTab = kFirstPageTag + 2;
    copyCashText(c.dev.deviceName, sizeof c.dev.deviceName, "ZQ640");
    c.dev.headphoneIndex[0] = 1;
    c.dev.headphoneIndex[1] = 3;
    copyCashText(c.dev.headphoneAssign[0], kCashTextSize, " Mix 2 L/R");
    copyCashText(c.dev.headphoneAssign[1], kCashTextSize, " Mix 4 L/R");
    c.dev.reverbEditorOpen = 1;
    c.dev.reverbType = 2;
    for (int32 i = 0; i < 11; ++i)
        c.dev.reverbParams[i] = 10 + i;
    for (int32 m = 0; m < 4; ++m) {
        c.dev.mixReturn[m] = {20 * m, uint8(m == 2)};
        copyCashText(c.dev.mixBusName[m], kCashTextSize, ("Mix " + std::to_string(m + 1)).c_str());
    }
    copyCashText(c.dev.sendBusName, kCashTextSize, "Mix 3");
    for (int32 n = 0; n < buses; ++n)
        c.dev.inputBuses.push_back(bus(("In " + std::to_string(n)).c_str(), {"ZQ640 In 1", "ZQ640 In 2"}));
}

// A bus on its first port only.
void mono(tagCustomPaneCash& b)
{
    b.portCount = 1;
    std::memset(b.portNames[1], 0, kCashTextSize);
}

// The set of a section filled with buses input buses (see fill()), into a.
bool writeFilled(stavio::HostAttributes* a, int32 buses)
{
    HWSetupCash c;
    fill(c, buses);
    return writeCashAttributes(a, c);
}

bool sameSection(const HWSetupCash& a, const HWSetupCash& b)
{
    const tagHWSetupDev& x = a.dev;
    const tagHWSetupDev& y = b.dev;
    if (std::strcmp(a.setupName, b.setupName) || a.setupTab != b.setupTab || std::strcmp(x.deviceName, y.deviceName) ||
        std::memcmp(x.headphoneIndex, y.headphoneIndex, sizeof x.headphoneIndex) ||
        std::memcmp(x.headphoneAssign, y.headphoneAssign, sizeof x.headphoneAssign) ||
        x.reverbEditorOpen != y.reverbEditorOpen || x.reverbType != y.reverbType ||
        std::memcmp(x.reverbParams, y.reverbParams, sizeof x.reverbParams) ||
        std::memcmp(x.mixBusName, y.mixBusName, sizeof x.mixBusName) || std::strcmp(x.sendBusName, y.sendBusName) ||
        x.inputBuses.size() != y.inputBuses.size())
        return false;
    for (int32 m = 0; m < 4; ++m)
        if (x.mixReturn[m].level != y.mixReturn[m].level || x.mixReturn[m].send != y.mixReturn[m].send)
            return false;
    for (size_t i = 0; i < x.inputBuses.size(); ++i)
        if (std::memcmp(x.inputBuses[i], y.inputBuses[i], sizeof(tagCustomPaneCash)) != 0)
            return false;
    return true;
}

TEST(CashAttributes, KeysInTheirOrderAndFormats)
{
    HWSetupCash c;
    fill(c, 11);
    Attributes at;
    ASSERT_TRUE(writeCashAttributes(at.a, c));
    const auto k = at.keys();
    const std::vector<std::string> head = {"NUMS",     "HWSETNAME", "HWSETTAB", "Name0",   "HWPHONE0-0", "HPASSIGN00",
                                           "HWPHONE0-1", "HPASSIGN01", "AURELX0", "RTYPE0", "RTIME0",     "RVDIFF0",
                                           "RVDELAY0", "RVHPF0",    "RVLPF0",   "RVRSIZE0", "RVHRATIO0", "LVHRATIO0",
                                           "RVDECAY0", "RVLBAL0",   "LWFREQ0",  "RTNLVL0-0", "REVSND0-0", "MSTLVL0-0",
                                           "OBSNAME00"};
    ASSERT_GE(k.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(k.begin(), k.begin() + long(head.size())), head);
    for (const char* key : {"OBSNAME03", "SENDBUS0", "PNNUMS0", "IBSNAME010", "PNAME010 0", "PNAME010 1",
                            "CSTRIP0-10", "FXLINK0-10", "FXPEQGAIN0-10", "MORPHTBL010", "MORPHPRST010"})
        EXPECT_NE(std::find(k.begin(), k.end(), key), k.end()) << key;
    FVariant v;
    ASSERT_EQ(at.a->get("MSTLVL0-3", v), resultOk);
    EXPECT_EQ(v.getInt(), 0);
    ASSERT_EQ(at.a->get("FXLINK0-0", v), resultOk);
    EXPECT_EQ(v.getInt(), 0);
    ASSERT_EQ(at.a->get("PNNUMS0", v), resultOk);
    EXPECT_EQ(v.getInt(), 11);
}

// Every key a set with one input on two ports stores, in its order: the
// writer's list is whole, and the keys the set knows (dropped from a later
// version's keys at the next save) are exactly its forms.
TEST(CashAttributes, TheSetKnowsTheKeysItWritesAndNoOthers)
{
    const std::vector<std::string> every = {
        "NUMS",       "HWSETNAME",  "HWSETTAB",   "Name0",       "HWPHONE0-0",  "HPASSIGN00",  "HWPHONE0-1",
        "HPASSIGN01", "AURELX0",    "RTYPE0",     "RTIME0",      "RVDIFF0",     "RVDELAY0",    "RVHPF0",
        "RVLPF0",     "RVRSIZE0",   "RVHRATIO0",  "LVHRATIO0",   "RVDECAY0",    "RVLBAL0",     "LWFREQ0",
        "RTNLVL0-0",  "REVSND0-0",  "MSTLVL0-0",  "OBSNAME00",   "RTNLVL0-1",   "REVSND0-1",   "MSTLVL0-1",
        "OBSNAME01",  "RTNLVL0-2",  "REVSND0-2",  "MSTLVL0-2",   "OBSNAME02",   "RTNLVL0-3",   "REVSND0-3",
        "MSTLVL0-3",  "OBSNAME03",  "SENDBUS0",   "PNNUMS0",     "IBSNAME00",   "PNAME00 0",   "PNAME00 1",
        "CSTRIP0-0",  "PNUMS0-0",   "IPHASE0-0",  "HPF0-0",      "DRIVE0-0",    "MORPH0-0",    "IPOINT0-0",
        "RSEND0-0",   "FXLINK0-0",  "FXBYPASS0-0", "FXATTACK0-0", "FXRELEASE0-0", "FXRATIO0-0", "FXKNEE0-0",
        "FXTHOFST0-0", "FXMKOFST0-0", "FXSCFREQ0-0", "FXSCGAIN0-0", "FXSCQUAL0-0", "FXEQBYPS0-0", "FXHSVFREQ0-0",
        "FXHSVGAIN0-0", "FXMIDFREQ0-0", "FXMIDGAIN0-0", "FXMIDQUAL0-0", "FXLSVFREQ0-0", "FXLSVGAIN0-0",
        "FXPEQGAIN0-0", "MORPHTBL00", "MORPHPRST00"};
    HWSetupCash c;
    fill(c, 1);
    Attributes at;
    ASSERT_TRUE(writeCashAttributes(at.a, c));
    EXPECT_EQ(at.keys(), every);
    for (const std::string& k : every) {
        EXPECT_TRUE(knownCashKey(k)) << k;
        // The same key of another input or port.
        if (k.find_first_of("0123456789") != std::string::npos) {
            EXPECT_TRUE(knownCashKey(k + "12")) << k << "12";
        }
    }
    for (const char* other : {"FUTUREKEY0", "NUMS0", "HWSETTAB1", "Name", "RTIME", "RTIMEx", "RTIME-0", "RTIME0x",
                              "MORPH0TBL", "PNAME", "", "0", "rtime0", "XRTIME0"})
        EXPECT_FALSE(knownCashKey(other)) << other;
}

TEST(CashAttributes, ReadGivesBackWhatWasWritten)
{
    HWSetupCash c;
    fill(c, 3);
    mono(*c.dev.inputBuses[1]);
    Attributes at;
    ASSERT_TRUE(writeCashAttributes(at.a, c));
    HWSetupCash back;
    std::vector<std::string> log;
    ASSERT_TRUE(readCashAttributes(at.a, back, [&](const std::string& l) { log.push_back(l); }));
    EXPECT_TRUE(sameSection(c, back));
    EXPECT_TRUE(log.empty());
}

TEST(CashAttributes, AnEmptyDeviceNameStoresTheWindowOnly)
{
    HWSetupCash c;
    fill(c, 2);
    c.dev.deviceName[0] = 0;
    std::memset(c.setupName, 0, sizeof c.setupName);
    c.setupTab = 0;
    Attributes at;
    ASSERT_TRUE(writeCashAttributes(at.a, c));
    EXPECT_EQ(at.keys(), (std::vector<std::string>{"NUMS", "HWSETNAME", "HWSETTAB"}));
    HWSetupCash back;
    ASSERT_TRUE(readCashAttributes(at.a, back, nullptr));
    EXPECT_EQ(back.setupTab, kFirstPageTag);
    EXPECT_STREQ(back.setupName, "");
    EXPECT_EQ(back.dev.reverbType, 0);
    EXPECT_TRUE(back.dev.inputBuses.empty());
}

// The entries of src but those named (or only the one named only), into dst.
void copyWithout(stavio::HostAttributes* src, stavio::HostAttributes* dst, const std::vector<std::string>& removed,
                 const std::string& only = std::string())
{
    for (int32 i = 0; i < src->countAttributes(); ++i) {
        const std::string k = src->getAttributeKey(i);
        if (std::find(removed.begin(), removed.end(), k) != removed.end() || (!only.empty() && k != only))
            continue;
        uint8 bytes[kMorphPresetSize] = {};
        uint32 size = 0;
        if (src->getBinaryData(k.c_str(), bytes, sizeof bytes, &size) == resultOk) {
            dst->setBinaryData(k.c_str(), bytes, size, true);
            continue;
        }
        FVariant v;
        src->get(k.c_str(), v);
        dst->set(k.c_str(), v);
    }
}

// What a section does not hold stays as the device has it: each device value
// missing from the section reads as the device's own, and the section says
// what it held so that a recall leaves the send and the inserts alone.
TEST(CashAttributes, IncompleteSectionsLeaveTheDeviceItsOwnValues)
{
    // The device's own values: a type, headphone sources and 500 + id.
    const auto deviceValue = [](uint16 id) -> int32 {
        return id == FxRevType ? 1 : id == PatchHeadPhone1Output ? 3 : id == PatchHeadPhone2Output ? 2 : 500 + id;
    };
    CashItemCheck check = rangesFromZero([](uint16) { return 65535; });
    check.fallback = [&deviceValue](uint16 id, bool bus) { return bus ? 0 : deviceValue(id); };

    struct Case {
        const char* what;
        std::vector<std::string> removed;  // keys taken out of a whole section
        bool windowOnly;                    // only NUMS, HWSETNAME, HWSETTAB kept
    };
    const Case cases[] = {
        {"the writer's section of a device without a name", {}, true},
        {"no reverb time", {"RTIME0"}, false},
        {"no reverb type and diffusion", {"RTYPE0", "RVDIFF0"}, false},
        {"no return level of mix 3", {"RTNLVL0-2"}, false},
        {"no send flags", {"REVSND0-0", "REVSND0-1", "REVSND0-2", "REVSND0-3"}, false},
        {"no headphone sources", {"HWPHONE0-0", "HPASSIGN00", "HWPHONE0-1", "HPASSIGN01"}, false},
        {"no mix name", {"OBSNAME01"}, false},
    };
    for (const Case& c : cases) {
        HWSetupCash written;
        fill(written, 1);
        Attributes at;
        ASSERT_TRUE(writeCashAttributes(at.a, written)) << c.what;
        std::vector<std::string> removed = c.removed;
        if (c.windowOnly)
            for (const std::string& k : at.keys())
                if (k != "NUMS" && k != "HWSETNAME" && k != "HWSETTAB")
                    removed.push_back(k);
        Attributes kept;
        copyWithout(at.a, kept.a, removed);
        auto gone = [&removed](const std::string& k) {
            return std::find(removed.begin(), removed.end(), k) != removed.end();
        };

        HWSetupCash back;
        std::vector<std::string> log;
        ASSERT_TRUE(readCashAttributes(kept.a, back, [&](const std::string& l) { log.push_back(l); }, &check))
            << c.what;
        EXPECT_TRUE(log.empty()) << c.what << ": nothing refused, " << (log.empty() ? "" : log[0]);
        const tagHWSetupDev& d = back.dev;
        EXPECT_EQ(d.complete, 0) << c.what;
        EXPECT_EQ(d.reverbType, gone("RTYPE0") ? deviceValue(FxRevType) : written.dev.reverbType) << c.what;
        const char* reverbKeys[11] = {"RTIME0",    "RVDIFF0",   "RVDELAY0", "RVHPF0",  "RVLPF0", "RVRSIZE0",
                                      "RVHRATIO0", "LVHRATIO0", "RVDECAY0", "RVLBAL0", "LWFREQ0"};
        for (int32 i = 0; i < 11; ++i)
            EXPECT_EQ(d.reverbParams[i],
                      gone(reverbKeys[i]) ? deviceValue(uint16(FxRevTime + i)) : written.dev.reverbParams[i])
                << c.what << ": " << reverbKeys[i];
        for (int32 m = 0; m < 4; ++m) {
            const std::string level = "RTNLVL0-" + std::to_string(m);
            EXPECT_EQ(d.mixReturn[m].level,
                      gone(level) ? deviceValue(uint16(FxRevBus1Level + m)) : written.dev.mixReturn[m].level)
                << c.what << ": " << level;
        }
        EXPECT_EQ(d.sendHeld, gone("REVSND0-0") ? 0 : 1) << c.what;
        EXPECT_EQ(d.busesHeld, gone("PNNUMS0") ? 0 : 1) << c.what;
        EXPECT_EQ(d.inputBuses.size(), gone("PNNUMS0") ? 0u : 1u) << c.what;
        for (int32 k = 0; k < 2; ++k) {
            const std::string source = "HWPHONE0-" + std::to_string(k);
            EXPECT_EQ(d.headphoneIndex[k],
                      gone(source) ? deviceValue(uint16(PatchHeadPhone1Output + k)) : written.dev.headphoneIndex[k])
                << c.what << ": " << source;
        }

        // Recalled into a device record: the headphones keep the source the
        // section read when it holds no name for it; the levels are those
        // read.
        struct : IProjectFileOwner {
            CkNetDevInfo* getZQDevice() override { return nullptr; }
            bool hasSetupComponent() override { return true; }
        } owner;
        CProjectFile file(&owner, nullptr);
        CkNetDevInfo device(0, nullptr);
        ASSERT_EQ(file.SetParamsFromCash(&device, &d), 0) << c.what;
        for (int32 k = 0; k < 2; ++k)
            EXPECT_EQ(device.GetHPhonePopupIndex(HeadPhoneNo(k)),
                      gone("HPASSIGN0" + std::to_string(k)) ? d.headphoneIndex[k] : written.dev.headphoneIndex[k])
                << c.what << ": headphone " << k;
        EXPECT_EQ(device.mixSetup[2].level, uint32(d.mixReturn[2].level)) << c.what;
    }

    // Whole, the section says so.
    HWSetupCash written;
    fill(written, 1);
    Attributes at;
    ASSERT_TRUE(writeCashAttributes(at.a, written));
    HWSetupCash back;
    ASSERT_TRUE(readCashAttributes(at.a, back, nullptr, &check));
    EXPECT_EQ(back.dev.complete, 1);
    EXPECT_EQ(back.dev.sendHeld, 1);
    EXPECT_EQ(back.dev.busesHeld, 1);
}

// A send flag of another kind or out of range is read as absent, and said:
// read as 0 it would take the send away. An input count of another kind or
// out of range is said, and the inputs whose entries are there are read.
TEST(CashAttributes, AMistypedCountOrSendFlagTakesNothingAway)
{
    struct Case {
        const char* key;
        FVariant value;
        bool buses;  // the input-bus list held
        bool send;   // the send flags held
    };
    const Case cases[] = {
        {"PNNUMS0", FVariant("x"), true, true},
        {"PNNUMS0", FVariant(int64(99999999999)), true, true},
        {"PNNUMS0", FVariant(int64(-1)), true, true},
        {"PNNUMS0", FVariant(int64(kMaxCashInputBuses + 1)), true, true},
        {"PNNUMS0", FVariant(1.5), true, true},
        {"REVSND0-2", FVariant("on"), true, false},
        {"REVSND0-0", FVariant(int64(1) << 40), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Attributes at;
        ASSERT_TRUE(writeFilled(at.a, 2));
        at.a->set(c.key, c.value);
        HWSetupCash back;
        std::vector<std::string> log;
        ASSERT_TRUE(readCashAttributes(at.a, back, [&](const std::string& l) { log.push_back(l); }));
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find(std::string("\"") + c.key + "\""), std::string::npos) << log[0];
        EXPECT_EQ(back.dev.busesHeld, c.buses ? 1 : 0);
        EXPECT_EQ(back.dev.sendHeld, c.send ? 1 : 0);
        EXPECT_EQ(back.dev.complete, 0) << "what the device has is taken once recalled";
        EXPECT_EQ(back.dev.inputBuses.size(), c.buses ? 2u : 0u);
    }
}

TEST(CashAttributes, TabsLoadAsPageTags)
{
    const struct {
        int64 stored;
        int32 loaded;
    } cases[] = {
        {0, kFirstPageTag},                                       // as a page index
        {1, kFirstPageTag + 1},
        {kFirstPageTag + 2, kFirstPageTag + 2},                   // as a tag
        {kFirstPageTag + kPageCount - 1, kFirstPageTag + kPageCount - 1},
        {kFirstPageTag + kPageCount, kFirstPageTag},              // no page: the first
        {-7, kFirstPageTag},
    };
    for (const auto& t : cases) {
        Attributes at;
        at.a->set("NUMS", FVariant(int64(1)));
        at.a->set("HWSETTAB", FVariant(t.stored));
        HWSetupCash back;
        ASSERT_TRUE(readCashAttributes(at.a, back, nullptr));
        EXPECT_EQ(back.setupTab, t.loaded) << t.stored;
    }
}

// Every entry of the set, changed in a stored set one at a time and read
// back, is a change the project is marked for; the window's entries and the
// reserved ones are not.
TEST(CashAttributes, EveryEntryOfTheSetMarksAChange)
{
    HWSetupCash stored;
    fill(stored, 2);
    mono(*stored.dev.inputBuses[1]);
    Attributes at;
    ASSERT_TRUE(writeCashAttributes(at.a, stored));
    const std::vector<std::string> keys = at.keys();
    ASSERT_GT(keys.size(), 100u);
    // Not a setting (the window), reserved (never read), or the
    // counts of what the entries themselves hold.
    const std::vector<std::string> notSettings = {"HWSETNAME", "HWSETTAB", "NUMS", "PNNUMS0"};
    int walked = 0;
    for (const std::string& k : keys) {
        SCOPED_TRACE(k);
        // A port count is what the port names say.
        const bool reserved = k.rfind("MSTLVL", 0) == 0 || k.rfind("PNUMS", 0) == 0;
        Attributes changed;
        copyWithout(at.a, changed.a, {});
        uint8 block[kMorphPresetSize] = {};
        uint32 size = 0;
        FVariant v;
        if (changed.a->getBinaryData(k.c_str(), block, sizeof block, &size) == resultOk) {
            block[size - 1] ^= 1;
            changed.a->setBinaryData(k.c_str(), block, size, true);
        } else if (changed.a->get(k.c_str(), v) == resultOk && (v.getType() & FVariant::kInteger)) {
            // Another value the entry may hold: a flag flips, a mix moves.
            const int64 x = v.getInt();
            changed.a->set(k.c_str(), FVariant(int64(x == 2 ? 1 : x == 1 ? 0 : x + 1)));
        } else {
            std::string t;
            ASSERT_TRUE(PAttributes::getString8(changed.a, k.c_str(), t));
            changed.a->set(k.c_str(), FVariant((t + "x").c_str()));
        }
        HWSetupCash now;
        ASSERT_TRUE(readCashAttributes(changed.a, now, nullptr));
        HWSetupCash base;
        ASSERT_TRUE(readCashAttributes(at.a, base, nullptr));
        ASSERT_FALSE(cashDiffers(base, base));
        const bool setting = !reserved && std::find(notSettings.begin(), notSettings.end(), k) == notSettings.end();
        EXPECT_EQ(cashDiffers(base, now), setting);
        walked += setting ? 1 : 0;
    }
    EXPECT_EQ(walked, int(keys.size()) - 4 - 4 - 2);
}

// What the reader cannot take as it stands (the counts, an input's port
// count or insert point) takes nothing away and is written back as the file
// held it, as is a key of a later version, until what it belongs to changes.
TEST(CashAttributes, WhatTheReaderCannotTakeIsWrittenBackAsTheFileHeldIt)
{
    const CashItemCheck check = rangesFromZero([](uint16 id) { return id == FxCompDrive ? 200 : 65535; });
    struct Case {
        const char* what;
        const char* key;
        FVariant value;  // empty: the entry deleted
        int said;
    };
    const Case cases[] = {
        {"nothing", "", FVariant(), 0},
        {"a later version's key", "FUTUREKEY0", FVariant(int64(5)), 0},
        {"the input count as text", "PNNUMS0", FVariant("x"), 1},
        {"the input count out of range", "PNNUMS0", FVariant(int64(99999999999)), 1},
        {"the input count deleted", "PNNUMS0", FVariant(), 1},
        {"the section count as text", "NUMS", FVariant("x"), 1},
        {"the section count 0", "NUMS", FVariant(int64(0)), 1},
        {"the section count deleted", "NUMS", FVariant(), 1},
        {"a port count as text", "PNUMS0-0", FVariant("x"), 1},
        {"a port count below its port names", "PNUMS0-0", FVariant(int64(1)), 1},
        {"a port count deleted", "PNUMS0-0", FVariant(), 1},
        {"an insert point out of range", "IPOINT0-0", FVariant(int64(9)), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Attributes at;
        ASSERT_TRUE(writeFilled(at.a, 2));
        // The entry changed in its place, or deleted; a new key comes last.
        Attributes file;
        const bool deleted = c.value.getType() == FVariant::kEmpty;
        for (const std::string& k : at.keys()) {
            if (k == c.key && !deleted)
                file.a->set(c.key, c.value);
            else if (k != c.key)
                copyWithout(at.a, file.a, {}, k);
        }
        FVariant held;
        if (*c.key && !deleted && file.a->get(c.key, held) != resultOk)
            file.a->set(c.key, c.value);
        std::string fileText;
        file.a->write(fileText, 0);

        HWSetupCash read;
        std::vector<std::string> log;
        ASSERT_TRUE(readCashAttributes(file.a, read, [&](const std::string& l) { log.push_back(l); }, &check));
        EXPECT_EQ(int(log.size()), c.said) << (log.empty() ? "" : log[0]);
        ASSERT_EQ(read.dev.inputBuses.size(), 2u) << "every stored input is read";
        EXPECT_STREQ(read.dev.inputBuses[0]->portNames[1], "ZQ640 In 2");
        Attributes again;
        ASSERT_TRUE(writeCashAttributes(again.a, read));
        std::string againText;
        again.a->write(againText, 0);
        EXPECT_EQ(againText, fileText);

        // The first input changed: written as it is now, the second and the
        // later version's key as they were.
        read.dev.inputBuses[0]->reverbSend = 77;
        Attributes changed;
        ASSERT_TRUE(writeCashAttributes(changed.a, read));
        FVariant v;
        ASSERT_EQ(changed.a->get("RSEND0-0", v), resultOk);
        EXPECT_EQ(v.getInt(), 77);
        ASSERT_EQ(changed.a->get("PNUMS0-0", v), resultOk);
        EXPECT_EQ(v.getInt(), 2);
        EXPECT_EQ(changed.a->get("FUTUREKEY0", v) == resultOk, std::string(c.key) == "FUTUREKEY0");
    }
}

// The text of a list as the host writes it.
std::string textOf(stavio::HostAttributes* a)
{
    std::string t;
    a->write(t, 0);
    return t;
}

// The entries of input n removed from a set.
void removeInput(stavio::HostAttributes* from, stavio::HostAttributes* to, int32 n)
{
    const std::string index = std::to_string(n);
    std::vector<std::string> gone;
    for (int32 i = 0; i < from->countAttributes(); ++i) {
        const std::string k = from->getAttributeKey(i);
        const size_t end = k.find_last_not_of("0123456789- ") + 1;
        const std::string digits = k.substr(end);
        if (digits == "0" + index || digits == "0-" + index || digits.rfind("0" + index + " ", 0) == 0)
            if (k.rfind("RTNLVL", 0) != 0 && k.rfind("REVSND", 0) != 0 && k.rfind("MSTLVL", 0) != 0 &&
                k.rfind("OBSNAME", 0) != 0 && k.rfind("HWPHONE", 0) != 0 && k.rfind("HPASSIGN", 0) != 0)
                gone.push_back(k);
    }
    copyWithout(from, to, gone);
}

// Every stored input below the bound is read, whatever gaps its indices
// leave; what lies beyond the bound, or belongs to nothing the reader
// takes, is written back as it was read, and said.
TEST(CashAttributes, EveryStoredInputIsReadOrKeptWhateverItsIndex)
{
    const CashItemCheck check = rangesFromZero([](uint16) { return 65535; });
    // Inputs 0, 1 and 3: counted 3 they are read without a word, counted 2
    // the count is said; the fourth input is read into the third place with
    // all it holds.
    for (int64 count : {int64(3), int64(2)}) {
        SCOPED_TRACE(count);
        HWSetupCash written;
        fill(written, 4);
        written.dev.inputBuses[3]->reverbSend = 8;
        mono(*written.dev.inputBuses[3]);
        Attributes whole;
        ASSERT_TRUE(writeCashAttributes(whole.a, written));
        Attributes file;
        removeInput(whole.a, file.a, 2);
        file.a->set("PNNUMS0", FVariant(count));
        ASSERT_EQ(file.a->countAttributes() + 33, whole.a->countAttributes());
        HWSetupCash read;
        std::vector<std::string> log;
        ASSERT_TRUE(readCashAttributes(file.a, read, [&](const std::string& l) { log.push_back(l); }, &check));
        EXPECT_EQ(log.size(), count == 3 ? 0u : 1u) << (log.empty() ? "" : log[0]);
        ASSERT_EQ(read.dev.inputBuses.size(), 3u);
        EXPECT_EQ(std::memcmp(read.dev.inputBuses[2], written.dev.inputBuses[3], sizeof(tagCustomPaneCash)), 0);
        EXPECT_TRUE(read.keptKeys.empty());
        Attributes again;
        ASSERT_TRUE(writeCashAttributes(again.a, read));
        FVariant v;
        ASSERT_EQ(again.a->get("RSEND0-3", v), resultOk);
        EXPECT_EQ(v.getInt(), 8) << "stored again under the index it was read from";
        ASSERT_EQ(again.a->get("PNNUMS0", v), resultOk);
        EXPECT_EQ(v.getInt(), count) << "a count not taken is written as read while the inputs stay";
        EXPECT_NE(again.a->get("IBSNAME02", v), resultOk);
        EXPECT_EQ(again.keys(), file.keys());
    }

    // 300 inputs: the first 256 are read, the others kept as they were
    // read, and said once.
    HWSetupCash many;
    fill(many, 300);
    many.dev.inputBuses[280]->reverbSend = 80;
    Attributes file;
    ASSERT_TRUE(writeCashAttributes(file.a, many));
    HWSetupCash read;
    std::vector<std::string> log;
    ASSERT_TRUE(readCashAttributes(file.a, read, [&](const std::string& l) { log.push_back(l); }, &check));
    EXPECT_EQ(read.dev.inputBuses.size(), size_t(kMaxCashInputBuses));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("\"PNNUMS0\""), std::string::npos) << log[0];
    EXPECT_EQ(log[1], "project settings: stored inputs 256 to 299 (44 inputs) are beyond the 256 this version "
                      "reads; kept in the project as stored");
    Attributes again;
    ASSERT_TRUE(writeCashAttributes(again.a, read));
    EXPECT_EQ(textOf(again.a), textOf(file.a));
    // Kept while the inputs read change.
    delete read.dev.inputBuses.back();
    read.dev.inputBuses.pop_back();
    Attributes changed;
    ASSERT_TRUE(writeCashAttributes(changed.a, read));
    FVariant v;
    ASSERT_EQ(changed.a->get("RSEND0-280", v), resultOk);
    EXPECT_EQ(v.getInt(), 80);
    EXPECT_NE(changed.a->get("RSEND0-255", v), resultOk);

    // Entries of the set's forms that belong to nothing read: a second
    // device section, a strip value of no input, a device value of no
    // device.
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int64>> added;
        std::vector<std::string> removed;
        const char* said;
    } cases[] = {
        {"a second device section", {{"RTIME1", 5}, {"RVDIFF1", 6}}, {}, "\"RTIME1\", \"RVDIFF1\" belong"},
        {"a strip value of no input", {{"FXATTACK0-7", 60}}, {}, "\"FXATTACK0-7\" belongs"},
        {"a device part without its name", {}, {"Name0"}, "\"HWPHONE0-0\", \"HPASSIGN00\", \"HWPHONE0-1\" and "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Attributes base;
        ASSERT_TRUE(writeFilled(base.a, 1));
        Attributes f;
        copyWithout(base.a, f.a, c.removed);
        for (const auto& a : c.added)
            f.a->set(a.first, FVariant(a.second));
        HWSetupCash back;
        std::vector<std::string> said;
        ASSERT_TRUE(readCashAttributes(f.a, back, [&](const std::string& l) { said.push_back(l); }, &check));
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find(c.said), std::string::npos) << said[0];
        EXPECT_NE(said[0].find("kept in the project as stored"), std::string::npos) << said[0];
        Attributes out;
        ASSERT_TRUE(writeCashAttributes(out.a, back));
        EXPECT_EQ(textOf(out.a), textOf(f.a));
    }
}

// A nested list in the set (a later version's) is written back as it was
// read, with everything it holds.
TEST(CashAttributes, ANestedListComesBack)
{
    HWSetupCash one;
    fill(one, 1);
    Attributes file;
    ASSERT_TRUE(writeCashAttributes(file.a, one));
    auto* inner = new stavio::HostAttributes;
    inner->set("inner", FVariant(int64(1)));
    auto* deeper = new stavio::HostAttributes;
    deeper->set("deep", FVariant("text"));
    inner->set("DEEPER", FVariant(static_cast<FUnknown*>(static_cast<IAttributes2*>(deeper))));
    deeper->release();
    file.a->set("NESTED", FVariant(static_cast<FUnknown*>(static_cast<IAttributes2*>(inner))));
    inner->release();
    file.a->set("AFTER", FVariant(int64(2)));
    HWSetupCash read;
    std::vector<std::string> log;
    ASSERT_TRUE(readCashAttributes(file.a, read, [&](const std::string& l) { log.push_back(l); }));
    EXPECT_TRUE(log.empty()) << (log.empty() ? "" : log[0]);
    read.dev.inputBuses[0]->reverbSend = 3;
    Attributes again;
    ASSERT_TRUE(writeCashAttributes(again.a, read));
    const std::string text = textOf(again.a);
    EXPECT_NE(text.find("object\tNESTED\n  i\tinner\t1\n  object\tDEEPER\n    s\tdeep\ttext\n  end\nend\n"
                        "i\tAFTER\t2\n"),
              std::string::npos)
        << text;
}

// What the reader could not take is written as read only while it is what
// the project last stored: once written as it is now (the person changed
// it), it stays the project's, also when changed back; a count mistyped in
// the file is the writer's once the inputs change.
TEST(CashAttributes, WhatWasNotTakenIsMeasuredAgainstWhatWasLastStored)
{
    const CashItemCheck check = rangesFromZero([](uint16 id) { return id == ChSendFxBusLevel ? 127 : 65535; });
    HWSetupCash one;
    fill(one, 1);
    Attributes file;
    ASSERT_TRUE(writeCashAttributes(file.a, one));
    file.a->set("RSEND0-0", FVariant(int64(999999)));
    file.a->set("PNNUMS0", FVariant("x"));
    HWSetupCash e;
    std::vector<std::string> log;
    ASSERT_TRUE(readCashAttributes(file.a, e, [&](const std::string& l) { log.push_back(l); }, &check));
    EXPECT_EQ(log.size(), 2u);
    auto store = [&e](const char* key) {
        Attributes out;
        EXPECT_TRUE(writeCashAttributes(out.a, e));
        cashStored(e);
        FVariant v;
        EXPECT_EQ(out.a->get(key, v), resultOk) << key;
        return (v.getType() & FVariant::kInteger) ? std::to_string(v.getInt())
                                                  : std::string(v.getString8() ? v.getString8() : "?");
    };
    EXPECT_EQ(store("RSEND0-0"), "999999") << "unchanged: as the file held it";
    EXPECT_EQ(store("RSEND0-0"), "999999");
    e.dev.inputBuses[0]->phaseInvert = 1;
    EXPECT_EQ(store("RSEND0-0"), "0");
    e.dev.inputBuses[0]->phaseInvert = 0;
    EXPECT_EQ(store("RSEND0-0"), "0") << "changed back: still the project's";
    EXPECT_EQ(store("PNNUMS0"), "x");
    e.dev.inputBuses.push_back(bus("Added", {"ZQ640 In 7"}));
    EXPECT_EQ(store("PNNUMS0"), "2");
    delete e.dev.inputBuses.back();
    e.dev.inputBuses.pop_back();
    EXPECT_EQ(store("PNNUMS0"), "1");
}

// Every entry of a list in its places: its key and its value as text.
std::vector<std::string> dump(stavio::HostAttributes* a)
{
    std::vector<std::string> out;
    for (int32 i = 0; i < a->countAttributes(); ++i) {
        std::string line = a->getAttributeKey(i);
        FVariant v;
        uint8 bytes[kMorphPresetSize] = {};
        uint32 size = 0;
        if (a->getBinaryDataAt(i, bytes, sizeof bytes, &size) == resultOk)
            line += " b" + std::to_string(size) + ":" + std::to_string(bytes[size > 40 ? 40 : 0]);
        else if (a->getAt(i, v) == resultOk && (v.getType() & FVariant::kInteger))
            line += " i" + std::to_string(v.getInt());
        else if (v.getType() & FVariant::kString8)
            line += " s" + std::string(v.getString8() ? v.getString8() : "");
        out.push_back(line);
    }
    return out;
}

// Sets with inputs stored at 0, 2 and 5, written back untouched: every entry
// in its place, gaps included, with an entry of no input, a key stored twice
// and a mistyped entry of an input after the gap kept as read. An input
// added takes an index no input and no entry kept holds.
TEST(CashAttributes, ACraftedSetIsWrittenAsRead)
{
    const CashItemCheck check = rangesFromZero([](uint16) { return 65535; });
    HWSetupCash six;
    fill(six, 6);
    for (int32 n = 0; n < 6; ++n)
        six.dev.inputBuses[size_t(n)]->reverbSend = 10 + n;
    Attributes whole;
    ASSERT_TRUE(writeCashAttributes(whole.a, six));
    Attributes gaps, step1, step2;
    removeInput(whole.a, step1.a, 1);
    removeInput(step1.a, step2.a, 3);
    removeInput(step2.a, gaps.a, 4);
    gaps.a->set("PNNUMS0", FVariant(int64(3)));
    const struct {
        const char* what;
        std::function<void(stavio::HostAttributes*)> craft;
        std::vector<std::string> said;
        int32 untaken;  // the place of the input not taken as it stood; -1: none
    } cases[] = {
        {"inputs at 0, 2 and 5", [](stavio::HostAttributes*) {}, {}, -1},
        {"entries of no input",
         [](stavio::HostAttributes* a) {
             a->set("FXATTACK0-1", FVariant(int64(77)));
             a->set("FXATTACK0-6", FVariant(int64(78)));
         },
         {"project settings: \"FXATTACK0-1\", \"FXATTACK0-6\" belong to nothing this version reads; kept in "
          "the project as stored"},
         -1},
        {"keys stored twice",
         [](stavio::HostAttributes* a) {
             a->add("RTIME0", FVariant(int64(24)));
             a->add("RSEND0-2", FVariant(int64(20)));
         },
         {"project settings: \"RTIME0\", \"RSEND0-2\" are stored more than once; the first entry is read, the "
          "others are kept in the project as stored"},
         -1},
        {"a mistyped entry of an input after the gap",
         [](stavio::HostAttributes* a) { a->set("RSEND0-5", FVariant("eight")); },
         {"project settings: \"RSEND0-5\" is not an integer; skipped"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Attributes file;
        copyWithout(gaps.a, file.a, {});
        c.craft(file.a);
        HWSetupCash read;
        std::vector<std::string> log;
        ASSERT_TRUE(readCashAttributes(file.a, read, [&](const std::string& l) { log.push_back(l); }, &check));
        EXPECT_EQ(log, c.said);
        ASSERT_EQ(read.dev.inputBuses.size(), 3u);
        EXPECT_EQ(read.dev.reverbParams[0], 10) << "the first entry of a key is read";
        EXPECT_EQ(read.dev.inputBuses[1]->reverbSend, 12);
        EXPECT_EQ(read.untakenBuses, c.untaken < 0 ? std::vector<int32>{} : std::vector<int32>{c.untaken});
        Attributes again;
        ASSERT_TRUE(writeCashAttributes(again.a, read));
        EXPECT_EQ(dump(again.a), dump(file.a));

        // An input added: after the others, under an index nothing kept holds.
        read.dev.inputBuses.push_back(bus("Added", {"ZQ640 In 8"}));
        const int32 added = std::string(c.what) == "entries of no input" ? 7 : 6;
        EXPECT_EQ(cashInputIndices(read), (std::vector<int32>{0, 2, 5, added}));
        Attributes more;
        ASSERT_TRUE(writeCashAttributes(more.a, read));
        std::string t;
        ASSERT_TRUE(PAttributes::getString8(more.a, ("IBSNAME0" + std::to_string(added)).c_str(), t));
        EXPECT_EQ(t, "Added");
        FVariant v;
        if (added == 7) {
            ASSERT_EQ(more.a->get("FXATTACK0-6", v), resultOk);
            EXPECT_EQ(v.getInt(), 78) << "kept as read";
            ASSERT_EQ(more.a->get("FXATTACK0-1", v), resultOk);
            EXPECT_EQ(v.getInt(), 77);
        }
        HWSetupCash back;
        ASSERT_TRUE(readCashAttributes(more.a, back, nullptr, &check));
        ASSERT_EQ(back.dev.inputBuses.size(), 4u);
        EXPECT_STREQ(back.dev.inputBuses[3]->busName, "Added");
    }
}

// A set the reader takes is written back as long as it stays within what
// the reader takes: the writer refuses one the reader would refuse; a
// larger one is refused whole by the reader and said.
TEST(CashAttributes, WhatIsReadCanBeWrittenAndReadBack)
{
    // The largest set read: a device without inputs, but for the entries
    // the writer adds, and a later version's keys up to the bound. Written
    // as read it is read back; with the inputs the writer may add it is not
    // written.
    HWSetupCash none;
    fill(none, 0);
    Attributes base;
    ASSERT_TRUE(writeCashAttributes(base.a, none));
    Attributes file;
    copyWithout(base.a, file.a, {"MSTLVL0-0", "MSTLVL0-1", "MSTLVL0-2", "MSTLVL0-3"});
    for (int32 i = 0; size_t(file.a->countAttributes()) < kMaxCashReadEntries; ++i)
        file.a->set(("LATER" + std::to_string(i)).c_str(), FVariant(int64(i)));
    HWSetupCash read;
    ASSERT_TRUE(readCashAttributes(file.a, read, nullptr));
    EXPECT_FALSE(cashSetFits(read)) << "with the four entries the writer adds";
    {
        Attributes out;
        EXPECT_FALSE(writeCashAttributes(out.a, read));
        EXPECT_EQ(out.a->countAttributes(), 0);
    }
    // Whole, the same set is written back as read and read again; with one
    // input more it is not written.
    Attributes whole;
    copyWithout(base.a, whole.a, {});
    for (int32 i = 0; size_t(whole.a->countAttributes()) < kMaxCashReadEntries; ++i)
        whole.a->set(("LATER" + std::to_string(i)).c_str(), FVariant(int64(i)));
    HWSetupCash all;
    ASSERT_TRUE(readCashAttributes(whole.a, all, nullptr));
    ASSERT_TRUE(cashSetFits(all));
    {
        Attributes out;
        ASSERT_TRUE(writeCashAttributes(out.a, all));
        EXPECT_EQ(out.keys(), whole.keys());
        HWSetupCash again;
        EXPECT_TRUE(readCashAttributes(out.a, again, nullptr));
    }
    all.dev.inputBuses.push_back(bus("In", {"ZQ640 In 1", "ZQ640 In 2"}));
    EXPECT_FALSE(cashSetFits(all));
    {
        Attributes out;
        EXPECT_FALSE(writeCashAttributes(out.a, all));
    }

    // One more entry, or nested lists that hold more: refused, said, the
    // entry unchanged.
    auto* nested = new stavio::HostAttributes;
    nested->set("inner", FVariant(int64(1)));
    for (bool list : {false, true}) {
        SCOPED_TRACE(list);
        Attributes over;
        copyWithout(file.a, over.a, {});
        if (list)
            over.a->set("LATER0", FVariant(static_cast<FUnknown*>(static_cast<IAttributes2*>(nested))));
        else
            over.a->set("MORE", FVariant(int64(1)));
        ASSERT_EQ(countCashEntries(over.a), kMaxCashReadEntries + 1);
        HWSetupCash kept;
        fill(kept, 1);
        std::vector<std::string> log;
        EXPECT_FALSE(readCashAttributes(over.a, kept, [&](const std::string& l) { log.push_back(l); }));
        EXPECT_EQ(log, std::vector<std::string>{"project settings: " + tooManyCashEntries()});
        EXPECT_EQ(kept.dev.inputBuses.size(), 1u);
    }
    nested->release();
}

TEST(CashAttributes, ValuesTheDeviceCannotTakeGetTheFallback)
{
    HWSetupCash good;
    fill(good, 1);
    Attributes at;
    ASSERT_TRUE(writeCashAttributes(at.a, good));
    // Every item 0..100; a refused device-section value becomes the
    // device's own (1000 + id), a refused bus value the item's default
    // (2000 + id).
    CashItemCheck check;
    check.range = [](uint16 id, int64& lo, int64& hi) {
        lo = 0;
        hi = 100;
        return id != FxRevLowFreq;  // a range the memory cannot tell
    };
    check.fallback = [](uint16 id, bool bus) { return int32((bus ? 2000 : 1000) + id); };
    at.a->set("RTIME0", FVariant(int64(101)));
    at.a->set("RVDIFF0", FVariant(int64(-1)));
    at.a->set("RVDELAY0", FVariant(int64(100)));  // the edge is taken
    at.a->set("RTNLVL0-2", FVariant(int64(-2147483648LL)));
    at.a->set("DRIVE0-0", FVariant(int64(201)));
    at.a->set("FXKNEE0-0", FVariant(int64(4096)));
    HWSetupCash back;
    std::vector<std::string> log;
    ASSERT_TRUE(readCashAttributes(at.a, back, [&](const std::string& l) { log.push_back(l); }, &check));
    const tagHWSetupDev& d = back.dev;
    EXPECT_EQ(d.reverbParams[0], 1000 + FxRevTime);
    EXPECT_EQ(d.reverbParams[1], 1000 + FxRevDiff);
    EXPECT_EQ(d.reverbParams[2], 100);
    EXPECT_EQ(d.reverbParams[10], 1000 + FxRevLowFreq) << "no range known: refused";
    EXPECT_EQ(d.mixReturn[2].level, 1000 + FxRevBus3Level);
    ASSERT_EQ(d.inputBuses.size(), 1u);
    const tagCustomPaneCash& b = *d.inputBuses[0];
    EXPECT_EQ(b.drive, 2000 + FxCompDrive);
    EXPECT_EQ(b.stripValues[4], 2000 + FxCompKnee);
    // The stored spots (bytes of i * 7) hold values above 100: the block is
    // left out whole.
    for (uint8 x : b.morphPresets)
        ASSERT_EQ(x, 0);
    int said = 0;
    for (const std::string& l : log)
        said += l.find("RTIME0") != std::string::npos || l.find("MORPHPRST00") != std::string::npos ? 1 : 0;
    EXPECT_EQ(said, 2) << "each refusal is said";
}

// The item ranges of the channel strip and its Focus Blend spots as the
// parameter memory gives them: a few items start above 0.
bool stripRange(uint16 id, int64& lo, int64& hi)
{
    static const struct {
        uint16 strip, spot;
        int64 lo, hi;
    } ranges[] = {{FxCompAttack, MorphCompAttack, 57, 283},   {FxCompRelease, MorphCompRelease, 24, 300},
                  {FxCompScFreq, MorphCompScFreq, 4, 124},     {FxEqHsvFreq, MorphEqHsvFreq, 60, 124},
                  {FxEqMidFreq, MorphEqMidFreq, 4, 124},       {FxEqLsvFreq, MorphEqLsvFreq, 4, 72}};
    lo = 0;
    hi = 360;
    for (const auto& r : ranges)
        if (id == r.strip || id == r.spot) {
            lo = r.lo;
            hi = r.hi;
        }
    return true;
}

// A bus's strip part as a capture leaves it: a strip's own values (each at
// its item's lowest) with its Focus Blend block, or all zero without one.
void captureStrip(tagCustomPaneCash& b, bool strip)
{
    b.drive = b.morph = 0;
    std::memset(b.stripValues, 0, sizeof b.stripValues);
    std::memset(b.morphTableName, 0, sizeof b.morphTableName);
    std::memset(b.morphPresets, 0, sizeof b.morphPresets);
    if (!strip)
        return;
    b.drive = 100;
    b.morph = 30;
    for (int32 j = 0; j < 19; ++j) {
        int64 lo = 0, hi = 0;
        stripRange(kChannelStripIds[j], lo, hi);
        b.stripValues[j] = int32(lo);
    }
    copyCashText(b.morphTableName, sizeof b.morphTableName, "Vocal");
    std::memcpy(b.morphPresets, "FBLD", 4);
    b.morphPresets[8] = 1;
    for (int32 p = 0; p < 9; ++p)
        for (int32 j = 0; j < 17; ++j) {
            int64 lo = 0, hi = 0;
            stripRange(uint16(MorphCompAttack + j), lo, hi);
            b.morphPresets[32 + 40 * p + 2 * j + 1] = uint8(lo);
        }
}

// What the writer stores for every kind of input bus, its reader takes back
// without a word; a value of a strip that is really out of range is still
// refused and said.
TEST(CashAttributes, TheWritersInputBusesReadBackWithoutComplaint)
{
    struct Case {
        const char* what;
        int32 insertMode;
        bool strip;
        std::function<void(IAttributes*)> edit;  // the file changed by hand
        const char* said;                        // the key a refusal names, or null
    };
    const Case cases[] = {
        {"no insert", 0, false, nullptr, nullptr},
        {"post insert with its strip", 1, true, nullptr, nullptr},
        {"pre insert with its strip", 2, true, nullptr, nullptr},
        {"an insert whose strip the device took away", 1, false, nullptr, nullptr},
        {"a strip's attack below its range", 1, true,
         [](IAttributes* a) { a->set("FXATTACK0-0", FVariant(int64(0))); }, "FXATTACK0-0"},
        {"a strip's drive above its range", 2, true,
         [](IAttributes* a) { a->set("DRIVE0-0", FVariant(int64(361))); }, "DRIVE0-0"},
    };
    CashItemCheck check;
    check.range = stripRange;
    check.fallback = [](uint16 id, bool) {
        int64 lo = 0, hi = 0;
        stripRange(id, lo, hi);
        return int32(lo);
    };
    for (const Case& c : cases) {
        HWSetupCash written;
        fill(written, 1);
        tagCustomPaneCash& b = *written.dev.inputBuses[0];
        b.insertMode = c.insertMode;
        captureStrip(b, c.strip);
        Attributes at;
        ASSERT_TRUE(writeCashAttributes(at.a, written)) << c.what;
        if (c.edit)
            c.edit(at.a);
        HWSetupCash back;
        std::vector<std::string> log;
        ASSERT_TRUE(readCashAttributes(at.a, back, [&](const std::string& l) { log.push_back(l); }, &check))
            << c.what;
        ASSERT_EQ(back.dev.inputBuses.size(), 1u) << c.what;
        if (!c.said) {
            EXPECT_TRUE(log.empty()) << c.what << ": " << (log.empty() ? "" : log[0]);
            EXPECT_TRUE(sameSection(written, back)) << c.what;
            EXPECT_FALSE(cashDiffers(written, back)) << c.what;
            EXPECT_EQ(holdsStrip(*back.dev.inputBuses[0]), c.strip) << c.what;
        } else {
            ASSERT_EQ(log.size(), 1u) << c.what;
            EXPECT_NE(log[0].find(c.said), std::string::npos) << c.what << ": " << log[0];
        }
    }
}

// The strip part of an input bus without an insert is never read: a bus
// stored with drive and strip values beside insert point 0 reads back as the
// same bus with them all zero, without a word.
TEST(CashAttributes, ABusWithoutAnInsertReadsNoStrip)
{
    const auto readBus = [](const std::function<void(IAttributes*)>& edit, std::vector<std::string>& log) {
        HWSetupCash written;
        fill(written, 1);
        tagCustomPaneCash& b = *written.dev.inputBuses[0];
        b.insertMode = 0;
        captureStrip(b, false);
        Attributes at;
        EXPECT_TRUE(writeCashAttributes(at.a, written));
        if (edit)
            edit(at.a);
        CashItemCheck check;
        check.range = stripRange;
        check.fallback = [](uint16, bool) { return 0; };
        HWSetupCash back;
        EXPECT_TRUE(readCashAttributes(at.a, back, [&](const std::string& l) { log.push_back(l); }, &check));
        EXPECT_EQ(back.dev.inputBuses.size(), 1u);
        tagCustomPaneCash out{};
        if (!back.dev.inputBuses.empty())
            out = *back.dev.inputBuses[0];
        return out;
    };
    std::vector<std::string> zeroLog, strayLog;
    const tagCustomPaneCash zero = readBus(nullptr, zeroLog);
    const tagCustomPaneCash stray = readBus(
        [](IAttributes* a) {
            a->set("IPOINT0-0", FVariant(int64(0)));
            a->set("DRIVE0-0", FVariant(int64(100)));
            a->set("FXATTACK0-0", FVariant(int64(120)));
        },
        strayLog);
    EXPECT_EQ(stray.insertMode, 0);
    EXPECT_EQ(stray.drive, 0);
    for (int32 v : stray.stripValues)
        EXPECT_EQ(v, 0);
    EXPECT_FALSE(holdsStrip(stray));
    EXPECT_TRUE(zeroLog.empty());
    // Said, so that the input is written back as the file held it.
    ASSERT_EQ(strayLog.size(), 1u);
    EXPECT_NE(strayLog[0].find("\"DRIVE0-0\" holds a value of a strip the input does not have"), std::string::npos)
        << strayLog[0];
    EXPECT_EQ(std::memcmp(&stray, &zero, sizeof stray), 0) << "no different from a bus stored all zero";
}

// A Focus Blend block is held against its items' whole ranges, signed or
// not: a spot value below the lower bound leaves the block out as surely as
// one above the upper bound.
TEST(CashAttributes, SpotValuesAreHeldAgainstBothBounds)
{
    const struct {
        int64 lo, hi;
        int32 stored;
        bool taken;
    } cases[] = {
        {-18, 18, -20, false}, {-18, 18, -18, true}, {-18, 18, 18, true}, {-18, 18, 19, false},
        {10, 100, 3, false},   {10, 100, 10, true},  {10, 100, 100, true}, {10, 100, 101, false},
    };
    for (const auto& c : cases) {
        HWSetupCash written;
        fill(written, 1);
        tagCustomPaneCash& b = *written.dev.inputBuses[0];
        std::memset(b.morphPresets, 0, sizeof b.morphPresets);
        std::memcpy(b.morphPresets, "FBLD", 4);
        // Every spot value at the range's lowest, one spot's ratio at the
        // stored value (16-bit big-endian, two's complement when signed).
        for (int32 p = 0; p < 9; ++p)
            for (int32 j = 0; j < 17; ++j) {
                const int32 v = p == 4 && j == 2 ? c.stored : int32(c.lo);
                b.morphPresets[32 + 40 * p + 2 * j] = uint8(uint16(v) >> 8);
                b.morphPresets[32 + 40 * p + 2 * j + 1] = uint8(v);
            }
        Attributes at;
        ASSERT_TRUE(writeCashAttributes(at.a, written));
        CashItemCheck check;
        check.range = [&c](uint16 id, int64& lo, int64& hi) {
            lo = id >= MorphCompAttack ? c.lo : -100000;
            hi = id >= MorphCompAttack ? c.hi : 100000;
            return true;
        };
        HWSetupCash back;
        std::vector<std::string> log;
        ASSERT_TRUE(readCashAttributes(at.a, back, [&](const std::string& l) { log.push_back(l); }, &check));
        ASSERT_EQ(back.dev.inputBuses.size(), 1u);
        const bool kept = std::memcmp(back.dev.inputBuses[0]->morphPresets, b.morphPresets, kMorphPresetSize) == 0;
        EXPECT_EQ(kept, c.taken) << c.stored << " in " << c.lo << ".." << c.hi;
        EXPECT_EQ(log.size(), c.taken ? 0u : 1u) << c.stored << " in " << c.lo << ".." << c.hi;
        if (!c.taken) {
            for (uint8 x : back.dev.inputBuses[0]->morphPresets)
                ASSERT_EQ(x, 0);
            EXPECT_NE(log[0].find("MORPHPRST00"), std::string::npos);
        }
    }
}

TEST(CashAttributes, AHostileSetLoadsWithoutHarm)
{
    HWSetupCash good;
    fill(good, 2);
    Attributes at;
    ASSERT_TRUE(writeCashAttributes(at.a, good));
    const std::string longText(300, 'x');
    at.a->set("Name0", FVariant(longText.c_str()));
    at.a->set("HPASSIGN00", FVariant(int64(5)));           // not a text
    at.a->set("RTYPE0", FVariant("Hall"));                  // not an integer
    at.a->set("HWPHONE0-1", FVariant(int64(77)));          // no such mix
    at.a->set("PNUMS0-1", FVariant(int64(3)));             // more ports than a bus has
    at.a->setBinaryData("MORPHPRST00", const_cast<char*>("short"), 5, true);
    at.a->set("MORPHTBL00", FVariant(std::string(256, 'm').c_str()));
    HWSetupCash back;
    std::vector<std::string> log;
    ASSERT_TRUE(readCashAttributes(at.a, back, [&](const std::string& l) { log.push_back(l); }));
    EXPECT_STREQ(back.dev.deviceName, "");
    EXPECT_STREQ(back.dev.headphoneAssign[0], "");
    EXPECT_EQ(back.dev.reverbType, 0);
    EXPECT_EQ(back.dev.headphoneIndex[1], 0);
    // Bus 1 with the ports it names, its entries kept as they are.
    ASSERT_EQ(back.dev.inputBuses.size(), 2u);
    EXPECT_EQ(back.dev.inputBuses[1]->portCount, 2);
    EXPECT_EQ(back.untakenBuses, (std::vector<int32>{0, 1}));
    const tagCustomPaneCash& b0 = *back.dev.inputBuses[0];
    EXPECT_STREQ(b0.morphTableName, "");
    for (uint8 x : b0.morphPresets)
        ASSERT_EQ(x, 0);
    // The device part without its name is kept as it was read.
    EXPECT_EQ(log.size(), 8u);
    for (const std::string& l : log)
        EXPECT_EQ(l.rfind("project settings: ", 0), 0u) << l;

    // Counts the reader must not trust.
    Attributes huge;
    huge.a->set("NUMS", FVariant(int64(1)));
    huge.a->set("Name0", FVariant("ZQ640"));
    huge.a->set("PNNUMS0", FVariant(int64(1) << 40));
    HWSetupCash none;
    ASSERT_TRUE(readCashAttributes(huge.a, none, nullptr));
    EXPECT_TRUE(none.dev.inputBuses.empty());

    // No "NUMS", or 0: refused, the entry untouched.
    for (int64 nums : {int64(0), int64(-1)}) {
        Attributes zero;
        zero.a->set("NUMS", FVariant(nums));
        EXPECT_FALSE(readCashAttributes(zero.a, good, nullptr));
    }
    Attributes empty;
    EXPECT_FALSE(readCashAttributes(empty.a, good, nullptr));
    EXPECT_STREQ(good.dev.deviceName, "ZQ640");
}

// An owner without device: only the section rules of a recall.
class Owner : public IProjectFileOwner {
public:
    CkNetDevInfo* getZQDevice() override { return nullptr; }
    bool hasSetupComponent() override { return true; }
    bool FindPort(const char8* name) override { return std::string(name) != "Gone"; }
};

// A spot block longer than its field: refused whole, the field stays zero,
// and reading it never copies past the reader's buffer.
TEST(CashAttributes, AnOverlongSpotBlockIsRefused)
{
    for (uint32 bytes : {513u, 600u, 4096u}) {
        Attributes at;
        ASSERT_TRUE(writeFilled(at.a, 1));
        std::vector<uint8> big(bytes, 0x5A);
        at.a->setBinaryData("MORPHPRST00", big.data(), bytes, true);
        HWSetupCash back;
        std::vector<std::string> log;
        ASSERT_TRUE(readCashAttributes(at.a, back, [&](const std::string& l) { log.push_back(l); }));
        ASSERT_EQ(back.dev.inputBuses.size(), 1u);
        for (uint8 x : back.dev.inputBuses[0]->morphPresets)
            ASSERT_EQ(x, 0) << bytes;
        ASSERT_EQ(log.size(), 1u) << bytes;
        EXPECT_NE(log[0].find("MORPHPRST00"), std::string::npos) << log[0];
    }
}

TEST(ProjectFile, EntriesPerProjectAndRemoval)
{
    Owner owner;
    CProjectFile file(&owner, nullptr);
    auto* project = reinterpret_cast<IProject*>(0x10);
    file.SaveHWSetupCash(project);  // no device: nothing captured
    EXPECT_EQ(file.countEntries(), 0u);
    EXPECT_FALSE(file.LoadHWSetupCash(nullptr));
    file.RemoveHWSetupCash(project);
    EXPECT_EQ(file.SetParamsFromCash(nullptr, nullptr), 1);
}

} // namespace

namespace {

class DeviceOwner : public IProjectFileOwner {
public:
    DeviceOwner() : dev(0, nullptr) {}
    CkNetDevInfo* getZQDevice() override { return &dev; }
    bool hasSetupComponent() override { return true; }
    bool FindPort(const char8* name) override { return std::string(name) != "Gone"; }
    void captureInputBuses(CkNetDevInfo*, std::vector<tagCustomPaneCash*>& out) override
    {
        out.push_back(bus("Vox", {"Gone", "ZQ640 In 2"}));
        out.push_back(bus("Gtr", {"ZQ640 In 3"}));
        out.push_back(bus("Keys", {"Gone"}));
    }
    CkNetDevInfo dev;
};

// An owner of the tracks and panes the test sets: each pane is captured as
// an input of its track on its port, holding drive.
class TrackOwner : public IProjectFileOwner {
public:
    TrackOwner() : dev(0, nullptr) {}
    CkNetDevInfo* getZQDevice() override { return &dev; }
    bool hasSetupComponent() override { return true; }
    bool hasInputTrack(const char8* name) override
    {
        return std::find(tracks.begin(), tracks.end(), name) != tracks.end();
    }
    void captureInputBuses(CkNetDevInfo*, std::vector<tagCustomPaneCash*>& out) override
    {
        for (const auto& p : panes) {
            out.push_back(bus(p.first.c_str(), {p.second.c_str()}));
            out.back()->drive = drive;
        }
    }
    CkNetDevInfo dev;
    std::vector<std::string> tracks;
    std::vector<std::pair<std::string, std::string>> panes;  // track, port
    int32 drive = 40;  // as bus() makes it
};

TEST(ProjectFile, RecallKeepsOneSendAndFindsHeadphonesByName)
{
    DeviceOwner owner;
    CProjectFile file(&owner, nullptr);
    const struct {
        uint8 flags[4];
        int32 dest;
    } cases[] = {{{0, 1, 1, 0}, 1}, {{0, 0, 0, 0}, 0}, {{0, 0, 0, 1}, 3}, {{1, 1, 1, 1}, 0}};
    for (const auto& c : cases) {
        HWSetupCash e;
        fill(e, 0);
        for (int32 m = 0; m < 4; ++m)
            e.dev.mixReturn[m].send = c.flags[m];
        copyCashText(e.dev.headphoneAssign[1], kCashTextSize, "No such mix");
        ASSERT_EQ(file.SetParamsFromCash(&owner.dev, &e.dev), 0);
        for (int32 m = 0; m < 4; ++m)
            EXPECT_EQ(owner.dev.mixSetup[m].isDest, m == c.dest ? 1 : 0) << c.dest << " mix " << m;
        EXPECT_EQ(owner.dev.GetHPhonePopupIndex(kHeadPhone1), 1);  // " Mix 2 L/R"
        EXPECT_EQ(owner.dev.GetHPhonePopupIndex(kHeadPhone2), 0);  // stored 3, name unknown
        EXPECT_EQ(owner.dev.reverbType, 2u);
        EXPECT_EQ(owner.dev.mixSetup[3].level, 60u);
    }
}

// The capture of a project's inputs: one whose pane went (its ports gone)
// keeps what it held in its place while its track is there, and goes with
// its track; a track with a pane on other ports has moved.
TEST(ProjectFile, AnInputWithoutItsPaneWaitsAsLongAsItsTrack)
{
    TrackOwner owner;
    owner.drive = 1;  // what the panes hold now
    CProjectFile file(&owner, nullptr);
    auto* project = reinterpret_cast<IProject*>(0x30);
    auto names = [&] {
        std::vector<std::string> n;
        for (const tagCustomPaneCash* b : file.find(project)->dev.inputBuses)
            n.push_back(std::string(b->busName) + "@" + b->portNames[0] + "/" + std::to_string(b->drive));
        return n;
    };
    using Names = std::vector<std::string>;
    owner.tracks = {"A", "B", "C"};
    owner.panes = {{"A", "In 1"}, {"B", "ADAT 7"}, {"C", "In 5"}};
    file.SaveHWSetupCash(project);
    for (tagCustomPaneCash* b : file.find(project)->dev.inputBuses)
        b->drive = 40;  // what was stored
    ASSERT_EQ(names(), (Names{"A@In 1/40", "B@ADAT 7/40", "C@In 5/40"}));

    // The ports of "B" go, and come and go again: it keeps its place and
    // what it held.
    owner.panes = {{"A", "In 1"}, {"C", "In 5"}};
    for (int i = 0; i < 3; ++i) {
        file.SaveHWSetupCash(project);
        EXPECT_EQ(names(), (Names{"A@In 1/1", "B@ADAT 7/40", "C@In 5/1"})) << i;
    }
    owner.panes = {{"A", "In 1"}, {"B", "ADAT 7"}, {"C", "In 5"}};
    file.SaveHWSetupCash(project);
    EXPECT_EQ(names(), (Names{"A@In 1/1", "B@ADAT 7/1", "C@In 5/1"}));
    owner.panes = {{"A", "In 1"}, {"C", "In 5"}};
    file.SaveHWSetupCash(project);
    EXPECT_EQ(names(), (Names{"A@In 1/1", "B@ADAT 7/1", "C@In 5/1"}));

    // "C" moved to other ports is captured there alone.
    owner.panes = {{"A", "In 1"}, {"C", "In 6"}};
    file.SaveHWSetupCash(project);
    EXPECT_EQ(names(), (Names{"A@In 1/1", "B@ADAT 7/1", "C@In 6/1"}));

    // "B" removed: its input goes.
    owner.tracks = {"A", "C"};
    file.SaveHWSetupCash(project);
    EXPECT_EQ(names(), (Names{"A@In 1/1", "C@In 6/1"}));
    EXPECT_TRUE(file.find(project)->waitingBuses.empty());
}

// The index an input was read from goes with its ports through every
// capture: kept while its pane comes and goes, given up when it moves to
// other ports; a new input takes an index after the one before it.
TEST(ProjectFile, AnInputKeepsItsStoredIndexThroughCaptures)
{
    TrackOwner owner;
    CProjectFile file(&owner, nullptr);
    auto* project = reinterpret_cast<IProject*>(0x50);
    owner.tracks = {"A", "B", "C"};
    owner.panes = {{"A", "In 1"}, {"B", "ADAT 7"}, {"C", "In 5"}};
    file.SaveHWSetupCash(project);
    HWSetupCash* e = file.find(project);
    ASSERT_NE(e, nullptr);
    e->busIndex = {0, 2, 5};  // as read from a set with gaps
    using Indices = std::vector<int32>;
    const struct {
        const char* what;
        std::vector<std::string> tracks;
        std::vector<std::pair<std::string, std::string>> panes;
        Indices stored;
        Indices written;
    } steps[] = {
        {"captured again", {"A", "B", "C"}, {{"A", "In 1"}, {"B", "ADAT 7"}, {"C", "In 5"}}, {0, 2, 5}, {0, 2, 5}},
        {"the ports of B gone", {"A", "B", "C"}, {{"A", "In 1"}, {"C", "In 5"}}, {0, 2, 5}, {0, 2, 5}},
        {"and back", {"A", "B", "C"}, {{"A", "In 1"}, {"B", "ADAT 7"}, {"C", "In 5"}}, {0, 2, 5}, {0, 2, 5}},
        {"D added",
         {"A", "B", "C", "D"},
         {{"A", "In 1"}, {"B", "ADAT 7"}, {"C", "In 5"}, {"D", "In 8"}},
         {0, 2, 5, -1},
         {0, 2, 5, 6}},
        {"C moved",
         {"A", "B", "C", "D"},
         {{"A", "In 1"}, {"B", "ADAT 7"}, {"C", "In 6"}, {"D", "In 8"}},
         {0, 2, -1, -1},
         {0, 2, 3, 4}},
        {"A removed", {"B", "C", "D"}, {{"B", "ADAT 7"}, {"C", "In 6"}, {"D", "In 8"}}, {2, -1, -1}, {2, 3, 4}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        owner.tracks = step.tracks;
        owner.panes = step.panes;
        file.SaveHWSetupCash(project);
        EXPECT_EQ(e->busIndex, step.stored);
        EXPECT_EQ(cashInputIndices(*e), step.written);
    }
}

// An input dropped before what the reader could not take of a later one:
// what it noted stays with that input, which is written as the file held it,
// and the input after it is written as it is.
TEST(ProjectFile, WhatWasNotTakenStaysWithItsInputWhenAnEarlierOneIsDropped)
{
    DeviceOwner owner;
    CProjectFile file(&owner, nullptr);
    auto* project = reinterpret_cast<IProject*>(0x40);
    file.SaveHWSetupCash(project);
    HWSetupCash* e = file.find(project);
    ASSERT_NE(e, nullptr);
    HWSetupCash written;
    fill(written, 3);
    copyCashText(written.dev.inputBuses[0]->portNames[0], kCashTextSize, "Gone");
    written.dev.inputBuses[2]->reverbSend = 77;
    Attributes at;
    ASSERT_TRUE(writeCashAttributes(at.a, written));
    at.a->set("IPOINT0-1", FVariant(int64(9)));
    const CashItemCheck check = rangesFromZero([](uint16) { return 65535; });
    ASSERT_TRUE(readCashAttributes(at.a, *e, nullptr, &check));
    EXPECT_EQ(e->untakenBuses, std::vector<int32>{1});
    EXPECT_TRUE(file.CheckChangedIOmode(project));
    ASSERT_EQ(e->dev.inputBuses.size(), 2u);
    settleCash(*e);
    Attributes out;
    ASSERT_TRUE(writeCashAttributes(out.a, *e));
    std::string t;
    FVariant v;
    // Each under the index it was read from.
    EXPECT_FALSE(PAttributes::getString8(out.a, "IBSNAME00", t));
    ASSERT_TRUE(PAttributes::getString8(out.a, "IBSNAME01", t));
    EXPECT_EQ(t, "In 1");
    ASSERT_EQ(out.a->get("IPOINT0-1", v), resultOk);
    EXPECT_EQ(v.getInt(), 9) << "as the file held it";
    ASSERT_TRUE(PAttributes::getString8(out.a, "IBSNAME02", t));
    EXPECT_EQ(t, "In 2");
    ASSERT_EQ(out.a->get("RSEND0-2", v), resultOk);
    EXPECT_EQ(v.getInt(), 77);
}

TEST(ProjectFile, InputBusesWhoseFirstPortIsGoneAreDroppedOnce)
{
    DeviceOwner owner;
    CProjectFile file(&owner, nullptr);
    auto* project = reinterpret_cast<IProject*>(0x20);
    file.SaveHWSetupCash(project);
    HWSetupCash* e = file.find(project);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->dev.inputBuses.size(), 3u);
    EXPECT_STREQ(e->dev.headphoneAssign[0], " Mix 1 L/R");
    EXPECT_TRUE(file.CheckChangedIOmode(project));
    ASSERT_EQ(e->dev.inputBuses.size(), 1u);
    EXPECT_STREQ(e->dev.inputBuses[0]->busName, "Gtr");
    EXPECT_EQ(e->portCheckDone, 1);
    // Captured again: the same project keeps one entry.
    file.SaveHWSetupCash(project);
    EXPECT_EQ(file.countEntries(), 1u);
    file.RemoveHWSetupCash(project);
    EXPECT_EQ(file.countEntries(), 0u);
}

} // namespace
