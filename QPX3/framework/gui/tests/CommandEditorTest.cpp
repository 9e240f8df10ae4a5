/*
 * Checks how an editor builds, shows, resizes and closes its main and about pages, both with a
 * plain page and with one split into a base and a hover layer. A test hands a build function to a
 * small editor subclass, DoOpen runs it, and the test then looks at the resulting view tree, at
 * recorded commands or at drawing logs. Page sizes come from bitmap sizes that the fixture
 * registers with a fake wrapper. The order inside the build function matters, because controls and
 * records need their page to exist first.
 */
#include "framework/gui/YOldGuiEditor.h"

#include "FakeEventImp.h"
#include "TestEditor.h"
#include "framework/gui/YMultiTextView.h"
#include "framework/gui/YOffscreenView.h"
#include "framework/gui/YPicture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Log = std::vector<std::string>;

// A product's editor: Open() runs what the test hands it; commands are logged.
template <typename Base>
struct Product : Base {
    explicit Product(YEditorWrapper* w) : Base(w) {}
    std::function<void(Product&)> build;
    std::vector<std::pair<long, const void*>> commands;
    void Open() override
    {
        // Calling an empty std::function throws, so an editor without a build step simply opens
        // with no pages.
        if (build)
            build(*this);
    }
    void DoCommand(long command, const void* data) override { commands.emplace_back(command, data); }
};

using PlainEditor = Product<YOldGuiEditor>;
using HoverEditor = Product<YOldHoverGuiEditor>;

QRP_Coordinate Record(long kind, long tag, long role, YRect r, const char* front = nullptr)
{
    // The braces zero the fields that are not set below, so a record carries no leftover values.
    QRP_Coordinate c{};
    c.kind = kind;
    c.tag = tag;
    c.role = role;
    c.x = r.left;
    c.y = r.top;
    // Records hold a position and a size, while the tests write edges: 10,300,60,320 becomes x 10,
    // y 300, width 50, height 20.
    c.width = r.right - r.left;
    c.height = r.bottom - r.top;
    c.frontBitmap = front;
    return c;
}

// The editors are locals of the test bodies, so they are destroyed before the wrapper and the log,
// which they and their probes point to.
struct CommandEditor : ::testing::Test {
    CommandEditor()
    {
        // The two large bitmaps share one size, and the small one differs in both directions, so a
        // test can tell whether a page or a picture followed a change of bitmap.
        wrapper.bitmapSizes["main.png"] = {560, 330};
        wrapper.bitmapSizes["about.png"] = {560, 330};
        wrapper.bitmapSizes["small.png"] = {300, 200};
    }
    ProbeControl* Probe(YGuiEditor& e, const YRect& r, long tag, const char* name = "p")
    {
        return new ProbeControl(&e, r, tag, &log, name);
    }
    static YRect SizeOf(const YPane* p)
    {
        YRect r;
        p->GetSize(r);
        return r;
    }

    TestWrapper wrapper;
    Log log;
};

TEST_F(CommandEditor, PagesAreMadeFromTheirBackgroundsAndSizeTheEditor)
{
    PlainEditor editor(&wrapper);
    editor.build = [](PlainEditor& e) {
        e.MakeBackground("main.png");
        e.MakeAboutBackground("about.png");
    };
    editor.DoOpen(kQRP_Point00);
    long w = 0, h = 0;
    editor.GetSize(w, h);
    EXPECT_EQ(w, 560);
    EXPECT_EQ(h, 330);

    YView* main = editor.GetMainView();
    ASSERT_NE(dynamic_cast<YOffscreenView*>(main), nullptr);
    ASSERT_NE(dynamic_cast<YOffscreenView*>(editor.GetAboutView()), nullptr);
    EXPECT_EQ(main->GetSuperView(), editor.GetRootView());
    EXPECT_EQ(SizeOf(main), (YRect{0, 0, 560, 330}));
    // The background is the page's first pane, drawn below what comes later.
    YBitmapPicture* back = editor.GetMainBackground();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetSuperView(), main);
    EXPECT_EQ(back->GetTag(), kQRP_DefaultTag);
    YDrawBack::QRP_DrawBack_DrawInfo on{}, off{};
    back->GetBackDrawInfo(on);
    back->GetDisableBackDrawInfo(off);
    EXPECT_EQ(on.kind, 1);
    EXPECT_EQ(off.kind, 1);
    EXPECT_STREQ(on.bitmap->GetResourceName(), "main.png");
    // One bitmap object serves both looks until a separate disabled background is set.
    EXPECT_EQ(on.bitmap, off.bitmap);

    auto* later = Probe(editor, YRect{10, 10, 20, 20}, 1);
    EXPECT_EQ(editor.AddEditorControl(later), later);
    EXPECT_EQ(later->GetSuperView(), main);
    // The count covers the background and the probe, which shows that the background really is a
    // pane of the page.
    EXPECT_EQ(main->GetNumSubPanes(), 2);

    editor.DoClose();
    // The getters must answer null after closing, since the panes they pointed to belong to the
    // closed tree.
    EXPECT_EQ(editor.GetMainView(), nullptr);
    EXPECT_EQ(editor.GetMainBackground(), nullptr);
    EXPECT_EQ(editor.GetAboutView(), nullptr);
    EXPECT_EQ(editor.GetAboutBackground(), nullptr);
}

TEST_F(CommandEditor, HoverPagesPutTheBackgroundAndControlsOnTheBaseLayer)
{
    HoverEditor editor(&wrapper);
    ProbeControl *base = nullptr, *hover = nullptr, *aboutBase = nullptr, *aboutHover = nullptr;
    editor.build = [&](HoverEditor& e) {
        e.MakeBackground("main.png");
        e.MakeAboutBackground("about.png");
        base = static_cast<ProbeControl*>(e.AddEditorControl(Probe(e, YRect{0, 0, 10, 10}, 1)));
        hover = static_cast<ProbeControl*>(e.AddHoverControl(Probe(e, YRect{0, 0, 10, 10}, 2)));
        aboutBase = static_cast<ProbeControl*>(e.AddAboutEditorControl(Probe(e, YRect{0, 0, 10, 10}, 3)));
        aboutHover = static_cast<ProbeControl*>(e.AddAboutHoverControl(Probe(e, YRect{0, 0, 10, 10}, 4)));
        // Both pages cover the same rectangle and have probes at the same spot. Showing the main
        // page hides the about page, so the hit test below can only meet main page controls.
        e.ShowMain();
    };
    editor.DoOpen(kQRP_Point00);
    auto* main = dynamic_cast<YHoverView*>(editor.GetMainView());
    auto* about = dynamic_cast<YHoverView*>(editor.GetAboutView());
    ASSERT_NE(main, nullptr);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(editor.GetMainBackground()->GetSuperView(), main->GetBaseView());
    EXPECT_EQ(editor.GetAboutBackground()->GetSuperView(), about->GetBaseView());
    EXPECT_EQ(base->GetSuperView(), main->GetBaseView());
    EXPECT_EQ(hover->GetSuperView(), main->GetHoverView());
    EXPECT_EQ(aboutBase->GetSuperView(), about->GetBaseView());
    EXPECT_EQ(aboutHover->GetSuperView(), about->GetHoverView());
    // Over the same spot the hover layer wins.
    EXPECT_EQ(editor.DoHitTest(nullptr, YPoint{5, 5}, 0, 0, 0), hover);
}

TEST_F(CommandEditor, UnhandledPropertiesBecomeCommandsAndAnswerFalse)
{
    PlainEditor editor(&wrapper);
    int payload = 0;
    const double rate = 48000.0;
    // Property 10007 arrives as command 7 with the same data pointer, yet the answer stays false.
    // Property 5 is handled by the editor itself: it answers true and adds no command.
    EXPECT_FALSE(editor.SetEditorProperty(10007, &payload));
    EXPECT_TRUE(editor.SetEditorProperty(5, &rate));
    ASSERT_EQ(editor.commands.size(), 1u);
    EXPECT_EQ(editor.commands[0].first, 7);
    EXPECT_EQ(editor.commands[0].second, &payload);
}

TEST_F(CommandEditor, ShowingAPageHidesTheOtherAndAsksForARedraw)
{
    PlainEditor editor(&wrapper);
    editor.build = [](PlainEditor& e) {
        e.MakeBackground("main.png");
        e.MakeAboutBackground("about.png");
    };
    editor.DoOpen(kQRP_Point00);
    YView* root = editor.GetRootView();
    // The flag is cleared before each switch, otherwise a request left over from opening would
    // satisfy the check.
    root->WantUpdate(false);
    editor.ShowAbout();
    EXPECT_FALSE(editor.GetMainView()->IsShow());
    EXPECT_TRUE(editor.GetAboutView()->IsShow());
    EXPECT_TRUE(root->GetUpdateFlag());
    root->WantUpdate(false);
    editor.ShowMain();
    EXPECT_TRUE(editor.GetMainView()->IsShow());
    EXPECT_FALSE(editor.GetAboutView()->IsShow());
    EXPECT_TRUE(root->GetUpdateFlag());
}

TEST_F(CommandEditor, VuMeterOnAPageTakesItsChannel)
{
    YVuBuffer vu(4, 0.0f);
    // The buffer is handed to the wrapper before the editor opens, and the meter reads it later,
    // during idle.
    wrapper.vu = &vu;
    HoverEditor editor(&wrapper);
    ProbeControl* meter = nullptr;
    editor.build = [&](HoverEditor& e) {
        e.MakeBackground("main.png");
        // The probe starts with tag -2. Adding it as a meter replaces the tag with the channel
        // number, turns its mouse input off and puts it on the base layer.
        meter = static_cast<ProbeControl*>(e.AddVuMeter(Probe(e, YRect{0, 0, 10, 40}, -2), 3));
    };
    editor.DoOpen(kQRP_Point00);
    EXPECT_EQ(meter->GetTag(), 3);
    EXPECT_FALSE(meter->GetMouseEnabled());
    EXPECT_EQ(meter->GetSuperView(), static_cast<YHoverView*>(editor.GetMainView())->GetBaseView());
    // Channels 2 and 3 get different values, so a meter reading its neighbour would show 0.25
    // instead of 0.75.
    vu.ResetValue(2, 0.25f);
    vu.ResetValue(3, 0.75f);
    FakeEventImp imp;
    YEvent event(&imp);
    editor.DoIdle(&event, YPoint{-1, -1}, 0, 0, 1);
    EXPECT_FLOAT_EQ(meter->GetValue(), 0.75f);
}

TEST_F(CommandEditor, AddingBeforeThePageExistsIsRefused)
{
    HoverEditor editor(&wrapper);
    ProbeControl* early = nullptr;
    YControl* answered = nullptr;
    YView* view = nullptr;
    editor.build = [&](HoverEditor& e) {
        early = Probe(e, YRect{0, 0, 10, 10}, 1);
        // No background has been made yet, so there is no page to take the control. The call still
        // returns its argument, which means the return value does not tell a caller whether the
        // control was added; its super view does.
        answered = e.AddEditorControl(early);
        view = new YView(&e, YRect{0, 0, 10, 10});
        e.AddHoverView(view);
        e.AddAboutVuMeter(early, 4);
    };
    editor.DoOpen(kQRP_Point00);
    EXPECT_EQ(answered, early);
    EXPECT_EQ(early->GetSuperView(), nullptr);
    EXPECT_EQ(early->GetTag(), 1);  // not made a meter either
    EXPECT_EQ(view->GetSuperView(), nullptr);
    delete early;  // still the caller's
    delete view;
}

TEST_F(CommandEditor, HoverTextRecordsShareOneHoverTextView)
{
    HoverEditor editor(&wrapper);
    const QRP_Coordinate records[] = {
        Record(kQRP_Coordinate_Background, -2, 0, YRect{0, 0, 560, 330}, "main.png"),
        Record(kQRP_Coordinate_BitmapDisplay, 3, kQRP_CoordinateRole_HoverText, YRect{10, 300, 60, 320}),
        Record(kQRP_Coordinate_BitmapDisplay, 4, kQRP_CoordinateRole_HoverText, YRect{10, 300, 60, 320}),
        Record(kQRP_Coordinate_BitmapDisplay, 5, 0, YRect{100, 100, 120, 120}),
    };
    editor.build = [&](HoverEditor& e) { e.CreateCoordinates(records, 4); };
    editor.DoOpen(kQRP_Point00);
    auto* main = dynamic_cast<YHoverView*>(editor.GetMainView());
    ASSERT_NE(main, nullptr);
    YMultiTextView* text = editor.GetHoverTextView();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetSuperView(), main->GetHoverView());
    EXPECT_EQ(SizeOf(text), (YRect{0, 0, 560, 330}));
    EXPECT_EQ(text->GetNumSubPanes(), 2);
    EXPECT_EQ(main->GetBaseView()->GetNumSubPanes(), 2);  // background and tag 5
    // The shared text view goes with the page, so its getter has to be reset on closing as well.
    editor.DoClose();
    EXPECT_EQ(editor.GetHoverTextView(), nullptr);
}

TEST_F(CommandEditor, RecordsBeforeTheBackgroundRecordAreDropped)
{
    HoverEditor editor(&wrapper);
    const QRP_Coordinate records[] = {
        Record(kQRP_Coordinate_BitmapDisplay, 5, 0, YRect{0, 0, 10, 10}),
        Record(kQRP_Coordinate_BitmapDisplay, 6, kQRP_CoordinateRole_HoverText, YRect{0, 0, 10, 10}),
        Record(kQRP_Coordinate_BitmapDisplay, 7, kQRP_CoordinateRole_Meter, YRect{0, 0, 10, 10}),
        Record(kQRP_Coordinate_Background, -2, 0, YRect{0, 0, 560, 330}, "main.png"),
    };
    // Records are handled in array order, and the background record comes last here. The three
    // before it find no page, leaving the background as the single pane on the base layer and no
    // hover text view.
    editor.build = [&](HoverEditor& e) { e.CreateCoordinates(records, 4); };
    editor.DoOpen(kQRP_Point00);  // the sanitizers see any leak
    ASSERT_NE(editor.GetMainView(), nullptr);
    EXPECT_EQ(editor.GetHoverTextView(), nullptr);
    EXPECT_EQ(static_cast<YHoverView*>(editor.GetMainView())->GetBaseView()->GetNumSubPanes(), 1);
}

TEST_F(CommandEditor, ReplacingABackgroundKeepsThePageSize)
{
    PlainEditor editor(&wrapper);
    editor.build = [](PlainEditor& e) { e.SetBackground("main.png"); };  // makes the page
    editor.DoOpen(kQRP_Point00);
    ASSERT_NE(editor.GetMainView(), nullptr);
    // With the page in place, a new background changes the picture and not the page: the picture
    // shrinks to 300 by 200 while the page stays at 560 by 330.
    editor.SetBackground("small.png");
    YBitmapPicture* back = editor.GetMainBackground();
    EXPECT_EQ(SizeOf(back), (YRect{0, 0, 300, 200}));
    EXPECT_EQ(SizeOf(editor.GetMainView()), (YRect{0, 0, 560, 330}));
    // The picture takes the size of whichever bitmap was set last, even when that is the disabled
    // look. The enabled look keeps small.png, so the two now differ.
    editor.SetDisableBackground("main.png");
    EXPECT_EQ(SizeOf(back), (YRect{0, 0, 560, 330}));
    EXPECT_EQ(editor.GetMainBackground(), back);  // replaced in place
    YDrawBack::QRP_DrawBack_DrawInfo on{}, off{};
    back->GetBackDrawInfo(on);
    back->GetDisableBackDrawInfo(off);
    EXPECT_STREQ(on.bitmap->GetResourceName(), "small.png");
    EXPECT_STREQ(off.bitmap->GetResourceName(), "main.png");

    // The about page does not exist yet: setting its disabled look makes it.
    editor.SetDisableAboutBackground("about.png");
    ASSERT_NE(editor.GetAboutView(), nullptr);
    EXPECT_EQ(SizeOf(editor.GetAboutView()), (YRect{0, 0, 560, 330}));
}

TEST_F(CommandEditor, ResizingStretchesEveryPageAndBackground)
{
    HoverEditor editor(&wrapper);
    editor.build = [](HoverEditor& e) {
        e.MakeBackground("main.png");
        e.MakeAboutBackground("about.png");
    };
    editor.DoOpen(kQRP_Point00);
    editor.SetSize(600, 400);
    for (YPane* p : {static_cast<YPane*>(editor.GetMainView()), static_cast<YPane*>(editor.GetMainBackground()),
                     static_cast<YPane*>(editor.GetAboutView()), static_cast<YPane*>(editor.GetAboutBackground())})
        EXPECT_EQ(SizeOf(p), (YRect{0, 0, 600, 400}));
    // The hover layer must follow the page, or controls on it would be cut off at the old size.
    EXPECT_EQ(SizeOf(static_cast<YHoverView*>(editor.GetMainView())->GetHoverView()), (YRect{0, 0, 600, 400}));
    ASSERT_FALSE(wrapper.sizes.empty());
    // The wrapper is told the new size too, and the last entry counts because opening may have
    // reported sizes before.
    EXPECT_EQ(wrapper.sizes.back(), (std::pair<long, long>{600, 400}));
}

TEST_F(CommandEditor, ABackgroundWantingARedrawRedrawsItsWholePage)
{
    PlainEditor editor(&wrapper);
    editor.build = [&](PlainEditor& e) {
        e.MakeBackground("main.png");
        e.AddEditorControl(Probe(e, YRect{10, 10, 20, 20}, 1));
    };
    editor.DoOpen(kQRP_Point00);
    Log drawn;
    RecordingCanvasImp imp(&drawn);
    YOnscreenCanvas canvas(&imp);
    // The first update draws everything and settles the redraw requests. The second then proves
    // that an unchanged probe is left alone, so that the single fill after the third must come
    // from the background's request.
    editor.DoUpdate(&canvas, 0, kQRP_Rect0000);
    drawn.clear();
    editor.DoUpdate(&canvas, 0, kQRP_Rect0000);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "fill 10,10,20,20"), 0);
    // Painting the background covers the controls above it, so its request has to bring them along
    // even though the probe asked for nothing.
    editor.GetMainBackground()->WantUpdate(true);
    drawn.clear();
    editor.DoUpdate(&canvas, 0, kQRP_Rect0000);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "fill 10,10,20,20"), 1);
}

TEST_F(CommandEditor, BackgroundRecordMakesTheMainPageInsteadOfAPicture)
{
    PlainEditor editor(&wrapper);
    // A non-null start value makes the check for null mean something: it passes only if
    // CreateCoordinate really ran and answered null. The pointer is never dereferenced.
    YControl* made = reinterpret_cast<YControl*>(1);
    editor.build = [&](PlainEditor& e) {
        // Tag 9 and the 1 by 1 rectangle have no effect on the page, which takes its size from the
        // bitmap.
        made = e.CreateCoordinate(Record(kQRP_Coordinate_Background, 9, 0, YRect{0, 0, 1, 1}, "main.png"));
    };
    editor.DoOpen(kQRP_Point00);
    EXPECT_EQ(made, nullptr);
    ASSERT_NE(editor.GetMainView(), nullptr);
    EXPECT_EQ(SizeOf(editor.GetMainView()), (YRect{0, 0, 560, 330}));
}

TEST_F(CommandEditor, MakingAPageWhileClosedMakesNothing)
{
    PlainEditor editor(&wrapper);
    // DoOpen has not run, so there is no open editor to hold a page, and the call must leave both
    // getters null.
    editor.MakeBackground("main.png");
    EXPECT_EQ(editor.GetMainView(), nullptr);
    EXPECT_EQ(editor.GetMainBackground(), nullptr);
}

} // namespace
