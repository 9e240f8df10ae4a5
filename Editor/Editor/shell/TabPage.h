// The dark red outline drawn around the strip area and the held output tab
// while a tab is held in the mixer view. It deletes itself when closed and
// lets the mouse through.
#pragma once

#include <QPolygon>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace NS_OutputUnit {

// The outline's size ((R + 1) x 544, R = 738, 840 or 942 for display sizes
// 0, 1 and 2; any other size counts as 0) and its eight points for tab
// `index` (0..3). Another index gives an empty polygon.
void getTabFrameInfo(int index, int dispSize, QSize& size, QPolygon& polygon);

}  // namespace NS_OutputUnit

class TabPage : public QWidget {
    Q_OBJECT
public:
    TabPage(QWidget* parent, const QRect& rect, const QPolygon& outline);

    const QPolygon& outline() const { return outline_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPolygon outline_;
};
