// The editor view and its hosting control over a recording framework
// editor: what the host's mouse, wheel and keys become for the editor, the
// view's life (open, size, close) and the editor announced to the processor.
#include "module/YQpx3ControlWrapper.h"
#include "module/YQpx3ControllerWrapper.h"
#include "module/YQpx3EditorViewWrapper.h"

#include "framework/gui/YEvent.h"
#include "framework/gui/YGuiEditor.h"

#include "gui/cframe.h"

#include "NSView.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Ostrel;
using namespace Ostrel::Qpx;
using namespace QPXGUI;

namespace {

// One recorded call. The three numbers are shared by all kinds of input, so check the kind before
// reading them; a slot that a kind has no use for holds 0, as the last two do for a wheel.
struct Input {
    std::string what;
    long a, b, c;  // buttons/character/steps, modifiers, key
};

// Records what reaches the framework editor; DoKeyDown and DoKeyRepeat take
// the keys while takeKeys is set.
class SpyEditor : public YGuiEditor {
public:
    // The size is set before the editor reaches the view, because SetGuiEditor is where the view
    // takes it over: a 50 by 40 editor makes the view 50 wide without any open.
    explicit SpyEditor(YEditorWrapper* wrapper, long width = 200, long height = 100) : YGuiEditor(wrapper)
    {
        SetSize(width, height);
    }
    // With growOnOpen the editor changes size inside the open call, from 200 by 100 to 300 by 150,
    // so a view that read the size only beforehand would report the old one.
    void DoOpen(const YPoint&) override
    {
        if (growOnOpen)
            SetSize(300, 150);
        open = true;
    }
    void DoClose() override { open = false; }
    // No view tree here.
    void SetOffset(const YPoint&) override {}
    bool IsOpen() override { return open; }
    bool DoMouseDown(YEvent*, const YPoint&, long buttons, long modifiers, unsigned long) override
    {
        inputs.push_back({"down", buttons, modifiers, 0});
        return takeMouse;
    }
    bool DoMouseWheel(YEvent*, const YPoint&, long delta, unsigned long) override
    {
        inputs.push_back({"wheel", delta, 0, 0});
        return true;
    }
    // The answer does more than set the control's return value: refusing a repeat also drops the
    // key from the control's held keys.
    bool DoKeyDown(YEvent*, char ch, long modifiers, long key, unsigned long) override
    {
        inputs.push_back({"key down", ch, modifiers, key});
        return takeKeys;
    }
    bool DoKeyRepeat(YEvent*, char ch, long modifiers, long key, unsigned long) override
    {
        inputs.push_back({"key repeat", ch, modifiers, key});
        return takeKeys;
    }
    bool DoKeyUp(YEvent*, char ch, long modifiers, long key, unsigned long) override
    {
        inputs.push_back({"key up", ch, modifiers, key});
        return true;
    }
    void SetDialEditMode(long mode) override { dialMode = mode; }

    bool open = false;
    bool growOnOpen = false;
    bool takeMouse = true;
    bool takeKeys = true;
    // Starts at a value the tests do not expect, so that a 0 found later proves SetDialEditMode
    // was called.
    long dialMode = -1;
    std::vector<Input> inputs;
};

// The controller as the view sees it: messages it sends to the processor.
class SpyController : public YQpx3ControllerWrapper {
public:
    // The payload is the editor's address as eight bytes, copied out with memcpy because data has
    // no promised alignment. Any other size, or no data, is recorded as address 0.
    ResultCode sendBinaryMessage(const char* id, const char*, const void* data, uint32 size) override
    {
        uint64 address = 0;
        if (data && size == 8)
            std::memcpy(&address, data, 8);
        sent.emplace_back(id, address);
        return resultOk;
    }
    std::vector<std::pair<std::string, uint64>> sent;
};

class EditorViewTest : public ::testing::Test {
protected:
    // The order is fixed by the constructors: the view needs the controller and the editor needs
    // the view. SetGuiEditor already sends a message, so each test starts with one entry in sent.
    EditorViewTest()
    {
        controller = new SpyController;
        view = new YQpx3EditorViewWrapper(controller);
        editor = new SpyEditor(view);
        view->SetGuiEditor(editor);
        parent = NSView::create(NSMakeRect(0, 0, 400, 300));
    }
    // removed() runs after every test, including those that never attached or have already removed
    // the view, so it must accept a view that is not open. The view goes before the parent and the
    // controller it was given.
    ~EditorViewTest() override
    {
        view->removed();
        view->release();
        parent->release();
        controller->release();
    }
    void attach() { ASSERT_EQ(resultOk, view->attached(parent, kPlatformTypeNSView)); }
    // Ask again after each attach or removal instead of keeping the pointer: removed() leaves the
    // view without a control.
    YQpx3ControlWrapper* control() { return view->GetHostingControl(); }

    SpyController* controller;
    YQpx3EditorViewWrapper* view;
    SpyEditor* editor;
    NSView* parent;
};

// Small distances fall into two groups: 0.1 gives no step, while 0.5 and -0.3 are raised to one
// whole step in their direction. Larger ones are cut towards zero, so -2.7 becomes -2 and not -3.
// The exact threshold is not pinned down by these cases.
TEST_F(EditorViewTest, WheelDistancesBecomeWholeSteps)
{
    attach();
    const struct {
        float distance;
        long steps;
    } kCases[] = {{0.1f, 0}, {0.5f, 1}, {-0.3f, -1}, {2.0f, 2}, {-2.7f, -2}, {0.f, 0}};
    for (const auto& c : kCases) {
        editor->inputs.clear();
        EXPECT_TRUE(control()->onWheel(CPoint(10, 10), c.distance, 0));
        // One call is expected for every distance, so a wheel event of 0 steps still reaches the
        // editor.
        ASSERT_EQ(1u, editor->inputs.size());
        EXPECT_EQ(c.steps, editor->inputs[0].a) << c.distance;
    }
}

// A right click arrives with the same two numbers as a left click with bit 128, namely 1 and 2, so
// the editor cannot tell them apart by these.
TEST_F(EditorViewTest, ButtonsAndModifiersAreTranslated)
{
    attach();
    const struct {
        const char* name;
        long toolkit;
        long buttons, modifiers;
    } kCases[] = {
        {"left", kMouseLeft, 1, 0},
        {"right click: primary with 2", kMouseRight, 1, 2},
        {"middle", kMouseMiddle, 2, 0},
        {"shift", kMouseLeft | 16, 1, 1},
        {"bit 32", kMouseLeft | 32, 1, 8},
        {"bit 64", kMouseLeft | 64, 1, 4},
        {"bit 128", kMouseLeft | 128, 1, 2},
    };
    for (const auto& c : kCases) {
        editor->inputs.clear();
        CPoint where(5, 5);
        EXPECT_EQ(kMouseEventHandled, control()->onMouseDown(where, c.toolkit)) << c.name;
        ASSERT_EQ(1u, editor->inputs.size());
        EXPECT_EQ(c.buttons, editor->inputs[0].a) << c.name;
        EXPECT_EQ(c.modifiers, editor->inputs[0].b) << c.name;
    }
    // When the editor refuses the press, the control still reports it as handled but asks for no
    // move or up events.
    editor->takeMouse = false;
    CPoint where(5, 5);
    EXPECT_EQ(kMouseDownEventHandledButDontNeedMovedOrUpEvents, control()->onMouseDown(where, kMouseLeft));
    EXPECT_EQ(0, editor->dialMode) << "the frame's knob mode without a host mode";
}

// The translation is a free function, so nothing is attached here. A virtual key can yield both a
// character and a key number, while the plain characters 9 and 32 get key numbers without any
// virtual key. The case with all four modifiers proves only their sum, 15; command alone pins its
// bit to 2.
TEST_F(EditorViewTest, KeysFollowTheTable)
{
    const struct {
        const char* name;
        QpxKeyCode in;
        char character;
        long key, modifiers;
    } kCases[] = {
        {"numeric pad 5", {0, VKEY_NUMPAD5, 0}, '5', 24, 0},
        {"numeric pad 0", {0, VKEY_NUMPAD0, 0}, '0', 19, 0},
        {"enter", {0, VKEY_ENTER, 0}, 3, 5, 0},
        {"delete", {0, VKEY_DELETE, 0}, 127, 3, 0},
        {"page up", {0, VKEY_PAGEUP, 0}, 0, 11, 0},
        {"F12", {0, VKEY_F12, 0}, 0, 47, 0},
        {"equals", {0, 57, 0}, '=', 29, 0},
        {"divide", {0, VKEY_DIVIDE, 0}, '/', 33, 0},
        {"plain tab character", {9, 0, 0}, 9, 14, 0},
        {"plain space character", {32, 0, 0}, 32, 13, 0},
        {"a letter", {'a', 0, 0}, 'a', 0, 0},
        {"modifiers", {'a', 0, MODIFIER_SHIFT | MODIFIER_ALTERNATE | MODIFIER_COMMAND | MODIFIER_CONTROL}, 'a', 0,
         1 | 4 | 2 | 8},
        {"command alone", {'a', 0, MODIFIER_COMMAND}, 'a', 0, 2},
    };
    for (const auto& c : kCases) {
        const YQpx3KeyInput k = YQpx3TranslateKey(c.in);
        EXPECT_EQ(c.character, k.character) << c.name;
        EXPECT_EQ(c.key, k.key) << c.name;
        EXPECT_EQ(c.modifiers, k.modifiers) << c.name;
    }
}

// The same key code is sent each time; the control itself tells a press from a repeat by the keys
// it holds. Down, down, up, down therefore becomes press, repeat, release, press.
TEST_F(EditorViewTest, AKeyHeldIsRepeatedAndReleasedOnUp)
{
    attach();
    QpxKeyCode up{0, VKEY_UP, 0};
    EXPECT_EQ(kKeyHandled, control()->onKeyDown(up));
    EXPECT_EQ(kKeyHandled, control()->onKeyDown(up));
    EXPECT_EQ(kKeyHandled, control()->onKeyUp(up));
    EXPECT_EQ(kKeyHandled, control()->onKeyDown(up));
    ASSERT_EQ(4u, editor->inputs.size());
    EXPECT_EQ("key down", editor->inputs[0].what);
    EXPECT_EQ("key repeat", editor->inputs[1].what);
    EXPECT_EQ("key up", editor->inputs[2].what);
    EXPECT_EQ("key down", editor->inputs[3].what) << "released: a new press";

    // A repeat the editor refuses lets the key go: the next press is new.
    editor->takeKeys = false;
    // The key is still held from the fourth event above, so this one goes out as a repeat before
    // it is refused.
    EXPECT_EQ(kKeyNotHandled, control()->onKeyDown(up));
    EXPECT_EQ("key repeat", editor->inputs.back().what);
    EXPECT_TRUE(control()->GetHeldKeys().empty());
    EXPECT_EQ(kKeyNotHandled, control()->onKeyDown(up));
    EXPECT_EQ("key down", editor->inputs.back().what);
}

TEST_F(EditorViewTest, OpenTwiceIsRefusedAndTheEditorsGrowthIsTaken)
{
    editor->growOnOpen = true;
    attach();
    ASSERT_NE(nullptr, control());
    ViewRect size{};
    view->getSize(&size);
    EXPECT_EQ(300, size.getWidth()) << "the size the editor took in DoOpen";
    EXPECT_EQ(150, size.getHeight());
    // The hosting control must follow the growth too, not only the size the view reports to the
    // host.
    EXPECT_EQ(300, control()->getViewSize().width());

    YQpx3ControlWrapper* first = control();
    EXPECT_FALSE(view->open(parent));
    EXPECT_EQ(first, control()) << "nothing new made";

    // Removal closes the editor and drops both the control and the native view.
    view->removed();
    EXPECT_FALSE(editor->open);
    EXPECT_EQ(nullptr, control());
    EXPECT_EQ(nullptr, view->QRP_GetNSView());
}

TEST_F(EditorViewTest, EditorsAreAnnouncedToTheProcessor)
{
    // Nothing is attached in this test: the announcement comes from SetGuiEditor in the fixture,
    // not from opening the view.
    ASSERT_EQ(1u, controller->sent.size());
    EXPECT_EQ("ConnectEditorPointer", controller->sent[0].first);
    EXPECT_EQ(uint64(reinterpret_cast<uintptr_t>(editor)), controller->sent[0].second);

    // Replacing an editor sends two messages, the old address disconnected first and then the new
    // one connected, so the processor is not told of two editors at once. From here the old
    // pointer is compared only as a number.
    auto* second = new SpyEditor(view, 50, 40);
    view->SetGuiEditor(second);
    ASSERT_EQ(3u, controller->sent.size());
    EXPECT_EQ("DisconnectEditorPointer", controller->sent[1].first);
    EXPECT_EQ(uint64(reinterpret_cast<uintptr_t>(editor)), controller->sent[1].second);
    EXPECT_EQ("ConnectEditorPointer", controller->sent[2].first);
    ViewRect size{};
    view->getSize(&size);
    EXPECT_EQ(50, size.getWidth());
    view->SetGuiEditor(second);
    EXPECT_EQ(3u, controller->sent.size()) << "the same editor again: nothing";
    editor = second;
}

TEST_F(EditorViewTest, PlatformTypesAndFocus)
{
    EXPECT_EQ(resultOk, view->isPlatformTypeSupported(kPlatformTypeNSView));
    EXPECT_EQ(resultFalse, view->isPlatformTypeSupported(kPlatformTypeHIView));
    EXPECT_EQ(resultFalse, view->onFocus(true));
}

} // namespace
