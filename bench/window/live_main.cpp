// The window while it keeps the orders up to date by itself: the resident memory after each of a number
// of automatic refreshes (three new orders at the service before each, My Orders in view, the new orders
// counted, marked and told), against the first; how long each refresh takes, and the longest time the
// window's thread does not turn its loop meanwhile. Usage (under QT_QPA_PLATFORM=offscreen):
//   orvane-bench-live [--lines 100000] [--refreshes 20]
#include "Measure.h"
#include "StallWatch.h"
#include "StandInProcess.h"
#include "download/OrdersDownload.h"
#include "mainwindow/frmAccounts.h"
#include "mainwindow/live/LiveOrders.h"
#include "platform/base/Clock.h"
#include "platform/db/Database.h"
#include "platform/net/HttpClient.h"
#include "platform/widgets/MessageBox.h"
#include "startup/Settings.h"
#include "startup/StoreProfile.h"
#include "store/Schema.h"
#include "web/ServiceAddress.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

using namespace orvane;
using namespace orvane::bench;

namespace {

const QString kPassword = QStringLiteral("bench-live-password");
const QDate kToday(2026, 6, 30);

// Three orders of one line each at the stand-in, numbered on from `first`.
void addOrders(const Settings& settings, qint64 first) {
    QJsonArray lines;
    // The count of three is relied on in main, which moves its next number on by 3 and expects 3
    // more unseen orders after each refresh. With `first` 501 the orders are 501, 502 and 503.
    for (int i = 0; i < 3; ++i)
        lines.append(QJsonObject{{u"entrydate"_qs, kToday.toString(Qt::ISODate)},
                                 {u"vchno"_qs, QString::number(first + i)},
                                 {u"name"_qs, u"Bench Customer %1"_qs.arg(first + i)},
                                 {u"itemid"_qs, u"1"_qs},
                                 {u"itemname"_qs, u"Tomato"_qs},
                                 {u"batchid"_qs, u"1"_qs},
                                 {u"batchno"_qs, u"T1"_qs},
                                 {u"itemgroupid"_qs, u"1"_qs},
                                 {u"itemgroupname"_qs, u"Vegetables"_qs},
                                 {u"qty"_qs, u"2"_qs},
                                 {u"saleprice"_qs, u"45"_qs},
                                 {u"mrp"_qs, u"50"_qs},
                                 {u"status"_qs, u"Pending"_qs}});
    HttpClient client{QString()};
    const HttpReply reply =
        client.send("POST", "http://" + settings.serviceHost.toUtf8() + "/__standin/orders/add",
                    {{"Content-Type", "application/json"}},
                    QJsonDocument(QJsonObject{{u"orders"_qs, lines}}).toJson(QJsonDocument::Compact));
    // Thrown through to main's catch, so the run ends here instead of timing a refresh that has
    // nothing new to bring.
    if (reply.status != 200)
        throw std::runtime_error("the stand-in took no orders");
}

// The number that follows `name` at its first place in the arguments. The fallback is used when
// the name is absent or stands last with nothing after it; a following text that is not a number
// gives 0, not the fallback.
qint64 argument(const QStringList& args, const QString& name, qint64 fallback) {
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toLongLong() : fallback;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 lines = argument(args, QStringLiteral("--lines"), 100000);
    const int refreshes = int(argument(args, QStringLiteral("--refreshes"), 20));
    try {
        // Message boxes are kept instead of waited for, since nobody is there to close one during
        // the run.
        MessageBox::setRecording(true);
        QTemporaryDir dir;
        StandInProcess standIn(lines, 1, kToday);
        Settings settings = standIn.settings(kPassword);
        // Goes with the 60 seconds the clock is moved on before each refresh: one full interval
        // has passed every time checkDue is called.
        settings.refreshEveryMinutes = 1;
        const QString path = dir.filePath(QStringLiteral("Ferrow12.mdb"));
        std::unique_ptr<Database> db = Database::open(path, kPassword, Database::OpenMode::CreateNew);
        createSchema(*db);
        {
            // The store is filled before the window exists, so that later only the orders added in
            // the loop are new to it. The unseen count checked there depends on this.
            HttpClient client(settings.trustedCertificates);
            OrdersDownload(*db, client, ServiceAddress(settings)).run(StandInProcess::companyId());
        }
        // New orders are numbered from one above the highest number stored, so they do not collide
        // with downloaded ones: after 40000 the first refresh brings 40001 to 40003 and the second
        // starts at 40004.
        qint64 next =
            db->openRecordset(QStringLiteral("SELECT Max(VchNo) FROM Inventory")).value(0).toLongLong() + 1;

        StoreProfile profile;
        profile.userId = 105;
        profile.companyId = 105;
        profile.appName = QStringLiteral("Bench Grocer");
        QDateTime now(kToday, QTime(9, 0));
        // Set before the window is made, so that it starts at 09:00 on the bench's day and not at
        // the machine's time.
        Clock::setForTests(now);
        frmAccounts window(*db, settings, profile);
        // The window lives on the stack, so Qt must not delete it when it closes.
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.resize(1366, 768);
        window.show();
        window.GetButtonColour(LiveOrders::kMyOrdersEntry);
        window.GetButtonValue();
        LiveOrders* live = window.liveOrders();

        QList<double> resident;
        QList<double> times;
        QList<double> stalls;
        std::printf("| Refresh | Resident memory | Refresh time | Longest stall of the window's thread |\n"
                    "|---:|---:|---:|---:|\n");
        for (int i = 1; i <= refreshes; ++i) {
            addOrders(settings, next);
            next += 3;
            now = now.addSecs(60);
            Clock::setForTests(now);
            // Read before the refresh, because the check afterwards wants exactly one more to have
            // ended.
            const int ended = live->refreshesEnded();
            QElapsedTimer timer;
            timer.start();
            {
                // The watch lives only around checkDue, which keeps adding the orders and printing
                // out of the stall figure. Its ticks arrive only while the event loop turns inside
                // that call, as main runs no loop of its own.
                const StallWatch watch;
                live->checkDue();
                times.append(msSince(timer));
                stalls.append(watch.longestMs());
            }
            // The refresh must be over when checkDue returns, as its results are checked at once.
            // The unseen orders add up because nothing here marks them as seen: after refresh 4
            // the count must be 12. A refresh that failed or brought too little ends the run and
            // adds no row to the table.
            if (live->refreshesEnded() != ended + 1 || !live->lineText().startsWith(u"Orders updated"_qs) ||
                live->unseenCount() != qsizetype(3) * i)
                throw std::runtime_error("refresh " + std::to_string(i) +
                                         " did not bring the orders: " + live->lineText().toStdString());
            resident.append(residentMiB());
            std::printf("| %d | %.1f MiB | %.0f ms | %.1f ms |\n", i, resident.last(), times.last(),
                        stalls.last());
            // Shows each row as soon as it is measured, even when the output goes to a file or
            // pipe.
            std::fflush(stdout);
        }
        std::printf("\n%lld order lines, %d automatic refreshes: resident memory %.1f MiB after the first, "
                    "%.1f MiB after the last (%+.1f MiB); refresh median %.0f ms; longest stall median "
                    "%.1f ms, largest %.1f ms\n",
                    static_cast<long long>(lines), refreshes, resident.first(), resident.last(),
                    resident.last() - resident.first(), median(times), median(stalls),
                    *std::max_element(stalls.begin(), stalls.end()));
        // Growth is counted from the end of the first refresh, so the first download and the
        // opening of the window are not in it: 210.5 MiB then and 214.0 MiB at the end give 3.5.
        std::printf("RESIDENT_GROWTH_MIB %.1f\n", resident.last() - resident.first());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orvane-bench-live: %s\n", error.what());
        return 1;
    }
    return 0;
}
