// aurel_ir_wav and aurel_calibrate as the staged programs: help, one rule
// for bad values (a message, exit 2, nothing written), the reverb's
// parameters as the editor shows them, and start values that are the ones
// the rendering uses.
#include "StagedTool.h"
#include "TestDirs.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(AurelTools, HelpAndOneRuleForBadValues)
{
    TempDir dir;
    const std::string folder = dir / "";
    // Exit status 0 is for help, 2 for arguments that are refused, and 1 for an output file that
    // cannot be made.
    const struct {
        const char* program;
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {"aurel_ir_wav", {"--help"}, 0, "--type hall|room|plate"},
        {"aurel_ir_wav", {}, 2, "a folder to write to is needed"},
        {"aurel_ir_wav", {"--frobnicate", "1", folder}, 2, "unknown option --frobnicate"},
        {"aurel_ir_wav", {"--type", "cave", folder}, 2, "--type: hall, room or plate, not cave"},
        {"aurel_ir_wav", {"--rate", "500000", folder}, 2, "--rate: 8000..192000 Hz"},
        {"aurel_ir_wav", {"--seconds", "0", folder}, 2, "--seconds"},
        {"aurel_ir_wav", {"--seconds", folder}, 2, "--seconds"},
        {"aurel_ir_wav", {"--program", "6", folder}, 2, "--program: 0..5"},
        {"aurel_ir_wav", {"--type", "room", "time=99", folder}, 2, "time=99: out of range"},
        {"aurel_ir_wav", {"mix=150", folder}, 2, "mix=150: out of range 0% .. 100%"},
        {"aurel_ir_wav", {"hpf=low", folder}, 2, "hpf=low: not a number"},
        {"aurel_ir_wav", {"size=3", folder}, 2, "has no NAME"},
        {"aurel_ir_wav", {folder, dir / "other"}, 2, "one folder only"},
        {"aurel_calibrate", {"--help"}, 0, "usage: aurel_calibrate OUTPUT.cpp"},
        {"aurel_calibrate", {}, 2, "one output file is needed"},
        {"aurel_calibrate", {"--fast"}, 2, "unknown option"},
        {"aurel_calibrate", {dir / "no/such/folder.cpp"}, 1, "No such file"},
        // Refused at once, without waiting for a reader.
        {"aurel_calibrate", {dir / "fifo.cpp"}, 1, "fifo.cpp: not a regular file"},
    };
    // Opening a FIFO for writing normally blocks until something reads it, so a tool that opened
    // the name without checking it first would hang this test instead of failing it.
    ASSERT_EQ(0, ::mkfifo((dir / "fifo.cpp").c_str(), 0600));
    for (const auto& c : cases) {
        const ToolRun r = runStagedTool(c.program, c.args);
        // The command line is rebuilt only to label failures, since the cases have no names.
        std::string line = c.program;
        for (const auto& a : c.args)
            line += " " + a;
        EXPECT_EQ(c.status, r.status) << line << "\n" << r.out;
        EXPECT_TRUE(contains(r.out, c.says)) << line << "\n" << r.out;
        // All cases share one folder, so a file left behind by one would make the later ones fail
        // too; the first failure reported is the one to look at.
        EXPECT_FALSE(fileExists(dir / "aurel_hall.wav") || fileExists(dir / "aurel_room.wav")) << line;
    }
}

// The values help shows as the start are the rendering's: giving them back
// changes nothing; a value as the editor shows it lands on its step.
TEST(AurelTools, ImpulseResponseTakesTheParametersAsShown)
{
    const ToolRun help = runStagedTool("aurel_ir_wav", {"--help"});
    ASSERT_EQ(0, help.status);
    // The spaces after NAME pick the table's heading, which is padded to its column width, and
    // pass over "NAME=VALUE" and "NAME (values" earlier in the help. Adding one skips the newline
    // that was matched.
    std::istringstream lines(help.out.substr(help.out.find("\nNAME   ") + 1));
    std::string line;
    // Takes the heading itself away, so only parameter rows are left.
    std::getline(lines, line);
    std::vector<std::string> hall;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name, start;
        // The first column after the name is the hall's, and extraction stops at white space; the
        // other types and the range are ignored. A row therefore becomes an argument such as
        // "time=2.51s", unit included.
        fields >> name >> start;
        hall.push_back(name + "=" + start);
    }
    // One row for each name the tool knows; a heading or a blank line read as a row would change
    // the count.
    ASSERT_EQ(11u, hall.size()) << help.out;
    EXPECT_TRUE(contains(help.out, "time           2.51s")) << help.out;

    // Folder a takes the rendering from the defaults, folder b the one with every start value
    // spelled out.
    TempDir a, b;
    std::vector<std::string> args = {"--type", "hall", "--seconds", "0.5"};
    ASSERT_EQ(0, runStagedTool("aurel_ir_wav", {"--type", "hall", "--seconds", "0.5", a / ""}).status);
    args.insert(args.end(), hall.begin(), hall.end());
    args.push_back(b / "");
    const ToolRun given = runStagedTool("aurel_ir_wav", args);
    ASSERT_EQ(0, given.status) << given.out;
    audiofile::WavAudio x, y;
    std::string error;
    ASSERT_TRUE(audiofile::readWav(a / "aurel_hall.wav", x, error)) << error;
    ASSERT_TRUE(audiofile::readWav(b / "aurel_hall.wav", y, error)) << error;
    // Exact equality of all samples, with no tolerance: a start value that landed on a
    // neighbouring step could change the sound and fail here.
    EXPECT_EQ(x.channels, y.channels);
    EXPECT_FALSE(fileExists(a / "aurel_room.wav")) << "one type only";

    // Room Size first, then the time shown for it; 79 Hz takes the 80 Hz step.
    const ToolRun room = runStagedTool("aurel_ir_wav", {"--type", "room", "--rate", "96000", "--seconds", "0.2", "time=2.5",
                                               "room-size=20", "hpf=79", "mix=50", a / ""});
    // This run writes into folder a, so it has to come after the check that no room file is there.
    ASSERT_EQ(0, room.status) << room.out;
    // At Room Size 20 no step shows 2.5 s; the nearest shows 2.48 s, and the tool prints the step
    // it used, not the value typed.
    EXPECT_TRUE(contains(room.out, "time=2.48s")) << room.out;
    // The trailing space ends the number, so a longer one such as 200 would not match.
    EXPECT_TRUE(contains(room.out, "room-size=20 ")) << room.out;
    EXPECT_TRUE(contains(room.out, "hpf=80Hz")) << room.out;
    EXPECT_TRUE(contains(room.out, "mix=50%")) << room.out;
    EXPECT_TRUE(contains(room.out, "96000 Hz")) << room.out;
}
