/*
 * Reads the options, prepares a store, certificates and optionally a push account, then serves
 * them on loopback until the event loop ends. The order matters: options that change the store
 * come before the dump, the dump returns before any certificate is made, and the ready line is
 * printed once the port is open. Whoever starts the program can wait for that line on stdout;
 * errors go to stderr with exit code 2.
 */
#include "Certificates.h"
#include "Server.h"
#include "Service.h"
#include "Store.h"
#include "TestServiceAccount.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/prctl.h>
#include <unistd.h>

using namespace standin;
using namespace Qt::Literals::StringLiterals;

namespace {

// Flushed at once because stdout is fully buffered when it is a pipe, and a process waiting for
// the line would not see it.
void say(const QByteArray& line) {
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Returns the exit code, so that main can report and leave in one statement.
int fail(const QString& message) {
    std::fprintf(stderr, "orvane-standin: %s\n", message.toLocal8Bit().constData());
    return 2;
}

// The value of one Key=Value line of the program's settings file.
QString settingOf(const QString& path, const QString& key) {
    // A file that cannot be opened and a key that is not there both give an empty text, which main
    // treats as one error.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype eq = line.indexOf(u'=');
        // Splits at the first equals sign, so the value may contain more of them. Section headers
        // and blank lines have none and are passed over; the first matching key wins, whatever
        // section it is in.
        if (eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            QString value = line.mid(eq + 1).trimmed();
            // Removes one surrounding pair of quotes: "abc" becomes abc. The size check keeps a
            // lone quote character from counting as both ends.
            if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return {};
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"orvane-standin"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Stand-in for the store's web service and the push endpoint, on loopback."_s);
    parser.addHelpOption();
    const QCommandLineOption port(u"port"_s, u"Port to listen on; 0 picks a free one (default)."_s, u"port"_s,
                                  u"0"_s);
    const QCommandLineOption caOut(u"ca-out"_s, u"Write the test authority's PEM to this file."_s, u"file"_s);
    const QCommandLineOption workDir(
        u"work-dir"_s, u"Folder for the generated certificates (default: temporary)."_s, u"folder"_s);
    const QCommandLineOption cert(u"cert"_s, u"Server certificate PEM to use instead of generating one."_s,
                                  u"file"_s);
    const QCommandLineOption key(u"key"_s, u"Private key PEM of --cert."_s, u"file"_s);
    const QCommandLineOption ca(u"ca"_s, u"Authority PEM that signed --cert."_s, u"file"_s);
    const QCommandLineOption storeFile(u"store"_s, u"Serve the store of this JSON data file."_s, u"file"_s);
    const QCommandLineOption seed(u"seed"_s, u"Seed of the generated store (default 1)."_s, u"n"_s, u"1"_s);
    const QCommandLineOption lines(u"order-lines"_s, u"Order lines of the generated store (default 800)."_s,
                                   u"n"_s, u"800"_s);
    const QCommandLineOption today(u"today"_s, u"Date of the newest generated orders (yyyy-MM-dd)."_s,
                                   u"date"_s);
    const QCommandLineOption spread(
        u"spread"_s, u"sample (default): 60 days, 43 items; years: two years, 258 items, 3000 customers."_s,
        u"kind"_s, u"sample"_s);
    const QCommandLineOption settings(
        u"settings"_s, u"Accept the FcmServerKey of this settings.ini as the push key."_s, u"file"_s);
    // The kernel signals only a parent's death that comes after the prctl call. A parent already
    // gone by then is noticed by the parent id being 1, since orphans pass to init.
    const QCommandLineOption dieWithParent(u"die-with-parent"_s,
                                           u"End when the process that started it ends (tests)."_s);
    const QCommandLineOption serviceAccount(
        u"service-account"_s,
        u"Accept signed token requests of the push service account in this key file; makes the file "
        "(a new test account) when it does not exist."_s,
        u"file"_s);
    const QCommandLineOption ordersReply(
        u"orders-reply"_s, u"Send this file's bytes, as they stand, as the orders reply (benches)."_s,
        u"file"_s);
    const QCommandLineOption dump(u"dump-store"_s, u"Write the store as a data file and exit."_s, u"file"_s);
    parser.addOptions({port, caOut, workDir, cert, key, ca, storeFile, seed, lines, today, spread, settings,
                       serviceAccount, dieWithParent, dump, ordersReply});
    // Exits by itself on --help and on unknown options, so the code below sees only options that
    // parsed.
    parser.process(app);
    // A test that crashes never runs its fixture's destructor; its stand-in must not outlive it.
    if (parser.isSet(dieWithParent) && (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() == 1))
        return fail(u"the starting process is gone"_s);

    try {
        QDate newest = QDate::currentDate();
        if (parser.isSet(today))
            newest = QDate::fromString(parser.value(today), Qt::ISODate);
        // Catches a --today text that did not parse, which fromString turns into an invalid date.
        if (!newest.isValid())
            return fail(u"--today needs a date yyyy-MM-dd"_s);
        // Checked here because the next step would quietly take any other word as sample.
        if (parser.value(spread) != u"sample"_s && parser.value(spread) != u"years"_s)
            return fail(u"--spread is sample or years"_s);
        const Spread kind = parser.value(spread) == u"years"_s ? Spread::Years : Spread::Sample;
        // With --store, the seed, line count, date and spread have no effect on the data.
        Store store = parser.isSet(storeFile)
                          ? Store::fromFile(parser.value(storeFile))
                          : Store::generated(parser.value(seed).toUInt(), parser.value(lines).toLongLong(),
                                             newest, kind);
        if (parser.isSet(ordersReply)) {
            // Only readability is checked now. The path is stored, not the contents, so the file
            // has to stay in place while the server runs.
            if (!QFileInfo(parser.value(ordersReply)).isReadable())
                return fail(u"cannot read "_s + parser.value(ordersReply));
            store.ordersReplyFile = parser.value(ordersReply);
        }
        // Comes after the store is built, so this key replaces the one from the data file or the
        // default, and a dump includes it.
        if (parser.isSet(settings)) {
            const QString key = settingOf(parser.value(settings), u"FcmServerKey"_s);
            if (key.isEmpty())
                return fail(u"no FcmServerKey in "_s + parser.value(settings));
            store.serverKey = key;
        }
        if (parser.isSet(dump)) {
            QFile out(parser.value(dump));
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return fail(u"cannot write "_s + out.fileName());
            out.write(QJsonDocument(store.toJson()).toJson(QJsonDocument::Indented));
            return 0;
        }

        // Declared outside the if so that the folder lasts until the try block is left;
        // QTemporaryDir deletes it with its contents when destroyed.
        std::unique_ptr<QTemporaryDir> temporary;
        QString folder = parser.value(workDir);
        if (folder.isEmpty()) {
            temporary = std::make_unique<QTemporaryDir>();
            folder = temporary->path();
        }
        QDir().mkpath(folder);
        // --key and --ca are read only together with --cert; without it they are ignored and a
        // test identity is made in the folder.
        const TlsIdentity identity =
            parser.isSet(cert) ? loadIdentity(parser.value(cert), parser.value(key), parser.value(ca))
                               : makeTestIdentity(folder);
        if (parser.isSet(caOut)) {
            // QFile::copy refuses to overwrite, so a file left by an earlier run has to go first.
            // The copy is finished before the ready line, so a client can load it as soon as it
            // sees that line.
            QFile::remove(parser.value(caOut));
            if (!QFile::copy(identity.caPemPath, parser.value(caOut)))
                return fail(u"cannot write the authority's PEM to "_s + parser.value(caOut));
        }

        // The store is moved away here and must not be used below this point.
        Service service(std::move(store));
        if (parser.isSet(serviceAccount))
            service.setServiceAccount(TestServiceAccount::makeOrLoad(parser.value(serviceAccount)));
        // Declared after service, so it is destroyed before it.
        Server server(identity, service);
        if (!server.listen(QHostAddress::LocalHost, quint16(parser.value(port).toUInt())))
            return fail(u"cannot listen: "_s + server.errorString());
        // Reports the port actually bound: with --port 0 the system picks one, and this line tells
        // the starter which.
        say("READY 127.0.0.1:" + QByteArray::number(server.serverPort()));
        // Runs inside the try block so that the server, service and temporary folder stay alive
        // while the loop runs.
        return app.exec();
    } catch (const std::exception& e) {
        // Exceptions thrown while loading the store or the account arrive here and end as one
        // message, like the checks above.
        return fail(QString::fromLocal8Bit(e.what()));
    }
}
