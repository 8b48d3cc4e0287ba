#pragma once

#include "AccessToken.h"
#include "startup/Settings.h"

#include <QString>

namespace orvane {

class HttpClient;

// Sends push notifications to a store's app users the way the settings say: through the push
// service's current interface with the service account of PushServiceAccount (PushV1Endpoint,
// PushTokenEndpoint), or through the legacy interface with FcmServerKey (PushEndpoint) when that
// setting is empty. Keeps the current interface's access token in memory between sends, so one lives
// as long as the window that sends.
class PushChannel {
public:
    explicit PushChannel(Settings settings);

    // Sends the notification to the topic named after the store. Throws PushSetupError (nothing sent),
    // HttpError, or PushNotAccepted when the service refuses it. A held access token that the service
    // no longer takes is renewed once, silently.
    void send(HttpClient& client, const QString& storeId, const QString& title, const QString& message);

    bool usesCurrentInterface() const { return !m_settings.pushServiceAccount.isEmpty(); }

private:
    void sendCurrent(HttpClient& client, const QString& storeId, const QString& title,
                     const QString& message);

    Settings m_settings;
    AccessTokens m_tokens;
    bool m_warnedAboutKeyFile = false;
};

} // namespace orvane
