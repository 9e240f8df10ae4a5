// Writes the impulse response of the reverb as a stereo 32-bit float WAV
// file per type, peak-normalised to -1 dBFS, so a person can listen to what
// the editor shows.
//
//   aurel_ir_wav [--type hall|room|plate] [--program N] [--rate HZ]
//                [--seconds S] [NAME=VALUE ...] FOLDER
//   aurel_ir_wav --help
//
// Each type starts from its build's first program ("Large Hall", "Warm
// Room", "Plate1") or the one named; NAME=VALUE takes the values as the
// editor shows them (time in s, initial-delay in ms, filters in Hz, mix in
// %); a value between two steps takes the nearest, one outside the range is
// refused.
#include "AurelParams.h"
#include "CSReverb.h"
#include "ReverbConv.h"

#include "SafeFile.h"
#include "ShownValue.h"
#include "WavFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Ties the name typed on the command line to its parameter index and to the unit shownText adds
// where the text has none.
struct Name {
    const char* name;
    long index;
    const char* unit;
};

// The order here is the order of the rows in the help and of the values in the closing line.
// Indices 0 (time) and 3 (Room Size) are treated specially further down, because the time shown
// depends on the size.
const Name kNames[] = {
    {"time", 0, "s"},         {"initial-delay", 1, "ms"}, {"decay", 2, ""},     {"room-size", 3, ""},
    {"diffusion", 4, ""},     {"hpf", 5, "Hz"},           {"lpf", 6, "Hz"},     {"high-ratio", 7, ""},
    {"low-ratio", 8, ""},     {"low-freq", 9, "Hz"},      {"mix", 10, "%"},
};

// Indexed by type number, like kFiles; a position here is what --type turns its word into.
const char* const kTypeNames[3] = {"hall", "room", "plate"};
const char* const kFiles[3] = {"aurel_hall.wav", "aurel_room.wav", "aurel_plate.wav"};

const char* const kSynopsis =
    "usage: aurel_ir_wav [options] [NAME=VALUE ...] FOLDER\n"
    "       aurel_ir_wav --help\n";

const char* const kHelp =
    "Writes FOLDER/aurel_<type>.wav: the reverb's impulse response, stereo 32-bit float,\n"
    "peak-normalised to -1 dBFS.\n"
    "  FOLDER                  the folder the files are written to\n"
    "options:\n"
    "  --type hall|room|plate  one type (default: all three)\n"
    "  --program N             start from program N, 0..5 (default: the type's first program)\n"
    "  --rate HZ               sample rate, 8000..192000 (default 48000)\n"
    "  --seconds S             length, above 0 up to 120 (default 6)\n"
    "  -h, --help              print this help and the names, and exit\n"
    "NAME=VALUE as the editor shows it; between two steps the nearest is taken, outside the\n"
    "range a value is refused. The time is the one shown for the Room Size in effect.\n";

// A shown number with its unit dropped: "2.53s", "80Hz", "1.2k", " 50%".
bool parseShown(const std::string& text, double& value)
{
    // The unit is only checked against this list and then dropped. A "k" is not in the list, so
    // parseShownNumber has to take it as part of the number for "1.2k" to pass.
    std::string unit;
    return audiofile::parseShownNumber(text, value, unit) &&
           (unit.empty() || unit == "s" || unit == "ms" || unit == "Hz" || unit == "%");
}

// The number the editor shows for a plain value.
double shown(int type, long index, long n, long roomSize)
{
    // The time is taken as a number straight from the conversion, since it depends on type and
    // Room Size, which the parameter's own text function is not given.
    if (index == 0)
        return GetActualReverbTime(int16_t(type), int16_t(roomSize), int16_t(n));
    // Every other parameter is formatted and read back, so values are compared as they are
    // displayed, rounding included.
    char text[256] = {0};
    QPX_Param[index].convProcTable->textProc(float(n), text);
    double v = 0;
    parseShown(text, v);
    return v;
}

std::string shownText(int type, long index, long n, long roomSize)
{
    char text[256] = {0};
    if (index == 0)
        Float2RevTimeStr(GetActualReverbTime(int16_t(type), int16_t(roomSize), int16_t(n)), text);
    else
        QPX_Param[index].convProcTable->textProc(float(n), text);
    std::string t = audiofile::trimmed(text);
    // The unit is added only where the text lacks it: "80" becomes "80Hz" and "80Hz" stays as it
    // is. Text with a "k", such as "1.2k", is left alone as well.
    for (const Name& name : kNames)
        if (name.index == index && name.unit[0] && t.find(name.unit) == std::string::npos &&
            t.find('k') == std::string::npos)
            t += name.unit;
    return t;
}

// A value as typed, not yet turned into a step; the original argument is kept for the error
// message.
struct Setting {
    long index;
    double value;
    std::string text;
};

// Plain value for a shown value; false with the reason.
bool plainValue(int type, long index, double v, long roomSize, long& plain, std::string& why)
{
    // The parameter's own limits bound the search, and both ends are tried as whole steps.
    const long lo = long(QPX_Param[index].yLibMin), hi = long(QPX_Param[index].yLibMax);
    const auto shownAt = [&](long n) { return shown(type, index, n, roomSize); };
    if (audiofile::nearestStep(shownAt, lo, hi, v, plain))
        return true;
    // The range is worded from the two end steps in the same type and Room Size, so for the time
    // the limits quoted can differ between types. For mix=150 it reads "out of range 0% .. 100%".
    why = "out of range " + shownText(type, index, lo, roomSize) + " .. " + shownText(type, index, hi, roomSize);
    return false;
}

// The whole text must be a number: an empty text fails because strtod does not advance, "6x"
// because something is left over. The last test refuses "inf" and "nan", which strtod accepts.
bool parseNumber(const char* text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == 0 && std::isfinite(value);
}

// Returns the exit status so that main can report and leave in one statement.
int usage(const std::string& complaint)
{
    std::fprintf(stderr, "aurel_ir_wav: %s\n%sTry 'aurel_ir_wav --help' for more.\n", complaint.c_str(), kSynopsis);
    return 2;
}

void printNames()
{
    // ToolTest.cpp finds this table by its padded heading and reads the first two columns of each
    // row, so the column order and the spacing after NAME matter.
    std::printf("%-14s %-10s %-10s %-10s %s\n", "NAME", "hall", "room", "plate", "range (room size as shown)");
    for (const Name& n : kNames) {
        std::string start[3];
        for (int type = 0; type < 3; ++type) {
            // Each type's start comes from its own first program, and the time is shown for that
            // program's Room Size.
            const QRP_BankDefine& program = ProgramDefault[AurelBuildOf(type).firstProgram];
            start[type] = shownText(type, n.index, long(program.values[n.index]), long(program.values[3]));
        }
        const long lo = long(QPX_Param[n.index].yLibMin), hi = long(QPX_Param[n.index].yLibMax);
        // The range column is worked out for type 0 at Room Size 30. For the time, the range that
        // applies to a rendering follows its own type and size, so it can differ from this one.
        std::printf("%-14s %-10s %-10s %-10s %s .. %s\n", n.name, start[0].c_str(), start[1].c_str(), start[2].c_str(),
                    shownText(0, n.index, lo, 30).c_str(), shownText(0, n.index, hi, 30).c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Minus one means not given, here and for the program: all types, each from its first program.
    int onlyType = -1;
    long programArg = -1;
    uint32_t fs = 48000;
    double seconds = 6.0;
    std::string folder;
    std::vector<Setting> settings;
    // Help is looked for before anything else is parsed, so it wins wherever it stands, even after
    // a bad option.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("%s%s\nNAME (values the types start from)\n", kSynopsis, kHelp);
            printNames();
            return 0;
        }
    }
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Whatever begins with a dash is an option; a folder with such a name has to be written as
        // "./-name".
        if (a.rfind("-", 0) == 0) {
            // Checked before the value is fetched, so an unknown option at the end of the line is
            // reported as unknown and not as lacking a value.
            if (a != "--type" && a != "--program" && a != "--rate" && a != "--seconds")
                return usage("unknown option " + a);
            if (i + 1 >= argc)
                return usage(a + " needs a value");
            // The next argument is taken whatever it looks like. In "--seconds FOLDER" the folder
            // becomes the value and is refused as a number.
            const std::string v = argv[++i];
            double number = 0;
            if (a == "--type") {
                for (int t = 0; t < 3; ++t)
                    if (v == kTypeNames[t])
                        onlyType = t;
                if (onlyType < 0)
                    return usage("--type: hall, room or plate, not " + v);
            } else if (a == "--program") {
                // Comparing with floor refuses fractions such as 2.5. The limits are checked
                // before the conversion below, which keeps the program a valid index into
                // ProgramDefault.
                if (!parseNumber(v.c_str(), number) || number != std::floor(number) || number < 0 ||
                    number >= kAurel_NumPrograms)
                    return usage("--program: 0..5, not " + v);
                programArg = long(number);
            } else if (a == "--rate") {
                if (!parseNumber(v.c_str(), number) || number != std::floor(number) || number < 8000 || number > 192000)
                    return usage("--rate: 8000..192000 Hz, not " + v);
                fs = uint32_t(number);
            } else if (a == "--seconds") {
                // Zero is refused and 120 is allowed.
                if (!parseNumber(v.c_str(), number) || !(number > 0 && number <= 120))
                    return usage("--seconds: above 0 up to 120, not " + v);
                seconds = number;
            } else {
                return usage("unknown option " + a);
            }
            continue;
        }
        // An argument without "=" is the folder, so a folder path that contains one is read as a
        // setting. The first "=" separates name and value.
        const size_t eq = a.find('=');
        if (eq == std::string::npos) {
            if (!folder.empty())
                return usage("one folder only, not " + folder + " and " + a);
            folder = a;
            continue;
        }
        const std::string name = a.substr(0, eq);
        const Name* found = nullptr;
        for (const Name& n : kNames)
            if (name == n.name)
                found = &n;
        double value = 0;
        if (!found)
            return usage("'" + a + "' has no NAME of aurel_ir_wav --help");
        if (!parseShown(a.substr(eq + 1), value))
            return usage(a + ": not a number");
        // Kept as a shown value for now: the step it means depends on the type and, for the time,
        // on the Room Size, neither of which is settled until all arguments are read.
        settings.push_back({found->index, value, a});
    }
    if (folder.empty())
        return usage("a folder to write to is needed");

    // Every value is checked for every type before anything is written.
    struct Job {
        // One file to write; its values are plain steps, ready for setParameter.
        int type;
        long program;
        float values[kAurel_NumParams];
    };
    std::vector<Job> jobs;
    for (int type = 0; type < 3; ++type) {
        if (onlyType >= 0 && type != onlyType)
            continue;
        Job job{type, programArg >= 0 ? programArg : AurelBuildOf(type).firstProgram, {}};
        // Starts from the complete program, so parameters that are not named keep the program's
        // values.
        for (long i = 0; i < kAurel_NumParams; ++i)
            job.values[i] = ProgramDefault[job.program].values[i];
        // Room Size first: the time shown depends on it.
        for (int pass = 0; pass < 2; ++pass) {
            for (const Setting& s : settings) {
                // The first pass takes only Room Size, the second only the rest. With "time=2.5
                // room-size=20" the size is 20 before 2.5 is looked up, whichever was typed first.
                // A name given twice is applied twice, and the last one stands.
                if ((s.index == 3) != (pass == 0))
                    continue;
                long plain = 0;
                std::string why;
                if (!plainValue(type, s.index, s.value, long(job.values[3]), plain, why))
                    return usage(s.text + ": " + why);
                job.values[s.index] = float(plain);
            }
        }
        jobs.push_back(job);
    }

    // Killed before the end, a file being written leaves nothing behind.
    safefile::removeTemporariesOnSignals();
    for (const Job& job : jobs) {
        // A new core for each file, so no tail from the previous type can run into the next.
        CSReverb core(nullptr, int16_t(AurelBuildOf(job.type).reverbType));
        const long block = 512;
        core.setBlockSize(block);
        core.setSampleRate(fs);
        for (long i = 0; i < kAurel_NumParams; ++i)
            core.setParameter(i, job.values[i]);
        core.setProgram(job.program);

        // A fraction of a frame is dropped; 0.5 s at 48000 Hz gives 24000 frames.
        const size_t frames = size_t(seconds * fs);
        audiofile::WavAudio out;
        out.sampleRate = fs;
        out.channels.assign(2, std::vector<float>(frames));
        std::vector<float> inL(block), inR(block);
        float* ins[2] = {inL.data(), inR.data()};
        for (size_t pos = 0; pos < frames; pos += block) {
            // The last block may be short: 24000 frames are 46 blocks of 512 and one of 448.
            // Without the limit the output pointers below would lead past the end of the channels.
            const long n = long(std::min<size_t>(block, frames - pos));
            // Cleared for every block, so the single 1.0 set at position zero is the only input
            // the reverb gets.
            std::fill(inL.begin(), inL.end(), 0.0f);
            std::fill(inR.begin(), inR.end(), 0.0f);
            if (pos == 0)
                inL[0] = inR[0] = 1.0f;
            // The reverb writes straight into the file's channels, with no copy afterwards.
            float* outs[2] = {out.channels[0].data() + pos, out.channels[1].data() + pos};
            core.ProcessBlock(ins, outs, n, 2, 2);
        }
        audiofile::PeakLevel level;
        float peak = 0;
        for (const auto& c : out.channels)
            for (float x : c) {
                // The level is gathered before scaling, because the closing line reports the peak
                // before normalising.
                level.add(x);
                peak = std::max(peak, std::fabs(x));
            }
        // A silent response is left as it is, which avoids dividing by zero. Otherwise one factor
        // from the louder channel serves both, so their balance is kept: a peak of 0.25 is
        // multiplied by 3.564 and becomes 0.891, which is -1 dBFS.
        if (peak > 0)
            for (auto& c : out.channels)
                for (float& x : c)
                    x *= 0.891f / peak;
        const std::string path = folder + "/" + kFiles[job.type];
        std::string error;
        if (!audiofile::writeWav(path, out, error)) {
            // Stops at the first file that fails; those already written for earlier types stay.
            std::fprintf(stderr, "aurel_ir_wav: %s\n", error.c_str());
            return 1;
        }
        // Built from the steps that were rendered and not from the arguments, so "hpf=79" is
        // reported as "hpf=80Hz".
        std::string shownValues;
        for (const Name& n : kNames)
            shownValues += std::string(" ") + n.name + "=" +
                           shownText(job.type, n.index, long(job.values[n.index]), long(job.values[3]));
        std::printf("%s: %s,%s, %u Hz, %.1f s, peak %s before normalising\n", path.c_str(),
                    ProgramDefault[job.program].name, shownValues.c_str(), fs, seconds, level.text().c_str());
    }
    return 0;
}
