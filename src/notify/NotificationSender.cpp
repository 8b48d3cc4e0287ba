#include "NotificationSender.h"

#include "NotificationHistory.h"
#include "PushMessage.h"
#include "PushSender.h"
#include "platform/base/ValueText.h"

namespace orvane {

QString sendAndRecordNotification(Database& db, HttpClient& client, const Settings& settings,
                                  const OutgoingNotification& notification) {
    sendPushMessage(client, settings,
                    pushMessageBody(notification.storeId, notification.title, notification.message));
    const QString id = nextNotificationId(db).value_or(notification.heldId);
    recordNotification(db, {textToNumber(id), notification.title, notification.message, notification.today});
    return id;
}

} // namespace orvane
