// The control commands of the simulated ZQ640 (`zq640-devsim ctl ...`):
// parsing and carrying out one command line against the daemon.
#pragma once

#include "ControlClient.h"

#include <cstdint>
#include <string>

namespace devsim {

class Device;
class FaultShaper;
class TrafficLog;

// Faults on the host's writes to the port.
struct WriteFaults {
    int fail = 0;                 // the next n writes are refused
    int hang = 0;                 // the next n writes are taken and never complete
    bool unplugMidWrite = false;  // the next write is cut in half by an unplug
    std::string describe() const;
};

// What the commands act on: the daemon.
class ControlTarget {
public:
    virtual ~ControlTarget() = default;
    virtual Device& device() = 0;
    virtual TrafficLog& trafficLog() = 0;
    virtual FaultShaper& shaper() = 0;
    virtual WriteFaults& writeFaults() = 0;
    virtual void setPlugged(bool plugged) = 0;
    virtual bool setSampleRate(uint32_t hz, std::string* error) = 0;
    // The daemon's own lines of `status` (plugged, rate, port holder...).
    virtual std::string serverStatus() = 0;
    virtual void requestStop() = 0;
    virtual int64_t now() = 0;
};

ControlReply runControl(ControlTarget& target, const std::string& line);

// The text `zq640-devsim ctl help` prints.
const char* controlHelp();

}  // namespace devsim
