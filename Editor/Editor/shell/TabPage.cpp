#include "TabPage.h"

#include <QPainter>
#include <QPen>

#include <array>

namespace {

constexpr int kTabs = 4;
constexpr int kPoints = 8;
using Outline = std::array<int, 2 * kPoints>;
using Table = std::array<Outline, kTabs>;

// Tab i spans T = 45 + 36 i to B = T + 34 at the right edge R. Tab 0 opens
// the outline's top edge; the others step up from the tab to the top.
constexpr Outline outlineOf(int tab, int right)
{
    const int t = 45 + 36 * tab;
    const int b = t + 34;
    if (tab == 0)
        return {right, t, 2, t, 2, 543, right - 1, 543, right - 1, b, right, b, right, b, right, b};
    return {right, t, right - 1, t, right - 1, 45, 2, 45, 2, 543, right - 1, 543, right - 1, b, right, b};
}

constexpr Table tableOf(int right)
{
    return {outlineOf(0, right), outlineOf(1, right), outlineOf(2, right), outlineOf(3, right)};
}

// For 12, 14 and 16 or more strips.
constexpr Table tbl_12ch = tableOf(738);
constexpr Table tbl_14ch = tableOf(840);
constexpr Table tbl_16ch = tableOf(942);

}  // namespace

void NS_OutputUnit::getTabFrameInfo(int index, int dispSize, QSize& size, QPolygon& polygon)
{
    const Table& table = dispSize == 1 ? tbl_14ch : dispSize == 2 ? tbl_16ch : tbl_12ch;
    size = QSize(table[0][0] + 1, 544);
    polygon.clear();
    if (index < 0 || index >= kTabs)
        return;
    polygon.setPoints(kPoints, table[index].data());
}

TabPage::TabPage(QWidget* parent, const QRect& rect, const QPolygon& outline) : QWidget(parent), outline_(outline)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(rect);
}

void TabPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPen pen(QBrush(QColor(140, 0, 0)), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.drawPolyline(outline_);
}
