// dodevaz-wav as the staged program: help, one rule for bad values (a
// message, exit 2, no file written) and start values that are the ones the
// processing uses.
#include "SafeFile.h"
#include "StagedTool.h"
#include "TestDirs.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

ToolRun tool(const std::vector<std::string>& args)
{
    return runStagedTool("dodevaz-wav", args);
}

std::string noiseFile(const TempDir& dir)
{
    audiofile::WavAudio a;
    a.sampleRate = 48000;
    a.channels.assign(2, std::vector<float>(9600));
    uint32_t seed = 5;
    for (auto& c : a.channels)
        for (float& x : c) {
            seed = seed * 1664525u + 1013904223u;
            x = 0.4f * float(int32_t(seed)) / 2147483648.0f;
        }
    std::string error;
    const std::string path = dir / "in.wav";
    EXPECT_TRUE(audiofile::writeWav(path, a, error)) << error;
    return path;
}

// A 16-bit mono WAVE file of dataBytes of silence that takes no disk: a
// sparse file after its header.
void sparseWave(const std::string& path, uint32_t dataBytes)
{
    auto le = [](std::string& s, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            s += char((v >> (8 * i)) & 0xFF);
    };
    std::string header = "RIFF";
    le(header, 36 + dataBytes, 4);
    header += "WAVEfmt ";
    le(header, 16, 4);
    le(header, 1, 2);          // PCM
    le(header, 1, 2);          // mono
    le(header, 48000, 4);
    le(header, 48000 * 2, 4);  // bytes per second
    le(header, 2, 2);          // bytes per frame
    le(header, 16, 2);
    header += "data";
    le(header, dataBytes, 4);
    {
        std::ofstream f(path, std::ios::binary);
        f.write(header.data(), std::streamsize(header.size()));
    }
    ASSERT_EQ(0, ::truncate(path.c_str(), off_t(header.size()) + off_t(dataBytes)));
}

} // namespace

TEST(DodevazWavTool, RefusesBadValuesOneWay)
{
    TempDir dir;
    const std::string in = noiseFile(dir), out = dir / "out.wav";
    const struct {
        std::vector<std::string> args;
        int status;
        std::string says;
    } cases[] = {
        {{}, 2, "an input and an output file are needed"},
        {{in}, 2, "usage"},
        {{"--frobnicate", in, out}, 2, "unknown option --frobnicate"},
        {{in, out, "attack=1000"}, 2, "attack=1000: out of range 0.092 .. 80.00 ms"},
        {{in, out, "attack=0.01"}, 2, "out of range"},
        {{in, out, "total-gain=-19"}, 2, "out of range -18.0 .. 18.0 dB"},
        {{in, out, "ratio=501x"}, 2, "not a number"},
        {{in, out, "drive=11"}, 2, "out of range 0.00 .. 10.00"},
        {{in, out, "knee=medium"}, 2, "one of soft, middle, hard"},
        {{in, out, "bypass=maybe"}, 2, "one of on, off"},
        {{in, out, "volume=3"}, 2, "is not NAME=VALUE"},
        {{in, out, "ratio"}, 2, "is not NAME=VALUE"},
        {{dir / "none.wav", out}, 1, "cannot read " + dir / "none.wav" + ": No such file or directory"},
        {{"--bogus"}, 2, "unknown option --bogus"},
        {{in, out, "--bogus"}, 2, "unknown option --bogus"},
        {{dir / "text.wav", out}, 1, "cannot read " + dir / "text.wav" + ": not a WAVE file"},
        // Refused at once, without waiting for a writer.
        {{dir / "fifo.wav", out}, 1, "cannot read " + dir / "fifo.wav" + ": not a regular file"},
    };
    dir.write("text.wav", "these are words, not sound\n");
    ASSERT_EQ(0, ::mkfifo((dir / "fifo.wav").c_str(), 0600));
    for (const auto& c : cases) {
        const ToolRun r = tool(c.args);
        std::string line;
        for (const auto& a : c.args)
            line += a + " ";
        EXPECT_EQ(c.status, r.status) << line << "\n" << r.out;
        EXPECT_NE(std::string::npos, r.out.find(c.says)) << line << "\n" << r.out;
        EXPECT_FALSE(fileExists(out)) << line;
    }
    const ToolRun good = tool({in, out, "ratio=inf", "mid-freq=2k", "knee=Hard", "total-gain=18.04", "attack=12.5"});
    EXPECT_EQ(0, good.status) << good.out;
    EXPECT_TRUE(fileExists(out));
}

// "list" shows the values the processing starts from: giving them all back
// changes nothing in the output.
TEST(DodevazWavTool, ListedStartValuesAreTheOnesProcessingUses)
{
    const ToolRun help = tool({"--help"});
    EXPECT_EQ(0, help.status);
    EXPECT_NE(std::string::npos, help.out.find("usage")) << help.out;
    const ToolRun list = tool({"list"});
    ASSERT_EQ(0, list.status) << list.out;
    std::istringstream lines(list.out);
    std::string line;
    std::getline(lines, line); // heading
    std::vector<std::string> settings;
    while (std::getline(lines, line)) {
        // NAME, shown name (may hold blanks), start, range: the start is the
        // column under "start".
        const std::string name = line.substr(0, line.find(' '));
        std::istringstream fields(line.substr(38));
        std::string start;
        fields >> start;
        settings.push_back(name + "=" + start);
    }
    ASSERT_EQ(22u, settings.size()) << list.out;
    EXPECT_NE(std::string::npos, list.out.find("attack             Attack             4.122")) << list.out;

    TempDir dir;
    const std::string in = noiseFile(dir);
    ASSERT_EQ(0, tool({in, dir / "plain.wav"}).status);
    std::vector<std::string> args = {in, dir / "given.wav"};
    args.insert(args.end(), settings.begin(), settings.end());
    const ToolRun given = tool(args);
    ASSERT_EQ(0, given.status) << given.out;
    audiofile::WavAudio a, b;
    std::string error;
    ASSERT_TRUE(audiofile::readWav(dir / "plain.wav", a, error)) << error;
    ASSERT_TRUE(audiofile::readWav(dir / "given.wav", b, error)) << error;
    EXPECT_EQ(a.channels, b.channels);
}

// Ended by Ctrl-C or kill while it writes (here: an hour and a half of
// silence, seen as soon as its output is begun), the tool leaves no partial
// output behind and still ends by that signal.
TEST(DodevazWavTool, ASignalLeavesNoPartialOutput)
{
    for (int sig : {SIGTERM, SIGINT}) {
        TempDir dir;
        sparseWave(dir / "in.wav", 0x20000000u);
        if (HasFatalFailure())
            return;

        const std::string program = envOr("ZQ640_STAGE_DIR", "stage") + "/bin/dodevaz-wav";
        const std::string in = dir / "in.wav", out = dir / "out.wav";
        char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(in.c_str()),
                              const_cast<char*>(out.c_str()), nullptr};
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGTERM);
        sigaddset(&defaults, SIGINT);
        posix_spawnattr_setsigdefault(&attr, &defaults);  // a test run in the background ignores SIGINT
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
        pid_t pid = 0;
        ASSERT_EQ(0, posix_spawn(&pid, program.c_str(), nullptr, &attr, argv, environ));
        posix_spawnattr_destroy(&attr);

        auto partial = [&] {
            bool found = false;
            if (DIR* d = ::opendir(dir.path().c_str())) {
                while (const dirent* e = ::readdir(d))
                    found = found || safefile::isTemporaryName(e->d_name, "out.wav");
                ::closedir(d);
            }
            return found;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!partial() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(partial()) << "the tool writes its output beside it";

        ::kill(pid, sig);
        int status = 0;
        ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
        ASSERT_TRUE(WIFSIGNALED(status)) << sig << " " << status;
        EXPECT_EQ(sig, WTERMSIG(status));
        EXPECT_FALSE(partial()) << sig;
        EXPECT_FALSE(fileExists(out)) << sig;
    }
}

// A 16-bit input whose 32-bit float output would pass the WAVE size limit
// (a sparse file of 2.5 GiB: 5 GiB out) is refused from its frames, before
// any processing, and leaves no output.
TEST(DodevazWavTool, RefusesAnOutputPastTheWaveLimitBeforeProcessing)
{
    TempDir dir;
    const std::string in = dir / "huge.wav", out = dir / "out.wav";
    sparseWave(in, 0xA0000000u);
    if (HasFatalFailure())
        return;

    const ToolRun r = tool({in, out});
    EXPECT_EQ(1, r.status) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("1342177280 frames of 1 channel(s) in 32-bit float are more than a WAVE "
                                            "file holds (4 GiB); nothing written"))
        << r.out;
    EXPECT_FALSE(fileExists(out));
    if (DIR* d = ::opendir(dir.path().c_str())) {
        while (const dirent* e = ::readdir(d))
            EXPECT_FALSE(safefile::isTemporaryName(e->d_name, "out.wav")) << e->d_name;
        ::closedir(d);
    }
}
