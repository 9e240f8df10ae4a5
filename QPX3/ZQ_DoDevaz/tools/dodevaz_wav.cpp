// dodevaz-wav: runs a WAVE file through the channel strip so it can be
// heard.
//
//   dodevaz-wav IN.wav OUT.wav [NAME=VALUE ...]
//   dodevaz-wav list | --help
//
// Values are the ones the strip shows (ratio 4 or inf, attack 12.49 ms,
// mid-freq 2000 or 2k Hz, gains in dB, drive 0..10, knee soft/middle/hard,
// switches on/off); a value between two steps takes the nearest, a value
// outside the range is refused. "list" prints every name with the value
// processing starts from and its range. Mono and stereo files; the output
// is 32-bit float.
#include "ZQ_DoDevaz/Channel_Strip.h"
#include "ZQ_DoDevaz/YChannel_StripEffect.h"

#include "framework/model/YParameterStorage.h"

#include "SafeFile.h"
#include "ShownValue.h"
#include "WavFile.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Ties a command-line name to the index used for both QPX_Param and the parameter storage.
struct Name {
    const char* name;
    long index;
};

// Both the argument lookup and the listing walk this table, so a parameter without an entry can be
// neither set nor listed. Entries print in this order. Names are matched exactly, without folding
// case, unlike the values.
const Name kNames[] = {
    {"drive", kDD_Drive},         {"attack", kDD_Attack},
    {"release", kDD_Release},     {"ratio", kDD_Ratio},
    {"knee", kDD_Knee},           {"threshold-offset", kDD_ThresholdOffset},
    {"makeup", kDD_MakeupRatio},  {"sc-freq", kDD_SideChainFreq},
    {"sc-gain", kDD_SideChainGain}, {"sc-q", kDD_SideChainQ},
    {"high-freq", kDD_HighFreq},  {"high-gain", kDD_HighGain},
    {"mid-freq", kDD_MidFreq},    {"mid-gain", kDD_MidGain},
    {"mid-q", kDD_MidQ},          {"low-freq", kDD_LowFreq},
    {"low-gain", kDD_LowGain},    {"total-gain", kDD_TotalGain},
    {"eq-bypass", kDD_EqBypass},  {"comp-bypass", kDD_CompBypass},
    {"morph", kDD_Morph},         {"bypass", kDD_Bypass},
};

// The position is the plain value: soft is 0, middle 1, hard 2. The names must stay lower case,
// because plainValue compares them with lower-cased input.
const char* const kKnees[] = {"soft", "middle", "hard"};

// Ends with a line break because usage and the help print their next text directly behind it.
const char* const kSynopsis =
    "usage: dodevaz-wav IN.wav OUT.wav [NAME=VALUE ...]\n"
    "       dodevaz-wav list | --help\n";

const char* const kHelp =
    "Runs a mono or stereo WAVE file through the channel strip and writes 32-bit float.\n"
    "Values are those the strip shows; between two steps the nearest is taken, outside\n"
    "the range a value is refused. Frequencies take a k (2k = 2000 Hz), ratio takes inf.\n"
    "  IN.wav OUT.wav   the file to process and the file to write (it appears when complete)\n"
    "  NAME=VALUE       a parameter of the strip as it shows it (the names below)\n"
    "  list             print every NAME with the value processing starts from and its range\n"
    "  -h, --help       print this help and the names, and exit\n";

// Itemized parameters take a name instead of a number. Except for the knee, the functions below
// treat them as off/on switches, so a new parameter with other items needs its own names in
// shownText, rangeText and plainValue.
bool isItemized(long index)
{
    return QPX_Param[index].kind != 0;
}

std::string lower(std::string s)
{
    // The cast is needed because std::tolower is undefined for negative values, which a plain char
    // can hold for bytes above 127.
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A shown number: "12.49", " INF", "2.00k", "-3.5".
bool parseShown(const std::string& text, double& value)
{
    // The strip pads its texts, as in " INF", so blanks and case are removed before the
    // comparison.
    if (lower(audiofile::trimmed(text)) == "inf") {
        value = INFINITY;
        return true;
    }
    std::string unit;
    // A unit left over makes the value invalid, which is how 501x is refused.
    return audiofile::parseShownNumber(lower(text), value, unit) && unit.empty();
}

// Turns a plain value into the text used in the listing, in the ranges and for matching input. The
// knee is handled before the general itemized case, which knows only on and off, and its index is
// held to 0..2 so that it stays inside kKnees.
std::string shownText(long index, float plain)
{
    const sQPXCalcDefParam& p = QPX_Param[index];
    if (index == kDD_Knee)
        return kKnees[std::max(0, std::min(2, int(plain)))];
    if (isItemized(index))
        return plain != 0 ? "on" : "off";
    char text[64] = {0};
    if (p.convTable && p.convTable->textProc)
        p.convTable->textProc(plain, text);
    else
        std::snprintf(text, sizeof text, "%g", double(plain));
    return audiofile::trimmed(text);
}

// Reads the number back from the displayed text, so it carries the display's rounding. A value
// copied from the strip or from the listing therefore meets its step exactly. Text that is not a
// number leaves 0.
double shownNumber(long index, long n)
{
    double v = 0;
    parseShown(shownText(index, float(n)), v);
    return v;
}

std::string rangeText(long index)
{
    if (index == kDD_Knee)
        return "soft, middle, hard";
    if (isItemized(index))
        return "on, off";
    const sQPXCalcDefParam& p = QPX_Param[index];
    const long lo = long(p.min), hi = long(p.max);
    std::string text = shownText(index, float(lo)) + " .. ";
    // When the last step shows infinity, the numeric range ends one step earlier. For the ratio,
    // step 120 is INF and step 119 is 500, giving "1.00 .. 500, inf".
    if (std::isinf(shownNumber(index, hi)))
        text += shownText(index, float(hi - 1)) + ", inf";
    else
        text += shownText(index, float(hi));
    if (p.label[0])
        text += std::string(" ") + p.label;
    return text;
}

// The plain value of a shown value; false with the reason.
bool plainValue(long index, const std::string& text, float& plain, std::string& why)
{
    const sQPXCalcDefParam& p = QPX_Param[index];
    const std::string t = lower(audiofile::trimmed(text));
    if (isItemized(index)) {
        const char* const* names = index == kDD_Knee ? kKnees : nullptr;
        const char* const kSwitch[] = {"off", "on"};
        if (!names)
            names = kSwitch;
        // Accepts the item's name or its number, so knee=1 means the same as knee=middle. The
        // names are indexed by k, so the parameter's min and max must stay within the list chosen
        // above.
        for (long k = long(p.min); k <= long(p.max); ++k) {
            if (t == names[k] || t == std::to_string(k)) {
                plain = float(k);
                return true;
            }
        }
        why = "one of " + rangeText(index);
        return false;
    }
    double v = 0;
    if (!parseShown(t, v)) {
        why = "not a number";
        return false;
    }
    const long lo = long(p.min), hi = long(p.max);
    // The ratio's last step shows inf; the steps below it take numbers.
    const bool infTop = std::isinf(shownNumber(index, hi));
    // Infinity is taken directly only where the last step shows it; for other parameters it goes
    // on to the range search below.
    if (std::isinf(v) && infTop) {
        plain = float(hi);
        return true;
    }
    long best = lo;
    const auto shownAt = [index](long n) { return shownNumber(index, n); };
    // The infinite step is left out because a distance to it is of no use in finding the nearest
    // number. With ratio=4 the search runs over steps 0 to 119 and finds step 60; mid-freq=2k is
    // 2000 and finds step 84.
    if (!audiofile::nearestStep(shownAt, lo, infTop ? hi - 1 : hi, v, best)) {
        why = "out of range " + rangeText(index);
        return false;
    }
    plain = float(best);
    return true;
}

// Start values come from the storage of the effect that would do the processing, not from a
// separate list, so they match what a run without settings uses.
void printNames(YParameterStorageBase* storage)
{
    // Two columns of 18 characters, each followed by a blank, put the start value at offset 38.
    // ToolTest cuts the lines there, so a change of width has to be made in both.
    std::printf("%-18s %-18s %-12s %s\n", "NAME", "shown as", "start", "range");
    for (const Name& n : kNames) {
        const char* shown = QPX_Param[n.index].name[0] ? QPX_Param[n.index].name : "-";
        std::printf("%-18s %-18s %-12s %s\n", n.name, shown, shownText(n.index, storage->GetYLibValue(n.index)).c_str(),
                    rangeText(n.index).c_str());
    }
}

// Returns the exit status for a bad command line, 2, so that callers can pass it straight on;
// failures with files use 1. The complaint is used only during the call, which lets callers pass
// the c_str() of a temporary string.
int usage(const char* complaint)
{
    std::fprintf(stderr, "dodevaz-wav: %s\n%sTry 'dodevaz-wav --help' for more.\n", complaint, kSynopsis);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    // Created before the arguments are read because both the help and the listing show start
    // values from its storage.
    YChannel_StripEffect* effect = CreateChannelStripEffect(nullptr);
    YParameterStorageBase* storage = effect->GetParameterStorage();
    // Every return below goes through this, so DoDispose runs before the delete. The storage
    // pointer must not be used afterwards.
    auto finish = [effect](int result) {
        effect->DoDispose();
        delete effect;
        return result;
    };
    // Help wins wherever it stands, even beside an unknown option, and ends with status 0.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("%s%s\n", kSynopsis, kHelp);
            printNames(storage);
            return finish(0);
        }
    }
    if (argc >= 2 && std::strcmp(argv[1], "list") == 0) {
        // An input file named list is ./list.
        if (argc > 2)
            return finish(usage((std::string("list takes no arguments, not ") + argv[2]).c_str()));
        printNames(storage);
        return finish(0);
    }
    // An option is named as what is wrong, wherever it stands.
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-')
            return finish(usage((std::string("unknown option ") + argv[i]).c_str()));
    }
    if (argc < 3)
        return finish(usage("an input and an output file are needed"));

    // Every value is checked before any file is touched.
    std::vector<std::pair<long, float>> settings;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t eq = arg.find('=');
        // Without an '=' the position is npos and substr yields the whole argument, so a bare
        // "ratio" does match a name here.
        const std::string name = arg.substr(0, eq);
        long index = -1;
        for (const Name& n : kNames) {
            if (name == n.name)
                index = n.index;
        }
        // Has to come before the value is cut out: npos + 1 wraps to 0, and the whole argument
        // would be taken as the value.
        if (eq == std::string::npos || index < 0)
            return finish(usage(("'" + arg + "' is not NAME=VALUE with a NAME of dodevaz-wav list").c_str()));
        float plain = 0;
        std::string why;
        if (!plainValue(index, arg.substr(eq + 1), plain, why))
            return finish(usage((arg + ": " + why).c_str()));
        // Repeated names are kept and later applied in order, so the last one given is set last.
        settings.push_back({index, plain});
    }

    // Slice by slice from the input through the strip to the output, which
    // appears only when complete.
    audiofile::WavReader in;
    std::string error;
    if (!in.open(argv[1], error)) {
        std::fprintf(stderr, "dodevaz-wav: %s\n", error.c_str());
        return finish(1);
    }
    // Checked before the writer is opened, so a refused input begins no output. The processing
    // below also relies on it, having just two channel buffers.
    if (in.channels() > 2) {
        std::fprintf(stderr, "dodevaz-wav: %s: only mono and stereo files\n", argv[1]);
        return finish(1);
    }
    const double rate = in.sampleRate();
    const long channels = in.channels();
    // Killed (Ctrl-C, kill) before the end, the output leaves nothing behind.
    safefile::removeTemporariesOnSignals();
    audiofile::WavWriter out;
    // Opened after the signal handling is in place, so there is no moment at which a begun output
    // would be left behind by a signal.
    if (!out.open(argv[2], rate, int(channels), error)) {
        std::fprintf(stderr, "dodevaz-wav: %s\n", error.c_str());
        return finish(1);
    }
    // Known from the input's frames: refused before any processing.
    if (!out.fits(uint64_t(in.frames()))) {
        // Four bytes per sample decide this: 1342177280 mono frames come to 5368709120 bytes, or 5
        // GiB, although the same frames in 16 bits take half of that.
        std::fprintf(stderr,
                     "dodevaz-wav: %s: %ld frames of %ld channel(s) in 32-bit float are more than a WAVE file holds "
                     "(4 GiB); nothing written\n",
                     argv[2], in.frames(), channels);
        return finish(1);
    }

    Channel_Strip* core = static_cast<Channel_Strip*>(effect->GetPluginCore());
    effect->SetSampleRate(rate);
    // The settings hold plain steps while SetParameter takes normalized values, so the storage
    // converts each one. Parameters not named keep their start values.
    for (const auto& s : settings)
        effect->SetParameter(s.first, storage->YLibToNormalized(s.first, s.second));

    constexpr long kSlice = 8192;
    // A slice is 16 blocks, so only a short read leaves a shorter last block: 1808 frames run as
    // three blocks of 512 and one of 272.
    constexpr long kBlock = 512;
    std::vector<float> interleaved(size_t(kSlice * channels));
    std::vector<float> planar[2] = {std::vector<float>(size_t(kSlice)), std::vector<float>(size_t(kSlice))};
    audiofile::PeakLevel peakIn, peakOut;
    long frames = 0;
    for (long got; (got = in.read(interleaved.data(), kSlice)) > 0; frames += got) {
        for (long c = 0; c < channels; ++c) {
            float* p = planar[c].data();
            for (long k = 0; k < got; ++k)
                p[k] = interleaved[size_t(k * channels + c)];
            // Has to be measured here, because the strip writes its result over the same buffers.
            peakIn.add(p, got);
        }
        for (long pos = 0; pos < got; pos += kBlock) {
            // For mono, channels - 1 is 0 and both pointers name the same buffer; for stereo the
            // second one is the right channel. Inputs and outputs share the buffers, so processing
            // is in place.
            float* buffers[2] = {planar[0].data() + pos, planar[size_t(channels - 1)].data() + pos};
            YProcessData d{};
            d.inputs = buffers;
            d.outputs = buffers;
            d.inputChannels = channels;
            d.outputChannels = channels;
            d.frames = std::min(kBlock, got - pos);
            core->DoProcessEx(&d);
        }
        for (long c = 0; c < channels; ++c) {
            const float* p = planar[c].data();
            peakOut.add(p, got);
            for (long k = 0; k < got; ++k)
                interleaved[size_t(k * channels + c)] = p[k];
        }
        // On failure the function leaves without calling out.finish, so no output appears under
        // the requested name.
        if (!out.write(interleaved.data(), got, error)) {
            std::fprintf(stderr, "dodevaz-wav: %s\n", error.c_str());
            return finish(1);
        }
    }
    // A read the system refused is not the end of the input.
    if (!in.failure().empty()) {
        std::fprintf(stderr, "dodevaz-wav: %s; %s not written\n", in.failure().c_str(), argv[2]);
        return finish(1);
    }
    // Only this step makes the output appear, so it comes after both the write errors and a failed
    // read have been ruled out, and its own failure is reported too.
    if (!out.finish(error)) {
        std::fprintf(stderr, "dodevaz-wav: %s\n", error.c_str());
        return finish(1);
    }
    std::printf("%ld frames, %ld channel(s), %.0f Hz: peak in %s, out %s\n", frames, channels, rate,
                peakIn.text().c_str(), peakOut.text().c_str());
    return finish(0);
}
