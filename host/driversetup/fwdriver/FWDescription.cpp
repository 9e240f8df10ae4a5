/*
 * Parses a line-based text description of driver services and their devices, and writes the result
 * as the binary records that ReadXJSystemRecord and ReadXJDeviceRecord take apart. Each directive
 * applies to the latest service or device, so the order of lines matters. The build functions lay
 * out the named fields first and the raw words of set and sysset last, so those can override
 * anything. Counts are written as they are while the tables take only what fits, so a reader has
 * to apply its own limits.
 */
#include "FWDescription.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace fwdriver {

namespace {

using Ostrel::kXJDeviceRecordSize;
using Ostrel::kXJSystemRecordSize;

// Little-endian on any host and at any alignment: 0x12345678 is stored as 78 56 34 12.
void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

void put64(uint8_t* p, uint64_t v)
{
    put32(p, uint32_t(v));
    put32(p + 4, uint32_t(v >> 32));
}

// Up to 32 bytes; a longer name fills the field without terminator.
void putName(uint8_t* p, const std::string& name)
{
    std::memset(p, 0, Ostrel::kXJNameSize);
    std::memcpy(p, name.data(), std::min<size_t>(name.size(), Ostrel::kXJNameSize));
}

// Names beyond the slots are dropped, so they cannot run into the next field.
void putNames(uint8_t* p, const std::vector<std::string>& names, uint32_t slots)
{
    for (uint32_t i = 0; i < names.size() && i < slots; ++i)
        putName(p + i * Ostrel::kXJNameSize, names[i]);
}

// A 32-bit word at offset lies inside a record of the given size. Written as
// a subtraction so that no offset can wrap the sum past the check.
bool fits(uint32_t offset, uint32_t recordBytes)
{
    // For a device record of 4808 bytes the last accepted offset is 4804. The first test keeps the
    // subtraction itself from wrapping.
    return recordBytes >= 4 && offset <= recordBytes - 4;
}

// Splits at blanks and tabs; a quoted argument may contain them or be empty. The line device 1 "My
// Box" gives three arguments, the last without its quotes. A quote counts only at the start of an
// argument, and there is no escape for one inside. False means that a quote was not closed.
bool split(const std::string& line, std::vector<std::string>& args)
{
    args.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size())
            break;
        std::string a;
        if (line[i] == '"') {
            const size_t end = line.find('"', i + 1);
            if (end == std::string::npos)
                return false;
            a = line.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                a.push_back(line[i++]);
        }
        args.push_back(a);
    }
    return true;
}

bool number(const std::string& s, uint64_t& out)
{
    // Without this test an empty string would pass as 0, since strtoull would stop at its end at
    // once.
    if (s.empty())
        return false;
    char* end = nullptr;
    // Base 0 accepts decimal, 0x for hexadecimal and a leading 0 for octal, so 010 is 8. The test
    // below refuses trailing text such as 12x.
    out = std::strtoull(s.c_str(), &end, 0);
    return end && *end == 0;
}

bool word(const std::string& s, uint32_t& out)
{
    uint64_t v = 0;
    // Negative values are kept as their 32-bit pattern, -1 as 0xFFFFFFFF, so that statuses can be
    // written with a sign. A lone "-" goes on to number, which refuses it.
    if (s.size() > 1 && s[0] == '-') {
        char* end = nullptr;
        const long long n = std::strtoll(s.c_str(), &end, 0);
        if (!end || *end)
            return false;
        out = uint32_t(int32_t(n));
        return true;
    }
    if (!number(s, v) || v > 0xFFFFFFFFull)
        return false;
    out = uint32_t(v);
    return true;
}

} // namespace

// Text without directives succeeds with an empty list. On failure the list is empty too, and error
// names the line and the expected form; on success error is not touched.
bool parseDescription(const std::string& text, std::vector<Service>& out, std::string& error)
{
    out.clear();
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    std::vector<std::string> a;
    auto fail = [&](const char* why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        out.clear();
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!split(line, a))
            return fail("open quote");
        // Only a # that begins the first argument makes a comment. Skipped lines have already been
        // counted, so error line numbers match the text.
        if (a.empty() || a[0][0] == '#')
            continue;
        const std::string& cmd = a[0];
        if (cmd == "service") {
            out.emplace_back();
            out.back().active = a.size() > 1 && a[1] == "active";
            continue;
        }
        if (out.empty())
            return fail("service expected first");
        // Fetched anew for each line, because adding a service can move the earlier ones in
        // memory.
        Service& s = out.back();
        uint32_t w1 = 0, w2 = 0;
        if (cmd == "rate") {
            if (a.size() != 2 || !word(a[1], s.rate))
                return fail("rate HZ");
        } else if (cmd == "fail") {
            if (a.size() != 3 || !word(a[1], w1) || !word(a[2], w2))
                return fail("fail ENTRY STATUS");
            // The cast restores the sign that word folded away: fail 9 -1 stores -1 for entry 9.
            s.failures[int(w1)] = int32_t(w2);
        } else if (cmd == "sysset") {
            // Offsets are checked here because buildSystemRecord writes the words without a test
            // of its own.
            if (a.size() != 3 || !word(a[1], w1) || !word(a[2], w2) || !fits(w1, kXJSystemRecordSize))
                return fail("sysset OFFSET VALUE");
            s.systemWords.emplace_back(w1, w2);
        } else if (cmd == "device") {
            Device d;
            if (a.size() != 3 || !number(a[1], d.id))
                return fail("device ID NAME");
            d.name = a[2];
            s.devices.push_back(d);
        } else {
            // Everything from here on needs a device, so an unknown directive before the first
            // device is reported as "device expected".
            if (s.devices.empty())
                return fail("device expected");
            Device& d = s.devices.back();
            if (cmd == "skip") {
                d.skip = true;
            } else if (cmd == "clock" || cmd == "modes") {
                if (a.size() < 2 || !word(a[1], w1))
                    return fail("CURRENT NAME... expected");
                auto& names = cmd == "clock" ? d.clocks : d.modes;
                // The size test above guarantees that begin() + 2 is valid; without names the list
                // becomes empty. The line modes 1 A B sets current mode 1 and the names A and B.
                names.assign(a.begin() + 2, a.end());
                (cmd == "clock" ? d.clock : d.mode) = w1;
            } else if (cmd == "in" || cmd == "out") {
                // Index 1 is the table the driver system reads for direction true. A repeated line
                // replaces the earlier names.
                d.sequences[cmd == "out" ? 1 : 0].assign(a.begin() + 1, a.end());
            } else if (cmd == "set") {
                if (a.size() != 3 || !word(a[1], w1) || !word(a[2], w2) || !fits(w1, kXJDeviceRecordSize))
                    return fail("set OFFSET VALUE");
                d.words.emplace_back(w1, w2);
            } else {
                return fail("unknown directive");
            }
        }
    }
    return true;
}

// r must have room for kXJDeviceRecordSize bytes, and the offsets in d.words must lie within it,
// as parseDescription ensures.
void buildDeviceRecord(const Device& d, uint8_t* r)
{
    using namespace Ostrel::XJRecord;
    std::memset(r, 0, kXJDeviceRecordSize);
    put32(r + kSizeWord, kXJDeviceRecordSize);
    put64(r + kDevId, d.id);
    r[kDevBytes32] = d.skip ? 1 : 0;
    putName(r + kDevName, d.name);
    // The two blocks differ in order: for clocks the number of names comes first and the current
    // one second, for modes the other way round.
    put32(r + kClockWord0, uint32_t(d.clocks.size()));
    put32(r + kClockWord1, d.clock);
    putNames(r + kClockNames, d.clocks, Ostrel::kXJMaxModes);
    put32(r + kModeWord0, d.mode);
    put32(r + kModeCount, uint32_t(d.modes.size()));
    putNames(r + kModeNames, d.modes, Ostrel::kXJMaxModes);
    for (int dir = 0; dir < 2; ++dir) {
        // With 70 sequences the count says 70 while 64 names are stored.
        put32(r + kSeqCount[dir], uint32_t(d.sequences[dir].size()));
        putNames(r + kSeqNames[dir], d.sequences[dir], Ostrel::kXJMaxSequences);
    }
    // Written last and in order, so a set line can replace any field, even a count, and a later
    // line wins over an earlier one.
    for (auto& w : d.words)
        put32(r + w.first, w.second);
}

void buildSystemRecord(const Service& s, uint8_t* r)
{
    using namespace Ostrel::XJRecord;
    std::memset(r, 0, kXJSystemRecordSize);
    put32(r + kSizeWord, kXJSystemRecordSize);
    // Four devices give a count of 4 but only three records, the most the system record holds.
    put32(r + kSysDeviceCount, uint32_t(s.devices.size()));
    for (uint32_t i = 0; i < s.devices.size() && i < uint32_t(Ostrel::kXJMaxDevices); ++i)
        buildDeviceRecord(s.devices[i], r + kSysDevices + i * kXJDeviceRecordSize);
    // These offsets count from the start of the system record and can reach into the devices: 60 +
    // 4808 = 4868 is the size word of the second one.
    for (auto& w : s.systemWords)
        put32(r + w.first, w.second);
}

} // namespace fwdriver
