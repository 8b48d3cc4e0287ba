/*
 * Chooses between the two push interfaces by whether a service account is set, and carries out the
 * send over the current one. That send checks the topic, loads the key file and works out both
 * addresses before it asks for an access token, so a setup error found on the way ends it before
 * the notification is posted. The held token and the warning flag belong to the channel and last
 * from one send to the next.
 */
#include "PushChannel.h"

#include "PushAcceptance.h"
#include "PushEndpoint.h"
#include "PushMessage.h"
#include "PushSender.h"
#include "PushV1.h"
#include "ServiceAccount.h"
#include "platform/net/HttpClient.h"

#include <QDir>
#include <QUrl>
#include <cstdio>

namespace orvane {

PushChannel::PushChannel(Settings settings) : m_settings(std::move(settings)) {}

void PushChannel::send(HttpClient& client, const QString& storeId, const QString& title,
                       const QString& message) {
    if (usesCurrentInterface())
        sendCurrent(client, storeId, title, message);
    else
        sendPushMessage(client, m_settings, pushMessageBody(storeId, title, message));
}

void PushChannel::sendCurrent(HttpClient& client, const QString& storeId, const QString& title,
                              const QString& message) {
    // Comes first, so a topic that is not allowed is refused without reading the key file.
    if (!isAllowedTopic(storeId))
        throw PushSetupError(
            5, QStringLiteral("The store's id \"%1\" is not a topic name the push service allows "
                              "(only letters A-Z and a-z, digits and - _ . ~ %). Nothing was sent.")
                   .arg(storeId));
    const ServiceAccount account = ServiceAccount::load(m_settings.pushServiceAccount);
    // The key file is loaded again at each send; the flag limits the warning to one per channel.
    if (account.readableByOthers() && !m_warnedAboutKeyFile) {
        m_warnedAboutKeyFile = true;
        std::fprintf(
            stderr,
            "Warning: other users can read the push service account file %s; make it readable by its "
            "owner only (chmod 600).\n",
            qPrintable(QDir::toNativeSeparators(account.file())));
    }
    const QByteArray sendUrl =
        v1SendUrl(securePushUrl(m_settings.pushV1Endpoint.isEmpty() ? Settings::defaultPushV1Endpoint()
                                                                    : m_settings.pushV1Endpoint,
                                QStringLiteral("PushV1Endpoint")),
                  account.projectId());
    const QByteArray tokenUrl =
        m_settings.pushTokenEndpoint.isEmpty()
            ? QUrl(account.tokenUri()).toEncoded()
            : securePushUrl(m_settings.pushTokenEndpoint, QStringLiteral("PushTokenEndpoint"));
    const QByteArray body = v1MessageBody(storeId, title, message);

    // Takes the token as a parameter because the retry repeats the same request, address and body
    // unchanged, with another token.
    const auto post = [&](const QByteArray& token) {
        return client.send(
            "POST", sendUrl,
            {{"Authorization", "Bearer " + token}, {"Content-Type", "application/json; charset=UTF-8"}},
            body);
    };
    AccessTokens::Token token = m_tokens.get(client, account, tokenUrl);
    HttpReply reply = post(token.value);
    // A fresh token that is refused is not replaced, since another would be asked for with the
    // same account. This bounds a send to two posts.
    if (reply.status == 401 && !token.fresh) {
        // The held token expired or was revoked since it was given: ask for a new one, once.
        m_tokens.forget();
        token = m_tokens.get(client, account, tokenUrl);
        reply = post(token.value);
    }
    // A token refused in the last reply must not stay held, or the next send would start with it.
    if (reply.status == 401)
        m_tokens.forget();
    requireV1Accepted(reply, account);
}

} // namespace orvane
