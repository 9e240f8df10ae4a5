/*
 * Puts together a dial and a number field for one parameter, under a translucent shade. setIDs
 * ties both controls to the same id and channel. setSendEnabled only shows or hides the shade and
 * leaves the value alone.
 */
#include "SendModule.h"

#include "CDial.h"
#include "DialController.h"
#include "IgnoreMouseWidget.h"
#include "SetupData.h"
#include "StripStyle.h"
#include "TextSliderController.h"

SendModule::MaskWindow::MaskWindow(QWidget* parent) : QWidget(parent)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(60, 60, 60, 127));
    setPalette(pal);
    setAutoFillBackground(true);
    // The size is taken once, so the parent must have been resized before the shade is made.
    setGeometry(QRect(QPoint(0, 0), parent->size()));
    // An explicit hide keeps the shade down when the parent is shown.
    hide();
}

SendModule::SendModule(QWidget* parent, int value, SetupData* doc) : QWidget(parent), doc_(doc), value_(value)
{
    resize(48, 51);
    new IgnoreMouseWidget(this, QRect(QPoint(4, -1), QPoint(43, 38)), QColor());
    dial_ = new DialController(this, QRect(QPoint(10, 5), QPoint(37, 32)), ":/images/zq_knob_wh.png");
    dial_->dial()->setRange(0, 127);
    dial_->dial()->setAngles(-150, 150);
    dial_->dial()->setFrameCount(121);
    dial_->dial()->updateDial();
    dial_->setToolTip("Reverb Send");
    field_ = new TextSliderController(this, QRect(QPoint(1, 38), QPoint(46, 47)));
    NS_StripStyle::styleField(field_, QColor(60, 60, 60), 0, 127);
    field_->disabledTextColor = Qt::darkGray;
    // Made last, so it stacks above the dial and the field.
    mask_ = new MaskWindow(this);
}

void SendModule::setIDs(unsigned short id, unsigned short channel)
{
    prmId_ = id;
    IZQMemAPI* mem = doc_ ? doc_->memApi() : nullptr;
    dial_->setIDs(id, channel, mem);
    field_->setIDs(id, channel, mem);
}

void SendModule::setSendEnabled(bool enabled) const
{
    // isHidden gives the shade's own state even while the strip is off screen.
    if (mask_->isHidden() != enabled)
        mask_->setVisible(!enabled);
}

bool SendModule::isShaded() const { return !mask_->isHidden(); }
