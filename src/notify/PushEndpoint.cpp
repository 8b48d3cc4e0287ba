/*
 * Decides whether an address may carry push credentials, and turns a setting's text into an
 * encoded URL. securePushUrl tests and throws in one step; a caller that already has its URL pairs
 * keepsPushTrafficPrivate with refuseInsecurePushUrl.
 */
#include "PushEndpoint.h"

#include "PushAcceptance.h"

#include <QHostAddress>
#include <QUrl>

namespace orvane {

namespace {

bool isLoopback(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Reads IP literals without a name lookup. A host name other than localhost gives a null
    // address and so does not count as loopback.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

bool keepsPushTrafficPrivate(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == u"https" || (scheme == u"http" && isLoopback(url.host())));
}

QByteArray securePushUrl(const QString& url, const QString& settingName) {
    const QUrl parsed(url.trimmed());
    if (!keepsPushTrafficPrivate(parsed))
        refuseInsecurePushUrl(settingName);
    return parsed.toEncoded();
}

// For PushV1Endpoint the text names the variable ORVANE_PUSHV1ENDPOINT.
void refuseInsecurePushUrl(const QString& settingName) {
    throw PushSetupError(
        5, QStringLiteral("The setting %1 must be an https:// address; the push service's credentials are "
                          "never sent in clear. Correct it in settings.ini beside the program or in the "
                          "environment variable ORVANE_%2.")
               .arg(settingName, settingName.toUpper()));
}

} // namespace orvane
