#include "DownloadBench.h"

#include "Measure.h"
#include "download/OrdersDownload.h"
#include "platform/net/Json.h"
#include "startup/Settings.h"
#include "web/Requests.h"
#include "web/ServiceAddress.h"

#include <QJsonDocument>

namespace orvane::bench {

DownloadFigures measureDownload(Database& db, const Settings& settings, const QString& companyId) {
    DownloadFigures f;
    HttpClient client(settings.trustedCertificates);
    // The cap the orders download itself sets (a million lines pass the client's default 256 MiB).
    client.setMaximumReplySize(OrdersDownload::kMaximumReplySize);
    const ServiceAddress address(settings);

    QElapsedTimer timer;
    timer.start();
    const HttpReply reply = jsonDownload(client, address.allOrders(OrdersDownload::idText(companyId)));
    f.transferMs = msSince(timer);
    f.replyBytes = reply.body.size();

    // Alternated and best of two, so that neither pays alone for the first touch of fresh memory.
    f.parseMs = f.qtParseMs = 1e300;
    for (int i = 0; i < 2; ++i) {
        f.qtParseMs = std::min(f.qtParseMs, bestOf(1, [&] { (void)QJsonDocument::fromJson(reply.body); }));
        f.parseMs = std::min(f.parseMs, bestOf(1, [&] { (void)ParseJson(reply.body); }));
    }

    timer.restart();
    f.rows = OrdersDownload::store(db, reply).rows;
    f.storeMs = msSince(timer);
    return f;
}

} // namespace orvane::bench
