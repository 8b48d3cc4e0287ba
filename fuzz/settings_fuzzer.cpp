// The settings reader (startup/Settings.h) on settings.ini files written from the input into a temporary
// folder: the input itself as the file, and a file of Key=Value lines made from the input's lines, whose
// values must come back as written. A missing setting is named without any value, and no secret is
// ever printed.
#include "FuzzCheck.h"

#include "startup/Settings.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <array>

using namespace orvane;
using namespace orvane::fuzz;

namespace {

QTemporaryDir* folder = nullptr;
QString iniPath;
QStringList* printed = nullptr; // what Qt printed while a file was read

void keepMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    printed->append(message);
}

constexpr std::array<const char16_t*, 8> kKeys = {
    u"ServiceHost",  u"DbPassword",         u"FcmServerKey",      u"TrustedCertificates",
    u"PushEndpoint", u"PushServiceAccount", u"PushTokenEndpoint", u"PushV1Endpoint"};

std::array<QString, 8> fields(const Settings& s) {
    return {s.serviceHost,  s.dbPassword,         s.fcmServerKey,      s.trustedCertificates,
            s.pushEndpoint, s.pushServiceAccount, s.pushTokenEndpoint, s.pushV1Endpoint};
}

void writeIni(const QByteArray& text) {
    QFile file(iniPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        fail("cannot write " + str(iniPath));
}

// The message names the settings file that was read.
QString missingText(const QString& key) {
    return QStringLiteral("The setting %1 is missing or empty. Set it in %2 or in the environment variable "
                          "ORVANE_%3.")
        .arg(key, iniPath, key.toUpper());
}

// The setting requireComplete() names first, or nothing.
QString firstMissing(const Settings& s) {
    if (s.serviceHost.isEmpty())
        return QStringLiteral("ServiceHost");
    if (s.dbPassword.isEmpty())
        return QStringLiteral("DbPassword");
    if (s.pushServiceAccount.isEmpty() && s.fcmServerKey.isEmpty())
        return QStringLiteral("FcmServerKey");
    return QString();
}

// Reading the settings prints nothing: no value can reach a log. (An error's text is checked whole.)
void checkNothingPrinted(const std::string& where) {
    for (const QString& message : *printed)
        fail(where + ": reading the settings printed \"" + shown(message) + "\"");
}

// Reads the file as the program does, and holds the errors to their promises.
Settings readAndCheck(const QProcessEnvironment& env, const std::string& where) {
    printed->clear();
    Settings s = Settings::read(iniPath, env);
    check(!s.pushEndpoint.isEmpty() && !s.pushV1Endpoint.isEmpty(),
          where + ": an endpoint without its default");

    const QString missing = firstMissing(s);
    QString error;
    try {
        s.requireComplete();
    } catch (const SettingsError& e) {
        error = e.message();
        check(std::string(e.what()) == str(e.message()), where + ": what() is not the message");
    }
    check(error == (missing.isEmpty() ? QString() : missingText(missing)),
          where + ": requireComplete said \"" + str(error) + "\" for " +
              (missing.isEmpty() ? "nothing missing" : str(missing)));

    QString passwordError;
    try {
        s.requireDbPassword();
    } catch (const SettingsError& e) {
        passwordError = e.message();
    }
    check(passwordError == (s.dbPassword.isEmpty() ? missingText(QStringLiteral("DbPassword")) : QString()),
          where + ": requireDbPassword said \"" + str(passwordError) + "\"");

    QString loadError;
    try {
        const Settings loaded = Settings::load(iniPath, env);
        check(fields(loaded) == fields(s), where + ": load() read otherwise than read()");
    } catch (const SettingsError& e) {
        loadError = e.message();
    }
    check(loadError == error, where + ": load() failed otherwise than requireComplete()");
    checkNothingPrinted(where);
    return s;
}

// The key written with its letters in either case, as the file may have it.
QString anyCase(const QString& key, InputRandom& random) {
    QString out;
    for (QChar c : key)
        out += random.next() % 3 == 0 ? c.toUpper() : random.next() % 2 ? c.toLower() : c;
    return out;
}

QString blanks(InputRandom& random) {
    static const std::array<const char16_t*, 4> kinds = {u"", u" ", u"\t", u"  \t "};
    return QString::fromUtf16(kinds[random.next() % kinds.size()]);
}

// The input's lines as the values of a file of Key=Value lines, with comments, sections and lines that
// set nothing between them, and the environment overriding some keys: every value must read back.
void checkRoundTrip(const QByteArray& input, InputRandom& random) {
    std::array<std::optional<QString>, 8> inFile;
    QByteArray file;
    const QList<QByteArray> lines = input.split('\n');
    for (const QByteArray& line : lines) {
        const size_t k = random.next() % kKeys.size();
        const QString key = QString::fromUtf16(kKeys[k]);
        // A line holds no line end; a text that is not UTF-8 is written as what it reads as.
        QString value = QString::fromUtf8(line);
        value.remove(u'\r');
        const bool quoted = value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"');
        switch (random.next() % 6) {
        case 0:
            file += (QStringLiteral("# ") + key + QChar(u'=') + value).toUtf8();
            break;
        case 1:
            file += (QChar(u'[') + key + QChar(u'=') + value + QChar(u']')).toUtf8();
            break;
        case 2:
            file += (QChar(u'=') + value).toUtf8(); // no key
            break;
        case 3:
            if (value == value.trimmed() && !quoted) {
                file += (anyCase(key, random) + QChar(u'=') + value).toUtf8();
                inFile[k] = value;
                break;
            }
            [[fallthrough]];
        default:
            file += (blanks(random) + anyCase(key, random) + blanks(random) + QChar(u'=') + blanks(random) +
                     QChar(u'"') + value + QChar(u'"') + blanks(random))
                        .toUtf8();
            inFile[k] = value;
            break;
        }
        file += random.next() % 4 == 0 ? "\r\n" : "\n";
    }
    writeIni(file);

    QProcessEnvironment env;
    std::array<std::optional<QString>, 8> inEnv;
    for (size_t k = 0; k < kKeys.size(); ++k) {
        if (random.next() % 4 != 0)
            continue;
        const QString value = random.next() % 3 == 0
                                  ? QString()
                                  : QString::fromUtf8(lines[qsizetype(random.next() % lines.size())]);
        env.insert(QStringLiteral("ORVANE_") + QString::fromUtf16(kKeys[k]).toUpper(), value);
        inEnv[k] = value;
    }
    env.insert(QStringLiteral("ORVANE_SOMETHINGELSE"), QStringLiteral("x"));

    const std::string where =
        "file \"" + shown(std::string_view(file.constData(), size_t(file.size())), 400) + "\"";
    const auto read = fields(readAndCheck(env, where));
    for (size_t k = 0; k < kKeys.size(); ++k) {
        QString expected = inEnv[k] ? *inEnv[k] : inFile[k].value_or(QString());
        if (expected.isEmpty() && k == 4)
            expected = Settings::defaultPushEndpoint();
        if (expected.isEmpty() && k == 7)
            expected = Settings::defaultPushV1Endpoint();
        check(read[k] == expected, where + ": " + str(QString::fromUtf16(kKeys[k])) + " reads \"" +
                                       shown(read[k]) + "\", not \"" + shown(expected) + "\"");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    folder = new QTemporaryDir;
    if (!folder->isValid())
        fail("no temporary folder");
    iniPath = folder->filePath(QStringLiteral("settings.ini"));
    printed = new QStringList;
    qInstallMessageHandler(keepMessage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    writeIni(input);
    const Settings fromFile = readAndCheck(QProcessEnvironment(), "the input as the file");

    // The environment wins over the file, an empty value too.
    QProcessEnvironment env;
    env.insert(QStringLiteral("ORVANE_DBPASSWORD"), QString());
    env.insert(QStringLiteral("ORVANE_SERVICEHOST"), QStringLiteral("host.invalid:8080"));
    const Settings overridden = readAndCheck(env, "the input as the file, with the environment");
    check(overridden.dbPassword.isEmpty() && overridden.serviceHost == u"host.invalid:8080",
          "the environment does not override the file");
    check(overridden.fcmServerKey == fromFile.fcmServerKey, "the environment changed a key it does not name");

    InputRandom random(data, size);
    checkRoundTrip(input, random);
    return 0;
}
