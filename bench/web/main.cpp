/*
 * Measures three stages one after another on a single timer: the download, ParseJson over the
 * reply's body, then Qt's reader over the same bytes. The timer restarts between stages, so no
 * figure includes the stage before it, and the exit code is 0 only when both readers found an
 * array.
 */
#include "StandInService.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Json.h"
#include "web/Requests.h"
#include "web/ServiceAddress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>

using namespace orvane;

// orvane-bench-web [ORDER_LINES]: one orders download of that many lines over HTTPS on loopback,
// then the reply read by ParseJson and, for comparison, by Qt's reader alone.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // The default holds only without an argument; text that is not a number gives 0 lines.
    const qint64 lines = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100000;
    test::StandInService service(QString(), {QStringLiteral("--order-lines"), QString::number(lines)});
    HttpClient client(service.settings().trustedCertificates);
    client.setMaximumReplySize(qint64(1) << 31);

    QElapsedTimer timer;
    timer.start();
    const HttpReply reply =
        jsonDownload(client, ServiceAddress(service.settings()).allOrders(service.companyId()));
    const qint64 download = timer.restart();
    const auto value = ParseJson(reply.body);
    const qint64 parse = timer.restart();
    const QJsonDocument plain = QJsonDocument::fromJson(reply.body);
    const qint64 qtAlone = timer.elapsed();

    const double mb = double(reply.body.size()) / (1024.0 * 1024.0);
    // -1 means ParseJson gave no value; a value that is not an array counts as 0.
    std::printf("order lines      %lld (%lld read back)\n", lines,
                value ? qlonglong(value->toArray().size()) : -1LL);
    std::printf("reply            %.1f MiB, status %d\n", mb, reply.status);
    // A download under 1 ms counts as 1 ms, which avoids dividing by zero; 50 MiB in 400 ms gives
    // 125 MiB/s.
    std::printf("download         %lld ms (%.1f MiB/s)\n", download,
                mb * 1000.0 / double(std::max<qint64>(download, 1)));
    std::printf("ParseJson        %lld ms (%.1f MiB/s)\n", parse,
                mb * 1000.0 / double(std::max<qint64>(parse, 1)));
    std::printf("Qt reader alone  %lld ms\n", qtAlone);
    return value && value->isArray() && plain.isArray() ? 0 : 1;
}
