// What a person changes in a project's hardware settings marks the project
// and reaches its file, whenever it happens: right after the recall of an
// opened project, of a plug-back or after a rate change, and for every
// entry of the stored set changed on the device's front panel. A new
// project saved while the device is away keeps what it had with it.
#include "HostSession.h"

#include "ItemIds.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace exttest {
namespace {

class ProjectEdits : public HostSession {
protected:
    bool edited() { return host->getProjectService().currentProject()->isDirty(); }
    // The stored value of key in the file saved now.
    std::string savedValue(const std::string& key)
    {
        const std::string file = dir.file("now.stv");
        if (!save(file))
            return "(not saved)";
        auto set = readStoredSet(file);
        return set.count(key) ? set[key] : "(missing)";
    }
    void rate(const char* r)
    {
        const auto result = sim->ctl(std::string("rate ") + r);
        ASSERT_TRUE(result.ok) << result.text;
    }
};

// A project holding a reverb time of 23 and a strip (drive 99): opened, plug
// back and a rate change each end in a recall; a reverb time turned on the
// front panel, or the drive turned in the pane, 0.5 to 3 s later marks the
// project and is what its next save holds.
TEST_F(ProjectEdits, AnEditRightAfterARecallMarksTheProject)
{
    followDeviceRate = true;
    startHost();
    ASSERT_TRUE(paneSet("Audio 1", "insertMode", 1));
    ASSERT_TRUE(idleUntil([&] { return device(ChFxInsPostPatch, 0) != 0; }));
    ASSERT_TRUE(paneSet("Audio 1", "driveAmount", 99));
    front(FxRevTime, 0, 23);
    // A diffusion of 7 is the project's only: neither the device's defaults
    // nor the time sent again as it is claimed give it.
    front(FxRevDiff, 0, 7);
    ASSERT_TRUE(settles());
    const std::string file = dir.file("kept.stv");
    ASSERT_TRUE(save(file));
    ASSERT_EQ(readStoredSet(file)["RTIME0"], "23");

    enum After { kOpened, kPlugBack, kRate };
    const char* const names[] = {"opened", "plug-back", "rate change"};
    const int moments[] = {500, 1000, 2000, 3000};
    for (After after : {kOpened, kPlugBack, kRate}) {
        for (int ms : moments) {
            const bool inPane = ms == 1000 || ms == 2000;
            SCOPED_TRACE(std::string(names[after]) + ", " + std::to_string(ms) + " ms, " +
                         (inPane ? "drive in the pane" : "reverb time on the front panel"));
            // The project as its file holds it, unedited; the recall has
            // reached the device once it holds a diffusion of 7 again.
            front(FxRevDiff, 0, 3);
            ASSERT_TRUE(open(file));
            ASSERT_TRUE(idleUntil([&] { return pane("Audio 1") && device(FxRevDiff, 0) == 7; })) << log();
            if (after != kOpened) {
                ASSERT_TRUE(settles());
                ASSERT_FALSE(edited()) << log();
            }
            if (after == kPlugBack) {
                ASSERT_TRUE(sim->ctl("unplug").ok);
                ASSERT_TRUE(idleUntil([&] { return !pane("Audio 1"); })) << log();
                // Away, the device's own diffusion: the recall gives it 7 again.
                front(FxRevDiff, 0, 3);
                ASSERT_TRUE(sim->ctl("plug").ok);
                ASSERT_TRUE(idleUntil([&] { return pane("Audio 1") && device(FxRevDiff, 0) == 7; })) << log();
            } else if (after == kRate) {
                rate(ms == 500 || ms == 2000 ? "96000" : "48000");
                ASSERT_TRUE(idleUntil([&] { return pane("Audio 1") != nullptr; })) << log();
                ASSERT_TRUE(settles());
            }
            ASSERT_FALSE(edited()) << log();
            idle(ms);
            if (inPane)
                ASSERT_TRUE(paneSet("Audio 1", "driveAmount", 150));
            else
                front(FxRevTime, 0, 40);
            EXPECT_TRUE(idleUntil([&] { return edited(); }, 8000)) << log();
            EXPECT_TRUE(settles());
            if (inPane)
                EXPECT_EQ(savedValue("DRIVE0-0"), "150");
            else
                EXPECT_EQ(savedValue("RTIME0"), "40");
            ASSERT_TRUE(host->getProjectService().closeProject(host->getProjectService().currentProject(), true));
        }
    }
}

// Every entry of the set that the device holds, changed on its front panel
// one at a time, marks the project and is what its next save holds.
TEST_F(ProjectEdits, EveryEntryChangedOnTheDeviceMarksTheProject)
{
    startHost();
    ASSERT_TRUE(paneSet("Audio 1", "insertMode", 1));
    ASSERT_TRUE(idleUntil([&] { return device(ChFxInsPostPatch, 0) != 0; }));
    ASSERT_TRUE(settles());
    const uint16 block = uint16(device(ChFxInsPostPatch, 0) - 1);
    ASSERT_TRUE(save(dir.file("clean.stv")));
    idle(1500);
    ASSERT_FALSE(edited());

    struct Entry {
        std::string key;
        uint16 id;
        uint16 channel;
    };
    std::vector<Entry> entries = {
        {"RTYPE0", FxRevType, 0},
        {"RTNLVL0-0", FxRevBus1Level, 0},     {"RTNLVL0-1", FxRevBus2Level, 0},
        {"RTNLVL0-2", FxRevBus3Level, 0},     {"RTNLVL0-3", FxRevBus4Level, 0},
        {"HWPHONE0-0", PatchHeadPhone1Output, 0}, {"HWPHONE0-1", PatchHeadPhone2Output, 0},
        {"REVSND0-2", PatchFxSend, 0},
        {"IPHASE0-0", ChPhaseOnf, 0},         {"HPF0-0", ChHpfOnf, 0},
        {"RSEND0-0", ChSendFxBusLevel, 0},
        {"DRIVE0-0", FxCompDrive, block},     {"MORPH0-0", FxMorphValue, block},
    };
    const char* const reverbKeys[11] = {"RTIME0",    "RVDIFF0",   "RVDELAY0", "RVHPF0",  "RVLPF0", "RVRSIZE0",
                                        "RVHRATIO0", "LVHRATIO0", "RVDECAY0", "RVLBAL0", "LWFREQ0"};
    for (int i = 0; i < 11; ++i)
        entries.push_back({reverbKeys[i], uint16(FxRevTime + i), 0});
    const char* const stripKeys[19] = {"FXBYPASS", "FXATTACK",  "FXRELEASE", "FXRATIO",   "FXKNEE",
                                       "FXTHOFST", "FXMKOFST",  "FXSCFREQ",  "FXSCGAIN",  "FXSCQUAL",
                                       "FXEQBYPS", "FXHSVFREQ", "FXHSVGAIN", "FXMIDFREQ", "FXMIDGAIN",
                                       "FXMIDQUAL", "FXLSVFREQ", "FXLSVGAIN", "FXPEQGAIN"};
    const uint16 stripIds[19] = {FxCompBypass,  FxCompAttack, FxCompRelease, FxCompRatio,  FxCompKnee,
                                 FxCompThreshOfst, FxCompMakeupOfst, FxCompScFreq, FxCompScGain, FxCompScQual,
                                 FxEqBypass,    FxEqHsvFreq,  FxEqHsvGain,   FxEqMidFreq,  FxEqMidGain,
                                 FxEqMidQual,   FxEqLsvFreq,  FxEqLsvGain,   FxEqPeqGain};
    for (int j = 0; j < 19; ++j)
        entries.push_back({std::string(stripKeys[j]) + "0-0", stripIds[j], block});
    // The insert taken out on the front panel last: its strip goes with it.
    entries.push_back({"IPOINT0-0", ChFxInsPostPatch, 0});

    for (const Entry& e : entries) {
        SCOPED_TRACE(e.key);
        const uint32 was = device(e.id, e.channel);
        // Another value the item takes: a mix, a flag, a step.
        uint32 to = was ^ 1;
        if (e.id == PatchFxSend)
            to = 2;
        else if (e.id == PatchHeadPhone1Output || e.id == PatchHeadPhone2Output)
            to = was == 2 ? 1 : 2;
        else if (e.id == ChFxInsPostPatch)
            to = 0;
        front(e.id, e.channel, to);
        ASSERT_TRUE(idleUntil([&] { return device(e.id, e.channel) == to; }));
        EXPECT_TRUE(idleUntil([&] { return edited(); }, 5000)) << "from " << was << " to " << to;
        EXPECT_TRUE(settles());
        const std::string stored = savedValue(e.key);
        if (e.id == PatchFxSend)
            EXPECT_EQ(stored, "1");
        else
            EXPECT_EQ(stored, std::to_string(to));
        idle(1500);
        EXPECT_FALSE(edited()) << "saved";
    }
}

// What a person does in the second between opening a stored project and
// the recall's last pass stays: a reverb send turned in a pane, a track
// added on another input, the channel strip's editor and the
// hardware-setup window opened (and a reverb time set in the window). The
// pass takes none of it back, closes neither window, and the project reads
// as edited. A save in that second holds the project's settings, the send
// and the new track, and leaves the project unedited.
TEST_F(ProjectEdits, WhatIsDoneBeforeTheRecallsLastPassStays)
{
    const char* stage = std::getenv("ZQ640_STAGE_DIR");
    ASSERT_NE(stage, nullptr);
    for (const char* strip : {"/QPX3/ZQ640-DoDevaz_m.bundle", "/QPX3/ZQ640-DoDevaz_s.bundle"})
        plugInModules.push_back(stage + std::string(strip));
    startHost();
    ASSERT_TRUE(paneSet("Audio 1", "insertMode", 1));
    ASSERT_TRUE(idleUntil([&] { return device(ChFxInsPostPatch, 0) != 0; }));
    ASSERT_TRUE(paneSet("Audio 1", "reverbSend", 55));
    front(FxRevTime, 0, 23);
    ASSERT_TRUE(settles());
    const std::string file = dir.file("stored.stv");
    ASSERT_TRUE(save(file));

    for (bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "saved at once" : "not saved");
        // The device's own reverb time, which the recall replaces.
        front(FxRevTime, 0, 40);
        ASSERT_TRUE(settles());
        ASSERT_TRUE(open(file));
        ASSERT_TRUE(idleUntil([&] { return pane("Audio 1") != nullptr; })) << log();
        ASSERT_TRUE(paneSet("Audio 1", "reverbSend", 77));
        ASSERT_TRUE(host->getMixer().addTrack({"Audio 2", true, {"ZQ640 Analog In 5"}}));
        ASSERT_TRUE(paneSet("Audio 1", "editInsert", 1));
        ASSERT_TRUE(host->getDeviceService().openMenuEntry("Audio Hardware Setup "));
        const std::string now = dir.file("now.stv");
        if (saved) {
            ASSERT_TRUE(save(now));
            auto set = readStoredSet(now);
            EXPECT_EQ(set["RTIME0"], "23");
            EXPECT_EQ(set["RSEND0-0"], "77");
            EXPECT_EQ(set["IBSNAME01"], "Audio 2");
        }
        // The window, once it is there, takes a reverb time.
        stavio::Window* setup = nullptr;
        ASSERT_TRUE(idleUntil([&] { return (setup = host->getWindows().findOpen("AudioHardwareSetupPanel")); }));
        stavio::FormControl* time = setup->findControl("reverbTime");
        ASSERT_TRUE(time && time->value);
        time->value->beginEdit();
        time->value->setInt(31, true);
        time->value->endEdit();
        idle(3000);
        EXPECT_TRUE(settles());
        EXPECT_NE(pane("Audio 2"), nullptr) << log();
        EXPECT_EQ(paneGet("Audio 1", "reverbSend"), 77);
        EXPECT_EQ(device(ChSendFxBusLevel, 0), 77u);
        EXPECT_EQ(device(FxRevTime, 0), 31u);
        EXPECT_NE(host->getWindows().findOpen("AudioHardwareSetupPanel"), nullptr);
        const auto& open = host->getWindows().openWindows();
        EXPECT_TRUE(std::any_of(open.begin(), open.end(), [](stavio::Window* w) {
            return w->titleText().find("Channel Strip") != std::string::npos;
        })) << "the strip's editor is not open";
        EXPECT_TRUE(edited()) << log();
        EXPECT_EQ(savedValue("RTIME0"), "31");
        idle(1500);
        EXPECT_FALSE(edited()) << "saved\n" << log();
        ASSERT_TRUE(host->getProjectService().closeProject(host->getProjectService().currentProject(), true));
    }
}

// A new project whose headphones were changed, saved while the device is
// away: it keeps what it had with the device, inputs and all.
TEST_F(ProjectEdits, ANewProjectSavedWhileUnpluggedKeepsItsLastStateWithTheDevice)
{
    startHost();
    front(PatchHeadPhone1Output, 0, 2);
    ASSERT_TRUE(paneSet("Audio 1", "reverbSend", 66));
    ASSERT_TRUE(settles());
    ASSERT_TRUE(sim->ctl("unplug").ok);
    ASSERT_TRUE(idleUntil([&] { return !pane("Audio 1"); })) << log();
    idle(500);
    const std::string file = dir.file("away.stv");
    ASSERT_TRUE(save(file));
    auto set = readStoredSet(file);
    EXPECT_NE(set["Name0"], "") << log();
    EXPECT_EQ(set["HWPHONE0-0"], "2");
    EXPECT_EQ(set["PNNUMS0"], "1");
    EXPECT_EQ(set["IBSNAME00"], "Audio 1");
    EXPECT_EQ(set["RSEND0-0"], "66");
}

} // namespace
} // namespace exttest
