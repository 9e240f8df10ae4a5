// The application's one-line text field: a fixed character set, Escape
// gives back the text it had when it got the focus, and a short context
// menu of its own.
#pragma once

#include <QLineEdit>
#include <QString>

class QMenu;

namespace NS_ZQUtilities {

class CustomLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CustomLineEdit(QWidget* parent = nullptr);

    // Adds Undo, Redo, a separator, Cut, Copy and Paste, each enabled only
    // when it can do something.
    void createMenu(QMenu* menu);
    // Whether `text` may be pasted: it must pass the field's validator.
    bool canPaste(const QString& text) const;

    // Letters, digits, white space, / ! $ % & * + , - . : ; < = > ? @ ^ _ '
    // ` ( ) [ ] " # \ and the infinity sign.
    static const char* allowedCharactersPattern();

signals:
    void abortEdit();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QString savedText_;
};

}  // namespace NS_ZQUtilities
