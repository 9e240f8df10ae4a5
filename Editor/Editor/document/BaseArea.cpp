#include "BaseArea.h"

#include <QMouseEvent>

BaseArea::BaseArea(QWidget* parent, SetupData* doc) : QWidget(parent), doc_(doc)
{
    setFocusPolicy(Qt::ClickFocus);
}

void BaseArea::mousePressEvent(QMouseEvent* event)
{
    dragging_ = true;
    if (QWidget* main = mainWindow())
        pressPoint_ = mapTo(main, event->pos());
}

void BaseArea::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_ || !(event->buttons() & Qt::LeftButton))
        return;
    if (QWidget* main = mainWindow())
        main->move(event->globalPos() - pressPoint_);
}

// Only the main window moves: a region shown in any other window stays put.
// Asked by class name, as the main window lies in a folder above this one.
QWidget* BaseArea::mainWindow() const
{
    QWidget* top = window();
    return top && top->inherits("MainWindow") ? top : nullptr;
}

void BaseArea::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }
