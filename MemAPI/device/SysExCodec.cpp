/*
 * Messages are built and taken apart here without any shared state. Encoders clear the caller's
 * buffer, write a header, the group and sub-id bytes and the fields, then close with F7;
 * encodeCommand picks the encoder for a command. Decoders walk the payload with a FieldReader
 * whose count leaves out F7. Numbers travel in seven-bit groups, so the translate functions and
 * the reader's get methods must agree on field widths.
 */
#include "SysExCodec.h"

#include "SysExFormat.h"

#include <cstring>

namespace SysEx {

namespace {

// Data bytes never reach 80: they cannot end or start a message.
inline unsigned char data7(unsigned int v) { return static_cast<unsigned char>(v & 0x7F); }

void finish(std::vector<unsigned char>& msg) { msg.push_back(EOX); }

void start(std::vector<unsigned char>& msg, const unsigned char (&header)[5], size_t reserve)
{
    msg.clear();
    msg.reserve(reserve);
    appendHeader(msg, header);
}

}  // namespace

bool translateUint16(unsigned short value, std::vector<unsigned char>* out)
{
    if (!out)
        return false;
    // Three groups hold 21 bits, so the first byte carries only the top two. For example, 0x1234
    // becomes 00 24 34.
    out->push_back(data7(value >> 14));
    out->push_back(data7(value >> 7));
    out->push_back(data7(value));
    return true;
}

bool translateUint32(unsigned int value, std::vector<unsigned char>* out)
{
    if (!out)
        return false;
    // The first byte carries the top four bits: 0xFFFFFFFF becomes 0F 7F 7F 7F 7F.
    out->push_back(data7(value >> 28));
    out->push_back(data7(value >> 21));
    out->push_back(data7(value >> 14));
    out->push_back(data7(value >> 7));
    out->push_back(data7(value));
    return true;
}

bool FieldReader::getUint16(unsigned short* v)
{
    // A field that is too short consumes nothing and leaves *v untouched.
    if (left < 3)
        return false;
    // Reverses translateUint16: 00 24 34 gives 0x1234 again. Bits above the sixteenth are dropped
    // by the cast that follows.
    unsigned int x = ((static_cast<unsigned int>(p[0]) << 7 | p[1]) << 7) | p[2];
    *v = static_cast<unsigned short>(x);
    p += 3;
    left -= 3;
    return true;
}

bool FieldReader::getUint32(unsigned int* v)
{
    if (left < 5)
        return false;
    unsigned int x = 0;
    // Five groups make 35 bits; the top three are shifted out of the 32-bit result.
    for (int i = 0; i < 5; ++i)
        x = (x << 7) | p[i];
    *v = x;
    p += 5;
    left -= 5;
    return true;
}

// Takes the same three bytes as getUint16 but keeps all 21 bits, so seven-bit bytes give up to
// 2097151.
bool FieldReader::get21(unsigned int* v)
{
    if (left < 3)
        return false;
    *v = (static_cast<unsigned int>(p[0]) << 14) | (static_cast<unsigned int>(p[1]) << 7) | p[2];
    p += 3;
    left -= 3;
    return true;
}

bool FieldReader::getByte(unsigned char* v)
{
    if (left < 1)
        return false;
    *v = *p++;
    --left;
    return true;
}

void encodeSetPrm(const IModelService::PRM_INFO& info, std::vector<unsigned char>& msg)
{
    // The reserve is the exact length: 5 header, group, sub-id, 3 + 3 + 5 field bytes and F7 make
    // 19.
    start(msg, header_parameterChange, 19);
    msg.push_back(kGroupMemory);
    // Only whether flags is nonzero gets across; decodeMemory turns sub-id 03 back into flags 4.
    msg.push_back(info.flags ? 0x03 : 0x01);
    translateUint16(info.prmId, &msg);
    translateUint16(info.channel, &msg);
    translateUint32(info.value, &msg);
    finish(msg);
}

void encodeStore(unsigned short number, std::vector<unsigned char>& msg)
{
    start(msg, header_parameterChangeRequest, 12);
    msg.push_back(kGroupFunction);
    msg.push_back(0x02);
    msg.push_back(0x01);
    translateUint16(number, &msg);
    finish(msg);
}

void encodeStartMeter(bool on, std::vector<unsigned char>& msg)
{
    start(msg, header_parameterChangeRequest, 10);
    msg.push_back(kGroupStatus);
    msg.push_back(0x02);
    msg.push_back(METER_INTERVAL);
    msg.push_back(on ? METER_START : METER_STOP);
    finish(msg);
}

void encodeGetVersion(std::vector<unsigned char>& msg)
{
    start(msg, header_parameterChangeRequest, 9);
    msg.push_back(kGroupSystem);
    msg.push_back(0x70);
    msg.push_back(0x02);
    finish(msg);
}

void encodeGetPrm(const IModelService::PRM_INFO& info, std::vector<unsigned char>& msg)
{
    start(msg, header_parameterChangeRequest, 14);
    msg.push_back(kGroupMemory);
    msg.push_back(0x01);
    translateUint16(info.prmId, &msg);
    translateUint16(info.channel, &msg);
    finish(msg);
}

void encodeSendVersion(const unsigned char* text, int len, std::vector<unsigned char>& msg)
{
    // A negative length counts as zero, as it would otherwise become a huge size. The 8 covers the
    // header, group, sub-id and F7.
    start(msg, header_parameterChange, static_cast<size_t>(len > 0 ? len : 0) + 8);
    msg.push_back(kGroupSystem);
    msg.push_back(0x01);
    for (int i = 0; i < len; ++i) {
        unsigned char c = text[i];
        // A line feed ends a line on the device's display; bytes from 80 up
        // would break the framing.
        msg.push_back(c == 0x0A ? 0x00 : c >= 0x80 ? '?' : c);
    }
    finish(msg);
}

void encodeRequestData(unsigned int type, std::vector<unsigned char>& msg)
{
    start(msg, header_bulkDumpRequest, 13);
    msg.push_back(0x01);
    msg.push_back(0x01);
    translateUint32(type, &msg);
    finish(msg);
}

void encodeSetMonitorMatrixCtrlMode(unsigned char mode, std::vector<unsigned char>& msg)
{
    start(msg, header_parameterChange, 10);
    msg.push_back(kGroupFunction);
    msg.push_back(0x09);
    msg.push_back(0x01);
    msg.push_back(data7(mode));
    finish(msg);
}

void encodeFxAssign(const IModelService::PRM_INFO& info, bool set, std::vector<unsigned char>& msg)
{
    start(msg, header_parameterChange, 14);
    msg.push_back(kGroupFunction);
    msg.push_back(0x08);
    msg.push_back(set ? 0x01 : 0x02);
    // Only the low seven bits survive: a value of 200 is sent as 72.
    msg.push_back(data7(info.value));
    translateUint16(info.channel, &msg);
    // The reset form has no flags byte and is 13 bytes long instead of 14.
    if (set)
        msg.push_back(data7(info.flags));
    finish(msg);
}

bool encodeCommand(IModelService::XJ_COMMAND cmd, const void* data, int size, std::vector<unsigned char>& msg,
                   bool* alwaysAsync)
{
    // This view of data holds only for the commands that take a record. For XJ_SEND_VERSION the
    // same pointer is text, and info must not be read.
    const auto* info = static_cast<const IModelService::PRM_INFO*>(data);
    // Buffering is the default; parameter changes, meter start and stop, and the matrix mode clear
    // it so that the caller decides.
    bool buffered = true;
    switch (cmd) {
    case IModelService::XJ_SET_PRM:
        if (!info)
            return false;
        encodeSetPrm(*info, msg);
        buffered = false;
        break;
    case IModelService::XJ_STORE:
        encodeStore(1, msg);
        break;
    case IModelService::XJ_REQUEST_SCENE:
        encodeRequestData(1, msg);
        break;
    case IModelService::XJ_START_METER:
    case IModelService::XJ_STOP_METER:
        encodeStartMeter(cmd == IModelService::XJ_START_METER, msg);
        buffered = false;
        break;
    case IModelService::XJ_STORE2:
        encodeStore(2, msg);
        break;
    case IModelService::XJ_REQUEST_MORPH:
        encodeRequestData(2, msg);
        break;
    case IModelService::XJ_REQUEST_VERSION:
        encodeGetVersion(msg);
        break;
    case IModelService::XJ_REQUEST_PRM:
        if (!info)
            return false;
        encodeGetPrm(*info, msg);
        break;
    case IModelService::XJ_SEND_VERSION:
        // The text pointer must be non-null even when size is 0.
        if (!data || size < 0)
            return false;
        encodeSendVersion(static_cast<const unsigned char*>(data), size, msg);
        break;
    case IModelService::XJ_REQUEST_ALL:
        encodeRequestData(3, msg);
        break;
    case IModelService::XJ_MONITOR_MATRIX_MODE:
        // The mode travels in the size argument.
        encodeSetMonitorMatrixCtrlMode(static_cast<unsigned char>(size & 0xFF), msg);
        buffered = false;
        break;
    case IModelService::XJ_FX_ASSIGN:
    case IModelService::XJ_FX_RESET:
        if (!info)
            return false;
        encodeFxAssign(*info, cmd == IModelService::XJ_FX_ASSIGN, msg);
        break;
    default:  // bulk dumps (BulkDump) and unknown commands
        return false;
    }
    // Written only on success; after a false return the caller's value is unchanged.
    if (alwaysAsync)
        *alwaysAsync = buffered;
    return true;
}

bool decodeMemory(const unsigned char* q, int m, MemoryChange& out)
{
    // Leaves F7 out. If m is 0, left becomes -1 and the first read fails without touching q.
    FieldReader r{q, m - 1};
    unsigned char sub;
    if (!r.getByte(&sub))
        return false;
    MemoryChange c;
    switch (sub) {
    case 0x01:
    case 0x03:
        if (!r.getUint16(&c.prmId) || !r.getUint16(&c.channel) || !r.getUint32(&c.value))
            return false;
        c.flags = sub == 0x03 ? 4 : 0;
        break;
    // This form adds an index between channel and value, and flags stays 0.
    case 0x02:
        if (!r.getUint16(&c.prmId) || !r.getUint16(&c.channel) || !r.getUint16(&c.index) ||
            !r.getUint32(&c.value))
            return false;
        break;
    default:
        return false;
    }
    // The result is copied only after every field was read, so a rejected payload leaves out as it
    // was. Extra bytes after the last field are ignored.
    out = c;
    return true;
}

bool decodeMeter(const unsigned char* q, int m, std::vector<unsigned int>& values)
{
    values.clear();
    if (m <= 1)
        return false;
    FieldReader r{q, m - 1};
    // Bytes that do not fill a value are dropped: m of 12 means 11 data bytes, hence 3 values and
    // 2 bytes left over. The count also ensures that get21 cannot run short in the loop.
    int count = (m - 1) / 3;
    values.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        r.get21(&values[static_cast<size_t>(i)]);
    return count > 0;
}

bool decodeFunction(const unsigned char* q, int m, unsigned int* value)
{
    FieldReader r{q, m - 1};
    unsigned char a, b;
    // The pair 02 01 is the one encodeStore puts in its request.
    if (!r.getByte(&a) || !r.getByte(&b) || a != 0x02 || b != 0x01)
        return false;
    return r.get21(value);
}

bool decodeVersion(const unsigned char* q, int m, VersionReport& out)
{
    int left = m - 1;
    // The length is tested first, so the three prefix bytes are read only when present.
    if (left < 3 || q[0] != 0x70 || q[1] != 0x02 || q[2] != 0x00)
        return false;
    VersionReport v;
    const unsigned char* e = q + 3;
    left -= 3;
    // An entry counts only when all 16 of its bytes are there; the first
    // half is not used.
    while (v.count < 3 && left >= 16) {
        // The ninth byte stays zero and ends the string; a zero among the eight copied bytes ends
        // it sooner.
        char text[9] = {};
        std::memcpy(text, e + 8, 8);
        v.texts[static_cast<size_t>(v.count++)] = text;
        e += 16;
        left -= 16;
    }
    // A report with no complete entry still succeeds, with count 0.
    out = v;
    return true;
}

}  // namespace SysEx
