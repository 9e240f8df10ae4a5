/*
 * Answers Qt's geometry, hit-test and paint requests for scroll bars from one set of rectangles.
 * Each of the three first lets scrollBarOption decide whether the request is for a scroll bar, and
 * passes it to QCommonStyle if not. Otherwise updateRect calls the subclass's layout() and stores
 * the result in rects_, from which the answer is taken. Painting uses the two button images and
 * leaves the handle to the subclass's drawHandle().
 */
#include "ImageScrollBarStyle.h"

#include <QPainter>
#include <QStyleOptionSlider>

const QStyleOptionSlider* ImageScrollBarStyle::scrollBarOption(ComplexControl cc, const QStyleOptionComplex* opt,
                                                               const QWidget* widget) const
{
    // Without a widget, or with an option that is not a slider's, the callers get null and fall
    // back to QCommonStyle.
    if (cc != CC_ScrollBar || !widget)
        return nullptr;
    return qstyleoption_cast<const QStyleOptionSlider*>(opt);
}

ScrollBarState ImageScrollBarStyle::stateOf(const QStyleOptionSlider& opt)
{
    ScrollBarState s;
    s.size = opt.rect.size();
    s.minimum = opt.minimum;
    s.maximum = opt.maximum;
    s.pageStep = opt.pageStep;
    // The slider position follows the handle during a drag even when tracking is off and the bar's
    // value lags behind.
    s.value = opt.sliderPosition;
    return s;
}

// One style object can serve several bars, so rects_ describes only the bar asked about last and
// must be refreshed before it is read.
void ImageScrollBarStyle::updateRect(const QStyleOptionSlider& opt) const { rects_ = layout(opt); }

QRect ImageScrollBarStyle::subControlRect(ComplexControl cc, const QStyleOptionComplex* opt, SubControl sc,
                                          const QWidget* widget) const
{
    const QStyleOptionSlider* bar = scrollBarOption(cc, opt, widget);
    if (!bar)
        return QCommonStyle::subControlRect(cc, opt, sc, widget);
    updateRect(*bar);
    switch (sc) {
    case SC_ScrollBarAddLine:
        return rects_.addLine;
    case SC_ScrollBarSubLine:
        return rects_.subLine;
    case SC_ScrollBarAddPage:
        return rects_.addPage;
    case SC_ScrollBarSubPage:
        return rects_.subPage;
    case SC_ScrollBarSlider:
        return rects_.handle;
    case SC_ScrollBarGroove:
        return rects_.groove;
    default:
        return QRect();
    }
}

QStyle::SubControl ImageScrollBarStyle::hitTestComplexControl(ComplexControl cc, const QStyleOptionComplex* opt,
                                                              const QPoint& pos, const QWidget* widget) const
{
    const QStyleOptionSlider* bar = scrollBarOption(cc, opt, widget);
    if (!bar)
        return QCommonStyle::hitTestComplexControl(cc, opt, pos, widget);
    updateRect(*bar);
    return NS_ScrollBarLayout::hitTest(rects_, pos);
}

int ImageScrollBarStyle::styleHint(StyleHint hint, const QStyleOption* opt, const QWidget* widget,
                                   QStyleHintReturn* ret) const
{
    // Page stepping stops once the handle reaches the pointer.
    if (hint == SH_Slider_StopMouseOverSlider)
        return true;
    return QCommonStyle::styleHint(hint, opt, widget, ret);
}

void ImageScrollBarStyle::drawButton(QPainter* painter, const QRect& rect, const QPixmap& image, bool pressed)
{
    if (rect.isNull() || image.isNull())
        return;
    const int half = image.height() / 2;
    // The rectangle gives only the place; the image is not scaled to it. A 40 pixel high image
    // shows rows 0..19 normally and 20..39 when pressed.
    painter->drawPixmap(rect.topLeft(), image, QRect(0, pressed ? half : 0, image.width(), half));
}

void ImageScrollBarStyle::drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* painter,
                                             const QWidget* widget) const
{
    const QStyleOptionSlider* bar = scrollBarOption(cc, opt, widget);
    if (!bar) {
        QCommonStyle::drawComplexControl(cc, opt, painter, widget);
        return;
    }
    updateRect(*bar);
    // The sunken state holds for the whole bar, so activeSubControls has to tell which button is
    // the pressed one.
    const bool sunken = bar->state & State_Sunken;
    drawButton(painter, rects_.subLine, subLineImage_, sunken && (bar->activeSubControls & SC_ScrollBarSubLine));
    drawButton(painter, rects_.addLine, addLineImage_, sunken && (bar->activeSubControls & SC_ScrollBarAddLine));
    if (!rects_.handle.isNull())
        drawHandle(painter, rects_.handle);
}
