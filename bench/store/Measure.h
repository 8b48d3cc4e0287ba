#pragma once

#include <QByteArrayList>
#include <QElapsedTimer>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <utility>

namespace orvane::bench {

// Milliseconds since the timer started, with fractions.
inline double msSince(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// The process's resident memory now and at its peak, in MiB (from /proc/self/status).
double residentMiB();
double peakResidentMiB();

// Runs this program again with `arguments` in `environment` and returns the words it printed, which must
// be `count` words starting with `word` ("DOWNLOAD 812.3 ..."); throws when it fails or says otherwise.
QByteArrayList childSays(const QStringList& arguments, const QProcessEnvironment& environment,
                         const char* word, int count);

// A copy of the file `from` at `to` for one measured run, its bytes on the disk before the clock starts:
// no side's commit pays for writing the copy back (it made pairs differ by a fifth).
void copyOf(const QString& from, const QString& to);

// A started file at `path` (any file there is replaced) holding the orders of `body` as an earlier
// download left them: what every download but a store's very first writes into.
void makeEarlierCopy(const QString& path, const QString& password, const QByteArray& body);

// One start of orvane-bench-startup on the file at `dbPath` (linked into `folder` under the program's own
// name, opened with `password`): from the start call to its line saying the login window was painted, and
// the time that line gives from inside the process. {-1, -1} when it never says so.
std::pair<double, double> startToLoginOnce(const QString& dbPath, const QString& folder,
                                           const QString& password);

// The middle of the values (the mean of the two middle ones for an even count); 0 for none.
double median(QList<double> values);

// The smallest time of `runs` calls of `work`, in milliseconds.
template <typename F> double bestOf(int runs, F&& work) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, msSince(timer));
    }
    return best;
}

} // namespace orvane::bench
