/*
 * Covers part of a parent widget with a brush set as its palette's window colour, which Qt fills
 * in before paintEvent runs. The paint handler therefore adds just the text, and the image
 * constructor leaves that text empty.
 */
#include "MaskWidget.h"

#include <QImage>
#include <QPainter>

namespace {

void setBackground(QWidget* w, const QBrush& brush)
{
    QPalette pal = w->palette();
    pal.setBrush(QPalette::Window, brush);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

}  // namespace

MaskWidget::MaskWidget(QWidget* parent, const QRect& rect, const QColor& color, const QString& text)
    : QWidget(parent), text_(text)
{
    setBackground(this, color);
    setGeometry(rect);
}

MaskWidget::MaskWidget(QWidget* parent, const QPoint& pos, const QString& imagePath, const QString&)
    : QWidget(parent)
{
    const QImage image(imagePath);
    // The brush repeats the image as a texture. An image that fails to load has size 0 x 0, and so
    // does the mask.
    setBackground(this, image);
    setGeometry(QRect(pos, image.size()));
}

void MaskWidget::setMaskEnable(bool enable)
{
    if (enable) {
        show();
        raise();
    } else {
        hide();
        lower();
    }
}

void MaskWidget::replaceImage(const QString& imagePath)
{
    // The geometry stays: a larger image is cut off, a smaller one is tiled.
    setBackground(this, QImage(imagePath));
    update();
}

void MaskWidget::paintEvent(QPaintEvent*)
{
    if (text_.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text_);
}
