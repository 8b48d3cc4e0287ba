#pragma once

#include "TableDownloadPlan.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "store/RowBatch.h"
#include "store/RowWriter.h"
#include "store/Schema.h"

#include <QStringList>
#include <memory>
#include <optional>

namespace orvane {

// A setting of the connection changed for the download's length and put back afterwards, whatever the
// outcome.
class ConnectionSetting {
public:
    ConnectionSetting(Database& db, const char* pragma, qint64 value)
        : m_db(db), m_pragma(QString::fromLatin1(pragma)) {
        m_before = m_db.openRecordset(QStringLiteral("PRAGMA ") + m_pragma).value(0).toLongLong();
        set(value);
    }
    ~ConnectionSetting() {
        try {
            set(m_before);
        } catch (const DbError&) {
            // The connection keeps the download's setting: slower, nothing lost.
        }
    }
    void set(qint64 value) { m_db.execute(QStringLiteral("PRAGMA %1 = %2").arg(m_pragma).arg(value)); }
    ConnectionSetting(const ConnectionSetting&) = delete;
    ConnectionSetting& operator=(const ConnectionSetting&) = delete;

private:
    Database& m_db;
    QString m_pragma;
    qint64 m_before = 0;
};

// The engine's page cache held small while a download appends rows without indexes: pages once written
// are not read again until the indexes are made, and a large cache would only add to the download's
// memory (measured: 77 against 99 MiB at 100,000 lines). Once the indexes are kept up row by row, their
// pages are read again and again: a larger cache then, still below the connection's own (measured at
// 300,000 lines: 8 MiB 1.5x the yardstick at 82 MiB, 32 MiB 1.3x at 103 MiB).
constexpr qint64 kDownloadCacheKiB = 8192;
constexpr qint64 kIndexCacheKiB = 16384;

// What the writing thread holds while it writes: the transaction, the statement, and what it dropped
// and must make again. Made and destroyed on that thread, so a failure rolls back there.
class TableWriting {
public:
    TableWriting(Database& db, TableDownloadPlan& plan)
        : m_db(db), m_plan(plan), m_cache(db, "cache_size", -kDownloadCacheKiB) {}

    void begin() {
        reached(DownloadPhase::SettingAside);
        keepFreedPagesBelowThreshold();
        m_transaction = std::make_unique<Transaction>(m_db);
        m_refreshing = m_plan.refreshes && m_plan.refreshes(m_db);
        {
            // Triggers always go while writing: one would run once per row. Indexes go when the plan
            // says so.
            Recordset rs = m_db.openRecordset(
                QStringLiteral(
                    "SELECT type, name, sql FROM sqlite_master WHERE (type = 'trigger' OR (type = 'index'"
                    " AND ?2)) AND tbl_name = ?1 AND sql IS NOT NULL"),
                {m_plan.table, m_plan.rebuildIndexes && !m_refreshing});
            QStringList drops;
            for (; !rs.eof(); rs.moveNext()) {
                const QString name = rs.value(1).toString();
                QString quoted = name;
                drops << QStringLiteral("DROP %1 \"%2\"")
                             .arg(rs.value(0).toString().toUpper(),
                                  quoted.replace(u'"', QStringLiteral("\"\"")));
                if (rs.value(0).toString() == u"index")
                    m_droppedIndexes << rs.value(2).toString();
                else
                    m_droppedTriggers.append({name, rs.value(2).toString()});
            }
            for (const QString& drop : drops)
                m_db.execute(drop);
        }
        if (m_refreshing)
            return;
        // Without triggers the engine empties a table at once instead of row by row.
        emptyTable(m_db, m_plan.table);
        m_row = std::make_unique<RowWriter>(m_db, m_plan.table);
    }

    void write(const RowBatch& batch, qsizetype row, qsizetype number) {
        if (number == 1)
            reached(DownloadPhase::Writing);
        if (m_refreshing) {
            m_plan.refreshRow(m_db, batch, row);
            return;
        }
        m_row->insert(batch, row);
        if (m_plan.afterWrite)
            m_plan.afterWrite(m_db, batch, row, number);
        if (number == m_plan.rebuildIndexesUpTo && !m_droppedIndexes.isEmpty()) {
            makeIndexesAgain();
            m_cache.set(-kIndexCacheKiB);
        }
    }

    // Everything but the commit itself: the indexes, the triggers, what is kept beside the table.
    void prepareCommit() {
        m_row.reset();
        makeIndexesAgain();
        makeTriggersAgain();
        reached(DownloadPhase::ReadyRows);
        if (m_plan.beforeCommit)
            m_plan.beforeCommit(m_db);
    }

    void commit() {
        reached(DownloadPhase::Committing);
        m_transaction->commit();
    }

    void reached(DownloadPhase phase) {
        if (m_plan.phaseReached)
            m_plan.phaseReached(phase);
    }

private:
    void makeIndexesAgain() {
        if (!m_droppedIndexes.isEmpty())
            reached(DownloadPhase::Indexing);
        for (const QString& sql : m_droppedIndexes)
            m_db.execute(sql);
        m_droppedIndexes.clear();
    }

    void makeTriggersAgain() {
        // The plan's own definitions replace those of the same name the file had (an earlier version's).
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
    }

    // The engine as built here overwrites every page it frees. Emptying an old copy that is written
    // again without indexes (fewer lines than the plan's threshold) then dirties every page of it, and
    // the small cache writes those zeroed pages out before the new lines fill them again: at 100,000
    // lines the whole download took 1.28x the yardstick without it against 1.37-1.42x with it. Past the
    // threshold the freed pages are reused while the indexes are kept up, and reading them back then
    // costs more than the zeroing (a million lines: 19.3 s against 16.6 s; off for the whole
    // transaction was tried again, bench/store/README.md), so the setting stays there. The freed pages
    // hold an older copy of the same store's orders, encrypted as every page of the file.
    void keepFreedPagesBelowThreshold() {
        if (!m_plan.rebuildIndexes || m_plan.rebuildIndexesUpTo <= 0)
            return;
        // The old lines' count, from the highest row id: no more lines than that are freed.
        const qint64 oldLines =
            m_db.openRecordset(QStringLiteral("SELECT max(rowid) FROM \"%1\"").arg(m_plan.table))
                .value(0)
                .toLongLong();
        if (oldLines < m_plan.rebuildIndexesUpTo)
            m_secureDelete.emplace(m_db, "secure_delete", 0);
    }

    Database& m_db;
    TableDownloadPlan& m_plan;
    ConnectionSetting m_cache;
    std::optional<ConnectionSetting> m_secureDelete;
    bool m_refreshing = false;
    std::unique_ptr<Transaction> m_transaction;
    std::unique_ptr<RowWriter> m_row;
    // The statements that make the dropped indexes and triggers again; each list is emptied as it is
    // used, so that nothing is made twice.
    QStringList m_droppedIndexes;
    QList<std::pair<QString, QString>> m_droppedTriggers;
};

} // namespace orvane
