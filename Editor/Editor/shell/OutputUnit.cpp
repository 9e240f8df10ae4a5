/*
 * Shows four output tabs and keeps them in step with the document's output channel in both
 * directions. A click or shortcut changes the group, which writes the channel to the document; a
 * change from the document sets the group with its signals blocked, so it does not come back.
 * Pressing a tab can also open a preview page that lasts until release. Dragging a held tab onto
 * another one offers to copy the first mix to the second.
 */
#include "OutputUnit.h"

#include "AppConstants.h"
#include "MainWindow.h"
#include "OutputTabGroup.h"
#include "SetupData.h"
#include "TabPage.h"
#include "ToggleButtonController.h"
#include "ZQUtilities.h"

#include <QApplication>
#include <QMessageBox>
#include <QShortcut>
#include <QSignalBlocker>

namespace {

typedef void (OutputUnit::*SelectSlot)();
// Runs parallel to kShortcutKeys: Ctrl+1 calls the first entry, which selects index 0.
const SelectSlot slotFuncTbl[] = {&OutputUnit::selectOut1, &OutputUnit::selectOut2, &OutputUnit::selectOut3,
                                  &OutputUnit::selectOut4};
const int kShortcutKeys[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4};

QPoint pointer() { return NS_ZQUtilities::inputSeam().pointerPos(); }

}  // namespace

OutputUnit::OutputUnit(QWidget* parent, SetupData* doc) : QWidget(parent), group_(new OutputTabGroup(this)), doc_(doc)
{
    resize(49, 142);
    for (int i = 0; i < kTabCount; ++i) {
        auto* tab = new ToggleButtonController(this, QPoint(0, 36 * i), ":/images/zq_output_tab.png", true);
        tab->caption = NS_OutputUnit::strTbl[i];
        tab->setFont(MainWindow::FONT_KORVANE_EBM8_EXP);
        tabs_.append(tab);
        group_->addButton(tab);
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL + kShortcutKeys[i]), this);
        connect(shortcut, &QShortcut::activated, this, slotFuncTbl[i]);
    }
    // Set before the connections below, so the initial selection does not overwrite the document's
    // channel.
    group_->setOn(0);
    connect(group_, &ButtonGroup::buttonChanged, this, &OutputUnit::slotOutputRadioButtonChanged);
    connect(group_, &ButtonGroup::buttonPressed, this, &OutputUnit::slotOutputRadioButtonPressed);
    connect(group_, &ButtonGroup::buttonReleased, this, &OutputUnit::slotOutputRadioButtonReleased);
    connect(group_, &OutputTabGroup::mouseEntered, this, &OutputUnit::slotOutputRadioButtonMouseEntered);
    connect(group_, &OutputTabGroup::mouseLeaved, this, &OutputUnit::slotOutputRadioButtonMouseLeaved);
    connect(group_, &OutputTabGroup::mouseDrag, this, &OutputUnit::slotOutputRadioButtonMouseDrag);
    if (doc_)
        connect(doc_, &SetupData::outputChannelChanged, this, &OutputUnit::slotOutputChannelChanged);
}

// The group's signals stay live here, unlike in slotOutputChannelChanged, so that a shortcut
// reaches the document.
void OutputUnit::setTabBtnOn(int index) const
{
    if (index >= 0 && index < tabs_.size())
        group_->setOn(index);
}

void OutputUnit::selectOut1() { setTabBtnOn(0); }
void OutputUnit::selectOut2() { setTabBtnOn(1); }
void OutputUnit::selectOut3() { setTabBtnOn(2); }
void OutputUnit::selectOut4() { setTabBtnOn(3); }

void OutputUnit::slotOutputRadioButtonChanged(int index)
{
    if (doc_)
        doc_->setOutputChannel(index);
}

void OutputUnit::slotOutputChannelChanged(int index)
{
    if (index < 0 || index >= tabs_.size())
        return;
    const QSignalBlocker block(group_);
    group_->setOn(index);
}

void OutputUnit::slotOutputRadioButtonPressed(int index)
{
    // Recorded before the early return, because dragging must work even in views that open no
    // page.
    held_ = true;
    dragging_ = false;
    pressPoint_ = pointer();
    if (tabPage_ || !doc_ || doc_->viewType() != 0)
        return;
    QSize size;
    QPolygon outline;
    NS_OutputUnit::getTabFrameInfo(index, doc_->dispSize(), size, outline);
    tabPage_ = new TabPage(qobject_cast<MainWindow*>(window()), QRect(QPoint(0, 0), size), outline);
    tabPage_->show();
}

void OutputUnit::slotOutputRadioButtonMouseEntered(int)
{
    if (tabPage_)
        tabPage_->show();
}

void OutputUnit::slotOutputRadioButtonMouseLeaved(int)
{
    if (tabPage_)
        tabPage_->hide();
}

void OutputUnit::slotOutputRadioButtonMouseDrag(int)
{
    // Small movements of a held tab are not a drag: at a distance of 10, moving 6 across and 3
    // down is ignored, 6 and 4 counts.
    if (!held_ || (pointer() - pressPoint_).manhattanLength() < QApplication::startDragDistance())
        return;
    // Override cursors stack, so only the first drag step pushes one; the release restores exactly
    // one.
    if (!dragging_ && NS_ZQUtilities::mainThreadRunning())
        QApplication::setOverrideCursor(Qt::ClosedHandCursor);
    dragging_ = true;
}

void OutputUnit::closeTabPage()
{
    if (tabPage_)
        tabPage_->close();
    // A null pointer lets the next press create a page.
    tabPage_ = nullptr;
}

void OutputUnit::slotOutputRadioButtonReleased(int index)
{
    closeTabPage();
    held_ = false;
    if (!dragging_)
        return;
    // Cleared before the question opens, since its event loop can deliver more tab events.
    dragging_ = false;
    // Tab geometries are relative to this widget, so the screen position is mapped first.
    const QPoint at = mapFromGlobal(pointer());
    for (int target = 0; target < tabs_.size(); ++target) {
        // Dropping a tab on itself copies nothing.
        if (target == index || !tabs_[target]->geometry().contains(at))
            continue;
        // The closed hand goes away before the question appears, not after it is answered.
        if (NS_ZQUtilities::mainThreadRunning())
            QApplication::restoreOverrideCursor();
        askCopy(index, target);
        return;
    }
    if (NS_ZQUtilities::mainThreadRunning())
        QApplication::restoreOverrideCursor();
}

void OutputUnit::askCopy(int from, int to)
{
    // Indexes count from 0 but the text from 1: 0 and 2 ask about Mix 1 and Mix 3.
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, STR_APP_TITLE, tr("Copy Mix %1 settings to Mix %2 settings?").arg(from + 1).arg(to + 1),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes || !doc_)
        return;
    // Read once, so the wait cursor is restored exactly when it was set.
    const bool gui = NS_ZQUtilities::mainThreadRunning();
    if (gui)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    doc_->CopyChannelParams(from, to);
    if (gui)
        QApplication::restoreOverrideCursor();
}
