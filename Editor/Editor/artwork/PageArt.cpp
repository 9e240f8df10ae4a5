// Backgrounds of the tool bar, the about page and the scene list, the
// application icon and the pointer.
#include "Art.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace art {

void toolBarBackground(QPainter& p, const Frame& f)
{
    QLinearGradient g(0, 0, 0, f.size.height());
    g.setColorAt(0.0, colour::panelLight);
    g.setColorAt(1.0, colour::panel.darker(120));
    p.fillRect(f.rect(), g);
    p.setPen(colour::edge);
    p.drawLine(0, f.size.height() - 1, f.size.width() - 1, f.size.height() - 1);
    for (int x : {52, 306, 362, 512}) {
        p.setPen(colour::edge);
        p.drawLine(x, 4, x, f.size.height() - 5);
        p.setPen(colour::panelLight.lighter(120));
        p.drawLine(x + 1, 4, x + 1, f.size.height() - 5);
    }
    text(p, QRect(522, 0, 130, f.size.height()), "mixDeck", 13, colour::label, Qt::AlignLeft | Qt::AlignVCenter, true);
    text(p, QRect(586, 0, 80, f.size.height()), "ZQ640", 13, colour::blue, Qt::AlignLeft | Qt::AlignVCenter, true);
}

void aboutBackground(QPainter& p, const Frame& f)
{
    QLinearGradient g(0, 0, 0, f.size.height());
    g.setColorAt(0.0, colour::panel);
    g.setColorAt(1.0, colour::back.darker(140));
    p.fillRect(f.rect(), g);
    text(p, QRect(35, 30, 400, 40), "mixDeck", 32, colour::labelBright, Qt::AlignLeft | Qt::AlignVCenter, true);
    text(p, QRect(190, 30, 300, 40), "ZQ640", 32, colour::blue, Qt::AlignLeft | Qt::AlignVCenter, true);
    text(p, QRect(37, 72, 500, 16), "Mixer and settings of the ZQ640 USB audio interface", 11, colour::label,
         Qt::AlignLeft | Qt::AlignVCenter);
    // Behind the version rows and the update button.
    panel(p, QRectF(28, 102, 190, 122), colour::back, 4.0);
    // A faint mark in the corner, with the credits spot on its dot.
    text(p, QRect(560, 330, 420, 120), "ZQ640", 96, QColor(255, 255, 255, 14), Qt::AlignRight | Qt::AlignBottom,
         true);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawEllipse(QRectF(869, 398, 7, 7));
}

void pulldownBackground(QPainter& p, const Frame& f)
{
    p.fillRect(f.rect(), colour::back);
    p.setPen(colour::panelLight);
    p.drawRect(f.rect().adjusted(0, 0, -1, -1));
}

void pulldownRow(QPainter& p, const Frame& f)
{
    const bool highlighted = f.index == 1;
    p.fillRect(f.rect(), highlighted ? colour::blue : colour::panel);
    // The number cell on the left.
    p.fillRect(QRect(0, 0, 21, f.size.height()), highlighted ? colour::blue.darker(130) : colour::well);
    p.setPen(colour::edge);
    p.drawLine(0, f.size.height() - 1, f.size.width() - 1, f.size.height() - 1);
}

void applicationIcon(QPainter& p, const Frame& f)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r = QRectF(f.rect()).adjusted(4, 4, -4, -4);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, colour::panelLight);
    g.setColorAt(1.0, colour::back);
    p.setPen(QPen(colour::edge, 2));
    p.setBrush(g);
    p.drawRoundedRect(r, 22, 22);
    const int knobs[] = {40, 70, 55};
    for (int i = 0; i < 3; ++i) {
        const qreal x = 34 + 30 * i;
        p.fillRect(QRectF(x - 2, 20, 4, 66), colour::well);
        faderCap(p, QRect(static_cast<int>(x) - 9, knobs[i], 18, 14), i == 1 ? QColor(0xc0, 0x35, 0x25)
                                                                               : QColor(0xb8, 0xbb, 0xbf),
                 colour::well);
    }
    text(p, QRect(0, 90, f.size.width(), 26), "ZQ640", 22, colour::blue, Qt::AlignCenter, true);
}

void arrowCursor(QPainter& p, const Frame&)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath arrow;
    arrow.moveTo(0.5, 0.5);
    arrow.lineTo(0.5, 16.0);
    arrow.lineTo(4.5, 12.5);
    arrow.lineTo(7.5, 18.5);
    arrow.lineTo(9.5, 17.5);
    arrow.lineTo(6.5, 11.5);
    arrow.lineTo(11.5, 11.5);
    arrow.closeSubpath();
    p.setPen(QPen(Qt::white, 1.0));
    p.setBrush(Qt::black);
    p.drawPath(arrow);
}

}  // namespace art
