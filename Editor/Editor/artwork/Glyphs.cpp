// Small line drawings on the buttons.
#include "Art.h"

#include <QPainterPath>

namespace art {

namespace {

// Sets up smooth outlines with round ends and no fill. It changes the painter for good, so callers
// save before it and restore when done.
void pen(QPainter& p, const QColor& c, qreal width = 1.4)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
}

}  // namespace

void headphoneGlyph(QPainter& p, const QRect& r, const QColor& c)
{
    p.save();
    pen(p, c);
    const QRectF b = QRectF(r).adjusted(5.5, 4.5, -5.5, -4.5);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so
    // this is the upper half. The ellipse is 1.4 times the box height, so the band's ends come
    // down to 0.7 of it and run into the cups, which start at half height.
    p.drawArc(QRectF(b.left(), b.top(), b.width(), b.height() * 1.4), 0, 180 * 16);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(b.left() - 1, b.center().y(), 3, 5), 1, 1);
    p.drawRoundedRect(QRectF(b.right() - 2, b.center().y(), 3, 5), 1, 1);
    p.restore();
}

void chainGlyph(QPainter& p, const QRect& r, const QColor& c)
{
    p.save();
    pen(p, c, 1.2);
    const QPointF m = QRectF(r).center();
    // The links span -7.5 to 0.5 and -0.5 to 7.5 around the centre, overlapping by one pixel so
    // that they look joined.
    p.drawRoundedRect(QRectF(m.x() - 7.5, m.y() - 2.5, 8, 5), 2.5, 2.5);
    p.drawRoundedRect(QRectF(m.x() - 0.5, m.y() - 2.5, 8, 5), 2.5, 2.5);
    p.restore();
}

void powerGlyph(QPainter& p, const QRect& r, const QColor& c)
{
    p.save();
    pen(p, c, 1.5);
    // Moved down by half a pixel, since the stem rises 6.5 above the centre while the ring reaches
    // only 5 below it.
    const QPointF m = QRectF(r).center() + QPointF(0, 0.5);
    // Runs from 120 degrees through 300 to 420, which is 60, leaving a gap of 60 degrees around
    // the top for the stem.
    p.drawArc(QRectF(m.x() - 5, m.y() - 5, 10, 10), 120 * 16, 300 * 16);
    p.drawLine(QPointF(m.x(), m.y() - 6.5), QPointF(m.x(), m.y() - 1));
    p.restore();
}

void closeGlyph(QPainter& p, const QRect& r, const QColor& c)
{
    p.save();
    pen(p, c, 1.6);
    const QPointF m = QRectF(r).center();
    p.drawLine(m + QPointF(-3.5, -3.5), m + QPointF(3.5, 3.5));
    p.drawLine(m + QPointF(-3.5, 3.5), m + QPointF(3.5, -3.5));
    p.restore();
}

void minimiseGlyph(QPainter& p, const QRect& r, const QColor& c)
{
    p.save();
    pen(p, c, 1.6);
    const QPointF m = QRectF(r).center();
    p.drawLine(m + QPointF(-4, 0), m + QPointF(4, 0));
    p.restore();
}

void menuGlyph(QPainter& p, const QRect& r, const QColor& c)
{
    p.save();
    pen(p, c, 1.4);
    const QPointF m = QRectF(r).center();
    for (int dy : {-3, 0, 3})
        p.drawLine(m + QPointF(-4, dy), m + QPointF(4, dy));
    p.restore();
}

void downArrowGlyph(QPainter& p, const QRect& r, const QColor& c)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // No outline: the triangle is the brush's fill alone, so its size is exactly that of its three
    // points.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const QPointF m = QRectF(r).center();
    const QPointF tri[] = {m + QPointF(-4, -2), m + QPointF(4, -2), m + QPointF(0, 3)};
    p.drawPolygon(tri, 3);
    p.restore();
}

void arrowGlyph(QPainter& p, const QRect& r, const QColor& c, bool left)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const QPointF m = QRectF(r).center();
    // Mirrors the x offsets: for a left arrow the tip lies 3 pixels left of the centre and the
    // flat side 2.5 to the right.
    const qreal s = left ? -1 : 1;
    const QPointF tri[] = {m + QPointF(-2.5 * s, -4), m + QPointF(-2.5 * s, 4), m + QPointF(3 * s, 0)};
    p.drawPolygon(tri, 3);
    p.restore();
}

}  // namespace art
