/*
 * Builds the messages the device sends and turns one framed message from the host into a
 * HostMessage. The encoders replace the contents of the caller's buffer, begin with the shared
 * header step and end with F7. In the other direction decodeHostMessage checks the frame, takes
 * the kind from the third byte and hands the rest to decodeChange or decodeRequest, which consume
 * fields through one FieldReader; what the reader has left over then decides whether the message
 * is accepted. describe and writtenItem work on the decoded result, for the log and for counting
 * writes. Nothing is kept between calls.
 */
#include "DeviceMessages.h"

#include "BulkDump.h"
#include "SysExCodec.h"
#include "SysExFormat.h"
#include "ZQ640Device.h"

#include <cstdio>

namespace devsim {

namespace {

using SysEx::EOX;

// The mask keeps the top bit clear: a byte from 80 up between F0 and F7 would count as a status
// byte and spoil the message.
inline uint8_t data7(uint32_t v) { return static_cast<uint8_t>(v & 0x7F); }

// Seven bits a byte, highest first: 8169 goes out as 00 3F 69, that is 0 * 16384 + 63 * 128 + 105.
// Bits above the 21st are lost.
void put21(uint32_t v, std::vector<uint8_t>& msg)
{
    msg.push_back(data7(v >> 14));
    msg.push_back(data7(v >> 7));
    msg.push_back(data7(v));
}

void startChange(std::vector<uint8_t>& msg, uint8_t group, size_t reserve)
{
    // The buffer may still hold an earlier message, so it is emptied before the header goes in.
    // The reserve is a matter of capacity alone and does not limit the length.
    msg.clear();
    msg.reserve(reserve);
    SysEx::appendHeader(msg, SysEx::header_parameterChange);
    msg.push_back(group);
}

// Why a bulk dump with our maker id was refused, for the log. The decision
// itself is SysEx::decodeBulkDump's.
std::string dumpRefusal(const uint8_t* msg, size_t len)
{
    // The length is tested first, so the fixed positions read here and below exist.
    if (len < 16 || msg[3] != ZQ640Device::kModel1 || msg[6] != ZQ640Device::kModel2)
        return "wrong model bytes or too short";
    // The count comes as two seven-bit halves, high one first: 01 20 is 128 + 32 = 160 and belongs
    // to a message of 169 bytes.
    const int count = (msg[4] << 7) | msg[5];
    if (static_cast<size_t>(count) + 9 != len)
        return "count does not match the length";
    // Found by elimination: model bytes and length have passed, so the decoder must have objected
    // to something else.
    return "bad checksum or data";
}

// q and m describe the same bytes as r, except that m also counts the F7. On false, out may be
// partly filled, so the caller has to discard it.
bool decodeChange(uint8_t group, SysEx::FieldReader& r, const uint8_t* q, int m, HostMessage& out, bool& wrongLength)
{
    uint8_t a = 0, b = 0;
    switch (group) {
    case SysEx::kGroupMemory: {
        // Sub-id, item, channel, (index,) value: a known sub-id with more or
        // fewer bytes is a change of the wrong length.
        const int used = m > 1 && q[0] == 0x02 ? 1 + 3 * 3 + 5 : 1 + 2 * 3 + 5;
        // used is 12 for sub-ids 01 and 03 (1 + 6 + 5) and 15 for 02 (1 + 9 + 5). Asking for m > 1
        // makes sure that q[0] is a data byte and not the closing F7.
        if (m > 1 && (q[0] == 0x01 || q[0] == 0x02 || q[0] == 0x03) && r.left != used) {
            wrongLength = true;
            return false;
        }
        SysEx::MemoryChange c;
        if (!SysEx::decodeMemory(q, m, c))
            return false;
        // decodeMemory reads from q and leaves the reader where it was. Without this step the
        // bytes just decoded would count as left over and the caller would refuse the change.
        r.p += used;
        r.left -= used;
        out.kind = HostMsg::SetPrm;
        out.prmId = c.prmId;
        out.channel = c.channel;
        out.index = c.index;
        out.value = c.value;
        out.flags = c.flags;
        return true;
    }
    case SysEx::kGroupSystem:
        if (!r.getByte(&a) || a != 0x01)
            return false;
        out.kind = HostMsg::VersionText;
        // Takes everything up to the F7 without moving the reader, so r.left stays above zero for
        // a text that is not empty. The caller's check for left-over bytes exempts this kind for
        // that reason.
        out.text.assign(r.p, r.p + r.left);
        return true;
    case SysEx::kGroupFunction: {
        if (!r.getByte(&a) || !r.getByte(&b))
            return false;
        uint8_t byte = 0;
        unsigned short v16 = 0;
        if (a == 0x09 && b == 0x01 && r.getByte(&byte)) {
            out.kind = HostMsg::MonitorMatrixMode;
            out.number = byte;
            return true;
        }
        if (a == 0x08 && (b == 0x01 || b == 0x02) && r.getByte(&byte) && r.getUint16(&v16)) {
            out.kind = b == 0x01 ? HostMsg::FxAssign : HostMsg::FxReset;
            out.number = byte;
            out.channel = v16;
            // A removal ends with the channel; an assignment has one more byte, the point, and is
            // no match without it.
            if (b == 0x02)
                return true;
            uint8_t point = 0;
            if (!r.getByte(&point))
                return false;
            out.point = point;
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

bool decodeRequest(uint8_t group, SysEx::FieldReader& r, HostMessage& out)
{
    uint8_t a = 0, b = 0;
    unsigned short v16 = 0;
    switch (group) {
    case SysEx::kGroupMemory:
        // Each getter moves the reader on, so the order of the operands is the order of the fields
        // in the message.
        if (!r.getByte(&a) || a != 0x01 || !r.getUint16(&out.prmId) || !r.getUint16(&out.channel))
            return false;
        out.kind = HostMsg::RequestPrm;
        return true;
    case SysEx::kGroupSystem:
        if (!r.getByte(&a) || !r.getByte(&b) || a != 0x70 || b != 0x02)
            return false;
        out.kind = HostMsg::VersionRequest;
        return true;
    case SysEx::kGroupStatus: {
        uint8_t interval = 0, on = 0;
        if (!r.getByte(&a) || a != 0x02 || !r.getByte(&interval) || !r.getByte(&on))
            return false;
        // The kind is chosen before the on byte is checked. A value that is neither start nor stop
        // is set to MeterStop here, but the return below then refuses the message.
        out.kind = on == SysEx::METER_START ? HostMsg::MeterStart : HostMsg::MeterStop;
        out.number = interval;
        return on == SysEx::METER_START || on == SysEx::METER_STOP;
    }
    case SysEx::kGroupFunction:
        if (!r.getByte(&a) || !r.getByte(&b))
            return false;
        if (a == 0x09 && b == 0x01) {
            out.kind = HostMsg::PortOpen;
            return true;
        }
        if (a == 0x02 && b == 0x01 && r.getUint16(&v16)) {
            out.kind = HostMsg::Store;
            out.number = v16;
            return true;
        }
        return false;
    default:
        return false;
    }
}

}  // namespace

// The 22 bytes are five of header, the group, the sub-id, three numbers of three bytes, a value of
// five and the F7.
void encodeIndexedChange(uint16_t prmId, uint16_t channel, uint16_t index, uint32_t value,
                         std::vector<uint8_t>& msg)
{
    startChange(msg, SysEx::kGroupMemory, 22);
    msg.push_back(0x02);
    SysEx::translateUint16(prmId, &msg);
    SysEx::translateUint16(channel, &msg);
    SysEx::translateUint16(index, &msg);
    SysEx::translateUint32(value, &msg);
    msg.push_back(EOX);
}

// A block of 96 words takes 96 * 3 + 8 = 296 bytes. values must hold count entries; a count of 0
// gives a block without levels.
void encodeMeterBlock(const uint32_t* values, size_t count, std::vector<uint8_t>& msg)
{
    startChange(msg, SysEx::kGroupStatus, count * 3 + 8);
    msg.push_back(0x02);
    for (size_t i = 0; i < count; ++i)
        put21(values[i], msg);
    msg.push_back(EOX);
}

void encodeFunction(uint32_t value, std::vector<uint8_t>& msg)
{
    startChange(msg, SysEx::kGroupFunction, 11);
    msg.push_back(0x02);
    msg.push_back(0x01);
    put21(value, msg);
    msg.push_back(EOX);
}

void encodeVersionReport(const std::vector<FirmwareEntry>& entries, std::vector<uint8_t>& msg)
{
    startChange(msg, SysEx::kGroupSystem, 10 + 16 * entries.size());
    msg.push_back(0x70);
    msg.push_back(0x02);
    msg.push_back(0x00);
    auto field = [&msg](const std::string& s) {
        // Short texts are filled up with zeros, so an entry has 16 bytes whatever it says, and
        // three entries make a message of 10 + 48 = 58 bytes. Length is counted in bytes: a
        // two-byte UTF-8 character uses two places and becomes two question marks.
        for (size_t i = 0; i < 8; ++i) {
            const uint8_t c = i < s.size() ? static_cast<uint8_t>(s[i]) : 0;
            msg.push_back(c >= 0x80 ? '?' : c);
        }
    };
    for (size_t i = 0; i < entries.size() && i < 3; ++i) {
        field(entries[i].name);
        field(entries[i].text);
    }
    msg.push_back(EOX);
}

// The result is built in a local message and moved to out on success, so a caller's out is
// untouched when this returns false.
bool decodeHostMessage(const uint8_t* msg, size_t len, HostMessage& out, bool* wrongLength)
{
    if (wrongLength)
        *wrongLength = false;
    if (!msg || len < 4 || msg[0] != SysEx::SOX || msg[len - 1] != EOX || msg[1] != ZQ640Device::kMakerId)
        return false;
    // The kind is the high half of the byte; the low half is not looked at, so 10 and 13 both give
    // kind 1.
    const uint8_t kind = msg[2] >> 4;
    HostMessage m;
    bool wrong = false;
    if (kind == SysEx::kKindBulkDump) {
        m.kind = HostMsg::BulkDump;
        unsigned int type = 0;
        // Dumps are handled before the model check below because their model bytes sit at 3 and 6,
        // with the count between them. The decoder gets the message from its third byte on, so its
        // positions are two lower than those in dumpRefusal.
        m.dumpOk = SysEx::decodeBulkDump(msg + 2, static_cast<int>(len - 2), &type, m.data);
        if (m.dumpOk)
            m.number = type;
        else
            m.refusal = dumpRefusal(msg, len);
        out = std::move(m);
        return true;
    }
    // Seven bytes are the header, the group and the F7, the least that makes the reads of msg[5]
    // and q valid.
    if (len < 7 || msg[3] != ZQ640Device::kModel1 || msg[4] != ZQ640Device::kModel2)
        return false;
    const uint8_t group = msg[5];
    const uint8_t* q = msg + 6;
    const int qlen = static_cast<int>(len - 6);  // counts the F7
    // The reader ends before the F7, so no field can swallow it.
    SysEx::FieldReader r{q, qlen - 1};
    bool ok = false;
    switch (kind) {
    case SysEx::kKindParameterChange:
        ok = decodeChange(group, r, q, qlen, m, wrong);
        break;
    case SysEx::kKindParameterRequest:
        ok = decodeRequest(group, r, m);
        break;
    case SysEx::kKindBulkDumpRequest: {
        // 01, 01, then the type where the other kinds have their group.
        uint8_t b = 0;
        unsigned int type = 0;
        ok = group == 0x01 && r.getByte(&b) && b == 0x01 && r.getUint32(&type);
        m.kind = HostMsg::DumpRequest;
        m.number = type;
        break;
    }
    default:
        break;
    }
    // Every kind but the identification text has a fixed length: bytes
    // after its last field make it another message, dropped like a
    // malformed one.
    if (wrong || (ok && m.kind != HostMsg::VersionText && r.left != 0)) {
        if (wrongLength)
            *wrongLength = true;
        return false;
    }
    if (ok)
        out = std::move(m);
    return ok;
}

std::string describe(const HostMessage& m)
{
    char buf[160];
    switch (m.kind) {
    case HostMsg::SetPrm:
        // Gives "set 48/0=60", or "set 48/0[2]=60 forced" with an index and flags. Index 0 is not
        // shown. The temporary string lives until the call has returned, so its c_str() stays
        // valid for snprintf.
        std::snprintf(buf, sizeof buf, "set %u/%u%s=%u%s", m.prmId, m.channel,
                      m.index ? ("[" + std::to_string(m.index) + "]").c_str() : "", m.value,
                      m.flags ? " forced" : "");
        return buf;
    case HostMsg::RequestPrm:
        std::snprintf(buf, sizeof buf, "request %u/%u", m.prmId, m.channel);
        return buf;
    case HostMsg::Store:
        return "store " + std::to_string(m.number);
    case HostMsg::MeterStart:
        return "meter start, every " + std::to_string(m.number) + " ms";
    case HostMsg::MeterStop:
        return "meter stop";
    case HostMsg::VersionRequest:
        return "version request";
    case HostMsg::VersionText: {
        std::string t;
        // The zeros between lines are written as a visible \n, so the text stays on one line of
        // the log.
        for (char c : m.text)
            t += c == 0 ? std::string("\\n") : std::string(1, c);
        return "identification \"" + t + "\"";
    }
    case HostMsg::DumpRequest:
        return "dump request, type " + std::to_string(m.number);
    case HostMsg::BulkDump:
        if (!m.dumpOk)
            return "bulk dump refused: " + m.refusal;
        return "bulk dump, type " + std::to_string(m.number) + ", " + std::to_string(m.data.size()) + " bytes";
    case HostMsg::MonitorMatrixMode:
        return "monitor-matrix control mode " + std::to_string(m.number);
    case HostMsg::PortOpen:
        return "port open";
    case HostMsg::FxAssign:
        std::snprintf(buf, sizeof buf, "effect assign, type %u, channel %u, point %u", m.number, m.channel, m.point);
        return buf;
    case HostMsg::FxReset:
        std::snprintf(buf, sizeof buf, "effect removal, type %u, channel %u", m.number, m.channel);
        return buf;
    }
    return "?";
}

// The key names the item and leaves out the value: setting parameter 48 of channel 0 to 60 and
// then to 61 gives "prm 48 0 0" twice. That lets repeated writes of one item be counted together.
std::string writtenItem(const HostMessage& m)
{
    switch (m.kind) {
    case HostMsg::SetPrm:
        return "prm " + std::to_string(m.prmId) + " " + std::to_string(m.channel) + " " + std::to_string(m.index);
    case HostMsg::BulkDump:
        return m.dumpOk ? "dump " + std::to_string(m.number) : std::string();
    case HostMsg::Store:
        return "store " + std::to_string(m.number);
    case HostMsg::FxAssign:
    case HostMsg::FxReset:
        return "fx " + std::to_string(m.channel);
    case HostMsg::MonitorMatrixMode:
        return "matrix";
    case HostMsg::RequestPrm:
    case HostMsg::MeterStart:
    case HostMsg::MeterStop:
    case HostMsg::VersionRequest:
    case HostMsg::VersionText:
    case HostMsg::DumpRequest:
    case HostMsg::PortOpen:
        break;
    }
    return std::string();
}

}  // namespace devsim
