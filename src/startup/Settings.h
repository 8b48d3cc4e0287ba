#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace orvane {

// A required setting that is missing or empty. The message names the setting, never a value.
class SettingsError : public std::runtime_error {
public:
    explicit SettingsError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The program's configuration: settings.ini (beside the executable or in the user's configuration folder,
// see AppPaths.h), each key overridable by an
// environment variable ORVANE_<KEY in capitals>. DbPassword and FcmServerKey are secrets: never print them
// (nor anything read from the PushServiceAccount file).
struct Settings {
    QString serviceHost; // host name, optionally ":port"
    QString dbPassword;
    QString fcmServerKey;        // the legacy push interface's key; not needed with pushServiceAccount
    QString trustedCertificates; // optional: PEM file of extra certificate authorities
    QString pushEndpoint;        // optional: the legacy push send URL
    QString pushServiceAccount;  // optional: the service-account key file; when set, pushes use the current
                                 // interface
    QString
        pushTokenEndpoint; // optional: where access tokens are asked for, instead of the key file's token_uri
    QString pushV1Endpoint;        // optional: base URL of the current push interface
    bool downloadAtSignIn = false; // DownloadAtSignIn: download the orders right after sign-in
    // RefreshEveryMinutes: the orders brought up to date in the background every so many minutes (1 to 60);
    // 0 when absent, 0 or not such a number: off.
    int refreshEveryMinutes = 0;
    bool newOrderSound = false; // NewOrderSound: a sound with the notice of new orders
    QString sourcePath;         // the settings file read, so that a message names the real file
    // Where dbPassword came from, for messages: "the DbPassword in <settings file>", "the environment
    // variable ORVANE_DBPASSWORD" or, once start-up took it from there, the keyring entry.
    QString dbPasswordSource;

    static constexpr int kMostRefreshMinutes = 60;

    static QString defaultPushEndpoint();
    static QString defaultPushV1Endpoint();

    // Reads the file (a missing file counts as empty) and the environment; checks nothing.
    static Settings read(const QString& iniPath,
                         const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
    // read() and then requireComplete().
    static Settings load(const QString& iniPath,
                         const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

    // Throws SettingsError naming the first required setting that is missing or empty. FcmServerKey is
    // required only when PushServiceAccount is not set.
    void requireComplete() const;
    void requireDbPassword() const;
    // What a start needs before the key, which may still come from the system keyring; the push settings are
    // needed only once a notification is sent.
    void requireServiceHost() const;
};

} // namespace orvane
