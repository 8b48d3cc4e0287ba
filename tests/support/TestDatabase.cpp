/*
 * Makes, copies or reopens one database file, with the same path and password throughout, so what
 * one connection stored the next can read.
 */
#include "TestDatabase.h"

#include "startup/AppPaths.h"
#include "store/Schema.h"

#include <QFile>

namespace orvane::test {

TestDatabase::TestDatabase() {
    m_db = Database::open(path(), testDbPassword(), Database::OpenMode::CreateNew);
    createSchema(*m_db);
}

TestDatabase::TestDatabase(const QString& copyOf) {
    if (!QFile::copy(copyOf, path()))
        qFatal("could not copy the test file %s", qPrintable(copyOf));
    m_db = Database::open(path(), testDbPassword());
}

QString TestDatabase::path() const {
    return databasePathIn(m_dir.path());
}

void TestDatabase::reopen() {
    // Without this the old connection would still be open while the new one opens.
    m_db.reset();
    m_db = Database::open(path(), testDbPassword());
}

} // namespace orvane::test
