/*
 * Lets the user move the main window by dragging an area. The press stores the cursor's position
 * inside the window, and each move with the left button held subtracts it from the global cursor
 * position.
 */
#include "BaseArea.h"

#include "MainWindow.h"

#include <QMouseEvent>

BaseArea::BaseArea(QWidget* parent, SetupData* doc) : QWidget(parent), doc_(doc)
{
    setFocusPolicy(Qt::ClickFocus);
}

void BaseArea::mousePressEvent(QMouseEvent* event)
{
    dragging_ = true;
    if (auto* main = qobject_cast<MainWindow*>(window()))
        pressPoint_ = mapTo(main, event->pos());
}

void BaseArea::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_ || !(event->buttons() & Qt::LeftButton))
        return;
    if (auto* main = qobject_cast<MainWindow*>(window()))
        main->move(event->globalPos() - pressPoint_);
}

void BaseArea::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }
