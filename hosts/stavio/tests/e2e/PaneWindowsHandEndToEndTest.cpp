// The windows of a track's pane and its insert's editor in the staged
// stavio-host as a person uses them: both staged extensions, the stage's
// plug-ins, a simulated ZQ640 of the test's own and an Xvfb display of its
// own, driven through XTest by keyboard only (menus, the pane's controls,
// the dialogs). The panes belong to their project: a new or opened project
// closes them and its own open fresh and work. A device unplugged and
// plugged back brings the track's pane back with the strip's editor. Adding,
// moving and removing a track leaves the pane and editor windows where the
// user put them. After each action the device's memory is read, its traffic
// must settle, and the windows' places are read from the X server.
#include "StavioHand.h"
#include "TrafficBudget.h"

#include "ItemIds.h"
#include "PresetFileBytes.h"

#include "ZQ_DoDevaz/ChunkForm.h"
#include "ZQ_DoDevaz/DoDevazClassIds.h"
#include "ZQ_DoDevaz/DoDevazTables.h"
#include "ZQ_DoDevaz/YChannelStripChunk.h"
#include "ZQ_DoDevaz/YChannel_StripEffect.h"
#include "framework/model/YStream.h"
#include "sdk/base/core/funknown.h"
#include "sdk/base/core/uidtext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const int kOwnNames = exttest::useOwnHandoverNames("panewin");

const QString kPane = "Audio 1";
const QString kEditor = "Ostrel ZQ640 Channel Strip 1-2";

class PaneWindowsHand : public stavhand::StavioHostTest {
protected:
    PaneWindowsHand() : StavioHostTest("panewin") {}
    void SetUp() override
    {
        (void)kOwnNames;
        ASSERT_NO_FATAL_FAILURE(StavioHostTest::SetUp());
    }

    // A key or chord ("Alt_L+f"), and a moment for the program to take it.
    void key(const QString& chord)
    {
        EXPECT_TRUE(x->keys(chord)) << chord.toStdString();
        e2e::pause(300);
    }
    void type(const QString& text)
    {
        EXPECT_TRUE(x->type(text)) << text.toStdString();
        e2e::pause(300);
    }
    // Gives the keyboard to the first shown of those titles (waiting for
    // one); false when none is shown.
    bool focus(const QStringList& titles, int timeoutMs = 20000)
    {
        QString found;
        devsim::waitUntil(
            [&] {
                for (const QString& t : titles)
                    if (!x->findWindow(t).isEmpty()) {
                        found = t;
                        return true;
                    }
                return false;
            },
            timeoutMs);
        if (found.isEmpty() || !x->focusWindow(found))
            return false;
        e2e::pause(300);
        return true;
    }
    // The main window of the project of that name, changed or not.
    static QStringList main(const QString& name) { return {name + " - Stavio", name + "* - Stavio"}; }
    bool gone(const QString& title, int timeoutMs = 10000)
    {
        return devsim::waitUntil([&] { return x->findWindow(title).isEmpty(); }, timeoutMs);
    }

    // The host on the interface's driver with a new project, "Untitled".
    void startOnInterface()
    {
        ASSERT_TRUE(launchHost());
        // The driver-setup dialog is cancelled, the offer to select the
        // interface's driver taken.
        ASSERT_TRUE(devsim::waitUntil(
            [&] {
                if (x->focusWindow("TAVR Driver Setup"))
                    key("Escape");
                else if (x->focusWindow("Stavio"))
                    key("Return");
                return !x->findWindow("Untitled - Stavio").isEmpty() || host.state() == QProcess::NotRunning;
            },
            120000));
        ASSERT_FALSE(x->findWindow("Untitled - Stavio").isEmpty()) << "no main window";
        EXPECT_TRUE(devsim::trafficSettles(*sim, 20000)) << "after the start";
        // Devices > Audio Device > Ostrel ZQ640, then a new project on its ports.
        ASSERT_TRUE(focus(main("Untitled")));
        key("Alt_L+d");
        key("Up");  // the last entry: "Sample Rate"
        key("Up");  // "Audio Device"
        key("Right");
        key("Down");
        key("Return");
        key("Alt_L+f");
        key("n");
        ASSERT_TRUE(shown("Untitled - Stavio"));
        EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the new project";
    }
    // Tracks > Track Pane on the first track, "Audio 1", once the extension
    // serves it (until then the host says it has no pane).
    void openPane(const QString& project)
    {
        ASSERT_TRUE(devsim::waitUntil(
            [&] {
                if (!focus(main(project)))
                    return false;
                key("Home");
                key("Alt_L+t");
                key("p");
                if (shown(kPane, 3000))
                    return true;
                if (x->focusWindow("Stavio"))
                    key("Return");  // "has no pane" yet
                e2e::pause(1000);
                return false;
            },
            120000))
            << "no pane for Audio 1";
        EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the pane opened";
    }
    // The pane's first control, the insert, from Off to Post: a strip on
    // the track's insert on the device.
    void insertPost()
    {
        ASSERT_TRUE(focus({kPane}));
        key("Down");
        ASSERT_TRUE(devsim::waitUntil([&] { return sim->get(ChFxInsPostPatch, 0) != 0; }, 10000))
            << "no strip inserted";
        EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the insert";
    }
    // "Edit Insert", below the insert: the strip's editor opens.
    void editInsert()
    {
        ASSERT_TRUE(focus({kPane}));
        key("Tab");
        key("space");
        ASSERT_TRUE(shown(kEditor, 30000)) << "the editor did not open";
        EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the editor opened";
    }
    // The project of that name becomes current; a question whether to
    // save the changed one before is answered "Discard" (after "Save").
    void becomes(const QString& project)
    {
        ASSERT_TRUE(devsim::waitUntil(
            [&] {
                if (x->focusWindow("Stavio")) {
                    key("Tab");
                    key("space");
                }
                return !x->findWindow(project + " - Stavio").isEmpty();
            },
            20000))
            << "no project " << project.toStdString();
    }
    // File > Save As under a name typed into the file panel.
    void saveAs(const QString& project, const QString& name)
    {
        ASSERT_TRUE(focus(main(project)));
        key("Alt_L+f");
        key("a");
        ASSERT_TRUE(focus({"Save Project"}));
        key("Control_L+a");
        type(name);
        key("Return");
        ASSERT_TRUE(shown(name + ".stavio - Stavio")) << "not saved as " << name.toStdString();
        EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after saving";
    }
};

} // namespace

// A new project, then an opened one, closes the panes and editors of the
// project before; the next project's pane opens fresh from the menu and its
// insert and editor work.
TEST_F(PaneWindowsHand, APaneGoesWithItsProjectAndTheNextProjectsPaneWorks)
{
    ASSERT_NO_FATAL_FAILURE(startOnInterface());
    ASSERT_NO_FATAL_FAILURE(openPane("Untitled"));
    ASSERT_NO_FATAL_FAILURE(insertPost());
    ASSERT_NO_FATAL_FAILURE(saveAs("Untitled", "one"));
    ASSERT_NO_FATAL_FAILURE(editInsert());

    // File > New: the pane and the editor go with the project.
    ASSERT_TRUE(focus(main("one.stavio")));
    key("Alt_L+f");
    key("n");
    ASSERT_NO_FATAL_FAILURE(becomes("Untitled"));
    EXPECT_TRUE(gone(kPane)) << "the pane of the project before stayed";
    EXPECT_TRUE(gone(kEditor)) << "the editor of the project before stayed";
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the new project";
    EXPECT_EQ(sim->get(ChFxInsPostPatch, 0), 0u) << "a new project starts without a strip";
    // The extension's idle turns have given the new project's track its pane.
    e2e::pause(3000);
    EXPECT_TRUE(x->findWindow(kPane).isEmpty()) << "a pane of the project before came back";

    // The new project's pane: fresh, its insert and editor work.
    ASSERT_NO_FATAL_FAILURE(openPane("Untitled"));
    ASSERT_NO_FATAL_FAILURE(insertPost());
    ASSERT_NO_FATAL_FAILURE(editInsert());

    // File > Open of the first project (saved with its editor closed): the
    // same again.
    ASSERT_TRUE(focus(main("Untitled")));
    key("Alt_L+f");
    key("o");
    ASSERT_TRUE(focus({"Open Project"}));
    key("Control_L+a");
    type("one.stavio");
    key("Return");
    ASSERT_NO_FATAL_FAILURE(becomes("one.stavio"));
    EXPECT_TRUE(gone(kPane)) << "the pane of the project before stayed";
    EXPECT_TRUE(gone(kEditor)) << "the editor of the project before stayed";
    ASSERT_TRUE(devsim::waitUntil([&] { return sim->get(ChFxInsPostPatch, 0) != 0; }, 30000))
        << "the project's strip";
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after opening";
    e2e::pause(3000);
    EXPECT_TRUE(x->findWindow(kPane).isEmpty()) << "a pane of the project before came back";

    // Its pane shows the project's insert; its editor opens.
    ASSERT_NO_FATAL_FAILURE(openPane("one.stavio"));
    ASSERT_NO_FATAL_FAILURE(editInsert());
    EXPECT_NE(sim->get(ChFxInsPostPatch, 0), 0u);
}

// The cable pulled with the track's pane and its strip's editor open: both
// close; plugged back, both open again, the pane where the user had put it,
// and the device has the strip again.
TEST_F(PaneWindowsHand, APlugBackOpensTheTracksPaneAgainWhereItWas)
{
    ASSERT_NO_FATAL_FAILURE(startOnInterface());
    ASSERT_NO_FATAL_FAILURE(openPane("Untitled"));
    ASSERT_NO_FATAL_FAILURE(insertPost());
    ASSERT_NO_FATAL_FAILURE(editInsert());
    const QRect place(600, 420, x->findWindow(kPane).width() + 40, x->findWindow(kPane).height() + 30);
    ASSERT_TRUE(x->placeWindow(kPane, place));
    ASSERT_TRUE(devsim::waitUntil([&] { return x->findWindow(kPane) == place; }, 5000));

    ASSERT_TRUE(sim->ctl("unplug").ok);
    EXPECT_TRUE(gone(kPane, 30000)) << "the pane of a device that is gone stays open";
    EXPECT_TRUE(gone(kEditor, 30000)) << "the editor of a device that is gone stays open";
    ASSERT_TRUE(sim->ctl("plug").ok);

    EXPECT_TRUE(devsim::waitUntil([&] { return !x->findWindow(kPane).isEmpty() && !x->findWindow(kEditor).isEmpty(); },
                                  60000))
        << "pane " << !x->findWindow(kPane).isEmpty() << ", editor " << !x->findWindow(kEditor).isEmpty();
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the plug-back";
    // The recall may build the pane once more: it stays where it was.
    e2e::pause(3000);
    EXPECT_EQ(x->findWindow(kPane), place);
    EXPECT_NE(sim->get(ChFxInsPostPatch, 0), 0u) << "the device came back without the project's strip";

    // The pane that came back works.
    ASSERT_TRUE(focus({kPane}));
    key("Up");  // insert: Off
    EXPECT_TRUE(devsim::waitUntil([&] { return sim->get(ChFxInsPostPatch, 0) == 0; }, 10000)) << "the strip stayed";
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the insert went";
}

// With the pane and the editor put where the user wants them, a track
// added, moved to another port and removed leaves both open where they are,
// at their size, and the strip on the device.
TEST_F(PaneWindowsHand, TrackEditsLeaveThePaneAndEditorWhereTheUserPutThem)
{
    ASSERT_NO_FATAL_FAILURE(startOnInterface());
    ASSERT_NO_FATAL_FAILURE(openPane("Untitled"));
    ASSERT_NO_FATAL_FAILURE(insertPost());
    ASSERT_NO_FATAL_FAILURE(editInsert());
    const QRect paneAt(40, 500, x->findWindow(kPane).width() + 60, x->findWindow(kPane).height() + 20);
    const QRect editorAt(520, 60, x->findWindow(kEditor).width(), x->findWindow(kEditor).height());
    ASSERT_TRUE(x->placeWindow(kPane, paneAt));
    ASSERT_TRUE(x->placeWindow(kEditor, editorAt));
    ASSERT_TRUE(devsim::waitUntil(
        [&] { return x->findWindow(kPane) == paneAt && x->findWindow(kEditor) == editorAt; }, 5000));
    const uint32_t strip = sim->get(ChFxInsPostPatch, 0);

    // After each edit: the extension's idle turns have run, both windows
    // are shown where they were put.
    auto stayed = [&](const char* after) {
        EXPECT_TRUE(devsim::trafficSettles(*sim)) << after;
        e2e::pause(3000);
        EXPECT_TRUE(devsim::waitUntil(
            [&] { return x->findWindow(kPane) == paneAt && x->findWindow(kEditor) == editorAt; }, 30000))
            << after << ": pane at (" << x->findWindow(kPane).x() << ", " << x->findWindow(kPane).y() << ") "
            << x->findWindow(kPane).width() << "x" << x->findWindow(kPane).height() << ", editor at ("
            << x->findWindow(kEditor).x() << ", " << x->findWindow(kEditor).y() << ")";
        EXPECT_EQ(sim->get(ChFxInsPostPatch, 0), strip) << after;
    };

    // Tracks > Add Track: "Vox", mono on the third input.
    ASSERT_TRUE(focus(main("Untitled")));
    key("Alt_L+t");
    key("a");
    ASSERT_TRUE(focus({"Add Track"}));
    key("Control_L+a");
    type("Vox");
    key("Tab");  // direction
    key("Tab");  // port
    key("Down");
    key("Down");
    key("Return");
    ASSERT_TRUE(gone("Add Track"));
    stayed("after the track was added");
    // Its own pane (the last track's) turns the third input's phase.
    ASSERT_TRUE(devsim::waitUntil(
        [&] {
            if (!focus(main("Untitled")))
                return false;
            key("End");
            key("Alt_L+t");
            key("p");
            if (shown("Vox", 3000))
                return true;
            if (x->focusWindow("Stavio"))
                key("Return");
            return false;
        },
        60000))
        << "no pane for Vox";
    ASSERT_TRUE(focus({"Vox"}));
    key("Tab");
    key("Tab");
    key("space");  // phase
    EXPECT_TRUE(devsim::waitUntil([&] { return sim->get(ChPhaseOnf, 2) == 1; }, 10000)) << "Vox is not on input 3";
    stayed("after Vox's pane was used");
    const QRect voxAt = x->findWindow("Vox");

    // Tracks > Move Track: "Vox" to the fourth input; its phase goes with it,
    // its pane comes back where it was.
    ASSERT_TRUE(focus(main("Untitled")));
    key("End");
    key("Alt_L+t");
    key("m");
    ASSERT_TRUE(focus({"Move Track"}));
    key("Down");
    key("Return");
    ASSERT_TRUE(gone("Move Track"));
    EXPECT_TRUE(devsim::waitUntil([&] { return sim->get(ChPhaseOnf, 3) == 1 && sim->get(ChPhaseOnf, 2) == 0; },
                                  10000))
        << "Vox did not move to input 4";
    stayed("after the track was moved");
    EXPECT_TRUE(devsim::waitUntil([&] { return x->findWindow("Vox") == voxAt; }, 10000)) << "Vox's pane moved";

    // Tracks > Remove Track: "Vox"; its input is reset, its pane goes.
    ASSERT_TRUE(focus(main("Untitled")));
    key("End");
    key("Alt_L+t");
    key("r");
    EXPECT_TRUE(gone("Vox", 30000)) << "the pane of a removed track stays";
    EXPECT_TRUE(devsim::waitUntil([&] { return sim->get(ChPhaseOnf, 3) == 0; }, 10000)) << "Vox's input kept its phase";
    stayed("after the track was removed");
}

namespace {

// A channel-strip preset as the mixer's effect window saves it: the stereo
// strip's preset class, "0000", the 22 values and the editor libraries'
// 720-byte chunk, the drive at the device's value `drive`.
std::string mixerPreset(uint32_t drive)
{
    YChannel_StripEffect* effect = CreateChannelStripEffect(nullptr);
    YParameterStorageBase* storage = effect->GetParameterStorage();
    storage->SetNormalizedValue(kDD_Drive, storage->YLibToNormalized(kDD_Drive, float(drive)));
    std::string state = "0000";
    for (long i = 0; i < kChunk_Params; ++i) {
        const float v = storage->GetNormalizedValue(i);
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        for (int s = 24; s >= 0; s -= 8)
            state += char(uint8_t(bits >> s));
    }
    std::vector<uint8_t> wide(2048, 0), narrow;
    YMemoryStream out(wide.data(), long(wide.size()), 0);
    effect->GetChunk(out);
    wide.resize(size_t(out.GetLength()));
    effect->DoDispose();
    delete effect;
    EXPECT_TRUE(ChunkForm::toLibrary(wide.data(), wide.size(), narrow));
    state.append(narrow.begin(), narrow.end());
    const char* id = DoDevazClassIds::kStereoPresetId;
    char text[33];
    Ostrel::FUID(Ostrel::uidTextWord(id, 0), Ostrel::uidTextWord(id, 1), Ostrel::uidTextWord(id, 2),
                 Ostrel::uidTextWord(id, 3))
        .toString(text);
    return presettest::presetOf(text, state);
}

} // namespace

// Presets travel from the mixer to a pane: the strip's editor opens any
// preset file through Ctrl+O, its file dialog starting in the mixer's preset
// folder of the strip (the folder its effect window last used), then in the
// folder loaded from last; each preset reaches the device.
TEST_F(PaneWindowsHand, TheEditorLoadsTheMixersPresetsThroughItsFileDialog)
{
    const std::string mixer = dir.file("mixer presets"), elsewhere = dir.file("elsewhere");
    for (const std::string& f : {mixer, elsewhere, dir.file("config/Korvane")})
        ASSERT_EQ(std::system(("mkdir -p '" + f + "'").c_str()), 0) << f;
    std::ofstream(dir.file("config/Korvane/mixDeck ZQ640.conf")) << "[FX]\nFX0\\WorkingFolder0=" << mixer << "\n";
    std::ofstream(mixer + "/Warm.qpxpreset", std::ios::binary) << mixerPreset(40);
    std::ofstream(elsewhere + "/Hot.qpxpreset", std::ios::binary) << mixerPreset(150);
    std::ofstream(elsewhere + "/Mild.qpxpreset", std::ios::binary) << mixerPreset(90);

    ASSERT_NO_FATAL_FAILURE(startOnInterface());
    ASSERT_NO_FATAL_FAILURE(openPane("Untitled"));
    ASSERT_NO_FATAL_FAILURE(insertPost());
    ASSERT_NO_FATAL_FAILURE(editInsert());
    // The strip's unit on the device: the one on the track's insert.
    const uint32_t insert = sim->get(ChFxInsPostPatch, 0);
    ASSERT_NE(insert, 0u);
    const uint16_t unit = uint16_t(insert - 1);
    ASSERT_NE(sim->get(FxCompDrive, unit), 40u);

    // Ctrl+O: the dialog starts in the mixer's folder, the name alone does.
    auto load = [&](const QString& typed, uint32_t drive) {
        ASSERT_TRUE(focus({kEditor}));
        key("Control_L+o");
        ASSERT_TRUE(focus({"Load Preset"})) << "no file dialog for " << typed.toStdString();
        key("Control_L+a");
        type(typed);
        key("Return");
        EXPECT_TRUE(gone("Load Preset"));
        EXPECT_TRUE(devsim::waitUntil([&] { return sim->get(FxCompDrive, unit) == drive; }, 10000))
            << typed.toStdString() << ": the device's drive is " << sim->get(FxCompDrive, unit);
        EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after loading " << typed.toStdString();
    };
    ASSERT_NO_FATAL_FAILURE(load("Warm.qpxpreset", 40));
    ASSERT_NO_FATAL_FAILURE(load(QString::fromStdString(elsewhere + "/Hot.qpxpreset"), 150));
    ASSERT_NO_FATAL_FAILURE(load("Mild.qpxpreset", 90));
}
