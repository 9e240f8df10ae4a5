/*
 * Checks the base rules of panes and views without an editor: visibility, hit-testing, mouse
 * calls, resizing and redrawing. Probes stand in for real panes and write each handler call to a
 * log, which a canvas can share, so one comparison covers the calls, their coordinates and their
 * order. Much depends on which coordinates apply: mouse points go in as editor coordinates, while
 * handlers and Draw work in those of the superview.
 */
#include "framework/gui/YPane.h"

#include "FakeEventImp.h"
#include "RecordingCanvasImp.h"
#include "framework/gui/YCanvas.h"
#include "framework/gui/YEvent.h"

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

// Records its handler calls with the points it got.
struct Probe : YPane {
    // The log belongs to the test and has to outlive the probe. Several probes may write to the
    // same one.
    Probe(const YRect& r, const char* n, Log* l) : YPane(nullptr), name(n), log(l) { SetSize(r); }
    bool MouseDown(YEvent*, const YPoint& p, long buttons, long, unsigned long) override
    {
        // The button bits are part of the line because a double click shows up only there.
        log->push_back(name + " down " + RecordingCanvasImp::P(p) + " b" + std::to_string(buttons));
        return true;
    }
    bool MouseUp(YEvent*, const YPoint& p, long, long, unsigned long) override
    {
        log->push_back(name + " up " + RecordingCanvasImp::P(p));
        return false;
    }
    bool MouseDragged(YEvent*, const YPoint&, long, long, unsigned long) override
    {
        log->push_back(name + " drag");
        return true;
    }
    void Draw(YCanvas* c, unsigned long) override
    {
        log->push_back(name + " draw");
        // Fills one pixel at the superview's origin, not at the pane's own corner, so the logged
        // position tells which origin was in force during the draw.
        c->FillRect(YRect{0, 0, 1, 1});
    }
    std::string name;
    Log* log;
};

TEST(Pane, InheritsShownStateAndTagOperations)
{
    Log log;
    YView view(nullptr, YRect{0, 0, 100, 100});
    Probe p(YRect{0, 0, 10, 10}, "p", &log);
    p.SetTag(4);
    view.AddSubPane(&p);
    // Only the view is hidden; the pane's own state is untouched, so it is visible again with the
    // view.
    view.Hide();
    EXPECT_FALSE(p.IsShow());
    view.Show();
    EXPECT_TRUE(p.IsShow());
    p.HideByTag(5);
    EXPECT_TRUE(p.IsShow());
    // -1 addresses any tag, here 4, whereas 5 above did not match.
    p.HideByTag(-1);
    EXPECT_FALSE(p.IsShow());
    p.ShowByTag(4);
    EXPECT_TRUE(p.IsShow());
}

TEST(Pane, MouseRectangleIsLocalToThePane)
{
    Log log;
    Probe p(YRect{100, 50, 140, 80}, "p", &log);
    p.SetMouseEnableRect(YRect{2, 2, 10, 10});
    FakeEventImp imp;
    YEvent e(&imp);
    struct Case {
        YPoint at;
        bool hit;
    };
    // The pane's corner (100, 50) plus the rectangle 2..10 gives x 102 to 110 and y 52 to 60. Left
    // and top edges belong to it, right and bottom do not: 109 hits, 110 misses.
    const Case kCases[] = {{{102, 52}, true}, {{109, 59}, true}, {{110, 52}, false}, {{101, 52}, false},
                           {{102, 60}, false}};
    for (const Case& k : kCases)
        EXPECT_EQ(p.DoHitTest(&e, k.at, 1, 0, 0) != nullptr, k.hit) << RecordingCanvasImp::P(k.at);
}

TEST(Pane, DoubleClickNeedsTheSamePointWithinTheTime)
{
    struct Case {
        const char* what;
        YPoint second;
        unsigned long secondTime;
        bool doubleClick;
    };
    // The first press is at time 1000, so 1500 is exactly 500 later and still counts, while 1501
    // does not.
    const Case kCases[] = {
        {"same point 300 ms later", {5, 5}, 1300, true},
        {"one pixel off", {6, 5}, 1300, false},
        {"too late", {5, 5}, 1501, false},
        {"exactly at the limit", {5, 5}, 1500, true},
    };
    for (const Case& k : kCases) {
        // A new probe per case, so that no press is carried over from the case before.
        Log log;
        Probe p(YRect{0, 0, 20, 20}, "p", &log);
        FakeEventImp imp;
        YEvent e(&imp);
        p.DoMouseDown(&e, YPoint{5, 5}, 1, 0, 1000);
        p.DoMouseDown(&e, k.second, 1, 0, k.secondTime);
        // b9 is button 1 with 8 added as the double-click mark.
        const bool marked = log.back().find(" b9") != std::string::npos;
        EXPECT_EQ(marked, k.doubleClick) << k.what;
    }
    // A third click 100 ms after a double click is a single one again.
    Log log;
    Probe p(YRect{0, 0, 20, 20}, "p", &log);
    FakeEventImp imp;
    YEvent e(&imp);
    p.DoMouseDown(&e, YPoint{5, 5}, 1, 0, 1000);
    p.DoMouseDown(&e, YPoint{5, 5}, 1, 0, 1300);
    // Same point and well within the time, yet unmarked: a press that completed a double click
    // does not start the next one.
    p.DoMouseDown(&e, YPoint{5, 5}, 1, 0, 1400);
    EXPECT_EQ(log, (Log{"p down 5,5 b1", "p down 5,5 b9", "p down 5,5 b1"}));
}

TEST(Pane, EventsArriveInSuperviewCoordinatesAndHiddenDragsBecomeUps)
{
    Log log;
    YView outer(nullptr, YRect{0, 0, 300, 300});
    YView inner(nullptr, YRect{100, 40, 200, 100});
    Probe p(YRect{10, 10, 30, 30}, "p", &log);
    outer.AddSubPane(&inner);
    inner.AddSubPane(&p);
    FakeEventImp imp;
    YEvent e(&imp);
    // An origin set beforehand shows that the call puts the event's origin back when it is done.
    e.SetOrigin(YPoint{7, 7});
    // (115, 55) less the inner view's corner (100, 40) is (15, 15). The pane's own corner (10, 10)
    // is not taken off as well.
    p.DoMouseDown(&e, YPoint{115, 55}, 1, 0, 0);
    YPoint o;
    EXPECT_EQ(e.GetOrigin(o), (YPoint{7, 7}));
    // Hiding the view that holds the pane is enough to turn the pending drag into a release.
    inner.Hide();
    p.DoMouseDragged(&e, YPoint{116, 56}, 1, 0, 0);
    EXPECT_EQ(log, (Log{"p down 15,15 b1", "p up 16,16"}));
}

TEST(Pane, HitTestingIsTopmostFirstAndViewsAreNeverTargets)
{
    Log log;
    YView view(nullptr, YRect{0, 0, 100, 50});
    // The two overlap from x 20 to 50; high was added last and therefore lies on top there.
    Probe low(YRect{0, 0, 50, 50}, "low", &log), high(YRect{20, 0, 60, 50}, "high", &log);
    view.AddSubPane(&low);
    view.AddSubPane(&high);
    FakeEventImp imp;
    YEvent e(&imp);
    EXPECT_EQ(view.DoHitTest(&e, YPoint{30, 10}, 1, 0, 0), &high);
    EXPECT_EQ(view.DoHitTest(&e, YPoint{10, 10}, 1, 0, 0), &low);
    // Inside the view but on no pane, so the view itself would be the only candidate.
    EXPECT_EQ(view.DoHitTest(&e, YPoint{80, 10}, 1, 0, 0), nullptr);
    // A pane that takes no mouse lets the hit through to the one below.
    high.SetMouseEnabled(false);
    EXPECT_EQ(view.DoHitTest(&e, YPoint{30, 10}, 1, 0, 0), &low);
}

TEST(Pane, AutoResizeOnlyGrows)
{
    YView view(nullptr, YRect{0, 0, 100, 50});
    YPane wide(nullptr), small(nullptr);
    wide.SetSize(YRect{10, 10, 130, 40});
    small.SetSize(YRect{0, 0, 5, 5});
    view.AddSubPane(&wide);
    view.AddSubPane(&small);
    view.AutoResize();
    YRect r;
    view.GetSize(r);
    // The right edge grows to 130 for the wide pane; its bottom at 40 is within the 50 the view
    // already has, so the height stays.
    EXPECT_EQ(r, (YRect{0, 0, 130, 50}));
    // A pane that is already in the view is refused, and so is null.
    EXPECT_FALSE(view.AddSubPane(&wide));
    EXPECT_FALSE(view.AddSubPane(nullptr));
}

TEST(Pane, IncrementalRedrawDrawsOnlyWhatWantsItClipped)
{
    Log log;
    YView root(nullptr, YRect{0, 0, 200, 100});
    YView sub(nullptr, YRect{50, 20, 150, 80});
    Probe a(YRect{0, 0, 10, 10}, "a", &log), b(YRect{20, 0, 30, 10}, "b", &log), c(YRect{0, 20, 10, 30}, "c", &log);
    root.AddSubPane(&a);
    root.AddSubPane(&sub);
    sub.AddSubPane(&b);
    sub.AddSubPane(&c);
    // Canvas and probes share one log, which makes the order of clips, draws and fills visible.
    RecordingCanvasImp imp(&log);
    YOnscreenCanvas canvas(&imp);
    root.DoUpdate(&canvas, 0, kQRP_Rect0000);  // everything wants a first draw
    log.clear();

    // The first pass has met all the requests, so a second one must not touch the canvas.
    root.DoUpdate(&canvas, 0, kQRP_Rect0000);
    EXPECT_TRUE(log.empty());

    b.WantUpdate(true);
    root.DoUpdate(&canvas, 0, kQRP_Rect0000);
    // b draws in sub's coordinates: clip and fill land at its editor place.
    EXPECT_EQ(log, (Log{"clip 70,20,80,30", "b draw", "fill 50,20,51,21"}));

    // A rectangle that only touches a pane does not redraw it; one that
    // overlaps by a pixel does.
    log.clear();
    a.DoUpdate(&canvas, 0, YRect{10, 0, 20, 5});
    EXPECT_TRUE(log.empty());
    a.DoUpdate(&canvas, 0, YRect{9, 0, 20, 5});
    EXPECT_EQ(log, (Log{"clip 0,0,10,10", "a draw", "fill 0,0,1,1"}));

    log.clear();
    sub.Hide();
    // b still asks for its redraw, but the pass must not go into a hidden view.
    b.WantUpdate(true);
    root.DoUpdate(&canvas, 0, kQRP_Rect0000);
    EXPECT_TRUE(log.empty());
}

} // namespace
