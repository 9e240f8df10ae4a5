// WAVE files: formats read, every sample kept, the file shown only when
// complete and never past what a WAVE file's 32-bit sizes hold; peaks read
// out with their NaNs.
#include "TestDirs.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include <dirent.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace audiofile;

namespace {

uint32_t le32(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(bytes[at + size_t(i)]);
    return v;
}

// The descriptor open on a file whose name holds `part`, or -1.
int descriptorOf(const std::string& part)
{
    DIR* d = ::opendir("/proc/self/fd");
    int found = -1;
    for (dirent* e; d && found < 0 && (e = ::readdir(d));) {
        char target[4096];
        const std::string link = std::string("/proc/self/fd/") + e->d_name;
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, size_t(n)).find(part) != std::string::npos)
            found = std::atoi(e->d_name);
    }
    if (d)
        ::closedir(d);
    return found;
}

#if defined(__x86_64__)
constexpr uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
constexpr uint32_t kArch = 0;
#endif

// From now on every write and pwrite to fd returns 0: it takes none of its
// bytes and names no error.
bool writesTakeNothing(int fd)
{
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_write, 1, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_pwrite64, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, uint32_t(fd), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog prog{static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &prog) == 0;
}

} // namespace

TEST(WavFileTest, FloatRoundTripAndIntegerFormats)
{
    TempDir dir;
    WavAudio audio;
    audio.sampleRate = 48000;
    audio.channels = {{0.f, 0.5f, -1.f}, {0.25f, -0.25f, 1.f}};
    std::string error;
    ASSERT_TRUE(writeWav(dir / "x.wav", audio, error)) << error;
    WavAudio back;
    ASSERT_TRUE(readWav(dir / "x.wav", back, error)) << error;
    EXPECT_EQ(48000, back.sampleRate);
    EXPECT_EQ(audio.channels, back.channels);

    // 16-bit mono and 24-bit mono, written out byte by byte.
    auto header = [](uint16_t bits, uint32_t dataBytes) {
        std::string h = "RIFF";
        auto put = [&h](uint32_t v, int n) {
            for (int i = 0; i < n; ++i)
                h.push_back(char((v >> (8 * i)) & 0xFF));
        };
        put(36 + dataBytes, 4);
        h += "WAVEfmt ";
        put(16, 4);
        put(1, 2);
        put(1, 2);
        put(44100, 4);
        put(44100 * bits / 8, 4);
        put(bits / 8, 2);
        put(bits, 2);
        h += "data";
        put(dataBytes, 4);
        return h;
    };
    dir.write("16.wav", header(16, 4) + std::string("\x00\x40\x00\x80", 4));
    ASSERT_TRUE(readWav(dir / "16.wav", back, error)) << error;
    ASSERT_EQ(1u, back.channels.size());
    EXPECT_EQ((std::vector<float>{0.5f, -1.f}), back.channels[0]);
    dir.write("24.wav", header(24, 6) + std::string("\x00\x00\xC0\xFF\xFF\x7F", 6));
    ASSERT_TRUE(readWav(dir / "24.wav", back, error)) << error;
    EXPECT_EQ(-0.5f, back.channels[0][0]);
    EXPECT_NEAR(1.f, back.channels[0][1], 1e-6);

    dir.write("junk.wav", "RIFF....WAVEjunk");
    EXPECT_FALSE(readWav(dir / "junk.wav", back, error));
    EXPECT_FALSE(readWav(dir / "none.wav", back, error));
    dir.write("8.wav", header(8, 2) + std::string("\x10\x20", 2));
    EXPECT_FALSE(readWav(dir / "8.wav", back, error));
    EXPECT_NE(std::string::npos, error.find("sample format")) << error;
    EXPECT_FALSE(writeWav(dir / "none/x.wav", audio, error));
    EXPECT_NE(std::string::npos, error.find("none/x.wav")) << error;
}

// Longer than the reader's and writer's slices, odd length, every value kept.
TEST(WavFileLong, StereoRoundTripKeepsEverySampleAndNaN)
{
    TempDir dir;
    WavAudio audio;
    audio.sampleRate = 96000;
    audio.channels.assign(2, std::vector<float>(200003));
    for (size_t i = 0; i < audio.frames(); ++i) {
        audio.channels[0][i] = float(i % 1000) / 1000.0f - 0.5f;
        audio.channels[1][i] = -float(i % 777) / 777.0f;
    }
    audio.channels[1][131072] = std::nanf("");
    audio.channels[0][5] = 7.5f; // floats beyond full scale are not clipped
    std::string error;
    ASSERT_TRUE(writeWav(dir / "long.wav", audio, error)) << error;
    WavAudio back;
    ASSERT_TRUE(readWav(dir / "long.wav", back, error)) << error;
    EXPECT_EQ(96000, back.sampleRate);
    ASSERT_EQ(audio.frames(), back.frames());
    EXPECT_TRUE(std::isnan(back.channels[1][131072]));
    back.channels[1][131072] = audio.channels[1][131072] = 0;
    EXPECT_EQ(audio.channels, back.channels);
}

// The slice-by-slice writer: the file appears only when finished; one left
// unfinished (a failed run) leaves nothing, not even its partial file.
TEST(WavFileLong, StreamedWriterShowsTheFileOnlyWhenFinished)
{
    TempDir dir;
    auto exists = [](const std::string& path) { return ::access(path.c_str(), F_OK) == 0; };
    const std::vector<float> frames = {0.5f, -0.5f, 0.25f, -0.25f, 2.0f, -2.0f};
    std::string error;
    {
        WavWriter abandoned;
        ASSERT_TRUE(abandoned.open(dir / "abandoned.wav", 48000, 2, error)) << error;
        ASSERT_TRUE(abandoned.write(frames.data(), 3, error)) << error;
    }
    EXPECT_TRUE(folderEntries(dir.path()).empty());

    WavWriter out;
    ASSERT_TRUE(out.open(dir / "streamed.wav", 48000, 2, error)) << error;
    for (int slice = 0; slice < 2; ++slice)
        ASSERT_TRUE(out.write(frames.data(), 3, error)) << error;
    EXPECT_FALSE(exists(dir / "streamed.wav"));
    ASSERT_TRUE(out.finish(error)) << error;
    WavReader in;
    ASSERT_TRUE(in.open(dir / "streamed.wav", error)) << error;
    EXPECT_EQ(2, in.channels());
    EXPECT_EQ(6, in.frames());
    std::vector<float> back(12);
    EXPECT_EQ(4, in.read(back.data(), 4));
    EXPECT_EQ(2, in.read(back.data() + 8, 4));
    std::vector<float> after(8);
    EXPECT_EQ(0, in.read(after.data(), 4));
    EXPECT_EQ(std::vector<float>({0.5f, -0.5f, 0.25f, -0.25f, 2.0f, -2.0f, 0.5f, -0.5f, 0.25f, -0.25f, 2.0f, -2.0f}),
              back);
}

// The library takes a write that wrote nothing for a done one: when the
// final sizes go into the header so, the file must not appear with the sizes
// of its opening (a reader would find no samples in it).
TEST(WavFileLong, AHeaderWrittenAsNothingLeavesNoFile)
{
    if (kArch == 0)
        GTEST_SKIP() << "no system-call filter for this machine";
    TempDir dir;
    const std::vector<float> frames(2 * 64, 0.25f);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string error;
        WavWriter out;
        if (!out.open(dir / "out.wav", 48000, 2, error) || !out.write(frames.data(), 64, error))
            ::_exit(3);
        const int fd = descriptorOf(".part");
        if (fd < 0 || !writesTakeNothing(fd))
            ::_exit(4);
        const bool finished = out.finish(error);
        // The check's own reason, not what a later step on the abandoned
        // file would say ("Bad file descriptor").
        const bool said = error == "cannot write " + dir / "out.wav" + ": the header's sizes were not written";
        if (!finished && !said)
            std::fprintf(stderr, "said: %s\n", error.c_str());
        ::_exit(finished ? 1 : said ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(0, WEXITSTATUS(status)) << "1: finished with the opening's sizes, 2: failed without its reason, 3 and "
                                         "4: the test's own steps";
    EXPECT_TRUE(folderEntries(dir.path()).empty());
}

TEST(PeakLevelText, NonFiniteSamplesAreShownAsSuch)
{
    const float nan = std::nanf(""), inf = INFINITY;
    const struct {
        std::vector<float> samples;
        const char* text;
    } cases[] = {
        {{}, "-inf dBFS"},
        {{0.0f, -0.0f}, "-inf dBFS"},
        {{0.25f, -0.5f}, "-6.02 dBFS"},
        {{nan, nan, nan}, "NaN"},
        {{0.5f, nan, 0.1f}, "NaN"},  // a maximum that drops the NaN would say -6.02
        {{nan, 0.5f}, "NaN"},
        {{0.5f, -inf}, "+inf dBFS"},
        {{inf, nan}, "NaN"},
    };
    for (const auto& c : cases) {
        PeakLevel level;
        for (float v : c.samples)
            level.add(v);
        EXPECT_EQ(c.text, level.text()) << c.samples.size() << " samples";
        PeakLevel block;
        block.add(c.samples.data(), long(c.samples.size()));
        EXPECT_EQ(c.text, block.text()) << c.samples.size() << " samples at once";
    }
}

// The limit counts the header: data that fits under it with the header
// beyond is refused (a RIFF size that wraps would claim a tiny file), and
// nothing is left; up to the limit the file is written and its sizes add up.
TEST(WavFileLimit, TheHeaderCountsAgainstTheLimit)
{
    TempDir dir;
    std::string error;
    WavWriter probe;
    ASSERT_TRUE(probe.open(dir / "probe.wav", 48000, 2, error)) << error;
    ASSERT_TRUE(probe.finish(error)) << error;
    const uint64_t header = uint64_t(readTextFile(dir / "probe.wav").size());
    ASSERT_GT(header, 44u);

    const uint64_t limit = header + 800;  // 100 stereo frames
    const std::vector<float> frames(2 * 101, 0.25f);
    const struct {
        const char* why;
        long first, second;
        bool written;
    } cases[] = {
        {"exactly the limit", 60, 40, true},
        {"one frame beyond, header included", 60, 41, false},
        {"data alone under the limit, with the header beyond it", 101, 0, false},
    };
    for (const auto& c : cases) {
        const std::string path = dir / "out.wav";
        std::remove(path.c_str());
        WavWriter out(limit);
        ASSERT_TRUE(out.open(path, 48000, 2, error)) << c.why << ": " << error;
        EXPECT_EQ(c.first + c.second <= 100, out.fits(uint64_t(c.first + c.second))) << c.why;
        const bool written = out.write(frames.data(), c.first, error) && out.write(frames.data(), c.second, error) &&
                             out.finish(error);
        EXPECT_EQ(c.written, written) << c.why << ": " << error;
        if (!c.written) {
            EXPECT_NE(std::string::npos, error.find("more than a WAVE file holds")) << error;
            EXPECT_EQ((std::set<std::string>{"probe.wav"}), folderEntries(dir.path())) << c.why;
            continue;
        }
        const std::string bytes = readTextFile(path);
        EXPECT_EQ(limit, bytes.size());
        EXPECT_EQ(bytes.size() - 8, le32(bytes, 4)) << "RIFF size";
        WavReader in;
        ASSERT_TRUE(in.open(path, error)) << error;
        EXPECT_EQ(100, in.frames());
    }
}
