/*
 * Shows a lamp while one group's parameter is nonzero: a change notice runs slotParamChanged, then
 * setOn, which keeps the lamp and `on_` in step.
 */
#include "P48VModule.h"

#include "LabelController.h"
#include "NotificationController.h"
#include "SetupData.h"
#include "StripStyle.h"
#include "ItemIds.h"

namespace {
}

P48VModule::P48VModule(QWidget* parent, int group, SetupData* doc) : QWidget(parent)
{
    resize(15, 21);
    NS_StripStyle::setBackground(this, ":/images/zq_back_48v.png");
    led_ = new LabelController(this, QPoint(3, 10), QString(":/images/zq_led_48v_on.png"), false);
    led_->hide();
    new NotificationController(doc ? doc->memApi() : nullptr, this, HaP48VOnf, static_cast<uint16_t>(group),
                               SLOT(slotParamChanged(UINT32)), Qt::AutoConnection);
}

void P48VModule::slotParamChanged(UINT32 value) { setOn(value != 0); }

void P48VModule::setOn(bool on)
{
    // Repeated values are dropped; this holds from the start, as `on_` begins false and the lamp
    // hidden.
    if (on == on_)
        return;
    on_ = on;
    led_->setVisible(on);
    update();
}
