// A vertical scroll bar drawn entirely from six images: up and down buttons
// (two frames each, normal above pressed) and the handle's top, bottom,
// grip and body. The groove and page areas are not drawn.
#pragma once

#include "ImageScrollBarStyle.h"

#include <QPixmap>
#include <QScrollBar>

class CScrollBarStyle : public ImageScrollBarStyle {
    Q_OBJECT
public:
    void setImages(const QPixmap& up, const QPixmap& down, const QPixmap& handleTop, const QPixmap& handleBottom,
                   const QPixmap& handleGrip, const QPixmap& handleBody);

protected:
    ScrollBarRects layout(const QStyleOptionSlider& opt) const override;
    // Top image, body stretched above the centred grip, grip, body below,
    // bottom image.
    void drawHandle(QPainter* painter, const QRect& handle) const override;

private:
    QPixmap top_;
    QPixmap bottom_;
    QPixmap grip_;
    QPixmap body_;
};

class CScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit CScrollBar(QWidget* parent);

    // The owner fills the images before the bar is shown.
    void setImages(const QPixmap& up, const QPixmap& down, const QPixmap& handleTop, const QPixmap& handleBottom,
                   const QPixmap& handleGrip, const QPixmap& handleBody);
    // The images in the order of setImages.
    void loadImages(const QString& up, const QString& down, const QString& handleTop, const QString& handleBottom,
                    const QString& handleGrip, const QString& handleBody);
    CScrollBarStyle* barStyle() const { return style_; }

protected:
    bool event(QEvent* event) override;

private:
    QPixmap images_[6];
    CScrollBarStyle* style_;
};
