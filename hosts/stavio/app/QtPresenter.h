// The Qt front-end of the host: windows and dialogs of GUI descriptions as
// Qt windows whose widgets follow their values (a list as a combo box, on/off
// as a check box, numbers as sliders with their text, editable texts as edit
// fields and read-only ones as labels, radio buttons, pages as tabs,
// matrices as tables, a pane's "presets" view as its preset browser), in a
// window that scrolls when the screen is smaller, and alerts as message
// boxes. A window keeps its place while it is open, and one closed and
// opened again (by the user, or built anew by the host or an extension)
// comes back where it was; one built in the host's rebuild in the stead of
// another (its track moved) takes that one's place, whatever its title; a
// track's pane built for a new controller shows in the same window, the
// keyboard on the same control. Answers a script queued are used first, so
// a scenario runs the same under a display.
#pragma once

#include "Presenter.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QVBoxLayout;

namespace stavio {

class WindowWidget;

// [main thread] all methods.
class QtPresenter : public QObject, public Presenter {
    Q_OBJECT
public:
    explicit QtPresenter(ScriptedAnswers& answers);
    ~QtPresenter() override;

    void showWindow(Window& window) override;
    void hideWindow(Window& window) override;
    void updateWindow(Window& window) override;
    int32 runDialog(Window& dialog) override;
    AlertAnswer showAlert(const AlertRequest& request) override;
    void closingToRebuild(bool on) override;
    void rebuildEnds() override;
    void takeOver(Window& old, Window& now) override;
    // Run every interval ms while an alert waits for its answer: the
    // modules' idle work goes on under it (the alert's own loop never fires
    // the host's idle timer, which is the one that showed it).
    void setModalIdle(std::function<void()> idle, int intervalMs)
    {
        modalIdle = std::move(idle);
        modalIdleMs = intervalMs;
    }

    // Widgets of a form, bound to its values, into layout.
    static void buildForm(std::vector<FormControl>& controls, QVBoxLayout* layout, QWidget* parent);
    // Sizes a window to its form, within the screen (the form scrolls).
    static void fitToScreen(QWidget* window);
    // A window shown whose form, rebuilt, no longer fits it grows to the
    // form, within the screen; it never shrinks.
    static void growToForm(QWidget* window);

private:
    static QWidget* tabsWidget(FormControl& tabs, QWidget* parent);
    // The window's form in the widget; the keyboard stays on the control at
    // the same place of the form when the widget had it.
    void fill(Window& window, QWidget* widget);
    // A window built on opening, shown once the opening call returned.
    void showOpened(WindowWidget* widget);
    // A new window where the one of its title it replaces is, or where the
    // window it was built in the stead of was, or where the last one of its
    // title was when it closed; else where it was put.
    void placeAsBefore(Window& window, WindowWidget* widget);
    ScriptedAnswers& answers;
    std::function<void()> modalIdle;
    int modalIdleMs = 0;
    std::map<Window*, QPointer<QWidget>> widgets;
    // Where the windows of each title were when they last closed.
    std::map<std::string, QRect> places;
    // A window opened while windows closed to be rebuilt wait for theirs
    // takes the place of the one it replaces when it shows.
    void inherit(WindowWidget& widget);
    // The windows the host closed to rebuild them, by description name and
    // title, until its rebuild ends; the windows opened meanwhile, in order.
    bool closingToRebuild_ = false;
    struct HandedOn {
        std::string name;
        std::string title;
        QRect place;
        bool active;  // it had the keyboard
    };
    std::vector<HandedOn> handedOn;
    std::vector<std::pair<Window*, QPointer<WindowWidget>>> openingOrder;
};

} // namespace stavio
