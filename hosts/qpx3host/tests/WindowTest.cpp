// The host's window for editors, on Qt's offscreen platform: where the
// views believe the pointer is around warps, the tooltips it shows and the
// file panels it runs for them.
#include "EditorWindow.h"

#include "CFRunLoop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QThread>
#include <QFileDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QTimer>
#include <QWheelEvent>

#include <fstream>
#include <map>

namespace {

// Builds the application on the first call and returns that same object afterwards. The fixture
// calls it before it creates a window, because Qt needs a QApplication before a widget can exist.
QApplication& app()
{
    // QApplication keeps a reference to argc and the argv pointer for its whole life, so these are
    // static and not locals of a call that returns.
    static int argc = 1;
    static char name[] = "qpx3host_window_tests";
    static char* argv[] = {name, nullptr};
    // Held through a pointer and not deleted, so its destructor does not run among the other
    // static objects at exit.
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// The window's events after a warp: motion the server made before the warp
// counts by distance, the warp's own motion puts the pointer at the target,
// and without a warp waiting events count where they are.
TEST(PointerTracker, CountsEveryMotionOnceAroundWarps)
{
    struct Step {
        const char* what;
        QPoint event;      // an event at; or
        QPoint warpTo;     // a warp (event null)
        QPointF expected;  // what the views get for the event
    };
    // Marks the unused half of a step: a step whose event is this point is a warp, so no event may
    // use it as a position.
    const QPoint none(-1, -1);
    // The first queued step: the last event was at (50,49) and the next comes at (50,48), a
    // distance of (0,-1). Counted from the warp target (50,50) that gives (50,49). The second does
    // the same from (50,48) to (50,47). An event at the target itself ends the wait, and after it
    // (52,49) and (60,30) pass through unchanged.
    const Step steps[] = {
        {"press", {50, 50}, none, {50, 50}},
        {"one up", {50, 49}, none, {50, 49}},
        {"warp home", none, {50, 50}, {}},
        {"queued before the warp", {50, 48}, none, {50, 49}},
        {"warp home again", none, {50, 50}, {}},
        {"queued before the warp too", {50, 47}, none, {50, 49}},
        {"warp home a third time", none, {50, 50}, {}},
        {"the warp's own motion", {50, 50}, none, {50, 50}},
        {"a move after it", {52, 49}, none, {52, 49}},
        {"a move with no warp waiting", {60, 30}, none, {60, 30}},
    };
    qpx3host::PointerTracker tracker;
    for (const Step& s : steps) {
        if (s.event == none) {
            tracker.warped(s.warpTo);
            EXPECT_TRUE(tracker.waitingForWarp()) << s.what;
            continue;
        }
        const QPointF got = tracker.locate(s.event);
        EXPECT_EQ(s.expected, got) << s.what << ": got " << got.x() << "," << got.y();
    }
    // Three warps were made but one event at the target was seen, and that one must be enough to
    // end the waiting.
    EXPECT_FALSE(tracker.waitingForWarp());
}

class HostWindow : public ::testing::Test {
protected:
    // The order matters: the application before the window, the view before the window that shows
    // it, and the window before the presenter that is given a raw pointer to it.
    void SetUp() override
    {
        app();
        root = NSView::create(NSMakeRect(0, 0, 120, 80));
        window.reset(new qpx3host::EditorWindow(root));
        window->show();
        presenter.reset(new qpx3host::QtPresenter(window.get()));
    }
    // Takes things down in the reverse order, so the presenter goes before its window and the
    // window before the fixture gives up its reference to the view.
    void TearDown() override
    {
        presenter.reset();
        window.reset();
        root->release();
    }
    // Qt lets a hidden tooltip linger a moment.
    static bool tooltipGone(const QString& text)
    {
        // Gives up after 100 rounds. With the 10 ms sleep in each and at most about 20 ms of
        // events, a tooltip that stays costs between one and roughly three seconds; one already
        // gone costs nothing.
        for (int i = 0; i < 100 && tooltipShowing(text); ++i) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(10);
        }
        return !tooltipShowing(text);
    }
    static QLabel* tooltipShowing(const QString& text)
    {
        // Qt's tooltip label is a private class, so it is recognised by its class name. Visibility
        // is checked as well, since a hidden label can still be among the top-level widgets.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* label = qobject_cast<QLabel*>(w))
                if (w->inherits("QTipLabel") && label->isVisible() && label->text() == text)
                    return label;
        return nullptr;
    }

    NSView* root = nullptr;
    std::unique_ptr<qpx3host::EditorWindow> window;
    std::unique_ptr<qpx3host::QtPresenter> presenter;
};

// What reaches the display server from the window: paints and cursor changes.
struct ServerTraffic : QObject {
    std::map<QEvent::Type, int> counts;
    // Counts and returns false, so the window still handles the event and behaves as it would
    // without the filter.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint || e->type() == QEvent::UpdateRequest || e->type() == QEvent::CursorChange)
            ++counts[e->type()];
        return false;
    }
    // Looks the key up with count and at because operator[] would insert an entry and cannot be
    // used in a const method.
    int paints() const { return counts.count(QEvent::Paint) ? counts.at(QEvent::Paint) : 0; }
    int cursorChanges() const { return counts.count(QEvent::CursorChange) ? counts.at(QEvent::CursorChange) : 0; }
};

// An editor's idle timer: it changes the view (a mark and a cursor) only
// when asked to.
struct IdleEditor : NSViewDelegate {
    NSView* view = nullptr;
    int ticks = 0;
    int draws = 0;
    // Set by the test to ask for one change; the next tick clears it, so later ticks are idle
    // again.
    bool changeNext = false;
    void drawRect(NSView*, _cairo*, const NSRect&) override { ++draws; }
    // The timer takes a plain function, so this is static and finds its editor through the
    // context's info pointer.
    static void tick(CFRunLoopTimerRef, void* info)
    {
        auto* self = static_cast<IdleEditor*>(info);
        ++self->ticks;
        if (self->changeNext) {
            self->changeNext = false;
            self->view->setNeedsDisplayInRect(NSMakeRect(4, 4, 10, 10));
            ZQSetCursor(NSCursorPointingHand);
        }
    }
};

// Runs the window's events until the editor's timer has ticked n more times
// (10 s at most).
bool runTicks(IdleEditor& editor, int n)
{
    // Counted from the ticks so far: with 3 ticks done and n = 10 it waits for the 13th.
    const int until = editor.ticks + n;
    QEventLoop loop;
    QTimer check, limit;
    // The tick callback knows nothing of this loop, so a 1 ms timer looks at the counter instead.
    // More than n ticks may therefore have passed when the loop ends.
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (editor.ticks >= until)
            loop.quit();
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    check.start(1);
    limit.start(10000);
    loop.exec();
    // Judges by the counter and not by which timer ended the loop, so a time-out reports false
    // unless the ticks did come.
    return editor.ticks >= until;
}

// The loop's timer, out of the loop at the end of the scope.
struct ScopedTimer {
    CFRunLoopTimerRef timer;
    // Invalidating takes the timer out of the run loop; releasing alone would leave the loop's own
    // reference, and it would go on calling back with a pointer to an editor that has left the
    // stack.
    ~ScopedTimer()
    {
        CFRunLoopTimerInvalidate(timer);
        ZQRunLoopTimerRelease(timer);
    }
};

TEST_F(HostWindow, AnIdleTickDrawsNothingAndSendsNothingWhileAChangeShowsAtItsTick)
{
    IdleEditor editor;
    editor.view = root;
    root->delegate = &editor;
    // Starts from the arrow, so that the pointing hand set later is a real change of cursor.
    ZQSetCursor(NSCursorArrow);
    // The editor goes in as info with no retain or release callbacks: the timer does not own it,
    // so the editor has to outlive the timer. It is declared first and so destroyed last.
    CFRunLoopTimerContext context = {0, &editor, nullptr, nullptr, nullptr};
    const ScopedTimer timer{CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + 0.02, 0.02, 0, 0,
                                                 IdleEditor::tick, &context)};
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer.timer, kCFRunLoopCommonModes);
    window->pump();  // as after opening the view
    // Three ticks also let the drawing caused by opening the view pass before anything is counted.
    ASSERT_TRUE(runTicks(editor, 3)) << "the window does not run the loop's timers";

    ServerTraffic traffic;
    // Installed after the first ticks, so the paints of showing the window are not in the counts.
    window->installEventFilter(&traffic);
    const int drawsBefore = editor.draws;
    ASSERT_TRUE(runTicks(editor, 10));
    EXPECT_EQ(drawsBefore, editor.draws) << "idle ticks drew";
    EXPECT_EQ(0, traffic.paints()) << "idle ticks repainted the window";
    EXPECT_EQ(0, traffic.counts[QEvent::UpdateRequest]) << "idle ticks asked for a repaint";
    EXPECT_EQ(0, traffic.cursorChanges()) << "idle ticks set the cursor";

    // A change made by a tick is drawn by that tick and shown.
    editor.changeNext = true;
    ASSERT_TRUE(runTicks(editor, 1));
    // Exactly one more draw: the tick marked one rectangle, once.
    EXPECT_EQ(drawsBefore + 1, editor.draws) << "the change was not drawn at its tick";
    // Qt may send more than one event for a single change, so at least one is required here and
    // this number is then held fixed over the next ticks.
    const int cursorChanges = traffic.cursorChanges();
    EXPECT_GE(cursorChanges, 1);
    EXPECT_EQ(Qt::PointingHandCursor, window->cursor().shape());
    // The window's paint event may arrive after the tick that drew, so the repaint is looked for a
    // few ticks later.
    ASSERT_TRUE(runTicks(editor, 3));
    EXPECT_GE(traffic.paints(), 1) << "the window did not show the change";
    EXPECT_EQ(cursorChanges, traffic.cursorChanges()) << "the same cursor was set again";

    window->removeEventFilter(&traffic);
    ZQSetCursor(NSCursorArrow);
    // The editor is a local and goes before TearDown releases the view, so the view must not keep
    // pointing at it.
    root->delegate = nullptr;
}

// Between ticks the window sleeps until the loop's next timer is due, never
// on a fixed short poll.
TEST_F(HostWindow, TheWindowSleepsUntilTheNextTimerIsDue)
{
    struct Case {
        const char* what;
        double first, interval;  // a timer; first < 0: none
        double elapsed;          // manual time passed before the pump
        int expectedMs;
    };
    // The expected sleep is the time left until the fire date, rounded up to whole milliseconds
    // and at most 1000. With 0.3 s gone, a timer at 0.5 s leaves 200 ms; 40.4 ms becomes 41 and
    // 0.3 ms becomes 1, while a timer exactly due gives 0.
    const Case cases[] = {
        {"no timer: the longest sleep", -1, 0, 0, 1000},
        {"a slow timer", 0.5, 0.5, 0, 500},
        {"part of its time gone", 0.5, 0.5, 0.3, 200},
        {"a one-shot timer", 0.04, 0, 0, 40},
        {"due now", 0.04, 0, 0.04, 0},
        {"part of a millisecond: rounded up, never early", 0.0404, 0, 0, 41},
        {"under a millisecond: 1, not a 0 ms spin", 0.0003, 0, 0, 1},
    };
    auto nothing = [](CFRunLoopTimerRef, void*) {};
    for (const Case& c : cases) {
        // Stops real time, so the milliseconds can be compared exactly. The fire date below is
        // absolute, so the expected values rely on the manual clock starting from 0 again in each
        // case.
        ZQClockSetManual(true);
        CFRunLoopTimerRef timer = nullptr;
        if (c.first >= 0) {
            CFRunLoopTimerContext context = {0, nullptr, nullptr, nullptr, nullptr};
            timer = CFRunLoopTimerCreate(kCFAllocatorDefault, c.first, c.interval, 0, 0, nothing, &context);
            CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopCommonModes);
        }
        ZQClockAdvance(c.elapsed);
        // An event with no timer work of its own sets the ticker as a pump does.
        QWheelEvent wheel(QPointF(5, 5), window->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers before it returns, so the sleep can be read on the next line without
        // running an event loop.
        QApplication::sendEvent(window.get(), &wheel);
        EXPECT_EQ(c.expectedMs, window->nextPumpIn()) << c.what;
        if (timer) {
            // A timer left in the loop would be the nearest one for the following case and spoil
            // its number.
            CFRunLoopTimerInvalidate(timer);
            ZQRunLoopTimerRelease(timer);
        }
        // Back to real time, which the tests with running timers depend on.
        ZQClockSetManual(false);
    }
}

TEST_F(HostWindow, TooltipsShowInTheWindowAndFadeAway)
{
    NSTooltipWindow tip;
    tip.text = "Ratio";
    tip.frame = NSMakeRect(40, 30, 50, 16);
    tip.alpha = 0.95;
    tip.visible = true;
    presenter->tooltipChanged(root, &tip);
    QLabel* shown = tooltipShowing("Ratio");
    ASSERT_NE(nullptr, shown) << "a tooltip window with the text";
    // The tip's frame starts 30 below the window's top, so the label must not end above that
    // height on the screen.
    EXPECT_LE(window->mapToGlobal(QPoint(0, 0)).y() + 30, shown->geometry().bottom());

    // The visible flag stays true, so the lower alpha alone has to take the tooltip down.
    tip.alpha = 0.45;  // fading
    presenter->tooltipChanged(root, &tip);
    EXPECT_TRUE(tooltipGone("Ratio"));

    // Shown again first, so that the null below is tested on a tooltip that is really on screen.
    tip.alpha = 0.95;
    presenter->tooltipChanged(root, &tip);
    ASSERT_NE(nullptr, tooltipShowing("Ratio"));
    presenter->tooltipChanged(root, nullptr);  // gone at once
    EXPECT_TRUE(tooltipGone("Ratio"));
}

TEST_F(HostWindow, FilePanelsAreAnsweredAndACancelChoosesNothing)
{
    // absolutePath drops a trailing slash, so the path joined below has a single one and can be
    // compared as a string with what the panel returns.
    const std::string folder = QDir(QString::fromStdString(::testing::TempDir())).absolutePath().toStdString();
    const std::string file = folder + "/take.wav";
    // The unnamed stream is closed at the end of this statement, so the file is on disk before the
    // panel looks for it.
    std::ofstream(file) << "RIFF";

    struct Case {
        const char* what;
        bool accept;
        int code;
        size_t chosen;
    };
    const Case cases[] = {{"chosen", true, 1, 1}, {"cancelled", false, 0, 0}};
    for (const Case& c : cases) {
        NSFilePanel panel;
        panel.directory = folder;
        panel.allowedTypes = {"wav"};
        // An old entry that has to go in both cases: choosing must replace it, leaving one name,
        // and cancelling must leave none.
        panel.chosen = {"stale"};
        bool asked = false;
        // Queued before the panel opens and run by the panel's own event loop, since the call to
        // runFilePanel does not come back until the dialog is answered.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            asked = dialog && dialog->objectName() == "qpx3host file panel";
            if (!dialog)
                return;
            if (c.accept) {
                dialog->selectFile(QString::fromStdString(file));
                // accept is protected in QFileDialog, so it is called by name through the
                // meta-object.
                QMetaObject::invokeMethod(dialog, "accept");
            } else {
                dialog->reject();
            }
        });
        // Neither of the expected answers, so a callback that was not called cannot pass for a
        // cancel.
        int code = -1;
        presenter->runFilePanel(panel, [&](int answer) { code = answer; });
        EXPECT_TRUE(asked) << c.what << ": the panel was shown";
        EXPECT_EQ(c.code, code) << c.what;
        ASSERT_EQ(c.chosen, panel.chosen.size()) << c.what;
        if (c.chosen) {
            EXPECT_EQ(file, panel.chosen[0]);
        }
    }
}

// What a view in the window hears of drags from other programs.
struct DropRecorder : NSViewDelegate {
    std::vector<std::string> calls;
    // Turns a pasteboard into one comparable string, such as "files /takes/kick.wav" or "text
    // Vocal take 3". Text decides the first word, and file names are appended in either case.
    static std::string what(const NSPasteboard& p)
    {
        std::string out = p.hasText ? "text " + p.text : "files";
        for (const std::string& f : p.fileNames)
            out += " " + f;
        return out;
    }
    uint32_t draggingEntered(NSView*, const NSPasteboard& p) override
    {
        calls.push_back("entered " + what(p));
        return NSDragOperationGeneric;
    }
    uint32_t draggingUpdated(NSView*, const NSPasteboard&) override
    {
        calls.push_back("updated");
        return NSDragOperationGeneric;
    }
    void draggingExited(NSView*, const NSPasteboard&) override { calls.push_back("exited"); }
    bool performDragOperation(NSView*, const NSPasteboard& p) override
    {
        calls.push_back("drop " + what(p));
        return true;
    }
};

TEST_F(HostWindow, FilesDraggedInReachTheViewUnderThePointer)
{
    DropRecorder recorder;
    root->delegate = &recorder;
    QMimeData files;
    // The second URL is not a local file, and the expected calls below name just the first: the
    // view must not hear of the web address.
    files.setUrls({QUrl::fromLocalFile("/takes/kick.wav"), QUrl("https://example.org/not-a-file")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(QPoint(20, 12), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &move);
    QDropEvent drop(QPointF(20, 12), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ((std::vector<std::string>{"entered files /takes/kick.wav", "updated", "drop files /takes/kick.wav"}),
              recorder.calls);

    // Text, dragged in and out again.
    recorder.calls.clear();
    QMimeData text;
    text.setText("Vocal take 3");
    QDragEnterEvent again(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &again);
    // A leave event carries no data of its own, so the view's exit has to come from what the
    // window remembers of the drag.
    QDragLeaveEvent leave;
    QApplication::sendEvent(window.get(), &leave);
    EXPECT_EQ((std::vector<std::string>{"entered text Vocal take 3", "exited"}), recorder.calls);
    root->delegate = nullptr;
}

// A view that starts its own timer when the pointer moves over it or drags
// in it, as an editor's pane starts its animation.
struct TimerOnMotion : NSViewDelegate {
    CFRunLoopTimerRef timer = nullptr;
    bool mouseDown(NSView*, const NSEvent&) override { return true; }
    // Hears motion with the button held as well: the drag case finds its timer set only if this
    // was called.
    bool mouseMoved(NSView*, const NSEvent&) override
    {
        // Later motions keep the first timer, so there is one to take out of the loop in the
        // destructor.
        if (!timer) {
            CFRunLoopTimerContext context = {0, nullptr, nullptr, nullptr, nullptr};
            timer = CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + kInterval, kInterval, 0,
                                         0, [](CFRunLoopTimerRef, void*) {}, &context);
            CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopCommonModes);
        }
        return true;
    }
    ~TimerOnMotion() override
    {
        if (timer) {
            CFRunLoopTimerInvalidate(timer);
            ZQRunLoopTimerRelease(timer);
        }
    }
    static constexpr double kInterval = 0.02;
};

// The window sleeps long with no timer; a move or drag whose handler adds
// one wakes it within that timer's interval.
TEST_F(HostWindow, AMoveOrDragThatAddsATimerWakesTheWindowInTime)
{
    const struct {
        const char* what;
        bool pressed;
    } cases[] = {{"a move", false}, {"a drag", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TimerOnMotion view;
        root->delegate = &view;
        window->pump();
        // Also shows that the previous case left no timer behind; its view removed it when the
        // loop body ended.
        ASSERT_EQ(1000, window->nextPumpIn()) << "no timer: the longest sleep";
        if (c.pressed) {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(window.get(), &press);
            // The press itself must not shorten the sleep, so that the change seen afterwards is
            // due to the motion.
            ASSERT_EQ(1000, window->nextPumpIn());
        }
        // A move event names no button of its own; a drag differs by the left button in the set of
        // buttons held.
        QMouseEvent move(QEvent::MouseMove, QPointF(20, 12), Qt::NoButton,
                         c.pressed ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &move);
        ASSERT_NE(nullptr, view.timer) << "the view did not hear the motion";
        EXPECT_GE(window->nextPumpIn(), 0);
        // The real clock runs here, so a range is checked: the interval of 0.02 s allows at most
        // 20 ms.
        EXPECT_LE(window->nextPumpIn(), int(TimerOnMotion::kInterval * 1000));
        if (c.pressed) {
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(20, 12), Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QApplication::sendEvent(window.get(), &release);
        }
        // The view is destroyed at the end of this round, before the next one sets its own.
        root->delegate = nullptr;
    }
}

} // namespace
