// A parameter-bound selector that is all text field and no button: a press
// anywhere opens its popup list, whose rows are always left-aligned. Shows
// nothing while no entry is selected.
#pragma once

#include "SelectorController.h"

class PopupMenuBoxController2 : public SelectorController {
    Q_OBJECT
public:
    // The last flag is kept and has no effect.
    PopupMenuBoxController2(QWidget* parent, const QRect& rect, int itemHeight, int itemSpacing, bool flag);

    // textRect from (left, top) to (W - 1 + right, H - 1 + bottom).
    void setTextMargin(int left, int top, int right, int bottom);
    // Whether a list of a single entry opens a popup (it does by default).
    void singleItemMenuIsOpened(bool open);

protected:
    void draw(QPainter* painter) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool popupAllowed() const override;
    int popupAlignment() const override { return Qt::AlignLeft | Qt::AlignVCenter; }

private:
    bool flag_;
    bool singleItemMenu_ = true;
};
