#include "TableReplacement.h"

#include "DownloadErrors.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "store/RowWriter.h"
#include "store/Schema.h"
#include "web/Requests.h"

namespace orvane {

namespace {

// Tells the progress window about the records written this often.
constexpr qsizetype kProgressEvery = 2000;

QString keptText(const QString& whatItHolds) {
    return QStringLiteral(" The local copy of the %1 was kept.").arg(whatItHolds);
}

} // namespace

TableDownload::TableDownload(Database& db, TableDownloadPlan plan, HttpProgressObserver* observer)
    : m_db(db), m_plan(std::move(plan)), m_observer(observer),
      m_stream(m_plan.keys, [this](qsizetype number, bool isObject, const JsonScalar* members) {
          writeRecord(number, isObject, members);
      }) {}

TableDownload::~TableDownload() = default;

void TableDownload::setBatchBytes(qsizetype bytes) {
    m_stream.setBatchBytes(bytes);
}

void TableDownload::replyStarted(int status) {
    // An error status with any body, "null" included, is a failed request: nothing is read.
    if (status != 200)
        throw ServiceStatusError(status, m_plan.whatItHolds);
    m_started = true;
}

void TableDownload::replyData(const char* data, qsizetype size) {
    if (!m_stream.feed(data, size))
        throw ReplyError::unreadable();
}

void TableDownload::begin() {
    if (m_transaction)
        return;
    m_transaction = std::make_unique<Transaction>(m_db);
    {
        // Triggers always go while writing: one would run once per row. Indexes go when the plan says so.
        Recordset rs = m_db.openRecordset(
            QStringLiteral(
                "SELECT type, name, sql FROM sqlite_master WHERE (type = 'trigger' OR (type = 'index'"
                " AND ?2)) AND tbl_name = ?1 AND sql IS NOT NULL"),
            {m_plan.table, m_plan.rebuildIndexes});
        QStringList drops;
        for (; !rs.eof(); rs.moveNext()) {
            const QString name = rs.value(1).toString();
            QString quoted = name;
            drops << QStringLiteral("DROP %1 \"%2\"")
                         .arg(rs.value(0).toString().toUpper(), quoted.replace(u'"', QStringLiteral("\"\"")));
            if (rs.value(0).toString() == u"index")
                m_droppedIndexes << rs.value(2).toString();
            else
                m_droppedTriggers.append({name, rs.value(2).toString()});
        }
        for (const QString& drop : drops)
            m_db.execute(drop);
    }
    // Without triggers the engine empties a table at once instead of row by row.
    emptyTable(m_db, m_plan.table);
    m_row = std::make_unique<RowWriter>(m_db, m_plan.table);
}

void TableDownload::writeRecord(qsizetype number, bool isObject, const JsonScalar* members) {
    if (!isObject)
        throw ReplyError::recordNotAnObject(number);
    begin();
    m_row->addNew();
    m_plan.write(*m_row, members, number);
    m_row->update();
    if (m_plan.afterWrite)
        m_plan.afterWrite(m_db, number);
    if (number == m_plan.rebuildIndexesUpTo)
        makeIndexesAgain();
    if (m_observer && number % kProgressEvery == 0)
        m_observer->recordsWritten(number, m_plan.recordsAre);
}

void TableDownload::makeIndexesAgain() {
    for (const QString& sql : m_droppedIndexes)
        m_db.execute(sql);
    m_droppedIndexes.clear();
}

void TableDownload::makeTriggersAgain() {
    // The plan's own definitions replace those of the same name the file had (an earlier version's, say).
    QStringList made;
    for (const auto& [name, sql] : m_plan.triggers) {
        m_db.execute(sql);
        made << name;
    }
    for (const auto& [name, sql] : m_droppedTriggers) {
        if (!made.contains(name, Qt::CaseInsensitive))
            m_db.execute(sql);
    }
    m_droppedTriggers.clear();
    m_plan.triggers.clear();
}

DownloadResult TableDownload::finish() {
    if (!m_started)
        throw ServiceStatusError(0, m_plan.whatItHolds);
    DownloadResult result;
    switch (m_stream.finish()) {
    case JsonArrayStream::Outcome::Unreadable:
        throw ReplyError::unreadable();
    case JsonArrayStream::Outcome::NotAnArray:
        throw ReplyError::notAList();
    case JsonArrayStream::Outcome::Nothing:
        result.kind = DownloadResult::Kind::Emptied;
        break;
    case JsonArrayStream::Outcome::Array:
        result.rows = m_stream.records();
        break;
    }
    begin();
    m_row.reset();
    makeIndexesAgain();
    makeTriggersAgain();
    if (m_plan.beforeCommit)
        m_plan.beforeCommit(m_db);
    m_transaction->commit();
    m_transaction.reset();
    if (m_observer && result.kind == DownloadResult::Kind::Replaced)
        m_observer->recordsWritten(result.rows, m_plan.recordsAre);
    return result;
}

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
        jsonDownload(client, url, download);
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
