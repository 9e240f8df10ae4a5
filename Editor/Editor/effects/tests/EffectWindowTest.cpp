// The effect window over the test libraries of its fx folder: which library
// it loads, its size and place, its channel box, the reverb type, stereo
// pairs, the sample rate, and what it keeps when it closes.
#include "EffectFixture.h"
#include "IZQEffect.h"
#include "MySettings.h"
#include "SceneMemory.h"
#include "TestEffectIds.h"
#include "ItemIds.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPluginLoader>
#include <QScreen>

using zqtest::EffectTest;

namespace {

// The root objects of the fx folder's libraries that answer the group.
std::vector<QObject*> libraries(bool reverb)
{
    std::vector<QObject*> roots;
    const QDir dir(EffectWindow::fxFolder(QCoreApplication::applicationDirPath()));
    for (const QString& name : dir.entryList(QDir::Files)) {
        // Qt keeps one root object for each loaded library and hands the same one to every loader
        // of that file. The counters read here are therefore those the window's own loading
        // changes.
        QObject* root = QPluginLoader(dir.absoluteFilePath(name)).instance();
        // A file that is no plug-in gives a null root, and the cast of null is null, so such files
        // are passed over here too.
        if (!qobject_cast<IZQEffect*>(root))
            continue;
        if (reverb ? qobject_cast<IZQEffectAurelX*>(root) != nullptr : qobject_cast<IZQEffectChFx*>(root) != nullptr)
            roots.push_back(root);
    }
    return roots;
}

// Libraries stay loaded between tests, so their counters run on. Callers compare the sum before
// and after a step and do not expect a fixed number.
int createsOf(const std::vector<QObject*>& roots)
{
    int n = 0;
    for (QObject* root : roots)
        n += root->property("creates").toInt();
    return n;
}

class EffectWindowTest : public EffectTest {
protected:
    // The channel-strip window on strip, which gets an effect first.
    EffectWindow* openOn(int strip)
    {
        assign(strip, true);
        edit(strip, true);
        return window();
    }
    EffectWindow* openReverb(int type)
    {
        // The type is put into the memory first, because the window picks its editor by it when it
        // opens.
        mem.preset(FxRevType, 0, static_cast<uint32_t>(type));
        master()->masterEffectEditOnOff(30, 2);
        settle();
        return master()->window();
    }
    QRect reference() const { return EffectWindow::referenceRect(mainWindow.get()); }
};

TEST_F(EffectWindowTest, TheFxFolderLiesBesideTheProgram)
{
    // From the program's folder inside the bundle the path goes up one level and then into
    // plugins/fx. From the bundle folder itself it goes down into a lower-case contents.
    EXPECT_EQ(EffectWindow::fxFolder("/Applications/mixDeck ZQ640.app/Contents/MacOS"),
              "/Applications/mixDeck ZQ640.app/Contents/plugins/fx");
    EXPECT_EQ(EffectWindow::fxFolder("/opt/stage/mixDeck ZQ640.app"), "/opt/stage/mixDeck ZQ640.app/contents/plugins/fx");
    // With no libraries found, the tests that compare counters would only compare zeros, so the
    // number is checked here.
    ASSERT_EQ(libraries(false).size(), 2u) << "the test libraries were not found";
}

TEST_F(EffectWindowTest, OneLibraryOfTheTypeMakesTheOneEditor)
{
    const std::vector<QObject*> strips = libraries(false);
    const std::vector<QObject*> reverbs = libraries(true);
    // The counts are taken before the window opens, so that only the editors it makes are added to
    // them.
    const int stripEditors = createsOf(strips);
    const int reverbEditors = createsOf(reverbs);

    EffectWindow* w = openOn(2);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->findChildren<QWidget*>("ZQTestEditor").size(), 1);
    // Two libraries answer for the strip. A sum that grows by one shows that the second was not
    // asked for an editor.
    EXPECT_EQ(createsOf(strips), stripEditors + 1) << "loading stops at the first matching library";
    EXPECT_EQ(createsOf(reverbs), reverbEditors);
    EXPECT_EQ(w->loadedEditorCount(), 1);
    QWidget* editor = editorOf(w);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->property("memApi").toBool());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(w->windowTitle(), "Focus Blend Ch.Strip");
}

// A copy of an editor library cut short: refused before Qt's loader maps
// its segments past the file's end, and named on the error output. The plate
// has no library of its own, so its window passes over every file.
TEST_F(EffectWindowTest, ALibraryCutShortIsNamedAndPassedOver)
{
    const QDir dir(EffectWindow::fxFolder(QCoreApplication::applicationDirPath()));
    const QString whole = dir.absoluteFilePath("libzqtest_fx_room.so");
    const QString cut = dir.absoluteFilePath("libzqtest_fx_room_cut.so");
    // QFile::copy does not overwrite, so a copy left by an interrupted run would make it fail.
    QFile::remove(cut);
    ASSERT_TRUE(QFile::copy(whole, cut)) << whole.toStdString();
    ASSERT_TRUE(QFile(cut).resize(QFileInfo(whole).size() / 2));
    testing::internal::CaptureStderr();
    openReverb(2);
    const std::string said = testing::internal::GetCapturedStderr();
    // The copy is removed before the result is checked, so that later tests find the folder as it
    // was.
    QFile::remove(cut);
    EXPECT_NE(said.find("mixDeck ZQ640: the effect editor library " + cut.toStdString() + " is not loaded: cut short: "),
              std::string::npos)
        << said;
}

// A folder of libraries that cannot be read lists as empty: the window says
// why, not that the library is missing. (Root reads any folder: a file in
// its place stands in for one the system refuses.)
TEST_F(EffectWindowTest, AnFxFolderThatCannotBeReadIsSaidWithItsReason)
{
    const QString folder = EffectWindow::fxFolder(QCoreApplication::applicationDirPath());
    const QString away = folder + ".away";
    ASSERT_TRUE(QDir().rename(folder, away));
    struct Back {
        QString folder, away;
        ~Back()
        {
            QFile::remove(folder);
            QDir().rename(away, folder);
        }
    } back{folder, away};
    // Opening the file for writing creates it, empty. Reading it as a folder then fails with the
    // system's "Not a directory", the reason the message has to quote.
    QFile file(folder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    testing::internal::CaptureStderr();
    openReverb(2);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("the effect editor library RevPlate_ZQ640 could not be loaded: its folder " +
                        folder.toStdString() + " cannot be read (Not a directory)"),
              std::string::npos)
        << said;
}

TEST_F(EffectWindowTest, TheFrameFitsTheEditorAndCentresIt)
{
    EffectWindow* strip = openOn(0);
    ASSERT_NE(strip, nullptr);
    const QWidget* editor = editorOf(strip);
    ASSERT_NE(editor, nullptr);
    const QSize size = editor->size();
    // The frame adds 2 pixels on each side, 32 above for the toolbar and 4 below, which makes 4 in
    // width and 36 in height.
    EXPECT_EQ(strip->size(), size + QSize(4, 36));
    EXPECT_EQ(editor->pos(), QPoint(strip->width() / 2 - size.width() / 2, 32));

    // The hall editor is smaller than the least editor area.
    EffectWindow* hall = openReverb(0);
    ASSERT_NE(hall, nullptr);
    // The editor area is at least 417 by 300, so the window is 417 + 4 = 421 wide and 300 + 36 =
    // 336 high.
    EXPECT_EQ(hall->size(), QSize(421, 336));
    EXPECT_EQ(hall->editorSize(), QSize(417, 300));
    // Both halves are rounded down: 421 / 2 is 210 and 300 / 2 is 150, so the editor starts at x =
    // 60.
    EXPECT_EQ(editorOf(hall)->pos(), QPoint(421 / 2 - 300 / 2, 32));
    EXPECT_EQ(hall->windowTitle(), "Aurel");
}

TEST_F(EffectWindowTest, TheToolbarRunsAboveTheEditorOnBlack)
{
    EffectWindow* hall = openReverb(0);
    ASSERT_NE(hall, nullptr);
    const QImage image = zqtest::painted(hall, true);
    const QColor toolbar = QImage(":/images/fx_toolbar_c.png").pixelColor(4, 10);
    EXPECT_EQ(image.pixelColor(50, 10), toolbar) << "between the buttons and the boxes";
    EXPECT_EQ(image.pixelColor(220, 10), toolbar);
    // The editor area starts at x = 2 and is 417 wide, so its last column is 418, where the
    // toolbar's right end piece is drawn.
    EXPECT_EQ(image.pixelColor(2 + 417 - 1, 10), QImage(":/images/fx_toolbar_r.png").pixelColor(4, 10));
    // The hall editor starts at x = 60, so x = 5 lies to its left, and y = 100 is well below the
    // toolbar.
    EXPECT_EQ(image.pixelColor(5, 100), QColor(Qt::black)) << "beside the editor";
}

TEST_F(EffectWindowTest, AFirstWindowOpensBelowTheMainWindow)
{
    EffectWindow* strip = openOn(0);
    ASSERT_NE(strip, nullptr);
    // QRect::bottom() is the last row inside the rectangle, so the first row below it is one more.
    EXPECT_EQ(strip->pos(), QPoint(reference().left(), reference().bottom() + 1));
    EffectWindow* reverb = openReverb(0);
    ASSERT_NE(reverb, nullptr);
    EXPECT_EQ(reverb->pos(), QPoint(reference().right() - 412, reference().bottom() + 1));
}

TEST_F(EffectWindowTest, AStoredPositionIsUsedWhenItLiesOnAScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        MySettings settings;
        settings.setValue("FX/FX0/x", screen.left() + 40);
        settings.setValue("FX/FX0/y", screen.top() + 50);
        // Only x lies off the screen while y is valid, so one bad coordinate is enough to have the
        // stored position ignored.
        settings.setValue("FX/AURELX/x", screen.right() + 100);
        settings.setValue("FX/AURELX/y", screen.top());
    }
    EffectWindow* strip = openOn(0);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->pos(), QPoint(screen.left() + 40, screen.top() + 50));
    EffectWindow* reverb = openReverb(1);
    ASSERT_NE(reverb, nullptr);
    EXPECT_NE(reverb->pos().x(), screen.right() + 100) << "off every screen: not moved there";
}

TEST_F(EffectWindowTest, AClosingWindowKeepsItsPosition)
{
    EffectWindow* strip = openOn(0);
    // The strip's and the reverb's windows are open together, and each has to store its place
    // under its own group of keys.
    EffectWindow* reverb = openReverb(0);
    ASSERT_TRUE(strip && reverb);
    strip->move(30, 140);
    reverb->move(60, 150);
    strip->close();
    reverb->close();
    settle();
    MySettings settings;
    EXPECT_EQ(settings.value("FX/FX0/x").toInt(), 30);
    EXPECT_EQ(settings.value("FX/FX0/y").toInt(), 140);
    EXPECT_EQ(settings.value("FX/AURELX/x").toInt(), 60);
    const SettingData& record = doc->sceneMemory()->settingData();
    // The position goes to two places on closing, the settings and the document's record, and both
    // are checked.
    EXPECT_EQ(record.getStripChPos(0), QPoint(30, 140));
    EXPECT_EQ(record.reverbPos, QPoint(60, 150));
}

TEST_F(EffectWindowTest, ChangingTheReverbTypeSwapsTheEditorAndKeepsTheOthers)
{
    const std::vector<QObject*> reverbs = libraries(true);
    EffectWindow* w = openReverb(0);
    ASSERT_NE(w, nullptr);
    QWidget* hall = w->currentEditor();
    ASSERT_NE(hall, nullptr);
    // Counted after the hall editor was made, so that one more means the room's editor alone.
    const int made = createsOf(reverbs);

    mem.deviceChange(FxRevType, 0, 1);
    settle();
    QWidget* room = w->currentEditor();
    ASSERT_NE(room, nullptr);
    EXPECT_NE(room, hall);
    EXPECT_FALSE(hall->isVisible());
    EXPECT_EQ(w->revType(), 1);
    EXPECT_EQ(w->size(), zqtest_fx::reverbSize(1) + QSize(4, 36));
    EXPECT_EQ(createsOf(reverbs), made + 1);

    mem.deviceChange(FxRevType, 0, 0);
    settle();
    // Editors already made are kept and hidden. Going back to a type shows the same object, so the
    // pointer is equal and the counter stands still.
    EXPECT_EQ(w->currentEditor(), hall) << "the first editor is shown again";
    EXPECT_TRUE(hall->isVisible());
    EXPECT_EQ(createsOf(reverbs), made + 1) << "without loading again";
    EXPECT_EQ(w->size(), QSize(421, 336));

    // No library for the plate: no editor, and nothing of the others.
    mem.deviceChange(FxRevType, 0, 2);
    settle();
    EXPECT_EQ(w->currentEditor(), nullptr);
    EXPECT_FALSE(hall->isVisible());
    EXPECT_EQ(w->presetCombo()->count(), 0);
    // The hall's and the room's editors are still held, although neither is shown for the plate.
    EXPECT_EQ(w->loadedEditorCount(), 2);
}

TEST_F(EffectWindowTest, AStripLosingItsEffectClosesTheWindow)
{
    // Strip 3 gets an effect so that the box has a second entry, one that can go away without
    // touching the edited strip.
    assign(3, true);
    EffectWindow* w = openOn(6);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->chCombo()->count(), 2);
    // Strips are counted from 0 in the code and from 1 in the box, so strip 6 appears as ANLG 7.
    EXPECT_EQ(w->chCombo()->itemText(w->chCombo()->currentIndex()), "ANLG 7");

    // Another strip's change re-reads the list.
    assign(3, false);
    EXPECT_EQ(window(), w);
    EXPECT_EQ(w->chCombo()->count(), 1);

    // The edits recorded while the window opened are taken out first, so the list below holds only
    // what the loss of the effect causes.
    takeEdits();
    assign(6, false);
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(manager()->currentEffectChannel(6), -1);
    EXPECT_EQ(takeEdits(), std::vector<std::string>{"6:0"});
}

TEST_F(EffectWindowTest, AStereoPairIsOneEntryBoundToItsEvenStripsUnit)
{
    assign(0, true);  // unit 0
    // The strips are linked before they get their effect, so the pair takes two units at once.
    link(2, true);
    assign(2, true);  // units 1 and 2
    edit(3, true);
    EffectWindow* w = window();
    ASSERT_NE(w, nullptr);
    QWidget* editor = editorOf(w);
    EXPECT_TRUE(editor->property("stereo").toBool());
    // The window was opened from the odd strip 3, but the editor is bound to unit 1, which belongs
    // to the even strip 2.
    EXPECT_EQ(editor->property("ch").toInt(), 1);
    ASSERT_EQ(w->chCombo()->count(), 2);
    EXPECT_EQ(w->chCombo()->itemText(1), "ANLG3 + ANLG4");
    EXPECT_EQ(w->chCombo()->currentIndex(), 1) << "the pair's entry stands for its odd strip too";

    // Picking the mono strip in the box moves the window and the buttons.
    takeEdits();
    w->chCombo()->setValue(0, false);
    w->selected_chCombo(0);
    settle();
    EXPECT_FALSE(editor->property("stereo").toBool());
    EXPECT_EQ(editor->property("ch").toInt(), 0);
    EXPECT_EQ(manager()->currentEffectChannel(0), 0);
    // Each record is a strip and its state: 1 is a strip with an effect that is no longer edited,
    // 2 the edited one. Both strips of the pair are released, the odd one first, before strip 0 is
    // marked.
    EXPECT_EQ(takeEdits(), (std::vector<std::string>{"3:1", "2:1", "0:2"}));

    // Closing on the pair tells the odd strip first.
    w->selected_chCombo(1);
    std::vector<std::pair<int, int>> closed;
    QObject::connect(w, &EffectWindow::closed, [&](int ch, int state, int) { closed.emplace_back(ch, state); });
    w->clicked_closeButton();
    EXPECT_EQ(closed, (std::vector<std::pair<int, int>>{{3, 1}, {2, 1}}));
}

TEST_F(EffectWindowTest, TheEditorGetsTheDevicesRateOrTheDocumentsWhenTheDeviceCannotTell)
{
    mem.setSampleRate(48000);
    EffectWindow* w = openOn(1);
    ASSERT_NE(w, nullptr);
    QWidget* editor = editorOf(w);
    EXPECT_EQ(editor->property("fs").toInt(), 48000);

    // With the device's rate unavailable the document's index is used: 2 gives 88200 and 1 gives
    // 48000. The open editor follows each change without being opened again.
    mem.setSampleRateFailing(true);
    doc->setSamplingFrequency(2);
    EXPECT_EQ(editor->property("fs").toInt(), 88200);
    doc->setSamplingFrequency(1);
    EXPECT_EQ(editor->property("fs").toInt(), 48000);
}

TEST_F(EffectWindowTest, AParameterChangeOnAnyChannelRefreshesTheEditedOne)
{
    EffectWindow* w = openOn(5);
    ASSERT_NE(w, nullptr);
    QWidget* editor = editorOf(w);
    const int calls = editor->property("setChCalls").toInt();
    // Neither change is on strip 5, yet each one refreshes the editor, which makes two more calls.
    // The channel passed on stays that of the edited unit, 0, and not 20 or 27.
    mem.deviceChange(0, 20, 1);
    mem.deviceChange(ChFxInsPrePatch, 27, 3);
    settle();
    EXPECT_EQ(editor->property("setChCalls").toInt(), calls + 2);
    EXPECT_EQ(editor->property("ch").toInt(), 0);
}

TEST_F(EffectWindowTest, DraggingTheBodyMovesTheWindow)
{
    EffectWindow* w = openOn(0);
    ASSERT_NE(w, nullptr);
    w->move(100, 120);
    // The press lands at y = 15, in the toolbar above the editor, which starts at y = 32. There
    // the window itself gets the mouse.
    const QPoint start(300, 15);
    zqtest::mousePress(w, start);
    zqtest::mouseMove(w, start + QPoint(7, 9));
    // The window moves by as much as the mouse has moved from the press: 100 + 7 and 120 + 9.
    EXPECT_EQ(w->pos(), QPoint(107, 129));
    zqtest::mouseRelease(w, start);
    // After the release a further move must have no effect, so the position stays as the drag left
    // it.
    zqtest::mouseMove(w, start + QPoint(20, 20));
    EXPECT_EQ(w->pos(), QPoint(107, 129)) << "released";
}

}  // namespace
