// Qt's input mapped to the framework's codes.
#include "YM7QEventImp.h"

#include "HmxEditor.h"
#include "QtTestApp.h"
#include "framework/gui/YGuiEditor.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QMouseEvent>

namespace {

TEST(InputTest, WheelStepsTruncateTowardZeroAndTurnHorizontal)
{
    struct Case {
        int delta;
        bool horizontal;
        long steps;
    } const cases[] = {
        {119, false, 0}, {120, false, 1}, {-119, false, 0}, {-121, false, -1},
        {360, false, 3}, {-240, true, 2}, {240, true, -2},  {119, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YM7QInput::wheelSteps(c.delta, c.horizontal), c.steps) << c.delta << " " << c.horizontal;
}

TEST(InputTest, ControlIsTheCommandBitAndMetaTheControlBit)
{
    struct Case {
        Qt::KeyboardModifiers qt;
        long framework;
    } const cases[] = {
        {Qt::NoModifier, 0},
        {Qt::ShiftModifier, kQRP_ModShift},
        {Qt::MetaModifier, kQRP_ModControl},
        {Qt::AltModifier, kQRP_ModOption},
        {Qt::ControlModifier, kQRP_ModCommand},
        {Qt::ControlModifier | Qt::ShiftModifier, kQRP_ModCommand | kQRP_ModShift},
        {Qt::KeypadModifier, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YM7QInput::modifiers(c.qt), c.framework) << int(c.qt);
}

TEST(InputTest, ButtonsMapLeftMiddleRight)
{
    EXPECT_EQ(YM7QInput::buttons(Qt::LeftButton), kQRP_ButtonPrimary);
    EXPECT_EQ(YM7QInput::buttons(Qt::MiddleButton), kQRP_ButtonMiddle);
    EXPECT_EQ(YM7QInput::buttons(Qt::RightButton), kQRP_ButtonSecondary);
    EXPECT_EQ(YM7QInput::buttons(Qt::LeftButton | Qt::RightButton), kQRP_ButtonPrimary | kQRP_ButtonSecondary);
    EXPECT_EQ(YM7QInput::buttons(Qt::BackButton), 0);
}

TEST(InputTest, KeysMapToFrameworkCodes)
{
    struct Case {
        int key;
        long code;
    } const cases[] = {
        {Qt::Key_Backspace, 1}, {Qt::Key_Clear, 2},   {Qt::Key_Delete, 3}, {Qt::Key_End, 4},    {Qt::Key_Enter, 5},
        {Qt::Key_Escape, 6},    {Qt::Key_Help, 7},    {Qt::Key_Home, 8},   {Qt::Key_Insert, 9}, {Qt::Key_PageDown, 10},
        {Qt::Key_PageUp, 11},   {Qt::Key_Return, 12}, {Qt::Key_Space, 13}, {Qt::Key_Tab, 14},   {Qt::Key_Left, 15},
        {Qt::Key_Up, 16},       {Qt::Key_Right, 17},  {Qt::Key_Down, 18},  {Qt::Key_0, 19},     {Qt::Key_9, 28},
        {Qt::Key_Equal, 29},    {Qt::Key_Plus, 30},   {Qt::Key_Minus, 31}, {Qt::Key_Asterisk, 32},
        {Qt::Key_Slash, 33},    {Qt::Key_Period, 34}, {Qt::Key_Comma, 35}, {Qt::Key_F1, 36},    {Qt::Key_F16, 51},
        {Qt::Key_A, 0},         {Qt::Key_F17, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YM7QInput::keyCode(c.key), c.code) << std::hex << c.key;
}

}  // namespace

namespace {

// An editor widget whose idle ticks run over an empty GUI editor; the test
// reads the pointer position the ticks work with.
class PointerProbe : public HmxEditor {
public:
    explicit PointerProbe(QWidget* parent) : HmxEditor(parent)
    {
        attach(nullptr, nullptr, new YGuiEditor(&wrapper()));
        qrpInit(100, 80);
    }
    QPoint point() const { return QPoint(int(mPoint.h), int(mPoint.v)); }
    void parameterInfoChanged(bool inside) override
    {
        ++ticks;  // once an idle tick
        HmxEditor::parameterInfoChanged(inside);
    }
    int ticks = 0;
};

// Timer events anywhere in the application.
struct TimerEvents : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        count += e->type() == QEvent::Timer ? 1 : 0;
        return false;
    }
};

void spinTicks()
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 150)  // several of the widget's ticks
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

// The idle ticks take the pointer from the widget's own events: asking the
// display server where it is would be a round trip on every tick.
TEST(InputTest, IdleTicksUseThePointerOfTheLastEventAndNoneAfterItLeft)
{
    hmxtest::ensureApp();
    // The pointer's own moves go to the window around it: the probe hears
    // only the events the test sends it.
    QWidget window;
    window.resize(200, 160);
    auto& probe = *new PointerProbe(&window);
    probe.setAttribute(Qt::WA_TransparentForMouseEvents);
    window.show();
    const QPoint away(-32768, -32768);
    spinTicks();
    EXPECT_EQ(away, probe.point()) << "before the pointer came in";

    struct Step {
        const char* what;
        QEvent::Type event;  // None: the pointer moves with no event to the widget
        QPoint at;
        QPoint expected;
    } const steps[] = {
        {"moved over the widget unseen", QEvent::None, {50, 40}, away},
        {"entered", QEvent::Enter, {10, 10}, {10, 10}},
        {"moved on unseen", QEvent::None, {60, 30}, {10, 10}},
        {"a move", QEvent::MouseMove, {20, 30}, {20, 30}},
        {"left", QEvent::Leave, {}, away},
        {"back over it unseen", QEvent::None, {30, 30}, away},
    };
    for (const Step& s : steps) {
        if (s.event == QEvent::None) {
            QCursor::setPos(probe.mapToGlobal(s.at));
        } else if (s.event == QEvent::Enter) {
            QEnterEvent enter(s.at, s.at, probe.mapToGlobal(s.at));
            QApplication::sendEvent(&probe, &enter);
        } else if (s.event == QEvent::MouseMove) {
            QMouseEvent move(QEvent::MouseMove, s.at, probe.mapToGlobal(s.at), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(&probe, &move);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(&probe, &leave);
        }
        spinTicks();
        EXPECT_EQ(s.expected, probe.point()) << s.what;
    }
}

// Open editors share one timer: each ticks at its rate, and the application
// wakes once a tick for all of them. A closed editor leaves the others
// ticking.
TEST(InputTest, OpenEditorsTickTogetherFromOneTimer)
{
    hmxtest::ensureApp();
    QWidget window;
    window.resize(300, 160);
    auto* first = new PointerProbe(&window);
    auto* second = new PointerProbe(&window);
    second->move(150, 0);
    window.show();
    spinTicks();

    TimerEvents timers;
    QCoreApplication::instance()->installEventFilter(&timers);
    const int firstBefore = first->ticks, secondBefore = second->ticks;
    spinTicks();
    spinTicks();
    QCoreApplication::instance()->removeEventFilter(&timers);
    const int ticked = first->ticks - firstBefore;
    EXPECT_GE(ticked, 3);
    EXPECT_NEAR(ticked, second->ticks - secondBefore, 1);
    EXPECT_LE(timers.count, ticked + 2) << "a timer for each editor";

    delete first;
    const int secondNow = second->ticks;
    spinTicks();
    EXPECT_GT(second->ticks, secondNow) << "the other editor stopped ticking";
}
