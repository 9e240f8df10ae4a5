/*
 * Puts the framework's item menu and in-place text entry on Qt widgets, both parented to the
 * widget found through the incoming event. The menu is built, run and answered within one
 * TakeFocus call. The text entry keeps its value in a character buffer: TakeFocus copies it into a
 * line edit, and LooseFocus copies an edited text back and hides the field. Enter, lost focus and
 * Escape all end in finish, which tells the owning control.
 */
#include "YM7QMenuImps.h"

#include "YM7QEventImp.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace {

YM7QMatrixMenuImp::Runner& runner()
{
    static YM7QMatrixMenuImp::Runner run = [](QMenu& menu, const QPoint& at) { return menu.exec(at); };
    return run;
}

QWidget* widgetOf(YEvent* event)
{
    auto* imp = event ? dynamic_cast<YM7QEventImp*>(event->GetEventImp()) : nullptr;
    return imp ? imp->GetWidget() : nullptr;
}

}  // namespace

// --- menu ---

void YM7QMatrixMenuImp::setRunner(Runner run)
{
    // An empty runner restores QMenu::exec, so a test can undo its replacement with
    // setRunner(nullptr).
    runner() = run ? std::move(run) : [](QMenu& menu, const QPoint& at) { return menu.exec(at); };
}

bool YM7QMatrixMenuImp::TakeFocus(YEvent* event, const YPoint& point, long, long, unsigned long)
{
    YMatrixMenu* owner = GetMatrixMenu();
    QWidget* widget = widgetOf(event);
    if (!widget) {
        if (owner)
            owner->DoLooseFocus(false);
        return false;
    }
    QMenu menu(widget);
    for (long i = 0; i < GetNumItems(); ++i) {
        char name[256] = {};
        GetItemName(i, name, 255);
        QAction* action = menu.addAction(QString::fromLatin1(name));
        action->setCheckable(true);
        action->setChecked(IsCheckItem(i));
        action->setEnabled(IsEnableItem(i));
    }
    YPoint at;
    GetMenuPoint(point, at);
    QAction* chosen = runner()(menu, widget->mapToGlobal(QPoint(int(at.h), int(at.v))));
    // One action was added per item in order, so the action's position is the item index; a
    // dismissed menu gives -1.
    const int index = chosen ? menu.actions().indexOf(chosen) : -1;
    if (index >= 0) {
        // Set before the owner is told, so that it finds the new index during DoLooseFocus.
        SetCurrentIndex(index);
        if (owner)
            owner->DoLooseFocus(true);
    } else if (owner) {
        owner->DoLooseFocus(false);
    }
    return false;
}

// --- text entry ---

YM7QTextEditImp::~YM7QTextEditImp()
{
    // The line edit is a child of the editor widget and may outlive us.
    if (mEdit) {
        // Deleting a focused field can finish its editing; the slots must not run on this
        // half-destroyed object. If the editor widget went first, mEdit is already null.
        mEdit->disconnect(this);
        delete mEdit.data();
    }
}

void YM7QTextEditImp::GetSize(YRect& rect)
{
    if (!mEdit) {
        rect = YRect{0, 0, 0, 0};
        return;
    }
    const QRect g = mEdit->geometry();
    rect = YRect{g.left(), g.top(), g.right(), g.bottom()};
}

void YM7QTextEditImp::SetText(const char* text)
{
    std::snprintf(mBuffer, sizeof mBuffer, "%s", text ? text : "");
}

// Writes up to n characters and then the terminator, so text needs room for n + 1 bytes.
void YM7QTextEditImp::GetText(char* text, long n)
{
    if (!text || n < 0)
        return;
    const size_t count = std::min(std::strlen(mBuffer), size_t(n));
    std::memcpy(text, mBuffer, count);
    text[count] = 0;
}

bool YM7QTextEditImp::TakeFocus(YEvent* event, const YPoint&, long, long, unsigned long)
{
    QWidget* widget = widgetOf(event);
    // The field is made on the first focus and reused, so its geometry, font and colours are set
    // only once.
    if (!mEdit) {
        if (!widget)
            return false;
        mEdit = new QLineEdit(widget);
        connect(mEdit.data(), &QLineEdit::returnPressed, this, &YM7QTextEditImp::acceptEnterKey);
        connect(mEdit.data(), &QLineEdit::editingFinished, this, &YM7QTextEditImp::acceptFocusOut);
        mEdit->setFrame(false);
        mEdit->setMaxLength(6);
        YRect r{0, 0, 0, 0};
        YPoint offset{0, 0};
        if (YTextEdit* owner = GetTextEdit()) {
            owner->GetSize(r);
            owner->GetEditorOffset(offset);
        }
        // QRect's second corner is inclusive, hence the - 1. With left 10, right 50 and no offset
        // the field spans 8 to 51: 44 pixels, two more than the control on each side.
        mEdit->setGeometry(QRect(QPoint(int(r.left + offset.h - 2), int(r.top + offset.v)),
                                 QPoint(int(r.right + offset.h + 2) - 1, int(r.bottom + offset.v) - 1)));
        mEdit->setFocusPolicy(Qt::ClickFocus);
        mEdit->setAlignment(Qt::AlignCenter);
        QFont font("Arial");
        font.setPixelSize(11);
        mEdit->setFont(font);
        QPalette palette = mEdit->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Text, Qt::black);
            palette.setColor(group, QPalette::Base, Qt::white);
        }
        mEdit->setPalette(palette);
    }
    mEdit->setText(QString::fromLatin1(mBuffer));
    // LooseFocus reads the modified flag as a change by the user, so filling the field must leave
    // it clear.
    mEdit->setModified(false);
    mEdit->selectAll();
    mEdit->show();
    mEdit->setCursor(Qt::IBeamCursor);
    mEdit->setFocus();
    return true;
}

bool YM7QTextEditImp::LooseFocus(bool)
{
    if (!mEdit || mEdit->isHidden())
        return false;
    bool changed = false;
    if (mEdit->isModified()) {
        // Characters outside Latin-1 turn into '?'; 255 bytes and the terminator fill mBuffer.
        const QByteArray text = mEdit->text().toLatin1().left(255);
        std::snprintf(mBuffer, sizeof mBuffer, "%s", text.constData());
        changed = true;
    }
    mEdit->unsetCursor();
    // Hiding moves the focus away, which finishes the editing once more.
    mClosing = true;
    mEdit->hide();
    mClosing = false;
    return changed;
}

bool YM7QTextEditImp::IsEdit() { return mEdit && mEdit->isVisible(); }

bool YM7QTextEditImp::KeyDown(YEvent*, char, long, long key, unsigned long)
{
    if (key != kQRP_KeyEscape)
        return false;
    // With the flag cleared, LooseFocus skips the copy and mBuffer keeps the old value.
    if (mEdit)
        mEdit->setModified(false);
    finish(false);
    return true;
}

void YM7QTextEditImp::finish(bool accept)
{
    // Only an open field ends, and only once.
    if (mClosing || !mEdit || mEdit->isHidden())
        return;
    if (YTextEdit* owner = GetTextEdit())
        owner->DoLooseFocus(accept);
}

void YM7QTextEditImp::acceptEnterKey() { finish(true); }

// Enter emits returnPressed and then editingFinished; once the first has hidden the field, finish
// ignores the second.
void YM7QTextEditImp::acceptFocusOut() { finish(true); }
