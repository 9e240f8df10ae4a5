/*
 * Relays enter, leave and drag signals of its tabs as group signals that carry the tab's index,
 * found through the signal's sender.
 */
#include "OutputTabGroup.h"

#include "ToggleButtonController.h"

OutputTabGroup::OutputTabGroup(QWidget* parent) : ButtonGroup(parent) {}

void OutputTabGroup::addButton(ToggleButtonController* button)
{
    // A button added twice would be connected twice and report each move two times.
    if (!button || buttons().contains(button))
        return;
    ButtonGroup::addButton(button);
    connect(button, &ToggleButtonController::entered, this, &OutputTabGroup::slotMouseEntered);
    connect(button, &ToggleButtonController::leaved, this, &OutputTabGroup::slotMouseLeaved);
    connect(button, &ToggleButtonController::mouseDrag, this, &OutputTabGroup::slotMouseDrag);
}

void OutputTabGroup::slotMouseEntered()
{
    // Works only when called through a signal; an id of -1 is dropped.
    const int id = senderButtonId();
    if (id != -1)
        emit mouseEntered(id);
}

void OutputTabGroup::slotMouseLeaved()
{
    const int id = senderButtonId();
    if (id != -1)
        emit mouseLeaved(id);
}

void OutputTabGroup::slotMouseDrag()
{
    const int id = senderButtonId();
    if (id != -1)
        emit mouseDrag(id);
}
