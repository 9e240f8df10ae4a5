// The qpx3host command line, in process and as the staged program.
#include "GainFixture.h"

#include "HostTool.h"
#include "WavFile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace hosttest;
using namespace audiofile;

namespace {

struct ToolRun {
    int status;
    std::string out, err;
};

ToolRun tool(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    const int status = runHostTool(args, out, err);
    return {status, out.str(), err.str()};
}

// A shell command's wait status and what it wrote (2>&1 in the command
// for its errors too).
ToolRun shell(const std::string& command)
{
    ToolRun r{-1, "", ""};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return r;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof(buffer), pipe))
        r.out.append(buffer, n);
    r.status = ::pclose(pipe);
    return r;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

float peakOf(const WavAudio& audio)
{
    float peak = 0;
    for (const auto& channel : audio.channels)
        for (float v : channel)
            peak = std::max(peak, std::fabs(v));
    return peak;
}

} // namespace

TEST_F(GainFixture, ToolListsTheModule)
{
    ToolRun r = tool({"list", gainBundlePath()});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_TRUE(contains(r.out, "vendor: Korvane Test")) << r.out;
    EXPECT_TRUE(contains(r.out, "classes: 2")) << r.out;
    EXPECT_TRUE(contains(r.out, "\"QPX Test Gain\"")) << r.out;
    char registry[39];
    testgain::kProcessorClass.toRegistryString(registry);
    EXPECT_TRUE(contains(r.out, registry)) << r.out;
}

TEST_F(GainFixture, ToolProcessesChangesAParameterAndKeepsItInAPreset)
{
    TempDir dir;
    ToolRun r = tool({"run", gainBundlePath(), "--seconds", "0.1", "--rate", "48000", "--block", "256", "--set", "0=0.25",
                  "--out", dir / "out.wav", "--save-preset", dir / "p.qpxpreset", "--params", "--editor", "0.25"});
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_TRUE(contains(r.out, "processor: \"QPX Test Gain\"")) << r.out;
    EXPECT_TRUE(contains(r.out, "buses: 1 in, 1 out; first input 2 channels; first output 2 channels")) << r.out;
    EXPECT_TRUE(contains(r.out, "processed: 19 blocks, 4800 frames at 48000 Hz")) << r.out;
    EXPECT_TRUE(contains(r.out, "0 \"Gain\" = 0.25 (0.50 x)")) << r.out;
    EXPECT_TRUE(contains(r.out, "1 \"Mode\" = 0 (Normal)")) << r.out;
    EXPECT_TRUE(contains(r.out, "output parameter 100 = ")) << r.out;
    EXPECT_TRUE(contains(r.out, "editor: 320 x 200")) << r.out;
    EXPECT_TRUE(contains(r.out, "editor closed")) << r.out;

    // A -12 dBFS sine at half gain.
    WavAudio out;
    std::string error;
    ASSERT_TRUE(readWav(dir / "out.wav", out, error)) << error;
    ASSERT_EQ(2u, out.channels.size());
    EXPECT_EQ(4800u, out.frames());
    EXPECT_NEAR(0.5 * std::pow(10.0, -12.0 / 20.0), peakOf(out), 1e-3);

    // The preset brings the half gain back, the input file sets the rate.
    ToolRun again = tool({"run", gainBundlePath(), "--in", dir / "out.wav", "--load-preset", dir / "p.qpxpreset",
                      "--out", dir / "again.wav"});
    ASSERT_EQ(0, again.status) << again.err;
    EXPECT_TRUE(contains(again.out, "at 48000 Hz")) << again.out;
    WavAudio twice;
    ASSERT_TRUE(readWav(dir / "again.wav", twice, error)) << error;
    EXPECT_NEAR(0.25 * std::pow(10.0, -12.0 / 20.0), peakOf(twice), 1e-3);
}

// Links another user planted under the names the tool once wrote to first
// are never followed; the output and the preset are written whole.
TEST_F(GainFixture, ToolWritesNothingThroughPlantedLinks)
{
    TempDir dir;
    dir.write("victim", "precious");
    for (const char* planted : {"out.wav.part", "p.qpxpreset.part"})
        ASSERT_EQ(0, ::symlink((dir / "victim").c_str(), (dir / planted).c_str())) << planted;
    ToolRun r = tool({"run", gainBundlePath(), "--seconds", "0.1", "--out", dir / "out.wav", "--save-preset",
                      dir / "p.qpxpreset"});
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ("precious", readTextFile(dir / "victim"));
    WavAudio out;
    std::string error;
    ASSERT_TRUE(readWav(dir / "out.wav", out, error)) << error;
    EXPECT_EQ(4410u, out.frames());
    r = tool({"run", gainBundlePath(), "--seconds", "0", "--load-preset", dir / "p.qpxpreset"});
    EXPECT_EQ(0, r.status) << r.err;
}

// An hour at a million frames a second is inside the options' ranges: the
// input is made block by block, and an output no WAVE file can hold is
// refused before anything is processed or written.
TEST_F(GainFixture, ToolRefusesAnOutputTooLargeForAWaveFileAtOnce)
{
    TempDir dir;
    ToolRun r = tool({"run", gainBundlePath(), "--rate", "1000000", "--seconds", "3600", "--out", dir / "long.wav"});
    EXPECT_EQ(1, r.status) << r.err;
    EXPECT_TRUE(contains(r.err, "cannot write " + dir / "long.wav" + ": more than a WAVE file holds (4 GiB)")) << r.err;
    EXPECT_FALSE(contains(r.out, "processed")) << r.out;
    EXPECT_EQ(0, std::system(("test -z \"$(ls -A '" + dir.path() + "')\"").c_str())) << "nothing left";
}

TEST(HostToolUsage, RefusesBadArguments)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{}, 2, "usage"},
        {{"list"}, 2, "usage"},
        {{"run", "m", "--block"}, 2, "--block needs a value"},
        {{"run", "m", "--block", "0"}, 2, "--block"},
        {{"run", "m", "--set", "gain"}, 2, "--set"},
        {{"run", "m", "--set", "1=x"}, 2, "--set"},
        {{"run", "m", "--frobnicate", "1"}, 2, "unknown option"},
        {{"run", "m", "stray"}, 2, "unknown argument"},
        {{"list", "/no/such/module.bundle"}, 1, "cannot load"},
        {{"run", "/no/such/module.bundle"}, 1, "cannot load"},
    };
    for (const Case& c : cases) {
        ToolRun r = tool(c.args);
        EXPECT_EQ(c.status, r.status) << r.err;
        EXPECT_TRUE(contains(r.err, c.says)) << r.err;
    }
}

TEST_F(GainFixture, ToolRefusesAnUnknownClassAndMissingFiles)
{
    TempDir dir;
    ToolRun r = tool({"run", gainBundlePath(), "--class", "Nothing"});
    EXPECT_EQ(1, r.status);
    EXPECT_TRUE(contains(r.err, "no class Nothing")) << r.err;
    r = tool({"run", gainBundlePath(), "--in", dir / "none.wav"});
    EXPECT_EQ(1, r.status);
    EXPECT_TRUE(contains(r.err, "cannot read")) << r.err;
    r = tool({"run", gainBundlePath(), "--seconds", "0.01", "--load-preset", dir / "none.qpxpreset"});
    EXPECT_EQ(1, r.status);
}

TEST(HostToolProgram, TheStagedProgramListsTheModule)
{
    const std::string program = envOr("ZQ640_STAGE_DIR", "stage") + "/bin/qpx3host";
    const ToolRun r = shell("'" + program + "' list '" + gainBundlePath() + "' 2>&1");
    EXPECT_EQ(0, r.status) << r.out;
    EXPECT_TRUE(contains(r.out, "\"QPX Test Gain Controller\"")) << r.out;
}


// A plug-in that passes a NaN on: the read-out says so.
TEST_F(GainFixture, ToolReadsOutANaNOutputAsNaN)
{
    TempDir dir;
    WavAudio in;
    in.sampleRate = 48000;
    in.channels.assign(2, std::vector<float>(4800, 0.25f));
    in.channels[0][1000] = std::nanf("");
    std::string error;
    ASSERT_TRUE(writeWav(dir / "nan.wav", in, error)) << error;
    ToolRun r = tool({"run", gainBundlePath(), "--in", dir / "nan.wav"});
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_TRUE(contains(r.out, "output 1 peak: NaN\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "output 2 peak: -12.04 dBFS\n")) << r.out;
}


// A preset, an input, a module or an output that is not a regular file (a
// FIFO with no end at the other side, a device, a folder) is refused at once
// by the staged program, with the reason; none is waited on.
TEST(HostToolProgram, AFileThatIsNotARegularFileIsRefusedAtOnce)
{
    const std::string stage = envOr("ZQ640_STAGE_DIR", "stage");
    const std::string program = stage + "/bin/qpx3host";
    TempDir dir;
    ASSERT_EQ(0, ::mkfifo((dir / "fifo").c_str(), 0600));
    ::mkdir((dir / "folder.qpxpreset").c_str(), 0700);
    const std::string run = "run '" + gainBundlePath() + "' --seconds 0 ";
    const struct {
        std::string args;
        std::string says;
    } cases[] = {
        {run + "--load-preset '" + dir / "fifo" + "'", "cannot read " + dir / "fifo" + ": not a regular file"},
        {run + "--load-preset /dev/null", "cannot read /dev/null: not a regular file"},
        {run + "--load-preset '" + dir / "folder.qpxpreset" + "'",
         "cannot read " + dir / "folder.qpxpreset" + ": not a regular file"},
        {"run '" + gainBundlePath() + "' --in '" + dir / "fifo" + "' --out '" + dir / "out.wav" + "'",
         "cannot read " + dir / "fifo" + ": not a regular file"},
        {"run '" + dir / "fifo" + "'", "cannot load " + dir / "fifo" + ": not a regular file"},
        // What the program writes goes only to a regular file.
        {run + "--out '" + dir / "fifo" + "'", "cannot write " + dir / "fifo" + ": not a regular file"},
        {run + "--save-preset '" + dir / "fifo" + "'", "cannot write " + dir / "fifo" + ": not a regular file"},
        {"run '" + stage + "/QPX3/ZQ640-DoDevaz_s.bundle' --with '" + stage +
             "/bin/ZQ640-DeviceService.bundle' --seconds 0 --editor 0 --window --screenshot '" + dir / "fifo" + "'",
         "cannot write " + dir / "fifo" + ": not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        // timeout ends a program that waits (status 124).
        const std::string command = "QT_QPA_PLATFORM=offscreen timeout 30 '" + program + "' " + c.args + " 2>&1";
        const ToolRun r = shell(command);
        const int status = r.status;
        const std::string& out = r.out;
        ASSERT_TRUE(WIFEXITED(status)) << out;
        EXPECT_EQ(1, WEXITSTATUS(status)) << out;
        EXPECT_TRUE(contains(out, c.says)) << out;
    }
}

// A copy of the stereo strip's bundle with a FIFO in place of its
// background image, which nobody ever writes to: the editor opens without
// that image, in a window and into an image, and the program ends by itself.
TEST(HostToolProgram, AFifoInPlaceOfABundleImageHoldsNothingUp)
{
    const std::string stage = envOr("ZQ640_STAGE_DIR", "stage");
    const std::string program = stage + "/bin/qpx3host";
    TempDir dir;
    const std::string bundle = dir / "ZQ640-DoDevaz_s.bundle";
    ASSERT_EQ(0, std::system(("cp -r '" + stage + "/QPX3/ZQ640-DoDevaz_s.bundle' '" + bundle + "'").c_str()));
    const std::string image = bundle + "/Contents/Resources/fbcs_bak.png";
    ASSERT_EQ(0, ::unlink(image.c_str()));
    ASSERT_EQ(0, ::mkfifo(image.c_str(), 0600));
    for (const char* how : {"--editor 2 --window", "--editor 2"}) {
        SCOPED_TRACE(how);
        // timeout ends a program that waits (status 124).
        const std::string command = "QT_QPA_PLATFORM=offscreen timeout 60 '" + program + "' run '" + bundle +
                                    "' --with '" + stage + "/bin/ZQ640-DeviceService.bundle' --seconds 0 " + how +
                                    " 2>&1";
        const ToolRun r = shell(command);
        const int status = r.status;
        const std::string& out = r.out;
        ASSERT_TRUE(WIFEXITED(status)) << out;
        EXPECT_EQ(0, WEXITSTATUS(status)) << out;
        EXPECT_TRUE(contains(out, "editor: 560 x 315\n")) << out;
        struct stat st {};
        EXPECT_TRUE(::lstat(image.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    }
}

// SIGTERM or SIGINT while the staged program runs (writing a long output,
// or with its editor's window open) ends it as the signal does, leaving no
// temporary file of the output behind and no output.
TEST(HostToolProgram, ASignalMidRunEndsItAndLeavesNoTemporary)
{
    const std::string stage = envOr("ZQ640_STAGE_DIR", "stage");
    const std::string program = stage + "/bin/qpx3host";
    struct Case {
        const char* what;
        std::vector<std::string> args;  // after the output's folder
        const char* heldWhen;           // a line of the output, else a temporary file in the folder
        int signal;
    };
    const std::string strip = stage + "/QPX3/ZQ640-DoDevaz_s.bundle";
    const std::string service = stage + "/bin/ZQ640-DeviceService.bundle";
    const Case cases[] = {
        {"writing, SIGTERM", {"run", gainBundlePath(), "--seconds", "3600", "--out", "OUT/out.wav"}, "", SIGTERM},
        {"writing, SIGINT", {"run", gainBundlePath(), "--seconds", "3600", "--out", "OUT/out.wav"}, "", SIGINT},
        {"its window open, SIGTERM",
         {"run", strip, "--with", service, "--seconds", "0", "--editor", "600", "--window", "--screenshot",
          "OUT/shot.png"},
         "editor: ",
         SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string folder = dir / "out";
        ASSERT_EQ(0, ::mkdir(folder.c_str(), 0700));
        const std::string log = dir / "log.txt";
        std::vector<std::string> args = {program};
        for (std::string a : c.args) {
            if (a.rfind("OUT/", 0) == 0)
                a = folder + a.substr(3);
            args.push_back(a);
        }
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(&a[0]);
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        const auto logText = [&] {
            std::ifstream in(log);
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        };
        const auto folderEntries = [&] {
            std::vector<std::string> names;
            if (DIR* d = ::opendir(folder.c_str())) {
                while (dirent* e = ::readdir(d))
                    if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                        names.push_back(e->d_name);
                ::closedir(d);
            }
            return names;
        };
        // Held: the line said, or the output's temporary there.
        const auto ended = [&](int ms) {
            for (int waited = 0;; waited += 20) {
                siginfo_t info = {};
                if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
                    return true;
                if (waited >= ms)
                    return false;
                ::usleep(20000);
            }
        };
        bool held = false;
        for (int waited = 0; waited < 60000 && !held && !ended(0); waited += 20) {
            held = *c.heldWhen ? contains(logText(), c.heldWhen) : !folderEntries().empty();
            if (!held)
                ::usleep(20000);
        }
        if (held)
            ::kill(pid, c.signal);
        const bool gone = ended(60000);
        if (!gone)
            ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
        ASSERT_TRUE(held) << logText();
        ASSERT_TRUE(gone) << "still running\n" << logText();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status << "\n" << logText();
        EXPECT_EQ(std::vector<std::string>(), folderEntries()) << "left in the output's folder";
    }
}
