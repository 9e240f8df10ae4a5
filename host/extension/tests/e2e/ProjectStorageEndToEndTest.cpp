// The hardware settings in the host's projects: what a saved project file
// holds (read from the file's text alone), and what a project file that
// does not come from us may send to the device.
#include "HostSession.h"

#include "ItemIds.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace exttest {
namespace {

std::string fileText(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text of a project file with one attribute line of the set changed.
bool replaceValue(std::string& text, const std::string& kind, const std::string& key, const std::string& value)
{
    const std::string head = kind + "\t" + key + "\t";
    const size_t at = text.find(head);
    if (at == std::string::npos)
        return false;
    const size_t from = at + head.size();
    text.replace(from, text.find('\n', from) - from, value);
    return true;
}

// The host's parameter writes in the simulator's log: "ID/CH" -> values.
std::multimap<std::string, uint32_t> writesIn(const std::string& log)
{
    std::multimap<std::string, uint32_t> w;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find(" in  set ");
        if (at == std::string::npos)
            continue;
        const std::string what = line.substr(at + 9, line.find_first_of(": ", at + 9) - at - 9);
        const size_t eq = what.find('=');
        if (eq != std::string::npos && what.find('[') == std::string::npos)
            w.emplace(what.substr(0, eq), uint32_t(std::stoul(what.substr(eq + 1))));
    }
    return w;
}

class ProjectStorage : public HostSession {};

TEST_F(ProjectStorage, SettingsOfTheProjectOpenBeforeTheInterfaceWasChosenAreSaved)
{
    startHost(false);
    // The start project exists; now the user picks the interface's driver.
    ASSERT_TRUE(host->getAudioDevices()->select("Ostrel ZQ640"));
    ASSERT_TRUE(host->getMixer().addTrack({"Vox", true, {"ZQ640 Analog In 3"}}));
    ASSERT_TRUE(idleUntil([&] { return pane("Vox") != nullptr; })) << log();
    ASSERT_TRUE(settles());
    // Settings made in it: on the front panel and in the track's pane.
    front(FxRevTime, 0, 33);
    ASSERT_TRUE(paneSet("Vox", "reverbSend", 77));
    ASSERT_TRUE(settles());
    ASSERT_EQ(device(ChSendFxBusLevel, 2), 77u);

    const std::string file = dir.file("start.stv");
    ASSERT_TRUE(save(file));
    auto set = readStoredSet(file);
    EXPECT_EQ(set["NUMS"], "1");
    EXPECT_EQ(set["Name0"], "Ostrel ZQ640") << "the device section is written";
    EXPECT_EQ(set["RTIME0"], "33");
    // The start project's "Audio 1" went to the interface's first inputs
    // with the device: it is the first bus, "Vox" the second.
    EXPECT_EQ(set["PNNUMS0"], "2");
    EXPECT_EQ(set["IBSNAME00"], "Audio 1");
    EXPECT_EQ(set["IBSNAME01"], "Vox");
    EXPECT_EQ(set["RSEND0-1"], "77");
}

TEST_F(ProjectStorage, AStripInsertedOnAnInputIsSavedWithItsFocusBlendBlock)
{
    startHost();
    // One insert made on the front panel before its track exists (post
    // insert of block 1 on Analog In 6), one made in a track's pane.
    front(ChFxInsPostPatch, 5, 1);
    front(FxCompDrive, 0, 150);
    ASSERT_TRUE(settles());
    ASSERT_TRUE(host->getMixer().addTrack({"Front", true, {"ZQ640 Analog In 6"}}));
    ASSERT_TRUE(host->getMixer().addTrack({"Pane", true, {"ZQ640 Analog In 7"}}));
    ASSERT_TRUE(idleUntil([&] { return pane("Front") && pane("Pane"); })) << log();
    ASSERT_TRUE(settles());
    ASSERT_TRUE(paneSet("Pane", "insertMode", 2));
    ASSERT_TRUE(idleUntil([&] { return device(ChFxInsPrePatch, 6) != 0; }));
    ASSERT_TRUE(paneSet("Pane", "driveAmount", 120));
    ASSERT_TRUE(paneSet("Pane", "morphFactor", 30));
    ASSERT_TRUE(settles());
    EXPECT_EQ(paneGet("Front", "insertMode"), 1);
    EXPECT_EQ(paneGet("Front", "driveAmount"), 150);

    const std::string file = dir.file("strips.stv");
    ASSERT_TRUE(save(file));
    auto set = readStoredSet(file);
    ASSERT_EQ(set["PNNUMS0"], "3");  // "Audio 1", then the two tracks
    const struct {
        const char* n;
        const char* insert;
        const char* drive;
        const char* morph;
    } saved[] = {{"1", "1", "150", nullptr}, {"2", "2", "120", "30"}};
    for (const auto& s : saved) {
        const std::string n = s.n;
        EXPECT_EQ(set["IPOINT0-" + n], s.insert) << n;
        EXPECT_EQ(set["DRIVE0-" + n], s.drive) << n;
        if (s.morph) {
            EXPECT_EQ(set["MORPH0-" + n], s.morph) << n;
        }
        // The strip's values and its Focus Blend block with its header.
        EXPECT_NE(set["FXRATIO0-" + n], "0") << n;
        const std::string block = set["MORPHPRST0" + n];
        ASSERT_EQ(block.size(), 1024u) << n;
        EXPECT_EQ(block.substr(0, 8), "46424c44") << "\"FBLD\" of input bus " << n;
    }
}

TEST_F(ProjectStorage, PaneEditsMarkTheProjectEdited)
{
    startHost();
    ASSERT_TRUE(paneSet("Audio 1", "insertMode", 1));
    ASSERT_TRUE(settles());
    ASSERT_TRUE(save(dir.file("clean.stv")));
    auto edited = [&] { return host->getProjectService().currentProject()->isDirty(); };
    idle(1500);
    ASSERT_FALSE(edited()) << "nothing changed since the save";
    // Each edit of the track's pane makes the project one the host asks
    // to save.
    const struct {
        const char* value;
        int32 to;
    } edits[] = {{"phaseInvert", 1}, {"reverbSend", 101}, {"driveAmount", 77}};
    for (const auto& e : edits) {
        ASSERT_TRUE(paneSet("Audio 1", e.value, e.to));
        EXPECT_TRUE(idleUntil(edited, 5000)) << e.value;
        ASSERT_TRUE(save(dir.file("clean.stv")));
        idle(1500);
        ASSERT_FALSE(edited()) << "saved after " << e.value;
    }
}

TEST_F(ProjectStorage, AHostileProjectSendsNothingOutOfRangeAndSaysSoOnce)
{
    startHost();
    ASSERT_TRUE(paneSet("Audio 1", "insertMode", 1));
    ASSERT_TRUE(settles());
    const std::string saved = dir.file("saved.stv");
    ASSERT_TRUE(save(saved));
    auto set = readStoredSet(saved);
    ASSERT_FALSE(set["MORPHPRST00"].empty());
    const std::string delay = set["RVDELAY0"] == "5" ? "6" : "5";

    // Every kind of value out of its item's range (a mix index, reverb
    // values, a return level, the pane's flags and levels, the strip's
    // values, a Focus Blend spot), and one good value beside them.
    struct Hostile {
        const char* kind;
        const char* key;
        std::string value;
        const char* item;    // "ID/CH" of the device write it would be
        uint32_t sent;       // the value that would reach the device
    };
    std::string spots = set["MORPHPRST00"];
    spots.replace(64, 4, "7fff");
    const Hostile hostile[] = {
        {"i", "RTIME0", "9999", "106/0", 9999},
        {"i", "RVDIFF0", "-2147483648", "107/0", 2147483648u},
        {"i", "RVLPF0", "4096", "110/0", 4096},
        {"i", "LWFREQ0", "65536", "116/0", 65536},
        {"i", "RTYPE0", "7", "105/0", 7},
        {"i", "RTNLVL0-0", "-1", "121/0", 4294967295u},
        {"i", "HWPHONE0-0", "9", "68/0", 9},
        {"i", "IPHASE0-0", "5", "2/0", 5},
        {"i", "HPF0-0", "-3", "3/0", 4294967293u},
        {"i", "RSEND0-0", "128", "20/0", 128},
        {"i", "DRIVE0-0", "201", "84/0", 201},
        {"i", "MORPH0-0", "999", "94/0", 999},
        {"i", "FXATTACK0-0", "100000", "85/0", 100000},
        {"b", "MORPHPRST00", spots, "", 0},
    };
    std::string text = fileText(saved);
    for (const Hostile& h : hostile)
        ASSERT_TRUE(replaceValue(text, h.kind, h.key, h.value)) << h.key;
    ASSERT_TRUE(replaceValue(text, "i", "RVDELAY0", delay));
    const std::string file = dir.file("hostile.stv");
    std::ofstream(file) << text;

    // The device has moved on meanwhile; the project is opened.
    front(FxRevTime, 0, 20);
    ASSERT_TRUE(settles());
    ASSERT_TRUE(sim->ctl("log clear").ok);
    const int alertsBefore = countLog("alert \"");
    ASSERT_TRUE(openRecalled(file));
    EXPECT_TRUE(settles());

    const auto writes = writesIn(sim->text("log"));
    for (const Hostile& h : hostile) {
        if (!*h.item)
            continue;  // sent in a whole block, not as a parameter
        auto range = writes.equal_range(h.item);
        for (auto it = range.first; it != range.second; ++it)
            EXPECT_NE(it->second, h.sent) << h.key << " reached the device as " << h.item;
    }
    EXPECT_EQ(device(FxRevTime, 0), 20u) << "the device keeps its own time";
    EXPECT_EQ(std::to_string(device(FxRevIniDly, 0)), delay) << "the good value is recalled";
    // One alert, where the user sees it, naming what was left out.
    EXPECT_EQ(countLog("alert \"") - alertsBefore, 1) << log();
    EXPECT_EQ(countLog("cannot take"), 1);
    EXPECT_EQ(countLog("RTIME0"), 1);
    // It says what became of them: the reverb time is the device's own, a
    // refused value of an input its item's default.
    EXPECT_EQ(countLog("a setting of the hardware setup keeps the interface's own value, a setting of an input "
                       "gets its default value"),
              1);
}

// The set a device without a name leaves (the window's entries alone), and
// sets without some of the device's entries: opened, the device keeps its
// own reverb, returns, send and headphones where the set holds none, with
// no alert; the project is not taken as edited, and saved again it holds
// the whole set.
TEST_F(ProjectStorage, AnIncompleteSetLeavesTheDeviceItsOwnSettings)
{
    startHost();
    const std::string saved = dir.file("whole.stv");
    ASSERT_TRUE(save(saved));
    const std::string whole = fileText(saved);

    struct Setting {
        uint16 id;
        const char* key;  // the set's entry that carries it
    };
    const Setting settings[] = {{FxRevTime, "RTIME0"},       {FxRevBus1Level, "RTNLVL0-0"},
                                {FxRevBus2Level, "RTNLVL0-1"}, {FxRevBus3Level, "RTNLVL0-2"},
                                {FxRevBus4Level, "RTNLVL0-3"}, {PatchFxSend, "REVSND0-2"},
                                {PatchHeadPhone1Output, "HWPHONE0-0"}};
    const struct {
        const char* what;
        std::vector<std::string> kept;  // empty: every key of the device part goes
    } cases[] = {
        {"the window's entries only", {"NUMS", "HWSETNAME", "HWSETTAB"}},
        {"no reverb, returns, sends or headphones", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The set's lines: kept as they are, or dropped.
        std::istringstream in(whole);
        std::string text;
        bool inside = false;
        for (std::string line; std::getline(in, line);) {
            const size_t start = line.find_first_not_of(' ');
            const std::string body = start == std::string::npos ? line : line.substr(start);
            if (body == "object\tZ640")
                inside = true;
            else if (inside && body == "end")
                inside = false;
            else if (inside) {
                const size_t tab = body.find('\t');
                const std::string key = body.substr(tab + 1, body.find('\t', tab + 1) - tab - 1);
                bool drop = false;
                if (!c.kept.empty())
                    drop = std::find(c.kept.begin(), c.kept.end(), key) == c.kept.end();
                else
                    for (const char* base : {"RTIME", "RTNLVL", "REVSND", "HWPHONE", "HPASSIGN"})
                        drop = drop || key.rfind(base, 0) == 0;
                if (drop)
                    continue;
            }
            text += line + "\n";
        }
        const std::string file = dir.file("part.stv");
        std::ofstream(file) << text;
        ASSERT_EQ(readStoredSet(file).count("RTIME0"), 0u);

        // The device's own: a reverb time, four returns, the send on mix 3
        // and the first headphones on mix 4.
        const uint32 own[] = {37, 11, 22, 33, 44, 2, 3};
        for (size_t i = 0; i < std::size(settings); ++i)
            front(settings[i].id, 0, own[i]);
        ASSERT_TRUE(settles());
        const int alertsBefore = countLog("alert \"");
        ASSERT_TRUE(openRecalled(file));
        EXPECT_TRUE(settles());
        idle(2500);
        for (size_t i = 0; i < std::size(settings); ++i)
            EXPECT_EQ(device(settings[i].id, 0), own[i]) << settings[i].key;
        EXPECT_EQ(countLog("alert \"") - alertsBefore, 0) << log();
        EXPECT_FALSE(host->getProjectService().currentProject()->isDirty()) << "nothing edited";

        const std::string again = dir.file("again.stv");
        ASSERT_TRUE(save(again));
        auto set = readStoredSet(again);
        EXPECT_EQ(set["RTIME0"], "37");
        EXPECT_EQ(set["RTNLVL0-3"], "44");
        EXPECT_EQ(set["REVSND0-2"], "1");
        EXPECT_EQ(set["PNNUMS0"], "1");
    }
}

// Projects that are odd but whole (an entry written twice, a stored input
// whose track the host does not have, a track line written twice, a track
// without a stored input, an input count that disagrees with its entries or
// is mistyped, spot tables out of range or cut short, tabs inside texts):
// opened and left alone, none is taken as edited, so nothing asks to save
// it and no unsaved copy is written when the host is stopped.
TEST_F(ProjectStorage, AnOddProjectOpenedAndLeftAloneIsNotEdited)
{
    startHost();
    ASSERT_TRUE(paneSet("Audio 1", "insertMode", 1));
    ASSERT_TRUE(settles());
    const std::string saved = dir.file("plain.stv");
    ASSERT_TRUE(save(saved));
    const std::string whole = fileText(saved);

    auto lineOf = [&whole](const std::string& head) {
        const size_t at = whole.find(head);
        return at == std::string::npos ? std::string() : whole.substr(at, whole.find('\n', at) + 1 - at);
    };
    const struct {
        const char* what;
        std::string line;     // a line of the file
        std::string becomes;  // what it is replaced with
    } cases[] = {
        {"an entry written twice", lineOf("i\tRTIME0\t"), lineOf("i\tRTIME0\t") + lineOf("i\tRTIME0\t")},
        {"a stored input named after no track", lineOf("s\tIBSNAME00\t"),
         std::string(lineOf("s\tIBSNAME00\t")).replace(lineOf("s\tIBSNAME00\t").rfind('\t') + 1, std::string::npos,
                                                      "Nowhere\n")},
        {"a track written twice", lineOf("track\tin\t"), lineOf("track\tin\t") + lineOf("track\tin\t")},
        {"a track without a stored input", lineOf("track\tin\t"),
         lineOf("track\tin\t") + "track\tin\tVox\tZQ640 Analog In 5\n"},
        {"an entry written twice, the first another value", lineOf("i\tRTIME0\t"),
         "i\tRTIME0\t3\n    " + lineOf("i\tRTIME0\t")},
        {"an input count above its entries", lineOf("i\tPNNUMS0\t"), "i\tPNNUMS0\t3\n"},
        {"an input count below its entries", lineOf("i\tPNNUMS0\t"), "i\tPNNUMS0\t0\n"},
        {"a mistyped input count", lineOf("i\tPNNUMS0\t"), "s\tPNNUMS0\tx\n"},
        {"a spot value out of range", lineOf("b\tMORPHPRST00\t"),
         std::string(lineOf("b\tMORPHPRST00\t")).replace(std::string("b\tMORPHPRST00\t").size() + 64, 4, "7fff")},
        {"a spot table cut short", lineOf("b\tMORPHPRST00\t"), "b\tMORPHPRST00\t46424c44\n"},
        {"a tab inside a stored input's name", lineOf("s\tIBSNAME00\t"), "s\tIBSNAME00\tAudio\\t1\n"},
        {"a tab inside a spot table's name", lineOf("s\tMORPHTBL00\t"), "s\tMORPHTBL00\tA\\tB\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.line.empty()) << whole;
        std::string text = whole;
        text.replace(text.find(c.line), c.line.size(), c.becomes);
        const std::string file = dir.file("odd.stv");
        std::ofstream(file) << text;
        ASSERT_TRUE(openRecalled(file));
        EXPECT_TRUE(settles());
        idle(2500);
        EXPECT_FALSE(host->getProjectService().currentProject()->isDirty()) << "nothing edited\n" << log();
    }
}

} // namespace
} // namespace exttest
