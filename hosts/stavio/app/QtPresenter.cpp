#include "QtPresenter.h"

#include "ThreadRule.h"

#include "PresetBrowserWidget.h"

#include "AttachedEditor.h"

#include "sdk/component/interfaces/iplugview.h"


#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QSlider>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#ifdef STAVIO_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace stavio {

// A window the user can close: the host hears of it as a user close.
class WindowWidget : public QWidget {
public:
    explicit WindowWidget(Window* w) : window(w) { setAttribute(Qt::WA_DeleteOnClose, false); }
    void setWindow(Window* w) { window = w; }
    bool hostClosing = false;
    // The form it shows, as the window counts them.
    uint64_t form = 0;
    // Taken over by a window built anew: it shows as it is when that one opens.
    bool takenOver = false;
    // Built but not shown until the opening call returns to the event loop:
    // a title given then (an extension names its window right after opening
    // it) picks the window's place, and it shows there under that title.
    bool opening = false;
    // Opened in a rebuild of the host's: the place of the window it replaces
    // (its size too when of its kind).
    bool inherits = false;
    QRect inherited;
    bool inheritedActive = false;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        if (!hostClosing && window) {
            IPtr<Window> hold(window);
            e->ignore();
            window->userClose();  // the host hides this widget through hideWindow
            return;
        }
        QWidget::closeEvent(e);
    }

private:
    Window* window;
};

namespace {

QString qt(const std::string& s)
{
    return QString::fromUtf8(s.c_str());
}

QString qt16(const char16* s)
{
    return s ? QString::fromUtf16(reinterpret_cast<const char16_t*>(s)) : QString();
}

// Keeps a listener on value while widget lives.
template <class F>
void follow(HostValue* value, QWidget* widget, F update)
{
    IPtr<HostValue> hold(value);
    QPointer<QWidget> guard(widget);
    int id = value->addListener([guard, update](HostValue& v, HostValue::Change c, int32 row) {
        if (guard && c != HostValue::Change::EditEnded)  // nothing to show
            update(v, c, row);
    });
    QObject::connect(widget, &QObject::destroyed, [hold, id]() { hold->removeListener(id); });
}

// A person's edit in a form, told to its controller.
void userEdit(HostValue* v, const std::function<void()>& set)
{
    IPtr<HostValue> hold(v);
    v->beginEdit();
    set();
    v->endEdit();
}

// The titles of one kind of window for other channels: the same but for
// their numbers ("... Channel Strip 1-2", "... Channel Strip 3-4"); with
// ranges set, a range of numbers counts as one ("... Channel Strip 5" too).
std::string withoutNumbers(const std::string& title, bool ranges = false)
{
    std::string out;
    for (size_t i = 0; i < title.size(); ++i) {
        const char c = title[i];
        const bool digit = c >= '0' && c <= '9';
        const bool dash = ranges && c == '-' && !out.empty() && out.back() == '#' && i + 1 < title.size() &&
                          title[i + 1] >= '0' && title[i + 1] <= '9';
        if (!digit && !dash)
            out += c;
        else if (out.empty() || out.back() != '#')
            out += '#';
    }
    return out;
}

QWidget* matrixWidget(HostValue* v, QWidget* parent)
{
    auto* table = new QTableWidget(parent);
    // Tab goes on to the window's next control, as from any other; the
    // arrows move between the cells.
    table->setTabKeyNavigation(false);
    table->setColumnCount(3);
    table->setHorizontalHeaderLabels({"Name", "Value", "On"});
    table->horizontalHeader()->setStretchLastSection(true);
    auto refill = [table](HostValue& m) {
        QSignalBlocker block(table);
        IMatrixDef* def = m.getDefinition();
        table->setRowCount(m.getRowCount());
        for (int32 r = 0; r < m.getRowCount(); ++r) {
            const char16* name = nullptr;
            const char16* value = nullptr;
            bool state = false;
            if (def) {
                // A definition may hand out one buffer for every text: copy each at once.
                QString nameText = def->getString(r, "name", &name) == resultOk ? qt16(name) : QString();
                QString valueText = def->getString(r, "value", &value) == resultOk ? qt16(value) : QString();
                def->getState(r, "state", &state);
                table->setItem(r, 0, new QTableWidgetItem(nameText));
                table->setItem(r, 1, new QTableWidgetItem(valueText));
            }
            auto* on = new QTableWidgetItem;
            on->setCheckState(state ? Qt::Checked : Qt::Unchecked);
            table->setItem(r, 2, on);
            if (table->item(r, 0))
                table->item(r, 0)->setFlags(Qt::ItemIsEnabled | (m.isRowSelected(r) ? Qt::ItemIsSelectable : Qt::NoItemFlags));
        }
        // Every row in sight, up to ten; more scroll.
        const int rows = std::min(m.getRowCount(), 10);
        table->setMinimumHeight(table->horizontalHeader()->sizeHint().height() +
                                rows * table->verticalHeader()->defaultSectionSize() + 2 * table->frameWidth() + 2);
        // Every column with its whole header in sight (the last one takes
        // what room is left).
        int width = table->verticalHeader()->sizeHint().width() + 2 * table->frameWidth() + 2;
        for (int c = 0; c < table->columnCount(); ++c) {
            if (c + 1 < table->columnCount()) {
                table->resizeColumnToContents(c);
                width += table->columnWidth(c);
            } else {
                // Stretched from its own width up, never from the default.
                // The table needs its own width, not the stretched one it
                // has once shown: that would widen the form at each refill.
                const int own = table->horizontalHeader()->sectionSizeHint(c);
                table->setColumnWidth(c, own);
                width += own;
            }
        }
        if (m.getRowCount() > rows)
            width += table->verticalScrollBar()->sizeHint().width();
        table->setMinimumWidth(width);
    };
    refill(*v);
    follow(v, table, [refill](HostValue& m, HostValue::Change, int32) { refill(m); });
    IPtr<HostValue> hold(v);
    QObject::connect(table, &QTableWidget::itemChanged, [hold, refill](QTableWidgetItem* item) {
        IMatrixDef* def = hold->getDefinition();
        if (!def)
            return;
        if (item->column() == 1) {
            Text16 t = toText16(item->text().toStdString());
            def->setString(item->row(), "value", t.c_str());
        } else if (item->column() == 2) {
            def->setState(item->row(), "state", item->checkState() == Qt::Checked);
        }
        refill(*hold);
    });
    return table;
}

const char* const kPlugInEditor = "plug-in editor";

// A plug-in's editor view among the form's views.
Ostrel::IPtr<Ostrel::IPlugView> plugViewOf(Ostrel::FUnknown* view)
{
    Ostrel::IPlugView* plug = nullptr;
    if (!view || view->queryInterface(Ostrel::IPlugView::iid, reinterpret_cast<void**>(&plug)) != Ostrel::resultOk)
        return Ostrel::IPtr<Ostrel::IPlugView>();
    return Ostrel::IPtr<Ostrel::IPlugView>(plug, false);
}

#ifdef STAVIO_HAVE_XCB
// A connection of its own to the X server, to ask where a window is now.
xcb_connection_t* xServer()
{
    struct Connection {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        ~Connection() { xcb_disconnect(c); }
    };
    static Connection server;
    return xcb_connection_has_error(server.c) ? nullptr : server.c;
}

// The window's client area on the root window as the X server has it now.
bool xPlace(QWindow& window, QRect& out)
{
    xcb_connection_t* c = xServer();
    if (!c)
        return false;
    const xcb_window_t id = xcb_window_t(window.winId());
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), &error);
    free(error);
    if (!g)
        return false;
    error = nullptr;
    xcb_translate_coordinates_reply_t* t =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, g->root, 0, 0), &error);
    free(error);
    if (t) {
        const qreal ratio = window.devicePixelRatio() > 0 ? window.devicePixelRatio() : 1;
        out = QRect(QPoint(int(t->dst_x / ratio), int(t->dst_y / ratio)),
                    QSize(int(g->width / ratio), int(g->height / ratio)));
    }
    free(t);
    free(g);
    return t != nullptr;
}
#endif

// Where a shown window is (its frame's corner, its size) as the window
// system has it now: a move or resize made there reaches the widget only
// with events handled after the present one (a window closed as the person
// moves it would else be remembered where it was before).
QRect placeOf(QWidget* widget)
{
    QWindow* native = widget->windowHandle();
    if (!native || !widget->isVisible())
        return QRect(widget->pos(), widget->size());
#ifdef STAVIO_HAVE_XCB
    QRect client;
    if (QGuiApplication::platformName() == "xcb" && xPlace(*native, client)) {
        const QMargins frame = native->frameMargins();
        return QRect(client.topLeft() - QPoint(frame.left(), frame.top()), client.size());
    }
#endif
    return QRect(native->framePosition(), native->size());
}

// Grows a shown window whose form grew past it: a line of text added or
// lengthened (a refusal above an editor, a value's longer text) takes its
// room from the window, never from the controls below it. A window the
// user made smaller than its form stays so until the form grows.
class GrowWithForm : public QObject {
public:
    explicit GrowWithForm(QWidget* body) : QObject(body), body(body) { body->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != body || event->type() != QEvent::LayoutRequest || !body->window()->isVisible())
            return false;
        QSize least = body->minimumSizeHint();
        if (body->hasHeightForWidth())
            least.setHeight(std::max(least.height(), body->heightForWidth(body->width())));
        if (!last.isValid() || least.width() > last.width() || least.height() > last.height())
            QtPresenter::growToForm(body->window());
        last = least;
        return false;
    }

private:
    QWidget* body;
    QSize last;
};

} // namespace

void QtPresenter::buildForm(std::vector<FormControl>& controls, QVBoxLayout* layout, QWidget* parent)
{
    for (FormControl& c : controls) {
        HostValue* v = c.value.get();
        QString label = qt(c.label.empty() ? c.valueName : c.label);
        if (c.type == "label") {
            layout->addWidget(new QLabel(label, parent));
            continue;
        }
        if (c.type == "subview" || c.type == "page") {
            // A sub-controller's name is no title: only a label makes a box.
            QWidget* box = c.label.empty() ? new QWidget(parent) : new QGroupBox(label, parent);
            auto* inner = new QVBoxLayout(box);
            if (c.label.empty())
                inner->setContentsMargins(0, 0, 0, 0);
            buildForm(c.children, inner, box);
            layout->addWidget(box);
            continue;
        }
        if (c.type == "tabs") {
            layout->addWidget(tabsWidget(c, parent));
            continue;
        }
        if (c.type == "view") {
            FUnknownPtr<PresetBrowserView> presets(c.view.get());
            if (presets) {
                layout->addWidget(new PresetBrowserWidget(presets->getBrowser(), parent));
                continue;
            }
            if (Ostrel::IPtr<Ostrel::IPlugView> editor = plugViewOf(c.view.get())) {
                auto* shown = new qpx3host::AttachedEditor(editor.get(), parent);
                shown->setObjectName(kPlugInEditor);
                if (shown->attached()) {
                    layout->addWidget(shown);
                    continue;
                }
                delete shown;
            }
            layout->addWidget(new QLabel(c.view ? label + " (view)" : label + " (no view)", parent));
            continue;
        }
        if (!v) {
            layout->addWidget(new QLabel(label + ": -", parent));
            continue;
        }
        auto* row = new QWidget(parent);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        if (c.type != "check" && c.type != "button" && c.type != "radio" && !(c.type == "text" && c.label.empty()))
            h->addWidget(new QLabel(label, row));
        QWidget* w = nullptr;
        IPtr<HostValue> hold(v);
        if (c.type == "button") {
            auto* b = new QPushButton(label, row);
            b->setEnabled(v->isActive());
            follow(v, b, [b](HostValue& x, HostValue::Change, int32) { b->setEnabled(x.isActive()); });
            QObject::connect(b, &QPushButton::clicked, [hold]() { userEdit(hold.get(), [&] { hold->setInt(1, true); }); });
            w = b;
        } else if (c.type == "text") {
            auto* t = new QLabel(qt(c.text()), row);
            t->setWordWrap(true);
            t->setEnabled(v->isActive());
            FormControl copy = c;
            follow(v, t, [t, copy](HostValue& x, HostValue::Change, int32) {
                t->setText(qt(copy.text()));
                t->setEnabled(x.isActive());
            });
            w = t;
        } else if (c.type == "radio") {
            auto* b = new QRadioButton(label, row);
            b->setAutoExclusive(false);  // the value decides which one is on
            const int32 item = std::atoi(c.attr("item").c_str());
            FormControl copy = c;
            auto show = [b, copy, item]() {
                QSignalBlocker s(b);
                b->setChecked(copy.value->getInt() == item);
                b->setEnabled(copy.usable());
            };
            show();
            follow(v, b, [show](HostValue&, HostValue::Change, int32) { show(); });
            if (c.enable)
                follow(c.enable.get(), b, [show](HostValue&, HostValue::Change, int32) { show(); });
            QObject::connect(b, &QRadioButton::clicked, [hold, item, show]() {
                userEdit(hold.get(), [&] { hold->setInt(item, true); });
                show();
            });
            w = b;
        } else if (c.type == "check" || v->getKind() == kValueOnOff) {
            auto* b = new QCheckBox(label, row);
            b->setChecked(v->getInt() != 0);
            b->setEnabled(v->isActive());
            follow(v, b, [b](HostValue& x, HostValue::Change, int32) {
                QSignalBlocker s(b);
                b->setChecked(x.getInt() != 0);
                b->setEnabled(x.isActive());
            });
            QObject::connect(b, &QCheckBox::toggled, [hold](bool on) { userEdit(hold.get(), [&] { hold->setInt(on ? 1 : 0, true); }); });
            w = b;
        } else if (c.type == "matrix") {
            w = matrixWidget(v, row);
        } else if (c.type == "combo" || (v->getKind() == kValueText && v->countItems() > 0)) {
            auto* b = new QComboBox(row);
            FormControl copy = c;
            auto refill = [b, copy](HostValue& x) {
                QSignalBlocker s(b);
                b->clear();
                for (const std::string& item : copy.choices())
                    b->addItem(qt(item));
                b->setCurrentIndex(copy.choiceIndex());
                b->setEnabled(x.isActive());
            };
            refill(*v);
            follow(v, b, [refill](HostValue& x, HostValue::Change, int32) { refill(x); });
            if (c.rows)
                follow(c.rows.get(), b, [refill, hold](HostValue&, HostValue::Change, int32) { refill(*hold); });
            QObject::connect(b, QOverload<int>::of(&QComboBox::currentIndexChanged), [hold](int i) {
                int32 value = hold->countItems() > 0 ? i : hold->getMinInt() + i;
                userEdit(hold.get(), [&] { hold->setInt(value, true); });
            });
            w = b;
        } else if (c.type == "slider" && v->getKind() != kValueText) {
            auto* s = new QSlider(Qt::Horizontal, row);
            auto* text = new QLabel(row);
            s->setRange(0, 1000);
            FormControl copy = c;
            auto show = [s, text, copy](HostValue& x) {
                QSignalBlocker b(s);
                s->setValue(int(std::lround(x.getNormalized() * 1000)));
                s->setEnabled(x.isActive());
                text->setText(qt(copy.text()));
            };
            show(*v);
            follow(v, s, [show](HostValue& x, HostValue::Change, int32) { show(x); });
            QObject::connect(s, &QSlider::valueChanged, [hold](int p) { userEdit(hold.get(), [&] { hold->setNormalized(p / 1000.0, true); }); });
            h->addWidget(s);
            w = text;
        } else {
            auto* e = new QLineEdit(row);
            e->setText(qt(v->displayText()));
            e->setEnabled(v->isActive());
            follow(v, e, [e](HostValue& x, HostValue::Change, int32) {
                if (!e->hasFocus())
                    e->setText(qt(x.displayText()));
                e->setEnabled(x.isActive());
            });
            QObject::connect(e, &QLineEdit::editingFinished, [hold, e]() {
                if (!hold->enterText(e->text().toStdString()))
                    e->setText(qt(hold->displayText()));  // refused: back to the value
            });
            w = e;
        }
        h->addWidget(w);
        layout->addWidget(row);
        // A control its controller makes inactive may be hidden, not greyed.
        if (c.attr("inactive") == "hidden") {
            row->setVisible(v->isActive());
            follow(v, row, [row](HostValue& x, HostValue::Change, int32) { row->setVisible(x.isActive()); });
        }
    }
    layout->addStretch(1);
}

QWidget* QtPresenter::tabsWidget(FormControl& c, QWidget* parent)
{
    auto* tabs = new QTabWidget(parent);
    // Every tab in sight: the window is made as wide as its tabs.
    tabs->setUsesScrollButtons(false);
    std::vector<int32> indexes;             // page index of each tab
    std::vector<IPtr<HostValue>> pickers;   // what picking each tab sets
    for (FormControl& page : c.children) {
        if (page.type != "page")
            continue;
        auto* body = new QWidget(tabs);
        auto* inner = new QVBoxLayout(body);
        buildForm(page.children, inner, body);
        tabs->addTab(body, qt(page.label));
        indexes.push_back(std::atoi(page.attr("index").c_str()));
        pickers.push_back(page.value);
    }
    if (!c.value)
        return tabs;
    IPtr<HostValue> hold(c.value);
    auto show = [tabs, indexes](HostValue& x) {
        QSignalBlocker s(tabs);
        for (size_t i = 0; i < indexes.size(); ++i)
            if (indexes[i] == x.getInt())
                tabs->setCurrentIndex(int(i));
    };
    show(*hold);
    follow(hold.get(), tabs, [show](HostValue& x, HostValue::Change, int32) { show(x); });
    QObject::connect(tabs, &QTabWidget::currentChanged, [hold, indexes, pickers](int i) {
        if (i < 0 || size_t(i) >= indexes.size() || hold->getInt() == indexes[size_t(i)])
            return;
        // A page with a value of its own is picked through it (its controller
        // then sets the page number); else the number is set directly.
        if (HostValue* pick = pickers[size_t(i)].get())
            userEdit(pick, [&] { pick->setInt(1, true); });
        else
            userEdit(hold.get(), [&] { hold->setInt(indexes[size_t(i)], true); });
    });
    return tabs;
}

QtPresenter::QtPresenter(ScriptedAnswers& a) : answers(a) {}

QtPresenter::~QtPresenter()
{
    for (auto& w : widgets)
        delete w.second.data();
}

namespace {

// The controls of a form that can take the keyboard, in the form's order.
QList<QWidget*> focusable(QWidget* widget)
{
    QList<QWidget*> out;
    for (QWidget* w : widget->findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus)
            out.push_back(w);
    return out;
}

} // namespace

void QtPresenter::fill(Window& window, QWidget* widget)
{
    if (auto* w = dynamic_cast<WindowWidget*>(widget))
        w->form = window.formCount();
    QWidget* focus = widget->focusWidget();
    const int focusAt = focus ? int(focusable(widget).indexOf(focus)) : -1;
    delete widget->layout();
    for (QWidget* child : widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    auto* outer = new QVBoxLayout(widget);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(widget);
    scroll->setObjectName("formScroll");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);  // the keyboard goes to the form's controls first
    auto* body = new QWidget(scroll);
    auto* layout = new QVBoxLayout(body);
    buildForm(const_cast<std::vector<FormControl>&>(window.getForm()), layout, body);
    scroll->setWidget(body);
    new GrowWithForm(body);
    outer->addWidget(scroll);
    widget->setWindowTitle(qt(window.titleText()));
    if (focusAt >= 0) {
        const QList<QWidget*> now = focusable(widget);
        if (focusAt < now.size())
            now[focusAt]->setFocus(Qt::OtherFocusReason);
    }
}

namespace {

// Nine tenths of the screen the window is on.
QSize screenCap(QWidget* widget)
{
    QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QRect free = screen->availableGeometry();
    return QSize(free.width() * 9 / 10, free.height() * 9 / 10);
}

// As large as the form wants, but never beyond the screen: the rest scrolls.
QSize formSize(QWidget* widget)
{
    auto* scroll = widget->findChild<QScrollArea*>("formScroll");
    QSize want = scroll && scroll->widget() ? scroll->widget()->sizeHint() : widget->sizeHint();
    want += QSize(scroll ? scroll->verticalScrollBar()->sizeHint().width() + 4 : 0, 4);
    QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect free = screen->availableGeometry();
        want = want.boundedTo(QSize(free.width() * 9 / 10, free.height() * 9 / 10));
    }
    return want;
}

} // namespace


void QtPresenter::fitToScreen(QWidget* widget)
{
    widget->resize(formSize(widget));
}

void QtPresenter::growToForm(QWidget* widget)
{
    auto* scroll = widget->findChild<QScrollArea*>("formScroll");
    if (!scroll || !scroll->widget())
        return;
    QWidget* body = scroll->widget();
    const QSize have = placeOf(widget).size();
    const QSize cap = screenCap(widget).expandedTo(have);
    const QSize least = body->minimumSizeHint();
    // The form scrolls when the window is below its least width, or below
    // its least height at that width (a wrapped line's included).
    int width = have.width();
    if (least.width() > width)
        width = std::min(std::max(width, formSize(widget).width()), cap.width());
    const int tall = body->hasHeightForWidth() ? std::max(least.height(), body->heightForWidth(width)) : least.height();
    const int height = std::max(have.height(), std::min(tall, cap.height()));
    // Still too tall for the screen: the bar that scrolls it takes from the width.
    const int bar = scroll->verticalScrollBar()->sizeHint().width();
    if (tall > height && least.width() > width - bar)
        width = std::min(least.width() + bar, cap.width());
    if (width != have.width() || height != have.height())
        widget->resize(width, height);
}

void QtPresenter::showWindow(Window& window)
{
    ZQ_EXPECT_MAIN_THREAD();
    if (window.isDialog())
        return;  // dialogs are shown by runDialog
    QPointer<QWidget>& w = widgets[&window];
    if (!w) {
        auto* made = new WindowWidget(&window);
        made->setObjectName(qt(window.getName()));
        made->opening = true;
        if (!handedOn.empty())
            openingOrder.push_back({&window, made});
        w = made;
        fill(window, w);
        QPointer<WindowWidget> guard(made);
        QTimer::singleShot(0, made, [this, guard]() {
            if (guard)
                showOpened(guard);
        });
        return;
    }
    auto* shown = static_cast<WindowWidget*>(w.data());
    fill(window, w);
    // A window already shown keeps its place and size; one taken over
    // stays as it is on the screen, the keyboard where it was.
    if (shown->opening)
        return;
    if (shown->takenOver) {
        shown->takenOver = false;
        return;
    }
    w->show();
    w->raise();
    w->activateWindow();
}

void QtPresenter::showOpened(WindowWidget* widget)
{
    widget->opening = false;
    if (widget->hostClosing)
        return;
    inherit(*widget);
    for (auto& w : widgets) {
        if (w.second != widget)
            continue;
        fitToScreen(widget);
        placeAsBefore(*w.first, widget);
        // A place kept from before never cuts the form it shows now.
        growToForm(widget);
        widget->show();
        widget->raise();
        // One rebuilt in the stead of another takes the keyboard only from
        // it: keys a person types elsewhere meanwhile stay there.
        if ((!widget->inherits || widget->inheritedActive) && !w.first->opensQuietly())
            widget->activateWindow();
        return;
    }
}

void QtPresenter::placeAsBefore(Window& window, WindowWidget* widget)
{
    // A window of that title still shown is one this replaces (its
    // extension may close it only after opening the new one): its place.
    const std::string title = window.titleText();
    QRect place;
    for (auto& w : widgets)
        if (w.first != &window && w.second && w.second->isVisible() && w.first->titleText() == title)
            place = placeOf(w.second);
    // Else the place of the window it was built in the stead of, whatever
    // the title of either; else where the last one of its title was when it
    // closed.
    if (place.isNull() && widget->inherits) {
        if (widget->inherited.isValid())
            widget->resize(widget->inherited.size());
        widget->move(widget->inherited.topLeft());
        return;
    }
    auto closed = places.find(title);
    if (place.isNull() && closed != places.end())
        place = closed->second;
    if (place.isNull())
        return;
    widget->resize(place.size());
    widget->move(place.topLeft());
}

void QtPresenter::hideWindow(Window& window)
{
    ZQ_EXPECT_MAIN_THREAD();
    auto it = widgets.find(&window);
    if (it == widgets.end())
        return;
    if (auto* w = static_cast<WindowWidget*>(it->second.data())) {
        if (w->isVisible()) {
            const QRect place = placeOf(w);
            places[window.titleText()] = place;
            // Closed to be rebuilt: a window opened in its stead takes its place.
            if (closingToRebuild_)
                handedOn.push_back({window.getName(), window.titleText(), place, w->isActiveWindow()});
        }
        w->hostClosing = true;
        // What waits in the queue for it reaches nothing of it.
        w->setEnabled(false);
        w->hide();
        // A plug-in's view leaves now: its module may end it right after
        // the close, before the widget's deferred deletion.
        for (QWidget* editor : w->findChildren<QWidget*>(kPlugInEditor))
            delete editor;
        w->deleteLater();
    }
    widgets.erase(it);
}

void QtPresenter::closingToRebuild(bool on)
{
    closingToRebuild_ = on;
}

void QtPresenter::takeOver(Window& old, Window& now)
{
    ZQ_EXPECT_MAIN_THREAD();
    auto it = widgets.find(&old);
    auto* w = it == widgets.end() ? nullptr : static_cast<WindowWidget*>(it->second.data());
    if (!w || w->hostClosing || widgets.count(&now))
        return;
    widgets.erase(it);
    w->setWindow(&now);
    w->takenOver = w->isVisible();
    widgets[&now] = w;
}

void QtPresenter::rebuildEnds()
{
    // Windows opened in the rebuild that show only now take their places
    // first; a place no window took goes.
    for (auto& opened : openingOrder)
        if (opened.second && opened.second->opening)
            inherit(*opened.second);
    handedOn.clear();
    openingOrder.clear();
}

void QtPresenter::inherit(WindowWidget& widget)
{
    if (widget.inherits || handedOn.empty())
        return;
    Window* window = nullptr;
    for (auto& w : widgets)
        if (w.second.data() == &widget)
            window = w.first;
    if (!window)
        return;
    // The window closed of its entry and title, else of its kind (other
    // numbers: its size too), else of its kind with a range of numbers for
    // one or the other way round (a strip of the other width: its own size).
    const std::string title = window->titleText();
    enum { sameTitle, sameKind, otherWidth, none } tier = sameTitle;
    auto heir = handedOn.end();
    for (; tier != none; tier = decltype(tier)(tier + 1)) {
        heir = std::find_if(handedOn.begin(), handedOn.end(), [&](const HandedOn& h) {
            if (h.name != window->getName())
                return false;
            if (tier == sameTitle)
                return h.title == title;
            const bool ranges = tier == otherWidth;
            return withoutNumbers(h.title, ranges) == withoutNumbers(title, ranges);
        });
        if (heir != handedOn.end())
            break;
    }
    if (heir == handedOn.end())
        return;
    widget.inherits = true;
    widget.inherited = tier == otherWidth ? QRect(heir->place.topLeft(), QSize()) : heir->place;
    widget.inheritedActive = heir->active;
    handedOn.erase(heir);
}

void QtPresenter::updateWindow(Window& window)
{
    ZQ_EXPECT_MAIN_THREAD();
    auto it = widgets.find(&window);
    if (it == widgets.end() || !it->second)
        return;
    // Renamed or rebuilt: a window shown stays where it is (grown when its
    // form no longer fits); one still opening is placed by its final title
    // when it shows. Raised or renamed, its form stays as it is.
    auto* w = static_cast<WindowWidget*>(it->second.data());
    if (w->form != window.formCount())
        fill(window, w);
    else
        w->setWindowTitle(qt(window.titleText()));
    if (window.isFront() && it->second->isVisible())
        it->second->raise();
}

int32 QtPresenter::runDialog(Window& dialog)
{
    ZQ_EXPECT_MAIN_THREAD();
    if (!answers.dialogs.empty()) {
        DialogAnswer a = answers.dialogs.front();
        answers.dialogs.pop_front();
        std::string log;
        return answerDialog(dialog, a, log);
    }
    QDialog d;
    d.setWindowTitle(qt(dialog.titleText()));
    auto* layout = new QVBoxLayout(&d);
    auto* body = new QWidget(&d);
    auto* inner = new QVBoxLayout(body);
    buildForm(const_cast<std::vector<FormControl>&>(dialog.getForm()), inner, body);
    layout->addWidget(body);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    layout->addWidget(buttons);
    return d.exec() == QDialog::Accepted ? 0 : 1;
}

AlertAnswer QtPresenter::showAlert(const AlertRequest& r)
{
    ZQ_EXPECT_MAIN_THREAD();
    if (!answers.alerts.empty()) {
        AlertAnswer a = answers.alerts.front();
        answers.alerts.pop_front();
        return a;
    }
    QMessageBox box;
    box.setWindowTitle("Stavio");
    box.setText(qt(r.text));
    std::vector<QPushButton*> buttons;
    for (auto& b : r.buttons)
        buttons.push_back(box.addButton(qt(b), QMessageBox::AcceptRole));
    QCheckBox* check = nullptr;
    if (!r.checkText.empty()) {
        check = new QCheckBox(qt(r.checkText));
        box.setCheckBox(check);
    }
    QTimer idle;
    if (modalIdle) {
        idle.setInterval(modalIdleMs);
        connect(&idle, &QTimer::timeout, &box, [this] { modalIdle(); });
        idle.start();
    }
    box.exec();
    idle.stop();
    AlertAnswer a;
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            a.button = int32(i + 1);
    a.checked = check && check->isChecked();
    return a;
}

} // namespace stavio
