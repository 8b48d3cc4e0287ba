#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace orvane {

// A required setting that is missing or empty. The message names the setting, never a value.
class SettingsError : public std::runtime_error {
public:
    explicit SettingsError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The program's configuration: settings.ini beside the executable, each key overridable by an
// environment variable ORVANE_<KEY in capitals>. DbPassword and FcmServerKey are secrets: never print them.
struct Settings {
    QString serviceHost;         // host name, optionally ":port"
    QString dbPassword;
    QString fcmServerKey;
    QString trustedCertificates; // optional: PEM file of extra certificate authorities
    QString pushEndpoint;        // optional: the push send URL

    static QString defaultPushEndpoint();

    // Reads the file (a missing file counts as empty) and the environment; checks nothing.
    static Settings read(const QString& iniPath, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
    // read() and then requireComplete().
    static Settings load(const QString& iniPath, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

    // Throws SettingsError naming the first required setting that is missing or empty.
    void requireComplete() const;
    void requireDbPassword() const;
};

} // namespace orvane
