/*
 * Builds a Settings value from an ini file and the process environment, the environment taking
 * precedence. readIni() collects the lines into a table, pick() chooses the source for each key,
 * and read() fills in defaults and converts switches and numbers. Whether required values are
 * present is checked separately, so a caller can read first, supply a password from elsewhere and
 * only then call the require methods that apply.
 */
#include "Settings.h"

#include <QFile>
#include <QHash>

namespace orvane {

namespace {

// Plain "Key=Value" lines; "#" and ";" start comments, [sections] are ignored. Values are taken
// literally (no list or escape rules), so a password may hold ",", ";" or "%"; quotes keep outer blanks.
QHash<QString, QString> readIni(const QString& path) {
    QHash<QString, QString> values;
    QFile file(path);
    // A file that cannot be opened gives an empty table and no error; a required value then shows
    // up as missing later.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';') || line.startsWith(u'['))
            continue;
        // The first "=" splits the line, so "DbPassword=a=b" gives the value "a=b". A line with no
        // "=" or nothing before it is skipped.
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        // The length check keeps a value that is a single quote mark from being taken for a quoted
        // pair.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        // Keys are stored in lower case, so their spelling in the file may vary in case; when a
        // key is repeated, the last line wins.
        values.insert(line.left(eq).trimmed().toLower(), value);
    }
    return values;
}

QString pick(const QHash<QString, QString>& ini, const QProcessEnvironment& env, const QString& key) {
    const QString envName = QStringLiteral("ORVANE_") + key.toUpper();
    // Being set is what counts, not being filled: an empty environment variable still hides the
    // value in the file. DbPassword is looked up as ORVANE_DBPASSWORD, then as "dbpassword" in the
    // table.
    if (env.contains(envName))
        return env.value(envName);
    return ini.value(key.toLower());
}

// A yes/no setting: "1", "true", "yes" or "on" in any case is yes; anything else keeps the default, no.
bool isYes(const QString& value) {
    const QString v = value.trimmed().toLower();
    return v == u"1" || v == u"true" || v == u"yes" || v == u"on";
}

// Whole minutes from 1 to the most; anything else (absent, 0, a text, a fraction, too many) is off.
int refreshMinutes(const QString& value) {
    bool ok = false;
    const int minutes = value.trimmed().toInt(&ok);
    // "15" gives 15, while "0", "61" and "2.5" all give 0.
    return ok && minutes >= 1 && minutes <= Settings::kMostRefreshMinutes ? minutes : 0;
}

void require(const QString& value, const QString& key, const QString& file) {
    if (value.isEmpty())
        throw SettingsError(
            QStringLiteral("The setting %1 is missing or empty. Set it in %2 or in the "
                           "environment variable ORVANE_%3.")
                .arg(key, file.isEmpty() ? QStringLiteral("settings.ini beside the program") : file,
                     key.toUpper()));
}

} // namespace

QString Settings::defaultPushEndpoint() {
    return QStringLiteral("https://fcm.googleapis.com/fcm/send");
}
QString Settings::defaultPushV1Endpoint() {
    return QStringLiteral("https://fcm.googleapis.com");
}

Settings Settings::read(const QString& iniPath, const QProcessEnvironment& env) {
    const auto ini = readIni(iniPath);
    Settings s;
    s.sourcePath = iniPath;
    s.serviceHost = pick(ini, env, QStringLiteral("ServiceHost"));
    s.dbPassword = pick(ini, env, QStringLiteral("DbPassword"));
    // This must be the same test as in pick(), or a message would name the wrong source for the
    // password.
    s.dbPasswordSource = env.contains(QStringLiteral("ORVANE_DBPASSWORD"))
                             ? QStringLiteral("the environment variable ORVANE_DBPASSWORD")
                             : QStringLiteral("the DbPassword in ") + iniPath;
    s.fcmServerKey = pick(ini, env, QStringLiteral("FcmServerKey"));
    s.trustedCertificates = pick(ini, env, QStringLiteral("TrustedCertificates"));
    s.pushEndpoint = pick(ini, env, QStringLiteral("PushEndpoint"));
    // An empty value counts as absent here, wherever it came from, so the default address applies.
    if (s.pushEndpoint.isEmpty())
        s.pushEndpoint = defaultPushEndpoint();
    s.pushServiceAccount = pick(ini, env, QStringLiteral("PushServiceAccount"));
    s.pushTokenEndpoint = pick(ini, env, QStringLiteral("PushTokenEndpoint"));
    s.pushV1Endpoint = pick(ini, env, QStringLiteral("PushV1Endpoint"));
    if (s.pushV1Endpoint.isEmpty())
        s.pushV1Endpoint = defaultPushV1Endpoint();
    s.downloadAtSignIn = isYes(pick(ini, env, QStringLiteral("DownloadAtSignIn")));
    s.refreshEveryMinutes = refreshMinutes(pick(ini, env, QStringLiteral("RefreshEveryMinutes")));
    s.newOrderSound = isYes(pick(ini, env, QStringLiteral("NewOrderSound")));
    return s;
}

Settings Settings::load(const QString& iniPath, const QProcessEnvironment& env) {
    Settings s = read(iniPath, env);
    s.requireComplete();
    return s;
}

void Settings::requireComplete() const {
    // The order decides which setting is named, since the first one missing throws and the rest
    // are not looked at.
    require(serviceHost, QStringLiteral("ServiceHost"), sourcePath);
    require(dbPassword, QStringLiteral("DbPassword"), sourcePath);
    if (pushServiceAccount.isEmpty())
        require(fcmServerKey, QStringLiteral("FcmServerKey"), sourcePath);
}

void Settings::requireServiceHost() const {
    require(serviceHost, QStringLiteral("ServiceHost"), sourcePath);
}

void Settings::requireDbPassword() const {
    require(dbPassword, QStringLiteral("DbPassword"), sourcePath);
}

} // namespace orvane
