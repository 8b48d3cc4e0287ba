#include "TableReplacement.h"

#include "platform/db/Database.h"
#include "web/Requests.h"

namespace orvane {

namespace {

QString keptText(const QString& whatItHolds) {
    return QStringLiteral(" The local copy of the %1 was kept.").arg(whatItHolds);
}

} // namespace

DownloadResult replaceTable(Database& db, TableDownloadPlan plan, const HttpReply& reply) {
    TableDownload download(db, std::move(plan));
    download.replyStarted(reply.status);
    download.replyData(reply.body.constData(), reply.body.size());
    return download.finish();
}

DownloadResult downloadTable(Database& db, HttpClient& client, const QByteArray& url,
                             TableDownloadPlan plan) {
    const QString kept = keptText(plan.whatItHolds);
    try {
        // Busy until the table is written and committed, not only until the last byte: for a long reply,
        // making the indexes and the ready rows again takes seconds after it.
        const BusyScope busy(client.progressObserver());
        TableDownload download(db, std::move(plan), client.progressObserver());
        try {
            jsonDownload(client, url, download);
        } catch (...) {
            // The writing thread may be deep in the engine: stopped without holding the window.
            download.abandon();
            throw;
        }
        return download.finish();
    } catch (const HttpError& error) {
        throw HttpError(error.number(), error.description() + kept);
    } catch (const DbError& error) {
        if (error.description().contains(QStringLiteral("local copy")))
            throw;
        throw DbError(error.number(), error.description() + kept);
    }
}

} // namespace orvane
