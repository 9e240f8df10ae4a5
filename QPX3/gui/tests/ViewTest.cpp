// Views and containers: order, capture, wheel, layout, attributes, drawing.
#include "GuiTestSupport.h"

#include "gui/cviewcontainer.h"

#include <gtest/gtest.h>

using namespace QPXGUI;
using namespace guitest;

namespace {

// A view that records its events and answers with a chosen result.
class Probe : public CView {
public:
    // The log is borrowed and shared by the probes of a test, so the order of its entries shows
    // the order of calls across views. The value in down becomes the answer to a mouse press,
    // which decides whether the view captures the mouse.
    Probe(const CRect& r, std::vector<std::string>* log, const char* name, CMouseEventResult down = 1)
        : CView(r), log(log), name(name), downResult(down)
    {
    }
    CMouseEventResult onMouseDown(CPoint& where, const long&) override
    {
        add("down", where);
        return downResult;
    }
    CMouseEventResult onMouseUp(CPoint& where, const long&) override
    {
        add("up", where);
        return 1;
    }
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override
    {
        // A move with no button held is logged as "moved0", which keeps hovering apart from
        // dragging.
        add(buttons ? "moved" : "moved0", where);
        return 1;
    }
    CMouseEventResult onMouseEntered(CPoint& where, const long&) override
    {
        add("entered", where);
        return 1;
    }
    CMouseEventResult onMouseExited(CPoint& where, const long&) override
    {
        add("exited", where);
        return 1;
    }
    bool onWheel(const CPoint&, const float& distance, const long&) override
    {
        // The distance is cut to an integer, so use whole steps in tests: 2.f logs as 2, but 0.5f
        // would log as 0.
        log->push_back(name + " wheel " + std::to_string(int(distance)));
        return true;
    }
    void draw(CDrawContext* context) override
    {
        log->push_back(name + " draw");
        CView::draw(context);
    }
    void add(const char* what, const CPoint& p)
    {
        log->push_back(name + " " + what + " " + std::to_string(p.h) + "," + std::to_string(p.v));
    }
    std::vector<std::string>* log;
    std::string name;
    CMouseEventResult downResult;
};

class ViewTest : public ::testing::Test {
protected:
    // Declared before the window fixture so that it is destroyed after it; probes still held by
    // the frame keep a pointer to this vector.
    std::vector<std::string> log;
    WindowFixture w;
};

} // namespace

TEST_F(ViewTest, OverlapGoesToTheLastAddedWhichIsDrawnLast)
{
    auto* a = new Probe(CRect(0, 0, 50, 50), &log, "a");
    auto* b = new Probe(CRect(25, 25, 75, 75), &log, "b");
    w.frame->addView(a);
    w.frame->addView(b);
    // Lies in the 25 to 50 overlap of both views. The log holds no press for a, because b, added
    // last, is asked first and answers 1.
    CPoint p(30, 30);
    EXPECT_EQ(1, w.frame->onMouseDown(p, kMouseLeft));
    w.frame->draw(nullptr);
    EXPECT_EQ((std::vector<std::string>{"b down 30,30", "a draw", "b draw"}), log);
}

TEST_F(ViewTest, InsertBeforeAndNotAChild)
{
    auto* a = new Probe(CRect(0, 0, 10, 10), &log, "a");
    auto* b = new Probe(CRect(0, 0, 10, 10), &log, "b");
    auto* c = new Probe(CRect(0, 0, 10, 10), &log, "c");
    // Stays outside the frame throughout, so the test still owns it and has to forget it at the
    // end.
    auto* stranger = new Probe(CRect(0, 0, 10, 10), &log, "s");
    w.frame->addView(a);
    w.frame->addView(b);
    w.frame->addView(c, a);         // first in drawing order
    auto* d = new Probe(CRect(0, 0, 10, 10), &log, "d");
    // The order grows from a, b to c, a, b and then to c, a, d, b: an unknown reference view puts
    // the new one before the last child, not at the end.
    w.frame->addView(d, stranger);  // just before the last child
    EXPECT_EQ(c, w.frame->getView(0));
    EXPECT_EQ(a, w.frame->getView(1));
    EXPECT_EQ(d, w.frame->getView(2));
    EXPECT_EQ(b, w.frame->getView(3));
    EXPECT_FALSE(w.frame->addView(a));  // attached already
    stranger->forget();
}

TEST_F(ViewTest, CaptureFollowsTheMouseDownResult)
{
    auto* taker = new Probe(CRect(0, 0, 50, 50), &log, "taker", 1);
    auto* refuser = new Probe(CRect(100, 0, 150, 50), &log, "refuser", 2);
    // Its origin at 10,10 is taken off each point before a child sees it, so the press at 20,20 is
    // logged as 10,10 and the far point 180,85 as 170,75.
    auto* container = new CViewContainer(CRect(10, 10, 190, 90), w.frame);
    container->addView(taker);
    container->addView(refuser);
    w.frame->addView(container);
    CPoint p(20, 20);
    EXPECT_EQ(1, w.frame->onMouseDown(p, kMouseLeft));
    CPoint far(180, 85);  // outside the view: still captured
    EXPECT_EQ(1, w.frame->onMouseMoved(far, kMouseLeft));
    EXPECT_EQ(1, w.frame->onMouseUp(far, kMouseLeft));
    CPoint r(120, 20);
    EXPECT_EQ(2, w.frame->onMouseDown(r, kMouseLeft));
    CPoint up(121, 20);
    // The refuser answered 2 to the press, so it gets no release even though this point is inside
    // it; the expected log ends with its press.
    w.frame->onMouseUp(up, kMouseLeft);
    EXPECT_EQ((std::vector<std::string>{"taker down 10,10", "taker moved 170,75", "taker up 170,75",
                                        "refuser down 110,10"}),
              log);
}

TEST_F(ViewTest, ModifierClickOnAControlIsTakenByItsListener)
{
    struct Ctl : CControl {
        Ctl(const CRect& r, CControlListener* l, std::vector<std::string>* log) : CControl(r, l), log(log) {}
        void draw(CDrawContext*) override {}
        CView* newCopy() const override { return nullptr; }
        CMouseEventResult onMouseDown(CPoint&, const long&) override
        {
            log->push_back("control down");
            return 1;
        }
        std::vector<std::string>* log;
    };
    RecordingListener listener(log);
    // The listener now claims clicks offered to it as modifier clicks. The right press is then
    // answered with 1 without reaching the control's onMouseDown, while the plain left press does
    // reach it.
    listener.takeModifierClicks = 1;
    auto* control = new Ctl(CRect(0, 0, 20, 20), &listener, &log);
    w.frame->addView(control);
    CPoint p(5, 5);
    EXPECT_EQ(1, w.frame->onMouseDown(p, kMouseRight));
    w.frame->onMouseUp(p, 0);
    EXPECT_EQ(1, w.frame->onMouseDown(p, kMouseLeft));
    EXPECT_EQ((std::vector<std::string>{"modifier 8", "control down"}), log);
}

TEST_F(ViewTest, HorizontalWheelIsNegatedWithoutShift)
{
    auto* v = new Probe(CRect(0, 0, 50, 50), &log, "v");
    w.frame->addView(v);
    // The sign is turned just for the horizontal axis with no shift held: 2 arrives as -2 here,
    // and as 2 in the two calls below.
    w.frame->onWheel(CPoint(5, 5), kMouseWheelHorizontal, 2.f, 0);
    w.frame->onWheel(CPoint(5, 5), kMouseWheelHorizontal, 2.f, kModShift);
    w.frame->onWheel(CPoint(5, 5), kMouseWheelVertical, 2.f, 0);
    EXPECT_EQ((std::vector<std::string>{"v wheel -2", "v wheel 2", "v wheel 2"}), log);
}

TEST_F(ViewTest, ColumnLayoutSplitsTheGrowthEqually)
{
    auto* container = new CViewContainer(CRect(0, 0, 90, 30), w.frame);
    container->setAutosizeFlags(kColumnLayout);
    CView* kids[3];
    for (int i = 0; i < 3; ++i) {
        kids[i] = new CView(CRect(30 * i, 0, 30 * i + 30, 30));
        container->addView(kids[i]);
    }
    // The width grows by 31, and 31 / 3 gives 10 for each column in whole pixels. Each column goes
    // from 30 to 40 wide and starts where the one before it ends, so the last stops at 120 and one
    // pixel stays uncovered.
    container->setViewSize(CRect(0, 0, 121, 30));
    EXPECT_EQ(CRect(0, 0, 40, 30), kids[0]->getViewSize());
    EXPECT_EQ(CRect(40, 0, 80, 30), kids[1]->getViewSize());
    EXPECT_EQ(CRect(80, 0, 120, 30), kids[2]->getViewSize());
    // The mouse area has to move along with the view size, or clicks would still land on the old
    // column.
    EXPECT_EQ(CRect(80, 0, 120, 30), kids[2]->getMouseableArea());
    container->forget();  // never added: its own children go with it
}

TEST_F(ViewTest, AutosizeFlagsFollowTheContainer)
{
    auto* container = new CViewContainer(CRect(0, 0, 100, 100), w.frame);
    auto* grows = new CView(CRect(10, 10, 20, 20));
    // Both near edges are pinned, so the far edges alone take the growth of 10 across and 5 down:
    // right goes from 20 to 30 and bottom from 20 to 25.
    grows->setAutosizeFlags(kSizeWidth | kDontSizeLeft | kSizeHeight | kDontSizeTop);
    auto* moves = new CView(CRect(10, 10, 20, 20));
    // Without kDontSizeLeft the left edge follows too, so the view shifts by 10 and keeps its
    // width. With no height flag its vertical position stays put.
    moves->setAutosizeFlags(kSizeWidth);
    container->addView(grows);
    container->addView(moves);
    container->setViewSize(CRect(0, 0, 110, 105));
    EXPECT_EQ(CRect(10, 10, 30, 25), grows->getViewSize());
    EXPECT_EQ(CRect(20, 10, 30, 20), moves->getViewSize());
    container->forget();
}

TEST_F(ViewTest, HitTestIsClosedWhilePointInsideIsNot)
{
    CView v(CRect(0, 0, 10, 10));
    // The hit test counts the right and bottom edges as inside, whereas the rectangle's own
    // pointInside leaves them out.
    EXPECT_TRUE(v.hitTest(CPoint(10, 10)));
    EXPECT_FALSE(v.getViewSize().pointInside(CPoint(10, 10)));
}

TEST_F(ViewTest, RemoveWithForgetReleasesBothReferences)
{
    auto* v = new CView(CRect(0, 0, 10, 10));
    w.frame->addView(v);
    v->remember();  // someone else still holds it
    // One reference from new, one taken by addView and one from remember. Removing with true gives
    // back the first two, so the view survives for the checks below.
    EXPECT_EQ(3, v->getNbReference());
    EXPECT_TRUE(w.frame->removeView(v, true));
    EXPECT_EQ(1, v->getNbReference());
    EXPECT_FALSE(v->isAttached());
    EXPECT_FALSE(w.frame->removeView(v, true));
    v->forget();
}

TEST_F(ViewTest, AttributesKeepTheLargerSize)
{
    CView v(CRect(0, 0, 1, 1));
    const char big[8] = "1234567";
    EXPECT_TRUE(v.setAttribute(0x74657374u, 8, big));
    // Stores two bytes, "x" and its terminator, over the eight already there. The value is
    // replaced but the recorded size stays 8.
    EXPECT_TRUE(v.setAttribute(0x74657374u, 2, "x"));
    int64_t size = 0;
    EXPECT_TRUE(v.getAttributeSize(0x74657374u, size));
    EXPECT_EQ(8, size);
    char small[4];
    // Refused because the buffer is smaller than the recorded 8 bytes, even though the latest
    // value would fit in it.
    EXPECT_FALSE(v.getAttribute(0x74657374u, sizeof(small), small, size));
    char out[8];
    EXPECT_TRUE(v.getAttribute(0x74657374u, sizeof(out), out, size));
    EXPECT_EQ('x', out[0]);
    EXPECT_TRUE(v.removeAttribute(0x74657374u));
    EXPECT_FALSE(v.removeAttribute(0x74657374u));
    // Copies own their attributes and count the background.
    CBitmap* bg = stripBitmap(1, 1, {kRedCColor});
    v.setBackground(bg);
    v.setAttribute(0x636f7079u, 1, "c");
    {
        CView copy(v);
        // The test, v and the copy hold one reference each; leaving the block destroys the copy
        // and brings the count back to 2.
        EXPECT_EQ(3, bg->getNbReference());
        EXPECT_TRUE(copy.getAttribute(0x636f7079u, 1, out, size));
    }
    EXPECT_EQ(2, bg->getNbReference());
    bg->forget();
}

TEST_F(ViewTest, TransparentContainerDrawsNoOpaqueBackground)
{
    auto* container = new CViewContainer(CRect(0, 0, 50, 50), w.frame);
    container->setBackgroundColor(kRedCColor);
    w.frame->addView(container);
    EXPECT_EQ(argb(kRedCColor), w.paint(10, 10));
    container->setTransparency(true);
    // Blue behind the container makes the result readable: red would mean it still painted its
    // opaque background, blue that it let the frame show through.
    w.frame->setBackgroundColor(kBlueCColor);
    EXPECT_EQ(argb(kBlueCColor), w.paint(10, 10));
    // At alpha 128 the transparent container does paint, mixing with the blue below, so the pixel
    // matches neither pure colour.
    container->setBackgroundColor(MakeCColor(255, 0, 0, 128));
    const uint32_t blended = w.paint(10, 10);
    EXPECT_NE(argb(kBlueCColor), blended);
    EXPECT_NE(argb(kRedCColor), blended);
}

TEST_F(ViewTest, IdleTurnsDirtyViewsIntoInvalidRectangles)
{
    auto* v = new CView(CRect(5, 6, 15, 16));
    w.frame->addView(v);
    w.frame->idle();  // the new frame itself is dirty at first
    // Throws away the rectangles from that first pass, so that what is taken later comes from v
    // alone.
    w.native()->takeDirtyRects();
    v->setDirty(true);
    w.frame->idle();
    const std::vector<NSRect> rects = w.native()->takeDirtyRects();
    // An assertion that ends the test here, since the lines below index the first rectangle. It
    // has to match the view: origin 5,6 and width 15 - 5 = 10.
    ASSERT_EQ(1u, rects.size());
    EXPECT_EQ(5, rects[0].origin.x);
    EXPECT_EQ(6, rects[0].origin.y);
    EXPECT_EQ(10, rects[0].size.width);
}
