// Orders download and sales views over a large local copy. `orvane-bench-sales [LINES]` writes LINES
// generated order lines from one reply and times every view over a month and over the whole copy;
// `orvane-bench-sales LINES --standin` downloads the stand-in store's LINES lines over HTTPS first. The file
// is started as the panel starts it, and the reply is downloaded twice: the second replaces an earlier copy.
#include "StandInService.h"
#include "download/OrdersDownload.h"
#include "platform/db/Database.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Json.h"
#include "store/Schema.h"
#include "views/DashboardView.h"
#include "views/DateWiseSalesView.h"
#include "views/GroupWiseSalesView.h"
#include "views/ItemWiseSalesView.h"
#include "views/KeptOrderRows.h"
#include "views/MyOrdersView.h"
#include "views/TopCustomersView.h"
#include "views/columns/SalesColumns.h"
#include "web/ServiceAddress.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <stdexcept>

using namespace orvane;

namespace {

// Three lines per order, 300 orders a day, 20,000 customers, 500 items in 40 groups.
QByteArray reply(int lines, const QDate& first) {
    QByteArray body = "[";
    body.reserve(qsizetype(lines) * 420);
    for (int i = 0; i < lines; ++i) {
        const int order = i / 3;
        const QByteArray customer = QByteArray::number(order % 20000);
        const QByteArray item = QByteArray::number(i % 500);
        const QByteArray group = QByteArray::number(i % 40);
        if (i)
            body += ',';
        body +=
            "{\"entrydate\":\"" + first.addDays(order / 300).toString(Qt::ISODate).toLatin1() +
            " 10:15:00\",\"vchno\":\"" + QByteArray::number(order) + "\",\"name\":\"Customer " + customer +
            "\",\"address1\":\"12 Lake Road\",\"address2\":\"Sector 5\",\"city\":\"Pune\",\"mobile\":\"98" +
            customer + "\",\"remarks\":\"Ring the bell\",\"itemid\":\"" + item + "\",\"itemname\":\"Item " +
            item + "\",\"batchid\":\"" + item + "\",\"batchno\":\"B-" + item + "\",\"itemgroupid\":\"" +
            group + "\",\"itemgroupname\":\"Group " + group +
            "\",\"qty\":\"1.5\",\"saleprice\":\"12.50\",\"mrp\":\"15.00\",\"status\":\"Delivered\"}";
    }
    body += "]";
    return body;
}

template <typename F> void timed(const char* what, F&& run) {
    QElapsedTimer timer;
    timer.start();
    const qsizetype rows = run();
    std::printf("%-36s %8lld ms  %8lld rows\n", what, qint64(timer.elapsed()), qint64(rows));
}

int run(QCoreApplication& app, int argc, char** argv) {
    const int lines = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    const QDate first(2024, 1, 1);
    const QByteArray body = reply(lines, first);
    std::printf("reply: %d order lines, %lld MiB\n", lines, qint64(body.size() >> 20));

    QTemporaryDir dir;
    auto db = Database::open(QDir(dir.path()).filePath(QStringLiteral("bench.db")), QStringLiteral("bench"),
                             Database::OpenMode::CreateNew);
    createSchema(*db);
    // As the panel leaves the file once started: the ready rows' tables and triggers made.
    if (!KeptOrderRows::ensureCurrent(*db))
        throw std::runtime_error("the ready rows could not be made");

    if (app.arguments().contains(QStringLiteral("--standin"))) {
        test::StandInService service(QString(), {QStringLiteral("--order-lines"), QString::number(lines)});
        const Settings settings = service.settings();
        HttpClient client(settings.trustedCertificates);
        const ServiceAddress address(settings);
        timed("stand-in orders download over HTTPS",
              [&] { return OrdersDownload(*db, client, address).run(service.companyId()).rows; });
    }
    timed("ParseJson alone", [&] { return ParseJson(body)->toArray().size(); });
    timed("orders download (parse + write)", [&] { return OrdersDownload::store(*db, {200, body}).rows; });
    timed("orders download again (replace)", [&] { return OrdersDownload::store(*db, {200, body}).rows; });

    // The ranges from the copy's own days, so that each holds rows whatever the size: its last 30 days
    // and the whole copy.
    Recordset ends = db->openRecordset(
        QStringLiteral("SELECT min(\"Date\"), max(\"Date\") FROM Inventory WHERE TransactionType = 'Order'"));
    const QDate firstDay = QDate::fromString(ends.value(0).toString(), Qt::ISODate);
    const QDate last = QDate::fromString(ends.value(1).toString(), Qt::ISODate);
    if (!firstDay.isValid() || !last.isValid())
        throw std::runtime_error("the copy holds no order days");
    const QDate to = last;
    const QDate from = std::max(firstDay, last.addDays(-29));
    std::printf("a month: %s..%s; whole copy: %s..%s\n", qPrintable(from.toString(Qt::ISODate)),
                qPrintable(to.toString(Qt::ISODate)), qPrintable(firstDay.toString(Qt::ISODate)),
                qPrintable(last.toString(Qt::ISODate)));
    timed("My Orders (all orders)", [&] { return MyOrdersView(*db).rows().size(); });
    timed("Dashboard, a month", [&] {
        DashboardView view(*db);
        const qsizetype n = view.topCustomers(from, to).size() + view.topItems(from, to).size() +
                            view.groupSales(from, to).size();
        view.billsText(from, to);
        return n;
    });
    timed("Item wise, a month", [&] { return ItemWiseSalesView(*db).rows(from, to).size(); });
    timed("Group wise, a month", [&] { return GroupWiseSalesView(*db).rows(from, to).size(); });
    timed("Date wise, a month", [&] { return DateWiseSalesView(*db).rows(from, to).size(); });
    timed("Top customers, a month", [&] { return TopCustomersView(*db).rows(from, to, to).size(); });
    timed("Dashboard, whole copy", [&] {
        DashboardView view(*db);
        const qsizetype n = view.topCustomers(firstDay, last).size() + view.topItems(firstDay, last).size() +
                            view.groupSales(firstDay, last).size();
        view.billsText(firstDay, last);
        return n;
    });
    timed("Date wise, whole copy", [&] { return DateWiseSalesView(*db).rows(firstDay, last).size(); });
    timed("Top customers, whole copy",
          [&] { return TopCustomersView(*db).rows(firstDay, last, last).size(); });

    // The same views as passes over the columns, read once per copy.
    const std::atomic<bool> stop{false};
    std::shared_ptr<const SalesColumns> columns;
    timed("columns read once per copy", [&] {
        columns = SalesColumns::read(*db, stop);
        return columns ? qsizetype(columns->lines()) : 0;
    });
    if (!columns)
        throw std::runtime_error("the columns could not be read");
    timed("Dashboard, whole copy (columns)", [&] {
        DashboardView view(*db, columns.get());
        const qsizetype n = view.topCustomers(firstDay, last).size() + view.topItems(firstDay, last).size() +
                            view.groupSales(firstDay, last).size();
        view.billsText(firstDay, last);
        return n;
    });
    timed("Item wise, a month (columns)",
          [&] { return ItemWiseSalesView(*db, columns.get()).rows(from, to).size(); });
    timed("Date wise, whole copy (columns)",
          [&] { return DateWiseSalesView(*db, columns.get()).rows(firstDay, last).size(); });
    timed("Top customers, whole copy (columns)",
          [&] { return TopCustomersView(*db, columns.get()).rows(firstDay, last, last).size(); });
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Any failure ends the run with its message and a non-zero status, never with an abort.
    try {
        return run(app, argc, argv);
    } catch (const AppError& e) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(e.description()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
    }
    return 1;
}
