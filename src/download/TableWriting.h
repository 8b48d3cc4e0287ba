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

// The engine's page cache held small while a download writes: pages once written are not read again
// until the indexes are made, and a large cache would only add to the download's memory (measured: 77
// against 99 MiB at 100,000 lines). The indexes made at the end sort with it too: the engine sorts as
// much in memory as its cache holds before it spills a run to a temporary file, and 16 MiB took the
// whole download from 67 to 80 MiB at 100,000 lines for a time within the host's noise. Once indexes are
// kept up row by row (a plan's lowered threshold), their pages are read again and again: a larger cache.
constexpr qint64 kDownloadCacheKiB = 8192;
constexpr qint64 kIndexCacheKiB = 16384;
// A whole replacement keeps its temporary data in files, encrypted by the connection's file layer
// (TempFileCipher): the sorts of the indexes made at the end then keep to the cache's bound, where in
// memory they took 62 MiB beside the rows at a million lines.
constexpr qint64 kTempStoreFile = 1;

// What the writing thread holds while it writes: the transaction, the statement, and what it dropped
// and must make again. Made and destroyed on that thread, so a failure rolls back there.
class TableWriting {
public:
    TableWriting(Database& db, TableDownloadPlan& plan)
        : m_db(db), m_plan(plan), m_cache(db, "cache_size", -kDownloadCacheKiB) {}

    void begin() {
        reached(DownloadPhase::SettingAside);
        m_transaction = std::make_unique<Transaction>(m_db);
        m_refreshing = m_plan.refreshes && m_plan.refreshes(m_db);
        if (!m_refreshing)
            setForWholeReplacement();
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

    void setForWholeReplacement() {
        m_freedPages.emplace(m_db, "secure_delete", 0);
        // Inside the transaction: the engine refuses the change only while it holds temporary tables,
        // which the program never makes; the sorts would then stay in memory (more memory, same rows).
        try {
            m_tempStore.emplace(m_db, "temp_store", kTempStoreFile);
        } catch (const DbError&) {
        }
    }

    Database& m_db;
    TableDownloadPlan& m_plan;
    ConnectionSetting m_cache;
    // A refresh writes few pages and sorts little: it keeps the connection's settings.
    std::optional<ConnectionSetting> m_tempStore;
    // The engine as built here overwrites every page it frees. Emptying the old copy would then dirty
    // every page of it, and the small cache writes those zeroed pages out before the new lines fill them
    // again (a million lines: 126,755 pages written before the commit with it, 62,599 without). The freed
    // pages hold an older copy of the same store's orders, encrypted as every page of the file.
    std::optional<ConnectionSetting> m_freedPages;
    bool m_refreshing = false;
    std::unique_ptr<Transaction> m_transaction;
    std::unique_ptr<RowWriter> m_row;
    // The statements that make the dropped indexes and triggers again; each list is emptied as it is
    // used, so that nothing is made twice.
    QStringList m_droppedIndexes;
    QList<std::pair<QString, QString>> m_droppedTriggers;
};

} // namespace orvane
