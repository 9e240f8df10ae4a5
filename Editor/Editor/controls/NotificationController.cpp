/*
 * Binds to one parameter and passes its change events on to the receiver's slot as signals. The
 * constructor connects the slot first and binds last; customEvent() then does the forwarding.
 */
#include "NotificationController.h"

#include <QMetaType>

NotificationController::NotificationController(IZQMemAPI* api, QWidget* receiver, uint16_t prmId,
                                               uint16_t channel, const char* member, Qt::ConnectionType type)
    : AbstractController(receiver), receiver_(receiver), member_(member)
{
    hide();
    if (!api)
        return;
    qRegisterMetaType<UINT32>("UINT32");
    if (type == Qt::BlockingQueuedConnection)
        type = Qt::AutoConnection;
    if (receiver_ && !member_.isEmpty()) {
        if (member_.contains("UINT32"))
            connect(this, SIGNAL(notification(UINT32)), receiver_, member_.constData(), type);
        else
            connect(this, SIGNAL(notification()), receiver_, member_.constData(), type);
    }
    setIDs(prmId, channel, api);
}

void NotificationController::customEvent(QEvent* event)
{
    if (event->type() != ParamChangeEvent::kType)
        return;
    if (auto* change = dynamic_cast<ParamChangeEvent*>(event)) {
        // Both overloads are emitted, but the constructor connected the slot to just one of them,
        // so it runs once per change.
        emit notification(change->value());
        emit notification();
    }
}
