/*
 * Runs one line of text as a command on a ControlTarget and returns the answer as a ControlReply.
 * runControl splits the line into words, refuses extra words on commands that take none, and
 * passes the words to the helper for that command. Each helper checks its words before it changes
 * the target, so a mistyped command has no effect. Mistakes in the command go back through
 * wrong(), which sets the reply's third member, and well-formed commands that could not be carried
 * out through fail(). Nothing is kept here between calls; all state is the target's.
 */
#include "ControlCommands.h"

#include "DevSimWire.h"
#include "Device.h"
#include "FaultShaper.h"
#include "TrafficLog.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace devsim {

namespace {

// The limits and forms given here are written again in the helpers' checks and usage lines, so a
// change to a command has to be made in each place.
const char kHelp[] =
    "status                          what the device and the daemon are doing\n"
    "plug | unplug                   connect or disconnect the device's USB cable\n"
    "rate HZ                         sample rate: 44100, 48000, 88200 or 96000\n"
    "set ID CH VALUE [INDEX] [forced]  edit a parameter on the front panel (INDEX: sent indexed)\n"
    "get ID CH [INDEX]               read a parameter of the device's memory\n"
    "meter PAIR|all LEVEL [steady]   test signal of a meter word pair (words 2*PAIR, 2*PAIR+1);\n"
    "                                LEVEL on the meter scale (8169 = 0 dB); steady: no movement\n"
    "image scene|morph|all           the device's data image, in hexadecimal\n"
    "log [clear]                     the traffic log\n"
    "writes [AFTER]                  the host's writes of items numbered above AFTER (none without it):\n"
    "                                a line \"now=MS next=SEQ lost=N malformed=M\" (M: malformed\n"
    "                                messages from the host, dropped), then \"SEQ MS ITEM\" each\n"
    "fault                           the faults armed\n"
    "fault split N                   deliver the device's bytes in pieces of at most N bytes (0: off)\n"
    "fault garbage on|off            stray bytes between the device's messages\n"
    "fault truncate                  cut the device's next message short\n"
    "fault checksum                  corrupt the checksum of the device's next bulk dump\n"
    "fault write-fail [N]            refuse the host's next N writes (default 1)\n"
    "fault write-hang [N]            take the host's next N writes and never complete them\n"
    "fault unplug-mid-write          unplug halfway through the host's next write\n"
    "fault clear                     no faults\n"
    "stop                            end the simulator\n"
    "help                            this list\n";

// Runs of white space count as one separator, so a blank line gives no words at all. There is no
// quoting: an argument cannot contain a space.
std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;)
        w.push_back(s);
    return w;
}

// Whole decimal numbers only; negative values are kept as their 32-bit
// two's complement, as signed parameters travel.
bool number(const std::string& s, long long lo, long long hi, long long* out)
{
    // strtoll reads an empty string as 0 and stops at its end, so without this check it would pass
    // as a number.
    if (s.empty())
        return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    // The end pointer must have reached the terminator: "12x" stops at the x and is refused. On
    // any refusal *out keeps its value, which lets callers preset a default such as index 0.
    if (errno != 0 || *end != 0 || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

ControlReply fail(const std::string& why) { return {false, why}; }

// A wrong command or argument: why, then the command's usage line when why is
// not that line itself.
ControlReply wrong(const std::string& why, const std::string& usage = std::string())
{
    return {false, usage.empty() ? why : why + "\nusage: " + usage, true};
}

std::string valueText(ControlTarget& t, uint16_t id, uint32_t v) { return t.device().valueText(id, v); }
ControlReply done(const std::string& text = std::string()) { return {true, text}; }

// Keeps a text with line breaks on one line, since the status answer has one key=value pair per
// line.
std::string escaped(const std::string& s)
{
    std::string out;
    for (char c : s)
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

ControlReply status(ControlTarget& t)
{
    Device::Status s = t.device().status();
    // The next line is appended directly, so a non-empty serverStatus() has to end with a line
    // break, or "meters=" would run into its last line.
    std::string text = t.serverStatus();
    text += "meters=" + std::string(s.metersOn ? "on" : "off") + "\n";
    text += "meter-interval=" + std::to_string(s.meterIntervalMs) + "\n";
    text += "identification=" + escaped(s.identification) + "\n";
    text += "monitor-mode=" + std::to_string(s.monitorMatrixMode) + "\n";
    text += "port-open-messages=" + std::to_string(s.portOpenMessages) + "\n";
    text += "dumps-loaded=" + std::to_string(s.dumpsLoaded) + "\n";
    text += "dumps-refused=" + std::to_string(s.dumpsRefused) + "\n";
    text += "dumps-sent=" + std::to_string(s.dumpsSent) + "\n";
    text += "malformed-messages=" + std::to_string(t.trafficLog().malformed()) + "\n";
    // Joins the numbers with commas and no spaces, so scenes 1, 4 and 7 read "1,4,7". With none
    // stored the key still appears, with nothing after it.
    std::string stored;
    for (uint32_t n : s.storedScenes)
        stored += (stored.empty() ? "" : ",") + std::to_string(n);
    text += "stored-scenes=" + stored + "\n";
    text += "faults=" + t.shaper().describe() + " " + t.writeFaults().describe();
    return done(text);
}

ControlReply setPrm(ControlTarget& t, const std::vector<std::string>& w)
{
    long long id, ch, value, index = 0;
    // The size is tested first, as the tests after it index w[1] to w[3]. The value may be written
    // signed or unsigned: -1 and 4294967295 both become 0xFFFFFFFF in the cast below.
    if (w.size() < 4 || !number(w[1], 0, 0xFFFF, &id) || !number(w[2], 0, 0xFFFF, &ch) ||
        !number(w[3], INT_MIN, UINT_MAX, &value))
        return wrong("usage: set ID CH VALUE [INDEX] [forced]");
    // Two optional words share this loop, and index keeps its number when the form changes: "3
    // forced" ends as kForced with index 3 still passed to panelSet. A word that is neither
    // "forced" nor a number up to 65535 refuses the whole command.
    Device::PanelForm form = Device::PanelForm::kPlain;
    for (size_t i = 4; i < w.size(); ++i) {
        if (w[i] == "forced")
            form = Device::PanelForm::kForced;
        else if (number(w[i], 0, 0xFFFF, &index))
            form = Device::PanelForm::kIndexed;
        else
            return wrong("usage: set ID CH VALUE [INDEX] [forced]");
    }
    // Asked before the edit so that the answer can name the range the parameter takes.
    std::string range;
    if (!t.device().inRange(static_cast<uint16_t>(id), static_cast<uint32_t>(value), &range))
        return wrong("parameter " + w[1] + " takes " + range + ", not " + w[3], "set ID CH VALUE [INDEX] [forced]");
    uint32_t stored = 0;
    std::string error;
    // A refusal while the device's memory is valid is put down to the command and answered with
    // the usage line; with no valid memory no wording of the command would help, so it is a plain
    // failure.
    if (!t.device().panelSet(static_cast<uint16_t>(id), static_cast<uint16_t>(ch), static_cast<uint16_t>(index),
                             static_cast<uint32_t>(value), form, t.now(), &stored, &error))
        return t.device().valid() ? wrong(error, "set ID CH VALUE [INDEX] [forced]") : fail(error);
    // Shows the value panelSet reports as stored, not the one typed.
    return done(valueText(t, static_cast<uint16_t>(id), stored));
}

ControlReply getPrm(ControlTarget& t, const std::vector<std::string>& w)
{
    long long id, ch, index = 0;
    // The fourth word is looked at only when there is one; without it index stays 0.
    if (w.size() < 3 || w.size() > 4 || !number(w[1], 0, 0xFFFF, &id) || !number(w[2], 0, 0xFFFF, &ch) ||
        (w.size() == 4 && !number(w[3], 0, 0xFFFF, &index)))
        return wrong("usage: get ID CH [INDEX]");
    uint32_t v = 0;
    if (!t.device().read(static_cast<uint16_t>(id), static_cast<uint16_t>(ch), static_cast<uint16_t>(index), &v))
        return t.device().valid() ? wrong("no parameter " + w[1] + " on channel " + w[2], "get ID CH [INDEX]")
                                      : fail("no memory");
    return done(valueText(t, static_cast<uint16_t>(id), v));
}

ControlReply meter(ControlTarget& t, const std::vector<std::string>& w)
{
    long long pair = 0, level;
    const bool all = w.size() >= 2 && w[1] == "all";
    // level has no initial value, which is fine because any path past this test has gone through
    // number() successfully. With "all" the pair is not parsed and stays an unused 0.
    if (w.size() < 3 || w.size() > 4 || (!all && !number(w[1], 0, MeterSignal::kPairs - 1, &pair)) ||
        !number(w[2], 0, MeterSignal::kMaxLevel, &level) || (w.size() == 4 && w[3] != "steady"))
        return wrong("usage: meter PAIR|all LEVEL [steady]   (PAIR 0.." + std::to_string(MeterSignal::kPairs - 1) +
                    ", LEVEL 0.." + std::to_string(MeterSignal::kMaxLevel) + ")");
    const bool steady = w.size() == 4;
    if (all)
        t.device().meterSignal().setAll(static_cast<uint32_t>(level), steady);
    else
        t.device().meterSignal().set(static_cast<int>(pair), static_cast<uint32_t>(level), steady);
    return done();
}

ControlReply image(ControlTarget& t, const std::vector<std::string>& w)
{
    Device::ImageKind kind;
    if (w.size() == 2 && w[1] == "scene")
        kind = Device::kScene;
    else if (w.size() == 2 && w[1] == "morph")
        kind = Device::kMorphTable;
    else if (w.size() == 2 && w[1] == "all")
        kind = Device::kAllData;
    else
        return wrong("usage: image scene|morph|all");
    std::vector<uint8_t> data;
    if (!t.device().image(kind, data))
        return fail("the image cannot be made");
    return done(toHex(data.data(), data.size()));
}

ControlReply log(ControlTarget& t, const std::vector<std::string>& w)
{
    if (w.size() == 2 && w[1] == "clear") {
        t.trafficLog().clear();
        return done();
    }
    if (w.size() != 1)
        return wrong("usage: log [clear]");
    // The newest lines that fit in one answer.
    std::string text;
    // The limit stays 64 bytes below kMaxRecord, the same margin the bulk port keeps for its
    // writes.
    for (const std::string& l : t.trafficLog().lines(kMaxRecord - 64))
        text += l + "\n";
    // Takes off the last line break. The test matters because pop_back on an empty string is
    // undefined, and the log may have no lines.
    if (!text.empty())
        text.pop_back();
    return done(text);
}

// At most this many writes per answer; the caller asks again from the last.
constexpr size_t kWritesPerReply = 10000;

ControlReply writes(ControlTarget& t, const std::vector<std::string>& w)
{
    long long after = 0;
    // AFTER is parsed as a signed number, so its upper bound is LLONG_MAX and the cast to unsigned
    // below cannot change it.
    if (w.size() > 2 || (w.size() == 2 && !number(w[1], 0, LLONG_MAX, &after)))
        return wrong("usage: writes [AFTER]");
    const TrafficLog& log = t.trafficLog();
    // Without AFTER this is the number of the newest write, so no writes are listed and the caller
    // only learns where to begin. With next=41 it is 40; a later "writes 40" then lists number 41
    // and those after it.
    const uint64_t from = w.size() == 2 ? static_cast<uint64_t>(after) : log.nextWrite() - 1;
    std::string text = "now=" + std::to_string(t.now()) + " next=" + std::to_string(log.nextWrite()) +
                       " lost=" + std::to_string(log.writesLostAfter(from)) +
                       " malformed=" + std::to_string(log.malformed());
    for (const TrafficLog::Write& x : log.writesAfter(from, kWritesPerReply))
        text += "\n" + std::to_string(x.seq) + " " + std::to_string(x.ms) + " " + x.item;
    return done(text);
}

ControlReply fault(ControlTarget& t, const std::vector<std::string>& w)
{
    FaultShaper& shaper = t.shaper();
    WriteFaults& writes = t.writeFaults();
    const std::string what = w.size() > 1 ? w[1] : std::string();
    // The default for write-fail and write-hang without N. number() leaves it alone unless it
    // succeeds.
    long long n = 1;
    if (what.empty())
        return done(shaper.describe() + " " + writes.describe());
    static const char kUsage[] =
        "fault [split N | garbage on|off | truncate | checksum | write-fail [N] | write-hang [N] |\n"
        "       unplug-mid-write | clear]";
    // A known fault with a wrong value is told what it takes.
    const bool bare = w.size() == 2;
    // Worked out before the fault is known and used only by those that take a count. "fault
    // write-hang" is bare and leaves n at 1, "fault write-hang 3" is counted and gives 3, and
    // "fault write-hang x" is neither and is refused. 1 << 20 is the 1048576 of the messages
    // below.
    const bool counted = w.size() == 3 && number(w[2], 0, 1 << 20, &n);
    if (what == "split") {
        if (!counted)
            return wrong("fault split needs N, the largest piece in bytes (0..1048576; 0: off)", kUsage);
        shaper.setSplit(static_cast<size_t>(n));
    } else if (what == "garbage") {
        if (w.size() != 3 || (w[2] != "on" && w[2] != "off"))
            return wrong("fault garbage needs on or off", kUsage);
        shaper.setGarbage(w[2] == "on");
    } else if (what == "write-fail" || what == "write-hang") {
        // N replaces the count still armed and is not added to it, so 0 turns the fault off.
        if (!bare && !counted)
            return wrong("fault " + what + " takes at most N, a number of writes (0..1048576)", kUsage);
        (what == "write-fail" ? writes.fail : writes.hang) = static_cast<int>(n);
    } else if (what == "truncate" || what == "checksum" || what == "unplug-mid-write" || what == "clear") {
        if (!bare)
            return wrong("fault " + what + " takes no value", kUsage);
        if (what == "truncate")
            shaper.truncateNext();
        else if (what == "checksum")
            shaper.corruptNextDump();
        else if (what == "unplug-mid-write")
            writes.unplugMidWrite = true;
        else {
            // The faults live in two objects, so both are reset; assigning a fresh WriteFaults
            // covers every field, including any added later.
            shaper.clear();
            writes = WriteFaults();
        }
    } else {
        return wrong("unknown fault " + what + "; see `help`", kUsage);
    }
    // Reached only when something was changed, as refusals and the plain query have returned by
    // now. The line gives the whole state after the change, also for "fault clear".
    t.trafficLog().add(t.now(), TrafficLog::kEvent, "fault armed: " + shaper.describe() + " " + writes.describe());
    return done();
}

}  // namespace

// The text serves the status answer, the fault query and the traffic log alike, so a change of a
// key shows in all three.
std::string WriteFaults::describe() const
{
    return "write-fail=" + std::to_string(fail) + " write-hang=" + std::to_string(hang) +
           " unplug-mid-write=" + (unplugMidWrite ? "on" : "off");
}

const char* controlHelp() { return kHelp; }

// Works on the words alone and matches command names exactly, case included. Each command returns
// from its own branch, so the last line is reached only by an unknown name.
ControlReply runControl(ControlTarget& t, const std::string& line)
{
    const std::vector<std::string> w = words(line);
    if (w.empty())
        return wrong("a command is needed");
    const std::string& c = w[0];
    // The commands without arguments.
    for (const char* bare : {"help", "status", "plug", "unplug", "stop"}) {
        // Checked before any of these commands runs, so that "stop now" is refused and does not
        // end the simulator.
        if (c == bare && w.size() > 1)
            return wrong(c + " takes no arguments", c);
    }
    if (c == "help")
        return done(kHelp);
    if (c == "status")
        return status(t);
    if (c == "plug" || c == "unplug") {
        // One call serves both commands: the comparison gives true for plug and false for unplug.
        t.setPlugged(c == "plug");
        return done();
    }
    if (c == "rate") {
        long long hz;
        std::string error;
        // The lower bound of 1 refuses zero and negative rates, and the upper one keeps the value
        // whole in the 32-bit casts below.
        if (w.size() != 2 || !number(w[1], 1, UINT_MAX, &hz))
            return wrong("usage: rate HZ   (44100, 48000, 88200 or 96000)");
        // A rate without a code is a mistake in the command and is answered with the usage line. A
        // supported rate that setSampleRate refuses is a failure with the target's own reason.
        if (sampleRateCode(static_cast<uint32_t>(hz)) < 0)
            return wrong("the device runs at 44100, 48000, 88200 or 96000 Hz, not " + w[1], "rate HZ");
        if (!t.setSampleRate(static_cast<uint32_t>(hz), &error))
            return fail(error);
        return done();
    }
    if (c == "set")
        return setPrm(t, w);
    if (c == "get")
        return getPrm(t, w);
    if (c == "meter")
        return meter(t, w);
    if (c == "image")
        return image(t, w);
    if (c == "log")
        return log(t, w);
    if (c == "writes")
        return writes(t, w);
    if (c == "fault")
        return fault(t, w);
    if (c == "stop") {
        // The request is made first and the reply still returned, so the caller gets an answer to
        // this command too.
        t.requestStop();
        return done();
    }
    return wrong("unknown command \"" + line + "\"; see `help`");
}

}  // namespace devsim
