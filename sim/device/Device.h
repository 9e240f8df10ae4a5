// The simulated ZQ640: its parameter memory (the library's own table, store,
// rules and data images), its answers to every message of the host, its
// meter stream and its front panel. Single-threaded: the daemon's loop owns
// it and hands it bytes, time and control commands; what it says goes out
// through DeviceOutput.
#pragma once

#include "DeviceMessages.h"
#include "MeterSignal.h"
#include "SysExFramer.h"
#include "TrafficLog.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ParamMemory;

namespace devsim {

class DeviceOutput {
public:
    virtual ~DeviceOutput() = default;
    // One whole message for the port holder; dropped when nobody holds the
    // port. isDump: a bulk dump (faults may treat it apart).
    virtual void toHost(std::vector<uint8_t> msg, bool isDump) = 0;
    // Whether anybody holds the port to hear it.
    virtual bool hostListening() = 0;
};

class Device {
public:
    // The data images a dump or `image` command names: 1 scene, 2 morph
    // table, 3 all data.
    enum ImageKind : uint32_t { kScene = 1, kMorphTable = 2, kAllData = 3 };
    enum class PanelForm { kPlain, kForced, kIndexed };

    struct Status {
        bool metersOn = false;
        int meterIntervalMs = 0;
        std::string identification;  // lines separated by '\n'
        int monitorMatrixMode = -1;  // -1: never set
        int portOpenMessages = 0;
        int dumpsLoaded = 0;
        int dumpsRefused = 0;
        int dumpsSent = 0;
        std::vector<uint32_t> storedScenes;
    };

    // sampleRate: the rate the device starts at (its SysFsCode follows).
    Device(DeviceOutput& out, TrafficLog& log, uint32_t sampleRate = 44100);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // False when the parameter memory could not be made.
    bool valid() const { return memory_ != nullptr; }

    // A client took or gave up the port: a message in progress is dropped
    // and the meters stop.
    void portOpened(int64_t ms);
    void portClosed(int64_t ms);
    // Bytes the port holder wrote, in any pieces.
    void hostBytes(const uint8_t* p, size_t n, int64_t ms);

    // When the next meter block is due; -1 while the meters are stopped.
    int64_t meterDue() const { return metersOn_ ? nextMeter_ : -1; }
    // Sends the meter block when it is due.
    void tick(int64_t ms);
    MeterSignal& meterSignal() { return meters_; }

    // A front-panel edit: stored with the rules, then reported to the host
    // as a plain, forced (sub-id 03) or indexed (sub-id 02) change. *stored
    // is the value the memory holds afterwards.
    bool panelSet(uint16_t id, uint16_t channel, uint16_t index, uint32_t value, PanelForm form, int64_t ms,
                  uint32_t* stored, std::string* error);
    bool read(uint16_t id, uint16_t channel, uint16_t index, uint32_t* value) const;
    // Whether the parameter's values are signed (its 32-bit values are then
    // sign-extended).
    bool isSigned(uint16_t id) const;
    // Whether value lies in the item's range; *range is "MIN..MAX" for a
    // known item.
    bool inRange(uint16_t id, uint32_t value, std::string* range) const;
    // A value as the user writes it: signed parameters as negative numbers.
    std::string valueText(uint16_t id, uint32_t value) const;

    // 44100, 48000, 88200 or 96000 Hz. The sample-rate code of the memory
    // follows and, when it changed, is reported to the host.
    bool setSampleRate(uint32_t hz, int64_t ms, std::string* error);
    uint32_t sampleRate() const { return rate_; }

    // The data image of the device's memory (as its bulk dumps carry it).
    bool image(ImageKind kind, std::vector<uint8_t>& out) const;
    Status status() const;

private:
    SysExFramer::Sink malformedSink(int64_t ms);
    void handle(const HostMessage& m, int64_t ms);
    void send(std::vector<uint8_t> msg, int64_t ms, const std::string& what, bool isDump = false);
    void answerRequest(uint16_t id, uint16_t channel, int64_t ms);
    void sendDump(uint32_t type, int64_t ms);
    bool loadDump(uint32_t type, const std::vector<uint8_t>& data, std::string* why);

    DeviceOutput& out_;
    TrafficLog& log_;
    std::unique_ptr<ParamMemory> memory_;
    SysExFramer framer_;
    MeterSignal meters_;
    bool metersOn_ = false;
    int meterInterval_ = 50;
    int64_t nextMeter_ = 0;
    uint32_t rate_;
    std::string identification_;
    int monitorMode_ = -1;
    int portOpens_ = 0;
    int dumpsLoaded_ = 0;
    int dumpsRefused_ = 0;
    int dumpsSent_ = 0;
    std::map<uint32_t, std::vector<uint8_t>> storedScenes_;
    std::vector<FirmwareEntry> firmware_;
};

// Sample rate in Hz -> the memory's sample-rate code (SysFsCode); -1 for a
// rate the device does not run at.
int sampleRateCode(uint32_t hz);

}  // namespace devsim
