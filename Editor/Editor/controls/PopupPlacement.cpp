#include "PopupPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace NS_PopupPlacement {

namespace {

// One axis: lo..hi of the window against alo..ahi of the area; the far
// edge takes precedence in the first pass.
int shiftAxis(int lo, int hi, int alo, int ahi)
{
    int d = 0;
    if (hi > ahi)
        d = ahi - hi;
    else if (lo < alo)
        d = alo - lo;
    if (lo + d < alo)
        d = alo - lo;
    else if (lo + d > ahi)
        d = ahi - hi;
    return d;
}

}  // namespace

QPoint shiftIntoArea(const QRect& r, const QRect& available)
{
    if (available.contains(r, true))
        return QPoint(0, 0);
    return QPoint(shiftAxis(r.left(), r.right(), available.left(), available.right()),
                  shiftAxis(r.top(), r.bottom(), available.top(), available.bottom()));
}

void keepOnScreen(QWidget* w)
{
    if (!w)
        return;
    const QRect r = w->frameGeometry();
    QScreen* screen = QGuiApplication::screenAt(r.topLeft());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QPoint d = shiftIntoArea(r, screen->availableGeometry());
    if (!d.isNull())
        w->move(w->pos() + d);
}

}  // namespace NS_PopupPlacement
