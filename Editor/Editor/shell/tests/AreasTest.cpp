// The page areas: what each layout kind gives the scroll bars, the meter
// bridge and the name bar; the viewport that never scrolls by itself; the
// DAW/master column's backgrounds; and dragging the main window by a free
// spot.
#include "BaseArea.h"
#include "DawMasterArea.h"
#include "MainWindow.h"
#include "MeterArea.h"
#include "MeterController.h"
#include "MixerArea.h"
#include "PageFixture.h"
#include "ScrollArea.h"
#include "ScrollBarArea.h"
#include "ScrollBarController.h"

#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

namespace {

// A layout kind from the rate index and the digital modes (bit 1 port A,
// bit 0 port B: 1 = S/PDIF).
struct Layout {
    int fs;
    int mode;
    // Equals the mode for rate index 0 or 1 and the mode plus 4 for index 2 or 3: k14 has index 3
    // and mode 1, so kind 5.
    unsigned int kind;
    // The counts fit 8 analog inputs plus 8 strips a port at rate index 0 or 1, 4 at index 2 or 3,
    // and 2 for a port on S/PDIF: k18 is 8 + 8 + 2, k14 is 8 + 4 + 2.
    int strips;
};
const Layout k24{0, 0, 0, 24};
const Layout k18{0, 1, 1, 18};
const Layout k18b{1, 2, 2, 18};
const Layout k12{0, 3, 3, 12};
const Layout k16{2, 0, 4, 16};
const Layout k14{3, 1, 5, 14};
const Layout k12hi{2, 3, 7, 12};

class AreasTest : public zqtest::PageTest {
protected:
    // A failed ASSERT here leaves only this helper, so the calling test goes on with its own
    // checks.
    void layout(const Layout& l)
    {
        // The qualification is needed: this overload hides the base's two-argument one.
        DocumentTest::layout(l.fs, l.mode);
        ASSERT_EQ(doc->layoutKind(), l.kind);
        ASSERT_EQ(doc->channelStripNums(), l.strips);
    }
};

TEST_F(AreasTest, StripScrollBarRangesAndResetsPerLayout)
{
    ScrollBarArea area(page.get(), doc.get());
    ScrollBarController* bar = area.scrollBar();
    EXPECT_EQ(area.geometry(), QRect(0, 0, 814, 24));
    EXPECT_EQ(bar->geometry(), QRect(0, 5, 814, 16));
    // In pixels, at 51 a strip: 24 * 51 = 1224, less the 816 of 16 visible strips, leaves 408.
    // With 18 strips it is 918 - 816 = 102.
    EXPECT_EQ(bar->maximum(), 408);
    EXPECT_EQ(bar->pageStep(), 51);
    EXPECT_EQ(bar->singleStep(), 51);

    struct Step {
        Layout layout;
        int before;
        int maximum;
        int after;
        bool hidden;
    };
    // The rows share one bar, so their order matters: each `before` is set in the range the
    // previous row left. A hidden bar keeps its last maximum, hence 408 for k12 and k16 after k24.
    // The reset threshold goes with the new layout: 8 stays on the way to k24, while 51 and 102 go
    // back to 0.
    const Step steps[] = {
        {k18, 51, 102, 0, false},   // one strip in: reset by the 3-or-more rule
        {k18b, 2, 102, 2, false},   // below 3 stays
        {k24, 102, 408, 0, false},  // 9 or more
        {k18, 2, 102, 2, false},
        {k24, 8, 408, 8, false},
        {k12, 8, 408, 0, true},     // every strip fits: the bar goes
        {k16, 0, 408, 0, true},
        {k18, 0, 102, 0, false},    // and comes back
    };
    for (const Step& s : steps) {
        SCOPED_TRACE("kind " + std::to_string(s.layout.kind) + " from " + std::to_string(s.before));
        // Set while the old layout still stands, so that the change finds the bar scrolled.
        bar->setValue(s.before);
        layout(s.layout);
        EXPECT_EQ(bar->maximum(), s.maximum);
        EXPECT_EQ(bar->value(), s.after);
        EXPECT_EQ(bar->isHidden(), s.hidden);
    }
}

TEST_F(AreasTest, MeterBridgeShowsAMeterForEachStripOfTheLayout)
{
    MeterArea area(page.get(), doc.get());
    ScrollBarController* bar = area.selectBar();
    // This bar counts strips, not pixels: 24 less the 16 in view.
    EXPECT_EQ(bar->maximum(), 8);
    // A QRect from two points includes both corners, so the bar is 802 - 13 + 1 = 790 wide.
    EXPECT_EQ(bar->geometry(), QRect(QPoint(13, 142), QPoint(802, 154)));
    for (int p = 0; p < MeterArea::kMeters; ++p)
        EXPECT_FALSE(area.meter(p)->isHidden());
    EXPECT_EQ(area.meter(20)->meterIndex(), 20);
    EXPECT_EQ(mem.meterObserverCount(), 24);

    // Within the old maximum of 8 but past the coming one of 2; the value falls to 0 and is not
    // clamped to 2.
    bar->setValue(5);
    layout(k18b);
    EXPECT_EQ(bar->maximum(), 2);
    EXPECT_EQ(bar->value(), 0) << "past the new end: back to the first strip";
    EXPECT_EQ(bar->geometry(), QRect(QPoint(13, 142), QPoint(604, 154)));
    // From here a meter's place and its index differ: place 8 follows the 8 analog strips, yet
    // reads index 24.
    EXPECT_EQ(area.meter(8)->meterIndex(), 24) << "S/PDIF A1 after the analog inputs";
    EXPECT_FALSE(area.meter(17)->isHidden());
    EXPECT_TRUE(area.meter(18)->isHidden());
    EXPECT_EQ(area.background(), QImage(":/images/zq_back_640_meter_l_3.png"));

    layout(k12);
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_FALSE(bar->isHidden()) << "the select bar stays, with nowhere to go";
    EXPECT_FALSE(area.meter(11)->isHidden());
    EXPECT_TRUE(area.meter(12)->isHidden());
    EXPECT_TRUE(area.meter(23)->isHidden());
    layout(k12hi);
    EXPECT_EQ(area.background(), QImage(":/images/zq_back_640_meter_s_1.png"));
}

TEST_F(AreasTest, MixerAreaNameBarAndWidthFollowTheLayout)
{
    MixerArea area(page.get(), doc.get());
    EXPECT_EQ(area.width(), 24 * 51);
    EXPECT_EQ(area.nameBar(), QImage(":/images/zq_ch_name_bar_1.png"));
    const struct {
        Layout layout;
        const char* bar;
    } cases[] = {{k14, ":/images/zq_ch_name_bar_6.png"},
                 {k12, ":/images/zq_ch_name_bar_4.png"},
                 {k12hi, ":/images/zq_ch_name_bar_4.png"},
                 {k16, ":/images/zq_ch_name_bar_5.png"}};
    for (const auto& c : cases) {
        layout(c.layout);
        EXPECT_EQ(area.nameBar(), QImage(c.bar)) << "kind " << c.layout.kind;
        EXPECT_EQ(area.width(), c.layout.strips * 51);
    }
    // Painted after the loop, so the bar compared is that of k16, the last case.
    const QImage shown = zqtest::painted(&area);
    EXPECT_EQ(shown.pixel(1 + 10, 2 + 7), area.nameBar().pixel(10, 7)) << "the bar is drawn at (1, 2)";
}

TEST_F(AreasTest, TheViewportNeverScrollsByWheelOrKeys)
{
    ScrollArea view(page.get());
    auto* content = new QWidget;
    content->setFixedSize(1224, 514);
    view.setWidget(content);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(816, 514);
    page->show();
    // Set after the show, when the view has its size and the bar its range, since a scroll bar
    // clamps its value. 102 lies inside the range, so a scroll either way would be seen.
    view.horizontalScrollBar()->setValue(102);

    // An angle delta of 120 is one notch of a common wheel. Sent to the content, the event passes
    // up through its parents to the view if the content ignores it.
    QWheelEvent wheel(QPointF(50, 50), content->mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(content, &wheel);
    // The horizontal delta goes straight to the viewport, the other way in.
    QWheelEvent sideways(QPointF(50, 50), content->mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(-120, 0),
                         Qt::NoButton, Qt::AltModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &sideways);
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home})
        QTest::keyClick(&view, key);
    EXPECT_EQ(view.horizontalScrollBar()->value(), 102);
}

TEST_F(AreasTest, DawMasterColumnShowsTheBackgroundOfItsView)
{
    DawMasterArea area(page.get(), doc.get());
    area.resize(175, 538);
    const QImage mixer(":/images/zq_back_640_daw_master.png");
    const QImage meter(":/images/zq_back_640_daw_master_meter.png");
    // Between the DAW strip and the master unit, where only the background
    // is drawn; the meter view's is shorter.
    const QPoint high(53, 300);
    const QPoint low(53, 530);
    // Guards the last check: the mixer's picture must have something at the low point, or a
    // transparent pixel there would not tell the two backgrounds apart. The offset of 4 is the
    // background's left margin in the area, so area (53, 530) is picture (49, 530).
    ASSERT_GT(qAlpha(mixer.pixel(low - QPoint(4, 0))), 0);
    for (int view : {0, 2, 3}) {
        doc->setViewType(view);
        const QImage shown = zqtest::painted(&area);
        EXPECT_EQ(shown.pixel(high), mixer.pixel(high - QPoint(4, 0))) << "view " << view;
        EXPECT_EQ(shown.pixel(low), mixer.pixel(low - QPoint(4, 0))) << "view " << view;
    }
    // The same area is painted again, so it has to follow the document's view and not keep its
    // first background.
    doc->setViewType(1);
    const QImage shown = zqtest::painted(&area);
    EXPECT_EQ(shown.pixel(high), meter.pixel(high - QPoint(4, 0)));
    // The meter's picture ends above this point, so nothing is painted there.
    EXPECT_EQ(qAlpha(shown.pixel(low)), 0);
}

TEST_F(AreasTest, AFreeSpotDragsTheMainWindowWithTheLeftButtonOnly)
{
    MainWindow window;
    window.move(100, 80);
    // Declared after the window, so it is destroyed before it.
    BaseArea area(&window, doc.get());
    area.setGeometry(10, 40, 100, 20);
    window.show();
    // Read back after the show, so the checks hold wherever the window really stands.
    const QPoint start = window.pos();

    zqtest::mousePress(&area, QPoint(5, 5), Qt::RightButton);
    zqtest::mouseMove(&area, QPoint(60, 15), Qt::RightButton);
    zqtest::mouseRelease(&area, QPoint(60, 15), Qt::RightButton);
    EXPECT_EQ(window.pos(), start) << "a right drag moves nothing";

    zqtest::mousePress(&area, QPoint(5, 5));
    EXPECT_TRUE(area.isDragging());
    zqtest::mouseMove(&area, QPoint(35, 25));
    // The window moves by the pointer's way from the press: (35, 25) - (5, 5).
    EXPECT_EQ(window.pos(), start + QPoint(30, 20));
    zqtest::mouseRelease(&area, QPoint(35, 25));
    EXPECT_FALSE(area.isDragging());
    // Far from the press point, so a drag still running would move the window.
    zqtest::mouseMove(&area, QPoint(80, 5));
    EXPECT_EQ(window.pos(), start + QPoint(30, 20)) << "released: moves do nothing";
}

}  // namespace
