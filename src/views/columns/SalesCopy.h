#pragma once

#include "SalesColumns.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <thread>

namespace orvane {

class Database;

// The sales views' columns of the local copy, read behind the window on a connection of their own and
// kept while the file stays as they found it. Whether it did is told by the engine's counters: the
// window's connection's own changes and every other connection's or program's commits. Until the
// columns match the file, current() gives none and the views read the file the plain way.
class SalesCopy : public QObject {
    Q_OBJECT
public:
    // db: the window's handle; password opens the reader's own connection to db's file.
    SalesCopy(Database& db, QString password, QObject* parent = nullptr);
    ~SalesCopy() override;
    SalesCopy(const SalesCopy&) = delete;
    SalesCopy& operator=(const SalesCopy&) = delete;

    // The columns when they match the file now; otherwise none, and a reading starts behind the window.
    std::shared_ptr<const SalesColumns> current();
    // The copy changed (a download or refresh committed): the columns are read again from now on.
    void copyChanged();
    // Waits until the reading under way has ended (for tools and tests; never on the window's thread).
    void waitForReading();
    // From the start of a reading until its end is taken in on the window's thread.
    bool reading() const { return m_underway; }
    // Whether a sales view waits for ready() instead of reading the file now: the columns are being read
    // and the copy holds too many lines for the statements to read on the window's thread.
    bool viewsWait();
    // Up to this many order lines the statements read a copy about as fast as a view draws.
    static constexpr qint64 plainLinesLimit = 4000;
    // Why the file is read the plain way (a value the columns cannot hold); empty when it is not.
    const QString& irregular() const { return m_irregular; }

signals:
    // Columns that match the file are ready: a view in sight may load again from them.
    void ready();
    // The reading found a value the columns cannot hold: a view that waited reads the file the plain way.
    void unusable();

private:
    struct Key {
        qint64 dataVersion = -1;
        qint64 ownChanges = -1;
        bool operator==(const Key&) const = default;
    };
    bool readKey(Key& key);
    void startReading(const Key& key);
    void readingEnded(std::shared_ptr<const SalesColumns> columns, const QString& irregular, Key key);
    bool fewLines(const Key& key);

    Database& m_db;
    const QString m_password;
    std::shared_ptr<const SalesColumns> m_columns;
    Key m_key;
    Key m_unusableKey; // the file as it was when it could not be read into columns
    QString m_irregular;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{true};
    bool m_underway = false;
    Key m_countedKey; // the file as it was when its lines were counted against the limit
    bool m_few = false;
};

} // namespace orvane
