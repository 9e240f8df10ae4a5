#include "framework/gui/YOffscreenView.h"

#include "TestEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// A pane that fills its own rectangle (superview coordinates) when drawn.
struct Fill : YPane {
    Fill(YGuiEditor* e, const YRect& r) : YPane(e) { SetSize(r); }
    void Draw(YCanvas* c, unsigned long) override
    {
        YRect r;
        GetSize(r);
        c->FillRect(r);
    }
};

// An open editor whose Open() puts what a test builds into the root view.
struct ViewFixture : ::testing::Test {
    ViewFixture() : target(&log), canvas(&target) {}
    void Open() { editor.DoOpen(kQRP_Point00); }
    Fill* AddFill(YView* view, const YRect& r)
    {
        auto* f = new Fill(&editor, r);
        editor.AddPane(view, f);
        return f;
    }
    // Opens the editor with one offscreen view at r holding a fill per
    // rectangle; fills answers them in order.
    YOffscreenView* OpenOffscreen(const YRect& r, const std::vector<YRect>& rects)
    {
        YOffscreenView* view = nullptr;
        editor.build = [&](TestEditor& e) {
            view = new YOffscreenView(&e, r);
            e.AddView(view);
            for (const YRect& f : rects)
                fills.push_back(AddFill(view, f));
        };
        Open();
        editor.build = nullptr;  // it refers to this call's arguments
        return view;
    }
    // The same with one hover view: fills of the base layer, then of the hover layer.
    YHoverView* OpenHover(const YRect& r, const std::vector<YRect>& base, const std::vector<YRect>& hover)
    {
        YHoverView* view = nullptr;
        editor.build = [&](TestEditor& e) {
            view = new YHoverView(&e, r);
            e.AddView(view);
            for (const YRect& f : base)
                fills.push_back(AddFill(view->GetBaseView(), f));
            for (const YRect& f : hover)
                fills.push_back(AddFill(view->GetHoverView(), f));
        };
        Open();
        editor.build = nullptr;  // it refers to this call's arguments
        return view;
    }
    // One redraw; answers what reached the back-ends.
    Log Update()
    {
        log.clear();
        editor.DoUpdate(&canvas, 0, kQRP_Rect0000);
        return log;
    }
    static long Count(const Log& l, const std::string& line) { return std::count(l.begin(), l.end(), line); }
    static long Index(const Log& l, const std::string& line)
    {
        auto it = std::find(l.begin(), l.end(), line);
        return it == l.end() ? -1 : long(it - l.begin());
    }

    TestWrapper wrapper;
    TestEditor editor{&wrapper};
    Log log;
    RecordingCanvasImp target;
    YOnscreenCanvas canvas;
    std::vector<Fill*> fills;
};

TEST_F(ViewFixture, OffscreenViewDrawsIntoItsImageAndCopiesItEveryTime)
{
    OpenOffscreen(YRect{100, 50, 140, 70}, {YRect{5, 5, 15, 15}, YRect{20, 0, 40, 20}});

    Log first = Update();
    EXPECT_EQ(Count(first, "offscreen 0,0,40,20"), 1);
    // Sub-panes land at their place in the 40 x 20 image...
    EXPECT_EQ(Count(first, "fill 5,5,15,15"), 1);
    EXPECT_EQ(Count(first, "fill 20,0,40,20"), 1);
    // ...and the image goes to the view's place, last.
    EXPECT_EQ(first.back(), "canvasCopy 100,50,140,70 @0,0");

    Log second = Update();
    EXPECT_EQ(Count(second, "offscreen 0,0,40,20"), 0);  // the image persists
    EXPECT_EQ(Count(second, "fill 5,5,15,15"), 0);       // nothing wanted a redraw
    EXPECT_EQ(second, Log{"canvasCopy 100,50,140,70 @0,0"});
}

TEST_F(ViewFixture, OffscreenViewRedrawsOnlyWhatWantsItIntoTheKeptImage)
{
    OpenOffscreen(YRect{0, 0, 40, 20}, {YRect{0, 0, 10, 10}, YRect{10, 0, 20, 10}});
    Update();
    fills[1]->WantUpdate(true);
    Log l = Update();
    EXPECT_EQ(Count(l, "fill 0,0,10,10"), 0);
    EXPECT_EQ(Count(l, "fill 10,0,20,10"), 1);
    EXPECT_LT(Index(l, "fill 10,0,20,10"), Index(l, "canvasCopy 0,0,40,20 @0,0"));
}

TEST_F(ViewFixture, ResizingAnOffscreenViewReplacesItsImageAndDrawsEverythingAgain)
{
    YOffscreenView* view = OpenOffscreen(YRect{100, 50, 140, 70}, {YRect{5, 5, 15, 15}});
    Update();
    view->SetSize(YRect{100, 50, 160, 80});
    Log l = Update();
    EXPECT_EQ(Count(l, "offscreen 0,0,60,30"), 1);
    EXPECT_EQ(Count(l, "fill 5,5,15,15"), 1);
    EXPECT_EQ(l.back(), "canvasCopy 100,50,160,80 @0,0");
    view->SetOffset(YPoint{0, 0});  // moved: a new image too
    l = Update();
    EXPECT_EQ(Count(l, "offscreen 0,0,60,30"), 1);
    EXPECT_EQ(l.back(), "canvasCopy 0,0,60,30 @0,0");
}

TEST_F(ViewFixture, RedrawIntoTheViewsOwnImageDrawsDirectly)
{
    YOffscreenView* view = OpenOffscreen(YRect{0, 0, 40, 20}, {YRect{5, 5, 15, 15}});
    Update();
    YCanvas* own = view->GetOffscreenCanvas();
    ASSERT_NE(own, nullptr);
    log.clear();
    view->WantUpdate(true);
    view->DoUpdate(own, 0, kQRP_Rect0000);
    EXPECT_EQ(Count(log, "fill 5,5,15,15"), 1);
    EXPECT_EQ(Count(log, "canvasCopy 0,0,40,20 @0,0"), 0);
    EXPECT_EQ(view->GetOffscreenCanvas(), own);
}

TEST_F(ViewFixture, HiddenOffscreenViewDrawsNothing)
{
    YOffscreenView* view = OpenOffscreen(YRect{0, 0, 40, 20}, {YRect{5, 5, 15, 15}});
    view->Hide();
    Log l = Update();
    EXPECT_EQ(Count(l, "fill 5,5,15,15"), 0);
    EXPECT_EQ(Count(l, "canvasCopy 0,0,40,20 @0,0"), 0);
}

TEST_F(ViewFixture, HoverLayerIsDrawnOverTheBaseAtEveryRedraw)
{
    OpenHover(YRect{0, 0, 40, 20}, {YRect{0, 0, 40, 20}}, {YRect{10, 5, 20, 15}});
    Log first = Update();
    EXPECT_EQ(Count(first, "offscreen 0,0,40,20"), 2);  // base and hover images
    const long baseFill = Index(first, "fill 0,0,40,20");
    const long hoverFill = Index(first, "fill 10,5,20,15");
    ASSERT_GE(baseFill, 0);
    ASSERT_GE(hoverFill, 0);
    EXPECT_LT(baseFill, hoverFill);
    EXPECT_EQ(first.back(), "canvasCopy 0,0,40,20 @0,0");

    // Nothing wants a redraw: the base stays in its image, the hover layer is
    // drawn again over a fresh copy of it.
    Log second = Update();
    EXPECT_EQ(second, (Log{"clip 0,0,40,20", "canvasCopy 0,0,40,20 @0,0", "clip 0,0,40,20", "clip 10,5,20,15",
                           "fill 10,5,20,15", "clip 0,0,40,20", "canvasCopy 0,0,40,20 @0,0"}));
}

TEST_F(ViewFixture, HoverViewWithAnEmptyHoverLayerShowsTheBaseOnly)
{
    OpenHover(YRect{0, 0, 40, 20}, {YRect{0, 0, 10, 10}}, {});
    Update();
    Log l = Update();
    // Base image copied into the hover image, the (empty) hover layer, the result out.
    EXPECT_EQ(l, (Log{"clip 0,0,40,20", "canvasCopy 0,0,40,20 @0,0", "clip 0,0,40,20", "clip 0,0,40,20",
                      "canvasCopy 0,0,40,20 @0,0"}));
}

TEST_F(ViewFixture, HoverViewAwayFromTheOriginDrawsItsLayersAtItsPlace)
{
    OpenHover(YRect{100, 50, 140, 70}, {YRect{0, 0, 10, 10}}, {YRect{30, 10, 40, 20}});
    Log l = Update();
    EXPECT_EQ(Count(l, "fill 0,0,10,10"), 1);    // image coordinates
    EXPECT_EQ(Count(l, "fill 30,10,40,20"), 1);
    EXPECT_EQ(l.back(), "canvasCopy 100,50,140,70 @0,0");
    // The layers hit-test at the view's place too.
    YPane* hit = editor.DoHitTest(nullptr, YPoint{135, 65}, 0, 0, 0);
    EXPECT_NE(hit, nullptr);
    EXPECT_EQ(editor.DoHitTest(nullptr, YPoint{35, 15}, 0, 0, 0), nullptr);
}

TEST_F(ViewFixture, HoverPanesAreHitBeforeBasePanes)
{
    OpenHover(YRect{0, 0, 40, 20}, {YRect{0, 0, 40, 20}}, {YRect{10, 5, 20, 15}});
    EXPECT_EQ(editor.DoHitTest(nullptr, YPoint{12, 7}, 0, 0, 0), fills[1]);  // the hover layer's
    EXPECT_EQ(editor.DoHitTest(nullptr, YPoint{30, 7}, 0, 0, 0), fills[0]);
}

TEST_F(ViewFixture, ClosingTheEditorTearsDownViewsAndTheirPanes)
{
    editor.build = [&](TestEditor& e) {
        auto* hover = new YHoverView(&e, YRect{0, 0, 40, 20});
        e.AddView(hover);
        AddFill(hover->GetBaseView(), YRect{0, 0, 10, 10});
        auto* off = new YOffscreenView(&e, YRect{0, 20, 40, 40});
        e.AddView(off);
        AddFill(off, YRect{0, 0, 10, 10});
    };
    Open();
    Update();
    editor.DoClose();  // the sanitizers check that nothing is touched after deletion
    Open();
    Update();
}

} // namespace
