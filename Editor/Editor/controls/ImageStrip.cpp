/*
 * Loads strips and cuts single frames out of them by row offset.
 */
#include "ImageStrip.h"

#include <QPainter>

QImage NS_ImageStrip::load(const QString& path) { return path.isEmpty() ? QImage() : QImage(path); }

QSize NS_ImageStrip::frameSize(const QImage& image, int frames)
{
    if (image.isNull() || frames < 1)
        return QSize(0, 0);
    // The division drops the rest: 100 rows in 3 frames give 33 each, frame 2 starts at row 66,
    // and row 99 is unused.
    return QSize(image.width(), image.height() / frames);
}

void NS_ImageStrip::drawFrame(QPainter* painter, const QImage& image, const QSize& size, int frame, int column)
{
    if (image.isNull() || size.isEmpty())
        return;
    painter->drawImage(QPoint(0, 0), image, QRect(column, frame * size.height(), size.width(), size.height()));
}
