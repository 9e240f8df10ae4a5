/*
 * Turns host port names into input channel numbers and checks that a bus runs on the interface's
 * own system ports. A name gives a position in a fixed table, and the position gives the channel,
 * for digital port B together with the device's digital mode and sample rate. The bus check has
 * the host describe the bus, looks its input ports up in the registry by name and compares each
 * name's first word with the device name. The name table is the only shared state, built during
 * static initialisation and unchanged afterwards.
 */
#include "PortNames.h"

#include "DeviceInfo.h"
#include "Text16.h"

#include "ItemTable.h"

#include <cctype>
#include <cstring>

namespace Ostrel {

namespace {

// Built once when the module loads; live as long as the module.
struct InputPortTable {
    std::u16string names[kInputPortCount];
    const char16* list[kInputPortCount + 1] = {};
    InputPortTable()
    {
        // The order is a contract with portNoOfName, which splits the entries by position: 0-7
        // analog, 8-15 ADAT A, 16-17 S/PDIF A, 18-25 ADAT B, 26-27 S/PDIF B. They must add up to
        // kInputPortCount.
        int32 i = 0;
        auto add = [&](const std::string& s) {
            names[i] = u16(s.c_str());
            list[i] = c16(names[i]);
            ++i;
        };
        for (int n = 1; n <= 8; ++n)
            add("ZQ640 Analog In " + std::to_string(n));
        for (int n = 1; n <= 8; ++n)
            add("ZQ640 ADAT A In " + std::to_string(n));
        add("ZQ640 S/PDIF A In L");
        add("ZQ640 S/PDIF A In R");
        for (int n = 1; n <= 8; ++n)
            add("ZQ640 ADAT B In " + std::to_string(n));
        add("ZQ640 S/PDIF B In L");
        add("ZQ640 S/PDIF B In R");
    }
};

const InputPortTable& table()
{
    static const InputPortTable t;
    return t;
}

// Initialisers within one file run in order of definition, so this must stay above
// k_InputPortListZQ640, which copies the table's pointers. Static initialisers of other files
// can't rely on that array being filled yet.
const InputPortTable& sTableAtLoad = table();

bool isSystemAudio(IPort* p, bool input)
{
    if (!p || p->isInput() != input)
        return false;
    const char8* type = p->getType();
    const char8* owner = p->getOwner();
    return type && owner && std::strcmp(type, "audio") == 0 && std::strcmp(owner, "system") == 0;
}

} // namespace

const char16* const k_InputPortListZQ640[kInputPortCount + 1] = {
#define E(i) sTableAtLoad.list[i]
    E(0),  E(1),  E(2),  E(3),  E(4),  E(5),  E(6),  E(7),  E(8),  E(9),
    E(10), E(11), E(12), E(13), E(14), E(15), E(16), E(17), E(18), E(19),
    E(20), E(21), E(22), E(23), E(24), E(25), E(26), E(27), nullptr
#undef E
};

int32 inputPortIndex(const char16* name)
{
    if (!name)
        return -1;
    const std::u16string n = fromC16(name);
    for (int32 i = 0; i < kInputPortCount; ++i)
        if (table().names[i] == n)
            return i;
    return -1;
}

int32 portNoOfName(bool raw, const char16* name, const DigitalState* state)
{
    const int32 index = inputPortIndex(name);
    if (index < 0)
        return -1;
    if (raw || index < 16)
        return index;
    if (index < 18)
        return index - 8;  // S/PDIF A: 8, 9
    if (!state)
        return -1;
    // "ZQ640 ADAT B In 3" has index 20, so offset 2: channel 18 at 48000 Hz, 14 at 96000 Hz, and
    // 12 at either rate when the mode has the bit of value 2. S/PDIF B counts from the same first
    // channel.
    int32 first;
    if (state->digitalMode & 2)
        first = 10;  // port A optical in S/PDIF mode
    else
        first = state->sampleRate <= 48000 ? 16 : 12;
    return first + (index < 26 ? index - 18 : index - 26);
}

int32 getPortNoZQ640(bool raw, IPort* port, CkNetDevInfo* dev)
{
    if (!port)
        return -1;
    const char16* name = port->getName();
    if (!name)
        return -1;
    DigitalState state{0, 0};
    // Stays false unless GetPrm returns 0, so a failed read gives -1 for port B; the zeroed state
    // would number it from 16.
    bool known = false;
    if (dev && dev->getMemAPI()) {
        uint32 mode = 0;
        if (dev->getMemAPI()->GetPrm(SysDigitalMode, 0, &mode, 0) == 0) {
            state = {mode, dev->record().sampleRate};
            known = true;
        }
    }
    return portNoOfName(raw, name, known ? &state : nullptr);
}

// Results are written as they are found, so port1 may be set although the second name fails and 0
// is returned. Null or empty names are skipped; with both skipped the result is 1 and both ports
// stay null.
int32 FindPort(IPortRegistry2* registry, bool input, const char8* name1, const char8* name2, IPort** port1,
               IPort** port2)
{
    if (port1)
        *port1 = nullptr;
    if (port2)
        *port2 = nullptr;
    if (!registry)
        return 0;
    const char8* names[2] = {name1, name2};
    IPort** results[2] = {port1, port2};
    for (int k = 0; k < 2; ++k) {
        if (!names[k] || !*names[k])
            continue;
        // Bounded like the name fields: a longer name is never found.
        if (std::strlen(names[k]) > kPortNameMax)
            return 0;
        IPort* found = nullptr;
        for (int32 i = 0; i < registry->countPorts() && !found; ++i) {
            IPort* p = registry->getPort(i);
            if (!isSystemAudio(p, input) || !p->getName())
                continue;
            if (sameAsUtf8(p->getName(), names[k]))
                found = p;
        }
        if (!found)
            return 0;
        if (results[k])
            *results[k] = found;
    }
    return 1;
}

int32 isFindPort(IPortRegistry2* registry, bool input, IPort* port)
{
    if (!port || !port->getName())
        return 0;
    const std::string name = utf8Of(port->getName());
    // FindPort skips an empty name instead of failing it, so an empty port name has to be refused
    // here.
    if (name.empty() || name.size() > kPortNameMax)
        return 0;
    IPort* a = nullptr;
    IPort* b = nullptr;
    return FindPort(registry, input, name.c_str(), "", &a, &b);
}

int32 checkSystemPortName(IHostClasses* hostClasses, IPortRegistry2* registry, const char8* deviceName,
                          IDevice* bus)
{
    if (!hostClasses || !deviceName || !bus)
        return 0;
    FUnknownPtr<IIOChannel> channel(bus);
    if (!channel)
        return 0;
    void* obj = nullptr;
    if (hostClasses->createHostObject(IBusDescriptor::iid, &obj) != resultOk || !obj)
        return 0;
    // Passing false takes over the reference createHostObject returned, so each return below
    // releases it.
    IPtr<IBusDescriptor> desc(static_cast<IBusDescriptor*>(obj), false);
    if (channel->fillBusDescriptor(desc) != resultOk)
        return 0;
    const int32 count = desc->countPorts();
    for (int32 i = 0; i < count; ++i) {
        IPort* p = desc->getPort(i);
        if (!p)
            return 0;
        // An output port skips the registry lookup, but its name must still pass the checks below.
        if (p->isInput() && !isFindPort(registry, true, p))
            return 0;
        const std::string name = p->getName() ? utf8Of(p->getName()) : std::string();
        const size_t blank = name.find(' ');
        // A name without a blank has no maker word: never the interface's.
        if (blank == std::string::npos || blank == 0)
            return 0;
        if (!StrCmp::IsContained(deviceName, name.substr(0, blank).c_str(), false))
            return 0;
    }
    return 1;
}

namespace StrCmp {

std::string GetLowerCaseString(const char8* text)
{
    std::string s = text ? text : "";
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool IsContained(const char8* text, const char8* part, bool ignoreCase)
{
    if (!text || !part)
        return false;
    if (!ignoreCase)
        return std::strstr(text, part) != nullptr;
    return GetLowerCaseString(text).find(GetLowerCaseString(part)) != std::string::npos;
}

bool IsSame(const char8* text, const char8* other, bool ignoreCase)
{
    if (!text || !other)
        return false;
    if (!ignoreCase)
        return std::strcmp(text, other) == 0;
    return GetLowerCaseString(text) == GetLowerCaseString(other);
}

} // namespace StrCmp

} // namespace Ostrel
