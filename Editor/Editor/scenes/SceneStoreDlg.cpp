/*
 * Builds the store dialog's buttons, scene list and name field, and passes the person's choice to
 * the scene memory. The constructor works out a slot and a name, selects that row and ends by
 * opening the name editor. While the editor has the focus, OK and close do nothing, so the edit
 * must end first. OK then stores the live state under the label's text and closes the dialog.
 */
#include "SceneStoreDlg.h"

#include "CustomLineEdit.h"
#include "LabelController.h"
#include "ListBox.h"
#include "AppFonts.h"
#include "PushButtonController.h"
#include "SceneMemory.h"

using namespace NS_SceneStoreDlg;

SceneStoreDlg::SceneStoreDlg(QWidget* parent, SetupData* doc)
    : SceneDialog(parent, doc, QSize(247, 472), BACKGROUND_IMAGE, CAPTION_RECT)
{
    setFocusPolicy(Qt::ClickFocus);
    close_ = makeButton(QPoint(7, 7), NS_SceneDialog::CLOSE_BUTTON_IMAGE);
    ok_ = makeButton(QPoint(106, 435), NS_SceneDialog::OK_BUTTON_IMAGE);
    cancel_ = makeButton(QPoint(168, 435), NS_SceneDialog::CANCEL_BUTTON_IMAGE);
    connect(close_, qOverload<>(&PushButtonController::clicked), this, &SceneStoreDlg::slotCloseButtonClicked);
    connect(cancel_, qOverload<>(&PushButtonController::clicked), this, &SceneStoreDlg::slotCloseButtonClicked);
    connect(ok_, qOverload<>(&PushButtonController::clicked), this, &SceneStoreDlg::slotOkButtonClicked);
    addStandardKeys();

    // The proposal: the current scene, or the lowest empty user slot when
    // there is no current user scene.
    int slot = 1;
    QString name;
    if (SceneMemory* memory = sceneMemory()) {
        const int current = memory->currentSceneNumber;
        if (NS_SceneMemory::isUserSlot(current)) {
            slot = current;
        } else {
            const int empty = memory->getEmptySceneNumber(false);
            // With all 20 slots filled the search gives -1, and slot 1 is proposed.
            slot = empty > 0 ? empty : 1;
        }
        name = memory->isEmpty(slot, false) ? SceneMemory::getDefaultSceneName(slot) : memory->getSceneName(slot);
    }

    list_ = makeSceneList(LISTBOX_RECT, LISTBOX_ITEM_IMAGE);
    if (SceneMemory* memory = sceneMemory())
        for (int r = 0; r < NS_SceneDialog::kListRows; ++r)
            list_->setItemText(r, memory->getSceneName(r + 1));
    // Rows count from 0 and slots from 1, so slot 5 is row 4.
    selectRow(list_, slot - 1);
    list_->show();
    list_->setFocus();

    name_ = new LabelController(this, SCENE_NAME_RECT);
    name_->setFont(NS_AppFonts::fontEbm10Bold);
    name_->editable = true;
    name_->maxLength = kNameLength;
    name_->textColor = SCENE_NAME_FONT_COLOR;
    name_->backgroundColor = Qt::black;
    name_->setText(name);
    name_->openEditBox();
}

bool SceneStoreDlg::editingName() const
{
    const QWidget* editor = name_->editor();
    // focusWidget() also finds the editor when the window is inactive and hasFocus() is false.
    return editor && editor->isVisible() && (editor->hasFocus() || focusWidget() == editor);
}

void SceneStoreDlg::focusInEvent(QFocusEvent* event)
{
    SceneDialog::focusInEvent(event);
    list_->setFocus();
}

void SceneStoreDlg::slotOkButtonClicked()
{
    if (editingName() || busy_)
        return;
    // Not reset here, so a second click can't store again.
    busy_ = true;
    SceneMemory* memory = sceneMemory();
    // No selected row stores nowhere; slot 0 is never offered.
    const int slot = selectedSlot(list_);
    // The store command is signalled only after a successful store, while completion is signalled
    // in either case.
    if (memory && slot > 0 && memory->store(slot, name_->text()))
        emit sendStoreSceneCommand();
    emit sceneStoreCompleted();
    close();
}

void SceneStoreDlg::slotCloseButtonClicked()
{
    if (editingName())
        return;
    close();
}
