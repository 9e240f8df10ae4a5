// The Qt front-end shows a window's controls as widgets that follow their
// values both ways, and a close by the user reaches the extension.
#include "QtTestApp.h"
#include "TestHost.h"

#include "QtPresenter.h"

#include "sdk/component/interfaces/iplugview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QTableWidget>

#include <cstring>

namespace stavio_test {

TEST_F(HostTest, QtWindowFollowsTheValuesAndReportsUserChanges)
{
    app();
    start();
    QtPresenter presenter(host->getAnswers());
    host->getWindows().setPresenter(&presenter);
    ASSERT_TRUE(host->getDeviceService().openMenuEntry("Test Hardware Setup"));
    Window* w = host->getWindows().findOpen("TestPanel");
    ASSERT_NE(w, nullptr);

    QWidget* shown = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "TestPanel" && top->isVisible())
            shown = top;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->windowTitle(), "Test Panel");

    auto combos = shown->findChildren<QComboBox*>();
    ASSERT_EQ(combos.size(), 1);
    EXPECT_EQ(combos[0]->count(), 3);
    EXPECT_EQ(combos[0]->currentText(), "Off");
    auto checks = shown->findChildren<QCheckBox*>();
    ASSERT_EQ(checks.size(), 1);
    auto sliders = shown->findChildren<QSlider*>();
    ASSERT_EQ(sliders.size(), 3);  // volume, level, gain of the sub-view
    ASSERT_EQ(shown->findChildren<QTableWidget*>().size(), 1);
    EXPECT_EQ(shown->findChildren<QTableWidget*>()[0]->item(1, 0)->text(), "Mix 2");

    // The value moves the widget...
    w->findControl("mode")->value->setInt(1, false);
    EXPECT_EQ(combos[0]->currentText(), "Low");
    // ...and the widget moves the value, which reaches the module.
    clearEvents();
    host->getAnswers().alerts.push_back({1, false});
    combos[0]->setCurrentIndex(2);
    EXPECT_NE(events().find("changed mode 2 2\n"), std::string::npos);
    sliders[0]->setValue(1000);
    EXPECT_EQ(w->findControl("volume")->value->displayText(), "10.0");

    // Closing the Qt window is a user close.
    clearEvents();
    shown->close();
    QApplication::processEvents();
    EXPECT_NE(events().find("window closed by user\n"), std::string::npos);
    EXPECT_EQ(host->getWindows().findOpen("TestPanel"), nullptr);
    host->shutdown();
    host->getWindows().setPresenter(nullptr);
}

namespace {

// A plug-in's editor view that tells whether it is attached to a parent.
class EditorView final : public IPlugView {
public:
    bool onParent = false;
    ResultCode isPlatformTypeSupported(const char8*) override { return resultOk; }
    ResultCode attached(void*, const char8*) override { return onParent = true, resultOk; }
    ResultCode removed() override { return onParent = false, resultOk; }
    ResultCode onWheel(float) override { return resultOk; }
    ResultCode onKeyDown(char16, int16, int16) override { return resultFalse; }
    ResultCode onKeyUp(char16, int16, int16) override { return resultFalse; }
    ResultCode getSize(ViewRect* r) override
    {
        *r = ViewRect{0, 0, 200, 120};
        return resultOk;
    }
    ResultCode onSize(ViewRect*) override { return resultOk; }
    ResultCode onFocus(bool) override { return resultOk; }
    ResultCode setFrame(IPlugFrame*) override { return resultOk; }
    ResultCode canResize() override { return resultFalse; }
    ResultCode checkSizeConstraint(ViewRect*) override { return resultOk; }
    ResultCode queryInterface(const TUID _iid, void** obj) override
    {
        if (queryInterfaceAs<IPlugView>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
            return resultOk;
        *obj = nullptr;
        return noInterface;
    }
    QPX_PLAIN_REFCOUNT(refCount)

private:
    int32 refCount = 1;
};

// A controller whose "editor" view is the plug-in's.
class EditorController final : public IPlugController, public IViewBuilder {
public:
    explicit EditorController(EditorView* v) : view(v) {}
    ResultCode getParameter(const char8*, IParameter** out) override { return *out = nullptr, resultFalse; }
    ResultCode parameterChanged(IParameter*, int32) override { return resultOk; }
    ResultCode createView(const char8* name, void*, FUnknown** out) override
    {
        if (std::strcmp(name, "editor") != 0)
            return resultFalse;
        view->addRef();
        *out = view.get();
        return resultOk;
    }
    ResultCode queryInterface(const TUID _iid, void** obj) override
    {
        if (queryInterfaceAs<IPlugController>(_iid, obj, this) || queryInterfaceAs<IViewBuilder>(_iid, obj, this) ||
            queryInterfaceAs<FUnknown>(_iid, obj, static_cast<IPlugController*>(this)))
            return resultOk;
        *obj = nullptr;
        return noInterface;
    }
    QPX_PLAIN_REFCOUNT(refCount)

private:
    IPtr<EditorView> view;
    int32 refCount = 1;
};

} // namespace

// The module that made the view may end it as soon as the window is closed
// (an effect pane torn down in the same idle call): the view must be off its
// parent by then, not at the widget's deferred deletion.
TEST(QtPresenterEditor, AClosedWindowTakesThePlugInViewOffAtOnce)
{
    app();
    ScriptedAnswers answers;
    QtPresenter presenter(answers);
    WindowRegistry registry(&presenter);
    GuiNode view{"view", {{"name", "editor"}}, {}};
    GuiNode node{"window", {{"name", "Strip"}, {"title", "Strip"}}, {view}};
    IPtr<EditorView> editor(new EditorView, false);
    IPtr<EditorController> controller(new EditorController(editor.get()), false);
    IPtr<Window> window(new Window(registry, nullptr, node, controller.get()), false);
    ASSERT_EQ(window->open(), resultOk);
    EXPECT_TRUE(editor->onParent) << "the window shows the plug-in's editor";

    window->close(true);
    EXPECT_FALSE(editor->onParent) << "still attached after the close";
    window->dispose();
    QApplication::processEvents();
}

} // namespace stavio_test
