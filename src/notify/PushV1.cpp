/*
 * Holds the current interface's side of a push: the topic test, the send address, the JSON body
 * and the reading of the reply. The topic test belongs before the body is built, because the body
 * escapes the topic but does not check it. requireV1Accepted takes the error code and message out
 * of the reply and turns the status into a plain return or a PushNotAccepted whose text says what
 * went wrong. The functions keep no state between calls.
 */
#include "PushV1.h"

#include "PushAcceptance.h"
#include "PushMessage.h"
#include "ServiceAccount.h"
#include "platform/base/Clock.h"
#include "platform/base/ValueText.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Json.h"
#include "platform/net/RetryAfter.h"
#include "web/ServiceAddress.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

namespace orvane {

namespace {

// A text from the service, fit for a message: one line of at most 300 characters.
QString shortText(const QString& text) {
    return oneLineText(text, 300);
}

// An empty result tells the caller that there is no special wording for this status and that it
// must use its general one.
QString refusalForStatus(const QString& status, const ServiceAccount& account) {
    if (status == u"UNAUTHENTICATED")
        return QStringLiteral("The push service did not accept the access token of the service account %1 "
                              "(UNAUTHENTICATED).")
            .arg(account.clientEmail());
    if (status == u"PERMISSION_DENIED")
        return QStringLiteral("The service account %1 may not send notifications for the project %2 "
                              "(PERMISSION_DENIED). Give it the permission to send messages in the console.")
            .arg(account.clientEmail(), account.projectId());
    if (status == u"SENDER_ID_MISMATCH")
        return QStringLiteral("The app does not take notifications from the project %1 (SENDER_ID_MISMATCH). "
                              "Use the key file of the app's own project.")
            .arg(account.projectId());
    return QString();
}

// The service's own error code (details of type FcmError, such as SENDER_ID_MISMATCH), else the
// general status (UNAUTHENTICATED, PERMISSION_DENIED...).
QString reportedCode(const QJsonObject& error) {
    // With the general status PERMISSION_DENIED and a detail whose errorCode is
    // SENDER_ID_MISMATCH, the second is returned, and it leads to the advice about the key file.
    // Without details the array is empty and the loop is skipped.
    const QJsonArray details = error.value(QStringLiteral("details")).toArray();
    for (const auto& detail : details) {
        QString code = detail.toObject().value(QStringLiteral("errorCode")).toString();
        if (!code.isEmpty())
            return code;
    }
    return error.value(QStringLiteral("status")).toString();
}

} // namespace

bool isAllowedTopic(const QString& topic) {
    // The loop alone would accept an empty topic.
    if (topic.isEmpty())
        return false;
    for (QChar c : topic) {
        const char16_t u = c.unicode();
        // The ranges are plain ASCII; a Unicode letter test such as QChar::isLetter() would let
        // "é" through.
        const bool allowed = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                             (u >= u'0' && u <= u'9') || u == u'-' || u == u'_' || u == u'.' || u == u'~' ||
                             u == u'%';
        if (!allowed)
            return false;
    }
    return true;
}

QByteArray v1SendUrl(const QByteArray& baseUrl, const QString& projectId) {
    QByteArray base = baseUrl;
    // The path added below begins with a slash, so a base ending in "//" loses both first.
    while (base.endsWith('/'))
        base.chop(1);
    return base + "/v1/projects/" + percentEncode(projectId) + "/messages:send";
}

// The topic goes in bare, without the "/topics/" of the legacy body, and collapse_key sits in the
// android part rather than at the top.
QByteArray v1MessageBody(const QString& topic, const QString& title, const QString& message) {
    const QString body = QStringLiteral(R"({"message":{"topic":")") + jsonStringContent(topic) +
                         QStringLiteral(R"(","notification":{"title":")") + jsonStringContent(title) +
                         QStringLiteral(R"(","body":")") + jsonStringContent(message) +
                         QStringLiteral(R"("},"android":{"collapse_key":"type_a"}}})");
    return body.toUtf8();
}

void requireV1Accepted(const HttpReply& reply, const ServiceAccount& account) {
    const std::optional<QJsonValue> parsed = ParseJson(reply.body);
    // A body that is not JSON, or is JSON but not an object, becomes an empty object. The fields
    // read from it are then empty, and the status alone shapes the text.
    const QJsonObject object = parsed && parsed->isObject() ? parsed->toObject() : QJsonObject();
    // Acceptance takes both status 200 and a message name. Returning on the status alone would let
    // the caller record a notification that the service did not confirm.
    if (reply.status == 200) {
        if (!object.value(QStringLiteral("name")).toString().isEmpty())
            return;
        throw PushNotAccepted(200,
                              QStringLiteral("The push service did not confirm the notification: its reply "
                                             "names no message, so it was not added to the history."),
                              QStringLiteral("Notification not confirmed"));
    }
    const QJsonObject error = object.value(QStringLiteral("error")).toObject();
    const QString status = shortText(reportedCode(error));
    const QString said = shortText(error.value(QStringLiteral("message")).toString());
    const QString code = QString::number(reply.status);
    if (reply.status == 401 || reply.status == 403) {
        QString text = refusalForStatus(status, account);
        // A 403 with the unlisted code "X" reads "(HTTP status 403, X)"; without a code the comma
        // goes too.
        if (text.isEmpty())
            text = QStringLiteral("The push service refused the service account %1 (HTTP status %2%3).")
                       .arg(account.clientEmail(), code,
                            status.isEmpty() ? QString() : QStringLiteral(", ") + status);
        throw PushNotAccepted(reply.status, text);
    }
    if (reply.status == 404)
        throw PushNotAccepted(404,
                              QStringLiteral("The push service does not know the project %1 (HTTP status "
                                             "404). Check the key file %2 of the PushServiceAccount setting.")
                                  .arg(account.projectId(), QDir::toNativeSeparators(account.file())));
    // One arg() call fills both places at once, so a "%2" within the service's own words stays as
    // it is.
    if (reply.status == 400)
        throw PushNotAccepted(400, QStringLiteral("The push service refused the notification: %1 (%2).")
                                       .arg(said.isEmpty() ? QStringLiteral("no reason given") : said,
                                            status.isEmpty() ? QStringLiteral("HTTP status 400") : status));
    // These statuses can pass by themselves, so the text says when to try again and not what to
    // correct.
    if (reply.status == 429 || reply.status >= 500)
        throw PushNotAccepted(reply.status,
                              QStringLiteral("The push service is busy or unavailable (HTTP status "
                                             "%1). Nothing was sent. %2")
                                  .arg(code, whenToTryAgain(reply.retryAfter, Clock::now())));
    // Takes what is left, such as redirects and other 4xx statuses. A 2xx status other than 200
    // also ends here and counts as refused.
    throw PushNotAccepted(
        reply.status,
        QStringLiteral("The push service did not accept the notification (HTTP status %1).").arg(code));
}

} // namespace orvane
