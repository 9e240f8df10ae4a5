// The editor view's seams to the host's window, through the platform layer:
// a hiding drag hides the pointer, warps it back after each step and shows
// it at the end; a pane's tooltip is shown after the delay and hidden when
// the pointer leaves; the framework's file panels are the host's.
#include "module/YQpx3EditorViewWrapper.h"

#include "framework/gui/YGuiEditor.h"
#include "framework/gui/YSlider.h"
#include "framework/model/YFile.h"

#include "CFRunLoop.h"
#include "NSWindow.h"
#include "ZQPresenter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One vertical slider of the hiding kind, with a tooltip.
class SliderEditor : public YGuiEditor {
public:
    explicit SliderEditor(YEditorWrapper* wrapper) : YGuiEditor(wrapper) { SetSize(200, 100); }
    void Open() override
    {
        slider = YSlider::Create(this, YRect{20, 10, 40, 90}, YRect{0, 0, 20, 10}, 0, kQRP_Slider_Vertical);
        slider->SetEditMode(kQRP_SliderEditMode_HideLinear);
        AddControl(slider);
        slider->SetValue(0.5f);  // room both ways
        slider->SetTooltipString("Level");
    }
    // The control shows what it sent, as the effect's storage would have it.
    void ListenToValueChanged(long, float value) override
    {
        sent.push_back(value);
        slider->SetValue(value);
    }
    YSlider* slider = nullptr;
    std::vector<float> sent;
};

class EditorViewPlatform : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZQSetPresenter(&presenter);
        view.reset(new YQpx3EditorViewWrapper(nullptr));
        editor = new SliderEditor(view.get());
        view->SetGuiEditor(editor);
        root = NSView::create(NSMakeRect(0, 0, 200, 100));
        ASSERT_EQ(Ostrel::resultOk, view->attached(root, Ostrel::kPlatformTypeNSView));
        window.reset(new NSWindow(root));
    }
    void TearDown() override
    {
        if (attachedNow)
            view->removed();
        window.reset();
        view.reset();
        root->release();
        ZQSetPresenter(nullptr);
    }
    // The view's 20 ms timer, for a while.
    static void run(double seconds) { CFRunLoopRunInMode(kCFRunLoopDefaultMode, seconds, false); }
    void press(double x, double y)
    {
        NSEvent e;
        e.type = NSEvent::LeftMouseDown;
        e.locationInWindow = NSPoint{x, y};
        window->sendEvent(e);
    }
    void release(double x, double y)
    {
        NSEvent e;
        e.type = NSEvent::LeftMouseUp;
        e.locationInWindow = NSPoint{x, y};
        window->sendEvent(e);
    }

    ZQScriptedPresenter presenter;
    std::unique_ptr<YQpx3EditorViewWrapper> view;
    SliderEditor* editor = nullptr;  // owned by the view
    NSView* root = nullptr;
    std::unique_ptr<NSWindow> window;
    bool attachedNow = true;
};

TEST_F(EditorViewPlatform, AHidingDragHidesWarpsBackAndShowsAgain)
{
    const int32_t hidden = ZQCursorHideCount();
    NSPoint warp;
    press(30, 50);
    EXPECT_EQ(hidden + 1, ZQCursorHideCount()) << "the press hides the pointer";
    window->moveMouse(30, 47);  // three pixels up
    ASSERT_TRUE(ZQTakeMouseWarp(root, warp)) << "the step sends the pointer back";
    EXPECT_EQ(30, warp.x);
    EXPECT_EQ(50, warp.y);
    EXPECT_FALSE(ZQTakeMouseWarp(root, warp)) << "a warp is taken once";
    EXPECT_EQ(50, ZQGetMouseLocation().y) << "and the next reading sees it there";
    ASSERT_EQ(1u, editor->sent.size()) << "one step, one value";

    run(0.3);  // the pointer stands still: the timer's drags change nothing
    EXPECT_EQ(1u, editor->sent.size());
    EXPECT_FALSE(ZQTakeMouseWarp(root, warp));

    window->moveMouse(30, 48);  // and two more
    ASSERT_TRUE(ZQTakeMouseWarp(root, warp));
    ASSERT_EQ(2u, editor->sent.size());
    run(0.3);
    EXPECT_EQ(2u, editor->sent.size());

    release(30, 50);
    EXPECT_EQ(hidden, ZQCursorHideCount()) << "the release shows it again";
}

TEST_F(EditorViewPlatform, AViewClosedMidDragGivesThePointerBack)
{
    const int32_t hidden = ZQCursorHideCount();
    press(30, 50);
    ASSERT_EQ(hidden + 1, ZQCursorHideCount());
    view->removed();
    attachedNow = false;
    EXPECT_EQ(hidden, ZQCursorHideCount());
}

TEST_F(EditorViewPlatform, TooltipAppearsAfterTheDelayAndGoesWhenThePointerLeaves)
{
    window->moveMouse(30, 50);
    run(0.5);
    EXPECT_TRUE(presenter.tooltipStates.empty()) << "not before the delay";
    run(0.8);
    ASSERT_FALSE(presenter.tooltipStates.empty());
    const NSTooltipWindow shown = presenter.tooltipStates.back();
    EXPECT_EQ("Level", shown.text);
    EXPECT_TRUE(shown.visible);
    // Below the middle of the slider's top edge.
    EXPECT_NEAR(30, shown.frame.origin.x + shown.frame.size.width / 2, 1);
    EXPECT_EQ(25, shown.frame.origin.y);

    window->moveMouse(150, 50);
    run(0.1);
    EXPECT_FALSE(presenter.tooltipStates.back().visible);
    const size_t count = presenter.tooltipStates.size();
    run(1.2);
    EXPECT_EQ(count, presenter.tooltipStates.size()) << "off the pane nothing comes back";
}

TEST_F(EditorViewPlatform, FilePanelsAreTheHostsAndACancelIsACancel)
{
    const char* types[] = {"wav", "aif", nullptr};
    const QRP_FileDialogFilter filter{"Audio", types};
    QRP_FileDialogInfo info{};
    info.filters = &filter;
    info.numFilters = 1;
    YFileSpec spec;
    spec.SetFullPath("/tmp/takes/old.wav");

    presenter.fileAnswers.push_back({"/tmp/takes/new.wav"});
    ASSERT_TRUE(YFileSpec::OpenDialog(editor, &spec, info));
    char path[1100] = {};
    spec.GetFullPath(path, 1024);
    EXPECT_STREQ("/tmp/takes/new.wav", path);
    ASSERT_EQ(1u, presenter.panels.size());
    EXPECT_EQ(NSFilePanel::Open, presenter.panels[0].kind);
    EXPECT_EQ("/tmp/takes", presenter.panels[0].directory);
    EXPECT_EQ((std::vector<std::string>{"wav", "aif"}), presenter.panels[0].allowedTypes);

    presenter.fileAnswers.push_back({});  // cancelled
    EXPECT_FALSE(YFileSpec::SaveDialog(editor, &spec, info));
    spec.GetFullPath(path, 1024);
    EXPECT_STREQ("/tmp/takes/new.wav", path) << "a cancel leaves the spec";
    EXPECT_EQ(NSFilePanel::Save, presenter.panels.back().kind);

    presenter.fileAnswers.push_back({"/" + std::string(2000, 'x')});
    EXPECT_FALSE(YFileSpec::OpenDialog(editor, &spec, info)) << "a path that does not fit is not cut short";
}

} // namespace
