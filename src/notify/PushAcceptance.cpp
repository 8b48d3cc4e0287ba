/*
 * Judges the legacy push service's reply: first the HTTP status, then the failure its JSON body
 * may report, since a 2xx reply can still carry one. Refusals leave through one function, which
 * takes the server key out of the text before throwing, so a new refusal must go through it too.
 */
#include "PushAcceptance.h"

#include "platform/net/HttpClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvane {

namespace {

// The failure the service's result reports, or an empty text when it reports none.
QString reportedFailure(const QByteArray& body) {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    // A body that is not a JSON object reports nothing, and the status alone decides.
    if (!doc.isObject())
        return QString();
    const QJsonObject result = doc.object();
    QString error = result.value(QStringLiteral("error")).toString();
    if (!error.isEmpty())
        return error;
    // {"failure":1,"results":[{"error":"NotRegistered"}]} gives "NotRegistered"; a failure count
    // without a named error gives the general text below.
    if (result.value(QStringLiteral("failure")).toDouble() > 0) {
        const QJsonArray results = result.value(QStringLiteral("results")).toArray();
        for (const auto& entry : results) {
            QString entryError = entry.toObject().value(QStringLiteral("error")).toString();
            if (!entryError.isEmpty())
                return entryError;
        }
        return QStringLiteral("the message was not delivered");
    }
    return QString();
}

[[noreturn]] void refuse(int status, QString description, const QString& serverKey) {
    // The failure text comes from the service and could repeat the key. An empty key is skipped,
    // as replace() would then insert the marker between the characters.
    if (!serverKey.isEmpty())
        description.replace(serverKey, QStringLiteral("(server key)"));
    throw PushNotAccepted(status, description);
}

} // namespace

void requirePushAccepted(const HttpReply& reply, const QString& serverKey) {
    const QString status = QString::number(reply.status);
    // Tested ahead of the range check, which would also catch 401 but would not name the setting
    // to look at.
    if (reply.status == 401)
        refuse(reply.status,
               QStringLiteral("The push service did not accept the server key (HTTP status 401). "
                              "Check the FcmServerKey setting."),
               serverKey);
    if (reply.status < 200 || reply.status >= 300)
        refuse(reply.status,
               QStringLiteral("The push service did not accept the notification (HTTP status ") + status +
                   QStringLiteral(")."),
               serverKey);
    const QString failure = reportedFailure(reply.body);
    if (!failure.isEmpty())
        refuse(reply.status,
               QStringLiteral("The push service did not send the notification: ") + failure + u'.',
               serverKey);
}

} // namespace orvane
