// Makes a set of toggle buttons exclusive, as for tab rows. A button's id is
// its index in the order of adding. The group changes only what its buttons
// show: switching the previous button off writes nothing.
#pragma once

#include <QObject>
#include <QVector>

class QWidget;
class ToggleButtonController;

class ButtonGroup : public QObject {
    Q_OBJECT
public:
    explicit ButtonGroup(QWidget* parent);

    // Adding a button twice does nothing.
    virtual void addButton(ToggleButtonController* button);
    // Switches the button on with its signals running, so the group's
    // exclusivity runs too; an index outside the group does nothing.
    void setOn(int id) const;
    // The first button that is on, or -1.
    int checkedId() const;
    QVector<ToggleButtonController*> buttons() const { return buttons_; }
    // The index of the signal's sender in the group, or -1.
    int senderButtonId() const;
    // Whether a click must leave this button on: it is the group's current
    // button and on.
    bool keepsOn(const ToggleButtonController* button) const;

signals:
    void buttonChanged(int id);
    void buttonPressed(int id);
    void buttonReleased(int id);

protected slots:
    void slotBtnPressed();
    void slotBtnReleased();
    void slotBtnToggled(bool on);

private:
    QVector<ToggleButtonController*> buttons_;
    int current_ = 0;
};
