/*
 * Turns a block of 8-bit memory into one framed System Exclusive message and back. Outgoing,
 * convertToSysEx picks the dump type, encodeBulkDump frames, packs and sums the data, and the
 * ParameterChange given to setSender sends it. Incoming, decodeBulkDump checks the whole frame
 * before it fills its outputs, and convertFormSysEx hands the data to the memory. Both directions
 * share the packing and checksum helpers, so a change of layout must be made on both sides.
 */
#include "BulkDump.h"
#include "ModelServiceImpl.h"

#include "ParameterChange.h"
#include "SysExCodec.h"
#include "SysExFormat.h"

#include <cstring>
#include <new>

namespace {

// Offsets of a dump message from its F0.
constexpr int kCountHigh = 4;
constexpr int kCountLow = 5;
constexpr int kBody = 7;      // the first 01: the count and the checksum start here
constexpr int kData = 14;     // after 01, 01 and the 5 type bytes

// The result brings the low 7 bits of the total to zero: bytes adding up to 0x85 give 0x7B,
// together 0x100. The 8-bit wrap of the sum does no harm, as 256 is a multiple of 128.
unsigned char checksum(const unsigned char* begin, const unsigned char* end)
{
    unsigned char sum = 0;
    for (const unsigned char* p = begin; p < end; ++p)
        sum = static_cast<unsigned char>(sum + *p);
    return static_cast<unsigned char>((0 - sum) & 0x7F);
}

// Each started group of 7 bytes takes 8: 7 bytes pack into 8, 8 bytes into 16.
int packedSize(unsigned int size) { return static_cast<int>((size + 6) / 7 * 8); }

void pack(const unsigned char* in, unsigned int size, unsigned char* out)
{
    for (unsigned int g = 0; g < size; g += 7, out += 8) {
        unsigned char top = 0;
        for (unsigned int k = 0; k < 7; ++k) {
            // A last group that is not full is filled up with zeros, and the receiver gets them
            // too: 8 bytes sent come back as 14.
            unsigned char b = g + k < size ? in[g + k] : 0;
            out[k] = b & 0x7F;
            // The top bit of the first byte goes to bit 6, that of the seventh to bit 0. A first
            // byte of 0x81 is sent as 0x01 and sets 0x40 in the eighth byte.
            if (b & 0x80)
                top |= static_cast<unsigned char>(1u << (6 - k));
        }
        out[7] = top;
    }
}

void unpack(const unsigned char* in, int groups, unsigned char* out)
{
    for (int g = 0; g < groups; ++g, in += 8, out += 7) {
        for (int j = 1; j <= 7; ++j)
            out[j - 1] = static_cast<unsigned char>(in[j - 1] | ((in[7] >> (7 - j)) & 1 ? 0x80 : 0));
    }
}

}  // namespace

namespace SysEx {

bool encodeBulkDump(const unsigned char* data, int size, unsigned int type, std::vector<unsigned char>& msg)
{
    if (!data || size <= 0)
        return false;
    int n = packedSize(static_cast<unsigned int>(size));
    if (n > kMaxDumpPackedBytes)
        return false;
    // Counts the two 01 bytes, the 5 type bytes and the packed data, but not the checksum and F7.
    // For 7 bytes of data n is 8, the count 15 and the message 24 bytes long.
    int count = 5 + n + 2;
    msg.assign(static_cast<size_t>(n) + 16, 0);
    std::memcpy(msg.data(), header_bulkDump, sizeof header_bulkDump);
    msg[kCountHigh] = static_cast<unsigned char>((count >> 7) & 0x7F);
    msg[kCountLow] = static_cast<unsigned char>(count & 0x7F);
    msg[kBody] = 0x01;
    msg[kBody + 1] = 0x01;
    std::vector<unsigned char> typeBytes;
    translateUint32(type, &typeBytes);
    std::memcpy(&msg[kBody + 2], typeBytes.data(), 5);
    pack(data, static_cast<unsigned int>(size), &msg[kData]);
    // Comes last because the sum runs from the first 01 through the packed data, all of which must
    // be in place.
    msg[static_cast<size_t>(kData + n)] = checksum(&msg[kBody], &msg[static_cast<size_t>(kData + n)]);
    msg[static_cast<size_t>(kData + n + 1)] = EOX;
    return true;
}

bool decodeBulkDump(const unsigned char* p, int len, unsigned int* type, std::vector<unsigned char>& data)
{
    // p[0] is the class byte (offset 2 of the message).
    if (!p || len < 2 || (p[0] >> 4) != kKindBulkDump || p[1] != ZQ640Device::kModel1)
        return false;
    if (len < 5 + 2 + 5)
        return false;
    int count = (p[2] << 7) | p[3];
    if (p[4] != ZQ640Device::kModel2 || p[5] != 0x01 || p[6] != 0x01)
        return false;
    FieldReader r{p + 7, 5};
    unsigned int t;
    r.getUint32(&t);
    const unsigned char* d = p + 12;
    int left = len - 12;
    // A count below 7 wraps to 65529 or more; none of these values is a multiple of 8, so the next
    // test refuses them.
    int n = static_cast<unsigned short>(count - 7);
    // Data, checksum, F7: exactly. The data is whole groups of 8.
    if (n < 8 || n % 8 != 0 || left != n + 2 || d[n + 1] != EOX)
        return false;
    if (d[n] != checksum(p + 5, d + n))
        return false;
    data.assign(static_cast<size_t>(n / 8 * 7), 0);
    unpack(d, n / 8, data.data());
    *type = t;
    return true;
}

}  // namespace SysEx

BulkDump::BulkDump() = default;

BulkDump::BulkDump(IZQMemAPI* memory) : memory_(memory) {}

bool BulkDump::convertToSysEx(IModelService::XJ_COMMAND cmd, const void* data, int size)
{
    switch (cmd) {
    case IModelService::XJ_SCENE_DUMP:
        return convertChunkData(static_cast<const unsigned char*>(data), size, SysEx::kDumpScene);
    case IModelService::XJ_MORPH_DUMP:
        return convertChunkData(static_cast<const unsigned char*>(data), size, SysEx::kDumpMorphTable);
    default:
        return false;
    }
}

bool BulkDump::convertChunkData(const unsigned char* data, int size, unsigned int type)
{
    MyLocker g(&lock_);
    std::vector<unsigned char> msg;
    if (!SysEx::encodeBulkDump(data, size, type, msg))
        return false;
    return sender_ && sender_->send(msg, true);
}

bool BulkDump::convertFormSysEx(const unsigned char* p, int len)
{
    if (!memory_)
        return false;
    unsigned int type = 0;
    std::vector<unsigned char> data;
    if (!SysEx::decodeBulkDump(p, len, &type, data))
        return false;
    // The library's own memory takes it as the device's answer.
    if (auto* watch = dynamic_cast<DumpRequestWatch*>(memory_);
        watch && (type == SysEx::kDumpScene || type == SysEx::kDumpAll))
        return watch->recallDeviceDump(data.data(), static_cast<uint32_t>(data.size()), type == SysEx::kDumpAll) >= 0;
    // Scene and all-data dumps get here only when the memory is not a DumpRequestWatch.
    switch (type) {
    case SysEx::kDumpScene:
        return memory_->SetSceneData(data.data(), static_cast<uint32_t>(data.size()), IZQMemAPI::SEND_NONE) >= 0;
    case SysEx::kDumpAll:
        return memory_->SetAllData(data.data(), static_cast<uint32_t>(data.size())) >= 0;
    default:  // the morph table and anything else: not taken from the device
        return false;
    }
}

bool BulkDump::convertTo7bit(const unsigned char* in, unsigned int size, unsigned char** out, int* outSize) const
{
    if (!in || !out || !outSize || size == 0)
        return false;
    int n = packedSize(size);
    auto* buf = new (std::nothrow) unsigned char[static_cast<size_t>(n)];
    if (!buf)
        return false;
    pack(in, size, buf);
    *out = buf;
    *outSize = n;
    return true;
}

// Unpacks whole groups only and moves *in past them, so the caller finds the rest there: a size of
// 20 gives 14 bytes and moves *in by 16. A size below 8 still succeeds, with *outSize 0 and a
// buffer to delete.
bool BulkDump::convertTo8bit(const unsigned char** in, int size, unsigned char** out, unsigned int* outSize) const
{
    if (!in || !*in || !out || !outSize || size <= 0)
        return false;
    int groups = size / 8;
    auto* buf = new (std::nothrow) unsigned char[static_cast<size_t>(groups) * 7 + 1];
    if (!buf)
        return false;
    unpack(*in, groups, buf);
    *in += groups * 8;
    *out = buf;
    *outSize = static_cast<unsigned int>(groups) * 7;
    return true;
}

unsigned char BulkDump::calcCheckSum(const unsigned char* begin, const unsigned char* end) const
{
    if (!begin || !end)
        return 0;
    return checksum(begin, end);
}

// end points at the received checksum byte itself, which is read but not summed.
bool BulkDump::testCheckSum(const unsigned char* begin, const unsigned char* end) const
{
    return begin && end && *end == calcCheckSum(begin, end);
}
