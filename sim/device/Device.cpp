/*
 * Plays the hardware's side of the link. Bytes from the host are cut into messages by the framer,
 * decoded, logged and applied to the parameter memory by handle(), whose answers leave through
 * send() and DeviceOutput. Front-panel edits and sample-rate changes write the same memory and
 * report to the host by the same way out. The memory may be missing, so the public entry points
 * test for it, and the private helpers rely on that test. No clock is read here: callers pass the
 * time in milliseconds, and meter blocks go out only when tick() is called at or after meterDue().
 */
#include "Device.h"

#include "ZQ640Device.h"

#include "BulkDump.h"
#include "CsmdFile.h"
#include "FileItemList.h"
#include "ItemTable.h"
#include "ModelService.h"
#include "ParamMemory.h"
#include "SmdDefs.h"
#include "SysExCodec.h"

#include <algorithm>
#include <cstring>

namespace devsim {

namespace {

// What the library needs to write or recall one kind of image: the items it covers and the name
// its data goes under.
struct ImageList {
    const T_FILE_ITEM* list;
    const char* name;
};

// The one place that knows which kinds exist. For any other number it returns false and leaves img
// alone, which is how unknown dump types from the host are turned away.
bool imageList(uint32_t kind, ImageList& img)
{
    switch (kind) {
    case Device::kScene:
        img = {fileItemMemoryTbl_CurrentScene, kDataNameCurrentScene};
        return true;
    case Device::kMorphTable:
        img = {morphfileItemMemoryTbl, kDataNameMorphingTable};
        return true;
    case Device::kAllData:
        img = {fileItemMemoryTbl_AllData, kDataNameAll};
        return true;
    default:
        return false;
    }
}

// Works in two passes over the same item list: the first asks for the size, the second fills a
// buffer of exactly that size. List, version and channel choice must stay equal in both, or the
// size would not fit the data. The content of out counts only when this returns true.
bool writeImage(ParamMemory& memory, uint32_t kind, std::vector<uint8_t>& out)
{
    ImageList img{};
    if (!imageList(kind, img))
        return false;
    CsmdFile file(memory.core());
    uint32_t size = 0;
    if (smd_Failed(file.GetCnvFileDataSize(&size, SMD_DATA_VERSION, img.list, SMD_ALL_CH)))
        return false;
    out.assign(size, 0);
    return !smd_Failed(file.GetCnvFileData(out.data(), size, img.name, 0, SMD_DATA_VERSION, img.list, SMD_ALL_CH));
}

// The device keeps no change marks: nobody collects them.
constexpr uint16_t kNoMarks = 0;

// Limits in milliseconds for the interval the host asks for in MeterStart.
constexpr int kMinMeterInterval = 10;
constexpr int kMaxMeterInterval = 1000;

}  // namespace

int sampleRateCode(uint32_t hz)
{
    return ZQ640Device::sampleRateCode(hz);
}

// An unsupported rate falls back to 44100 and leaves the memory as it was made; a supported one is
// written as its code. Nothing is sent, as this is the starting state and not a change.
Device::Device(DeviceOutput& out, TrafficLog& log, uint32_t sampleRate)
    : out_(out), log_(log), memory_(ParamMemory::make()), rate_(sampleRate)
{
    firmware_ = {{"BOOT", "V1.00"}, {"MAIN", "V1.02"}, {"SUB", "V1.00"}};
    const int code = sampleRateCode(rate_);
    if (code < 0)
        rate_ = 44100;
    else if (memory_)
        memory_->write(SMD_FLAG_CLIP, kNoMarks, 0, static_cast<uint32_t>(code), SysFsCode, 0);
}

// Defined here and not in the header, where ParamMemory is only declared: unique_ptr needs the
// complete type to delete it.
Device::~Device() = default;

// Clears what belongs to one connection, so the next holder does not continue a half-sent message
// and gets no meters until it asks for them. Parameters, stored scenes and counters outlive the
// connection.
void Device::portOpened(int64_t ms)
{
    framer_.reset(malformedSink(ms));
    metersOn_ = false;
    log_.add(ms, TrafficLog::kEvent, "port opened");
}

void Device::portClosed(int64_t ms)
{
    framer_.reset(malformedSink(ms));
    metersOn_ = false;
    log_.add(ms, TrafficLog::kEvent, "port closed");
}

// A message may be spread over several calls, or several may come in one; the framer keeps the
// unfinished part, and the callback runs once for each whole message.
void Device::hostBytes(const uint8_t* p, size_t n, int64_t ms)
{
    framer_.feed(p, n, [this, ms](const uint8_t* msg, size_t len) {
        HostMessage m;
        bool wrongLength = false;
        if (!decodeHostMessage(msg, len, m, &wrongLength)) {
            if (wrongLength)
                log_.addMalformed(ms, msg, len, "its length does not match its kind");
            else
                log_.add(ms, TrafficLog::kIn, "unknown message, ignored", msg, len);
            return;
        }
        // Logged before it is handled, so that the log shows a request ahead of its answers.
        log_.add(ms, TrafficLog::kIn, describe(m), msg, len);
        const std::string item = writtenItem(m);
        if (!item.empty())
            log_.addWrite(ms, item);
        // Without a memory the traffic is still logged, but nothing is applied or answered.
        // handle() and the helpers it calls use memory_ without a test because of this line.
        if (memory_)
            handle(m, ms);
    }, malformedSink(ms));
    if (size_t dropped = framer_.takeDropped())
        log_.add(ms, TrafficLog::kIn, std::to_string(dropped) + " bytes outside a message, ignored");
}

SysExFramer::Sink Device::malformedSink(int64_t ms)
{
    return [this, ms](const uint8_t* msg, size_t len) { log_.addMalformed(ms, msg, len); };
}

void Device::handle(const HostMessage& m, int64_t ms)
{
    std::vector<uint8_t> msg;
    switch (m.kind) {
    case HostMsg::SetPrm: {
        // Of the host's own flags only the force bit is let through, and clipping is always on.
        // The front panel differs: panelSet() refuses a value out of range before it writes.
        const uint16_t flags = SMD_FLAG_CLIP | (m.flags & SMD_FLAG_FORCE);
        if (smd_Failed(memory_->write(flags, kNoMarks, m.index, m.value, m.prmId, m.channel)))
            log_.add(ms, TrafficLog::kEvent, "parameter change refused by the memory");
        break;
    }
    case HostMsg::RequestPrm:
        answerRequest(m.prmId, m.channel, ms);
        break;
    case HostMsg::Store: {
        // The device has stores 1 and 2 only: any other number keeps nothing.
        if (m.number != 1 && m.number != 2) {
            log_.add(ms, TrafficLog::kEvent, "store " + std::to_string(m.number) + " refused: no such store");
            break;
        }
        // Built in a local buffer first, so a failed image leaves the scene already kept under
        // this number untouched.
        std::vector<uint8_t> scene;
        if (writeImage(*memory_, kScene, scene))
            storedScenes_[m.number] = std::move(scene);
        encodeFunction(m.number, msg);
        send(std::move(msg), ms, "function " + std::to_string(m.number) + " (store done)");
        break;
    }
    case HostMsg::MeterStart:
        // A request for 5 ms becomes 10, and one for 5000 ms becomes 1000.
        meterInterval_ = std::clamp(static_cast<int>(m.number), kMinMeterInterval, kMaxMeterInterval);
        // A start while the meters already run keeps the block that is due, so a host repeating
        // the message cannot push it back again and again. The new interval applies after that
        // block.
        if (!metersOn_)
            nextMeter_ = ms + meterInterval_;
        metersOn_ = true;
        break;
    case HostMsg::MeterStop:
        metersOn_ = false;
        break;
    case HostMsg::VersionRequest:
        encodeVersionReport(firmware_, msg);
        send(std::move(msg), ms, "version report");
        break;
    // Zero characters separate the lines of the text. They become newlines, and those at the end
    // are dropped: "A", 0, "B", 0, 0 is kept as "A\nB".
    case HostMsg::VersionText:
        identification_.clear();
        for (char c : m.text) {
            if (c == 0)
                identification_ += '\n';
            else
                identification_ += c;
        }
        while (!identification_.empty() && identification_.back() == '\n')
            identification_.pop_back();
        break;
    case HostMsg::DumpRequest:
        sendDump(m.number, ms);
        break;
    case HostMsg::BulkDump: {
        std::string why;
        // loadDump() runs only for a dump that decoded well, so `why` has a reason only in that
        // case; the other kind is counted as refused without an event here.
        if (m.dumpOk && loadDump(m.number, m.data, &why)) {
            ++dumpsLoaded_;
        } else {
            ++dumpsRefused_;
            if (m.dumpOk)
                log_.add(ms, TrafficLog::kEvent, "bulk dump refused: " + why);
        }
        break;
    }
    case HostMsg::MonitorMatrixMode:
        monitorMode_ = static_cast<int>(m.number);
        break;
    // Only counted for status(). This is a message inside the stream; taking the port itself is
    // portOpened(), which resets the framer and the meters.
    case HostMsg::PortOpen:
        ++portOpens_;
        break;
    case HostMsg::FxAssign:
    case HostMsg::FxReset: {
        const auto type = static_cast<SMD_FX_TYPE_CATEGORY>(m.number);
        const int32_t r =
            m.kind == HostMsg::FxAssign
                ? memory_->store().SetFxPatch(type, m.channel, m.point ? SMD_FX_INSERT_POST : SMD_FX_INSERT_PRE,
                                              kNoMarks, 0)
                : memory_->store().ResetFxPatch(type, m.channel, kNoMarks, 0);
        if (smd_Failed(r))
            log_.add(ms, TrafficLog::kEvent, "effect assignment refused by the memory");
        break;
    }
    }
}

// The log entry comes first because the move below gives the bytes away. A message nobody will
// hear is still logged, marked as such, and still passed on: dropping it is left to DeviceOutput.
void Device::send(std::vector<uint8_t> msg, int64_t ms, const std::string& what, bool isDump)
{
    log_.add(ms, TrafficLog::kOut, out_.hostListening() ? what : what + " (nobody holds the port)", msg.data(),
             msg.size());
    out_.toHost(std::move(msg), isDump);
}

// Sends one message for each element of each channel asked for. With SMD_ALL_CH, an item of 4
// channels and 2 elements gives 8 messages, channel by channel.
void Device::answerRequest(uint16_t id, uint16_t channel, int64_t ms)
{
    CsmdApi& store = memory_->store();
    uint16_t channels = 0;
    uint32_t elements = 0;
    if (id > SMD_ITEM_MAX || smd_Failed(store.GetChNum(id, &channels)) ||
        smd_Failed(store.GetItemData(SMD_GET_ELEMENTS, 0, &elements, id, 0))) {
        log_.add(ms, TrafficLog::kEvent, "request for an unknown parameter, not answered");
        return;
    }
    const uint16_t first = channel == SMD_ALL_CH ? 0 : channel;
    const uint16_t last = channel == SMD_ALL_CH ? static_cast<uint16_t>(channels - 1) : channel;
    // The counter is wider than the 16-bit channel number, so it can step past a last channel of
    // 65535 and end the loop instead of wrapping to 0.
    for (uint32_t ch = first; ch <= last; ++ch) {
        for (uint32_t e = 0; e < elements; ++e) {
            uint32_t value = 0;
            if (!read(id, static_cast<uint16_t>(ch), static_cast<uint16_t>(e), &value)) {
                log_.add(ms, TrafficLog::kEvent, "request for a channel the parameter lacks, not answered");
                return;
            }
            std::vector<uint8_t> msg;
            // Items with several elements need the indexed form, which carries the element number;
            // the plain form is given none.
            if (elements > 1) {
                encodeIndexedChange(id, static_cast<uint16_t>(ch), static_cast<uint16_t>(e), value, msg);
            } else {
                IModelService::PRM_INFO info{id, static_cast<uint16_t>(ch), value, 0};
                SysEx::encodeSetPrm(info, msg);
            }
            send(std::move(msg), ms,
                 "answer " + std::to_string(id) + "/" + std::to_string(ch) +
                     (elements > 1 ? "[" + std::to_string(e) + "]" : std::string()) + "=" + std::to_string(value));
        }
    }
}

// An unknown type and an image that cannot be written or encoded end the same way: an event in the
// log and no answer. The message goes out marked as a dump, so that the link's faults can treat it
// apart.
void Device::sendDump(uint32_t type, int64_t ms)
{
    std::vector<uint8_t> data, msg;
    if (!writeImage(*memory_, type, data) ||
        !SysEx::encodeBulkDump(data.data(), static_cast<int>(data.size()), type, msg)) {
        log_.add(ms, TrafficLog::kEvent, "dump request for type " + std::to_string(type) + " not answered");
        return;
    }
    ++dumpsSent_;
    send(std::move(msg), ms, "bulk dump, type " + std::to_string(type) + ", " + std::to_string(data.size()) + " bytes",
         true);
}

// On failure *why holds the reason and the live memory is unchanged. The host gets no message
// either way; the caller counts the result.
bool Device::loadDump(uint32_t type, const std::vector<uint8_t>& data, std::string* why)
{
    ImageList img{};
    if (!imageList(type, img)) {
        *why = "unknown dump type " + std::to_string(type);
        return false;
    }
    // All or nothing: a malformed image may have stored some values before
    // it is refused, so it is read into a copy first.
    std::unique_ptr<ParamMemory> scratch = ParamMemory::make();
    if (!scratch) {
        *why = "out of memory";
        return false;
    }
    // The copy starts from the present values, not from fresh ones: whatever the image does not
    // set must come back unchanged when the whole copy replaces the memory below.
    memory_->copyTo(*scratch);
    CsmdFile file(scratch->core());
    const int32_t r = file.RecallFileData(data.data(), static_cast<uint32_t>(data.size()), img.name, kNoMarks,
                                          SMD_ALL_CH, 0);
    if (smd_Failed(r)) {
        *why = std::string("the \"") + img.name + "\" image is missing or malformed";
        return false;
    }
    scratch->copyTo(*memory_);
    return true;
}

// Sends at most one block a call. With an interval of 50 and a block due at 1000, a tick at 1003
// sets the next to 1050, so small delays do not add up. A tick at 1200 sets it to 1201, the blocks
// missed in between being skipped.
void Device::tick(int64_t ms)
{
    if (!metersOn_ || ms < nextMeter_)
        return;
    // A late tick sends one block, not a burst.
    nextMeter_ = std::max(nextMeter_ + meterInterval_, ms + 1);
    std::vector<uint32_t> words = meters_.frame(ms);
    std::vector<uint8_t> msg;
    encodeMeterBlock(words.data(), words.size(), msg);
    log_.addMeterBlock(ms, words.size());
    // Goes out without send(), because the block was already logged above by its word count;
    // send() would add a second entry with all its bytes.
    out_.toHost(std::move(msg), false);
}

// The checks run from the general to the particular: memory, item and channel, range, then the
// write itself. Each false return sets *error, and nothing is sent to the host unless the write
// succeeded.
bool Device::panelSet(uint16_t id, uint16_t channel, uint16_t index, uint32_t value, PanelForm form, int64_t ms,
                      uint32_t* stored, std::string* error)
{
    if (!memory_) {
        *error = "no memory";
        return false;
    }
    // A value outside the item's range is refused, never clipped: the panel
    // cannot turn past its ends.
    // An item or a channel the device does not have is said as such, as a
    // read of it says; the memory's refusal is left for an element past the
    // item's end.
    uint32_t held = 0;
    // Element 0 is enough to tell whether item and channel exist. SMD_ALL_CH is not a channel that
    // can be read, so channel 0 stands for all of them, here and when the value is read back.
    if (!read(id, channel == SMD_ALL_CH ? 0 : channel, 0, &held)) {
        *error = "no parameter " + std::to_string(id) + " on channel " + std::to_string(channel);
        return false;
    }
    std::string range;
    if (!inRange(id, value, &range)) {
        *error = "parameter " + std::to_string(id) + " takes " + range + ", not " + valueText(id, value);
        return false;
    }
    const uint16_t flags = SMD_FLAG_CLIP | (form == PanelForm::kForced ? SMD_FLAG_FORCE : 0);
    if (smd_Failed(memory_->write(flags, kNoMarks, index, value, id, channel))) {
        *error = "the memory refuses parameter " + std::to_string(id) + " on channel " + std::to_string(channel) +
                 (index ? " element " + std::to_string(index) : std::string());
        return false;
    }
    // The memory's rules may store something other than what was asked, so the host and the caller
    // are told the value read back. If that read fails, `now` still holds the requested value.
    uint32_t now = value;
    read(id, channel == SMD_ALL_CH ? 0 : channel, index, &now);
    if (stored)
        *stored = now;
    std::vector<uint8_t> msg;
    if (form == PanelForm::kIndexed) {
        encodeIndexedChange(id, channel, index, now, msg);
    } else {
        IModelService::PRM_INFO info{id, channel, now, static_cast<uint16_t>(form == PanelForm::kForced ? 4 : 0)};
        SysEx::encodeSetPrm(info, msg);
    }
    send(std::move(msg), ms, "front panel " + std::to_string(id) + "/" + std::to_string(channel) + "=" +
                                 std::to_string(now));
    return true;
}

// *value counts only when this returns true; a missing memory and an unknown item, channel or
// element all give false.
bool Device::read(uint16_t id, uint16_t channel, uint16_t index, uint32_t* value) const
{
    return memory_ && !smd_Failed(memory_->read(id, channel, index, value));
}

// True also when the range cannot be looked up; *range is then left as it was. Callers use it to
// refuse a value, not to prove that an item exists.
bool Device::inRange(uint16_t id, uint32_t value, std::string* range) const
{
    if (!memory_)
        return true;
    uint32_t width = 0, min = 0, max = 0;
    CsmdApi& store = memory_->store();
    if (smd_Failed(store.GetItemData(SMD_GET_WIDTH, 0, &width, id, 0)) ||
        smd_Failed(store.GetItemData(SMD_GET_MIN, 0, &min, id, 0)) ||
        smd_Failed(store.GetItemData(SMD_GET_MAX, 0, &max, id, 0)))
        return true;  // no such item: the memory's write says so
    const bool inside = [&] {
        if (!isSigned(id))
            return value >= min && value <= max;
        // Widened to 64 bits so that adding the span cannot overflow.
        int64_t v = static_cast<int32_t>(value);
        // A signed byte item whose range is 0..255 takes -56 as 200, as the
        // memory does.
        const int64_t span = width < 4 ? int64_t{1} << (8 * width) : 0;
        // For a width of 1 the span is 256. With a maximum of 255, -56 lies between -128 and -1
        // and becomes 200, inside 0..255. With a range of -128..127 the maximum is below 128, so
        // -56 is compared as it is. Four-byte items have a span of 0 and skip this.
        if (span && static_cast<int32_t>(max) >= span / 2 && v < 0 && v >= -span / 2)
            v += span;
        return v >= static_cast<int32_t>(min) && v <= static_cast<int32_t>(max);
    }();
    *range = valueText(id, min) + ".." + valueText(id, max);
    return inside;
}

// The same bits read differently by item: 0xFFFFFFC8 is "-56" for a signed one and "4294967240"
// for an unsigned one.
std::string Device::valueText(uint16_t id, uint32_t value) const
{
    return isSigned(id) ? std::to_string(static_cast<int32_t>(value)) : std::to_string(value);
}

// Kind 0 marks a signed item. An item that cannot be looked up, or a missing memory, counts as
// unsigned.
bool Device::isSigned(uint16_t id) const
{
    uint32_t kind = 1;
    return memory_ && !smd_Failed(memory_->store().GetItemData(SMD_GET_KIND, 0, &kind, id, 0)) && kind == 0;
}

// An accepted rate is kept and logged even if it equals the present one. The memory is written and
// the host told only when the code differs, so setting the same rate twice sends one message at
// most.
bool Device::setSampleRate(uint32_t hz, int64_t ms, std::string* error)
{
    const int code = sampleRateCode(hz);
    if (code < 0) {
        *error = "the device runs at 44100, 48000, 88200 or 96000 Hz, not " + std::to_string(hz);
        return false;
    }
    rate_ = hz;
    log_.add(ms, TrafficLog::kEvent, "sample rate " + std::to_string(hz) + " Hz");
    uint32_t before = 0;
    if (!memory_ || !read(SysFsCode, 0, 0, &before) || before == static_cast<uint32_t>(code))
        return true;
    memory_->write(SMD_FLAG_CLIP, kNoMarks, 0, static_cast<uint32_t>(code), SysFsCode, 0);
    std::vector<uint8_t> msg;
    IModelService::PRM_INFO info{SysFsCode, 0, static_cast<uint32_t>(code), 0};
    SysEx::encodeSetPrm(info, msg);
    send(std::move(msg), ms, "sample-rate code " + std::to_string(code));
    return true;
}

// Writes the image from the present values at each call; scenes kept by a Store message are not
// used.
bool Device::image(ImageKind kind, std::vector<uint8_t>& out) const
{
    return memory_ && writeImage(*memory_, kind, out);
}

// A copy taken at the time of the call. The store numbers come out in ascending order, as the map
// keeps them sorted.
Device::Status Device::status() const
{
    Status s;
    s.metersOn = metersOn_;
    s.meterIntervalMs = meterInterval_;
    s.identification = identification_;
    s.monitorMatrixMode = monitorMode_;
    s.portOpenMessages = portOpens_;
    s.dumpsLoaded = dumpsLoaded_;
    s.dumpsRefused = dumpsRefused_;
    s.dumpsSent = dumpsSent_;
    for (const auto& kv : storedScenes_)
        s.storedScenes.push_back(kv.first);
    return s;
}

}  // namespace devsim
