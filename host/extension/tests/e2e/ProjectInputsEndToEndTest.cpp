// The stored inputs of a project and the inputs of the device: an input
// keeps its settings while its ports come and go and goes with its track; a
// mistyped input count takes nothing away; a track that leaves inputs gives
// them their pairing back; every text of the project is written back in the
// form it was read in.
#include "HostSession.h"

#include "ItemIds.h"

#include <fstream>
#include <iterator>

namespace exttest {
namespace {

std::string fileText(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text with the whole line that starts with head replaced.
bool replaceLine(std::string& text, const std::string& head, const std::string& line)
{
    const size_t at = text.find(head);
    if (at == std::string::npos)
        return false;
    text.replace(at, text.find('\n', at) - at, line);
    return true;
}

class ProjectInputs : public HostSession {
protected:
    void rate(const char* r)
    {
        const auto result = sim->ctl(std::string("rate ") + r);
        ASSERT_TRUE(result.ok) << result.text;
    }
    int alertsNaming(const std::string& what) const
    {
        int n = 0;
        for (const std::string& l : host->getLog().lines())
            n += l.rfind("alert \"", 0) == 0 && l.find(what) != std::string::npos ? 1 : 0;
        return n;
    }
};

// Two of four inputs on ADAT ports that the device does not have at 96 kHz:
// opened there they wait; the ports come at 48 kHz, where they get their
// settings, and go again at 96 kHz, twice. Every save keeps all four with
// their settings, byte for byte the file saved before; removing a track
// takes its input out.
TEST_F(ProjectInputs, InputsKeepTheirSettingsThroughTheComingsAndGoingsOfTheirPorts)
{
    followDeviceRate = true;
    startHost();
    ASSERT_TRUE(host->getMixer().addTrack({"Audio 2", true, {"ZQ640 ADAT A In 7", "ZQ640 ADAT A In 8"}}));
    ASSERT_TRUE(host->getMixer().addTrack({"Audio 3", true, {"ZQ640 ADAT B In 6"}}));
    ASSERT_TRUE(host->getMixer().addTrack({"Audio 4", true, {"ZQ640 Analog In 5"}}));
    ASSERT_TRUE(idleUntil([&] { return pane("Audio 2") && pane("Audio 3") && pane("Audio 4"); })) << log();
    ASSERT_TRUE(settles());
    ASSERT_TRUE(paneSet("Audio 2", "reverbSend", 55));
    ASSERT_TRUE(paneSet("Audio 3", "reverbSend", 66));
    ASSERT_TRUE(paneSet("Audio 4", "reverbSend", 44));
    ASSERT_TRUE(settles());
    const std::string first = dir.file("four.stv");
    ASSERT_TRUE(save(first));

    rate("96000");
    ASSERT_TRUE(idleUntil([&] { return !pane("Audio 2") && !pane("Audio 3"); })) << log();
    ASSERT_TRUE(settles());
    ASSERT_TRUE(openRecalled(first));
    ASSERT_TRUE(settles());
    idle(2500);
    EXPECT_EQ(alertsNaming("\"Audio 2\" (ZQ640 ADAT A In 7, ZQ640 ADAT A In 8)"), 1) << log();
    const std::string opened = dir.file("opened.stv");
    ASSERT_TRUE(save(opened));
    const std::string whole = fileText(opened);
    {
        auto set = readStoredSet(opened);
        ASSERT_EQ(set["PNNUMS0"], "4") << whole;
        EXPECT_EQ(set["IBSNAME01"], "Audio 2");
        EXPECT_EQ(set["RSEND0-1"], "55");
        EXPECT_EQ(set["IBSNAME02"], "Audio 3");
        EXPECT_EQ(set["RSEND0-2"], "66");
    }

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        rate("48000");
        ASSERT_TRUE(idleUntil([&] { return pane("Audio 2") && pane("Audio 3"); })) << log();
        // The waiting inputs have their settings on the device (ADAT A In 7
        // is channel 14, ADAT B In 6 channel 21).
        EXPECT_TRUE(idleUntil([&] { return device(ChSendFxBusLevel, 14) == 55 && device(ChSendFxBusLevel, 21) == 66; }))
            << device(ChSendFxBusLevel, 14) << " " << device(ChSendFxBusLevel, 21);
        EXPECT_TRUE(settles());
        EXPECT_EQ(paneGet("Audio 2", "reverbSend"), 55);
        rate("96000");
        ASSERT_TRUE(idleUntil([&] { return !pane("Audio 2") && !pane("Audio 3"); })) << log();
        EXPECT_TRUE(settles());
        idle(1500);
        const std::string again = dir.file("again.stv");
        ASSERT_TRUE(save(again));
        EXPECT_EQ(fileText(again), whole) << "the inputs kept what they held";
    }

    // An input goes with its track, and only then; the others keep the
    // indices they were read at.
    ASSERT_TRUE(host->getMixer().removeTrack("Audio 3", true));
    idle(1500);
    const std::string removed = dir.file("removed.stv");
    ASSERT_TRUE(save(removed));
    auto set = readStoredSet(removed);
    EXPECT_EQ(set["PNNUMS0"], "3");
    EXPECT_EQ(set["IBSNAME01"], "Audio 2");
    EXPECT_EQ(set.count("IBSNAME02"), 0u);
    EXPECT_EQ(set["IBSNAME03"], "Audio 4");
    EXPECT_EQ(fileText(removed).find("Audio 3"), std::string::npos);
}

// A track whose name is longer than the stored field holds (259 bytes): the
// file keeps as much of it as fits, no character cut in two, and the person
// is told once; by that name the input keeps its settings while its port is
// away and gets them back with it, and a recall finds the track.
TEST_F(ProjectInputs, ATrackNameLongerThanTheFileHoldsIsKeptAsFarAsItFitsAndSaid)
{
    followDeviceRate = true;
    startHost();
    const std::string name = std::string(258, 'a') + "\xC3\xA9" + std::string(40, 'b');
    const std::string kept(258, 'a');
    ASSERT_TRUE(host->getMixer().addTrack({name, true, {"ZQ640 ADAT A In 7"}}));
    ASSERT_TRUE(idleUntil([&] { return pane(name) != nullptr; })) << log();
    ASSERT_TRUE(settles());
    ASSERT_TRUE(paneSet(name, "reverbSend", 55));
    ASSERT_TRUE(settles());
    const std::string first = dir.file("long.stv");
    ASSERT_TRUE(save(first));
    {
        auto set = readStoredSet(first);
        EXPECT_EQ(set["IBSNAME01"], kept);
        EXPECT_EQ(set["RSEND0-1"], "55");
    }
    EXPECT_EQ(alertsNaming("is longer than a project's hardware settings hold"), 1) << log();

    // The port away (96 kHz): the input waits for it under the name stored.
    rate("96000");
    ASSERT_TRUE(idleUntil([&] { return !pane(name); })) << log();
    ASSERT_TRUE(settles());
    const std::string away = dir.file("away.stv");
    ASSERT_TRUE(save(away));
    {
        auto set = readStoredSet(away);
        EXPECT_EQ(set["IBSNAME01"], kept) << "the input was dropped";
        EXPECT_EQ(set["RSEND0-1"], "55");
    }
    rate("48000");
    ASSERT_TRUE(idleUntil([&] { return pane(name) != nullptr; })) << log();
    EXPECT_TRUE(idleUntil([&] { return device(ChSendFxBusLevel, 14) == 55; })) << device(ChSendFxBusLevel, 14);
    EXPECT_TRUE(settles());

    // Opened again, the stored input is the track's.
    ASSERT_TRUE(paneSet(name, "reverbSend", 20));
    ASSERT_TRUE(settles());
    ASSERT_TRUE(openRecalled(first));
    ASSERT_TRUE(settles());
    EXPECT_EQ(device(ChSendFxBusLevel, 14), 55u);
    EXPECT_EQ(paneGet(name, "reverbSend"), 55);
    EXPECT_EQ(alertsNaming("is longer than a project's hardware settings hold"), 1) << log();
}

// A track removed while the device is away: back, nothing names it, the
// device's inputs are not held for it, and the project does not keep it.
TEST_F(ProjectInputs, ADeletedTrackLeavesNothingBehind)
{
    startHost();
    ASSERT_TRUE(sim->ctl("unplug").ok);
    ASSERT_TRUE(idleUntil([&] { return !pane("Audio 1"); })) << log();
    ASSERT_TRUE(host->getMixer().removeTrack("Audio 1", true));
    idle(500);
    ASSERT_TRUE(sim->ctl("plug").ok);
    idle(3000);
    EXPECT_TRUE(settles());
    // Back: a track added now gets its pane.
    ASSERT_TRUE(host->getMixer().addTrack({"Vox", true, {"ZQ640 Analog In 5"}}));
    ASSERT_TRUE(idleUntil([&] { return pane("Vox") != nullptr; })) << log();
    EXPECT_TRUE(settles());
    idle(2500);
    EXPECT_EQ(alertsNaming("Audio 1"), 0) << log();
    EXPECT_EQ(countLog("found no input channel"), 0) << log();

    const std::string file = dir.file("after.stv");
    ASSERT_TRUE(save(file));
    const std::string text = fileText(file);
    auto set = readStoredSet(file);
    EXPECT_EQ(set["PNNUMS0"], "1") << text;
    EXPECT_EQ(set["IBSNAME00"], "Vox");
    EXPECT_EQ(text.find("Audio 1"), std::string::npos) << text;
}

// A stereo track on inputs 1+2 moved to 3+4 and back, a stereo track and a
// mono track on an even-numbered input removed: the inputs they leave are
// paired as before they took them.
TEST_F(ProjectInputs, ATrackThatLeavesInputsGivesThemTheirPairingBack)
{
    startHost();
    ASSERT_EQ(device(ChPairOnf, 0), 1u) << "\"Audio 1\" is stereo";
    ASSERT_EQ(device(ChPairOnf, 2), 0u);
    ASSERT_EQ(device(ChPairOnf, 4), 0u);

    ASSERT_TRUE(host->getMixer().assignTrackPorts("Audio 1", true, {"ZQ640 Analog In 3", "ZQ640 Analog In 4"}));
    ASSERT_TRUE(idleUntil([&] { return pane("Audio 1") && device(ChPairOnf, 2) == 1; })) << log();
    EXPECT_TRUE(settles());
    ASSERT_TRUE(host->getMixer().assignTrackPorts("Audio 1", true, {"ZQ640 Analog In 1", "ZQ640 Analog In 2"}));
    ASSERT_TRUE(idleUntil([&] { return pane("Audio 1") && device(ChPairOnf, 0) == 1; })) << log();
    EXPECT_TRUE(settles());
    EXPECT_EQ(device(ChPairOnf, 2), 0u);
    EXPECT_EQ(device(ChPairOnf, 3), 0u);
    EXPECT_EQ(device(ChPairOnf, 0), 1u);
    EXPECT_EQ(device(ChPairOnf, 1), 1u);

    ASSERT_TRUE(host->getMixer().addTrack({"Keys", true, {"ZQ640 Analog In 5", "ZQ640 Analog In 6"}}));
    ASSERT_TRUE(idleUntil([&] { return pane("Keys") && device(ChPairOnf, 4) == 1; })) << log();
    EXPECT_TRUE(settles());
    ASSERT_TRUE(host->getMixer().removeTrack("Keys", true));
    EXPECT_TRUE(idleUntil([&] { return device(ChPairOnf, 4) == 0; })) << log();
    EXPECT_TRUE(settles());
    EXPECT_EQ(device(ChPairOnf, 5), 0u);
    EXPECT_EQ(device(ChPairOnf, 0), 1u) << "\"Audio 1\" keeps its pair";

    // A mono track on the second input of a pair made on the front panel
    // (In 4 of In 3+4): the pair is given back when it leaves.
    front(ChPairOnf, 2, 1);
    ASSERT_TRUE(idleUntil([&] { return device(ChPairOnf, 2) == 1 && device(ChPairOnf, 3) == 1; })) << log();
    ASSERT_TRUE(settles());
    ASSERT_TRUE(host->getMixer().addTrack({"Vox", true, {"ZQ640 Analog In 4"}}));
    ASSERT_TRUE(idleUntil([&] { return pane("Vox") && device(ChPairOnf, 3) == 0; })) << log();
    EXPECT_TRUE(settles());
    ASSERT_TRUE(host->getMixer().removeTrack("Vox", true));
    EXPECT_TRUE(idleUntil([&] { return device(ChPairOnf, 2) == 1 && device(ChPairOnf, 3) == 1; })) << log();
    EXPECT_TRUE(settles());
}

// The stored set of a project file, as its text holds it.
std::string setText(const std::string& path)
{
    const std::string text = fileText(path);
    const size_t at = text.find("object\tZ640");
    return at == std::string::npos ? std::string() : text.substr(at);
}

// An input count that is missing, text or out of range, in a project whose
// input holds a strip the device does not have when it is opened: said once,
// the stored input is read whatever the count says and its strip reaches the
// device, the project is not taken as edited, and saved it holds the set as
// the file did, byte for byte.
TEST_F(ProjectInputs, AMistypedInputCountTakesNothingAway)
{
    startHost();
    ASSERT_TRUE(paneSet("Audio 1", "insertMode", 1));
    ASSERT_TRUE(idleUntil([&] { return device(ChFxInsPostPatch, 0) != 0; }));
    ASSERT_TRUE(paneSet("Audio 1", "driveAmount", 150));
    ASSERT_TRUE(settles());
    const std::string saved = dir.file("saved.stv");
    ASSERT_TRUE(save(saved));
    const std::string whole = fileText(saved);

    const struct {
        const char* what;
        std::string line;  // in place of "i\tPNNUMS0\t1"; empty: no line
    } cases[] = {
        {"missing", ""},
        {"text", "    s\tPNNUMS0\tx"},
        {"out of range", "    i\tPNNUMS0\t99999999999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = whole;
        const size_t at = text.find("    i\tPNNUMS0\t");
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, text.find('\n', at) + 1 - at, c.line.empty() ? std::string() : c.line + "\n");
        const std::string file = dir.file("typo.stv");
        std::ofstream(file) << text;
        // The device without the strip.
        front(ChFxInsPostPatch, 0, 0);
        ASSERT_TRUE(settles());
        const int named = alertsNaming("\"PNNUMS0\"");
        ASSERT_TRUE(openRecalled(file));
        EXPECT_TRUE(settles());
        idle(2500);
        EXPECT_EQ(alertsNaming("\"PNNUMS0\"") - named, 1) << log();
        const uint32 block = device(ChFxInsPostPatch, 0);
        ASSERT_NE(block, 0u) << "the stored strip is on the device";
        EXPECT_EQ(device(FxCompDrive, uint16(block - 1)), 150u);
        EXPECT_FALSE(host->getProjectService().currentProject()->isDirty());
        const std::string after = dir.file("after.stv");
        ASSERT_TRUE(save(after));
        EXPECT_EQ(setText(after), setText(file));
        ASSERT_TRUE(host->getProjectService().closeProject(host->getProjectService().currentProject(), true));
        host->getProjectService().newProject("start");
        ASSERT_TRUE(idleUntil([&] { return pane("Audio 1") != nullptr; })) << log();
        ASSERT_TRUE(settles());
    }
}

// A track's name and a spot table's name with bytes that are no UTF-8:
// read, shown and written back as U+FFFD, the track line and its stored
// input alike.
TEST_F(ProjectInputs, MalformedTextIsWrittenBackAsItIsShown)
{
    startHost();
    ASSERT_TRUE(paneSet("Audio 1", "insertMode", 1));
    ASSERT_TRUE(idleUntil([&] { return device(ChFxInsPostPatch, 0) != 0; }));
    ASSERT_TRUE(settles());
    const std::string saved = dir.file("saved.stv");
    ASSERT_TRUE(save(saved));
    std::string text = fileText(saved);
    const std::string bad = "Au\xFF" "dio \xC0\xAF" "1";
    const std::string good = "Au\xEF\xBF\xBD" "dio \xEF\xBF\xBD\xEF\xBF\xBD" "1";
    ASSERT_TRUE(replaceLine(text, "track\tin\tAudio 1\t", "track\tin\t" + bad + "\tZQ640 Analog In 1\tZQ640 Analog In 2"));
    ASSERT_TRUE(replaceLine(text, "    s\tIBSNAME00\t", "    s\tIBSNAME00\t" + bad));
    ASSERT_TRUE(replaceLine(text, "    s\tMORPHTBL00\t", "    s\tMORPHTBL00\tSpot\xFE"));
    const std::string file = dir.file("bytes.stv");
    std::ofstream(file) << text;
    ASSERT_TRUE(openRecalled(file));
    ASSERT_TRUE(idleUntil([&] { return pane(good) != nullptr; })) << log();
    EXPECT_TRUE(settles());
    idle(2500);
    const std::string again = dir.file("again.stv");
    ASSERT_TRUE(save(again));
    const std::string written = fileText(again);
    EXPECT_NE(written.find("\ntrack\tin\t" + good + "\tZQ640 Analog In 1\tZQ640 Analog In 2\n"), std::string::npos)
        << written;
    auto set = readStoredSet(again);
    EXPECT_EQ(set["IBSNAME00"], good);
    EXPECT_EQ(set["MORPHTBL00"], "Spot\xEF\xBF\xBD");
    EXPECT_EQ(written.find('\xFF'), std::string::npos);
    EXPECT_EQ(written.find('\xFE'), std::string::npos);
    EXPECT_EQ(written.find('\xC0'), std::string::npos);
}

} // namespace
} // namespace exttest
