// A horizontal scroll bar drawn from three images: the handle (fixed width)
// and the left and right buttons (two frames each, normal above pressed).
#pragma once

#include "ImageScrollBarStyle.h"

#include <QPixmap>
#include <QScrollBar>

class ScrollBarControllerStyle : public ImageScrollBarStyle {
    Q_OBJECT
public:
    void setHandleImage(const QPixmap& image) { handle_ = image; }
    void setScrollUpImage(const QPixmap& image) { subLineImage_ = image; }
    void setScrollDownImage(const QPixmap& image) { addLineImage_ = image; }

protected:
    ScrollBarRects layout(const QStyleOptionSlider& opt) const override;
    void drawHandle(QPainter* painter, const QRect& handle) const override;

private:
    QPixmap handle_;
};

class ScrollBarController : public QScrollBar {
    Q_OBJECT
public:
    // The owner sets the orientation (horizontal) and the images.
    explicit ScrollBarController(QWidget* parent);

    void setHandleImage(const QPixmap& image);
    void setScrollUpImage(const QPixmap& image);    // left button
    void setScrollDownImage(const QPixmap& image);  // right button
    ScrollBarControllerStyle* barStyle() const { return style_; }

protected:
    bool event(QEvent* event) override;

private:
    QPixmap handle_;
    QPixmap scrollUp_;
    QPixmap scrollDown_;
    ScrollBarControllerStyle* style_;
};
