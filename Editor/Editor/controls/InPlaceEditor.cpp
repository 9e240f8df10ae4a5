/*
 * Creates and retires the line edit used for renaming in place; the owner keeps the pointer that
 * open() returns and passes it to finish() by reference.
 */
#include "InPlaceEditor.h"

#include "CustomLineEdit.h"

namespace NS_InPlaceEditor {

NS_ZQUtilities::CustomLineEdit* open(QWidget* owner, const Look& look)
{
    auto* editor = new NS_ZQUtilities::CustomLineEdit(owner);
    editor->setGeometry(look.rect);
    editor->setText(look.text);
    editor->setFocusPolicy(look.focus);
    editor->setAlignment(Qt::Alignment(look.alignment));
    editor->setFrame(false);
    editor->setMaxLength(look.maxLength);
    editor->setFont(owner->font());
    QPalette pal = editor->palette();
    if (look.background.isValid())
        pal.setColor(QPalette::All, editor->backgroundRole(), look.background);
    if (look.foreground.isValid())
        pal.setColor(QPalette::All, editor->foregroundRole(), look.foreground);
    editor->setPalette(pal);
    editor->selectAll();
    editor->show();
    editor->setFocus();
    return editor;
}

void finish(QObject* owner, NS_ZQUtilities::CustomLineEdit*& editor, const std::function<void()>& apply)
{
    NS_ZQUtilities::CustomLineEdit* done = editor;
    if (!done)
        return;
    // Must come before apply(): if that moves the focus, the editor emits editingFinished, which
    // would lead the owner back here.
    QObject::disconnect(done, nullptr, owner, nullptr);
    apply();
    editor = nullptr;
    // Deletion waits for the event loop, since this call may itself come from a signal of the
    // editor.
    done->deleteLater();
}

}  // namespace NS_InPlaceEditor
