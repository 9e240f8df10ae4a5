// The per-project cache of the interface's hardware settings, and its
// attribute set "Z640" in the host project. Texts are zero-terminated 8-bit
// strings bounded by their fields.
#pragma once

#include "sdk/base/core/ftypes.h"
#include "sdk/base/objects/iattributes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Ostrel {

class IProject;

constexpr int32 kCashTextSize = 260;
constexpr int32 kMorphTableNameSize = 256;
constexpr int32 kMorphPresetSize = 512;
// More input buses than any host has input channels.
constexpr int32 kMaxCashInputBuses = 256;
// The entries of a set, nested lists' included, that the reader takes and
// the writer stores: what is saved opens again (within the host's 100000).
constexpr size_t kMaxCashReadEntries = 90000;

struct tagCustomPaneCash {
    char8 busName[kCashTextSize];
    char8 portNames[2][kCashTextSize];
    int32 portCount;
    int32 editInsert;
    int32 phaseInvert;
    int32 highPassFilter;
    int32 insertMode;
    int32 reverbSend;
    int32 drive;
    int32 morph;
    int32 stereoLink;
    int32 stripValues[19];
    char8 morphTableName[kMorphTableNameSize];
    uint8 morphPresets[kMorphPresetSize];
};

struct tagMixReturn {
    int32 level;
    uint8 send;
};

struct tagHWSetupDev {
    tagMixReturn mixReturn[4];
    char8 deviceName[kCashTextSize];
    int32 headphoneIndex[2];
    char8 mixBusName[4][kCashTextSize];
    char8 headphoneAssign[2][kCashTextSize];
    char8 sendBusName[kCashTextSize];
    int32 reverbEditorOpen;
    int16 reverbType;
    int32 reverbParams[11];
    int32 masterLevel[4];
    std::vector<tagCustomPaneCash*> inputBuses;  // owned
    // What a read section held. A section without send flags leaves the
    // device's send where it is; one without its input-bus list leaves the
    // inserts and panes; one without every entry of the device part (their
    // values are then the device's own) is captured again once recalled, so
    // that it is saved whole.
    uint8 sendHeld = 1;
    uint8 busesHeld = 1;
    uint8 complete = 1;
};

// One entry of the set as stored: its key, its kind and its value.
struct CashEntry {
    enum Kind : uint8 { kInteger, kFloat, kText, kText16, kBinary, kList };
    std::string key;
    Kind kind = kInteger;
    int64 integer = 0;
    double real = 0;
    std::string bytes;  // a text (16-bit: its units' bytes) or a binary block
    std::shared_ptr<FUnknown> list;  // a nested list, held as the host gave it
    int32 group = -1;   // the input bus it belongs to; -1: the rest of the set
    bool sameValue(const CashEntry& o) const
    {
        return kind == o.kind && integer == o.integer && real == o.real && bytes == o.bytes && list == o.list;
    }
};
using CashEntries = std::vector<CashEntry>;

// A stored input bus that found no input channel at a recall: kept, and
// stored again in its place, until its ports are back.
struct WaitingBus {
    size_t index;            // its place in the stored list
    tagCustomPaneCash* bus;  // owned
    // Of no track of the project when it was recalled: kept as stored
    // whatever tracks come and go, until its ports are back.
    bool trackless = false;
};

struct HWSetupCash {
    HWSetupCash() = default;
    ~HWSetupCash()
    {
        clearInputBuses();
        clearWaitingBuses();
    }
    HWSetupCash(const HWSetupCash&) = delete;
    HWSetupCash& operator=(const HWSetupCash&) = delete;
    // All fields zero, no input buses.
    void clear();
    void clearInputBuses();
    void clearWaitingBuses();

    IProject* project = nullptr;
    uint8 portCheckDone = 0;
    // The recall already waited once for stored panes without a channel.
    uint8 paneRetryDone = 0;
    // Captured since it was read: an input of no track found by a recall
    // after that was the person's track, removed.
    uint8 capturedOnce = 0;
    char8 setupName[kCashTextSize] = {};
    int32 setupTab = 0;
    tagHWSetupDev dev = {};
    std::vector<WaitingBus> waitingBuses;
    // The set as its file held it, every entry in its order; empty for an
    // entry that was never read.
    CashEntries read;
    // What the reader could not take as it stood: entries of the set (the
    // section and input counts) and whole input buses. Such an entry, and
    // every entry of such a bus, is written back as the file held it (left
    // out when it held none) as long as its value, or its bus, is what the
    // entry held once the project had settled.
    std::vector<std::string> untakenKeys;
    std::vector<int32> untakenBuses;
    CashEntries settled;
    // The index each input was read from, by its place in the list (an
    // input after a gap in the stored indices is read into the next place);
    // it goes with the input's ports through a capture. -1: not read.
    std::vector<int32> busIndex;
    // Entries of the set's forms that the reader did not take (an input
    // beyond kMaxCashInputBuses, an entry of no input it read, a second
    // device section).
    std::vector<std::string> keptKeys;
    // The places in read of every entry written back as read whatever
    // changes: those of keptKeys, a key's entries after its first, and the
    // keys of a later version.
    std::vector<size_t> keptAt;
};

// Takes input bus i out of cash, with what the reader noted of it, so
// that what it noted of the inputs after it stays theirs.
void eraseInputBus(HWSetupCash& cash, size_t i);

// Copies text into a field of size bytes; false (field emptied) when it does
// not fit with its terminator.
bool copyCashText(char8* field, size_t size, const char8* text);

// A host's name (a track's) as a field of size bytes holds it: whole when it
// fits with its terminator, else as many of its first bytes as fit, never a
// character cut in two. Names the host gives are stored and compared so.
std::string cashNameOf(const char8* name, size_t size);
// Stores cashNameOf(name, size) into field; false when the name was cut.
bool copyCashName(char8* field, size_t size, const char8* name);

// Where the reader says what it skipped.
using CashLog = std::function<void(const std::string&)>;

// The channel-strip parameters of a block, in stored order.
extern const uint16 kChannelStripIds[19];

// What the reader checks every value bound for the device against.
struct CashItemCheck {
    // The item's range; false when it is unknown (its values are refused).
    std::function<bool(uint16 id, int64& lo, int64& hi)> range;
    // What a refused value becomes (a value the device takes): for the
    // device section the device's current value, for an input bus the
    // item's default.
    std::function<int32(uint16 id, bool inputBus)> fallback;
};

// Whether a stored input bus carries a captured channel strip: an insert
// and the strip's values (a bus without a strip leaves them all zero, which
// no strip holds).
bool holdsStrip(const tagCustomPaneCash& bus);

// Whether two stored input buses are on the same ports (count and names).
bool samePorts(const tagCustomPaneCash& a, const tagCustomPaneCash& b);

// The entries of the set that cash makes, in their order: the one list
// that the writer stores and the change check compares.
CashEntries cashEntries(const HWSetupCash& cash);

// The set's key families; a key of none is a later version's, kept as it
// was read.
enum class CashFamily : uint8 { kSet, kHeadphones, kReverb, kOutputBus, kInput, kUnknown };
struct CashKey {
    CashFamily family = CashFamily::kUnknown;
    int64 index = -1;  // an input key's input (device 0), else -1
};
// The family of a key of the set's forms (a base name and its index form).
CashKey classifyCashKey(const std::string& key);
// Whether a key is one of the set's forms.
bool knownCashKey(const std::string& key);

// The index each input is stored under: the one it was read from, in
// whatever order; one without (a new input, or an index another input
// took first) the first after the input before it that no other input and
// no entry kept as read holds.
std::vector<int32> cashInputIndices(const HWSetupCash& cash);
// The set as the writer stores it, in its order: the entries of cash at the
// inputs' indices, what the reader could not take as the file held it while
// unchanged, and every entry kept as read; each where the set read held it,
// a new one after the entry before it. repeated (when given) tells each
// entry whose key an entry before it holds.
CashEntries plannedCashSet(const HWSetupCash& cash, std::vector<bool>* repeated);
// Whether the set fits the reader's bound, kMaxCashReadEntries: the one
// the writer holds to.
bool cashSetFits(const HWSetupCash& cash);

// Whether now differs from stored in any entry of the set but the window's
// ("HWSETNAME", "HWSETTAB"): every value the set stores marks a change.
bool cashDiffers(const HWSetupCash& stored, const HWSetupCash& now);

// What the entry holds now is what it is measured against when the file's
// own entries are written back (at the end of a recall, and when read).
void settleCash(HWSetupCash& cash);

// Writes plannedCashSet. False when a host call failed, or the set does
// not fit (cashSetFits).
bool writeCashAttributes(IAttributes* attributes, const HWSetupCash& cash);

// After cash was stored: an entry or input the reader could not take that
// was written as it is now is the project's from then on, measured against
// what was stored, no longer against the file opened.
void cashStored(HWSetupCash& cash);
// Reads a set into cash (cleared first; its project kept). False, cash
// unchanged, when "NUMS" is missing or not above 0, or the set holds more
// than kMaxCashReadEntries entries (said). Every entry that does
// not fit its field or range is skipped and reported through log. With
// check, every value bound for the device is held against its item's range:
// a refused one, and a missing one the item cannot take, gets the fallback.
// A key held more than once is read from its first entry; the others, the
// entries of the set's forms it does not read and the keys of a later
// version are kept (keptAt) and, but for the last, said.
bool readCashAttributes(IAttributes* attributes, HWSetupCash& cash, const CashLog& log,
                        const CashItemCheck* check = nullptr);
// The entries of a set, its nested lists' included; past
// kMaxCashReadEntries, one more.
size_t countCashEntries(IAttributes* attributes);
// What the reader says of a set it refuses for its size.
std::string tooManyCashEntries();

} // namespace Ostrel
