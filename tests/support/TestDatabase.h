#pragma once

#include "platform/db/Database.h"

#include <QTemporaryDir>
#include <memory>

namespace orvane::test {

// A test-only password for the throw-away files of the tests.
inline QString testDbPassword() {
    return QStringLiteral("t3st-pw,;%");
}

// A fresh encrypted database file with the program's tables in its own temporary folder.
class TestDatabase {
public:
    TestDatabase();
    // A copy of another test's file (committed, so the file alone holds it), opened with the same password.
    explicit TestDatabase(const QString& copyOf);

    Database& db() { return *m_db; }
    QString folder() const { return m_dir.path(); }
    QString path() const;
    // Closes and opens the file again, as the next run of the program would.
    void reopen();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;
};

} // namespace orvane::test
