/*
 * Gives a scroll area a white background and swallows its wheel and key events.
 */
#include "ScrollArea.h"

#include <QKeyEvent>
#include <QWheelEvent>

ScrollArea::ScrollArea(QWidget* parent) : QScrollArea(parent)
{
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    // The viewport is a widget of its own, so it needs the palette and the fill as well.
    viewport()->setPalette(pal);
    viewport()->setAutoFillBackground(true);
}

// Taken and dropped, so that nothing above scrolls either.
void ScrollArea::wheelEvent(QWheelEvent* event) { event->accept(); }

void ScrollArea::keyPressEvent(QKeyEvent* event) { event->accept(); }
