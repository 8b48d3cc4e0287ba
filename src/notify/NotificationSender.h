#pragma once

#include <QDate>
#include <QString>

namespace orvane {

class Database;
class HttpClient;
class PushChannel;

struct OutgoingNotification {
    QString storeId; // the store's UserId as text: the topic the app's users listen on
    QString title;
    QString message;
    QString heldId; // the id held from the last send; an empty text reads as 0
    QDate today;
};

// Sends the notification through the channel and, once the service has accepted it, records it in
// Rack under the next id. Returns the id used. Throws PushSetupError, HttpError or PushNotAccepted
// (nothing recorded) and DbError (sent but not recorded).
QString sendAndRecordNotification(Database& db, HttpClient& client, PushChannel& channel,
                                  const OutgoingNotification& notification);

} // namespace orvane
