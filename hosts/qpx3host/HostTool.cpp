/*
 * Runs a plug-in module from the command line, either listing its classes or sending audio through
 * its processor. runHostTool() picks the command, parseRun() turns the arguments into RunOptions,
 * and runPlugin() does the work in a fixed order: load, restore a preset, activate, process block
 * by block, then report, save and show the editor. Failures put a message on err and come back as
 * exit codes: 1 when the work fails, 2 when the command line is wrong.
 */
#include "HostTool.h"

#include "ComponentHandler.h"
#include "Module.h"
#include "PluginInstance.h"
#include "WavFile.h"

#include "sdk/base/strings/fstring.h"

#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <map>
#include <ostream>

namespace qpx3host {

using namespace audiofile;

namespace {

// Printed after every usage complaint, and ahead of kHelp when help is asked for.
const char* const kSynopsis =
    "usage: qpx3host list MODULE\n"
    "       qpx3host run MODULE [options]\n";

const char* const kHelp =
    "MODULE is a plug-in bundle (Name.bundle) or its shared object.\n"
    "  list                 print the module's factory and classes\n"
    "  run                  process audio through the module's processor\n"
    "  -h, --help           print this help and exit\n"
    "options of run:\n"
    "  --class NAME|ID      the processor class (default: the first class that makes one)\n"
    "  --with MODULE        load another module first; its classes serve the host (repeatable)\n"
    "  --rate HZ            sample rate (default 44100, or the input file's)\n"
    "  --block N            samples per block (default 512)\n"
    "  --seconds S          length of the generated input (default 1)\n"
    "  --in FILE.wav        input audio (default: a 1 kHz sine at -12 dBFS on every input channel)\n"
    "  --out FILE.wav       write the first output bus as 32-bit float\n"
    "  --set ID=VALUE       a normalized parameter value for the first block (repeatable)\n"
    "  --load-preset FILE   restore a preset before processing\n"
    "  --save-preset FILE   save a preset after processing\n"
    "  --params             list the parameters and their values after processing\n"
    "  --editor SECONDS     open the editor in a window and run it for SECONDS\n"
    "  --window             show the editor in a real window (until closed or SECONDS pass)\n"
    "  --screenshot FILE    with --window: save the window's pixels as PNG when it closes\n";

// Compared with a class's category to pass over controllers when no class is named.
const char* const kControllerCategory = "Component Controller Class";

// Zero for rate and a negative editorSeconds mean the option was not given; an editor time of 0 is
// a valid request and still opens the editor.
struct RunOptions {
    std::string module;
    std::vector<std::string> withModules;
    std::string className;
    double rate = 0;
    int block = 512;
    double seconds = 1.0;
    std::string input, output, loadPreset, savePreset;
    // Kept in command line order, so when an id is repeated the later value is applied last.
    std::vector<std::pair<Qpx::ParamID, Qpx::ParamValue>> sets;
    bool listParams = false;
    double editorSeconds = -1;
    bool window = false;
    std::string screenshot;
};

std::string utf8(const char16* text)
{
    String s(text);
    s.toMultiByte(kCP_UTF8);
    return s.text8();
}

std::string idText(const FUID& id)
{
    char text[40];
    id.toRegistryString(text);
    return text;
}

bool parseNumber(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // The whole text must be a number: "12x" stops at the x and fails, as do empty text,
    // infinities and NaN. The value is written even on failure, so callers must check the result
    // first.
    return !text.empty() && end && *end == 0 && std::isfinite(value);
}

// Empty on success, else the usage complaint.
std::string parseRun(const std::vector<std::string>& args, RunOptions& o)
{
    // The caller guarantees at least two arguments, the command and the module; options start at
    // index 2.
    o.module = args[1];
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Fetches an option's value and moves i onto it, so the loop's own increment then steps
        // past both. For "--block 64" at index 2, i becomes 3 here and 4 on the next round.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        std::string v;
        double number;
        if (a == "--params") {
            o.listParams = true;
        } else if (a == "--window") {
            // Options without a value must be tested before the next branch, which takes the
            // following argument for whatever is left.
            o.window = true;
        } else if (!value(v)) {
            // Reached only when the last argument still wants a value. "--rate" at the end is told
            // it needs one; a stray word is reported as unknown.
            return a.rfind("--", 0) == 0 ? a + " needs a value" : "unknown argument " + a;
        } else if (a == "--with") {
            o.withModules.push_back(v);
        } else if (a == "--class") {
            o.className = v;
        } else if (a == "--rate") {
            if (!parseNumber(v, number) || number < 1 || number > 1e6)
                return "--rate: a sample rate in Hz, not " + v;
            o.rate = number;
        } else if (a == "--block") {
            // The shift binds tighter than the comparison, so the limit is 1048576 samples; a
            // fraction such as 0.5 or 64.5 is refused.
            if (!parseNumber(v, number) || number < 1 || number > 1 << 20 || number != std::floor(number))
                return "--block: a number of samples, not " + v;
            o.block = int(number);
        } else if (a == "--seconds") {
            if (!parseNumber(v, number) || number < 0 || number > 3600)
                return "--seconds: a length in seconds, not " + v;
            o.seconds = number;
        } else if (a == "--in") {
            o.input = v;
        } else if (a == "--out") {
            o.output = v;
        } else if (a == "--set") {
            const size_t eq = v.find('=');
            double id;
            // Splits at the first equals sign: "7=0.25" gives id 7 and value 0.25. The id is range
            // checked as a double, which holds every 32-bit integer exactly, before it is narrowed
            // to ParamID. The checks run left to right, so id is not looked at until it has
            // parsed.
            if (eq == std::string::npos || !parseNumber(v.substr(0, eq), id) || id < 0 || id > 0xFFFFFFFFu ||
                id != std::floor(id) || !parseNumber(v.substr(eq + 1), number))
                return "--set: ID=VALUE with a parameter id and a normalized value, not " + v;
            o.sets.push_back({Qpx::ParamID(id), number});
        } else if (a == "--load-preset") {
            o.loadPreset = v;
        } else if (a == "--save-preset") {
            o.savePreset = v;
        } else if (a == "--screenshot") {
            o.screenshot = v;
        } else if (a == "--editor") {
            if (!parseNumber(v, number) || number < 0 || number > 3600)
                return "--editor: a time in seconds, not " + v;
            o.editorSeconds = number;
        } else {
            return "unknown option " + a;
        }
    }
    return {};
}

// The returned pointer refers to an entry of the module's own class list, so the module must
// outlive it. Null comes with error filled in.
const ClassInfo* chooseProcessor(const Module& module, const std::string& wanted, std::string& error)
{
    if (!wanted.empty()) {
        const ClassInfo* info = module.findClass(wanted);
        if (!info)
            error = "the module has no class " + wanted;
        return info;
    }
    // Without a name, the first class in module order that is not a controller is taken.
    for (const ClassInfo& info : module.getClasses())
        if (info.category != kControllerCategory)
            return &info;
    error = "the module has no processor class";
    return nullptr;
}

int listModule(const std::string& path, std::ostream& out, std::ostream& err)
{
    std::string error;
    std::unique_ptr<Module> module = Module::load(path, error);
    if (!module) {
        err << "qpx3host: " << error << "\n";
        return 1;
    }
    const PFactoryInfo& factory = module->getFactoryInfo();
    out << "vendor: " << fieldText(factory.vendor, sizeof(factory.vendor)) << "\n";
    out << "url: " << fieldText(factory.url, sizeof(factory.url)) << "\n";
    out << "email: " << fieldText(factory.email, sizeof(factory.email)) << "\n";
    out << "classes: " << module->getClasses().size() << "\n";
    for (const ClassInfo& info : module->getClasses())
        out << idText(info.cid) << "  " << info.category << "  \"" << info.name << "\"  " << info.subCategories
            << "  " << info.version << "  " << info.sdkVersion << "\n";
    return 0;
}

// The generated input: a 1 kHz sine at -12 dBFS.
float sineAt(double rate, size_t frame)
{
    static const double amplitude = std::pow(10.0, -12.0 / 20.0);
    // The phase comes from the frame's position in the whole run, so the sine goes on smoothly
    // across blocks. The amplitude is about 0.251; at 48000 Hz, frame 12 is a quarter period and
    // gives that peak.
    return float(amplitude * std::sin(2.0 * M_PI * 1000.0 * double(frame) / rate));
}

// The controller's values by parameter id.
std::map<Qpx::ParamID, Qpx::ParamValue> parameterValues(PluginInstance& plugin)
{
    std::map<Qpx::ParamID, Qpx::ParamValue> values;
    Qpx::IEditController* controller = plugin.getController();
    // Without a controller the loop does not start and the map stays empty.
    for (int32 i = 0; controller && i < controller->getParameterCount(); ++i) {
        Qpx::ParameterInfo info{};
        if (controller->getParameterInfo(i, info) == resultOk)
            values[info.id] = controller->getParamNormalized(info.id);
    }
    return values;
}

// With unsure, a value other than the one it held there was set by this
// run and may be missing on the device, which did not take every write
// (meters, which only show, excepted).
void printParameters(PluginInstance& plugin, std::ostream& out,
                     const std::map<Qpx::ParamID, Qpx::ParamValue>* unsure)
{
    // A plug-in without a controller prints nothing, not even a count.
    Qpx::IEditController* controller = plugin.getController();
    if (!controller)
        return;
    const int32 count = controller->getParameterCount();
    out << "parameters: " << count << "\n";
    for (int32 i = 0; i < count; ++i) {
        Qpx::ParameterInfo info{};
        if (controller->getParameterInfo(i, info) != resultOk)
            continue;
        const Qpx::ParamValue value = controller->getParamNormalized(info.id);
        Qpx::String128 text = {0};
        controller->getParamStringByValue(info.id, value, text);
        out << "  " << info.id << " \"" << utf8(info.title) << "\" = " << std::setprecision(6) << value << " ("
            << utf8(text);
        const std::string units = utf8(info.units);
        if (!units.empty())
            out << " " << units;
        out << ")";
        if (unsure && !(info.flags & Qpx::ParameterInfo::kIsReadOnly)) {
            const auto held = unsure->find(info.id);
            // Compared exactly, since an untouched parameter should read back the very same
            // number; an id missing from the earlier map is marked as well.
            if (held == unsure->end() || held->second != value)
                out << " (set here; the ZQ640 may not hold it)";
        }
        out << "\n";
    }
}

int runPlugin(const RunOptions& o, std::ostream& out, std::ostream& err, EditorWindowRunner windowRunner,
              const std::function<void()>& openDisplay)
{
    std::string error;
    // Input and output go through block by block: an hour at a high rate
    // needs no more memory than a block. An input that cannot be read is
    // refused before any module is loaded.
    WavReader input;
    if (!o.input.empty() && !input.open(o.input, error)) {
        err << "qpx3host: " << error << "\n";
        return 1;
    }
    // Comes before any module is loaded, and only when a real window was asked for.
    if (o.window && openDisplay)
        openDisplay();
    // Loaded first and released last: the plug-in may use their classes.
    std::vector<std::unique_ptr<Module>> services;
    for (const std::string& path : o.withModules) {
        services.push_back(Module::load(path, error));
        if (!services.back()) {
            err << "qpx3host: " << error << "\n";
            return 1;
        }
    }
    // Declared after services and before plugin: locals are destroyed in reverse, so on every
    // return the plug-in goes first, then its module, then the service modules.
    std::unique_ptr<Module> module = Module::load(o.module, error);
    if (!module) {
        err << "qpx3host: " << error << "\n";
        return 1;
    }
    const ClassInfo* processorClass = chooseProcessor(*module, o.className, error);
    if (!processorClass) {
        err << "qpx3host: " << error << "\n";
        return 1;
    }
    std::unique_ptr<PluginInstance> plugin = PluginInstance::create(*module, *processorClass, error);
    if (!plugin) {
        err << "qpx3host: " << error << "\n";
        return 1;
    }
    out << "processor: \"" << processorClass->name << "\" " << idText(processorClass->cid) << "\n";

    // An explicit --rate wins, then the input file's rate, then 44100.
    const double rate = o.rate > 0 ? o.rate : (!o.input.empty() ? input.sampleRate() : 44100.0);
    std::vector<int32> ins = plugin->audioInputChannels();
    std::vector<int32> outs = plugin->audioOutputChannels();
    // An input file sets the length and --seconds is then ignored. Otherwise the product is cut to
    // whole frames: 44100 Hz for 0.001 s is 44.1, so 44.
    const size_t frames = !o.input.empty() ? size_t(input.frames()) : size_t(rate * o.seconds);
    out << "buses: " << ins.size() << " in, " << outs.size() << " out";
    if (!ins.empty())
        out << "; first input " << ins[0] << " channels";
    if (!outs.empty())
        out << "; first output " << outs[0] << " channels";
    out << "\n";
    // As the plug-in read them from the device, before this run set any.
    const std::map<Qpx::ParamID, Qpx::ParamValue> read = parameterValues(*plugin);

    // Restored before the --set values are applied, so those override the preset.
    if (!o.loadPreset.empty()) {
        if (!plugin->loadPreset(o.loadPreset, error)) {
            err << "qpx3host: " << error << "\n";
            return 1;
        }
        out << "preset loaded: " << o.loadPreset << "\n";
    }

    ProcessConfig config;
    config.sampleRate = rate;
    config.maxSamplesPerBlock = o.block;
    if (plugin->setupProcessing(config) != resultOk || plugin->setActive(true) != resultOk) {
        err << "qpx3host: the plug-in refused to process at " << rate << " Hz in blocks of " << o.block << "\n";
        return 1;
    }
    // Each value goes to the plug-in instance and to its controller, so the parameter list printed
    // later, which asks the controller, shows it.
    for (const auto& set : o.sets) {
        plugin->setParameter(set.first, set.second);
        if (plugin->getController())
            plugin->getController()->setParamNormalized(set.first, set.second);
    }

    // Only the first output bus is measured and written.
    const size_t outChannels = outs.empty() ? 0 : size_t(outs[0]);
    WavWriter writer;
    if (!o.output.empty() && outChannels > 0) {
        if (!writer.open(o.output, rate, int(outChannels), error)) {
            err << "qpx3host: " << error << "\n";
            return 1;
        }
        // Checked against the planned length up front, so an output too long for the format fails
        // before any audio is processed.
        if (!writer.fits(frames)) {
            err << "qpx3host: cannot write " << o.output << ": more than a WAVE file holds (4 GiB)\n";
            return 1;
        }
    }
    std::vector<PeakLevel> peaks(outChannels);
    std::map<Qpx::ParamID, Qpx::ParamValue> outputParams;
    const size_t fileChannels = size_t(std::max(0, input.channels()));
    // Both buffers are interleaved and sized for a full block; a shorter last block uses only
    // their start.
    std::vector<float> fileBlock(size_t(o.block) * fileChannels), outBlock(size_t(o.block) * outChannels);
    size_t blocks = 0, done = 0;
    // With 1000 frames and blocks of 512, the starts are 0 and 512 and the sizes 512 and 488. A
    // run of no frames still makes one pass with an empty block, so the plug-in's process call
    // happens once.
    for (size_t start = 0; start < frames || (blocks == 0 && frames == 0); start += size_t(o.block)) {
        int32 n = int32(std::min<size_t>(size_t(o.block), frames - start));
        if (!o.input.empty() && n > 0)
            n = int32(input.read(fileBlock.data(), n));  // a cut file gives what it has
        if (!input.failure().empty()) {
            err << "qpx3host: " << input.failure() << "\n";
            return 1;
        }
        // The input ended before its announced length. The test on frames lets the deliberate
        // empty block through.
        if (n == 0 && frames > 0)
            break;
        AudioBlock block = plugin->makeBlock(n);
        // Fills the first input bus only. Bus channels beyond the file's get silence, so a mono
        // file feeds just the first channel, and surplus file channels are dropped. In a stereo
        // file, frame 3 of channel 1 is at index 3 * 2 + 1 = 7.
        if (!block.inputs.empty())
            for (size_t c = 0; c < block.inputs[0].size(); ++c)
                for (int32 i = 0; i < n; ++i)
                    block.inputs[0][c][size_t(i)] = o.input.empty()     ? sineAt(rate, start + size_t(i))
                                                    : c < fileChannels ? fileBlock[size_t(i) * fileChannels + c]
                                                                       : 0.f;
        const ResultCode result = plugin->process(block);
        ++blocks;
        done += size_t(n);
        if (result != resultOk) {
            err << "qpx3host: process answered " << result << " in block " << blocks << "\n";
            return 1;
        }
        if (!block.outputs.empty())
            for (size_t c = 0; c < outChannels; ++c)
                for (int32 i = 0; i < n; ++i) {
                    const float v = block.outputs[0][c][size_t(i)];
                    // Interleaves the separate channels into the frame order the writer is given.
                    outBlock[size_t(i) * outChannels + c] = v;
                    peaks[c].add(v);
                }
        if (!o.output.empty() && outChannels > 0 && !writer.write(outBlock.data(), n, error)) {
            err << "qpx3host: " << error << "\n";
            return 1;
        }
        for (const auto& change : plugin->lastOutputChanges())
            outputParams[change.first] = change.second;
        if (frames == 0)
            break;
    }
    plugin->setActive(false);
    out << "processed: " << blocks << " blocks, " << done << " frames at " << rate << " Hz\n";
    for (size_t c = 0; c < peaks.size(); ++c)
        out << "output " << c + 1 << " peak: " << peaks[c].text() << "\n";
    for (const auto& change : outputParams)
        out << "output parameter " << change.first << " = " << std::setprecision(6) << change.second << "\n";

    if (!o.output.empty()) {
        // The channel test comes first because the writer was never opened for a plug-in without
        // outputs.
        if (outChannels == 0 || !writer.finish(error)) {
            err << "qpx3host: " << (outChannels == 0 ? "the plug-in has no output to write" : error) << "\n";
            return 1;
        }
        out << "written: " << o.output << "\n";
    }
    // Whether writes to the device were lost: asked once what was set has
    // gone to it and each write has come to its end, after which nothing
    // more goes to it. A run without the editor is done with the device
    // here, so the values it lists are known to be on the device or not.
    int lost = -1;
    if (o.listParams && o.editorSeconds < 0)
        lost = plugin->deviceWritesLost(true);
    if (o.listParams)
        printParameters(*plugin, out, lost == 1 ? &read : nullptr);
    if (!o.savePreset.empty()) {
        if (!plugin->savePreset(o.savePreset, nullptr, error)) {
            err << "qpx3host: " << error << "\n";
            return 1;
        }
        out << "preset saved: " << o.savePreset << "\n";
    }
    if (o.editorSeconds >= 0) {
        if (!plugin->openEditor(error)) {
            err << "qpx3host: " << error << "\n";
            return 1;
        }
        ViewRect size{0, 0, 0, 0};
        plugin->getEditorView()->getSize(&size);
        out << "editor: " << size.getWidth() << " x " << size.getHeight() << "\n";
        if (o.window) {
            // Pushes the report out before the window runner takes control, which may last until
            // the user closes the window.
            out.flush();
            if (!windowRunner || !windowRunner(*plugin, o.editorSeconds, o.screenshot, error)) {
                // The editor was opened above, so the failure path has to close it too.
                plugin->closeEditor();
                err << "qpx3host: " << (windowRunner ? error : std::string("this build shows no windows")) << "\n";
                return 1;
            }
        } else {
            plugin->runEditor(o.editorSeconds);
        }
        plugin->closeEditor();
        out << "editor closed\n";
    }
    // Writes to the device were refused or never finished since it was
    // opened: what the command set may be among them.
    if (lost < 0)
        lost = plugin->deviceWritesLost(true);
    if (lost == 1) {
        err << "qpx3host: the ZQ640 did not take every write: settings made here may not have reached it\n";
        // Lost writes fail the run only when the command line set something, by value or by
        // preset; otherwise the message is just a warning.
        if (!o.sets.empty() || !o.loadPreset.empty())
            return 1;
    }
    return 0;
}

} // namespace

int runHostTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                EditorWindowRunner windowRunner, const std::function<void()>& openDisplay)
{
    // Looked for in every position before anything is parsed, so help wins over any other
    // argument, even one that would be an option's value.
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            out << kSynopsis << kHelp;
            return 0;
        }
    }
    const auto usage = [&err](const std::string& complaint) {
        err << "qpx3host: " << complaint << "\n" << kSynopsis << "Try 'qpx3host --help' for more.\n";
        return 2;
    };
    if (args.size() == 2 && args[0] == "list")
        return listModule(args[1], out, err);
    if (args.size() >= 2 && args[0] == "run") {
        RunOptions options;
        const std::string complaint = parseRun(args, options);
        if (!complaint.empty())
            return usage(complaint);
        // Tested after parsing because the options may come in any order; a negative time means
        // --editor was absent.
        if ((options.window || !options.screenshot.empty()) && options.editorSeconds < 0)
            return usage("--window and --screenshot need --editor");
        return runPlugin(options, out, err, windowRunner, openDisplay);
    }
    if (args.empty())
        return usage("list or run is needed");
    // What gets here is either command without a module, or list with too many arguments; run with
    // a module has already returned.
    if (args[0] == "list" || args[0] == "run")
        return usage(args.size() == 1 ? args[0] + " needs a MODULE" : "list takes one MODULE only");
    return usage((args[0][0] == '-' ? "unknown option " : "unknown command ") + args[0]);
}

} // namespace qpx3host
