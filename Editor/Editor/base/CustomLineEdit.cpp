/*
 * Filters typing through a validator and handles the end of an edit itself: gaining focus stores
 * the text, releasing Escape restores it, and Escape, Return and Enter all pass the focus to the
 * parent. The context menu is rebuilt at each request, so its enabled states match the field and
 * clipboard at that moment.
 */
#include "CustomLineEdit.h"

#include "ZQUtilities.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDoubleValidator>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QRegExpValidator>

namespace NS_ZQUtilities {

const char* CustomLineEdit::allowedCharactersPattern()
{
    // Inside the class, "+-." is a range that covers + , - and the full stop. \0042, \0043 and
    // \0134 are octal codes for the quote, # and the backslash. The closing * lets an empty field
    // pass.
    return "([A-Z]|[a-z]|[0-9]|[\\s]|[/!$%&*+-.,:;<=>?@^_'`]|[\\(]|[\\)]|[\\[]|[\\]]|[\\0042]|[\\0043]|[\\0134]|"
           "[\\x221e])*";
}

CustomLineEdit::CustomLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setValidator(new QRegExpValidator(QRegExp(allowedCharactersPattern(), Qt::CaseSensitive, QRegExp::RegExp), this));
}

void CustomLineEdit::focusInEvent(QFocusEvent* event)
{
    // Each focus gain replaces the saved text, so Escape goes back only to the latest one.
    savedText_ = text();
    QLineEdit::focusInEvent(event);
}

void CustomLineEdit::focusOutEvent(QFocusEvent* event) { QLineEdit::focusOutEvent(event); }

void CustomLineEdit::keyReleaseEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Restored before the signal, so that receivers of abortEdit already read the old text.
        setText(savedText_);
        emit abortEdit();
        if (parentWidget())
            parentWidget()->setFocus();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (parentWidget())
            parentWidget()->setFocus();
        break;
    default:
        break;
    }
    QLineEdit::keyReleaseEvent(event);
}

void CustomLineEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu is a child of this field. If the field is destroyed while exec() runs, the pointer
    // turns null and the code after it touches neither.
    QPointer<QMenu> menu = createStandardContextMenu();
    menu->clear();
    menu->setFont(font());
    if (QStyle* style = menuStyle())
        menu->setStyle(style);
    createMenu(menu);
    menu->setCursor(Qt::ArrowCursor);
    menu->exec(event->globalPos());
    if (menu) {
        setCursor(Qt::IBeamCursor);
        setFocus();
        delete menu;
    }
}

bool CustomLineEdit::canPaste(const QString& text) const
{
    const QValidator* v = validator();
    // The clipboard text is tested on its own, not merged with the field's contents. Null text is
    // refused.
    if (const auto* rx = qobject_cast<const QRegExpValidator*>(v))
        return !text.isNull() && rx->regExp().exactMatch(text);
    if (const auto* dv = qobject_cast<const QDoubleValidator*>(v)) {
        QString copy = text;
        int pos = 0;
        // Unfinished numbers such as a lone minus sign are refused too.
        return dv->validate(copy, pos) == QValidator::Acceptable;
    }
    return true;
}

void CustomLineEdit::createMenu(QMenu* menu)
{
    QAction* undoAction = menu->addAction(tr("&Undo"), this, &QLineEdit::undo, QKeySequence("Ctrl+Z"));
    undoAction->setEnabled(isUndoAvailable());
    QAction* redoAction = menu->addAction(tr("&Redo"), this, &QLineEdit::redo, QKeySequence("Ctrl+Y"));
    redoAction->setEnabled(isRedoAvailable());
    menu->addSeparator();
    QAction* cutAction = menu->addAction(tr("Cu&t"), this, &QLineEdit::cut, QKeySequence("Ctrl+X"));
    cutAction->setEnabled(hasSelectedText());
    QAction* copyAction = menu->addAction(tr("&Copy"), this, &QLineEdit::copy, QKeySequence("Ctrl+C"));
    copyAction->setEnabled(hasSelectedText());
    QAction* pasteAction = menu->addAction(tr("&Paste"), this, &QLineEdit::paste, QKeySequence("Ctrl+V"));
    pasteAction->setEnabled(canPaste(QApplication::clipboard()->text()));
}

}  // namespace NS_ZQUtilities
