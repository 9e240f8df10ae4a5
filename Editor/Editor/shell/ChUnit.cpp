/*
 * Keeps the link state of two neighbouring strips the same in the button, the second strip, the
 * effect manager and the parameter memory. A click goes through slotLinkBtnClicked, which writes
 * ChPairOnf; a change of that parameter comes back through slotChPair, which updates the display
 * without writing. A new channel layout rebinds both directions.
 */
#include "ChUnit.h"

#include "DoDevaz.h"
#include "EffectManager.h"
#include "NotificationController.h"
#include "SetupData.h"
#include "StripStyle.h"
#include "ToggleButtonController.h"
#include "ItemIds.h"

#include <QPainter>
#include <QSignalBlocker>

namespace {
}

ChUnit::ChUnit(QWidget* parent, int position, SetupData* doc, const QRect& rect, const QString& background)
    : QWidget(parent), doc_(doc), position_(position)
{
    NS_StripStyle::setBackground(this, background);
    setGeometry(rect);
    gap_ = QImage(":/images/zq_back_gap.png");
    strip_ = doc_ ? doc_->getDoDevazNumber(position_) : -1;
    strips_[0] = new DoDevaz(this, position_, doc_);
    // QRect built from two points includes both corners, so this strip is 51 pixels wide (0 to 50)
    // and the second 49 (51 to 99).
    strips_[0]->setGeometry(QRect(QPoint(0, 0), QPoint(50, rect.height() - 1)));
    strips_[1] = new DoDevaz(this, position_ + 1, doc_);
    strips_[1]->setGeometry(QRect(QPoint(51, 0), QPoint(99, rect.height() - 1)));
    link_ = new ToggleButtonController(this, QPoint(38, 0), ":/images/zq_btn_link.png", false);
    link_->setToolTip("Link Channels");
    watchPair();
    connect(link_, &ToggleButtonController::toggled, this, &ChUnit::slotLinkBtnClicked);
    if (doc_)
        connect(doc_, &SetupData::assignPrmCh, this, &ChUnit::slotReassignPrmCh);
}

void ChUnit::watchPair()
{
    delete pair_;
    // Cleared because the early return below would otherwise leave a dangling pointer for the next
    // call to delete.
    pair_ = nullptr;
    IZQMemAPI* mem = doc_ ? doc_->memApi() : nullptr;
    if (!mem || strip_ < 0)
        return;
    pair_ = new NotificationController(mem, this, ChPairOnf, static_cast<uint16_t>(SetupData::prmChFromChNum(strip_)),
                                       SLOT(slotChPair(UINT32)), Qt::AutoConnection);
}

void ChUnit::slotLinkBtnClicked(bool on)
{
    if (strip_ < 0 || !doc_)
        return;
    EffectManager* em = doc_->effectManager();
    // The effect manager is called on both sides of the switch: linkChange before the second strip
    // changes its link state, linkChanged after it.
    if (em)
        em->linkChange(strip_, on);
    strips_[1]->setLink(on);
    update();
    if (em)
        em->linkChanged(strip_, on);
    if (IZQMemAPI* mem = doc_->memApi())
        mem->SetPrm(ChPairOnf, static_cast<uint16_t>(SetupData::prmChFromChNum(strip_)), on ? 1 : 0, 0, 0, true);
}

void ChUnit::slotChPair(UINT32 value)
{
    const bool on = value != 0;
    {
        // Without the blocker, a toggled signal from setOn would run slotLinkBtnClicked and write
        // the value just received back to the memory.
        const QSignalBlocker block(link_);
        link_->setOn(on);
    }
    strips_[1]->setLink(on);
    if (EffectManager* em = doc_ ? doc_->effectManager() : nullptr)
        em->updateEffectEdit(strip_, on);
    update();
}

void ChUnit::slotReassignPrmCh()
{
    strip_ = doc_->getDoDevazNumber(position_);
    if (strip_ < 8 || strip_ > 27)
        return;
    link_->setIDs(ChPairOnf, static_cast<uint16_t>(SetupData::prmChFromChNum(strip_)), doc_->memApi());
    // Needs the new strip_ set above, since watchPair derives the parameter channel from it.
    watchPair();
}

void ChUnit::paintEvent(QPaintEvent*)
{
    if (link_->isOn())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(49, 13), gap_);
}
