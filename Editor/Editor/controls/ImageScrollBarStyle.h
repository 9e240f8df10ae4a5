// Common part of the two image scroll-bar styles: the scroll-bar complex
// control of a widget is laid out by a subclass (every call first recomputes
// the rectangles) and drawn from images; everything else is QCommonStyle's.
#pragma once

#include "ScrollBarLayout.h"

#include <QCommonStyle>
#include <QPixmap>

class QStyleOptionSlider;

class ImageScrollBarStyle : public QCommonStyle {
    Q_OBJECT
public:
    QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* opt, SubControl sc,
                         const QWidget* widget) const override;
    SubControl hitTestComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, const QPoint& pos,
                                     const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* opt, const QWidget* widget,
                  QStyleHintReturn* ret) const override;
    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* painter,
                            const QWidget* widget) const override;

    const ScrollBarRects& rects() const { return rects_; }

protected:
    static ScrollBarState stateOf(const QStyleOptionSlider& opt);
    // Draws the upper (normal) or lower (pressed) half of a button image.
    static void drawButton(QPainter* painter, const QRect& rect, const QPixmap& image, bool pressed);

    virtual ScrollBarRects layout(const QStyleOptionSlider& opt) const = 0;
    virtual void drawHandle(QPainter* painter, const QRect& handle) const = 0;

    QPixmap subLineImage_;
    QPixmap addLineImage_;

private:
    const QStyleOptionSlider* scrollBarOption(ComplexControl cc, const QStyleOptionComplex* opt,
                                              const QWidget* widget) const;
    void updateRect(const QStyleOptionSlider& opt) const;

    mutable ScrollBarRects rects_;
};
