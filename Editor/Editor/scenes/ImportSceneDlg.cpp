/*
 * Lets the user pick scenes from an import file and pend them for user slots, all through the
 * shared scene memory. The lists show names read from that memory, where list row r stands for
 * slot r + 1. The import button asks for a temporary copy and enables OK; OK calls the memory's
 * import and announces the result. The memory is held by a QPointer and tested before use, and the
 * destructor clears its import state however the dialog ends.
 */
#include "ImportSceneDlg.h"

#include "ListBox.h"
#include "MyMessageBox.h"
#include "PushButtonController.h"
#include "SceneMemory.h"
#include "SetupData.h"

#include <QApplication>

using namespace NS_ImportSceneDlg;

ImportSceneDlg::ImportSceneDlg(QWidget* parent, SetupData* doc)
    : SceneDialog(parent, doc, QSize(462, 433), BACKGROUND_IMAGE, CaptionRect), memory_(sceneMemory())
{
    setFocusPolicy(Qt::NoFocus);
    close_ = makeButton(QPoint(7, 7), NS_SceneDialog::CLOSE_BUTTON_IMAGE);
    ok_ = makeButton(QPoint(323, 396), NS_SceneDialog::OK_BUTTON_IMAGE);
    cancel_ = makeButton(QPoint(385, 396), NS_SceneDialog::CANCEL_BUTTON_IMAGE);
    import_ = makeButton(QPoint(221, 214), IMPORT_BUTTON_IMAGE);
    file_ = makeButton(QPoint(197, 41), FILE_BUTTON_IMAGE);
    // OK stays off until slotImportButtonClicked has pended a first copy; no slot here turns it
    // off again.
    ok_->setEnabled(false);
    connect(import_, qOverload<>(&PushButtonController::clicked), this, &ImportSceneDlg::slotImportButtonClicked);
    connect(file_, qOverload<>(&PushButtonController::clicked), this, &ImportSceneDlg::slotFileButtonClicked);
    connect(ok_, qOverload<>(&PushButtonController::clicked), this, &ImportSceneDlg::slotOkButtonClicked);
    connect(cancel_, qOverload<>(&PushButtonController::clicked), this, &ImportSceneDlg::slotCloseButtonClicked);
    connect(close_, qOverload<>(&PushButtonController::clicked), this, &ImportSceneDlg::slotCloseButtonClicked);
    addStandardKeys();

    left_ = makeSceneList(LISTBOX_LEFT_RECT, LISTBOX_LEFT_ITEM_IMAGE);
    refreshLeftList();
    selectRow(left_, 0);

    const int current = memory_ ? memory_->currentSceneNumber : 0;
    // Slot 5 is row 4. The initial data (0) and the current scene (21) have no row in this list
    // and give -1.
    const int currentRow = NS_SceneMemory::isUserSlot(current) ? current - 1 : -1;
    right_ = makeSceneList(LISTBOX_RIGHT_RECT, LISTBOX_RIGHT_ITEM_IMAGE, currentRow,
                           QColor::fromRgba(CURRENT_SCENE_TEXT_COLOR),
                           QColor::fromRgba(CURRENT_SCENE_TEXT_HIGLIGHT_COLOR));
    if (memory_)
        for (int r = 0; r < NS_SceneDialog::kListRows; ++r)
            right_->setItemText(r, memory_->getSceneName(r + 1));
    selectRow(right_, currentRow);

    left_->show();
    right_->show();
    left_->setFocus();

    addKey(QKeySequence(Qt::Key_Left), [this] { slotLeftKeyPressed(); });
    addKey(QKeySequence(Qt::Key_Right), [this] { slotRightKeyPressed(); });
    // Command+R on the Mac: Qt's Control modifier.
    addKey(QKeySequence(Qt::CTRL + Qt::Key_R), [this] { slotFileButtonClicked(); });
}

ImportSceneDlg::~ImportSceneDlg()
{
    if (memory_)
        memory_->clearImport();
}

void ImportSceneDlg::refreshLeftList()
{
    if (!memory_)
        return;
    for (int r = 0; r < NS_SceneDialog::kListRows; ++r)
        left_->setItemText(r, memory_->getSceneNameFromImportSourceScene(r + 1));
    left_->update();
}

void ImportSceneDlg::slotImportButtonClicked()
{
    const int source = selectedSlot(left_);
    const int target = selectedSlot(right_);
    if (!memory_ || source < 0 || target < 0)
        return;
    memory_->copyImportSourceSceneToTemporaryScene(source, target);
    // The copy is only pending, so the name comes from the source scene; the row shows what the
    // slot will hold after OK.
    right_->setItemText(target - 1, memory_->getSceneNameFromImportSourceScene(source));
    right_->update();
    ok_->setEnabled(true);
}

void ImportSceneDlg::slotFileButtonClicked()
{
    // Remembered before the file is opened and given back afterwards. If the focus is outside this
    // dialog, its own last focused child is used.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != this)
        focus = focusWidget();
    if (memory_)
        memory_->open(this, true);
    // The close is queued, so it runs from the event loop after this slot has finished with the
    // dialog's members.
    if (doc_ && (doc_->isPortLost() || doc_->isBlindEnabled()))
        QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
    else
        refreshLeftList();
    if (focus)
        focus->setFocus();
}

void ImportSceneDlg::slotOkButtonClicked()
{
    if (busy_)
        return;
    // The question box runs an event loop of its own, in which OK could be triggered again. The
    // flag is put back only when the user declines, since the other path closes the dialog.
    busy_ = true;
    if (memory_ && memory_->isCurrentSceneDirtyForImport() &&
        MyMessageBox::question(this, tr("Parameter is modified.\nOK?"), QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::Yes) != QMessageBox::Yes) {
        busy_ = false;
        return;
    }
    // The store command goes out only if import() reports success; the completion signal and the
    // close follow either way.
    if (memory_ && memory_->import())
        emit sendStoreSceneCommand();
    emit sceneStoreCompleted();
    close();
}

void ImportSceneDlg::slotCloseButtonClicked() { close(); }

void ImportSceneDlg::slotLeftKeyPressed()
{
    if (!left_->hasFocus())
        left_->setFocus();
}

void ImportSceneDlg::slotRightKeyPressed()
{
    if (!right_->hasFocus())
        right_->setFocus();
}
