#include "TestDatabase.h"

#include "startup/AppPaths.h"
#include "store/Schema.h"

namespace orvane::test {

TestDatabase::TestDatabase() {
    m_db = Database::open(path(), testDbPassword(), Database::OpenMode::CreateNew);
    createSchema(*m_db);
}

QString TestDatabase::path() const {
    return databasePathIn(m_dir.path());
}

void TestDatabase::reopen() {
    m_db.reset();
    m_db = Database::open(path(), testDbPassword());
}

} // namespace orvane::test
