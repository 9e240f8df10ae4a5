// Channel-strip presets across the two programs that make them: the mixer's
// effect window on a single strip (the editor library, 720-byte chunk) and a
// pane of the DAW host on a one-port channel (the mono plug-in, 756-byte
// chunk, filed under the library's mono class id as the pane files it). Both sides bind to the same staged parameter memory
// on a simulated ZQ640 of the test's own, each on a DSP unit of its own; a
// preset loads whole when the unit it lands on ends up holding what the
// unit of the side that saved it holds: name, spot tables and parameters.
// The DAW host's program itself saves one from its strip's window too.
#include "EffectStackFixture.h"
#include "DevSimProcess.h"
#include "TrafficBudget.h"
#include "DoDevaz.h"
#include "EffectManager.h"
#include "EffectModule.h"
#include "EffectWindow.h"
#include "IZQEffect.h"
#include "CustomComboBoxController.h"
#include "MyQpxPresetFile.h"
#include "MySettings.h"
#include "PaneClassIds.h"
#include "SetupData.h"
#include "TestApp.h"
#include "ToggleButtonController.h"

#include "ServiceFixture.h"

#include "MemoryStream.h"
#include "Module.h"
#include "PluginInstance.h"

#include "ItemIds.h"
#include "ItemTable.h"

#include "sdk/base/streams/filestream.h"
#include "sdk/base/streams/presetfile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMessageBox>
#include <QPluginLoader>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>

#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

using namespace Ostrel;

namespace {

constexpr int kStrip = 2;
constexpr int kParams = 22;

using Bytes = std::vector<char>;

// ---- a state written from the format, independent of the code under test ----

void putLE(Bytes& out, uint64_t v, int n)
{
    for (int i = 0; i < n; ++i)
        out.push_back(char(v >> (8 * i)));
}
void putBEFloat(Bytes& out, float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    for (int i = 3; i >= 0; --i)
        out.push_back(char(u >> (8 * i)));
}
void putLEFloat(Bytes& out, float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    putLE(out, u, 4);
}
// One chunk with ids and lengths `width` bytes wide (8: the plug-ins', 4: the
// editor libraries').
Bytes chunk(const char id[4], const Bytes& body, int width)
{
    Bytes out(size_t(width - 4), 0);
    out.insert(out.end(), id, id + 4);
    putLE(out, body.size(), width);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

struct StripState {
    std::string name;
    short tables[10][17];
    float params[kParams];
};

// A state no default has: every spot value of its own inside its item's
// range, a Focus Blend position between two spots.
StripState distinctState(const std::string& name, int seed)
{
    StripState s{};
    s.name = name;
    for (int k = 0; k < 10; ++k)
        for (int e = 0; e < 17; ++e) {
            const T_SMD_ITEM* item = smd_GetItem(smdMorphPointItemTbl[e]);
            const long low = smd_IsSigned(*item) ? item->min.SLNG : long(item->min.ULNG);
            const long high = smd_IsSigned(*item) ? item->max.SLNG : long(item->max.ULNG);
            s.tables[k][e] = short(low + (high - low) * ((k * 7 + e * 3 + seed) % 11 + 1) / 13);
        }
    for (int i = 0; i < kParams; ++i)
        s.params[i] = float((i * 5 + seed) % 9 + 1) / 10.f;
    s.params[18] = s.params[19] = s.params[21] = 0.f;  // no bypass
    s.params[20] = 50.f / 120.f;                        // Focus Blend 50
    return s;
}

// "0000", the 22 values most significant byte first, the chunk.
Bytes componentState(const StripState& s, int width)
{
    Bytes info;
    putLE(info, 2, width);
    Bytes zbd(256, 0);
    std::memcpy(zbd.data(), s.name.data(), std::min<size_t>(s.name.size(), 255));
    for (const auto& table : s.tables)
        for (short v : table)
            putLE(zbd, uint16_t(v), 2);
    Bytes prm;
    for (float v : s.params)
        putLEFloat(prm, v);
    Bytes body = chunk("FINF", info, width);
    for (const Bytes& part : {chunk("ZBD ", zbd, width), chunk("PRM ", prm, width)})
        body.insert(body.end(), part.begin(), part.end());
    Bytes out{'0', '0', '0', '0'};
    for (float v : s.params)
        putBEFloat(out, v);
    const Bytes whole = chunk("CHST", body, width);
    out.insert(out.end(), whole.begin(), whole.end());
    return out;
}

// ---- the DAW host's side ----

// The extension's device service as far as a pane's plug-in needs it: the
// plug-in is handed the test's memory on its own unit.
class PaneService : public moduletest::FakeService {
public:
    int32 RegisterPlugin(IKorvanePlugin* p) override
    {
        FakeService::RegisterPlugin(p);
        if (!memory || !p)
            return 1;
        p->SetMemAPI(memory, unit, true);
        p->SetAvailable(1);
        return 0;
    }
    IZQMemAPI* memory = nullptr;
    uint16 unit = 0;
};

std::string stagedPlugin()
{
    const char* stage = std::getenv("ZQ640_STAGE_DIR");
    return std::string(stage ? stage : "stage") + "/QPX3/ZQ640-DoDevaz_m.bundle";
}

class CrossPresets : public EffectStackTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EffectStackTest::SetUp());
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override
    {
        pane.reset();
        paneModule.reset();
        moduletest::currentService() = nullptr;
        EffectStackTest::TearDown();
    }
    // The mixer's window on the strip, the effect on; its unit.
    EffectWindow* openWindow()
    {
        DoDevaz* strip = showStrip(kStrip);
        EffectModule* module = strip->effectModule();
        if (!switchEffectOn(strip, kStrip))
            return nullptr;
        mixerUnit = uint16_t(dev.get(ChFxInsPrePatch, kStrip) - 1);
        zqtest::waitOnGui([&] { return module->editButton()->isEnabled(); });
        module->editButton()->setOn(true);
        return doc->effectManager()->chEffectWindow(kStrip);
    }
    // The library the window shows (the loader hands out the same object).
    IZQEffect* library()
    {
        QPluginLoader loader(EffectWindow::fxFolder(QCoreApplication::applicationDirPath()) +
                             "/libChannelStrip_ZQ640.so");
        return qobject_cast<IZQEffect*>(loader.instance());
    }
    // The plug-in as a pane hosts it, on another unit of the same memory.
    void openPane()
    {
        service.memory = doc->memApi();
        service.unit = mixerUnit == 5 ? 6 : 5;
        moduletest::currentService() = &service;
        std::string error;
        paneModule = qpx3host::Module::load(stagedPlugin(), error);
        ASSERT_TRUE(paneModule) << error;
        pane = qpx3host::PluginInstance::create(*paneModule, paneModule->getClasses()[0], error);
        ASSERT_TRUE(pane) << error;
    }
    // What a pane does: the plug-in's state under the library's class id.
    bool paneSaves(const std::string& path)
    {
        Qpx::FileStream* stream = Qpx::FileStream::open(path.c_str(), "wb");
        if (!stream)
            return false;
        const bool ok = Qpx::PresetFile::savePreset(stream, FUID(kChannelStripMonoComponentId),
                                                    pane->getComponent());
        stream->release();
        return ok;
    }
    bool paneLoads(const std::string& path)
    {
        Qpx::FileStream* stream = Qpx::FileStream::open(path.c_str(), "rb");
        if (!stream)
            return false;
        const bool ok = Qpx::PresetFile::loadPreset(stream, FUID(kChannelStripMonoComponentId),
                                                    pane->getComponent(), pane->getController());
        stream->release();
        return ok;
    }
    std::string file(const char* name) const { return folder.filePath(name).toStdString(); }

    // Every item the strip's state reaches in the device, on one unit.
    struct Item {
        uint16_t id, channel, index;
    };
    std::vector<Item> stripItems(uint16_t unit) const
    {
        std::vector<Item> items;
        for (uint16_t i = 0; i < 256; ++i)
            items.push_back({MorphSystemName, unit, i});
        for (uint16_t id = MorphCompAttack; id <= MorphEqPeqGain; ++id)
            for (uint16_t spot = 0; spot < 9; ++spot)
                items.push_back({id, uint16_t(unit * 9 + spot), 0});
        for (uint16_t id = FxCompBypass; id <= FxEqPeqGain; ++id)
            items.push_back({id, unit, 0});
        return items;
    }
    // Items that differ between the two units' strips.
    std::vector<std::string> differences(uint16_t a, uint16_t b) const
    {
        std::vector<std::string> out;
        const std::vector<Item> left = stripItems(a), right = stripItems(b);
        for (size_t i = 0; i < left.size(); ++i) {
            const uint32_t x = dev.get(left[i].id, left[i].channel, left[i].index);
            const uint32_t y = dev.get(right[i].id, right[i].channel, right[i].index);
            if (x != y)
                out.push_back(std::to_string(left[i].id) + "/" + std::to_string(left[i].channel) + "[" +
                              std::to_string(left[i].index) + "]: " + std::to_string(x) + " vs " + std::to_string(y));
        }
        return out;
    }
    ::testing::AssertionResult sameStrip(uint16_t a, uint16_t b) const
    {
        std::vector<std::string> d;
        if (devsim::waitUntil([&] { return (d = differences(a, b)).empty(); }, 8000))
            return ::testing::AssertionSuccess();
        ::testing::AssertionResult r = ::testing::AssertionFailure();
        r << d.size() << " items differ:";
        for (size_t i = 0; i < d.size() && i < 12; ++i)
            r << "\n  " << d[i];
        return r;
    }
    std::string deviceName(uint16_t unit) const { return dev.getText(MorphSystemName, unit); }

    QTemporaryDir folder;
    moduletest::GetterModule getter;
    PaneService service;
    std::unique_ptr<qpx3host::Module> paneModule;
    std::unique_ptr<qpx3host::PluginInstance> pane;
    uint16_t mixerUnit = 0;
};

TEST_F(CrossPresets, APanePresetLoadsWholeInTheMixerAndAMixerPresetInThePane)
{
    EffectWindow* window = openWindow();
    ASSERT_NE(window, nullptr) << dev.text("log");
    ASSERT_NE(window->currentEditor(), nullptr);
    IZQEffect* effect = library();
    ASSERT_NE(effect, nullptr);
    ASSERT_NO_FATAL_FAILURE(openPane());
    const uint16_t paneUnit = service.unit;

    // The pane's plug-in takes a state of its own and saves it as the pane does.
    const std::vector<char> paneState = componentState(distinctState("Pane-Ωmega 声", 1), 8);
    ASSERT_TRUE(pane->setState(paneState, {}));
    const std::string fromPane = file("from-pane.qpxpreset");
    ASSERT_TRUE(paneSaves(fromPane));
    ASSERT_TRUE(devsim::waitUntil([&] { return deviceName(paneUnit) == "Pane-Ωmega 声"; }));
    ASSERT_FALSE(differences(mixerUnit, paneUnit).empty());

    EXPECT_TRUE(window->loadPreset(QString::fromStdString(fromPane)));
    EXPECT_TRUE(devsim::trafficSettles(dev));
    EXPECT_TRUE(sameStrip(mixerUnit, paneUnit)) << "the pane's preset in the mixer";
    EXPECT_EQ(deviceName(mixerUnit), "Pane-Ωmega 声");

    // The mixer's editor takes another state and the window's file class
    // saves it (720-byte chunk); the pane loads it whole.
    auto* mixerState = new qpx3host::MemoryStream(componentState(distinctState("Mixer-Δ", 4), 4));
    ASSERT_EQ(resultOk, effect->getQpxComponent()->setState(mixerState));
    mixerState->release();
    ASSERT_TRUE(devsim::waitUntil([&] { return deviceName(mixerUnit) == "Mixer-Δ"; }));
    const std::string fromMixer = file("from-mixer.qpxpreset");
    ASSERT_TRUE(MyQpxPresetFile(effect->getQpxComponent()).save(fromMixer.c_str(), effect->uid()));
    ASSERT_FALSE(differences(mixerUnit, paneUnit).empty());

    EXPECT_TRUE(paneLoads(fromMixer));
    EXPECT_TRUE(devsim::trafficSettles(dev));
    EXPECT_TRUE(sameStrip(paneUnit, mixerUnit)) << "the mixer's preset in the pane";
    EXPECT_EQ(deviceName(paneUnit), "Mixer-Δ");
}

TEST_F(CrossPresets, EachSideRefusesAPresetOfAnotherEffectOrOneItCannotRead)
{
    EffectWindow* window = openWindow();
    ASSERT_NE(window, nullptr) << dev.text("log");
    ASSERT_NO_FATAL_FAILURE(openPane());
    const std::string reverb = file("reverb.qpxpreset");
    {
        Qpx::FileStream* stream = Qpx::FileStream::open(reverb.c_str(), "wb");
        ASSERT_NE(stream, nullptr);
        EXPECT_TRUE(Qpx::PresetFile::savePreset(stream, FUID(kRevHallComponentId), pane->getComponent()));
        stream->release();
    }
    // A strip preset whose chunk has lost its file information: its
    // parameter list alone would still load.
    ASSERT_TRUE(pane->setState(componentState(distinctState("Damaged", 2), 8), {}));
    const std::string broken = file("broken.qpxpreset");
    ASSERT_TRUE(paneSaves(broken));
    {
        QFile f(QString::fromStdString(broken));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        const int at = bytes.indexOf("FINF");
        ASSERT_GE(at, 0);
        bytes[at + 3] = 'X';
        f.seek(0);
        f.write(bytes);
    }

    zqtest::MessageBoxWatcher boxes(QMessageBox::Ok);
    EXPECT_FALSE(window->loadPreset(QString::fromStdString(reverb)));
    EXPECT_FALSE(window->loadPreset(QString::fromStdString(broken)));
    ASSERT_EQ(boxes.seen().size(), 2u);
    EXPECT_EQ(boxes.seen()[0].text, "This preset file doesn't match effect type.");
    EXPECT_EQ(boxes.seen()[1].text,
              "Failed to load preset file.\nthe state has a chunk that cannot be read: no file information chunk");

    EXPECT_FALSE(paneLoads(reverb));
    EXPECT_FALSE(paneLoads(broken));
}

// Words from the test that the host's script waits for (wait-file): go at
// the script's step, quit at its end.
const char* const kGo = "/go";
const char* const kQuit = "/quit";
std::string gatePath(const QString& home, const char* gate) { return home.toStdString() + gate; }
void openGate(const QString& home, const char* gate) { std::ofstream(gatePath(home, gate)) << "go\n"; }
std::string waitFor(const QString& home, const char* gate)
{
    return "wait-file \"" + gatePath(home, gate) + "\" 600\n";
}

// The staged DAW host program with the staged extension, on the test's
// simulator, running a script that gives a one-port track its pane, then
// STEPS, and quits once the test opens kQuit.
std::unique_ptr<QProcess> startHostScript(const QString& home, const std::string& socket, const std::string& steps)
{
    for (const char* gate : {kGo, kQuit})
        std::remove(gatePath(home, gate).c_str());
    const char* stageEnv = std::getenv("ZQ640_STAGE_DIR");
    const QString stage = QString::fromLocal8Bit(stageEnv ? stageEnv : "stage");
    QDir(home).mkpath("data");
    QDir(home).mkpath("config");
    if (QDir(home).mkpath("modules"))
        QFile::link(stage + "/HostExtensions/zq640_extension.bundle", home + "/modules/zq640_extension.bundle");
    std::ofstream((home + "/script.txt").toStdString()) << R"(answer-alert 2 checked
select-audio-device "Ostrel ZQ640"
new-project Session
assign-ports in "Audio 1" "ZQ640 Analog In 1"
wait-track-pane "Audio 1" 120
)" << steps << "\n" << waitFor(home, kQuit) << "quit\n";
    auto host = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_RUNTIME_DIR", home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ZQ640_DEVSIM_SOCKET", QString::fromStdString(socket));
    env.insert("ZQ640_IPC_SUFFIX", QString("crosspreset%1").arg(::getpid()));
    // Leaks are checked at the host's exit (the test's ASAN_OPTIONS), but not
    // those of the system's libraries.
    env.insert("LSAN_OPTIONS", "suppressions=" + qEnvironmentVariable("ZQ640_SOURCE_DIR") +
                                   "/hosts/qpx3host/tests/e2e/lsan-programs.supp");
    host->setProcessEnvironment(env);
    host->setProcessChannelMode(QProcess::ForwardedChannels);
    host->start(stage + "/bin/stavio-host", {"--modules", home + "/modules", "--plugins", stage + "/QPX3", "--script",
                                             home + "/script.txt", "--pool", home + "/pool.txt"});
    return host;
}

// The script puts the strip on the track's post insert, opens its window and
// ends with ACTION once the test opens kGo.
std::unique_ptr<QProcess> startHostProgram(const QString& home, const std::string& socket, const std::string& action)
{
    return startHostScript(home, socket,
                           "set-track-pane \"Audio 1\" insertMode 1\nset-track-pane \"Audio 1\" editInsert 1\n" +
                               waitFor(home, kGo) + action);
}

// The DAW host's own program claims the test's simulator while the mixer's
// port is closed, saves the strip from its window and quits; the mixer's
// window lists that file among its presets and loads it on its own strip
// when it is picked. The mixer saves another state into its own preset
// folder, and a second run of the host picks it in its pane's list.
TEST_F(CrossPresets, PresetsSavedByTheHostProgramsPaneAndByTheMixerLoadWholeOnTheOtherSide)
{
    const QString home = folder.path();
    const char* window = "\"Ostrel ZQ640 Channel Strip 1\"";
    const auto paneBlock = [&] {
        const uint32_t insert = dev.get(ChFxInsPostPatch, 0);
        return insert ? int(insert - 1) : -1;
    };
    const auto snapshot = [&](uint16_t unit) {
        std::vector<uint32_t> values;
        for (const Item& item : stripItems(unit))
            values.push_back(dev.get(item.id, item.channel, item.index));
        return values;
    };
    // Items of UNIT that differ from VALUES, as "id/channel[index]".
    std::vector<std::string> d;
    const auto differ = [&](uint16_t unit, const std::vector<uint32_t>& values) {
        d.clear();
        const std::vector<Item> items = stripItems(unit);
        for (size_t i = 0; i < items.size(); ++i)
            if (dev.get(items[i].id, items[i].channel, items[i].index) != values[i])
                d.push_back(std::to_string(items[i].id) + "/" + std::to_string(items[i].channel) + "[" +
                            std::to_string(items[i].index) + "]");
        return !d.empty();
    };

    // The mixer lets go of the device while the host holds it.
    doc->memApi()->ClosePort();
    std::unique_ptr<QProcess> host = startHostProgram(home, dev.socket(), std::string("save-preset ") + window + " \"Host Saved\"");
    ASSERT_TRUE(host->waitForStarted(10000));
    // Saved once the strip is on and the device has settled.
    EXPECT_TRUE(devsim::waitUntil([&] { return paneBlock() >= 0 || host->state() == QProcess::NotRunning; }, 120000));
    EXPECT_TRUE(trafficSettles());
    openGate(home, kGo);
    QString saved;
    const bool found = devsim::waitUntil(
        [&] {
            QDirIterator it(home + "/data", {"Host Saved.qpxpreset"}, QDir::Files, QDirIterator::Subdirectories);
            if (!it.hasNext())
                return host->state() == QProcess::NotRunning;
            saved = it.next();
            return QFileInfo(saved).size() > 756;
        },
        180000);
    ASSERT_TRUE(found && !saved.isEmpty()) << "no preset saved by the host";
    // The pane's unit while the host holds it: what the preset must carry.
    ASSERT_GE(paneBlock(), 0) << "no strip on the track's insert";
    const std::vector<uint32_t> paneValues = snapshot(uint16_t(paneBlock()));
    const std::string paneName = deviceName(uint16_t(paneBlock()));
    openGate(home, kQuit);
    ASSERT_TRUE(host->waitForFinished(60000)) << "the host did not quit";
    EXPECT_EQ(host->exitCode(), 0);

    // The mixer takes the device back and its strip a state of its own.
    // It finds the host's presets where the host keeps them.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const bool hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", (home + "/data").toUtf8());
    struct Restore {
        std::function<void()> f;
        ~Restore() { f(); }
    } restore{[&] { hadDataHome ? (void)qputenv("XDG_DATA_HOME", dataHome) : (void)qunsetenv("XDG_DATA_HOME"); }};
    ASSERT_EQ(doc->memApi()->OpenPort(), S_OK) << dev.text("log");
    doc->modelService()->SendCommand(IModelService::XJ_REQUEST_ALL, nullptr, 0);
    EffectWindow* mixer = openWindow();
    ASSERT_NE(mixer, nullptr) << dev.text("log");
    IZQEffect* effect = library();
    ASSERT_NE(effect, nullptr);
    auto* mixerState = new qpx3host::MemoryStream(componentState(distinctState("Mixer-Δ", 4), 4));
    ASSERT_EQ(resultOk, effect->getQpxComponent()->setState(mixerState));
    mixerState->release();
    ASSERT_TRUE(devsim::waitUntil([&] { return deviceName(mixerUnit) == "Mixer-Δ"; }));
    ASSERT_TRUE(differ(mixerUnit, paneValues)) << "the mixer's strip already holds the pane's state";

    // The host's preset is in the window's list; picking it loads it.
    CustomComboBoxController* box = mixer->presetCombo();
    int listed = -1;
    for (int i = 0; box && i < box->count(); ++i)
        if (box->itemText(i).startsWith("Host Saved (") && QFileInfo(box->itemVal(i).toString()) == QFileInfo(saved))
            listed = i;
    ASSERT_GE(listed, 0) << "the mixer does not list the host's preset";
    box->setValue(listed, false);
    mixer->selected_presetCombo(listed);
    EXPECT_TRUE(trafficSettles());
    devsim::waitUntil([&] { return !differ(mixerUnit, paneValues); }, 8000);
    EXPECT_TRUE(d.empty()) << d.size() << " items differ from the pane's, first " << (d.empty() ? "" : d[0]);
    EXPECT_EQ(deviceName(mixerUnit), paneName);

    // Back: the mixer's file, in the mixer's own preset folder (its
    // settings file, where the host reads it, names the folder).
    mixerState = new qpx3host::MemoryStream(componentState(distinctState("Mixer-Ω", 5), 4));
    ASSERT_EQ(resultOk, effect->getQpxComponent()->setState(mixerState));
    mixerState->release();
    ASSERT_TRUE(devsim::waitUntil([&] { return deviceName(mixerUnit) == "Mixer-Ω"; }));
    ASSERT_TRUE(QDir(home).mkpath("mixer presets") && QDir(home).mkpath("config/Korvane"));
    mixer->setWorkingFolder(home + "/mixer presets/Mixer Saved.qpxpreset");
    const std::string fromMixer = (mixer->getWorkingFolder() + "/Mixer Saved.qpxpreset").toStdString();
    ASSERT_EQ(QDir(mixer->getWorkingFolder()), QDir(home + "/mixer presets"));
    ASSERT_TRUE(MyQpxPresetFile(effect->getQpxComponent()).save(fromMixer.c_str(), effect->uid()));
    {
        MySettings settings;  // written through at every change
        QFile::remove(home + "/config/Korvane/mixDeck ZQ640.conf");
        ASSERT_TRUE(QFile::copy(settings.fileName(), home + "/config/Korvane/mixDeck ZQ640.conf"))
            << settings.fileName().toStdString();
    }
    const std::vector<uint32_t> mixerValues = snapshot(mixerUnit);
    // A third state, so that whichever unit the pane lands on must change.
    mixerState = new qpx3host::MemoryStream(componentState(distinctState("Mixer-Σ", 6), 4));
    ASSERT_EQ(resultOk, effect->getQpxComponent()->setState(mixerState));
    mixerState->release();
    ASSERT_TRUE(devsim::waitUntil([&] { return deviceName(mixerUnit) == "Mixer-Σ"; }));
    doc->memApi()->ClosePort();

    host = startHostProgram(home, dev.socket(),
                            std::string("load-preset ") + window + " \"Mixer Saved (mixDeck ZQ640)\"");
    ASSERT_TRUE(host->waitForStarted(10000));
    // Loaded once the strip is on and the device has settled.
    EXPECT_TRUE(devsim::waitUntil([&] { return paneBlock() >= 0 || host->state() == QProcess::NotRunning; }, 120000));
    EXPECT_TRUE(trafficSettles());
    openGate(home, kGo);
    EXPECT_TRUE(devsim::waitUntil([&] { return paneBlock() >= 0 && !differ(uint16_t(paneBlock()), mixerValues); },
                                  120000))
        << d.size() << " items differ from the mixer's, first " << (d.empty() ? "" : d[0]);
    EXPECT_TRUE(trafficSettles());
    EXPECT_EQ(deviceName(uint16_t(paneBlock())), "Mixer-Ω");
    openGate(home, kQuit);
    ASSERT_TRUE(host->waitForFinished(60000)) << "the host did not quit";
    EXPECT_EQ(host->exitCode(), 0);
}

// The host's pane moves its strip from the post to the pre insert, and the
// host quits: the strip leaves the device with it. The mixer's strip then
// takes a unit that no other channel's insert holds.
TEST_F(CrossPresets, AStripTheHostProgramMovedLeavesWithItAndTheMixerTakesAUnitOfItsOwn)
{
    // Every channel's insert units on the device, as "channel:unit".
    const auto inserts = [&] {
        std::vector<std::pair<int, int>> held;
        for (uint16_t c = 0; c < 28; ++c)
            for (uint16_t id : {ChFxInsPrePatch, ChFxInsPostPatch})
                if (const uint32_t patch = dev.get(id, c))
                    held.push_back({c, int(patch) - 1});
        return held;
    };
    const auto describe = [](const std::vector<std::pair<int, int>>& held) {
        std::string out;
        for (const auto& h : held)
            out += " " + std::to_string(h.first) + ":" + std::to_string(h.second);
        return out.empty() ? std::string(" none") : out;
    };

    doc->memApi()->ClosePort();
    const QString home = folder.path();
    std::unique_ptr<QProcess> host = startHostScript(home, dev.socket(),
                                                     "set-track-pane \"Audio 1\" insertMode 1\n" + waitFor(home, kGo) +
                                                         "set-track-pane \"Audio 1\" insertMode 2");
    ASSERT_TRUE(host->waitForStarted(10000));
    // Moved once the strip is on the post insert and the device has settled.
    EXPECT_TRUE(devsim::waitUntil(
        [&] { return dev.get(ChFxInsPostPatch, 0) != 0 || host->state() == QProcess::NotRunning; }, 120000));
    EXPECT_TRUE(trafficSettles());
    openGate(home, kGo);
    EXPECT_TRUE(devsim::waitUntil(
        [&] { return dev.get(ChFxInsPrePatch, 0) != 0 || host->state() == QProcess::NotRunning; }, 120000));
    EXPECT_TRUE(trafficSettles()) << "the host's pane moved its strip";
    EXPECT_EQ(describe(inserts()), " 0:0") << "the pane's strip on the pre insert";
    openGate(home, kQuit);
    ASSERT_TRUE(host->waitForFinished(60000)) << "the host did not quit";
    EXPECT_EQ(host->exitCode(), 0);
    EXPECT_TRUE(trafficSettles()) << "the host quit";
    EXPECT_EQ(describe(inserts()), " none") << "inserts left on the device by the host";

    ASSERT_EQ(doc->memApi()->OpenPort(), S_OK) << dev.text("log");
    doc->modelService()->SendCommand(IModelService::XJ_REQUEST_ALL, nullptr, 0);
    ASSERT_NE(openWindow(), nullptr) << dev.text("log");
    EXPECT_TRUE(trafficSettles()) << "the mixer put its strip on";
    const std::vector<std::pair<int, int>> held = inserts();
    std::vector<int> units;
    for (const auto& h : held)
        units.push_back(h.second);
    std::sort(units.begin(), units.end());
    EXPECT_EQ(std::adjacent_find(units.begin(), units.end()), units.end()) << "a unit held twice:" << describe(held);
    EXPECT_EQ(describe(held), " " + std::to_string(kStrip) + ":" + std::to_string(mixerUnit));
}

}  // namespace
