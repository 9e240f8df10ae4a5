/*
 * Drives the effect windows through synthetic mouse and key input and judges the result from
 * window lists, screen pictures and the clipboard. SetUp makes the display and the simulated
 * device; startOnDevice then records the main window's rectangle, and findEffectWindow records the
 * effect window's, from which later clicks are placed. Menus and lists are taken as open or closed
 * by comparing a picture taken before the click with later ones. Waits are polls with a limit, so
 * a step goes on as soon as its condition holds.
 */
#include "EffectWindowHand.h"

#include "EffectWindow.h"
#include "ItemIds.h"
#include "TestApp.h"
#include "TopLevels.h"
#include "TrafficBudget.h"

#include <QDir>
#include <QElapsedTimer>

#include <cstdlib>
#include <string>

namespace e2e {

namespace {

// The main window and the message boxes share this title, so they are told apart by rectangle or
// by count.
const QString kTitle = "mixDeck ZQ640";
// More rows than any preset box of the tests holds.
constexpr int kMostRows = 10;

}  // namespace

void EffectWindowTest::SetUp()
{
    zqtest::ensureApp();
    x = std::make_unique<XSession>(kScreen.width(), kScreen.height());
    ASSERT_TRUE(x->running()) << "Xvfb did not start";
    sim = std::make_unique<devsim::DevSimProcess>();
    ASSERT_TRUE(sim->running());
    QDir().mkpath(artifactDir);
}

void EffectWindowTest::startOnDevice(int reverbType)
{
    // Both settings go to the device before the application starts, so the memory it reads at its
    // start already holds them.
    ASSERT_TRUE(sim->ctl("set " + std::to_string(SysDigitalMode) + " 0 3").ok);
    ASSERT_TRUE(sim->ctl("set " + std::to_string(FxRevType) + " 0 " + std::to_string(reverbType)).ok);
    startApplication();
    ASSERT_TRUE(waitForWindow()) << "no window";
    // The doubled backslash matches a backslash and an n in the status text, not a line break.
    ASSERT_TRUE(within(30000, [&] { return sim->status()["identification"] == "EDITOR\\n1.0.4"; }))
        << sim->text("status");
    // Each poll reads the window's rectangle anew, so the one kept is that of the 12-strip layout.
    // A missing count reads as 0 through atoi and keeps the wait going.
    ASSERT_TRUE(within(30000, [&] {
        window = x->findWindow(kTitle);
        return window.width() == kTwelveStripWidth && std::atoi(sim->status()["dumps-sent"].c_str()) >= 1;
    })) << "window " << window.width() << " x " << window.height() << "\n" << sim->text("status");
    // The buttons show where the layout puts them once the window has
    // redrawn its 12 strips.
    const QImage onOff(":/images/zq_btn_on.png"), edit(":/images/zq_btn_e.png");
    ASSERT_FALSE(onOff.isNull() || edit.isNull()) << "no button images in the resources";
    ASSERT_TRUE(within(30000, [&] {
        return showsButton(shot(kOnOff), onOff) && showsButton(shot(kEdit), edit) &&
               showsButton(shot(masterEffectButton(window)), edit);
    })) << "the mixer's effect buttons are not where the layout puts them";
}

uint16_t EffectWindowTest::openStripWindow(const QSize& editorSize)
{
    startOnDevice(0);
    // A failed ASSERT in startOnDevice returns from that function only; without this check the
    // clicks would go on with no usable window.
    if (HasFatalFailure())
        return 0;
    click(kOnOff);
    EXPECT_TRUE(within(20000, [&] { return sim->get(ChFxInsPrePatch, kPosition) != 0; }))
        << "the effect did not go on\n" << sim->text("log");
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the effect went on";
    // The patch value is 0 for no effect and otherwise the unit plus one: a 3 gives unit 2.
    const uint16_t unit = uint16_t(sim->get(ChFxInsPrePatch, kPosition) - 1);
    click(kEdit);
    // The default QSize() is -1 x -1, so without a given size the width test passes for any window
    // and the height need only reach about the tool bar.
    EXPECT_TRUE(waitForEffectWindow(NS_EffectWindow::STR_CH_FX_TITLE, editorSize))
        << "no window \"" << NS_EffectWindow::STR_CH_FX_TITLE << "\"";
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the effect window opened";
    moveAway();
    return unit;
}

bool EffectWindowTest::showsButton(const QImage& place, const QImage& strip)
{
    if (place.isNull() || place.width() != strip.width())
        return false;
    const QImage frames = strip.convertToFormat(QImage::Format_ARGB32);
    // With a 20-pixel-high place, a 60-pixel-high image is tried at tops 0, 20 and 40; a remainder
    // lower than one frame is not tried.
    for (int top = 0; top + place.height() <= frames.height(); top += place.height()) {
        int opaque = 0, same = 0;
        for (int yy = 0; yy < place.height(); ++yy)
            for (int xx = 0; xx < place.width(); ++xx) {
                const QRgb want = frames.pixel(xx, top + yy), got = place.pixel(xx, yy);
                // Pixels that are not fully opaque show the background through them, so their
                // colour on the screen can't be foretold.
                if (qAlpha(want) != 255)
                    continue;
                ++opaque;
                same += std::abs(qRed(want) - qRed(got)) <= 8 && std::abs(qGreen(want) - qGreen(got)) <= 8 &&
                                std::abs(qBlue(want) - qBlue(got)) <= 8
                            ? 1
                            : 0;
            }
        // Nine tenths of the opaque pixels must match: 360 of 400 pass, 359 don't. The test for
        // opaque pixels keeps an empty frame from matching as 0 >= 0.
        if (opaque > 0 && same * 10 >= opaque * 9)
            return true;
    }
    return false;
}

// A false same() restarts the quiet time: with quietMs 500, a change seen at 300 ms puts the
// earliest success at 800 ms. A change that comes and goes between two polls goes unnoticed.
bool EffectWindowTest::settles(int ms, int quietMs, const std::function<bool()>& same)
{
    QElapsedTimer quiet;
    quiet.start();
    return within(ms, [&] {
        if (!same())
            quiet.restart();
        return quiet.elapsed() >= quietMs;
    });
}

void EffectWindowTest::click(const QRect& inWindow)
{
    const QPoint at = onScreen(inWindow).center();
    x->moveTo(at.x(), at.y());
    x->press();
    x->release();
}

void EffectWindowTest::clickInEffectWindow(const QRect& inWindow)
{
    const QPoint at = inWindow.translated(effectWindow.topLeft()).center();
    x->moveTo(at.x(), at.y());
    x->press();
    x->release();
}

bool EffectWindowTest::findEffectWindow(const char* title, const QSize& editorSize)
{
    effectWindow = x->findWindow(title);
    // Half widths centre the editor: a window at left 100, 800 wide, with a 600-wide editor gives
    // 100 + 400 - 300 = 200. Both members are overwritten even when the result is false.
    editor = QRect(effectWindow.left() + effectWindow.width() / 2 - editorSize.width() / 2,
                   effectWindow.top() + NS_EffectWindow::EDITOR_TOP, editorSize.width(), editorSize.height());
    return !effectWindow.isEmpty() && effectWindow.width() >= editorSize.width() &&
           effectWindow.height() >= editorSize.height() + NS_EffectWindow::EDITOR_TOP;
}

bool EffectWindowTest::waitForEffectWindow(const char* title, const QSize& editorSize)
{
    return within(30000, [&] { return findEffectWindow(title, editorSize); });
}

bool EffectWindowTest::throughFileDialog(const char* item, const char* dialog, const QString& name)
{
    // The menu opens under the button, over the window's tool bar and the
    // editor's top.
    const QRect menuArea = kMenuArea.translated(effectWindow.topLeft());
    // Taken before the click, as the picture the opened menu must differ from.
    const QImage without = x->grab(menuArea);
    clickInEffectWindow(kFileButton);
    if (!within(20000, [&] { return differingPixels(x->grab(menuArea), without) > 100; })) {
        ADD_FAILURE() << "the file menu did not open";
        return false;
    }
    // The menu holds the keyboard: the item's underlined letter picks it.
    if (!x->type(item))
        return false;
    QRect box;
    // The rectangle is kept for the screenshot made if the dialog stays open.
    if (!within(20000, [&] { return !(box = x->findWindow(dialog)).isEmpty(); })) {
        ADD_FAILURE() << "no dialog \"" << dialog << "\"";
        return false;
    }
    if (!chooseInFileDialog(*x, dialog, name)) {
        ADD_FAILURE() << "\"" << name.toStdString() << "\" could not be typed";
        return false;
    }
    const bool gone = within(20000, [&] { return x->findWindow(dialog).isEmpty(); });
    if (!gone)
        x->grab(box).save(artifactDir + "/file-dialog.png");
    EXPECT_TRUE(gone) << "the dialog \"" << dialog << "\" stayed open (file-dialog.png)";
    moveAway();
    return gone;
}

QString EffectWindowTest::copied()
{
    // The keys go to whatever has the keyboard, so the caller must have focused the box or opened
    // the list first.
    x->claimClipboard();
    x->keys("Control_L+c");
    return x->clipboardText();
}

QString EffectWindowTest::messageBoxText()
{
    // Titled as the main window, somewhere else.
    QRect box;
    const bool up = within(20000, [&] {
        for (const manualtest::TopLevel& w : manualtest::topLevels(x->name()))
            if (w.title == kTitle && w.rect != window)
                box = w.rect;
        return !box.isEmpty();
    });
    // The size is passed too because the title alone also fits the main window.
    if (!up || !x->focusWindow(kTitle, box.size()))
        return QString();
    // The text must be copied before Return, which closes the box. Return also answers a question
    // box, so reading one such as the overwrite prompt accepts its default.
    const QString text = copied();
    // Painted by now: it has taken the keys.
    x->grab(box).save(artifactDir + "/message-box.png");
    x->keys("Return");
    EXPECT_TRUE(within(20000, [&] { return manualtest::countTitled(x->name(), kTitle) == 1; }))
        << "the message box stayed";
    return text;
}

bool EffectWindowTest::openPresetBox()
{
    // The list opens under the box, over the editor's top.
    under_ = QRect(kPresetBox.left(), kPresetBox.bottom() + 2, kPresetBox.width(), 30).translated(effectWindow.topLeft());
    // closePresetBox compares with this same picture and area, so it is only meaningful after
    // openPresetBox.
    beforeBox_ = x->grab(under_);
    clickInEffectWindow(kPresetBox);
    moveAway();
    if (!within(20000, [&] { return differingPixels(x->grab(under_), beforeBox_) > 100; })) {
        ADD_FAILURE() << "the preset box did not open";
        return false;
    }
    return true;
}

// rows must be at least the list's length less one, or the highlight may stop short of the top;
// surplus Ups rely on the first row holding the highlight.
void EffectWindowTest::toFirstRow(int rows)
{
    // Down first: a list with no row highlighted highlights its first.
    x->keys("Down");
    for (int i = 0; i < rows; ++i)
        x->keys("Up");
}

bool EffectWindowTest::closePresetBox(const char* key)
{
    x->keys(key);
    // Fewer than 20 differing pixels count as closed, against more than 100 for open, so small
    // redraw differences decide neither.
    return within(20000, [&] { return differingPixels(x->grab(under_), beforeBox_) < 20; });
}

bool EffectWindowTest::readPresetBox(QString* chosen, QStringList* entries)
{
    if (!openPresetBox())
        return false;
    *chosen = copied();
    // The shown entry has been copied by now; moving the highlight earlier would lose it.
    toFirstRow(kMostRows);
    entries->clear();
    // Down on the last row stays there: the rows after it read as it.
    QStringList read;
    for (int i = 0; i < kMostRows; ++i) {
        read << copied();
        x->keys("Down");
    }
    // Two rows A and B read as A, B and eight more B, trimmed back to A, B. One entry is always
    // left, and neighbouring last rows with equal text would merge into one.
    while (read.size() > 1 && read.last() == read[read.size() - 2])
        read.removeLast();
    *entries = read;
    EXPECT_TRUE(closePresetBox("Escape")) << "the preset box did not close";
    return true;
}

// Rows count from 0, so row 2 takes two Downs from the top. The result is true only if the area
// under the list looks as it did before opening, which is why the entry must not alter the
// editor's look there.
bool EffectWindowTest::choosePreset(int row)
{
    if (!openPresetBox())
        return false;
    toFirstRow(kMostRows);
    for (int i = 0; i < row; ++i)
        x->keys("Down");
    return closePresetBox("Return");
}

}  // namespace e2e
