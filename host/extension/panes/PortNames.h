// The interface's host port names: the input-port table, the conversion of a
// host input port to the interface's input channel number, the name-based
// lookup in the host's port registry and the check that a bus is made of the
// interface's own system ports. [main thread] all functions.
#pragma once

#include "stavio/StavioInterfaces.h"

#include <string>

namespace Ostrel {

class CkNetDevInfo;

// Entries of k_InputPortListZQ640.
constexpr int32 kInputPortCount = 28;
// The interface's host input port names in table order, null-terminated.
extern const char16* const k_InputPortListZQ640[kInputPortCount + 1];

// Room of the name buffers of FindPort (bytes, without the terminator):
// longer names are never found.
constexpr size_t kPortNameMax = 259;

// What the numbers of digital port B depend on.
struct DigitalState {
    uint32 digitalMode;  // SysDigitalMode of channel 0
    uint32 sampleRate;   // Hz
};

// Table index of an exact name (case and length count), or -1.
int32 inputPortIndex(const char16* name);
// Input channel of a port name; raw gives the table index. Digital port B
// needs the state (null: -1).
int32 portNoOfName(bool raw, const char16* name, const DigitalState* state);
// The same for a host port, the state read from the device (its digital
// mode and sample rate); without device or parameter memory port B is -1.
int32 getPortNoZQ640(bool raw, IPort* port, CkNetDevInfo* dev);

// The registry's first system audio port of that direction for each
// non-empty name (byte-exact in UTF-8); 1 when every non-empty name was found.
int32 FindPort(IPortRegistry2* registry, bool input, const char8* name1, const char8* name2, IPort** port1,
               IPort** port2);
// Whether the registry holds a system audio port of that direction with the
// port's own name.
int32 isFindPort(IPortRegistry2* registry, bool input, IPort* port);
// 1 when every port of the channel's bus is a system input port of the
// registry whose first word occurs in deviceName (null: 0). A port name
// without a blank fails.
int32 checkSystemPortName(IHostClasses* hostClasses, IPortRegistry2* registry, const char8* deviceName,
                          IDevice* bus);

// Case-insensitive string helpers of the byte texts.
namespace StrCmp {
std::string GetLowerCaseString(const char8* text);
bool IsContained(const char8* text, const char8* part, bool ignoreCase);
bool IsSame(const char8* text, const char8* other, bool ignoreCase);
} // namespace StrCmp

} // namespace Ostrel
