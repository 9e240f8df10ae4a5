// Push, toggle and simple toggle buttons: geometry from the strip, the
// frame drawn, mouse gestures, and what they write.
#include "FakeMemAPI.h"
#include "PushButtonController.h"
#include "SimpleToggleButtonController.h"
#include "TestApp.h"
#include "ToggleButtonController.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <memory>

namespace {

using zqtest::FakeMemAPI;

// Frames are stacked from top to bottom, so one frame's height is the image height divided by the
// frame count: 60 / 3 = 20 here, and 80 / 4 = 20 for the two strips below. Reading this same strip
// as four frames gives 60 / 4 = 15, which the geometry test relies on.
const QString kMute = ":/images/zq_btn_mute.png";      // 21 x 60, three frames
const QString kEdit = ":/images/zq_btn_e.png";         // 20 x 80, four frames
const QString kClose = ":/images/zq_btn_close.png";    // 18 x 80, four frames

// Records signal names in order.
struct SignalLog {
    // All connected signals append to this one vector, so comparing it with an expected list
    // checks the order and also that nothing else was emitted.
    std::vector<std::string> names;
    // The lambdas capture this log by pointer, so it must stay alive and in place for as long as
    // the button can emit. clicked has two overloads, and both are recorded under different names
    // so that their relative order shows.
    void attach(PushButtonController* b)
    {
        QObject::connect(b, &PushButtonController::pressed, [this] { names.push_back("pressed"); });
        QObject::connect(b, &PushButtonController::released, [this] { names.push_back("released"); });
        QObject::connect(b, qOverload<>(&PushButtonController::clicked), [this] { names.push_back("clicked"); });
        QObject::connect(b, qOverload<PushButtonController*>(&PushButtonController::clicked),
                         [this](PushButtonController*) { names.push_back("clicked(btn)"); });
    }
    // Chosen for a ToggleButtonController and, by conversion to the base pointer, for a
    // SimpleToggleButtonController too. The new state goes into the logged name, so a flip in the
    // wrong direction fails the comparison.
    void attach(ToggleButtonController* b)
    {
        QObject::connect(b, &ToggleButtonController::pressed, [this] { names.push_back("pressed"); });
        QObject::connect(b, &ToggleButtonController::released, [this] { names.push_back("released"); });
        QObject::connect(b, &ToggleButtonController::clicked, [this] { names.push_back("clicked"); });
        QObject::connect(b, &ToggleButtonController::toggled,
                         [this](bool on) { names.push_back(on ? "toggled(on)" : "toggled(off)"); });
        QObject::connect(b, &ToggleButtonController::entered, [this] { names.push_back("entered"); });
        QObject::connect(b, &ToggleButtonController::leaved, [this] { names.push_back("leaved"); });
        QObject::connect(b, &ToggleButtonController::mouseDrag, [this] { names.push_back("mouseDrag"); });
    }
};

// The frame of a strip at the widget's size.
QImage frameOf(const QString& path, const QSize& size, int frame)
{
    // The painted images are compared with ==, and QImage equality includes the pixel format. The
    // cut-out frame is therefore converted to premultiplied ARGB first; without that, equal pixels
    // could still compare as different.
    return QImage(path).copy(0, frame * size.height(), size.width(), size.height()).convertToFormat(
        QImage::Format_ARGB32_Premultiplied);
}

// Gives each test a fresh memory and a fresh parent page. The tests put their buttons on the stack
// with page as parent: a button dies at the end of the test body, before the page, and Qt then
// takes it off the page's child list, so it is not deleted twice.
class ButtonsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before the first QWidget is constructed, so this has to
        // stay ahead of the page.
        zqtest::ensureApp();
        page = std::make_unique<QWidget>();
        page->resize(200, 200);
    }

    // Declared before page, so it is destroyed after it: a widget still on the page at teardown
    // goes away while the memory it was bound to exists.
    FakeMemAPI mem;
    std::unique_ptr<QWidget> page;
};

TEST_F(ButtonsTest, EachKindTakesItsSizeFromOneFrameOfItsStrip)
{
    // kind is both the trace label and the key that picks the class to construct, so renaming a
    // case can change which class it tests.
    struct Case {
        const char* kind;
        QString path;
        bool fourFrames;
        QSize size;
    };
    const Case cases[] = {
        {"push, three frames", kMute, false, {21, 20}},
        {"push, four frames of the same strip", kMute, true, {21, 15}},
        {"push, four frames", kClose, true, {18, 20}},
        {"toggle", kMute, false, {21, 20}},
        {"toggle, four frames", kEdit, true, {20, 20}},
        {"simple toggle", kMute, false, {21, 20}},
        {"missing image", ":/images/no_such_image.png", false, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<QWidget> b;
        const std::string kind = c.kind;
        // rfind with position 0 matches only at the start of the string. "simple toggle" therefore
        // does not match "toggle" and reaches the last branch, while "missing image" is tried with
        // a push button.
        if (kind.rfind("push", 0) == 0 || kind == "missing image")
            b.reset(new PushButtonController(page.get(), {4, 311}, c.path, c.fourFrames));
        else if (kind.rfind("toggle", 0) == 0)
            b.reset(new ToggleButtonController(page.get(), {4, 311}, c.path, c.fourFrames));
        else
            b.reset(new SimpleToggleButtonController(page.get(), {4, 311}, c.path, c.fourFrames));
        // The position must be the one passed in, and the size must come from the image alone; an
        // image that cannot be loaded leaves a 0 x 0 button at the same position.
        EXPECT_EQ(b->geometry(), QRect(QPoint(4, 311), c.size));
    }
}

// Compares the rendered widget with a cut-out of the strip. With four frames, frame 0 is normal,
// frame 2 pressed and frame 3 disabled; the image at frame 1 is not checked here.
TEST_F(ButtonsTest, PushButtonDrawsNormalPressedAndDisabledFrames)
{
    PushButtonController b(page.get(), {0, 0}, kClose, true);
    EXPECT_EQ(zqtest::painted(&b), frameOf(kClose, b.size(), 0));
    zqtest::mousePress(&b, {5, 5});
    EXPECT_EQ(zqtest::painted(&b), frameOf(kClose, b.size(), 2));
    // Released before disabling, so the next comparison is about the disabled state alone and not
    // about a button that is still held.
    zqtest::mouseRelease(&b, {5, 5});
    b.setEnabled(false);
    EXPECT_EQ(zqtest::painted(&b), frameOf(kClose, b.size(), 3));

    PushButtonController three(page.get(), {0, 0}, kMute, false);
    three.setEnabled(false);
    EXPECT_EQ(zqtest::painted(&three), frameOf(kMute, three.size(), 0)) << "no disabled frame: frame 0";
}

// A push button reports the release before the click, and the clicked overload without an argument
// before the one that passes the button. A toggle button orders these differently, see
// ToggleClickWritesTheNewStateBeforeTellingAnyone.
TEST_F(ButtonsTest, PushButtonClickEmitsInOrder)
{
    PushButtonController b(page.get(), {0, 0}, kClose, true);
    SignalLog log;
    log.attach(&b);
    zqtest::click(&b, {5, 5});
    EXPECT_EQ(log.names, (std::vector<std::string>{"pressed", "released", "clicked", "clicked(btn)"}));
}

TEST_F(ButtonsTest, PushButtonDraggedOutIsCancelledAndNotRearmed)
{
    PushButtonController b(page.get(), {0, 0}, kClose, true);
    SignalLog log;
    log.attach(&b);
    zqtest::mousePress(&b, {5, 5});
    // The button is 18 pixels wide, so x = 40 is outside it. That ends the press for good: the
    // later release inside emits neither released nor clicked, which is why the log holds a single
    // entry.
    zqtest::mouseMove(&b, {40, 5});
    EXPECT_FALSE(b.isPressed());
    zqtest::mouseMove(&b, {5, 5});
    EXPECT_FALSE(b.isPressed()) << "coming back does not press it again";
    zqtest::mouseRelease(&b, {5, 5});
    EXPECT_EQ(log.names, (std::vector<std::string>{"pressed"}));
}

TEST_F(ButtonsTest, PushButtonIgnoresOtherButtonsAndParameterChanges)
{
    PushButtonController b(page.get(), {0, 0}, kClose, true);
    SignalLog log;
    log.attach(&b);
    zqtest::mousePress(&b, {5, 5}, Qt::RightButton);
    zqtest::mouseRelease(&b, {5, 5}, Qt::RightButton);
    EXPECT_TRUE(log.names.empty());

    // Binds the button and reports a change for that very parameter, then clicks. Neither the
    // report nor the click may lead to a write.
    b.setIDs(3, 0, &mem);
    mem.deviceChange(3, 0, 1);
    zqtest::processPosted();
    zqtest::click(&b, {5, 5});
    EXPECT_TRUE(mem.writes().empty()) << "a push button never writes";
}

TEST_F(ButtonsTest, ToggleClickWritesTheNewStateBeforeTellingAnyone)
{
    ToggleButtonController b(page.get(), {0, 0}, kMute, false);
    b.setIDs(3, 5, &mem);
    zqtest::processPosted();
    // 99 is neither 0 nor 1, so the check below also fails if toggled is never emitted.
    uint32_t storedWhenToggled = 99;
    // Reads the memory from inside the signal. A listener that looks up the parameter in its
    // handler must already find the new value, so the write has to come before the emit.
    QObject::connect(&b, &ToggleButtonController::toggled,
                     [&](bool) { storedWhenToggled = mem.value(3, 5); });
    SignalLog log;
    log.attach(&b);

    zqtest::click(&b, {5, 5});
    EXPECT_TRUE(b.isOn());
    EXPECT_EQ(storedWhenToggled, 1u);
    // Here released comes last, after toggled and clicked, unlike the push button.
    EXPECT_EQ(log.names, (std::vector<std::string>{"pressed", "toggled(on)", "clicked", "released"}));
    const auto writes = mem.writes();
    // ASSERT, since writes[0] is read next and would be out of bounds on an empty list.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].prmId, 3);
    EXPECT_EQ(writes[0].channel, 5);
    EXPECT_EQ(writes[0].value, 1u);
    EXPECT_TRUE(writes[0].send);
}

// A change reported from the memory side arrives through a posted event, so the button shows it
// only once posted events are processed. It must change the picture alone: a signal or a write
// here would echo the report back.
TEST_F(ButtonsTest, ToggleFollowsTheMemoryWithoutSignalsOrWrites)
{
    ToggleButtonController b(page.get(), {0, 0}, kMute, false);
    b.setIDs(3, 5, &mem);
    zqtest::processPosted();
    QSignalSpy toggled(&b, &ToggleButtonController::toggled);
    mem.deviceChange(3, 5, 1);
    EXPECT_FALSE(b.isOn()) << "not before the GUI thread's turn";
    zqtest::processPosted();
    EXPECT_TRUE(b.isOn());
    EXPECT_EQ(zqtest::painted(&b), frameOf(kMute, b.size(), 1));
    EXPECT_EQ(toggled.count(), 0);
    // A quiet update may not leave the signals blocked, or later clicks would change the state
    // without telling anyone.
    EXPECT_FALSE(b.signalsBlocked());
    EXPECT_TRUE(mem.writes().empty());
}

TEST_F(ButtonsTest, ToggleDraggedOutKeepsItsState)
{
    ToggleButtonController b(page.get(), {0, 0}, kMute, false);
    b.setIDs(3, 0, &mem);
    SignalLog log;
    log.attach(&b);
    zqtest::mousePress(&b, {5, 5});
    EXPECT_EQ(zqtest::painted(&b), frameOf(kMute, b.size(), 2)) << "held with the pointer inside";
    zqtest::mouseMove(&b, {8, 5});
    // The strip is 21 pixels wide, so x = 8 is still inside and x = 60 is outside. Both moves log
    // mouseDrag, but only the second adds leaved. The release outside still emits released,
    // without toggled or clicked.
    zqtest::mouseMove(&b, {60, 5});
    EXPECT_EQ(zqtest::painted(&b), frameOf(kMute, b.size(), 0));
    zqtest::mouseRelease(&b, {60, 5});
    EXPECT_FALSE(b.isOn());
    EXPECT_EQ(log.names,
              (std::vector<std::string>{"pressed", "mouseDrag", "mouseDrag", "leaved", "released"}));
    EXPECT_TRUE(mem.writes().empty());
}

// Unlike the push button, a toggle becomes active again when the pointer returns during the same
// press, so the release inside flips it. No setIDs call is made: the flip also works without a
// memory.
TEST_F(ButtonsTest, ToggleDraggedBackInFlips)
{
    ToggleButtonController b(page.get(), {0, 0}, kMute, false);
    SignalLog log;
    log.attach(&b);
    zqtest::mousePress(&b, {5, 5});
    zqtest::mouseMove(&b, {60, 5});
    zqtest::mouseMove(&b, {5, 5});
    zqtest::mouseRelease(&b, {5, 5});
    EXPECT_TRUE(b.isOn());
    EXPECT_EQ(log.names, (std::vector<std::string>{"pressed", "mouseDrag", "leaved", "mouseDrag", "entered",
                                                   "toggled(on)", "clicked", "released"}));
}

TEST_F(ButtonsTest, ToggleInInvertModeShowsOnForZeroAndWritesZeroWhenSwitchedOn)
{
    ToggleButtonController b(page.get(), {0, 0}, kMute, false);
    b.setInvertMode(true);
    // Set before binding, so the button's first look at the parameter finds 0, which means on in
    // this mode.
    mem.preset(11, 2, 0);
    b.setIDs(11, 2, &mem);
    zqtest::processPosted();
    EXPECT_TRUE(b.isOn());

    mem.deviceChange(11, 2, 1);
    zqtest::processPosted();
    EXPECT_FALSE(b.isOn());
    // Forgets the calls so far, so that the single write counted below is the click's own.
    mem.clearCalls();
    zqtest::click(&b, {5, 5});
    EXPECT_TRUE(b.isOn());
    ASSERT_EQ(mem.writes().size(), 1u);
    EXPECT_EQ(mem.writes()[0].value, 0u);
}

TEST_F(ButtonsTest, ToggleDisabledShowsItsDisabledFrame)
{
    ToggleButtonController four(page.get(), {0, 0}, kEdit, true);
    // Switched on before disabling: the disabled look must win over the on frame. With three
    // frames there is no disabled picture, so frame 0 appears although the button is on.
    four.setOn(true);
    four.setEnabled(false);
    EXPECT_EQ(zqtest::painted(&four), frameOf(kEdit, four.size(), 3));
    ToggleButtonController three(page.get(), {0, 0}, kMute, false);
    three.setOn(true);
    three.setEnabled(false);
    EXPECT_EQ(zqtest::painted(&three), frameOf(kMute, three.size(), 0));
}

TEST_F(ButtonsTest, FastDoubleClickFlipsAToggleTwice)
{
    ToggleButtonController b(page.get(), {0, 0}, kMute, false);
    QSignalSpy toggled(&b, &ToggleButtonController::toggled);
    zqtest::mousePress(&b, {5, 5});
    zqtest::mouseRelease(&b, {5, 5});
    // Qt delivers the second press of a quick pair as a double-click event instead of a press. A
    // toggle that handled only presses would lose that flip and end up on, with one signal instead
    // of two.
    zqtest::mouseDoubleClick(&b, {5, 5});
    zqtest::mouseRelease(&b, {5, 5});
    EXPECT_FALSE(b.isOn());
    EXPECT_EQ(toggled.count(), 2);
}

TEST_F(ButtonsTest, SimpleToggleFlipsOnPressAndWrites)
{
    SimpleToggleButtonController b(page.get(), {0, 0}, kMute, false);
    mem.preset(11, 0, 0);
    b.setIDs(11, 0, &mem);
    zqtest::processPosted();
    SignalLog log;
    // Uses the ToggleButtonController overload, so pressed, released and clicked are being
    // recorded as well; the one-entry list below shows that this class emits only toggled.
    log.attach(&b);
    zqtest::mousePress(&b, {5, 5});
    EXPECT_TRUE(b.isOn()) << "on press, not on release";
    EXPECT_EQ(zqtest::painted(&b), frameOf(kMute, b.size(), 1));
    zqtest::mouseRelease(&b, {5, 5});
    EXPECT_EQ(log.names, (std::vector<std::string>{"toggled(on)"}));
    ASSERT_EQ(mem.writes().size(), 1u);
    EXPECT_EQ(mem.writes()[0].value, 1u);

    // No release is needed for the flip, since this kind acts on the press. The right button that
    // follows must leave the state alone.
    zqtest::mouseDoubleClick(&b, {5, 5});
    EXPECT_FALSE(b.isOn()) << "a double click is one more press";
    zqtest::mousePress(&b, {5, 5}, Qt::RightButton);
    EXPECT_FALSE(b.isOn());
}

}  // namespace
