// The window during an orders download into a used file: the longest time its thread does not turn its
// event loop (gaps between the ticks of a 10 ms timer, over the whole download), and how long a Cancel
// at a random moment takes to give the window back (Escape, as the owner presses it, until the
// download's call has returned with the earlier copy kept). Usage (under QT_QPA_PLATFORM=offscreen):
//   orvane-bench-window [--lines 100000,1000000] [--tries 5] [--seed 1] [--busy] [--dir FOLDER]
// --busy keeps one core busy with another process while it measures, as on an owner's busy laptop.
#include "Measure.h"
#include "StallWatch.h"
#include "Report.h"
#include "StandInProcess.h"
#include "download/OrdersDownload.h"
#include "download/TableReplacement.h"
#include "platform/db/Database.h"
#include "platform/net/HttpClient.h"
#include "platform/widgets/BusyIndicator.h"
#include "platform/widgets/MessageBox.h"
#include "startup/Settings.h"
#include "web/Requests.h"
#include "web/ServiceAddress.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

using namespace orvane;
using namespace orvane::bench;

namespace {

const QString kPassword = QStringLiteral("bench-window-password");
const QDate kToday(2026, 6, 30);

QString yesNo(bool yes) {
    return yes ? QStringLiteral("yes") : QStringLiteral("no");
}

struct Try {
    double ms = 0;         // the download's call, start to return
    double stallMs = 0;    // the longest gap of the window's thread
    double answerMs = -1;  // from the Escape to the window turning its loop again, saying "Cancelling..."
    double cancelMs = -1;  // from the Escape to the call's return; -1: the download had ended first
    qint64 linesAfter = 0; // the lines the file holds afterwards
};

// One Refresh of the orders as the window runs it, into a copy of the earlier copy; with cancelAfterMs
// >= 0, Escape is pressed on the window that long after the start.
Try refresh(const QString& earlier, const QString& scratch, const Settings& settings, double cancelAfterMs) {
    copyOf(earlier, scratch);
    auto db = Database::open(scratch, kPassword);
    QWidget window;
    window.resize(800, 600);
    window.show();
    BusyIndicator busy(&window);
    HttpClient client(settings.trustedCertificates);
    client.setProgressObserver(&busy);
    Try t;
    QElapsedTimer cancelled;
    QTimer cancelTimer;
    cancelTimer.setSingleShot(true);
    QObject::connect(&cancelTimer, &QTimer::timeout, [&] {
        cancelled.start();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &escape);
    });
    if (cancelAfterMs >= 0)
        cancelTimer.start(int(cancelAfterMs));
    // The window answers once its loop turns again with the Cancel shown.
    QTimer answer;
    answer.setInterval(1);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (t.answerMs >= 0 || !cancelled.isValid() || !busy.progressWindow())
            return;
        if (busy.progressWindow()->findChild<QLabel*>()->text().startsWith(QStringLiteral("Cancelling")))
            t.answerMs = msSince(cancelled);
    });
    answer.start();
    QElapsedTimer timer;
    timer.start();
    {
        const StallWatch watch;
        try {
            OrdersDownload(*db, client, ServiceAddress(settings)).run(StandInProcess::companyId());
        } catch (const HttpError& error) {
            if (error.number() != HttpErrorCancelled)
                throw;
        }
        t.ms = msSince(timer);
        if (cancelled.isValid())
            t.cancelMs = msSince(cancelled);
        t.stallMs = watch.longestMs();
    }
    t.linesAfter = db->openRecordset(QStringLiteral("SELECT Count(*) FROM Inventory")).value(0).toLongLong();
    db.reset();
    QFile::remove(scratch);
    return t;
}

void measure(Report& report, qint64 lines, quint32 seed, int tries, const QString& dir) {
    report.startSection(QStringLiteral("%L1 order lines").arg(lines));
    const QString replyFile = dir + QStringLiteral("/orders-reply.json");
    const QString earlier = dir + QStringLiteral("/earlier.db");
    qint64 earlierLines = 0;
    {
        // The reply made once, then served as made: the measured downloads wait for no generator.
        StandInProcess generating(lines, seed, kToday);
        const Settings settings = generating.settings(kPassword);
        HttpClient client(settings.trustedCertificates);
        client.setMaximumReplySize(OrdersDownload::kMaximumReplySize);
        const QByteArray body =
            jsonDownload(client, ServiceAddress(settings).allOrders(StandInProcess::companyId())).body;
        QFile out(replyFile);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(body) != body.size())
            throw std::runtime_error("the reply file could not be written");
        out.close();
        // The earlier copy: the same store a little smaller, so that a copy kept is told from a new one.
        QByteArray smaller = body.left(body.lastIndexOf("},{") + 1) + ']';
        makeEarlierCopy(earlier, kPassword, smaller);
        auto db = Database::open(earlier, kPassword);
        earlierLines =
            db->openRecordset(QStringLiteral("SELECT Count(*) FROM Inventory")).value(0).toLongLong();
    }
    StandInProcess premade(replyFile);
    const Settings settings = premade.settings(kPassword);
    const QString scratch = dir + QStringLiteral("/scratch.db");

    QList<double> whole;
    QList<double> stalls;
    for (int i = 0; i < tries; ++i) {
        const Try t = refresh(earlier, scratch, settings, -1);
        if (t.linesAfter != lines)
            throw std::runtime_error("a whole download did not write every line");
        whole << t.ms;
        stalls << t.stallMs;
    }
    QList<double> cancels;
    QList<double> answers;
    int late = 0;
    const double span = median(whole);
    for (int i = 0; cancels.size() < tries && i < tries * 3; ++i) {
        const double at = QRandomGenerator::global()->bounded(span * 0.95);
        const Try t = refresh(earlier, scratch, settings, at);
        if (t.cancelMs < 0 || t.linesAfter == lines) {
            ++late; // the download had committed before the Escape: not a Cancel to time
            continue;
        }
        if (t.linesAfter != earlierLines)
            throw std::runtime_error("a cancelled download did not keep the earlier copy");
        cancels << t.cancelMs;
        answers << t.answerMs;
        stalls << t.stallMs;
    }
    const double stall = median(stalls);
    const double cancel = median(cancels);
    const double answered = median(answers);
    QStringList stallList;
    for (double s : stalls)
        stallList << QString::number(s, 'f', 1);
    QStringList cancelList;
    for (qsizetype i = 0; i < cancels.size(); ++i)
        cancelList
            << QStringLiteral("%1 (answered %2)").arg(cancels[i], 0, 'f', 1).arg(answers[i], 0, 'f', 1);
    report.add(QStringLiteral("whole download (median of %1)").arg(whole.size()), Report::ms(span));
    report.add(
        QStringLiteral("longest stall of the window's thread (median of %1 downloads)").arg(stalls.size()),
        Report::ms(stall), QString(), QStringLiteral("<= 100 ms: %1").arg(yesNo(stall <= 100)));
    report.add(
        QStringLiteral("Escape to the window answering \"Cancelling...\" (median of %1)").arg(answers.size()),
        Report::ms(answered), QString(), QStringLiteral("<= 200 ms: %1").arg(yesNo(answered <= 200)));
    report.add(QStringLiteral("Escape to the outcome told, the earlier copy kept (median of %1)")
                   .arg(cancels.size()),
               Report::ms(cancel));
    report.note(
        QStringLiteral("Stalls, ms: %1. Cancels to the outcome, ms: %2. Escapes after the commit: %3.")
            .arg(stallList.join(QStringLiteral(", ")), cancelList.join(QStringLiteral(", ")))
            .arg(late));
    const QString size = lines >= 1000000 ? QStringLiteral("%1m").arg(lines / 1000000)
                                          : QStringLiteral("%1k").arg(lines / 1000);
    report.target(QStringLiteral("ui_longest_stall_") + size, stall, 100, stall <= 100);
    report.target(QStringLiteral("cancel_latency_") + size, answered, 200,
                  answers.size() > 0 && answered <= 200);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // A Cancel that comes once the commit has begun is told in a box: kept, not waited for.
    MessageBox::setRecording(true);
    QList<qint64> sizes = {100000, 1000000};
    int tries = 5;
    quint32 seed = 1;
    bool busy = false;
    QString dirArgument;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == u"--lines" && i + 1 < args.size()) {
            sizes.clear();
            for (const QString& n : args[++i].split(u','))
                sizes << n.toLongLong();
        } else if (args[i] == u"--tries" && i + 1 < args.size()) {
            tries = args[++i].toInt();
        } else if (args[i] == u"--seed" && i + 1 < args.size()) {
            seed = args[++i].toUInt();
        } else if (args[i] == u"--dir" && i + 1 < args.size()) {
            dirArgument = args[++i];
        } else if (args[i] == u"--busy") {
            busy = true;
        } else {
            std::fprintf(stderr, "usage: orvane-bench-window [--lines N,N] [--tries N] [--seed N] [--busy] "
                                 "[--dir FOLDER]\n");
            return 2;
        }
    }
    QTemporaryDir temporary;
    const QString dir = dirArgument.isEmpty() ? temporary.path() : dirArgument;
    QDir().mkpath(dir);
    // Another process keeps one core busy for the whole run.
    QProcess load;
    if (busy)
        load.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
    Report report;
    try {
        for (const qint64 lines : sizes)
            measure(report, lines, seed, tries, dir);
    } catch (const AppError& error) {
        std::fprintf(stderr, "orvane-bench-window: %s\n", qPrintable(error.description()));
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orvane-bench-window: %s\n", error.what());
        return 1;
    }
    if (busy) {
        load.kill();
        load.waitForFinished();
    }
    std::printf("%s%s\n%s", busy ? "With one core kept busy by another process.\n\n" : "",
                qPrintable(report.markdown()), qPrintable(report.targetLines()));
    return 0;
}
