#pragma once

#include <QByteArray>
#include <QString>

class QUrl;

namespace orvane {

// https, or plain http only to a loopback address (the stand-in service of the tests).
bool keepsPushTrafficPrivate(const QUrl& url);

// Throws the PushSetupError that names the setting holding an address that is not private.
[[noreturn]] void refuseInsecurePushUrl(const QString& settingName);

// The URL of a push endpoint, encoded, once it keeps what goes to it private. Throws PushSetupError
// naming `settingName` otherwise, before anything is sent.
QByteArray securePushUrl(const QString& url, const QString& settingName);

} // namespace orvane
