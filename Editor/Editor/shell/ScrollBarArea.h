// The strip scroll bar under the mixer area, with the channel-select
// buttons at its ends; it scrolls the mixer area by whole strips (51
// pixels) and disappears when every strip fits.
#pragma once

#include "BaseArea.h"

#include <QImage>

class ScrollBarController;

namespace NS_ScrollBarArea {
// A horizontal image scroll bar of the pages at `rect`: click focus, no
// context menu, range 0..maximum from position 0, controls not inverted.
ScrollBarController* makeBar(QWidget* parent, const QRect& rect, const QString& handle, int maximum, int pageStep,
                             int singleStep);
}  // namespace NS_ScrollBarArea

class ScrollBarArea : public BaseArea {
    Q_OBJECT
public:
    ScrollBarArea(QWidget* parent, SetupData* doc);

    ScrollBarController* scrollBar() const { return scrollBar_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void slotDigitalLayoutChanged();

private:
    ScrollBarController* scrollBar_;
    QImage background_;
};
