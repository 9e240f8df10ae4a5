#include "Paint.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QtMath>

namespace art {

QFont font(int pixelSize, bool bold, bool condensed)
{
    QFont f("DejaVu Sans");
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    if (condensed)
        f.setStretch(QFont::SemiCondensed);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

void text(QPainter& p, const QRect& r, const QString& s, int pixelSize, const QColor& c, int flags, bool bold)
{
    p.save();
    p.setFont(font(pixelSize, bold));
    p.setPen(c);
    p.drawText(r, flags, s);
    p.restore();
}

void panel(QPainter& p, const QRectF& r, const QColor& fill, qreal radius)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, fill.lighter(112));
    g.setColorAt(1.0, fill.darker(108));
    p.setPen(QPen(colour::edge, 1.0));
    p.setBrush(g);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.setPen(QPen(fill.lighter(135), 1.0));
    p.drawLine(QPointF(r.left() + radius + 0.5, r.top() + 1.5), QPointF(r.right() - radius - 0.5, r.top() + 1.5));
    p.restore();
}

void well(QPainter& p, const QRect& r)
{
    p.save();
    p.fillRect(r, colour::well);
    p.setPen(colour::edge);
    p.drawLine(r.topLeft(), r.topRight());
    p.setPen(colour::panelLight);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.restore();
}

ButtonState toggleState(int frame)
{
    switch (frame) {
    case 1:
        return ButtonState::On;
    case 2:
        return ButtonState::Pressed;
    case 3:
        return ButtonState::Disabled;
    default:
        return ButtonState::Off;
    }
}

ButtonState pushState(int frame) { return frame == 1 ? ButtonState::Off : toggleState(frame); }

void buttonFace(QPainter& p, const QRect& r, ButtonState state, const QColor& lit, const Glyph& glyph)
{
    QColor fill = colour::panelLight;
    QColor ink = colour::label;
    switch (state) {
    case ButtonState::Off:
        break;
    case ButtonState::On:
        fill = lit;
        ink = colour::well;
        break;
    case ButtonState::Pressed:
        fill = colour::panelLight.lighter(140);
        ink = colour::labelBright;
        break;
    case ButtonState::Disabled:
        fill = colour::panel;
        ink = colour::labelDim;
        break;
    }
    panel(p, QRectF(r), fill, 2.5);
    if (glyph)
        glyph(p, r, ink);
}

Glyph textGlyph(const QString& s, int pixelSize, bool bold)
{
    return [s, pixelSize, bold](QPainter& p, const QRect& r, const QColor& c) {
        text(p, r, s, pixelSize, c, Qt::AlignCenter, bold);
    };
}

void knob(QPainter& p, const QRect& r, double angle, const QColor& cap, const QColor& pointer)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF body = QRectF(r).adjusted(2.0, 2.0, -2.0, -2.0);
    const QPointF c = body.center();
    const double radius = body.width() / 2.0;
    // Shadow ring, then the cap with light from above.
    p.setPen(Qt::NoPen);
    p.setBrush(colour::well);
    p.drawEllipse(body.adjusted(-1.5, -1.0, 1.5, 2.0));
    QRadialGradient g(c - QPointF(radius * 0.35, radius * 0.45), radius * 1.6);
    g.setColorAt(0.0, cap.lighter(125));
    g.setColorAt(1.0, cap.darker(160));
    p.setBrush(g);
    p.setPen(QPen(colour::edge, 1.0));
    p.drawEllipse(body);
    const double a = qDegreesToRadians(angle);
    const QPointF dir(std::sin(a), -std::cos(a));
    p.setPen(QPen(pointer, std::max(1.6, radius / 5.0), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + dir * (radius * 0.25), c + dir * (radius - 1.5));
    p.restore();
}

void faderCap(QPainter& p, const QRect& r, const QColor& body, const QColor& line)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF b = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(b.topLeft(), b.bottomLeft());
    g.setColorAt(0.0, body.lighter(130));
    g.setColorAt(0.45, body);
    g.setColorAt(0.55, body.darker(125));
    g.setColorAt(1.0, body.darker(150));
    p.setPen(QPen(colour::edge, 1.0));
    p.setBrush(g);
    p.drawRoundedRect(b, 2.0, 2.0);
    p.setRenderHint(QPainter::Antialiasing, false);
    const int mid = r.top() + r.height() / 2;
    p.setPen(line);
    p.drawLine(r.left() + 2, mid, r.right() - 2, mid);
    p.setPen(body.darker(170));
    for (int dy : {-6, -3, 3, 6})
        p.drawLine(r.left() + 3, mid + dy, r.right() - 3, mid + dy);
    p.restore();
}

void meterLeds(QPainter& p, const QRect& r, int segments, int overHeight)
{
    p.save();
    for (int k = 1; k <= segments; ++k) {
        const int y = r.bottom() - (2 * k - 2);
        const double level = static_cast<double>(k) / segments;
        const QColor c = level > 0.93 ? colour::red : level > 0.78 ? colour::yellow : colour::green;
        p.fillRect(QRect(r.left(), y, r.width(), 1), c);
    }
    p.fillRect(QRect(r.left(), r.top(), r.width(), overHeight), colour::red);
    p.restore();
}

void faderTrack(QPainter& p, int x, int y0, int y1, int ticks)
{
    p.save();
    p.fillRect(QRect(x - 1, y0, 3, y1 - y0 + 1), colour::well);
    p.setPen(colour::panelLight);
    p.drawLine(x + 2, y0, x + 2, y1);
    p.setPen(colour::labelDim);
    for (int i = 0; i < ticks; ++i) {
        const int y = y0 + (y1 - y0) * i / (ticks - 1);
        const int len = (i % 2 == 0) ? 4 : 2;
        p.drawLine(x - 5 - len, y, x - 5, y);
    }
    p.restore();
}

void knobScale(QPainter& p, const QRect& k, double fromAngle, double toAngle, int dots)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF c = QRectF(k).center();
    const double radius = k.width() / 2.0 + 2.5;
    p.setPen(Qt::NoPen);
    p.setBrush(colour::labelDim);
    for (int i = 0; i < dots; ++i) {
        const double a = qDegreesToRadians(fromAngle + (toAngle - fromAngle) * i / (dots - 1));
        p.drawEllipse(c + QPointF(std::sin(a), -std::cos(a)) * radius, 0.8, 0.8);
    }
    p.restore();
}

}  // namespace art
