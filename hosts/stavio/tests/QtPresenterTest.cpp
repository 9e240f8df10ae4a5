// The Qt front-end shows a window's controls as widgets that follow their
// values both ways, and a close by the user reaches the extension.
#include "PresenterWindows.h"
#include "QtTestApp.h"
#include "TestHost.h"

#include "QtPresenter.h"

#include "sdk/component/interfaces/iplugview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QTableWidget>
#include <QWindow>

#include <cstring>
#include <functional>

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
    QApplication::processEvents();  // shown once its opening call returned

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

namespace stavio_test {

namespace {

// Windows of one description entry ("KorvaneQpxEditor55", first titled
// "Editor" as the description has it) on a presenter of their own.
class QtPlaces : public PresenterWindows {
protected:
    QtPlaces() : PresenterWindows("KorvaneQpxEditor55", "Editor", "strip") {}
    void SetUp() override { app(); }
    static QPoint at(QWidget* w) { return w ? w->pos() : QPoint(-1, -1); }
};

} // namespace

// A window opened and named in one call shows once, under its name and
// where a window of that name was: never as "Editor" where it was put.
TEST_F(QtPlaces, AWindowNamedAsItOpensShowsOnceWhereItsNameWas)
{
    Window& first = open("Strip 1-2");
    QApplication::processEvents();
    ASSERT_NE(shown("Strip 1-2"), nullptr);
    shown("Strip 1-2")->move(310, 220);
    first.close(true);
    QApplication::processEvents();

    open("Strip 1-2");
    EXPECT_EQ(shown("Editor"), nullptr) << "shown before its name was given";
    EXPECT_EQ(shown("Strip 1-2"), nullptr) << "shown before the opening call returned";
    QApplication::processEvents();
    EXPECT_EQ(shown("Editor"), nullptr);
    EXPECT_EQ(at(shown("Strip 1-2")), QPoint(310, 220));
}

// A window once shown stays where it is when renamed, also to the name of
// a window that closed elsewhere.
TEST_F(QtPlaces, AShownWindowRenamedKeepsItsPlace)
{
    Window& one = open("Mix One");
    QApplication::processEvents();
    ASSERT_NE(shown("Mix One"), nullptr);
    shown("Mix One")->move(300, 200);
    one.close(true);
    QApplication::processEvents();

    Window& two = open("Hall Two");
    QApplication::processEvents();
    ASSERT_NE(shown("Hall Two"), nullptr);
    shown("Hall Two")->move(40, 50);
    QApplication::processEvents();
    two.setTitle(toText16("Mix One").c_str());
    QApplication::processEvents();
    EXPECT_EQ(at(shown("Mix One")), QPoint(40, 50)) << "jumped to the place of the window closed before";
}

// A window the host closes and builds again in its rebuild (its track
// moved to other ports) comes back where it was, at its size; one the
// person closed hands its place to no one.
TEST_F(QtPlaces, AWindowBuiltAgainForOtherNumbersTakesThePlaceOfTheOneItReplaces)
{
    Window& first = open("ZQ640 Channel Strip 1-2");
    QApplication::processEvents();
    QWidget* w = shown("ZQ640 Channel Strip 1-2");
    ASSERT_NE(w, nullptr);
    const QRect place(QPoint(420, 130), w->size() + QSize(30, 20));
    w->move(place.topLeft());
    w->resize(place.size());
    rebuild([&] { first.close(true); },  // its controller went
            [&] { open("ZQ640 Channel Strip 3-4"); });
    w = shown("ZQ640 Channel Strip 3-4");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(QRect(w->pos(), w->size()), place);

    // Closed by the person: the next one of other numbers is not put there.
    w->move(500, 300);
    w->close();
    QApplication::processEvents();
    ASSERT_EQ(shown("ZQ640 Channel Strip 3-4"), nullptr);
    rebuild([] {}, [&] { open("ZQ640 Channel Strip 5-6"); });
    EXPECT_NE(at(shown("ZQ640 Channel Strip 5-6")), QPoint(500, 300));
}

// The place of the window being replaced wins over a place remembered for
// the new title, whatever the title becomes (a mono strip's editor becoming
// a pair's and back, a title never seen); a place that no window took in
// its rebuild is taken by none later.
TEST_F(QtPlaces, TheReplacedWindowsPlaceWinsWhateverTheTitleBecomes)
{
    // "... 3-4" was last at 200,450.
    Window& earlier = open("ZQ640 Channel Strip 3-4");
    QApplication::processEvents();
    ASSERT_NE(shown("ZQ640 Channel Strip 3-4"), nullptr);
    shown("ZQ640 Channel Strip 3-4")->move(200, 450);
    earlier.close(true);
    QApplication::processEvents();

    Window* now = &open("ZQ640 Channel Strip 1");
    QApplication::processEvents();
    ASSERT_NE(shown("ZQ640 Channel Strip 1"), nullptr);
    shown("ZQ640 Channel Strip 1")->move(100, 400);
    struct Step {
        const char* title;    // the track's new editor
        QPoint movedTo;       // where the person puts it then
    };
    const Step steps[] = {
        {"ZQ640 Channel Strip 3-4", {120, 380}},  // mono to a pair, its title seen before
        {"ZQ640 Channel Strip 1", {140, 360}},    // and back
        {"ZQ640 Channel Strip 5-6", {160, 340}},  // a title never seen
        {"ZQ640 Channel Strip 9-10", {180, 320}}, // across channel 9/10
    };
    QPoint was(100, 400);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.title);
        rebuild([&] { now->close(true); }, [&] { now = &open(step.title); });
        ASSERT_NE(shown(step.title), nullptr);
        EXPECT_EQ(at(shown(step.title)), was);
        shown(step.title)->move(step.movedTo);
        QApplication::processEvents();
        was = step.movedTo;
    }

    // Closed in a rebuild that built nothing (the device went): the next
    // rebuild's new window is not put there.
    rebuild([&] { now->close(true); });
    rebuild([] {}, [&] { open("ZQ640 Channel Strip 7-8"); });
    EXPECT_NE(at(shown("ZQ640 Channel Strip 7-8")), was);
}

// A window the person moved and resized just before it was replaced (the
// window system's report of it not yet delivered to the widget) comes back
// where he put it: rebuilt by the host in its stead, closed and opened
// again, or opened anew while it still shows.
TEST_F(QtPlaces, AWindowReplacedAsItWasMovedComesBackWhereItWasPut)
{
    enum How { rebuilt, openedAgain, replacedWhileShown };
    const struct {
        How how;
        const char* title;
    } cases[] = {{rebuilt, "Audio 1"}, {openedAgain, "Audio 2"}, {replacedWhileShown, "Audio 3"}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Window& before = open(c.title);
        QApplication::processEvents();
        QWidget* w = shown(c.title);
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->windowHandle(), nullptr);
        const QRect place(QPoint(600, 420 - 100 * n++), w->size() + QSize(40, 30));
        // Moved by the window system; its report still queued.
        w->windowHandle()->setFramePosition(place.topLeft());
        w->windowHandle()->resize(place.size());
        ASSERT_NE(QRect(w->pos(), w->size()), place) << "the widget heard of the move at once";

        if (c.how == rebuilt) {
            rebuild([&] { before.close(true); }, [&] { open(c.title); });
        } else if (c.how == openedAgain) {
            before.close(true);
            open(c.title);
            QApplication::processEvents();
        } else {
            open(c.title);
            QApplication::processEvents();
            before.close(true);
            QApplication::processEvents();
        }
        QWidget* again = shown(c.title);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(QRect(again->pos(), again->size()), place)
            << "shown at (" << again->x() << ", " << again->y() << ") " << again->width() << "x" << again->height();
    }
}

// Two windows replaced in one rebuild: each new one takes the place of the
// one of its kind, numbers of one digit or two alike ("7-8" and "9-10"),
// whichever opens first.
TEST_F(QtPlaces, WindowsReplacedTogetherKeepTheirOwnPlaces)
{
    Window& mono = open("ZQ640 Channel Strip 1");
    Window& pair = open("ZQ640 Channel Strip 7-8");
    QApplication::processEvents();
    ASSERT_NE(shown("ZQ640 Channel Strip 1"), nullptr);
    ASSERT_NE(shown("ZQ640 Channel Strip 7-8"), nullptr);
    shown("ZQ640 Channel Strip 1")->move(60, 70);
    shown("ZQ640 Channel Strip 7-8")->move(600, 300);
    QApplication::processEvents();
    rebuild(
        [&] {
            mono.close(true);
            pair.close(true);
        },
        [&] {
            open("ZQ640 Channel Strip 9-10");
            open("ZQ640 Channel Strip 2");
        });
    EXPECT_EQ(at(shown("ZQ640 Channel Strip 9-10")), QPoint(600, 300));
    EXPECT_EQ(at(shown("ZQ640 Channel Strip 2")), QPoint(60, 70));
}

} // namespace stavio_test
