/*
 * Rewrites a chunk tree from one field layout to another, appending to a private buffer. Both
 * entry points pass a source and a target Form to run, and convert walks the input, calling itself
 * for the body of the top chunk. Each length is filled in after its body, because the version
 * inside can change size.
 */
#include "ChunkForm.h"

#include <cstring>

namespace ChunkForm {
namespace {

struct Form {
    size_t idBytes;   // the id is the last four of these, big-endian
    size_t lenBytes;  // little-endian
    size_t verBytes;  // the version in "FINF", little-endian
};
// With four headers and one version, going to kLibrary drops 4 * 8 + 4 = 36 bytes: 756 becomes
// 720.
constexpr Form kPlugin{8, 8, 8};
constexpr Form kLibrary{4, 4, 4};

bool readLE(const uint8_t* p, size_t n, uint64_t& value)
{
    value = 0;
    for (size_t i = 0; i < n; ++i)
        value |= uint64_t(p[i]) << (8 * i);
    return true;
}

// The test for 8 bytes comes first because shifting a 64-bit value by 64 is undefined.
bool fits(uint64_t value, size_t bytes) { return bytes >= 8 || value < (uint64_t(1) << (8 * bytes)); }

void writeLE(std::vector<uint8_t>& out, uint64_t value, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

void writeId(std::vector<uint8_t>& out, const uint8_t id[4], size_t n)
{
    for (size_t i = 4; i < n; ++i)
        out.push_back(0);
    out.insert(out.end(), id, id + 4);
}

// Converts the chunks in [p, p + size); `depth` 0 is the top level.
bool convert(const uint8_t* p, size_t size, const Form& from, const Form& to, int depth, std::vector<uint8_t>& out)
{
    const size_t header = from.idBytes + from.lenBytes;
    size_t at = 0;
    int count = 0;
    while (at < size) {
        if (size - at < header)
            return false;
        const uint8_t* h = p + at;
        // Padding before the id must be zero, since the narrow form has no room to carry it.
        for (size_t i = 0; i + 4 < from.idBytes; ++i) {
            if (h[i] != 0)
                return false;
        }
        const uint8_t* id = h + from.idBytes - 4;
        uint64_t length = 0;
        readLE(h + from.idBytes, from.lenBytes, length);
        // The header test above keeps this subtraction from wrapping; adding a huge length to the
        // offset could overflow.
        if (length > size - at - header)
            return false;
        const uint8_t* body = h + header;
        const bool form = std::memcmp(id, "CHST", 4) == 0;
        if (depth == 0 && (!form || count > 0))
            return false;

        writeId(out, id, to.idBytes);
        const size_t lengthAt = out.size();
        // Placeholder, patched below once the body's converted size is known.
        writeLE(out, 0, to.lenBytes);
        const size_t bodyAt = out.size();
        if (form && depth == 0) {
            if (!convert(body, size_t(length), from, to, depth + 1, out))
                return false;
        } else if (std::memcmp(id, "FINF", 4) == 0) {
            if (length != from.verBytes)
                return false;
            uint64_t version = 0;
            readLE(body, from.verBytes, version);
            if (!fits(version, to.verBytes))
                return false;
            writeLE(out, version, to.verBytes);
        } else {
            out.insert(out.end(), body, body + length);
        }
        const uint64_t written = out.size() - bodyAt;
        if (!fits(written, to.lenBytes))
            return false;
        for (size_t i = 0; i < to.lenBytes; ++i)
            out[lengthAt + i] = uint8_t(written >> (8 * i));
        at += header + size_t(length);
        ++count;
    }
    // An empty body is valid inside the top chunk, but empty input at the top is not.
    return depth > 0 || count == 1;
}

bool run(const uint8_t* in, size_t size, const Form& from, const Form& to, std::vector<uint8_t>& out)
{
    if (!in)
        return false;
    // Swapped into out on success alone, so a failure halfway leaves the caller's buffer as it
    // was.
    std::vector<uint8_t> result;
    if (!convert(in, size, from, to, 0, result))
        return false;
    out.swap(result);
    return true;
}

}  // namespace

bool toLibrary(const uint8_t* in, size_t size, std::vector<uint8_t>& out)
{
    return run(in, size, kPlugin, kLibrary, out);
}

bool toPlugin(const uint8_t* in, size_t size, std::vector<uint8_t>& out)
{
    return run(in, size, kLibrary, kPlugin, out);
}

}  // namespace ChunkForm
