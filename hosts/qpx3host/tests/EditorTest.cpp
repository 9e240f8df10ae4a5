// The test module's editor in the host's window: attached as an "NSView",
// idling on its timer, keys and wheel reaching the frame and the user's
// edits reaching the host and the processor.
#include "GainFixture.h"

#include "ComponentHandler.h"
#include "PlugFrame.h"

#include "NSView.h"

using namespace hosttest;
using namespace Ostrel;
using namespace Ostrel::Qpx;

// Opens one editor, lets its timer run, then closes it and checks that nothing of it stays in the
// window or keeps ticking.
TEST_F(GainFixture, EditorAttachesIdlesAndIsRemoved)
{
    auto plugin = makePlugin();
    ASSERT_TRUE(plugin);
    std::string error;
    ASSERT_TRUE(plugin->openEditor(error)) << error;
    EXPECT_TRUE(logged("editor open"));
    EXPECT_TRUE(logged("editor attached"));
    EXPECT_EQ(testgain::kEditorWidth, int(plugin->getWindow()->frame().size.width));
    EXPECT_EQ(testgain::kEditorHeight, int(plugin->getWindow()->frame().size.height));
    EXPECT_EQ(1, plugin->getPlugFrame()->resizeCount());
    EXPECT_EQ(1, plugin->getWindow()->subviewCount());

    const int before = moduleCount("QpxGainTest_idleTicks");
    plugin->runEditor(0.35);
    // Three ticks in 0.35 s fit a period of about 100 ms; a fourth would need 0.4 s.
    EXPECT_EQ(before + 3, moduleCount("QpxGainTest_idleTicks"));

    // Drops the lines logged so far, so that the exact comparison below sees the closing steps
    // alone, in their order.
    clearFunction();
    plugin->closeEditor();
    const std::vector<std::string> lines = events();
    EXPECT_EQ((std::vector<std::string>{"editor close", "editor removed", "editor destroyed"}), lines);
    EXPECT_EQ(0, plugin->getWindow()->subviewCount());
    // Half a second would bring several more ticks if the timer had outlived the editor.
    plugin->runEditor(0.5);
    EXPECT_EQ(before + 3, moduleCount("QpxGainTest_idleTicks"));
}

TEST_F(GainFixture, KeysAndWheelReachTheFrameTranslated)
{
    auto plugin = makePlugin();
    ASSERT_TRUE(plugin);
    std::string error;
    ASSERT_TRUE(plugin->openEditor(error)) << error;
    IPlugView* view = plugin->getEditorView();

    // The log is decimal, so 0x91 appears as 145 and 'q' as 113. Modifier bits 4 and 8 arrive
    // swapped, which the two calls check in both directions.
    EXPECT_EQ(resultFalse, view->onKeyDown(0, 0x91, 4));  // not a key the editor takes
    EXPECT_TRUE(logged("key down 65 145 8"));
    EXPECT_EQ(resultFalse, view->onKeyUp('q', 0, 8));
    EXPECT_TRUE(logged("key up 113 0 4"));

    // The fractions show that the position is truncated: rounding would log 13 and 21. The button
    // state is set outside the view, so it is put back right after the wheel call.
    ZQSetMouseLocation(NSPoint{12.5, 20.9});
    ZQSetMouseButtonState(1);
    EXPECT_EQ(resultOk, view->onWheel(1.f));
    ZQSetMouseButtonState(0);
    EXPECT_TRUE(logged("wheel 12 20 1 2"));
    plugin->closeEditor();
}

TEST_F(GainFixture, EditsInTheEditorReachTheHostAndTheNextBlock)
{
    auto plugin = makeActivePlugin();
    ASSERT_TRUE(plugin);
    std::string error;
    ASSERT_TRUE(plugin->openEditor(error)) << error;
    ComponentHandler* handler = plugin->getComponentHandler();
    // Calls made while opening are dropped, so the count of three below belongs to the key press
    // alone.
    handler->clearCalls();

    // One key press is a whole gesture of begin, perform and end. It moves the gain parameter from
    // 0.5 to 0.6; the gain is twice the parameter, so an input of 0.5 comes out as 0.5 * 1.2 =
    // 0.6.
    EXPECT_EQ(resultOk, plugin->getEditorView()->onKeyDown('+', 0, 0));
    const auto calls = handler->calls();
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ(ComponentHandler::Call::kBegin, calls[0].kind);
    EXPECT_EQ(ComponentHandler::Call::kPerform, calls[1].kind);
    EXPECT_EQ(testgain::kGainId, calls[1].id);
    EXPECT_DOUBLE_EQ(0.6, calls[1].value);
    EXPECT_EQ(ComponentHandler::Call::kEnd, calls[2].kind);
    EXPECT_TRUE(handler->isDirty());

    AudioBlock block = constantBlock(*plugin, 16, 0.5f);
    ASSERT_EQ(resultOk, plugin->process(block));
    EXPECT_FLOAT_EQ(0.6f, block.outputs[0][0][0]);  // gain 1.2
    ASSERT_EQ(1u, plugin->lastInputChanges().size());
    EXPECT_EQ(testgain::kGainId, plugin->lastInputChanges()[0].first);

    // The edit went once: the next block has no input changes.
    block = constantBlock(*plugin, 16, 0.5f);
    plugin->process(block);
    EXPECT_TRUE(plugin->lastInputChanges().empty());
    // The processor keeps the value it was given, so the gain holds without the change being sent
    // again.
    EXPECT_FLOAT_EQ(0.6f, block.outputs[0][0][15]);
    plugin->closeEditor();
}

TEST_F(GainFixture, TwoEditorsOpenedAndClosedInAnyOrderLeaveTheToolkitClosed)
{
    auto first = makePlugin();
    auto second = makePlugin();
    ASSERT_TRUE(first && second);
    std::string error;
    // The open count follows each editor, while the bundle reference is shared: it stays at 1
    // until the last editor closes, whichever that is. The second round also shows that both can
    // be opened again after everything was released.
    for (bool firstClosesFirst : {true, false}) {
        ASSERT_TRUE(first->openEditor(error)) << error;
        ASSERT_TRUE(second->openEditor(error)) << error;
        EXPECT_EQ(2, moduleCount("QpxGainTest_openCount"));
        EXPECT_EQ(1, moduleCount("QpxGainTest_hasBundleRef"));
        (firstClosesFirst ? first : second)->closeEditor();
        EXPECT_EQ(1, moduleCount("QpxGainTest_openCount"));
        EXPECT_EQ(1, moduleCount("QpxGainTest_hasBundleRef"));
        (firstClosesFirst ? second : first)->closeEditor();
        EXPECT_EQ(0, moduleCount("QpxGainTest_openCount"));
        EXPECT_EQ(0, moduleCount("QpxGainTest_hasBundleRef"));
    }
}
