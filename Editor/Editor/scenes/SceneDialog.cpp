/*
 * Builds the common parts of the scene dialogs: a fixed-size window painted with an image, its
 * buttons, a prepared slot list and the key shortcuts. The shortcuts lead to the OK and close
 * slots each subclass supplies, while keyPressEvent swallows the same keys. List rows count from 0
 * and slots from 1, and selectedSlot converts between them. A drag runs from a press inside the
 * caption through moves to the release, held together by dragging_ and pressPos_.
 */
#include "SceneDialog.h"

#include "ListBox.h"
#include "AppFonts.h"
#include "PushButtonController.h"
#include "SetupData.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QShortcut>

using namespace NS_SceneDialog;

SceneDialog::SceneDialog(QWidget* parent, SetupData* doc, const QSize& size, const QString& background,
                         const QRect& caption)
    : QDialog(parent, Qt::FramelessWindowHint), doc_(doc), caption_(caption)
{
    setModal(true);
    // The dialog must be created with new, and a pointer kept to it dangles once it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    setFixedSize(size);
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, QBrush(QImage(background)));
    setPalette(pal);
    setAutoFillBackground(true);
}

SceneMemory* SceneDialog::sceneMemory() const { return doc_ ? doc_->sceneMemory() : nullptr; }

PushButtonController* SceneDialog::makeButton(const QPoint& pos, const QString& image)
{
    return new PushButtonController(this, pos, image, true);
}

ListBox* SceneDialog::makeSceneList(const QRect& rect, const QString& rowImage, int markedRow,
                                    const QColor& marked, const QColor& markedSelected)
{
    auto* list = new ListBox(this);
    list->setGeometry(rect);
    QPalette pal = list->palette();
    pal.setColor(QPalette::Window, QColor(186, 186, 186));
    list->setPalette(pal);
    list->setFont(NS_AppFonts::fontEbm10Bold);
    list->itemTextColor = QColor(153, 153, 153);
    list->itemHighlightTextColor = QColor(255, 255, 255);
    list->numberOffset = 1;
    list->editable = false;
    list->setRowImage(QImage(rowImage));
    for (int r = 0; r < kListRows; ++r) {
        const int y = r * kRowPitch;
        auto* row = new MenuBox::ItemData;
        // QRect built from two points includes both corners, so a row is 15 pixels high and one
        // pixel stays free below it: row 1 covers y 16 to 30 and row 2 starts at 32.
        row->rect = QRect(QPoint(0, y), QPoint(188, y + 14));
        row->textRect = QRect(QPoint(26, y + 1), QPoint(185, y + 13));
        row->numberRect = QRect(QPoint(0, y), QPoint(20, y + 14));
        if (r == markedRow) {
            row->textColor = marked;
            row->highlightTextColor = markedSelected;
        }
        list->addItem(row);
    }
    return list;
}

void SceneDialog::selectRow(ListBox* list, int row)
{
    list->setSelected(row >= 0 && row < list->count() ? row : 0);
    list->update();
}

int SceneDialog::selectedSlot(const ListBox* list)
{
    const int row = list->currentItem();
    return row >= 0 && row < list->count() ? row + 1 : -1;
}

void SceneDialog::addKey(const QKeySequence& keys, const std::function<void()>& action)
{
    auto* shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, action);
}

void SceneDialog::addStandardKeys()
{
    addKey(QKeySequence(Qt::Key_Escape), [this] { slotCloseButtonClicked(); });
    addKey(QKeySequence(Qt::Key_Return), [this] { slotOkButtonClicked(); });
    addKey(QKeySequence(Qt::Key_Enter), [this] { slotOkButtonClicked(); });
}

void SceneDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // QDialog would reject on Escape and click a default button on Return, so these keys must
        // not reach it.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void SceneDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && caption_.contains(event->pos())) {
        dragging_ = true;
        pressPos_ = event->pos();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void SceneDialog::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking delivers moves without a button too, so the button state is checked as well
    // as the flag.
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        // pressPos_ is measured from the window's corner: pressed at (30, 10) with the cursor now
        // at (530, 210), the window goes to (500, 200).
        move(event->globalPos() - pressPos_);
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void SceneDialog::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        dragging_ = false;
    QDialog::mouseReleaseEvent(event);
}
