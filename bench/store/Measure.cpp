/*
 * Prepares database files before a clock starts, reads this process's memory from the kernel, and
 * collects figures that child processes print on standard output. childSays starts this same
 * program again and startToLoginOnce a separate one, both with an environment made by the caller
 * or here. Failed preparation of a file throws, while a memory figure that cannot be read comes
 * back as -1.
 */
#include "Measure.h"

#include "download/OrdersDownload.h"
#include "platform/db/Database.h"
#include "store/Schema.h"
#include "views/KeptOrderRows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace orvane::bench {

namespace {

// A line "VmRSS:   204800 kB" gives 204800 / 1024 = 200 MiB; -1 means the file or the line was not
// there.
double statusMiB(const QByteArray& key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

} // namespace

void makeEarlierCopy(const QString& path, const QString& password, const QByteArray& body) {
    QFile::remove(path);
    auto db = Database::open(path, password, Database::OpenMode::CreateNew);
    createSchema(*db);
    if (!KeptOrderRows::ensureCurrent(*db))
        throw std::runtime_error("the ready rows could not be made");
    OrdersDownload::store(*db, {200, body});
}

double median(QList<double> values) {
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    // Sorted values 1, 2, 3, 4 give (2 + 3) / 2 = 2.5; 1, 3, 5 give values[1] = 3.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double residentMiB() {
    return statusMiB("VmRSS:");
}
double peakResidentMiB() {
    return statusMiB("VmHWM:");
}

void copyOf(const QString& from, const QString& to) {
    // QFile::copy does not overwrite, so a file left by an earlier run has to go first.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw std::runtime_error("the earlier copy could not be copied");
    QFile copy(to);
    if (!copy.open(QIODevice::ReadWrite) || ::fsync(copy.handle()) != 0)
        throw std::runtime_error("the earlier copy could not be written out");
}

QByteArrayList childSays(const QStringList& arguments, const QProcessEnvironment& environment,
                         const char* word, int count) {
    QProcess child;
    // The child's errors go straight to this process's error stream, so they are seen and cannot
    // mix with the words read below.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    const std::string what = arguments.value(0).toStdString();
    if (!child.waitForFinished(1800000) || child.exitCode() != 0)
        throw std::runtime_error("the child " + what + " failed");
    // The words must be parted by single spaces: a doubled one makes an empty word, and the count
    // no longer fits.
    QByteArrayList words = child.readAllStandardOutput().trimmed().split(' ');
    if (words.size() != count || words.first() != word)
        throw std::runtime_error("the child " + what + " said nothing usable");
    return words;
}

std::pair<double, double> startToLoginOnce(const QString& dbPath, const QString& folder,
                                           const QString& password) {
    QDir().mkpath(folder);
    // QFile::link fails when the name is taken, so the link of an earlier start is removed first.
    QFile::remove(folder + QStringLiteral("/Ferrow12.mdb"));
    QFile::link(dbPath, folder + QStringLiteral("/Ferrow12.mdb"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVANE_SERVICEHOST"), QStringLiteral("127.0.0.1"));
    env.insert(QStringLiteral("ORVANE_DBPASSWORD"), password);
    env.insert(QStringLiteral("ORVANE_FCMSERVERKEY"), QStringLiteral("unused"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/orvane-bench-startup"), {folder});
    QByteArray line;
    // The 30 s apply to each wait, not to the whole start; a timeout or the child's end stops the
    // loop.
    while (!line.startsWith("SHOWN") && child.waitForReadyRead(30000))
        line = child.readLine();
    // Taken before waiting for the child to end, so its shutdown does not count.
    const double outside = msSince(timer);
    child.waitForFinished(10000);
    if (!line.startsWith("SHOWN"))
        return {-1, -1};
    // Skips "SHOWN" and the space after it: "SHOWN 412.5" gives 412.5.
    return {outside, line.mid(6).trimmed().toDouble()};
}

} // namespace orvane::bench
