// Every message of the protocol, byte for byte, and what each received
// message does to memory, meters and status.
#include "CmdTranslator.h"
#include "FakeMemAPI.h"
#include "ParameterChange.h"
#include "Recorders.h"
#include "SysExCodec.h"
#include "SysExTranslator.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using Bytes = std::vector<unsigned char>;
using PRM_INFO = IModelService::PRM_INFO;

// The cast to int prints a number where an unsigned char would print a character, and the added
// zero keeps two digits: {0xF0, 0x07} becomes "F0 07".
std::string hex(const Bytes& b)
{
    std::ostringstream s;
    s << std::hex << std::uppercase;
    for (size_t i = 0; i < b.size(); ++i)
        s << (i ? " " : "") << (b[i] < 16 ? "0" : "") << int(b[i]);
    return s.str();
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The three openings differ in their third byte alone: 0x10 for a change, 0x30 for a request, 0x20
// for a bulk request.
const Bytes kChange = {0xF0, 0x7D, 0x10, 0x06, 0x40};
const Bytes kRequest = {0xF0, 0x7D, 0x30, 0x06, 0x40};
const Bytes kBulkRequest = {0xF0, 0x7D, 0x20, 0x06, 0x40};

// With withInfo set, the record is passed as the command's data; otherwise it is the text, or null
// when the text is empty. The size goes through as it stands and serves two ends: the text length
// for the version text and the mode number for the monitor matrix command.
struct EncodeCase {
    const char* name;
    IModelService::XJ_COMMAND cmd;
    PRM_INFO info;
    bool withInfo;
    Bytes text;  // data for command 11
    int size;
    bool alwaysAsync;
    Bytes expected;
};

TEST(SysExEncode, GoldenMessageForEveryCommand)
{
    // The closing zero belongs to the 13 bytes that are passed, so the expected message has a 00
    // before its F7.
    const Bytes version = {'E', 'D', 'I', 'T', 'O', 'R', '\n', '1', '.', '0', '.', '4', 0};
    // Numbers travel as 7-bit groups, highest first. The value 200 is 1 * 128 + 72 and ends in 01
    // 48; id 143 is 1 * 128 + 15 and becomes 00 01 0F. Ids and channels take three groups and
    // values five, so 0xFFFF is 03 7F 7F and 0xFFFFFFFF is 0F 7F 7F 7F 7F. Flag 4 in the record
    // turns the second byte after the opening from 01 into 03.
    const EncodeCase cases[] = {
        {"set prm 3 ch5 200", IModelService::XJ_SET_PRM, {3, 5, 200, 0}, true, {}, 0, false,
         concat({kChange, {0x01, 0x01, 0x00, 0x00, 0x03, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x01, 0x48, 0xF7}})},
        {"set prm forced", IModelService::XJ_SET_PRM, {3, 5, 200, 4}, true, {}, 0, false,
         concat({kChange, {0x01, 0x03, 0x00, 0x00, 0x03, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x01, 0x48, 0xF7}})},
        {"set prm all channels, max value", IModelService::XJ_SET_PRM, {143, 0xFFFF, 0xFFFFFFFF, 0}, true, {}, 0,
         false, concat({kChange, {0x01, 0x01, 0x00, 0x01, 0x0F, 0x03, 0x7F, 0x7F, 0x0F, 0x7F, 0x7F, 0x7F, 0x7F, 0xF7}})},
        {"store 1", IModelService::XJ_STORE, {}, false, {}, 0, true,
         concat({kRequest, {0x03, 0x02, 0x01, 0x00, 0x00, 0x01, 0xF7}})},
        {"request scene", IModelService::XJ_REQUEST_SCENE, {}, false, {}, 0, true,
         concat({kBulkRequest, {0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0xF7}})},
        {"start meter", IModelService::XJ_START_METER, {}, false, {}, 0, false,
         concat({kRequest, {0x02, 0x02, 0x32, 0x7F, 0xF7}})},
        {"stop meter", IModelService::XJ_STOP_METER, {}, false, {}, 0, false,
         concat({kRequest, {0x02, 0x02, 0x32, 0x00, 0xF7}})},
        {"store 2", IModelService::XJ_STORE2, {}, false, {}, 0, true,
         concat({kRequest, {0x03, 0x02, 0x01, 0x00, 0x00, 0x02, 0xF7}})},
        {"request morph table", IModelService::XJ_REQUEST_MORPH, {}, false, {}, 0, true,
         concat({kBulkRequest, {0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x02, 0xF7}})},
        {"request version", IModelService::XJ_REQUEST_VERSION, {}, false, {}, 0, true,
         concat({kRequest, {0x00, 0x70, 0x02, 0xF7}})},
        {"request prm", IModelService::XJ_REQUEST_PRM, {10, 0xFFFF, 99, 4}, true, {}, 0, true,
         concat({kRequest, {0x01, 0x01, 0x00, 0x00, 0x0A, 0x03, 0x7F, 0x7F, 0xF7}})},
        {"version text, line feed as 00", IModelService::XJ_SEND_VERSION, {}, false, version, 13, true,
         concat({kChange, {0x00, 0x01, 'E', 'D', 'I', 'T', 'O', 'R', 0x00, '1', '.', '0', '.', '4', 0x00, 0xF7}})},
        {"request all data", IModelService::XJ_REQUEST_ALL, {}, false, {}, 0, true,
         concat({kBulkRequest, {0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x03, 0xF7}})},
        {"monitor matrix mode 1", IModelService::XJ_MONITOR_MATRIX_MODE, {}, false, {}, 1, false,
         concat({kChange, {0x03, 0x09, 0x01, 0x01, 0xF7}})},
        {"fx assign ch4 post", IModelService::XJ_FX_ASSIGN, {77, 4, 0, 1}, true, {}, 0, true,
         concat({kChange, {0x03, 0x08, 0x01, 0x00, 0x00, 0x00, 0x04, 0x01, 0xF7}})},
        {"fx reset ch4", IModelService::XJ_FX_RESET, {77, 4, 0, 1}, true, {}, 0, true,
         concat({kChange, {0x03, 0x08, 0x02, 0x00, 0x00, 0x00, 0x04, 0xF7}})},
        // Nothing outside 7 bits gets into a message.
        {"version text above 7F", IModelService::XJ_SEND_VERSION, {}, false, {'A', 0xC3, 0xA9, 0xF7}, 4, true,
         concat({kChange, {0x00, 0x01, 'A', '?', '?', '?', 0xF7}})},
        {"monitor matrix mode 85", IModelService::XJ_MONITOR_MATRIX_MODE, {}, false, {}, 0x85, false,
         concat({kChange, {0x03, 0x09, 0x01, 0x05, 0xF7}})},
        {"fx assign type 80 point 81", IModelService::XJ_FX_ASSIGN, {0, 4, 0x80, 0x81}, true, {}, 0, true,
         concat({kChange, {0x03, 0x08, 0x01, 0x00, 0x00, 0x00, 0x04, 0x01, 0xF7}})},
    };
    for (const EncodeCase& c : cases) {
        Bytes msg;
        // The flag starts as the opposite of what is expected, so a command that fails to set it
        // is caught by the check below.
        bool alwaysAsync = !c.alwaysAsync;
        const void* data = c.withInfo ? static_cast<const void*>(&c.info)
                                      : c.text.empty() ? nullptr : static_cast<const void*>(c.text.data());
        ASSERT_TRUE(SysEx::encodeCommand(c.cmd, data, c.size, msg, &alwaysAsync)) << c.name;
        EXPECT_EQ(hex(c.expected), hex(msg)) << c.name;
        EXPECT_EQ(c.alwaysAsync, alwaysAsync) << c.name;
        // The first and last bytes, F0 and F7, are left out because they are the only ones allowed
        // to have the top bit set.
        for (size_t i = 1; i + 1 < msg.size(); ++i)
            EXPECT_LT(msg[i], 0x80) << c.name << " byte " << i;
    }
}

// The refusals come from three causes: the two dump commands, a number that is no known command,
// and commands that need a record or text but are given null.
TEST(SysExEncode, RefusesDumpsUnknownCommandsAndMissingRecords)
{
    const struct {
        IModelService::XJ_COMMAND cmd;
    } refused[] = {{IModelService::XJ_SCENE_DUMP}, {IModelService::XJ_MORPH_DUMP},
                   {static_cast<IModelService::XJ_COMMAND>(16)}, {IModelService::XJ_SET_PRM},
                   {IModelService::XJ_REQUEST_PRM}, {IModelService::XJ_SEND_VERSION},
                   {IModelService::XJ_FX_ASSIGN}, {IModelService::XJ_FX_RESET}};
    for (const auto& r : refused) {
        Bytes msg;
        EXPECT_FALSE(SysEx::encodeCommand(r.cmd, nullptr, 0, msg, nullptr)) << r.cmd;
    }
    // A sending ParameterChange without a port sends nothing.
    ParameterChange pc(static_cast<IUsbBulkPort*>(nullptr));
    // A filled record is passed, so the false result comes from the missing port and not from
    // missing data.
    PRM_INFO info{1, 2, 3, 0};
    EXPECT_FALSE(pc.convertSetPrm(&info, true));
}

// The translators append to the vector, which is why three calls build one string. 16 bits split
// into groups of 2, 7 and 7 bits, and 32 bits into 4 and four times 7. 0x4001 is 1 * 16384 + 0 *
// 128 + 1, hence 01 00 01.
TEST(SysExEncode, ValueGroups)
{
    std::vector<unsigned char> v;
    ASSERT_TRUE(CmdTranslator::translateUint16(0xFFFF, &v));
    ASSERT_TRUE(CmdTranslator::translateUint32(0xFFFFFFFF, &v));
    ASSERT_TRUE(CmdTranslator::translateUint16(0x4001, &v));
    EXPECT_EQ("03 7F 7F 0F 7F 7F 7F 7F 01 00 01", hex(v));
    EXPECT_FALSE(CmdTranslator::translateUint16(1, nullptr));
    EXPECT_FALSE(CmdTranslator::translateUint32(1, nullptr));
}

// What one received message does, as a line of text.
std::string decode(const Bytes& msg)
{
    // Fresh recorders and a fresh memory for each call keep one message's effects out of the next
    // result. The memory is released by hand at the end, after its records have been read.
    auto* memory = new FakeMemAPI;
    RecordingMeterObserver meters;
    RecordingStatusObserver status;
    {
        SysExTranslator t(memory, &meters, &status);
        // The return value is dropped on purpose of the comparison: a message that is refused
        // shows up as an empty line of text.
        t.read(msg.data(), static_cast<int>(msg.size()));
    }
    std::ostringstream s;
    for (const auto& c : memory->sets())
        s << "set " << c.prmId << " " << c.channel << " " << c.value << " i" << c.index << " f" << c.flags
          << (c.send ? " send" : "") << ";";
    for (const auto& r : memory->recalls())
        s << (r.all ? "all " : "scene ") << r.data.size() << ";";
    for (const auto& b : meters.blocks()) {
        s << "meter";
        for (unsigned v : b)
            s << " " << v;
        s << ";";
    }
    // A null text prints as "-", so a missing entry differs from one made of blanks. The length
    // printed is the one the observer was given, not a count of texts.
    for (const auto& n : status.notes()) {
        s << "status " << n.type << " " << n.length;
        for (size_t i = 0; i < n.texts.size(); ++i)
            s << " " << (n.present[i] ? std::string(n.texts[i].begin(), n.texts[i].end()) : "-");
        s << ";";
    }
    memory->Release();
    return s.str();
}

// Builds one version entry of 16 bytes: eight filler bytes and then the eight characters that
// should reach the observer. The argument must have at least eight characters, since no terminator
// is looked for; shorter names are padded with blanks, as in "SUB 0.3 ".
Bytes entry(const char* second)
{
    Bytes e = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    for (int i = 0; i < 8; ++i)
        e.push_back(static_cast<unsigned char>(second[i]));
    return e;
}

// Each case pairs a message with the text decode() makes of it. An empty effect means that neither
// memory, meters nor status saw anything, so the malformed cases prove that nothing is delivered
// in part.
TEST(SysExDecode, ReceivedMessages)
{
    // The shared body of a parameter change: id 3, channel 5 and value 200 in groups of three,
    // three and five bytes.
    const Bytes prm3 = {0x00, 0x00, 0x03, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x01, 0x48};
    // The 24 is three pointers of 8 bytes. The blank before the semicolon is the last character of
    // "SUB 0.3 ", which is kept.
    const std::string three = "status 1 24 BOOT 1.0 MAIN 2.1 SUB 0.3 ;";
    // Meter values are groups of three bytes right after 02 02: 01 00 00 is 16384 and 7F 7F 7F is
    // 2097151. With seven bytes, 00 00 01 gives 1, 00 01 00 gives 128 and the single 05 left over
    // is dropped. Version entries count only when all 16 bytes are there: 20 bytes make one entry,
    // and the other two pointers are null while the length stays 24. The closing F7 is never taken
    // as data, so a value group that needs it makes the change too short.
    const struct {
        const char* name;
        Bytes msg;
        std::string effect;
    } cases[] = {
        {"change", concat({kChange, {0x01, 0x01}, prm3, {0xF7}}), "set 3 5 200 i0 f0;"},
        {"change as request kind", concat({kRequest, {0x01, 0x01}, prm3, {0xF7}}), "set 3 5 200 i0 f0;"},
        {"device number ignored", concat({{0xF0, 0x7D, 0x1A, 0x06, 0x40, 0x01, 0x01}, prm3, {0xF7}}),
         "set 3 5 200 i0 f0;"},
        {"forced change", concat({kChange, {0x01, 0x03}, prm3, {0xF7}}), "set 3 5 200 i0 f4;"},
        {"element change", concat({kChange, {0x01, 0x02, 0x00, 0x00, 0x7E, 0x00, 0x00, 0x01, 0x00, 0x00, 0x07,
                                             0x00, 0x00, 0x00, 0x00, 0x41, 0xF7}}),
         "set 126 1 65 i7 f0;"},
        {"change one byte short", concat({kChange, {0x01, 0x01}, Bytes(prm3.begin(), prm3.end() - 1), {0xF7}}), ""},
        {"change, F7 no value byte", concat({kChange, {0x01, 0x01, 0x00, 0x00, 0x03, 0x00, 0x00, 0x05, 0x00, 0x00,
                                                       0x00, 0x01, 0xF7}}),
         ""},
        {"unknown memory sub-id", concat({kChange, {0x01, 0x04}, prm3, {0xF7}}), ""},
        {"foreign maker", concat({{0xF0, 0x43, 0x10, 0x06, 0x40, 0x01, 0x01}, prm3, {0xF7}}), ""},
        {"foreign model", concat({{0xF0, 0x7D, 0x10, 0x06, 0x41, 0x01, 0x01}, prm3, {0xF7}}), ""},
        {"no closing F7", concat({kChange, {0x01, 0x01}, prm3, {0x00}}), ""},
        {"unknown group", concat({kChange, {0x05, 0x01}, prm3, {0xF7}}), ""},
        {"meter 2 values", concat({kChange, {0x02, 0x02, 0x01, 0x00, 0x00, 0x7F, 0x7F, 0x7F, 0xF7}}),
         "meter 16384 2097151;"},
        {"meter 7 bytes", concat({kChange, {0x02, 0x02, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x05, 0xF7}}),
         "meter 1 128;"},
        {"meter request ignored", concat({kRequest, {0x02, 0x02, 0x00, 0x00, 0x01, 0xF7}}), ""},
        {"meter without values", concat({kChange, {0x02, 0x02, 0x01, 0xF7}}), ""},
        {"function value", concat({kChange, {0x03, 0x02, 0x01, 0x01, 0x00, 0x00, 0xF7}}), "status 0 16384;"},
        {"function as request kind", concat({kRequest, {0x03, 0x02, 0x01, 0x00, 0x00, 0x02, 0xF7}}),
         "status 0 2;"},
        {"function short", concat({kChange, {0x03, 0x02, 0x01, 0x01, 0x00, 0xF7}}), ""},
        {"function other payload", concat({kChange, {0x03, 0x09, 0x01, 0x01, 0x00, 0x00, 0xF7}}), ""},
        {"version three entries",
         concat({kChange, {0x00, 0x70, 0x02, 0x00}, entry("BOOT 1.0"), entry("MAIN 2.1"), entry("SUB 0.3 "), {0xF7}}),
         three},
        {"version 20 bytes of entries", concat({kChange, {0x00, 0x70, 0x02, 0x00}, entry("V1.02   "),
                                                {1, 2, 3, 4}, {0xF7}}),
         "status 1 24 V1.02    - -;"},
        {"version entry one byte short",
         concat({kChange, {0x00, 0x70, 0x02, 0x00}, entry("V1.02   "), Bytes(15, 0x31), {0xF7}}),
         "status 1 24 V1.02    - -;"},
        {"version other header", concat({kChange, {0x00, 0x70, 0x03, 0x00}, entry("V1.02   "), {0xF7}}), ""},
        {"bare F0", {0xF0}, ""},
        {"F0 maker", {0xF0, 0x7D}, ""},
        {"F0 maker F7", {0xF0, 0x7D, 0xF7}, ""},
        {"header only", concat({kChange, {0xF7}}), ""},
        {"header and group", concat({kChange, {0x01, 0xF7}}), ""},
    };
    // The case name is printed with a mismatch, since the effect text alone would not tell which
    // message failed.
    for (const auto& c : cases)
        EXPECT_EQ(c.effect, decode(c.msg)) << c.name;
}

// One well-formed message for each of the four groups (memory, meter, function, version) must give
// false when there is nobody to receive it, and so must a null buffer, even with a length of 10.
TEST(SysExDecode, DecodersWithoutTargetDropEverything)
{
    SysExTranslator t(nullptr, nullptr, nullptr);
    const Bytes msgs[] = {
        concat({kChange, {0x01, 0x01, 0x00, 0x00, 0x03, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x01, 0x48, 0xF7}}),
        concat({kChange, {0x02, 0x02, 0x01, 0x00, 0x00, 0xF7}}),
        concat({kChange, {0x03, 0x02, 0x01, 0x01, 0x00, 0x00, 0xF7}}),
        concat({kChange, {0x00, 0x70, 0x02, 0x00, 0xF7}}),
    };
    for (const Bytes& m : msgs)
        EXPECT_FALSE(t.read(m.data(), static_cast<int>(m.size())));
    EXPECT_FALSE(t.read(nullptr, 10));
}

}  // namespace
