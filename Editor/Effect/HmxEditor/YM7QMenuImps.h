// The framework's pop-up item menu and in-place text entry on Qt widgets.
#pragma once

#include "framework/gui/YMatrixMenu.h"
#include "framework/gui/YTextEdit.h"

#include <QLineEdit>
#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QMenu;
class QWidget;

// [main thread] all methods.
class YM7QMatrixMenuImp : public YMatrixMenuImp {
public:
    // Builds a menu of checkable entries from the item list and runs it at
    // the menu point; a pick becomes the current index and the control's
    // DoLooseFocus(true) follows, a dismissed menu gives DoLooseFocus(false).
    // Answers false.
    bool TakeFocus(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool LooseFocus(bool) override { return false; }

    // How a menu is shown: the chosen action, or null when dismissed.
    // QMenu::exec by default; tests answer in its place.
    using Runner = std::function<QAction*(QMenu& menu, const QPoint& globalPoint)>;
    static void setRunner(Runner runner);
};

// [main thread] all methods.
class YM7QTextEditImp : public QObject, public YTextEditImp {
    Q_OBJECT
public:
    YM7QTextEditImp() = default;
    ~YM7QTextEditImp() override;

    // The line edit's geometry, right and bottom inclusive; zero before it exists.
    void GetSize(YRect& rect) override;
    void SetText(const char* text) override;
    void GetText(char* text, long n) override;
    bool TakeFocus(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    // True when the user changed the text, which then replaces the buffer.
    bool LooseFocus(bool accept) override;
    bool IsEdit() override;
    // Escape: the old value stays.
    bool KeyDown(YEvent* event, char ch, long modifiers, long key, unsigned long time) override;

    QLineEdit* lineEdit() const { return mEdit.data(); }

public Q_SLOTS:
    void acceptEnterKey();
    void acceptFocusOut();

private:
    void finish(bool accept);

    QPointer<QLineEdit> mEdit;
    char mBuffer[256] = {};
    bool mClosing = false;
};
