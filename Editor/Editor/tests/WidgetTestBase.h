// The fixture of the control tests: a recording parameter memory, the
// keyboard and pointer seam, and a shown page to put the controls on.
#pragma once

#include "FakeInput.h"
#include "FakeMemAPI.h"
#include "TestApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

#include <memory>

namespace zqtest {

// One vertical wheel event of `delta` (120 a notch) over a widget.
inline void wheel(QWidget* w, int delta)
{
    QWheelEvent e(QPointF(5, 5), QPointF(w->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApp();
        page = std::make_unique<QWidget>();
        page->setGeometry(40, 40, 420, 300);
        page->show();
    }

    // Binds a control to a parameter that holds `value`, lets its first
    // report arrive, and forgets the calls so far.
    template <class Control>
    void bind(Control* control, uint16_t prmId, uint16_t channel, uint32_t value)
    {
        mem.preset(prmId, channel, value);
        control->setIDs(prmId, channel, &mem);
        processPosted();
        mem.clearCalls();
    }

    // Lets closed popups and finished editors go (they are deleted later).
    static void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        processPosted();
    }

    FakeMemAPI mem;
    FakeInput input;
    std::unique_ptr<QWidget> page;
};

}  // namespace zqtest
