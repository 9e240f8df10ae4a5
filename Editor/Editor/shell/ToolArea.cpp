/*
 * Builds the top bar and turns clicks, shortcuts and menu entries into calls on the document and
 * its scene memory. The view buttons go through the button group, whose change signal sets the
 * document's view type. Choosing a scene recalls it, and a successful recall starts a guard that
 * disables the scene list and the store button until finishStore() runs. The list's enabled state
 * doubles as the gate that the file, store and view commands check, so both the guard and the
 * blind state hold them back. The document may be null, and the slots that need it or its scene
 * memory return early then.
 */
#include "ToolArea.h"

#include "ButtonGroup.h"
#include "ComboBoxController.h"
#include "ImportSceneDlg.h"
#include "LabelController.h"
#include "MainWindow.h"
#include "MyMessageBox.h"
#include "PushButtonController.h"
#include "SceneMemory.h"
#include "SceneStoreDlg.h"
#include "SetupData.h"
#include "ToggleButtonController.h"
#include "ZQUtilities.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QShortcut>
#include <QTimer>

namespace {

// A QRect made from two corner points includes both: this label is 114 - 85 + 1 = 30 pixels wide
// and 20 high, and the scene list starts at the next pixel, 115.
const QRect SCENE_NUMBER_BGND_RECT(QPoint(85, 3), QPoint(114, 22));
const QRect SCENE_LIST_BGND_RECT(QPoint(115, 3), QPoint(263, 22));
const QPoint SCENE_LIST_PUSHBUTTON_POS(129, 0);
const QSize SCENE_LIST_POPUP_SIZE(187, 355);
const QPoint SCENE_LIST_POPUP_POS_OFFSET(-35, 5);
constexpr int kListedScenes = 21;  // the initial data and the 20 user scenes
const char kCursorImage[] = ":/images/arrow_mac.png";

struct ViewButton {
    QPoint pos;
    const char* image;
};
// The entries stand in the order of the View enum. setupUi() adds the buttons in this order, and
// viewButton() and setOn() are then used with View values, so moving a row would swap two views.
const ViewButton kViewButtons[] = {{{369, 6}, ":/images/zq_btn_top_mix.png"},
                                   {{404, 6}, ":/images/zq_btn_meter.png"},
                                   {{439, 6}, ":/images/zq_btn_setting.png"},
                                   {{474, 6}, ":/images/zq_btn_info.png"}};

// Holding the slot as a member pointer lets one loop connect all the shortcuts, and the compiler
// checks that each slot exists.
struct Shortcut {
    int keys;
    void (ToolArea::*slot)();
};

// Help button x by display size 0, 1 and 2.
int helpButtonX(int dispSize) { return dispSize == 0 ? 761 : dispSize == 1 ? 863 : 965; }

}  // namespace

ToolArea::ToolArea(QWidget* parent, SetupData* doc) : BaseArea(parent, doc)
{
    // The connects below need the widgets made here. The group's signal is not connected yet
    // either, so turning on the mixer view during the build does not reach slotViewButtonChanged()
    // and leaves the document's view type alone.
    setupUi();
    connect(closeButton_, qOverload<>(&PushButtonController::clicked), this, &ToolArea::slotCloseButtonClicked);
    connect(minimizeButton_, qOverload<>(&PushButtonController::clicked), this,
            &ToolArea::slotMinimizeButtonClicked);
    connect(fileButton_, qOverload<>(&PushButtonController::clicked), this, &ToolArea::slotMenuButtonClicked);
    connect(storeButton_, qOverload<>(&PushButtonController::clicked), this,
            &ToolArea::slotSceneStoreButtonClicked);
    connect(helpButton_, qOverload<>(&PushButtonController::clicked), this, &ToolArea::slotQuestionButtonClicked);
    connect(viewGroup_, &ButtonGroup::buttonChanged, this, &ToolArea::slotViewButtonChanged);

    // On macOS Qt takes Qt::CTRL as the Command key and Qt::ALT as Option. The slots check the
    // gate themselves, because these shortcuts stay active while the buttons are disabled.
    const Shortcut shortcuts[] = {
        {Qt::CTRL + Qt::Key_O, &ToolArea::slotFileOpen},
        {Qt::CTRL + Qt::Key_S, &ToolArea::slotFileSave},
        {Qt::CTRL + Qt::Key_I, &ToolArea::slotImportScene},
        {Qt::CTRL + Qt::Key_T, &ToolArea::slotSceneStoreButtonClicked},
        {Qt::CTRL + Qt::Key_L, &ToolArea::slotSceneListOpen},
        {Qt::ALT + Qt::Key_F, &ToolArea::slotMenuButtonClicked},
        {Qt::ALT + Qt::Key_M, &ToolArea::slotMixerViewSelected},
        {Qt::ALT + Qt::Key_L, &ToolArea::slotMeterViewSelected},
        {Qt::ALT + Qt::Key_S, &ToolArea::slotSetupViewSelected},
        {Qt::ALT + Qt::Key_A, &ToolArea::slotAboutViewSelected},
    };
    // Each shortcut is a child of the bar and is deleted with it. The default shortcut context is
    // the window, so the keys work wherever the focus is inside it.
    for (const Shortcut& s : shortcuts)
        connect(new QShortcut(QKeySequence(s.keys), this), &QShortcut::activated, this, s.slot);

    connect(sceneList_, &SelectorController::selected, this, &ToolArea::slotSceneListSelected);
    connect(sceneList_, &SelectorController::editTextChanged, this, &ToolArea::slotSceneNameEditTextChanged);
    if (doc_)
        connect(doc_, &SetupData::blindEnabled, this, &ToolArea::slotBlindEnabled);

    storeTimer_ = new QTimer(this);
    // Single shot: the time-out ends one guard and does not come again until
    // slotSendStoreSceneCommand() starts the timer anew.
    storeTimer_->setSingleShot(true);
    storeTimer_->setInterval(NS_ToolArea::kStoreTimeoutMs);
    connect(storeTimer_, &QTimer::timeout, this, &ToolArea::finishStore);
}

void ToolArea::setupUi()
{
    setGeometry(QRect(QPoint(0, 0), QPoint(990, 28)));
    setAutoFillBackground(true);
    backgroundLarge_ = QImage(":/images/zq_back_640_top_l.png");
    backgroundMiddle_ = QImage(":/images/zq_back_640_top_m.png");
    backgroundSmall_ = QImage(":/images/zq_back_640_top_s.png");

    closeButton_ = new PushButtonController(this, QPoint(6, 3), ":/images/zq_btn_close.png", true);
    minimizeButton_ = new PushButtonController(this, QPoint(25, 3), ":/images/zq_btn_minimum.png", true);
    fileButton_ = new PushButtonController(this, QPoint(65, 3), ":/images/zq_btn_file.png", true);
    storeButton_ = new PushButtonController(this, QPoint(264, 3), ":/images/zq_btn_store.png", true);
    viewGroup_ = new ButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        viewButtons_[i] = new ToggleButtonController(this, kViewButtons[i].pos, kViewButtons[i].image, true);
        viewGroup_->addButton(viewButtons_[i]);
    }
    // Has to follow the loop, since the group has no button to turn on before that.
    viewGroup_->setOn(kMixerView);
    helpButton_ = new PushButtonController(this, QPoint(965, 3), ":/images/zq_btn_question.png", true);

    sceneNumber_ = new LabelController(this, SCENE_NUMBER_BGND_RECT);
    sceneNumber_->alignment = Qt::AlignCenter;
    sceneNumber_->textColor = Qt::white;
    sceneNumber_->backgroundColor = Qt::black;
    sceneNumber_->setFont(MainWindow::FONT_KORVANE_EBM10_BOLD);

    sceneList_ = new ComboBoxController(this, SCENE_LIST_BGND_RECT, SCENE_LIST_PUSHBUTTON_POS,
                                        ":/images/zq_btn_pulldown.png", SCENE_LIST_POPUP_SIZE, QPoint(6, 10),
                                        ":/images/zvm_bak_textbox_pulldown.png", QRect(QPoint(6, 10), QPoint(26, 24)),
                                        QRect(QPoint(29, 10), QPoint(194, 24)), 1, true);
    sceneList_->popupOffset = SCENE_LIST_POPUP_POS_OFFSET;
    sceneList_->popupBackground = QPixmap(":/images/zq_back_pulldown.png");
    sceneList_->bgColor = Qt::black;
    sceneList_->textColor = Qt::white;
    sceneList_->disabledTextColor = Qt::white;
    sceneList_->itemTextColor = QColor(153, 153, 153);
    sceneList_->itemHighlightTextColor = Qt::white;
    sceneList_->maxLength = 16;
    sceneList_->setFont(MainWindow::FONT_KORVANE_EBM10_BOLD);
    // Entry i of the list is scene i, and the slots pass list indices to the memory as scene
    // numbers without converting them. Without a memory the list stays empty.
    if (SceneMemory* memory = scenes()) {
        for (int i = 0; i < kListedScenes; ++i)
            sceneList_->addItem(memory->getSceneName(i));
        showScene(memory->currentSceneNumber);
    }

    if (doc_) {
        connect(doc_, &SetupData::dispSizeChanged, this, &ToolArea::slotChangeDispSize);
        // The signal reports changes made after the connect, so the size already in force is
        // applied by hand once.
        slotChangeDispSize(doc_->dispSize());
    }
}

ToggleButtonController* ToolArea::viewButton(int view) const
{
    return view >= 0 && view < 4 ? viewButtons_[view] : nullptr;
}

SceneMemory* ToolArea::scenes() const { return doc_ ? doc_->sceneMemory() : nullptr; }

bool ToolArea::sceneListEnabled() const { return sceneList_->isEnabled(); }

// Keeps the list entry, its edit permission and the number label in step. Callers that return to a
// scene use this instead of setting one of them alone. Without a memory the edit permission keeps
// its last value.
void ToolArea::showScene(int index)
{
    sceneList_->setValue(index, true);
    if (SceneMemory* memory = scenes())
        sceneList_->editable = memory->isEditable(index);
    sceneNumber_->setText(QString("%1").arg(index));
    sceneList_->update();
}

void ToolArea::paintEvent(QPaintEvent*)
{
    // The large image stands for the whole set: if it did not load, nothing is drawn, whatever the
    // display size.
    if (backgroundLarge_.isNull())
        return;
    // With no document the size counts as 2, which fits the help button's first position:
    // setupUi() puts it at x = 965, the same value helpButtonX(2) gives.
    const int size = doc_ ? doc_->dispSize() : 2;
    QPainter painter(this);
    painter.drawImage(0, 0, size == 0 ? backgroundSmall_ : size == 1 ? backgroundMiddle_ : backgroundLarge_);
}

void ToolArea::slotChangeDispSize(int dispSize)
{
    helpButton_->move(helpButtonX(dispSize), 3);
    update();
}

void ToolArea::slotViewButtonChanged(int id)
{
    if (!doc_)
        return;
    // The type is stored first, so that calcLayout() runs with the new view already in place.
    doc_->setViewType(id);
    doc_->calcLayout();
}

// Turns the button on and leaves the rest to the group's buttonChanged signal, so a shortcut takes
// the same path as a click and the buttons and the document stay in step. The other three view
// slots work the same way.
void ToolArea::slotMixerViewSelected()
{
    if (sceneListEnabled())
        viewGroup_->setOn(kMixerView);
}

void ToolArea::slotMeterViewSelected()
{
    if (sceneListEnabled())
        viewGroup_->setOn(kMeterView);
}

void ToolArea::slotSetupViewSelected()
{
    if (sceneListEnabled())
        viewGroup_->setOn(kSetupView);
}

void ToolArea::slotAboutViewSelected()
{
    if (sceneListEnabled())
        viewGroup_->setOn(kAboutView);
}

void ToolArea::slotBlindEnabled(bool enable)
{
    if (NS_ZQUtilities::isDebugMode())
        return;
    // Close, minimise and help are left out, so the window can still be closed while the rest is
    // blocked. Disabling the list also closes the gate for the shortcuts.
    QWidget* blinded[] = {fileButton_,     storeButton_,    sceneList_,      viewButtons_[0],
                          viewButtons_[1], viewButtons_[2], viewButtons_[3]};
    for (QWidget* w : blinded)
        w->setEnabled(!enable);
}

void ToolArea::slotCloseButtonClicked()
{
    // close() returns false when the window refuses to close, and the program then keeps running.
    // If the bar sits in some other window the cast gives null and the program quits directly.
    if (auto* main = qobject_cast<MainWindow*>(window()))
        if (!main->close())
            return;
    QCoreApplication::quit();
}

void ToolArea::slotMinimizeButtonClicked() { window()->showMinimized(); }

void ToolArea::slotQuestionButtonClicked()
{
    NS_ZQUtilities::showHelpDocumentation(nullptr, NS_ToolArea::STR_ZQ_RELEASE_NOTES,
                                          NS_ToolArea::STR_ZQ_MODULE_NAME);
}

void ToolArea::slotMenuButtonClicked()
{
    if (!sceneListEnabled())
        return;
    // The menu can live on the stack because exec() returns only after it has closed.
    QMenu menu(this);
    menu.setFont(MainWindow::FONT_KORVANE_EBM8_EXP);
    if (QStyle* style = NS_ZQUtilities::menuStyle())
        menu.setStyle(style);
    menu.setCursor(QCursor(QPixmap(kCursorImage), 0, 0));
    menu.addAction(tr("&Open"), this, &ToolArea::slotFileOpen, QKeySequence("Ctrl+O"));
    menu.addAction(tr("&Save"), this, &ToolArea::slotFileSave, QKeySequence("Ctrl+S"));
    menu.addSeparator();
    menu.addAction(tr("&Import Scene"), this, &ToolArea::slotImportScene, QKeySequence("Ctrl+I"));
    menu.addSeparator();
    menu.addAction(tr("Initialize &All Scenes"), this, &ToolArea::slotInitializeScene);
    // The point is in the bar's own coordinates, 20 pixels below the top of the file button at
    // (65, 3), and has to be mapped because exec() expects screen coordinates.
    menu.exec(mapToGlobal(QPoint(66, 23)));
}

void ToolArea::slotFileOpen()
{
    SceneMemory* memory = scenes();
    if (!sceneListEnabled() || !memory)
        return;
    // Unsaved scenes are settled before another file is opened. Yes goes on only if the save
    // succeeds, No goes on without saving, and any other answer, Escape included, leaves
    // everything as it is.
    if (memory->isDirty()) {
        const bool untitled = memory->currentFileName.isEmpty();
        // The file's name, not its folder, and asked as a question.
        const QString file =
            untitled ? QStringLiteral("Untitled") : QFileInfo(memory->currentFileName).fileName();
        MyMessageBox box(this, QMessageBox::Question, QStringLiteral("Save changes to ") + file + QLatin1Char('?'),
                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::NoButton);
        box.setEscapeButton(QMessageBox::Cancel);
        const int answer = box.exec();
        if (answer == QMessageBox::Yes) {
            if (!memory->save(this, untitled ? QStringLiteral("Untitled") : QString()))
                return;
        } else if (answer != QMessageBox::No) {
            return;
        }
    }
    memory->open(this, false);
    // The result of open() is not looked at. Refreshing after a failed or cancelled open merely
    // reads the names from the memory again.
    slotUpdateSceneList();
}

void ToolArea::slotFileSave()
{
    if (SceneMemory* memory = scenes(); memory && sceneListEnabled())
        memory->save(this, QString());
}

void ToolArea::slotSceneListOpen()
{
    if (sceneListEnabled())
        sceneList_->slotOpenPopup();
}

void ToolArea::runSceneDialog(QDialog* dialog, QDialog*& slot)
{
    // exec() runs an event loop of its own, in which the bar or the dialog may be destroyed. The
    // guarded pointers turn null then, so the dialog is not deleted twice, and `slot`, which
    // refers to a member of this bar, is not written after the bar is gone.
    const QPointer<ToolArea> self(this);
    const QPointer<QDialog> guard(dialog);
    slot = dialog;
    // Connected by name because the parameter is a plain QDialog, which does not declare these
    // signals. The names are looked up at run time, so renaming one in a dialog class gives a
    // warning there and no compile error.
    connect(dialog, SIGNAL(sceneStoreCompleted()), this, SLOT(slotUpdateSceneList()));
    connect(dialog, SIGNAL(sendStoreSceneCommand()), this, SLOT(slotSendStoreSceneCommand()));
    dialog->exec();
    delete guard.data();
    if (self)
        slot = nullptr;
}

void ToolArea::slotImportScene()
{
    SceneMemory* memory = scenes();
    if (!sceneListEnabled() || !memory || !memory->open(this, true))
        return;
    // Checked after open() returns, so a port lost or a blind set in the meantime still stops the
    // import. A memory was found above, so doc_ is not null here.
    if (doc_->isPortLost() || doc_->isBlindEnabled())
        return;
    runSceneDialog(new ImportSceneDlg(nullptr, doc_), importDialog_);
}

void ToolArea::slotSceneStoreButtonClicked()
{
    if (!sceneListEnabled() || !doc_)
        return;
    runSceneDialog(new SceneStoreDlg(nullptr, doc_), storeDialog_);
}

void ToolArea::slotInitializeScene()
{
    SceneMemory* memory = scenes();
    if (!memory)
        return;
    if (MyMessageBox::question(this, tr("Initialize all scenes?"), QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::Yes) != QMessageBox::Yes)
        return;
    memory->initializeUserScene();
    slotUpdateSceneList();
}

void ToolArea::slotSceneNameEditTextChanged(QString text)
{
    // The text goes to the memory's current scene, whatever entry the list shows.
    if (SceneMemory* memory = scenes())
        memory->setSceneName(memory->currentSceneNumber, text);
}

void ToolArea::slotSceneListSelected(int index)
{
    SceneMemory* memory = scenes();
    if (!memory)
        return;
    sceneList_->editable = memory->isEditable(index);
    sceneNumber_->setText(QString("%1").arg(index));
    // Three outcomes: a recalled scene becomes current and starts the guard; an empty scene
    // becomes current without the guard; any other failure warns and goes back to the scene that
    // was current.
    if (memory->recall(index, true)) {
        memory->currentSceneNumber = index;
        slotSendStoreSceneCommand();
    } else if (memory->isEmpty(index, false)) {
        memory->currentSceneNumber = index;
    } else {
        MyMessageBox::warning(this, tr("Failed to recall scene"), QMessageBox::Ok, QMessageBox::NoButton);
        // currentSceneNumber has not changed on this path. If 7 was chosen while 3 was current,
        // the list, the label and the edit permission all return to 3.
        sceneList_->setItemText(memory->currentSceneNumber, memory->getSceneName(memory->currentSceneNumber));
        showScene(memory->currentSceneNumber);
    }
}

void ToolArea::slotUpdateSceneList()
{
    SceneMemory* memory = scenes();
    if (!memory)
        return;
    // Entry 0, the initial data, keeps its name.
    for (int i = 1; i < sceneList_->count(); ++i)
        sceneList_->setItemText(i, memory->getSceneName(i));
    showScene(memory->currentSceneNumber);
    sceneNumber_->update();
}

void ToolArea::slotSendStoreSceneCommand()
{
    if (NS_ZQUtilities::isDebugMode())
        return;
    // A second command during the guard does not restart the timer, so the ten seconds count from
    // the first one.
    if (!storeTimer_->isActive())
        storeTimer_->start();
    sceneList_->setEnabled(false);
    storeButton_->setEnabled(false);
}

void ToolArea::finishStore()
{
    if (NS_ZQUtilities::isDebugMode())
        return;
    // Stopping the timer keeps an old time-out from cutting the next guard short. Without it, a
    // store at 0 s confirmed at 2 s and another at 5 s would be released at 10 s, after five
    // seconds instead of ten.
    storeTimer_->stop();
    sceneList_->setEnabled(true);
    storeButton_->setEnabled(true);
}
