// 60 s of 48 kHz stereo through one channel strip with a parameter change
// every 256-frame block (allocations inside the processing are counted
// through a replaced operator new); silence after a burst against noise;
// and, side by side in one run, the strip against sox running a comparable
// chain (compand and three equalizer bands) on the same file, in process
// and as whole processes (dodevaz-wav against sox).
#include "ZQ_DoDevaz/Channel_Strip.h"
#include "ZQ_DoDevaz/YChannel_StripEffect.h"

#include "WavFile.h"
#include "framework/dsp/bench/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr double kRate = 48000;
// 2,880,000 frames, exactly 11,250 blocks of 256, so the block loops leave no remainder
// unprocessed.
constexpr long kFrames = long(kRate * 60);
constexpr long kBlock = 256;

// Built once, on the first call, and shared by the benchmarks. The fixed noise seed gives the same
// signal in every run, so callers must not modify it.
audiofile::WavAudio& programme()
{
    static audiofile::WavAudio audio = [] {
        audiofile::WavAudio a;
        a.sampleRate = kRate;
        a.channels.assign(2, std::vector<float>(size_t(kFrames)));
        uint32_t noise = 12345;
        for (long i = 0; i < kFrames; ++i) {
            noise = noise * 1664525u + 1013904223u;
            const double t = double(i) / kRate;
            // Swings between 0.05 and 0.95 once every two seconds, so the compressor sees a
            // changing level. The tones peak below 0.95 * 0.6 = 0.57 and the noise adds at most
            // 0.025, which keeps the signal under full scale.
            const double env = 0.5 + 0.45 * std::sin(2 * M_PI * 0.5 * t);
            const double x = env * (0.4 * std::sin(2 * M_PI * 220 * t) + 0.2 * std::sin(2 * M_PI * 3100 * t)) +
                             0.05 * (double(noise >> 8) / double(1 << 24) - 0.5);
            a.channels[0][size_t(i)] = float(x);
            a.channels[1][size_t(i)] = float(0.8 * x);
        }
        return a;
    }();
    return audio;
}

// A writable array, because mkdtemp replaces the X characters in place. The exit handler reads the
// resulting name from here.
char gFolder[] = "/tmp/dodevaz-bench-XXXXXX";

// Writes the programme to a temporary folder on the first call and returns the same path
// afterwards. A failed write is only reported; the path is returned all the same.
std::string programmeFile()
{
    static const std::string path = [] {
        const std::string dir = ::mkdtemp(gFolder);
        const std::string file = dir + "/programme.wav";
        std::string error;
        if (!audiofile::writeWav(file, programme(), error))
            std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(), error.c_str());
        // atexit takes a plain function, so the lambda can capture nothing and rebuilds the paths
        // from gFolder. The files go first because rmdir removes only an empty folder.
        std::atexit([] {
            const std::string dir = gFolder;
            ::unlink((dir + "/programme.wav").c_str());
            ::unlink((dir + "/sox-out.wav").c_str());
            ::rmdir(gFolder);
        });
        return file;
    }();
    return path;
}

void StripSixtySeconds(benchmark::State& state)
{
    YChannel_StripEffect* effect = CreateChannelStripEffect(nullptr);
    effect->SetSampleRate(kRate);
    Channel_Strip* core = static_cast<Channel_Strip*>(effect->GetPluginCore());
    core->setParameter(kDD_Ratio, 60);
    core->setParameter(kDD_Knee, 0);
    std::vector<float> left(static_cast<size_t>(kBlock)), right(static_cast<size_t>(kBlock));
    const audiofile::WavAudio& in = programme();
    long allocations = 0;
    for (auto _ : state) {
        // Reset for each iteration, so the counter reports the last iteration only, not the sum.
        allocations = 0;
        for (long pos = 0; pos + kBlock <= kFrames; pos += kBlock) {
            // The control side: one change per block, a new design each time.
            core->setParameter(kDD_MidGain, float(150 + (pos / kBlock) % 60));
            // Processing is in place, with io as both input and output, so the blocks are copied
            // afresh and the shared programme stays untouched.
            std::copy_n(in.channels[0].data() + pos, kBlock, left.data());
            std::copy_n(in.channels[1].data() + pos, kBlock, right.data());
            float* io[2] = {left.data(), right.data()};
            // Read after the parameter change and the copies, so that only allocations made inside
            // DoProcess are counted.
            const long before = gNewCalls.load();
            core->DoProcess(io, io, kBlock);
            allocations += gNewCalls.load() - before;
            benchmark::DoNotOptimize(left.data());
        }
    }
    state.counters["allocations_in_processing"] = double(allocations);
    state.counters["audio_seconds"] = double(kFrames) / kRate;
    // kIsRate divides the total by the measured time: three iterations, 180 s of audio, handled in
    // 1.5 s would show 120.
    state.counters["x_realtime"] =
        benchmark::Counter(double(kFrames) / kRate * double(state.iterations()), benchmark::Counter::kIsRate);
    effect->DoDispose();
    delete effect;
}
BENCHMARK(StripSixtySeconds)->Unit(benchmark::kMillisecond)->Iterations(3);

// Silence after a burst against continuous noise, 30 s each, with every
// section working: the decaying filters must not make silence dearer.
void SilenceAfterBurstAgainstNoise(benchmark::State& state)
{
    constexpr long kSeconds = 30;
    const long frames = long(kRate) * kSeconds;
    // Returns the seconds spent in DoProcess alone. Each call makes its own effect, so no filter
    // or envelope state passes from the noise run to the silence run.
    auto timeStrip = [&](bool silence) {
        YChannel_StripEffect* effect = CreateChannelStripEffect(nullptr);
        effect->SetSampleRate(kRate);
        Channel_Strip* core = static_cast<Channel_Strip*>(effect->GetPluginCore());
        const float settings[][2] = {{kDD_Drive, 120}, {kDD_Ratio, 60},     {kDD_Knee, 0},
                                     {kDD_MakeupRatio, 200}, {kDD_SideChainGain, 240}, {kDD_LowGain, 240},
                                     {kDD_MidGain, 100},   {kDD_HighGain, 260}};
        // Index and value share one float array; the small indexes are exact as floats and are
        // cast back here.
        for (const auto& s : settings)
            core->setParameter(long(s[0]), s[1]);
        std::vector<float> left(static_cast<size_t>(kBlock)), right(static_cast<size_t>(kBlock));
        uint32_t noise = 99;
        auto fill = [&](bool quiet) {
            for (long i = 0; i < kBlock; ++i) {
                // The generator advances in quiet blocks too, so fill does the same noise step in
                // both modes. Read as signed and divided by 2^31, the noise lies within -0.5 to
                // 0.5.
                noise = noise * 1664525u + 1013904223u;
                left[size_t(i)] = quiet ? 0.0f : 0.5f * float(int32_t(noise)) / 2147483648.0f;
                right[size_t(i)] = quiet ? 0.0f : -left[size_t(i)];
            }
        };
        float* io[2] = {left.data(), right.data()};
        // Half a second of noise first: the burst.
        for (long pos = 0; pos < long(kRate) / 2; pos += kBlock) {
            // The burst is 94 blocks, 24,064 frames, since half a second is not a multiple of 256.
            // It is left out of the timing.
            fill(false);
            core->DoProcess(io, io, kBlock);
        }
        double seconds = 0;
        for (long pos = 0; pos + kBlock <= frames; pos += kBlock) {
            fill(silence);
            // The clock starts after the buffers are filled, so generating the noise does not
            // count against the noise run.
            const auto start = std::chrono::steady_clock::now();
            core->DoProcess(io, io, kBlock);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            benchmark::DoNotOptimize(left.data());
        }
        effect->DoDispose();
        delete effect;
        return seconds;
    };
    double noiseSeconds = 0, silenceSeconds = 0;
    for (auto _ : state) {
        noiseSeconds += timeStrip(false);
        silenceSeconds += timeStrip(true);
    }
    state.counters["noise_ms"] = 1000 * noiseSeconds / double(state.iterations());
    state.counters["silence_ms"] = 1000 * silenceSeconds / double(state.iterations());
    // Close to 1 when silence costs as much as noise; well above 1 when decaying filter states
    // slow the processing down.
    state.counters["silence_over_noise"] = silenceSeconds / noiseSeconds;
}
BENCHMARK(SilenceAfterBurstAgainstNoise)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- against sox -------------------------------------------------------------

// sox: compressor with a soft knee at -20 dB, 4:1, and three bands.
const char* const kSoxChain[] = {"compand", "0.0125,0.1", "6:-70,-70,-20,-20,0,-15", "0", "-90", "0.0125",
                                 "equalizer", "100", "0.7q", "0", "equalizer", "2000", "1.59q", "0",
                                 "equalizer", "10000", "0.7q", "0"};

// CPU seconds (user and system) of a child running argv; negative when it
// did not run or failed.
double childSeconds(std::vector<std::string> args)
{
    // The pointers refer to the strings in args, which is taken by value and lives until the
    // function returns. execvp needs the closing null.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only the child gets here. It leaves with _exit when execvp fails, because a normal exit
        // would run the inherited atexit handler and delete the parent's programme file.
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, 1);
        ::dup2(quiet, 2);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    // The pid test comes first: wait4 with -1 would wait for any child. A child ended by a signal
    // or with a nonzero status also yields -1.
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + 1e-6 * double(t.tv_usec); };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::vector<std::string> soxArgs(const std::string& in, const std::string& out, bool chain)
{
    // Without the chain sox only reads the input and writes it out again; that run is the baseline
    // StripAgainstSox subtracts. Effects have to follow the output name.
    std::vector<std::string> args = {"sox", "-q", in, out};
    if (chain)
        args.insert(args.end(), std::begin(kSoxChain), std::end(kSoxChain));
    return args;
}

// CPU time of the calling thread, not wall time, so that it compares with the CPU seconds
// childSeconds reports.
double threadSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// The strip in process against sox's chain, in one run. sox's chain alone
// is its whole run less a run that only copies the file; the fastest of
// the iterations counts for each (the least disturbed by other load).
void StripAgainstSox(benchmark::State& state)
{
    const std::string in = programmeFile();
    // Placed beside the programme under the name the exit handler deletes.
    const std::string out = in.substr(0, in.rfind('/')) + "/sox-out.wav";
    YChannel_StripEffect* effect = CreateChannelStripEffect(nullptr);
    effect->SetSampleRate(kRate);
    Channel_Strip* core = static_cast<Channel_Strip*>(effect->GetPluginCore());
    core->setParameter(kDD_Ratio, 60);
    core->setParameter(kDD_Knee, 0);
    core->setParameter(kDD_Drive, 100);
    std::vector<float> left(static_cast<size_t>(kBlock)), right(static_cast<size_t>(kBlock));
    const audiofile::WavAudio& audio = programme();
    double strip = 1e9, soxWhole = 1e9, soxCopy = 1e9;
    for (auto _ : state) {
        // The span includes copying each block into the work buffers, but no file access.
        const double start = threadSeconds();
        for (long pos = 0; pos + kBlock <= kFrames; pos += kBlock) {
            std::copy_n(audio.channels[0].data() + pos, kBlock, left.data());
            std::copy_n(audio.channels[1].data() + pos, kBlock, right.data());
            float* io[2] = {left.data(), right.data()};
            core->DoProcess(io, io, kBlock);
            benchmark::DoNotOptimize(left.data());
        }
        strip = std::min(strip, threadSeconds() - start);
        const double whole = childSeconds(soxArgs(in, out, true));
        const double copy = childSeconds(soxArgs(in, out, false));
        if (whole < 0 || copy < 0) {
            // SkipWithError does not leave a range-for loop by itself, hence the break.
            state.SkipWithError("sox did not run (Debian package sox)");
            break;
        }
        soxWhole = std::min(soxWhole, whole);
        soxCopy = std::min(soxCopy, copy);
    }
    // With 0.9 s for the whole run and 0.3 s for the copy, the chain counts as 0.6 s. The floor
    // keeps the result positive if timing noise makes the copy the slower one.
    const double soxChain = std::max(1e-6, soxWhole - soxCopy);
    state.counters["strip_ms"] = 1000 * strip;
    state.counters["sox_chain_ms"] = 1000 * soxChain;
    state.counters["sox_whole_ms"] = 1000 * soxWhole;
    // Above 1 means that sox's chain took more CPU time than the strip.
    state.counters["sox_chain_over_strip"] = soxChain / strip;
    state.counters["sox_whole_over_strip"] = soxWhole / strip;
    effect->DoDispose();
    delete effect;
}
BENCHMARK(StripAgainstSox)->Unit(benchmark::kMillisecond)->Iterations(5);

// dodevaz-wav against sox with the same chain, each a whole process on the
// same file: CPU seconds of the child, the fastest of the iterations.
void ToolAgainstSox(benchmark::State& state)
{
    const std::string in = programmeFile();
    const std::string dir = in.substr(0, in.rfind('/'));
    char self[4096] = {};
    // readlink adds no terminator, so the string is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string tool = length > 0 ? std::string(self, size_t(length)) : std::string();
    // Replaces the program's own name with a relative path: /x/build/bench leads to
    // /x/build/../stage/bin/dodevaz-wav, so the tool has to be staged there before this runs.
    tool = tool.substr(0, tool.rfind('/')) + "/../stage/bin/dodevaz-wav";
    double ours = 1e9, theirs = 1e9;
    for (auto _ : state) {
        // Both commands read the same file and include start-up and file access, so unlike
        // StripAgainstSox nothing is subtracted.
        const double a = childSeconds({tool, in, dir + "/dodevaz-out.wav"});
        const double b = childSeconds(soxArgs(in, dir + "/sox-out.wav", true));
        if (a < 0 || b < 0) {
            state.SkipWithError("dodevaz-wav or sox did not run");
            break;
        }
        ours = std::min(ours, a);
        theirs = std::min(theirs, b);
    }
    ::unlink((dir + "/dodevaz-out.wav").c_str());
    state.counters["dodevaz_wav_ms"] = 1000 * ours;
    state.counters["sox_ms"] = 1000 * theirs;
    state.counters["sox_over_dodevaz_wav"] = theirs / ours;
}
// The results are in the counters; the CPU time the framework prints does not include the child
// processes.
BENCHMARK(ToolAgainstSox)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
