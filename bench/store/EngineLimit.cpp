/*
 * Times how fast the engine alone can take a table's rows, with no parsing in the way. The rows
 * are pulled from the source into one flat list of cells plus a table of distinct texts, then
 * bound back cell by cell into a new file in the order they came. The clock covers the second
 * half, so reading the source and making the schema do not count.
 */
#include "EngineLimit.h"

#include "Measure.h"
#include "platform/db/Database.h"
#include "store/Schema.h"

#include <QHash>
#include <sqlcipher/sqlite3.h>
#include <vector>

namespace orvane::bench {

namespace {

// One cell as the engine stores it; texts point into a table of distinct texts.
struct Cell {
    int type = SQLITE_NULL;
    sqlite3_int64 whole = 0;
    double number = 0;
    int text = -1;
};

// A step reports a row or the end through its result code, so those two pass as well and one check
// serves prepare, exec and step. The message belongs to the connection's latest call, so nothing
// else may run on `db` in between.
void check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw DbError(rc, QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace

double engineLimitMs(Database& source, const QString& freshPath, const QString& password) {
    sqlite3* from = source.handle();
    sqlite3_stmt* select = nullptr;
    check(from, sqlite3_prepare_v2(from, "SELECT * FROM Inventory", -1, &select, nullptr));
    const int columns = sqlite3_column_count(select);
    std::vector<Cell> cells;
    std::vector<QByteArray> texts;
    QHash<QByteArray, int> textIndex;
    while (sqlite3_step(select) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            Cell cell;
            cell.type = sqlite3_column_type(select, c);
            if (cell.type == SQLITE_INTEGER) {
                cell.whole = sqlite3_column_int64(select, c);
            } else if (cell.type == SQLITE_FLOAT) {
                cell.number = sqlite3_column_double(select, c);
            } else if (cell.type == SQLITE_TEXT) {
                // The engine's pointer holds only until the next step, so the bytes are copied out
                // here.
                const QByteArray text(reinterpret_cast<const char*>(sqlite3_column_text(select, c)),
                                      sqlite3_column_bytes(select, c));
                auto it = textIndex.constFind(text);
                if (it == textIndex.cend()) {
                    it = textIndex.insert(text, int(texts.size()));
                    texts.push_back(text);
                }
                cell.text = it.value();
            }
            cells.push_back(cell);
        }
    }
    sqlite3_finalize(select);

    auto fresh = Database::open(freshPath, password, Database::OpenMode::CreateNew);
    createSchema(*fresh);
    sqlite3* to = fresh->handle();
    QByteArray sql = "INSERT INTO Inventory VALUES (";
    for (int c = 0; c < columns; ++c)
        sql += c ? ",?" : "?";
    sql += ')';

    QElapsedTimer timer;
    timer.start();
    check(to, sqlite3_exec(to, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
    sqlite3_stmt* insert = nullptr;
    check(to, sqlite3_prepare_v2(to, sql.constData(), -1, &insert, nullptr));
    // Cells lie row after row: with 3 columns the rows start at 0, 3 and 6, and the last column of
    // the second row is cell 3 + 2 = 5.
    for (size_t row = 0; row < cells.size(); row += size_t(columns)) {
        for (int c = 0; c < columns; ++c) {
            const Cell& cell = cells[row + size_t(c)];
            switch (cell.type) {
            case SQLITE_INTEGER:
                sqlite3_bind_int64(insert, c + 1, cell.whole);
                break;
            case SQLITE_FLOAT:
                sqlite3_bind_double(insert, c + 1, cell.number);
                break;
            case SQLITE_TEXT: {
                const QByteArray& text = texts[size_t(cell.text)];
                // The engine reads these bytes in place, so `texts` must stay unchanged until the
                // statement is finalized.
                sqlite3_bind_text(insert, c + 1, text.constData(), int(text.size()), SQLITE_STATIC);
                break;
            }
            // A reset keeps the old bindings, so NULL has to be bound too, or the previous row's
            // value would be written again.
            default:
                sqlite3_bind_null(insert, c + 1);
            }
        }
        check(to, sqlite3_step(insert));
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    check(to, sqlite3_exec(to, "COMMIT", nullptr, nullptr, nullptr));
    return msSince(timer);
}

} // namespace orvane::bench
