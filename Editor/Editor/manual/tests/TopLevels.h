// The viewable top-level windows of an X display with their titles and
// places, for the manual's tests and its picture maker.
#pragma once

#include <QRect>
#include <QString>

#include <vector>

namespace manualtest {

struct TopLevel {
    QString title;
    QRect rect;  // screen coordinates
};

// In stacking order, bottom first; none when the display cannot be opened.
std::vector<TopLevel> topLevels(const QString& display);

// How many are titled `title`; the first whose title starts with `prefix`.
int countTitled(const QString& display, const QString& title);
QRect findStartingWith(const QString& display, const QString& prefix);

}  // namespace manualtest
