/*
 * Accepts each mouse press, which keeps Qt from handing it on to the parent widget, and fills
 * itself through the palette's Window colour.
 */
#include "IgnoreMouseWidget.h"

#include <QMouseEvent>

IgnoreMouseWidget::IgnoreMouseWidget(QWidget* parent, const QRect& rect, const QColor& color)
    : QWidget(parent)
{
    if (color.isValid()) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, color);
        setPalette(pal);
        setAutoFillBackground(true);
    }
    setGeometry(rect);
}

void IgnoreMouseWidget::mousePressEvent(QMouseEvent* event) { event->accept(); }
