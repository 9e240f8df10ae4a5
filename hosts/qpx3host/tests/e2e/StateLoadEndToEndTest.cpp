// The staged qpx3host loading channel-strip presets onto a simulated ZQ640
// through the device service: a state cut short, a parameter block with too
// few values, a reverb's state under the strip's class id and a state cut
// inside a value are refused with a message that says why, and neither the
// device nor the plug-in changes; a whole state leaves plug-in and device
// holding the same values.
#include "DevSimProcess.h"
#include "PresetFileBytes.h"
#include "TestDirs.h"
#include "TrafficBudget.h"

#include "ItemIds.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

QString stage()
{
    return qEnvironmentVariable("ZQ640_STAGE_DIR");
}

struct ToolRun {
    int exitCode = -1;
    std::string out, err;
};

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class StateLoad : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sim.running()) << sim.output(); }

    // The staged qpx3host on the test's simulator, bound through the device
    // service, processing nothing; the leak checker stays on.
    ToolRun tool(const QString& bundle, const QStringList& more)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString home = QString::fromStdString(dir.path());
        env.insert("HOME", home);
        env.insert("XDG_DATA_HOME", home + "/data");
        env.insert("XDG_RUNTIME_DIR", home);
        env.insert("ZQ640_DEVSIM_SOCKET", QString::fromStdString(sim.socket()));
        env.insert("LSAN_OPTIONS", "suppressions=" + qEnvironmentVariable("ZQ640_SOURCE_DIR") +
                                       "/hosts/qpx3host/tests/e2e/lsan-programs.supp");
        p.setProcessEnvironment(env);
        QStringList args{"run", stage() + "/QPX3/" + bundle, "--with", stage() + "/bin/ZQ640-DeviceService.bundle",
                         "--seconds", "0"};
        p.start(stage() + "/bin/qpx3host", args + more);
        ToolRun r;
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished(5000);
            ADD_FAILURE() << "qpx3host did not finish";
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput().toStdString();
        r.err = p.readAllStandardError().toStdString();
        return r;
    }
    ToolRun strip(const QStringList& more) { return tool("ZQ640-DoDevaz_s.bundle", more); }

    // The plug-in's parameters as qpx3host lists them, each by its text:
    // the device's step, which a normalized value between two steps shares.
    // Meters (ids from 0x10000000) move with the audio and are left out.
    static std::string parameters(const ToolRun& r)
    {
        const size_t at = r.out.find("parameters: ");
        if (at == std::string::npos)
            return {};
        std::istringstream lines(r.out.substr(at, r.out.find("preset saved", at) - at));
        std::string shown;
        for (std::string line; std::getline(lines, line);) {
            if (std::strtoul(line.c_str(), nullptr, 10) >= 0x10000000ul)
                continue;
            const size_t value = line.find(" = ");
            const size_t text = line.find(" (", value == std::string::npos ? 0 : value);
            shown += value == std::string::npos || text == std::string::npos
                         ? line + "\n"
                         : line.substr(0, value) + line.substr(text) + "\n";
        }
        return shown;
    }

    std::string file(const std::string& name) const { return dir / name; }

    // A strip state holds every value twice: in its block (most significant
    // byte first, after the tag) and in its chunk's parameter block (least
    // significant byte first, the last 88 bytes).
    enum class Copy { block, chunk };
    static std::string withValue(std::string state, Copy copy, size_t index, float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        for (size_t b = 0; b < 4; ++b) {
            if (copy == Copy::block)
                state[4 + 4 * index + b] = char(uint8_t(bits >> (24 - 8 * b)));
            else
                state[state.size() - 88 + 4 * index + b] = char(uint8_t(bits >> (8 * b)));
        }
        return state;
    }

    devsim::DevSimProcess sim;
    TempDir dir;
};

}  // namespace

TEST_F(StateLoad, CutOrMislabelledStatesAreRefusedWithTheirReasonAndChangeNothing)
{
    // A preset unlike the device's defaults, and a reverb's state.
    ToolRun made = strip({"--set", "0=0.3", "--set", "1=0.7", "--set", "3=0.45", "--set", "9=0.8", "--params", "--save-preset",
                      QString::fromStdString(file("good.qpxpreset"))});
    ASSERT_EQ(0, made.exitCode) << made.err;
    ToolRun reverb = tool("ZQ640-Aurel_HALL.bundle", {"--save-preset", QString::fromStdString(file("hall.qpxpreset"))});
    ASSERT_EQ(0, reverb.exitCode) << reverb.err;
    const std::string good = readBytes(file("good.qpxpreset"));
    const std::string classId = good.substr(8, 32);
    const std::string state = presettest::componentState(good);
    const std::string hall = presettest::componentState(readBytes(file("hall.qpxpreset")));
    // "0000", 22 values, then the 756-byte chunk whose parameter block
    // (88 bytes, after its 16-byte header) ends it.
    ASSERT_EQ(size_t(4 + 88 + 756), state.size());
    ASSERT_EQ(size_t(4 + 48), hall.size()) << "the reverb's 12 values and no chunk";
    std::string tenInBlock = state.substr(0, state.size() - 48);
    auto setLength = [&](size_t header, uint64_t length) {
        for (int i = 0; i < 8; ++i)
            tenInBlock[header + 8 + size_t(i)] = char(uint8_t(length >> (8 * i)));
    };
    setLength(4 + 88, 740 - 48);
    setLength(tenInBlock.size() - 16 - 40, 40);

    // The device as a run that loads nothing leaves it: another strip.
    ToolRun other = strip({"--set", "0=0.9", "--set", "1=0.1", "--set", "3=0.2"});
    ASSERT_EQ(0, other.exitCode) << other.err;
    ToolRun fresh = strip({"--params"});
    ASSERT_EQ(0, fresh.exitCode) << fresh.err;
    ASSERT_TRUE(devsim::trafficSettles(sim));
    const std::string image = sim.text("image all");
    const uint32_t attack = sim.get(FxCompAttack, 0);

    struct Case {
        const char* what;
        std::string state;
        std::string why;
    };
    const Case cases[] = {
        // Whole and valid, but the chunk's copy of a value is not the block's.
        {"the chunk's attack differs from the block's", withValue(state, Copy::chunk, 1, 0.9f),
         "the state holds value 2 of the effect's 22 as 0.699999988 and its chunk holds it as 0.899999976"},
        {"the block's drive differs from the chunk's", withValue(state, Copy::block, 0, 0.9f),
         "the state holds value 1 of the effect's 22 as 0.899999976 and its chunk holds it as 0.300000012"},
        {"not a number in the chunk's drive", withValue(state, Copy::chunk, 0, std::nanf("")),
         "the state has a chunk that holds value 1 as nan, which is no number a parameter takes"},
        {"cut after 10 of its 22 values", state.substr(0, 4 + 40), "the state holds 10 of the effect's 22 values"},
        {"a parameter block of 10 values, lengths consistent", tenInBlock,
         "the state has a chunk whose parameter block holds 10 of the 22 values"},
        {"a reverb's state under the strip's class id", hall, "the state holds 12 of the effect's 22 values"},
        {"cut in the middle of a value", state.substr(0, 4 + 40 + 2),
         "the state ends inside value 11 of the effect's 22"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(file("bad.qpxpreset"), presettest::presetOf(classId, c.state));
        ToolRun r = strip({"--load-preset", QString::fromStdString(file("bad.qpxpreset")), "--params"});
        EXPECT_EQ(1, r.exitCode) << r.out;
        EXPECT_NE(std::string::npos, r.err.find("state refused, nothing changed: " + c.why)) << r.err;
        EXPECT_NE(std::string::npos, r.err.find("the plug-in refused the preset")) << r.err;
        EXPECT_TRUE(devsim::trafficSettles(sim));
        EXPECT_EQ(image, sim.text("image all")) << "the device changed";
        EXPECT_EQ(attack, sim.get(FxCompAttack, 0));
        // The plug-in kept what it read from the device.
        ToolRun after = strip({"--params"});
        EXPECT_EQ(parameters(fresh), parameters(after));
    }

    // The whole state is taken, and plug-in and device agree on it.
    ToolRun loaded = strip({"--load-preset", QString::fromStdString(file("good.qpxpreset")), "--params"});
    ASSERT_EQ(0, loaded.exitCode) << loaded.err;
    EXPECT_TRUE(devsim::trafficSettles(sim));
    EXPECT_NE(image, sim.text("image all"));
    ToolRun reread = strip({"--params"});
    EXPECT_EQ(parameters(loaded), parameters(reread)) << "the plug-in's values and the device's differ";
    EXPECT_EQ(parameters(made), parameters(reread));
}

// The mono strip keeps the same two copies: a state whose copies disagree,
// or that holds a value that is no number, is refused and changes nothing;
// the state as saved is taken, and device and plug-in hold its values.
TEST_F(StateLoad, TheMonoStripTakesAStateOnlyWhenItsTwoCopiesAgree)
{
    auto mono = [&](const QStringList& more) { return tool("ZQ640-DoDevaz_m.bundle", more); };
    ToolRun made = mono({"--set", "0=0.3", "--set", "1=0.7", "--params", "--save-preset",
                         QString::fromStdString(file("mono.qpxpreset"))});
    ASSERT_EQ(0, made.exitCode) << made.err;
    const std::string good = readBytes(file("mono.qpxpreset"));
    const std::string classId = good.substr(8, 32);
    const std::string state = presettest::componentState(good);
    ASSERT_EQ(size_t(4 + 88 + 756), state.size());

    ToolRun other = mono({"--set", "0=0.9", "--set", "1=0.1"});
    ASSERT_EQ(0, other.exitCode) << other.err;
    ToolRun fresh = mono({"--params"});
    ASSERT_EQ(0, fresh.exitCode) << fresh.err;
    ASSERT_TRUE(devsim::trafficSettles(sim));
    const std::string image = sim.text("image all");

    const std::string attack = withValue(state, Copy::chunk, 1, 0.9f);
    const std::string drive = withValue(state, Copy::chunk, 0, std::nanf(""));
    for (const std::string* bad : {&attack, &drive}) {
        writeBytes(file("bad.qpxpreset"), presettest::presetOf(classId, *bad));
        ToolRun r = mono({"--load-preset", QString::fromStdString(file("bad.qpxpreset")), "--params"});
        EXPECT_EQ(1, r.exitCode) << r.out;
        EXPECT_NE(std::string::npos, r.err.find("state refused, nothing changed: the state ")) << r.err;
        EXPECT_TRUE(devsim::trafficSettles(sim));
        EXPECT_EQ(image, sim.text("image all")) << "the device changed";
        EXPECT_EQ(parameters(fresh), parameters(mono({"--params"})));
    }

    ToolRun loaded = mono({"--load-preset", QString::fromStdString(file("mono.qpxpreset")), "--params"});
    ASSERT_EQ(0, loaded.exitCode) << loaded.err;
    EXPECT_TRUE(devsim::trafficSettles(sim));
    EXPECT_EQ(parameters(made), parameters(mono({"--params"}))) << "the plug-in's values and the device's differ";
}

// A value set on the command line or loaded in a preset while the device
// refuses its writes for a while, never completes them, or is pulled out
// halfway through one (and plugged back): once the faults have run out, the
// device holds the value, or the run ended with status 1 and said so on its
// error output, and --params marked the value as one the device may not
// hold; a run that ends well says nothing of the device and marks nothing.
TEST_F(StateLoad, AValueTheDeviceDidNotTakeIsSaidAndEndsWithStatusOne)
{
    const char* const kText = "qpx3host: the ZQ640 did not take every write";
    const std::string kShown = "0 \"Reverb Time\" = 0.6 (4.25s";
    const std::string kMark = " (set here; the ZQ640 may not hold it)";
    const uint32_t before = 23;
    // The reverb's time at 0.6 in a preset.
    const QString preset = QString::fromStdString(file("time.qpxpreset"));
    ASSERT_EQ(0, tool("ZQ640-Aurel_HALL.bundle", {"--set", "0=0.6", "--save-preset", preset}).exitCode);
    const struct {
        std::string fault;
        bool preset;
    } cases[] = {{"write-fail 0", false}, {"write-fail 1", false},  {"write-fail 2", false},
                 {"write-fail 5", false}, {"write-fail 10", false}, {"write-fail 20", false},
                 {"write-fail 30", false}, {"write-fail 20", true}, {"write-hang 1", false},
                 {"write-hang 8", false}, {"unplug-mid-write", false}, {"unplug-mid-write", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault + (c.preset ? ", a preset loaded" : ", a value set"));
        ASSERT_TRUE(sim.ctl("set " + std::to_string(FxRevTime) + " 0 " + std::to_string(before)).ok);
        ASSERT_TRUE(devsim::trafficSettles(sim));
        ASSERT_TRUE(sim.ctl("fault " + c.fault).ok);
        ToolRun r = tool("ZQ640-Aurel_HALL.bundle",
                         c.preset ? QStringList{"--load-preset", preset, "--params"} : QStringList{"--set", "0=0.6", "--params"});
        ASSERT_TRUE(sim.ctl("fault clear").ok);
        if (sim.status()["plugged"] != "1") {
            ASSERT_TRUE(sim.ctl("plug").ok);
        }
        EXPECT_TRUE(devsim::trafficSettles(sim));
        const bool reached = sim.get(FxRevTime, 0) != before;
        const bool said = r.err.find(kText) != std::string::npos;
        if (!reached) {
            EXPECT_EQ(1, r.exitCode) << r.err;
            EXPECT_TRUE(said) << r.err;
        }
        if (r.exitCode == 0) {
            EXPECT_TRUE(reached);
            EXPECT_FALSE(said) << r.err;
        }
        // The value's line, after its text in parentheses.
        const size_t at = r.out.find(kShown);
        ASSERT_NE(std::string::npos, at) << r.out;
        const size_t after = r.out.find(')', at) + 1;
        EXPECT_EQ(said ? kMark : std::string(), r.out.substr(after, r.out.find('\n', at) - after)) << r.out;
        if (c.fault == "write-fail 0") {
            EXPECT_EQ(0, r.exitCode) << r.err;
        }
        if (c.fault == "write-fail 20" || c.fault == "write-fail 30" || c.fault == "unplug-mid-write") {
            EXPECT_FALSE(reached) << "the value reached the device";
        }
    }
}
