// The image scroll bars: their layout as pure functions, and the widgets
// scrolling through Qt's own handling with that layout.
#include "CScrollBar.h"
#include "ScrollBarController.h"
#include "ScrollBarLayout.h"
#include "TestApp.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <memory>

namespace {

// The numbers run minimum, maximum, page step, value, so 0, 10, 1, 5 is a bar halfway through ten
// steps.
ScrollBarState state(QSize size, int min, int max, int page, int value)
{
    ScrollBarState s;
    s.size = size;
    s.minimum = min;
    s.maximum = max;
    s.pageStep = page;
    s.value = value;
    return s;
}

TEST(ScrollBarLayoutTest, EmptyRangeHasNoPartsAtAll)
{
    const ScrollBarRects r = NS_ScrollBarLayout::vertical(state({13, 317}, 0, 0, 1, 0), {13, 26}, {13, 26}, 14);
    for (const QRect& part : {r.subLine, r.addLine, r.groove, r.handle, r.subPage, r.addPage})
        EXPECT_TRUE(part.isNull());
    // A page of -10 makes the total of range and page 5 - 10 = -5. That must end with no handle
    // too, not with a size worked out from a negative total.
    const ScrollBarRects negative =
        NS_ScrollBarLayout::vertical(state({13, 317}, 0, 5, -10, 0), {13, 26}, {13, 26}, 14);
    EXPECT_TRUE(negative.handle.isNull());
}

TEST(ScrollBarLayoutTest, VerticalPartsFollowTheValue)
{
    struct Case {
        int value;
        int handleTop;
    };
    // 13 x 317 with 13-row buttons: groove rows 13..303 (291), 11 rows a
    // page of 1 gives a 26-row handle.
    const Case cases[] = {{0, 13}, {5, 13 + 265 * 5 / 10}, {10, 278}};
    for (const Case& c : cases) {
        const ScrollBarRects r =
            NS_ScrollBarLayout::vertical(state({13, 317}, 0, 10, 1, c.value), {13, 26}, {13, 26}, 14);
        EXPECT_EQ(r.subLine, QRect(0, 0, 13, 13));
        EXPECT_EQ(r.addLine, QRect(0, 304, 13, 13));
        EXPECT_EQ(r.groove, QRect(QPoint(0, 13), QPoint(12, 303)));
        EXPECT_EQ(r.handle, QRect(0, c.handleTop, 13, 26));
        // The parts must touch without gap or overlap. At either end of the range one page area is
        // empty, and the QRect arithmetic still holds for it: at value 0 subPage ends at row 12,
        // just above the handle's first row, 13.
        EXPECT_EQ(r.subPage.bottom(), r.handle.top() - 1);
        EXPECT_EQ(r.addPage.top(), r.handle.bottom() + 1);
        EXPECT_EQ(r.addPage.bottom(), 303);
    }
}

TEST(ScrollBarLayoutTest, LongListGetsAHandleNoShorterThanItsCaps)
{
    // A page of 1 in a total of 501 would give 291 / 501, less than one row, so the minimum of 14
    // decides the height.
    const ScrollBarRects r = NS_ScrollBarLayout::vertical(state({13, 317}, 0, 500, 1, 250), {13, 26}, {13, 26}, 14);
    EXPECT_EQ(r.handle.height(), 14);
    EXPECT_GE(r.handle.top(), r.groove.top());
    EXPECT_LE(r.handle.bottom(), r.groove.bottom());
}

TEST(ScrollBarLayoutTest, WithoutButtonImagesTheGrooveIsTheWholeBar)
{
    // Only the first button size is missing, yet both buttons go. The groove is then all 100 rows,
    // and a page of 1 in a total of 2 takes half of it.
    const ScrollBarRects r = NS_ScrollBarLayout::vertical(state({13, 100}, 0, 1, 1, 0), {}, {13, 26}, 0);
    EXPECT_TRUE(r.subLine.isNull());
    EXPECT_TRUE(r.addLine.isNull());
    EXPECT_EQ(r.groove, QRect(0, 0, 13, 100));
    EXPECT_EQ(r.handle, QRect(0, 0, 13, 50));
    EXPECT_TRUE(r.subPage.isEmpty());
}

TEST(ScrollBarLayoutTest, HorizontalHandleHasAFixedWidth)
{
    struct Case {
        const char* bar;
        QSize size;
        QSize button;
        int handleWidth;
        int max;
        int value;
        int handleLeft;
    };
    // The handle travels the groove less its own width: 782 - 521 = 261 pixels, or 782 - 695 = 87,
    // where 51 of 102 gives 43 and a left edge of 59. With a maximum of 0 the handle stays, unlike
    // in the vertical layout.
    const Case cases[] = {
        // The strip scroll bar: 16-pixel buttons, 782-pixel groove.
        {"strips at the start", {814, 16}, {16, 32}, 521, 408, 0, 16},
        {"strips at the end", {814, 16}, {16, 32}, 521, 408, 408, 16 + 261},
        {"18 strips, one strip in", {814, 16}, {16, 32}, 695, 102, 51, 16 + 87 * 51 / 102},
        // The meter select bar has no buttons.
        {"meters at position 8", {790, 13}, {}, 528, 8, 8, 262},
        {"meters with nothing to scroll", {790, 13}, {}, 528, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        const ScrollBarRects r =
            NS_ScrollBarLayout::horizontal(state(c.size, 0, c.max, 51, c.value), c.button, c.button, c.handleWidth);
        EXPECT_EQ(r.handle, QRect(c.handleLeft, 0, c.handleWidth, c.size.height()));
        // An absent button is a default QSize, whose width is -1.
        const int button = std::max(0, c.button.width());
        EXPECT_EQ(r.groove.width(), c.size.width() - 2 * button);
        EXPECT_EQ(r.subLine.width(), button);
        EXPECT_EQ(r.subPage.right(), r.handle.left() - 1);
        EXPECT_EQ(r.addPage.left(), r.handle.right() + 1);
    }
}

TEST(ScrollBarLayoutTest, HitTestOrder)
{
    // At value 5 the handle covers rows 145 to 170, so y 20 and y 300 fall in the page areas and
    // 310 in the lower button.
    const ScrollBarRects r = NS_ScrollBarLayout::vertical(state({13, 317}, 0, 10, 1, 5), {13, 26}, {13, 26}, 14);
    EXPECT_EQ(NS_ScrollBarLayout::hitTest(r, {5, 3}), QStyle::SC_ScrollBarSubLine);
    EXPECT_EQ(NS_ScrollBarLayout::hitTest(r, {5, 310}), QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(NS_ScrollBarLayout::hitTest(r, {5, 20}), QStyle::SC_ScrollBarSubPage);
    EXPECT_EQ(NS_ScrollBarLayout::hitTest(r, {5, 300}), QStyle::SC_ScrollBarAddPage);
    EXPECT_EQ(NS_ScrollBarLayout::hitTest(r, {5, r.handle.center().y()}), QStyle::SC_ScrollBarSlider);
    EXPECT_EQ(NS_ScrollBarLayout::hitTest(r, {50, 500}), QStyle::SC_ScrollBarSlider) << "anything else";
}

QPixmap solid(int w, int h, QColor c)
{
    QPixmap p(w, h);
    p.fill(c);
    return p;
}

class ScrollBarWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zqtest::ensureApp();
        page = std::make_unique<QWidget>();
    }
    std::unique_ptr<QWidget> page;
};

TEST_F(ScrollBarWidgetTest, ImageScrollBarScrollsThroughItsButtonsAndPages)
{
    CScrollBar bar(page.get());
    bar.setGeometry(0, 0, 13, 317);
    // White caps and a blue grip let the pixel checks below tell the parts of the handle apart.
    bar.setImages(solid(13, 26, Qt::gray), solid(13, 26, Qt::gray), solid(13, 5, Qt::white), solid(13, 5, Qt::white),
                  solid(13, 4, Qt::blue), solid(13, 1, Qt::darkGray));
    bar.setRange(0, 10);
    bar.setPageStep(1);
    bar.setValue(0);
    zqtest::click(&bar, {6, 310});
    EXPECT_EQ(bar.value(), 1) << "the down button";
    zqtest::click(&bar, {6, 5});
    EXPECT_EQ(bar.value(), 0) << "the up button";
    // At value 0 the handle covers rows 13 to 38, so row 290 lies in the page area below it, still
    // above the button at 304.
    zqtest::click(&bar, {6, 290});
    EXPECT_EQ(bar.value(), 1) << "a page down";

    const QImage shot = zqtest::painted(&bar);
    // Read from the bar's own style, so the probes follow the handle to wherever value 1 puts it.
    const QRect handle = bar.barStyle()->rects().handle;
    EXPECT_EQ(shot.pixel(6, handle.top()), QColor(Qt::white).rgb()) << "the handle's top image";
    EXPECT_EQ(shot.pixel(6, handle.center().y()), QColor(Qt::blue).rgb()) << "the grip in the middle";
    EXPECT_EQ(qAlpha(shot.pixel(6, handle.bottom() + 5)), 0) << "page areas are not drawn";
}

TEST_F(ScrollBarWidgetTest, ImageScrollBarWithEmptyRangeShowsNothing)
{
    CScrollBar bar(page.get());
    bar.setGeometry(0, 0, 13, 100);
    bar.setImages(solid(13, 26, Qt::gray), solid(13, 26, Qt::gray), {}, {}, {}, solid(13, 1, Qt::darkGray));
    bar.setRange(0, 0);
    const QImage shot = zqtest::painted(&bar);
    EXPECT_TRUE(bar.barStyle()->rects().subLine.isNull());
    // Row 5 would lie in the upper button if it were drawn.
    EXPECT_EQ(qAlpha(shot.pixel(6, 5)), 0);
}

TEST_F(ScrollBarWidgetTest, HorizontalBarMovesByItsPageStep)
{
    ScrollBarController bar(page.get());
    bar.setOrientation(Qt::Horizontal);
    bar.setGeometry(0, 5, 814, 16);
    bar.setHandleImage(QPixmap(":/images/zq_640_scroll.png"));
    bar.setScrollUpImage(QPixmap(":/images/zq_btn_ch_select_l.png"));
    bar.setScrollDownImage(QPixmap(":/images/zq_btn_ch_select_r.png"));
    bar.setRange(0, 408);
    bar.setPageStep(51);
    bar.setSingleStep(51);
    zqtest::click(&bar, {805, 8});
    EXPECT_EQ(bar.value(), 51) << "the right button moves one strip";
    // At value 51 the handle ends near x 568 and the right button starts at 798, so x 790 is in
    // the page area.
    zqtest::click(&bar, {790, 8});
    EXPECT_EQ(bar.value(), 102) << "the page right of the handle";
    EXPECT_EQ(bar.barStyle()->rects().handle.width(), 521);
}

}  // namespace
