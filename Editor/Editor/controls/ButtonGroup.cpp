/*
 * Keeps one button of a set switched on by listening to the buttons' own signals. The slots turn
 * the sender into its index; the toggle slot moves current_ and announces the change, the other
 * two pass press and release on. current_ starts at 0, so button 0 being switched on first emits
 * no buttonChanged().
 */
#include "ButtonGroup.h"

#include "ToggleButtonController.h"

#include <QSignalBlocker>
#include <QWidget>

ButtonGroup::ButtonGroup(QWidget* parent)
    : QObject(parent)
{
}

void ButtonGroup::addButton(ToggleButtonController* button)
{
    if (!button || buttons_.contains(button))
        return;
    buttons_.append(button);
    button->group_ = this;
    connect(button, &ToggleButtonController::toggled, this, &ButtonGroup::slotBtnToggled);
    connect(button, &ToggleButtonController::pressed, this, &ButtonGroup::slotBtnPressed);
    connect(button, &ToggleButtonController::released, this, &ButtonGroup::slotBtnReleased);
}

void ButtonGroup::setOn(int id) const
{
    if (id >= 0 && id < buttons_.size())
        buttons_[id]->setOn(true);
}

int ButtonGroup::checkedId() const
{
    for (int i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isOn())
            return i;
    return -1;
}

int ButtonGroup::senderButtonId() const
{
    // sender() is null outside a slot called by a signal, which gives -1.
    auto* button = qobject_cast<ToggleButtonController*>(sender());
    return button ? buttons_.indexOf(button) : -1;
}

bool ButtonGroup::keepsOn(const ToggleButtonController* button) const
{
    const int id = buttons_.indexOf(const_cast<ToggleButtonController*>(button));
    return id >= 0 && id == current_ && button->isOn();
}

void ButtonGroup::slotBtnToggled(bool)
{
    const int id = senderButtonId();
    if (id < 0)
        return;
    // With current_ at 0, toggling button 2 switches button 0 off, sets current_ to 2 and emits
    // buttonChanged(2).
    if (id != current_) {
        if (current_ >= 0 && current_ < buttons_.size()) {
            ToggleButtonController* previous = buttons_[current_];
            // Unblocked, this would re-enter the slot while current_ still names the previous
            // button, and the branch below would switch it on again.
            const QSignalBlocker block(previous);
            previous->setOn(false);
        }
        current_ = id;
        emit buttonChanged(id);
    } else if (!buttons_[id]->isOn()) {
        // The current button cannot be switched off by clicking it.
        const QSignalBlocker block(buttons_[id]);
        buttons_[id]->setOn(true);
    }
}

void ButtonGroup::slotBtnPressed()
{
    const int id = senderButtonId();
    if (id >= 0)
        emit buttonPressed(id);
}

void ButtonGroup::slotBtnReleased()
{
    const int id = senderButtonId();
    if (id >= 0)
        emit buttonReleased(id);
}
