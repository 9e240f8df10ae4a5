// An invisible control that turns the changes of one parameter into Qt
// signals for a page (slots such as slotChPair(UINT32)). The receiver hears
// the current value once, when the GUI thread next processes events, and
// then every change.
#pragma once

#include "AbstractController.h"

#include <QByteArray>

typedef quint32 UINT32;

class NotificationController : public AbstractController {
    Q_OBJECT
public:
    // `member` is a slot in SLOT() form; a signature holding "UINT32" gets
    // the value. Blocking queued connections would deadlock on one thread
    // and become automatic ones. With a null api nothing is connected or
    // bound.
    NotificationController(IZQMemAPI* api, QWidget* receiver, uint16_t prmId, uint16_t channel,
                           const char* member, Qt::ConnectionType type);

signals:
    void notification(UINT32 value);
    void notification();

protected:
    void customEvent(QEvent* event) override;

private:
    QWidget* receiver_;
    QByteArray member_;  // a copy: the caller's text need not outlive us
};
