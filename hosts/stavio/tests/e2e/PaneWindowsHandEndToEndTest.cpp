// The windows of a track's pane and its insert's editor in the staged
// stavio-host as a person uses them: both staged extensions, the stage's
// plug-ins, a simulated ZQ640 of the test's own and an Xvfb display of its
// own, driven through XTest by keyboard only (menus, the pane's controls,
// the dialogs). The panes belong to their project: a new or opened project
// closes them and its own open fresh and work. A device unplugged and
// plugged back brings the track's pane back with the strip's editor. Adding,
// moving and removing a track leaves the pane and editor windows where the
// user put them, also the editor of the track that moved, whose title
// changes. A file that is no project leaves the open one as it was; Add
// Track proposes a free input, and none once every input is used; the
// strip editor's presets offer only whole files and a damaged one loaded
// is refused with its reason, read from the window; the hardware-setup
// window offers only the outputs the device has. After each action the device's memory is read,
// its traffic must settle, and the windows' places are read from the X
// server. The hardware-setup window follows the device on every tab and
// sends what it shows as set; a choice made in it changes the open project.
// Qt before the X headers, whose macros clash with its names.
#include <QDir>
#include <QFile>
#include <QImage>

#include "DeviceSession.h"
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
#include "module/QpxVendor.h"
#include "sdk/base/core/funknown.h"
#include "sdk/base/core/uidtext.h"
#include "sdk/base/streams/presetfile.h"
#include "stavio/PresetPlaces.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const int kOwnNames = exttest::useOwnHandoverNames("panewin");

// Where each top-level window was when it was mapped, from the X server's
// own notifications: a window that shows first and moves after is caught
// however briefly it stood there.
class MapWatch {
public:
    explicit MapWatch(const e2e::XSession& x) : display(XOpenDisplay(x.name().toUtf8().constData()))
    {
        if (display)
            XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    }
    ~MapWatch()
    {
        if (display)
            XCloseDisplay(display);
    }
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;
    bool ready() const { return display != nullptr; }
    // Takes the notifications so far.
    void take()
    {
        while (display && XPending(display) > 0) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == CreateNotify)
                at[e.xcreatewindow.window] = QRect(e.xcreatewindow.x, e.xcreatewindow.y, e.xcreatewindow.width,
                                                   e.xcreatewindow.height);
            else if (e.type == ConfigureNotify)
                at[e.xconfigure.window] =
                    QRect(e.xconfigure.x, e.xconfigure.y, e.xconfigure.width, e.xconfigure.height);
            else if (e.type == MapNotify)
                mapped.push_back({e.xmap.window, at[e.xmap.window]});
        }
        // Named as soon as seen: a window gone since is named no more.
        for (auto& m : mapped) {
            char* name = nullptr;
            if (!named.count(m.first) && XFetchName(display, m.first, &name) && name) {
                named[m.first] = QString::fromUtf8(name);
                XFree(name);
            }
        }
    }
    // Where the windows named `title` were when they were mapped.
    std::vector<QRect> mappedAt(const QString& title)
    {
        take();
        std::vector<QRect> out;
        for (auto& m : mapped) {
            auto name = named.find(m.first);
            if (name != named.end() && name->second == title)
                out.push_back(m.second);
        }
        return out;
    }

private:
    Display* display;
    std::map<unsigned long, QRect> at;
    std::vector<std::pair<unsigned long, QRect>> mapped;
    std::map<unsigned long, QString> named;
};

const QString kPane = "Audio 1";
const QString kEditor = "Ostrel ZQ640 Channel Strip 1-2";
const QString kSetup = "Ostrel ZQ640 Hardware Setup";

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
    // one); false when none is shown. Found and given in one step, so a
    // title that changes in between (a project marked changed) is no failure.
    bool focus(const QStringList& titles, int timeoutMs = 20000)
    {
        const bool given = devsim::waitUntil(
            [&] {
                for (const QString& t : titles)
                    if (x->focusWindow(t))
                        return true;
                return false;
            },
            timeoutMs);
        if (given)
            e2e::pause(300);
        return given;
    }
    // The main window of the project of that name, changed or not.
    static QStringList main(const QString& name) { return {name + " - Stavio", name + "* - Stavio"}; }
    bool gone(const QString& title, int timeoutMs = 10000)
    {
        return devsim::waitUntil([&] { return x->findWindow(title).isEmpty(); }, timeoutMs);
    }

    // The host on the interface's driver with a new project, "Untitled"
    // (with a script, which waits for the test's word before it acts).
    void startOnInterface(const std::string& script = std::string())
    {
        ASSERT_TRUE(launchHost(script));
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
    // The strip on the insert with DRIVE at 101 on the device: its block.
    void stripWithDrive(uint16_t& block)
    {
        ASSERT_NO_FATAL_FAILURE(openPane("Untitled"));
        ASSERT_NO_FATAL_FAILURE(insertPost());
        block = uint16_t(sim->get(ChFxInsPostPatch, 0) - 1);
        ASSERT_TRUE(sim->ctl("set " + std::to_string(FxCompDrive) + " " + std::to_string(block) + " 101").ok);
        EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the drive";
    }
    // One notch up from DRIVE 101 reached the device and marks "strip.stavio".
    void notchKept(uint16_t block)
    {
        EXPECT_TRUE(devsim::waitUntil([&] { return sim->get(FxCompDrive, block) == 102u; }, 30000))
            << "the notch did not reach the device: " << sim->get(FxCompDrive, block) << "\n"
            << e2e::deviceWrites(*sim, FxCompDrive, block);
        EXPECT_TRUE(shown("strip.stavio* - Stavio", 30000)) << "the project does not read as changed";
        EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the notch";
        EXPECT_EQ(sim->get(FxCompDrive, block), 102u) << e2e::deviceWrites(*sim, FxCompDrive, block);
    }
    // File > New in the project of that name.
    void newProject(const QString& project)
    {
        ASSERT_TRUE(focus(main(project)));
        key("Alt_L+f");
        key("n");
        ASSERT_TRUE(shown("Untitled - Stavio"));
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
    // Makes `folder` the one the mixer's window of the stereo strip last
    // used for its presets.
    void useMixerPresetFolder(const std::string& folder)
    {
        for (const std::string& f : {folder, dir.file("config/Korvane")})
            ASSERT_EQ(std::system(("mkdir -p '" + f + "'").c_str()), 0) << f;
        std::ofstream(dir.file("config/Korvane/mixDeck ZQ640.conf")) << "[FX]\nFX0\\WorkingFolder0=" << folder << "\n";
    }
    // Tracks > Add Track in the project of that name: its dialog has the
    // keyboard, on the track's name.
    void addTrackDialog(const QString& project)
    {
        ASSERT_TRUE(focus(main(project)));
        key("Alt_L+t");
        key("a");
        ASSERT_TRUE(focus({"Add Track"}));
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
    // Devices > Audio Hardware Setup, the extension's entry (the first):
    // its window, once the extension serves it.
    void openHardwareSetup(const QString& project = "Untitled")
    {
        ASSERT_TRUE(devsim::waitUntil(
            [&] {
                if (!focus(main(project)))
                    return false;
                key("Alt_L+d");
                key("Return");
                return shown(kSetup, 3000);
            },
            60000));
        EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the window opened";
    }
    // What Ctrl+C puts on the clipboard from the control that has the
    // keyboard; empty when it copies nothing. The program taking the
    // clipboard says it has handled the keys before.
    std::string copied()
    {
        x->claimClipboard();
        EXPECT_TRUE(x->keys("Control_L+c"));
        return x->clipboardText().toStdString();
    }
    // The whole text of the label that has the keyboard.
    std::string labelText()
    {
        key("Control_L+a");
        return copied();
    }
    // The entry the list that has the keyboard shows chosen, as its opened
    // list copies it.
    std::string chosenEntry()
    {
        key("F4");
        const std::string text = copied();
        key("Escape");
        return text;
    }
    // The entries of the list that has the keyboard, from the first down to
    // the one that copies the same as the one before (the last).
    std::vector<std::string> entries()
    {
        std::vector<std::string> out;
        key("Home");
        for (std::string e = copied(); !e.empty() && (out.empty() || e != out.back()) && out.size() < 64;
             e = copied()) {
            out.push_back(e);
            EXPECT_TRUE(x->keys("Down"));
        }
        return out;
    }
    // What the Add Track dialog that has the keyboard shows, from its name
    // down: the note above its ports when there is one, the port chosen and
    // the ports offered; its picture goes to the artifacts as `picture`.
    std::string trackDialogShows(const char* picture)
    {
        QDir().mkpath(E2E_ARTIFACT_DIR);
        x->grab(x->findWindow("Add Track")).save(QString(E2E_ARTIFACT_DIR) + "/" + picture);
        std::string out;
        key("Tab");
        key("Tab");
        const std::string note = labelText();
        if (!note.empty()) {
            out += "note \"" + note + "\"; ";
            key("Tab");
        }
        out += "port \"" + chosenEntry() + "\" of";
        key("F4");
        for (const std::string& e : entries())
            out += " \"" + e + "\"";
        key("Escape");
        return out;
    }
    // The "Value" cell of a row of the table that has the keyboard.
    std::string valueCell(int row)
    {
        key("Control_L+Home");
        for (int i = 0; i < row; ++i)
            key("Down");
        key("Right");
        return copied();
    }
    // How many writes the device has had from the host so far.
    uint64_t writesSoFar()
    {
        devsim::WriteLog log;
        std::string why;
        EXPECT_TRUE(devsim::readWrites(sim->socket(), std::nullopt, log, why)) << why;
        return log.next;
    }
    // The text of a file in Documents, with the value of the line starting
    // `head` (type and key) replaced; empty when there is no such line.
    QByteArray withValue(const char* name, const char* head, const char* value)
    {
        QFile f(QString::fromStdString(dir.file(std::string("Documents/") + name)));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QByteArray text = f.readAll();
        const int at = text.indexOf(head);
        if (at < 0)
            return {};
        const int from = at + int(std::strlen(head));
        return text.replace(from, text.indexOf('\n', from) - from, value);
    }
    // The File menu's entry of that letter, a name typed into its file panel.
    void filePanel(const QString& project, const QString& letter, const QString& panel, const QString& name)
    {
        ASSERT_TRUE(focus(main(project)));
        key("Alt_L+f");
        key(letter);
        ASSERT_TRUE(focus({panel}));
        ASSERT_TRUE(e2e::chooseInFileDialog(*x, panel, name)) << name.toStdString();
        ASSERT_TRUE(gone(panel));
    }
    // File > Open of a file in Documents.
    void open(const QString& project, const QString& name) { filePanel(project, "o", "Open Project", name); }
    // File > Save As under a name typed into the file panel.
    void saveAs(const QString& project, const QString& name)
    {
        ASSERT_NO_FATAL_FAILURE(filePanel(project, "a", "Save Project", name));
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

    // File > Open of the first project (saved with its pane open and its
    // editor closed): the editor of the project before goes, the pane comes
    // back as it was saved, the project's own.
    ASSERT_TRUE(focus(main("Untitled")));
    key("Alt_L+f");
    key("o");
    ASSERT_TRUE(focus({"Open Project"}));
    ASSERT_TRUE(e2e::chooseInFileDialog(*x, "Open Project", "one.stavio"));
    ASSERT_NO_FATAL_FAILURE(becomes("one.stavio"));
    EXPECT_TRUE(gone(kEditor)) << "the editor of the project before stayed";
    ASSERT_TRUE(devsim::waitUntil([&] { return sim->get(ChFxInsPostPatch, 0) != 0; }, 30000))
        << "the project's strip";
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after opening";
    EXPECT_TRUE(shown(kPane, 30000)) << "the pane open when the project was saved did not come back";
    EXPECT_TRUE(x->findWindow(kEditor).isEmpty()) << "the editor, closed when the project was saved, opened";

    // Its pane shows the project's insert; its editor opens.
    ASSERT_NO_FATAL_FAILURE(openPane("one.stavio"));
    ASSERT_NO_FATAL_FAILURE(editInsert());
    EXPECT_NE(sim->get(ChFxInsPostPatch, 0), 0u);
}

// File > New after a project with a strip on its track's insert: the new
// "Untitled" starts on the interface's defaults, whether the project before
// had a change that was discarded at the question or had none. Its track's
// pane shows the insert off: Down in it puts a strip on the post insert.
class NewProjectHand : public PaneWindowsHand, public ::testing::WithParamInterface<bool> {};

TEST_P(NewProjectHand, IsFreshWhateverWasAnsweredForTheOneBefore)
{
    const bool discarded = GetParam();
    ASSERT_NO_FATAL_FAILURE(startOnInterface());
    ASSERT_NO_FATAL_FAILURE(openPane("Untitled"));
    ASSERT_NO_FATAL_FAILURE(insertPost());
    const uint32_t strip = sim->get(ChFxInsPostPatch, 0);
    ASSERT_NE(strip, 0u);
    ASSERT_NE(sim->get(ChFxInsPostPatch, 1), 0u) << "the stereo track's strip on one input only";
    const uint16_t block = uint16_t(strip - 1);
    const uint32_t freshDrive = sim->get(FxCompDrive, block);
    ASSERT_NE(freshDrive, 99u);
    ASSERT_TRUE(sim->ctl("set " + std::to_string(FxCompDrive) + " " + std::to_string(block) + " 99").ok);
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the drive";
    ASSERT_NO_FATAL_FAILURE(saveAs("Untitled", "kept"));

    // kept.stavio opened from its file: "Audio 1" on In 1+2, Insert Post,
    // drive 99.
    ASSERT_TRUE(focus(main("kept.stavio")));
    key("Alt_L+f");
    key("o");
    ASSERT_TRUE(focus({"Open Project"}));
    ASSERT_TRUE(e2e::chooseInFileDialog(*x, "Open Project", "kept.stavio"));
    ASSERT_TRUE(gone("Open Project"));
    ASSERT_TRUE(devsim::waitUntil(
        [&] {
            const uint32_t s = sim->get(ChFxInsPostPatch, 0);
            return s != 0 && sim->get(FxCompDrive, uint16_t(s - 1)) == 99;
        },
        30000))
        << "the project's strip";
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after opening";
    // Saved with its pane open: the pane comes back with the project.
    ASSERT_TRUE(shown(kPane, 30000)) << "the pane open when the project was saved did not come back";
    ASSERT_NO_FATAL_FAILURE(openPane("kept.stavio"));
    if (discarded) {
        // Tracks > Add Track as proposed: the project has a change.
        ASSERT_NO_FATAL_FAILURE(addTrackDialog("kept.stavio"));
        key("Return");
        ASSERT_TRUE(gone("Add Track"));
        ASSERT_TRUE(shown("kept.stavio* - Stavio")) << "the added track is no change";
        EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the track was added";
    }

    // Ctrl+N; the question, when there is one, answered "Discard".
    ASSERT_TRUE(focus(main("kept.stavio")));
    if (!discarded) {
        EXPECT_FALSE(x->findWindow("kept.stavio - Stavio").isEmpty()) << "the project opened has a change";
    }
    key("Control_L+n");
    ASSERT_NO_FATAL_FAILURE(becomes("Untitled"));
    // Settled: the new project's track has its pane from the extension.
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the new project";
    EXPECT_EQ(sim->get(ChFxInsPostPatch, 0), 0u) << "a new project starts without a strip";
    EXPECT_EQ(sim->get(ChFxInsPostPatch, 1), 0u) << "a new project starts without a strip";
    EXPECT_EQ(sim->get(FxCompDrive, block), freshDrive) << "the drive of the project before";

    // Its pane shows the insert off: the next entry is Post.
    ASSERT_NO_FATAL_FAILURE(openPane("Untitled"));
    ASSERT_TRUE(focus({kPane}));
    key("Down");
    EXPECT_TRUE(devsim::waitUntil([&] { return sim->get(ChFxInsPostPatch, 0) != 0; }, 10000))
        << "the pane did not show the insert off";
    EXPECT_EQ(sim->get(ChFxInsPrePatch, 0), 0u) << "the pane showed the insert of the project before";
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the insert";
}

INSTANTIATE_TEST_SUITE_P(AfterTheProjectBefore, NewProjectHand, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "ChangedAndDiscarded" : "Unchanged");
                         });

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

    // The device goes as soon as the X server has the pane there: the host
    // may hear of the move only after the device's going.
    MapWatch maps(*x);
    ASSERT_TRUE(maps.ready());
    maps.take();
    ASSERT_TRUE(sim->ctl("unplug").ok);
    EXPECT_TRUE(gone(kPane, 30000)) << "the pane of a device that is gone stays open";
    EXPECT_TRUE(gone(kEditor, 30000)) << "the editor of a device that is gone stays open";
    ASSERT_TRUE(sim->ctl("plug").ok);

    EXPECT_TRUE(devsim::waitUntil(
        [&] {
            maps.take();
            return !x->findWindow(kPane).isEmpty() && !x->findWindow(kEditor).isEmpty();
        },
        60000))
        << "pane " << !x->findWindow(kPane).isEmpty() << ", editor " << !x->findWindow(kEditor).isEmpty();
    // The recall may build the pane once more: every pane shown since the
    // plug, each built where the one before was, is where the user put it.
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the plug-back";
    EXPECT_TRUE(devsim::waitUntil([&] { return x->findWindow(kPane) == place; }, 10000))
        << "the pane is at (" << x->findWindow(kPane).x() << ", " << x->findWindow(kPane).y() << ") "
        << x->findWindow(kPane).width() << "x" << x->findWindow(kPane).height();
    const std::vector<QRect> shownAt = maps.mappedAt(kPane);
    EXPECT_FALSE(shownAt.empty());
    for (const QRect& r : shownAt)
        EXPECT_EQ(r, place) << "the pane showed at (" << r.x() << ", " << r.y() << ") " << r.width() << "x"
                            << r.height();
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
    ASSERT_NO_FATAL_FAILURE(addTrackDialog("Untitled"));
    key("Control_L+a");
    type("Vox");
    key("Return");  // on the first input no track uses, the third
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
    ASSERT_NO_FATAL_FAILURE(useMixerPresetFolder(mixer));
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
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

    // Ctrl+O: the dialog starts in the mixer's folder, the name alone does;
    // a path is walked from the folder the dialog shows.
    auto load = [&](const QString& path, uint32_t drive) {
        ASSERT_TRUE(focus({kEditor}));
        key("Control_L+o");
        ASSERT_TRUE(focus({"Load Preset"})) << "no file dialog for " << path.toStdString();
        ASSERT_TRUE(e2e::chooseInFileDialog(*x, "Load Preset", path)) << path.toStdString();
        EXPECT_TRUE(gone("Load Preset"));
        EXPECT_TRUE(devsim::waitUntil([&] { return sim->get(FxCompDrive, unit) == drive; }, 10000))
            << path.toStdString() << ": the device's drive is " << sim->get(FxCompDrive, unit);
        EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after loading " << path.toStdString();
    };
    ASSERT_NO_FATAL_FAILURE(load("Warm.qpxpreset", 40));
    ASSERT_NO_FATAL_FAILURE(load("../elsewhere/Hot.qpxpreset", 150));
    ASSERT_NO_FATAL_FAILURE(load("Mild.qpxpreset", 90));
}

// The strip's editor of a track, its pane's presets above it: of a whole
// preset and files of its folder damaged as a copy or a disk damages them
// (cut short, its header's list offset overwritten by noise, garbage,
// empty), its list offers the whole one alone (from its folder, and from the
// mixer's, the same here). Load... of each damaged file refuses it with the
// reason below the buttons, the window grown by that line so that the
// editor stays whole below it (no scroll bar), and the pane, the saved
// project and the device stay as they were; the whole one then loads.
TEST_F(PaneWindowsHand, APanesPresetsOfferOnlyWholeFilesAndLoadSaysWhyOneIsRefused)
{
    using Ostrel::Qpx::PresetFile;
    const std::string folder =
        dir.file("data/Stavio/" + stavio::panePresetLocation(Get_QRP_QPX_VENDOR_STRING(), DoDevazClassIds::kStereoName));
    // Also the mixer's folder: Load... starts there, and a name is typed.
    ASSERT_NO_FATAL_FAILURE(useMixerPresetFolder(folder));
    const std::string whole = mixerPreset(40);
    std::string noise = whole;
    noise.replace(PresetFile::kListOffsetPos, 8, "\x9d\x31\xe4\x07\xc2\x5a\x6b\x13", 8);
    const struct {
        const char* name;
        std::string bytes;
        PresetFile::Damage damage;
    } damaged[] = {
        {"Cut", whole.substr(0, whole.size() / 2), PresetFile::kCutBeforeList},
        {"Noise", noise, PresetFile::kListOffsetOutOfRange},
        {"Garbage", "Notes for the session: mics on 1 and 2.\n", PresetFile::kNoPreset},
        {"Empty", "", PresetFile::kNoPreset},
    };
    auto path = [&](const std::string& name) { return folder + "/" + name + ".qpxpreset"; };
    std::ofstream(path("Warm"), std::ios::binary) << whole;
    for (auto& d : damaged)
        std::ofstream(path(d.name), std::ios::binary) << d.bytes;

    ASSERT_NO_FATAL_FAILURE(startOnInterface());
    ASSERT_NO_FATAL_FAILURE(openPane("Untitled"));
    ASSERT_NO_FATAL_FAILURE(insertPost());
    ASSERT_NO_FATAL_FAILURE(editInsert());
    ASSERT_NO_FATAL_FAILURE(saveAs("Untitled", "strip"));
    const uint32_t insert = sim->get(ChFxInsPostPatch, 0);
    ASSERT_NE(insert, 0u);
    const uint16_t unit = uint16_t(insert - 1);
    const uint32_t drive = sim->get(FxCompDrive, unit);
    ASSERT_NE(drive, 40u);

    // The preset list has the keyboard first.
    ASSERT_TRUE(focus({kEditor}));
    EXPECT_EQ(entries(), (std::vector<std::string>{"Warm", "Warm (mixDeck ZQ640)"}));
    const uint64_t writes = writesSoFar();

    // Load... (after the list and Save...), a file's name typed into its dialog.
    key("Tab");
    key("Tab");
    auto load = [&](const std::string& name) {
        key("space");
        ASSERT_TRUE(focus({"Load Preset"}));
        ASSERT_TRUE(e2e::chooseInFileDialog(*x, "Load Preset", QString::fromStdString(name + ".qpxpreset")));
        ASSERT_TRUE(gone("Load Preset"));
        ASSERT_TRUE(focus({kEditor}));
    };
    // The window's foot (margin below the editor, where a scroll bar would
    // show) before any refusal.
    const QRect before = x->findWindow(kEditor);
    ASSERT_FALSE(before.isEmpty());
    const int footRows = 6;
    auto foot = [&](const QRect& window) {
        return x->grab(QRect(window.left(), window.bottom() - footRows + 1, window.width(), footRows));
    };
    const QImage footBefore = foot(before);
    for (auto& d : damaged) {
        SCOPED_TRACE(d.name);
        ASSERT_NO_FATAL_FAILURE(load(d.name));
        // The refusal, next after Load... while it is shown.
        key("Tab");
        EXPECT_EQ(labelText(), "the preset \"" + std::string(d.name) + ".qpxpreset\" could not be loaded: " +
                                   PresetFile::damageText(d.damage));
        key("Shift_L+Tab");
        // The line took its room from no editor: the window grew by it, and
        // its foot is as before (no scroll bar, the editor's end in sight).
        const QRect now = x->findWindow(kEditor);
        EXPECT_EQ(now.width(), before.width());
        EXPECT_GT(now.height(), before.height()) << "the window did not grow by the refusal's line";
        const QImage footNow = foot(now);
        if (footNow != footBefore) {
            QDir().mkpath(E2E_ARTIFACT_DIR);
            x->grab(now).save(QString(E2E_ARTIFACT_DIR) + "/pane-editor-refusal-" + d.name + ".png");
            ADD_FAILURE() << "the editor window's foot changed: a scroll bar or a cut editor";
        }
    }
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the refusals";
    EXPECT_EQ(writesSoFar(), writes) << "a refused preset reached the device";
    EXPECT_EQ(sim->get(FxCompDrive, unit), drive);
    EXPECT_FALSE(x->findWindow("strip.stavio - Stavio").isEmpty()) << "a refused preset changed the project";

    ASSERT_NO_FATAL_FAILURE(load("Warm"));
    EXPECT_TRUE(devsim::waitUntil([&] { return sim->get(FxCompDrive, unit) == 40; }, 10000))
        << "the device's drive is " << sim->get(FxCompDrive, unit);
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the whole preset";
}

// The editor of a track that moves to other ports is built anew under the
// title of its new ports: it comes back where the window it replaces was,
// at its size, whatever the new title (a pair's, a mono input's, one whose
// numbers grow a digit) and wherever a window of that title was before.
TEST_F(PaneWindowsHand, AnEditorKeepsItsPlaceWhenItsOwnTrackMoves)
{
    ASSERT_NO_FATAL_FAILURE(startOnInterface());
    ASSERT_NO_FATAL_FAILURE(openPane("Untitled"));
    ASSERT_NO_FATAL_FAILURE(insertPost());
    ASSERT_NO_FATAL_FAILURE(editInsert());
    const QSize size = x->findWindow(kEditor).size();
    const QRect editorAt(QPoint(500, 90), size);
    ASSERT_TRUE(x->placeWindow(kEditor, editorAt));
    ASSERT_TRUE(devsim::waitUntil([&] { return x->findWindow(kEditor) == editorAt; }, 5000));

    // Tracks > Move Track on "Audio 1": its port and second port so many
    // entries down (up when negative); its editor comes back as `editor` at
    // `expected`, at its size too when given (a strip of the same width).
    auto moveAudio1 = [&](int firstSteps, int secondSteps, const QString& editor, const QPoint& expected,
                          const QSize& expectedSize) {
        ASSERT_TRUE(focus(main("Untitled")));
        key("Home");
        key("Alt_L+t");
        key("m");
        ASSERT_TRUE(focus({"Move Track"}));
        for (int i = 0; i < std::abs(firstSteps); ++i)
            key(firstSteps > 0 ? "Down" : "Up");
        key("Tab");
        for (int i = 0; i < std::abs(secondSteps); ++i)
            key(secondSteps > 0 ? "Down" : "Up");
        key("Return");
        ASSERT_TRUE(gone("Move Track"));
        EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the move";
        ASSERT_TRUE(shown(editor, 30000)) << "no editor " << editor.toStdString();
        e2e::pause(3000);
        const QRect at = x->findWindow(editor);
        EXPECT_EQ(at.topLeft(), expected) << editor.toStdString() << " at (" << at.x() << ", " << at.y() << ")";
        if (expectedSize.isValid()) {
            EXPECT_EQ(at.size(), expectedSize) << editor.toStdString();
        }
    };
    // The person puts the editor elsewhere.
    auto put = [&](const QString& editor, const QPoint& place) {
        const QRect to(place, x->findWindow(editor).size());
        ASSERT_TRUE(x->placeWindow(editor, to));
        ASSERT_TRUE(devsim::waitUntil([&] { return x->findWindow(editor) == to; }, 5000));
    };
    const QString pair34 = "Ostrel ZQ640 Channel Strip 3-4", mono5 = "Ostrel ZQ640 Channel Strip 5";
    const QPoint second(200, 450), third(100, 400);
    const QSize any;
    // Inputs 1 and 2 to 3 and 4, where the editor was put, at its size.
    ASSERT_NO_FATAL_FAILURE(moveAudio1(2, 2, pair34, editorAt.topLeft(), size));
    EXPECT_TRUE(x->findWindow(kEditor).isEmpty()) << "the editor of the old ports stayed";
    // Back to 1 and 2 from where it was put since, not where "1-2" was.
    ASSERT_NO_FATAL_FAILURE(put(pair34, second));
    ASSERT_NO_FATAL_FAILURE(moveAudio1(-2, -2, kEditor, second, size));
    // To input 5 alone: the mono strip's editor, a title never seen.
    ASSERT_NO_FATAL_FAILURE(moveAudio1(4, -2, mono5, second, any));
    // To 3 and 4 again, whose editor was last at `second`: where the mono
    // one was put.
    ASSERT_NO_FATAL_FAILURE(put(mono5, third));
    ASSERT_NO_FATAL_FAILURE(moveAudio1(-2, 4, pair34, third, any));
    // Across channel 9/10: inputs 7 and 8, then ADAT A 1 and 2.
    ASSERT_NO_FATAL_FAILURE(moveAudio1(4, 4, "Ostrel ZQ640 Channel Strip 7-8", third, size));
    ASSERT_NO_FATAL_FAILURE(moveAudio1(2, 2, "Ostrel ZQ640 Channel Strip 9-10", third, size));
    ASSERT_NO_FATAL_FAILURE(moveAudio1(-8, -8, kEditor, third, size));
    const QRect finalAt(third, size);

    // Saved with its editor open and opened again through File > Open: the
    // editor shows where it was, and nowhere before.
    ASSERT_NO_FATAL_FAILURE(saveAs("Untitled", "moves"));
    MapWatch maps(*x);
    ASSERT_TRUE(maps.ready());
    maps.take();
    ASSERT_TRUE(focus(main("moves.stavio")));
    key("Alt_L+f");
    key("o");
    ASSERT_TRUE(focus({"Open Project"}));
    ASSERT_TRUE(e2e::chooseInFileDialog(*x, "Open Project", "moves.stavio"));
    ASSERT_TRUE(gone("Open Project"));
    ASSERT_TRUE(devsim::waitUntil(
        [&] {
            maps.take();
            return !maps.mappedAt(kEditor).empty();
        },
        60000))
        << "the project's editor did not open again";
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after opening";
    e2e::pause(2000);
    EXPECT_EQ(x->findWindow(kEditor), finalAt);
    for (const QRect& r : maps.mappedAt(kEditor))
        EXPECT_EQ(r, finalAt) << "the editor showed at (" << r.x() << ", " << r.y() << ") " << r.width() << "x"
                               << r.height() << " first";
    EXPECT_TRUE(maps.mappedAt("Editor").empty()) << "a window showed as \"Editor\"";
}

// File > Open of a file that is no project (a text file named like one),
// and of a project with a value that is not of its type (an integer
// attribute reading "x"): it is said, and the open project stays with its
// pane, its editor and its strip, and the device keeps every value; the
// project is saved as it was.
TEST_F(PaneWindowsHand, AFileThatDoesNotOpenLeavesTheProjectAndTheDevice)
{
    ASSERT_NO_FATAL_FAILURE(startOnInterface());
    ASSERT_NO_FATAL_FAILURE(openPane("Untitled"));
    ASSERT_NO_FATAL_FAILURE(insertPost());
    ASSERT_NO_FATAL_FAILURE(saveAs("Untitled", "kept"));
    ASSERT_NO_FATAL_FAILURE(editInsert());
    const uint32_t strip = sim->get(ChFxInsPostPatch, 0);
    const uint32_t right = sim->get(ChFxInsPostPatch, 1);
    ASSERT_NE(strip, 0u);
    ASSERT_NE(right, 0u);
    const uint16_t block = uint16_t(strip - 1);
    ASSERT_TRUE(sim->ctl("set " + std::to_string(FxCompDrive) + " " + std::to_string(block) + " 99").ok);
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the drive";
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(QString::fromStdString(dir.file(std::string("Documents/") + name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    ASSERT_NO_FATAL_FAILURE(write("notes.stavio", "Notes for the session: mics on 1 and 2.\n"));
    const QByteArray mistyped = withValue("kept.stavio", "i\tPNNUMS0\t", "x");
    ASSERT_FALSE(mistyped.isEmpty());
    ASSERT_NO_FATAL_FAILURE(write("mistyped.stavio", mistyped));

    for (const char* file : {"notes.stavio", "mistyped.stavio"}) {
        SCOPED_TRACE(file);
        ASSERT_NO_FATAL_FAILURE(open("kept.stavio", file));
        // The warning names the file and why; the project is still the one open.
        ASSERT_TRUE(shown("Stavio", 20000)) << "no warning";
        EXPECT_FALSE(x->findWindow("kept.stavio - Stavio").isEmpty() &&
                     x->findWindow("kept.stavio* - Stavio").isEmpty())
            << "the project went before the file was read";
        // Every message answered.
        EXPECT_TRUE(devsim::waitUntil(
            [&] {
                if (x->focusWindow("Stavio"))
                    key("Return");
                e2e::pause(500);
                return x->findWindow("Stavio").isEmpty();
            },
            20000));
        EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the failed open";
        e2e::pause(3000);

        EXPECT_FALSE(x->findWindow(kPane).isEmpty()) << "the pane went";
        EXPECT_FALSE(x->findWindow(kEditor).isEmpty()) << "the editor went";
        EXPECT_TRUE(x->findWindow("Untitled - Stavio").isEmpty()) << "an empty project took its place";
        EXPECT_TRUE(x->findWindow("mistyped.stavio - Stavio").isEmpty()) << "the mistyped project opened";
        EXPECT_EQ(sim->get(ChFxInsPostPatch, 0), strip);
        EXPECT_EQ(sim->get(ChFxInsPostPatch, 1), right);
        EXPECT_EQ(sim->get(FxCompDrive, block), 99u);
    }

    // The open project is still the one saved: File > Save writes it again
    // with its strip.
    ASSERT_TRUE(focus(main("kept.stavio")));
    key("Control_L+s");
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after saving";
    QFile saved(QString::fromStdString(dir.file("Documents/kept.stavio")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    EXPECT_TRUE(text.contains("Audio 1")) << text.constData();
    EXPECT_TRUE(text.contains("\tDRIVE0-0\t99\n")) << text.constData();
}

// Tracks > Add Track proposes the first input no track uses, and the new
// track is the one selected: accepted as proposed, its pane opens at once
// from the menu and works on that input.
TEST_F(PaneWindowsHand, AddTrackProposesAFreeInputAndSelectsTheNewTrack)
{
    ASSERT_NO_FATAL_FAILURE(startOnInterface());
    ASSERT_TRUE(focus(main("Untitled")));
    key("Home");
    ASSERT_NO_FATAL_FAILURE(addTrackDialog("Untitled"));
    key("Return");  // "Audio 2" as proposed
    ASSERT_TRUE(gone("Add Track"));
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the track was added";

    // Tracks > Track Pane on the selection, as it is.
    ASSERT_TRUE(devsim::waitUntil(
        [&] {
            if (!focus(main("Untitled")))
                return false;
            key("Alt_L+t");
            key("p");
            if (shown("Audio 2", 3000))
                return true;
            if (x->focusWindow("Stavio"))
                key("Return");  // "has no pane" (yet)
            e2e::pause(1000);
            return false;
        },
        60000))
        << "no pane for the new track";
    EXPECT_TRUE(x->findWindow(kPane).isEmpty()) << "the pane of the track selected before opened";
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the pane opened";
    ASSERT_TRUE(focus({"Audio 2"}));
    key("Tab");
    key("Tab");
    key("space");  // phase
    EXPECT_TRUE(devsim::waitUntil([&] { return sim->get(ChPhaseOnf, 2) == 1; }, 10000)) << "Audio 2 is not on input 3";
    EXPECT_EQ(sim->get(ChPhaseOnf, 0), 0u) << "Audio 1's input turned";
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the phase";

    ASSERT_NO_FATAL_FAILURE(saveAs("Untitled", "added"));
    QFile saved(QString::fromStdString(dir.file("Documents/added.stavio")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("track\tin\tAudio 2\tZQ640 Analog In 3\n"));
}

// Every input but the last used by a track (a project as the host saves it,
// given those tracks and opened): Tracks > Add Track as proposed takes the
// last input. Then the dialog says that no input is free, proposes no port,
// and Return (OK) adds nothing: the saved project stays unchanged and the
// device gets no write.
TEST_F(PaneWindowsHand, AddTrackWithEveryInputUsedSaysNoneIsFreeAndAddsNothing)
{
    ASSERT_NO_FATAL_FAILURE(startOnInterface());
    // The inputs, as the dialog's port list shows them (name, direction, port).
    ASSERT_NO_FATAL_FAILURE(addTrackDialog("Untitled"));
    key("Tab");
    key("Tab");
    key("F4");
    const std::vector<std::string> inputs = entries();
    key("Escape");
    key("Escape");
    ASSERT_TRUE(gone("Add Track"));
    ASSERT_GE(inputs.size(), 3u);
    EXPECT_EQ(inputs.front(), "ZQ640 Analog In 1");

    // Saved; the file, a track added on each input after the first track's
    // (inputs 1 and 2) but the last, opened under another name.
    ASSERT_NO_FATAL_FAILURE(saveAs("Untitled", "one"));
    auto documentsFile = [&](const char* name) {
        return QString::fromStdString(dir.file(std::string("Documents/") + name));
    };
    QFile saved(documentsFile("one.stavio"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    QByteArray text = saved.readAll();
    const int attributes = text.indexOf("\nattributes\n");
    ASSERT_GT(attributes, 0) << text.toStdString();
    QByteArray tracks;
    for (size_t i = 2; i + 1 < inputs.size(); ++i)
        tracks += "\ntrack\tin\tAudio " + QByteArray::number(int(i)) + "\t" + QByteArray::fromStdString(inputs[i]);
    text.insert(attributes, tracks);
    QFile full(documentsFile("full.stavio"));
    ASSERT_TRUE(full.open(QIODevice::WriteOnly));
    ASSERT_EQ(full.write(text), text.size());
    full.close();
    ASSERT_NO_FATAL_FAILURE(open("one.stavio", "full.stavio"));
    ASSERT_TRUE(shown("full.stavio - Stavio"));
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after opening";

    // Add Track as proposed, then File > Save: a track on the last input.
    ASSERT_NO_FATAL_FAILURE(addTrackDialog("full.stavio"));
    key("Return");
    if (!gone("Add Track")) {
        const std::string windows = x->windowNames().join(", ").toStdString();
        ASSERT_TRUE(focus({"Add Track"}));
        FAIL() << "no input proposed while one is free; windows: " << windows
               << "; the dialog: " << trackDialogShows("stavio-add-track-none-free.png");
    }
    ASSERT_TRUE(focus(main("full.stavio")));
    key("Control_L+s");
    ASSERT_TRUE(shown("full.stavio - Stavio")) << "windows: " << x->windowNames().join(", ").toStdString();
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the track was added";
    QFile added(documentsFile("full.stavio"));
    ASSERT_TRUE(added.open(QIODevice::ReadOnly));
    EXPECT_TRUE(added.readAll().contains("\t" + QByteArray::fromStdString(inputs.back()) + "\n"))
        << "no track on " << inputs.back();
    const uint64_t writes = writesSoFar();

    // The dialog says so above its ports, the port is "(none)".
    ASSERT_NO_FATAL_FAILURE(addTrackDialog("full.stavio"));
    key("Tab");
    key("Tab");
    EXPECT_EQ(labelText(), "No input is free: every input is used by a track.");
    key("Tab");
    EXPECT_EQ(chosenEntry(), "(none)");
    // Return (OK) waits for a port; Escape then closes the dialog.
    key("Return");
    key("Escape");
    ASSERT_TRUE(gone("Add Track"));
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the dialog";
    EXPECT_EQ(writesSoFar(), writes) << "the device got writes";
    EXPECT_FALSE(x->findWindow("full.stavio - Stavio").isEmpty()) << "the project changed";
}

// Tracks > Move Track to Other Ports on "Audio 1" (inputs 1 and 2): a second
// port equal to the first (input 3 twice) is refused as no port is, the
// dialog saying why below the ports, and Return (OK) moves nothing; the
// second port changed to input 4, the track moves to 3 and 4.
TEST_F(PaneWindowsHand, MoveTrackRefusesTheFirstPortAsTheSecond)
{
    ASSERT_NO_FATAL_FAILURE(startOnInterface());
    ASSERT_NO_FATAL_FAILURE(saveAs("Untitled", "ports"));
    const uint64_t writes = writesSoFar();
    ASSERT_TRUE(focus(main("ports.stavio")));
    key("Home");
    key("Alt_L+t");
    key("m");
    ASSERT_TRUE(focus({"Move Track"}));
    // The port (the keyboard's first stop) from input 1 to 3, the second
    // from input 2 to 3.
    key("Down");
    key("Down");
    EXPECT_EQ(chosenEntry(), "ZQ640 Analog In 3");
    key("Tab");
    key("Down");
    EXPECT_EQ(chosenEntry(), "ZQ640 Analog In 3");
    key("Tab");
    EXPECT_EQ(labelText(), "The second port is the first one: choose another, or (none).");
    // Return (OK) waits for another port.
    key("Return");
    ASSERT_FALSE(x->findWindow("Move Track").isEmpty()) << "OK took the same port twice";
    EXPECT_FALSE(x->findWindow("ports.stavio - Stavio").isEmpty()) << "the project changed";
    EXPECT_EQ(writesSoFar(), writes) << "the device got writes";

    key("Shift_L+Tab");
    key("Down");
    EXPECT_EQ(chosenEntry(), "ZQ640 Analog In 4");
    key("Return");
    ASSERT_TRUE(gone("Move Track"));
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the move";
    ASSERT_TRUE(focus(main("ports.stavio")));
    key("Control_L+s");
    ASSERT_TRUE(shown("ports.stavio - Stavio"));
    QFile saved(QString::fromStdString(dir.file("Documents/ports.stavio")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("track\tin\tAudio 1\tZQ640 Analog In 3\tZQ640 Analog In 4\n"));
}

// "Audio 1" on inputs 1 and 2 with the strip on its insert (DRIVE at 101),
// "Audio 2" added on input 3: Tracks > Move Track on "Audio 2" to input 1
// (or 2) is refused in the dialog, which names "Audio 1", and Return (OK)
// moves nothing; Tracks > Add Track onto input 3, 2 or 1 is refused the
// same way, naming the track that has it, and adds nothing (a track added
// there would get no pane): the device keeps Audio 1's strip and its
// drive, gets no write, and the save holds both tracks as they were.
TEST_F(PaneWindowsHand, AddOrMoveTrackRefusesAnInputAnotherTrackUses)
{
    ASSERT_NO_FATAL_FAILURE(startOnInterface());
    ASSERT_NO_FATAL_FAILURE(openPane("Untitled"));
    ASSERT_NO_FATAL_FAILURE(insertPost());
    const uint32_t strip = sim->get(ChFxInsPostPatch, 0);
    const uint16_t block = uint16_t(strip - 1);
    ASSERT_TRUE(sim->ctl("set " + std::to_string(FxCompDrive) + " " + std::to_string(block) + " 101").ok);
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the drive";
    ASSERT_NO_FATAL_FAILURE(addTrackDialog("Untitled"));
    key("Return");  // "Audio 2" on input 3, as proposed
    ASSERT_TRUE(gone("Add Track"));
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the track was added";
    ASSERT_NO_FATAL_FAILURE(saveAs("Untitled", "shared"));
    const uint64_t writes = writesSoFar();

    ASSERT_TRUE(focus(main("shared.stavio")));
    key("End");  // "Audio 2", the last track
    key("Alt_L+t");
    key("m");
    ASSERT_TRUE(focus({"Move Track"}));
    const struct {
        const char* keys;  // from input 3, on the first port
        const char* port;
    } cases[] = {{"Up", "ZQ640 Analog In 2"}, {"Up", "ZQ640 Analog In 1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        key(c.keys);
        EXPECT_EQ(chosenEntry(), c.port);
        key("Tab");  // the second port, (none)
        key("Tab");
        EXPECT_EQ(labelText(), "The port \"" + std::string(c.port) + "\" is used by the track \"Audio 1\": choose another port.");
        // Return (OK) waits for another port.
        key("Return");
        ASSERT_FALSE(x->findWindow("Move Track").isEmpty()) << "OK took a port another track uses";
        key("Shift_L+Tab");
        key("Shift_L+Tab");
    }
    key("Escape");
    ASSERT_TRUE(gone("Move Track"));

    // Add Track proposes input 4; the person picks one a track has.
    ASSERT_NO_FATAL_FAILURE(addTrackDialog("shared.stavio"));
    key("Tab");
    key("Tab");  // the port
    EXPECT_EQ(chosenEntry(), "ZQ640 Analog In 4");
    const struct {
        const char* port;
        const char* track;
    } added[] = {{"ZQ640 Analog In 3", "Audio 2"}, {"ZQ640 Analog In 2", "Audio 1"}, {"ZQ640 Analog In 1", "Audio 1"}};
    for (const auto& c : added) {
        SCOPED_TRACE(c.port);
        key("Up");
        EXPECT_EQ(chosenEntry(), c.port);
        key("Tab");
        key("Tab");
        EXPECT_EQ(labelText(), "The port \"" + std::string(c.port) + "\" is used by the track \"" +
                                   std::string(c.track) + "\": choose another port.");
        key("Return");
        ASSERT_FALSE(x->findWindow("Add Track").isEmpty()) << "OK took a port another track uses";
        key("Shift_L+Tab");
        key("Shift_L+Tab");
    }
    key("Escape");
    ASSERT_TRUE(gone("Add Track"));
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the dialog";
    EXPECT_EQ(writesSoFar(), writes) << "the device got writes";
    EXPECT_EQ(sim->get(ChFxInsPostPatch, 0), strip) << "Audio 1's strip went";
    EXPECT_EQ(sim->get(FxCompDrive, block), 101u);
    EXPECT_FALSE(x->findWindow("shared.stavio - Stavio").isEmpty()) << "the project changed";
    ASSERT_TRUE(focus(main("shared.stavio")));
    key("Control_L+s");
    ASSERT_TRUE(shown("shared.stavio - Stavio"));
    const std::string file = dir.file("Documents/shared.stavio");
    QFile saved(QString::fromStdString(file));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    EXPECT_TRUE(text.contains("track\tin\tAudio 1\tZQ640 Analog In 1\tZQ640 Analog In 2\n"));
    EXPECT_TRUE(text.contains("track\tin\tAudio 2\tZQ640 Analog In 3\n"));
    EXPECT_FALSE(text.contains("Audio 3")) << "a track was added";
    const auto set = exttest::readStoredSet(file);
    EXPECT_EQ(set.count("DRIVE0-0") ? set.at("DRIVE0-0") : "", "101");
    EXPECT_NE(set.count("IPOINT0-0") ? set.at("IPOINT0-0") : "0", "0") << "Audio 1 stored without its insert";
}

// A project saved with the strip on "Audio 1"'s insert (DRIVE at 101) and
// the track's pane open, opened from a new project. Its editor saved
// closed: at once the track's pane from the menu, Edit Insert; saved open:
// the project opens it, and the pane with it. One
// notch of the wheel on DRIVE as soon as the editor's window is mapped, the
// pointer resting where it shows (the window comes back where it was last
// closed). Whatever the recall is doing then, the notch is the person's one
// edit: the device ends one step up, the project reads as changed, and the
// save holds it.
class WheelAsTheEditorAppears : public PaneWindowsHand, public ::testing::WithParamInterface<bool> {};

TEST_P(WheelAsTheEditorAppears, IsOneEdit)
{
    const bool projectOpensIt = GetParam();
    ASSERT_NO_FATAL_FAILURE(startOnInterface());
    uint16_t block = 0;
    ASSERT_NO_FATAL_FAILURE(stripWithDrive(block));
    // The editor once, to learn where its DRIVE knob shows; closed again
    // from the pane before the save.
    ASSERT_NO_FATAL_FAILURE(editInsert());
    const QRect editor = x->findWindow(kEditor);
    QPoint origin(-1, -1);
    devsim::waitUntil(
        [&] {
            origin = e2e::darkBlockOrigin(x->grab(editor));
            return origin.x() >= 0;
        },
        10000);
    ASSERT_GE(origin.x(), 0) << "no editor in the window";
    const QPoint drive = editor.topLeft() + origin + QPoint(202, 191);
    if (!projectOpensIt) {
        ASSERT_TRUE(focus({kPane}));  // on Edit Insert still
        key("space");
        ASSERT_TRUE(gone(kEditor)) << "the editor stayed";
        EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the editor closed";
    }
    ASSERT_EQ(sim->get(FxCompDrive, block), 101u);
    ASSERT_NO_FATAL_FAILURE(saveAs("Untitled", "strip"));

    // A new project, then the saved one opened; the pointer rests where the
    // knob will show.
    ASSERT_NO_FATAL_FAILURE(newProject("strip.stavio"));
    ASSERT_TRUE(gone(kEditor)) << "the editor stayed with its project";
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the new project";
    x->moveTo(drive.x(), drive.y());
    ASSERT_NO_FATAL_FAILURE(open("Untitled", "strip.stavio"));
    ASSERT_TRUE(shown("strip.stavio - Stavio"));
    ASSERT_TRUE(projectOpensIt || devsim::waitUntil(
        [&] {
            if (!focus(main("strip.stavio"), 2000))
                return false;
            key("Home");
            key("Alt_L+t");
            key("p");
            if (shown(kPane, 1000))
                return true;
            if (x->focusWindow("Stavio"))
                key("Return");  // "has no pane" yet
            return false;
        },
        60000))
        << "no pane for Audio 1";
    if (!projectOpensIt) {
        ASSERT_TRUE(focus({kPane}));
        key("Tab");
        EXPECT_TRUE(x->keys("space"));
    }
    // Mapped: the notch at once, the pointer still.
    QRect mapped;
    for (int i = 0; i < 30000 && (mapped = x->findWindow(kEditor)).isEmpty(); ++i)
        e2e::pause(2);
    ASSERT_FALSE(mapped.isEmpty()) << "the editor did not open";
    x->wheel(1);
    ASSERT_EQ(mapped.topLeft(), editor.topLeft()) << "the editor came back elsewhere";

    ASSERT_NO_FATAL_FAILURE(notchKept(block));
    // The track's pane, open at the save, is open again beside its editor.
    EXPECT_TRUE(shown(kPane, 30000)) << "the editor came back without its track's pane";
    ASSERT_TRUE(focus(main("strip.stavio")));
    key("Control_L+s");
    ASSERT_TRUE(shown("strip.stavio - Stavio"));
    const auto set = exttest::readStoredSet(dir.file("Documents/strip.stavio"));
    EXPECT_EQ(set.count("DRIVE0-0") ? set.at("DRIVE0-0") : "", "102");
}

INSTANTIATE_TEST_SUITE_P(OpenedBy, WheelAsTheEditorAppears, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "TheProject" : "ThePerson");
                         });

// A project saved with a strip on "Audio 1" (DRIVE 101) and the track's
// pane open, opened after File > New with the host's clock held: the
// recall's last pass, which builds the panes anew, waits while the person
// works in the pane. The pass then runs while the host takes no input (the
// script's hold, as while the host is busy): what the person did meanwhile
// waits in the display's queue and reaches the windows after the pass.
// Either one wheel notch on DRIVE in the strip's editor, opened from the
// pane before, or the pane's Edit Insert ticked: the notch reaches the
// device and the project once; the tick opens the editor, whose notch then
// does. Pane and editor are one window each, where they were.
enum class Queued { Notch, Tick };

class EditWhileTheLastPassRuns : public PaneWindowsHand, public ::testing::WithParamInterface<Queued> {
protected:
    bool exists(const std::string& name)
    {
        return devsim::waitUntil([&] { return ::access(dir.file(name).c_str(), F_OK) == 0; }, 60000);
    }
    void touch(const std::string& name) { std::ofstream(dir.file(name)) << "go\n"; }
    // Where the DRIVE knob of the strip's editor shows, once it is drawn (a
    // window not yet painted may show anything: the same place twice).
    QPoint drive()
    {
        const QRect editor = x->findWindow(kEditor);
        QPoint origin(-1, -1), before(-1, -1);
        devsim::waitUntil(
            [&] {
                before = origin;
                origin = e2e::darkBlockOrigin(x->grab(editor));
                e2e::pause(200);
                return origin.x() >= 0 && origin == before;
            },
            10000);
        return origin.x() < 0 || origin != before ? QPoint(-1, -1) : editor.topLeft() + origin + QPoint(202, 191);
    }
    int windowsNamed(const QString& title) { return int(x->windowNames().count(title)); }
};

TEST_P(EditWhileTheLastPassRuns, ReachesTheDeviceAndTheProjectOnce)
{
    const Queued queued = GetParam();
    const auto word = [&](const char* name) { return "\"" + dir.file(name) + "\""; };
    const std::string script = "wait-file " + word("recall") + " 900\n" +
                               "hold-clock\n"
                               "touch-file " + word("clock-held") + "\n" +
                               "wait-file " + word("ready") + " 900\n" +
                               "hold-input\n"
                               "touch-file " + word("input-held") + "\n" +
                               "wait-file " + word("queued") + " 900\n" +
                               "release-clock\n"
                               "wait-new-track-pane \"Audio 1\" 120\n"
                               "release-input\n";
    ASSERT_NO_FATAL_FAILURE(startOnInterface(script));
    uint16_t block = 0;
    ASSERT_NO_FATAL_FAILURE(stripWithDrive(block));
    ASSERT_NO_FATAL_FAILURE(saveAs("Untitled", "strip"));

    ASSERT_NO_FATAL_FAILURE(newProject("strip.stavio"));
    ASSERT_TRUE(gone(kPane)) << "the pane stayed with its project";
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the new project";
    touch("recall");
    ASSERT_TRUE(exists("clock-held"));
    ASSERT_NO_FATAL_FAILURE(open("Untitled", "strip.stavio"));
    ASSERT_TRUE(shown("strip.stavio - Stavio"));
    ASSERT_TRUE(shown(kPane, 60000)) << "the pane open at the save did not come back";
    const QRect pane = x->findWindow(kPane);

    ASSERT_TRUE(focus({kPane}));
    key("Tab");  // Edit Insert
    if (queued == Queued::Notch) {
        key("space");
        ASSERT_TRUE(shown(kEditor, 30000)) << "the editor did not open";
        const QPoint at = drive();
        ASSERT_GE(at.x(), 0) << "no editor in the window";
        x->moveTo(at.x(), at.y());
    }
    const QRect editor = x->findWindow(kEditor);
    touch("ready");
    ASSERT_TRUE(exists("input-held"));
    if (queued == Queued::Notch) {
        x->wheel(1);
    } else {
        EXPECT_TRUE(x->keys("space"));
    }
    touch("queued");

    if (queued == Queued::Tick) {
        ASSERT_TRUE(shown(kEditor, 30000)) << "the tick did not open the editor";
        const QPoint at = drive();
        ASSERT_GE(at.x(), 0) << "no editor in the window";
        x->moveTo(at.x(), at.y());
        x->wheel(1);
    }
    ASSERT_NO_FATAL_FAILURE(notchKept(block));
    EXPECT_EQ(windowsNamed(kEditor), 1);
    EXPECT_EQ(windowsNamed(kPane), 1);
    EXPECT_EQ(x->findWindow(kPane).topLeft(), pane.topLeft()) << "the pane moved";
    if (queued == Queued::Notch) {
        EXPECT_EQ(x->findWindow(kEditor).topLeft(), editor.topLeft()) << "the editor moved";
    }
    ASSERT_TRUE(focus(main("strip.stavio")));
    key("Control_L+s");
    ASSERT_TRUE(shown("strip.stavio - Stavio"));
    const auto set = exttest::readStoredSet(dir.file("Documents/strip.stavio"));
    EXPECT_EQ(set.count("DRIVE0-0") ? set.at("DRIVE0-0") : "", "102");
}

INSTANTIATE_TEST_SUITE_P(Queued, EditWhileTheLastPassRuns, ::testing::Values(Queued::Notch, Queued::Tick),
                         [](const ::testing::TestParamInfo<Queued>& info) {
                             return std::string(info.param == Queued::Notch ? "ANotchInTheEditor"
                                                                            : "EditInsertTickedInThePane");
                         });

// The hardware-setup window at 88.2 kHz with both optical ports in ADAT
// mode: its Output Routing tab offers the outputs the device has, in order,
// and no other: not ADAT A and B OUT 5/6 and 7/8, which do not exist at that
// rate, nor the S/PDIF outputs of ports in ADAT mode (whose lists write the
// first ADAT pair's parameter). A person goes through it with the keyboard:
// Tab to the k-th list, Down k times.
TEST_F(PaneWindowsHand, TheHardwareSetupWindowOffersTheOutputsTheDeviceHas)
{
    ASSERT_NO_FATAL_FAILURE(startOnInterface());
    ASSERT_TRUE(sim->ctl("rate 88200").ok);
    ASSERT_TRUE(sim->ctl("set " + std::to_string(SysDigitalMode) + " 0 0").ok);
    for (uint16_t id = PatchLineOut1Output; id <= PatchDigital8Output; ++id)
        ASSERT_TRUE(sim->ctl("set " + std::to_string(id) + " 0 0").ok);
    EXPECT_TRUE(devsim::trafficSettles(*sim, 20000)) << "after the rate";
    e2e::pause(2000);

    ASSERT_NO_FATAL_FAILURE(openHardwareSetup());
    const QString title = kSetup;
    ASSERT_TRUE(focus({title}));
    key("Control_L+Tab");
    key("Control_L+Tab");  // Output Routing
    QDir().mkpath(E2E_ARTIFACT_DIR);
    x->grab(x->findWindow(title)).save(QString(E2E_ARTIFACT_DIR) + "/stavio-output-routing-88200.png");
    for (int k = 1; k <= 8; ++k) {
        key("Tab");
        for (int i = 0; i < k; ++i)
            key("Down");
    }
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the choices";
    // The k-th entry of each list: a mix, a DAW out, then (on a digital
    // output at this rate, after four mixes and four DAW outs) an analog input.
    const std::pair<uint16_t, uint32_t> chosen[] = {
        {PatchLineOut1Output, 1}, {PatchLineOut2Output, 2}, {PatchLineOut3Output, 3}, {PatchLineOut4Output, 4},
        {PatchDigital1Output, 5}, {PatchDigital2Output, 6}, {PatchDigital5Output, 7}, {PatchDigital6Output, 12},
    };
    for (auto& c : chosen)
        EXPECT_EQ(sim->get(c.first, 0), c.second) << c.first;
    for (uint16_t id : {PatchDigital3Output, PatchDigital4Output, PatchDigital7Output, PatchDigital8Output})
        EXPECT_EQ(sim->get(id, 0), 0u) << id << " is no output at 88.2 kHz, and was written";
}

// The hardware-setup window shows what the device holds, on every tab and in
// its tables, and what it shows as set is what the device got. Changed on
// the device while the window is open: Phones 1 to Mix 3, Mix 1's reverb
// return and LINE OUT 1/2's level; a person then reads each where the window
// shows it, with the keyboard (a list's entry or a table's cell copied with
// Ctrl+C), going from tab to tab. Then LINE OUT 1/2, on the level knob, is
// taken off it in the window and set to -80.00 there: the device gets both,
// and the table shows the level.
TEST_F(PaneWindowsHand, TheHardwareSetupWindowFollowsTheDeviceAndSendsWhatItShows)
{
    ASSERT_NO_FATAL_FAILURE(startOnInterface());
    devsim::StagedMemory memory;
    ASSERT_TRUE(memory.ok());
    auto text = [&](uint16_t id, uint32_t value) {
        return QString::fromStdU16String(memory.text(id, value)).toStdString();
    };
    auto set = [&](uint16_t id, uint32_t value) {
        ASSERT_TRUE(sim->ctl("set " + std::to_string(id) + " 0 " + std::to_string(value)).ok) << id;
    };
    // LINE OUT 1/2 alone on the knob, at a level of its own.
    set(SysOutputLevelKnob, 1);
    set(SysLineOut1Level, 20);
    EXPECT_TRUE(devsim::trafficSettles(*sim, 20000)) << "after the knob";
    ASSERT_NO_FATAL_FAILURE(openHardwareSetup());

    ASSERT_NE(sim->get(PatchHeadPhone1Output, 0), 2u);
    ASSERT_NE(sim->get(FxRevBus1Level, 0), 80u);
    set(PatchHeadPhone1Output, 2);
    set(FxRevBus1Level, 80);
    set(SysLineOut1Level, 100);
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the device's changes";
    const std::string returnLevel = text(FxRevBus1Level, 80);
    const std::string masterLevel = text(SysLineOut1Level, 100);
    ASSERT_FALSE(returnLevel.empty() || masterLevel.empty());

    // From tab to tab as a hand goes: the keyboard starts on the tabs (a
    // list takes Ctrl+Tab as a letter to look for), an arrow picks the next
    // tab, Tab goes down its controls and Shift+Tab back up to the tabs.
    // Headphones, the tab it opens on: Phones 1.
    ASSERT_TRUE(focus({kSetup}));
    key("Tab");
    EXPECT_EQ(chosenEntry(), " Mix 3 L/R");
    // Reverb Routing: Reverb Type, Reverb Time, the table, "Mix 1 Return".
    key("Shift_L+Tab");
    key("Right");
    for (int i = 0; i < 3; ++i)
        key("Tab");
    EXPECT_EQ(valueCell(0), returnLevel) << "the table's Mix 1";
    key("Tab");
    EXPECT_EQ(chosenEntry(), returnLevel) << "Mix 1 Return";
    // Master Level (after Output Routing): the table, then LINE OUT 1/2.
    for (int i = 0; i < 4; ++i)
        key("Shift_L+Tab");
    key("Right");
    key("Right");
    key("Tab");
    EXPECT_EQ(valueCell(0), masterLevel) << "the table's LINE OUT 1/2";
    key("Tab");
    EXPECT_EQ(chosenEntry(), masterLevel) << "the list's LINE OUT 1/2";
    QDir().mkpath(E2E_ARTIFACT_DIR);
    x->grab(x->findWindow(kSetup)).save(QString(E2E_ARTIFACT_DIR) + "/stavio-master-level-followed.png");
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after reading the window";
    EXPECT_EQ(sim->get(PatchHeadPhone1Output, 0), 2u);
    EXPECT_EQ(sim->get(FxRevBus1Level, 0), 80u);
    EXPECT_EQ(sim->get(SysLineOut1Level, 0), 100u);

    // "Knob 1/2" unticked (four lists on), then -80.00 chosen in LINE OUT
    // 1/2's list.
    int32_t wanted = -1;
    for (uint32_t v = 0; v < 128 && wanted < 0; ++v)
        if (text(SysLineOut1Level, v) == "-80.00")
            wanted = int32_t(v);
    ASSERT_GE(wanted, 0) << "no level -80.00";
    for (int i = 0; i < 4; ++i)
        key("Tab");
    key("space");
    EXPECT_TRUE(devsim::waitUntil([&] { return sim->get(SysOutputLevelKnob, 0) == 0; }, 10000))
        << "the knob keeps 1/2: " << sim->get(SysOutputLevelKnob, 0);
    for (int i = 0; i < 4; ++i)
        key("Shift_L+Tab");
    key("F4");
    key("Home");
    for (int32_t i = 0; i < wanted; ++i)
        key("Down");
    key("Return");
    EXPECT_TRUE(devsim::waitUntil([&] { return sim->get(SysLineOut1Level, 0) == uint32_t(wanted); }, 10000))
        << "the device has " << sim->get(SysLineOut1Level, 0);
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the level";
    EXPECT_EQ(chosenEntry(), "-80.00");
    key("Shift_L+Tab");
    EXPECT_EQ(valueCell(0), "-80.00") << "the table's LINE OUT 1/2";
    x->grab(x->findWindow(kSetup)).save(QString(E2E_ARTIFACT_DIR) + "/stavio-master-level-set.png");
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "at the end";
}

// A saved project whose Phones 1 listens to Mix 3 is opened; in the hardware-
// setup window's Headphones tab a person picks the next entry of Phones 1:
// the device gets Mix 4, the project is changed (its title, the question on
// Quit), and a session's end keeps the change in the copy beside the file.
TEST_F(PaneWindowsHand, AHeadphoneChosenInTheHardwareSetupWindowChangesTheProject)
{
    ASSERT_NO_FATAL_FAILURE(startOnInterface());
    // Saved once the extension serves the project (its track has a pane).
    ASSERT_NO_FATAL_FAILURE(openPane("Untitled"));
    ASSERT_NO_FATAL_FAILURE(saveAs("Untitled", "made"));
    QByteArray text = withValue("made.stavio", "i\tHWPHONE0-0\t", "2");
    ASSERT_FALSE(text.isEmpty());
    // The source is recalled by its mix's name, which names Mix 3 too.
    const int named = text.indexOf("s\tHPASSIGN00\t");
    ASSERT_GE(named, 0) << text.constData();
    const int mix = text.indexOf("Mix 1", named);
    ASSERT_TRUE(mix >= 0 && mix < text.indexOf('\n', named)) << text.constData();
    text.replace(mix, 5, "Mix 3");
    const std::string file = dir.file("Documents/kept.stavio");
    {
        QFile kept(QString::fromStdString(file));
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write(text);
    }
    ASSERT_NE(sim->get(PatchHeadPhone1Output, 0), 2u);

    ASSERT_NO_FATAL_FAILURE(open("made.stavio", "kept.stavio"));
    ASSERT_TRUE(shown("kept.stavio - Stavio")) << "not opened";
    ASSERT_TRUE(devsim::waitUntil([&] { return sim->get(PatchHeadPhone1Output, 0) == 2; }, 60000))
        << "the recall did not reach the device";
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the recall";
    ASSERT_NO_FATAL_FAILURE(openHardwareSetup("kept.stavio"));

    // Headphones, the tab it opens on: Phones 1, the next entry.
    ASSERT_TRUE(focus({kSetup}));
    key("Tab");
    ASSERT_EQ(chosenEntry(), " Mix 3 L/R");
    key("Down");
    EXPECT_TRUE(devsim::waitUntil([&] { return sim->get(PatchHeadPhone1Output, 0) == 3; }, 10000))
        << "the device has " << sim->get(PatchHeadPhone1Output, 0);
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the choice";
    EXPECT_TRUE(shown("kept.stavio* - Stavio", 10000)) << "the title says nothing changed";

    // Ctrl+Q asks whether to save; Cancel keeps the program and the project.
    ASSERT_TRUE(focus(main("kept.stavio")));
    key("Control_L+q");
    ASSERT_TRUE(shown("Stavio", 10000)) << "Quit asked nothing";
    ASSERT_TRUE(x->focusWindow("Stavio"));
    key("Escape");
    ASSERT_TRUE(gone("Stavio"));
    EXPECT_FALSE(x->findWindow("kept.stavio* - Stavio").isEmpty()) << "the project went";

    // A session's end: the file stays as saved, the copy holds the change.
    host.end();
    EXPECT_EQ(exttest::readStoredSet(file)["HWPHONE0-0"], "2");
    EXPECT_EQ(exttest::readStoredSet(dir.file("Documents/kept (unsaved changes).stavio"))["HWPHONE0-0"], "3");
}
