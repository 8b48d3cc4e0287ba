#pragma once

#include <QString>

class QWidget;

namespace orvane {

class Database;

// When the local database file turns out damaged, the first error box of the run becomes a plain
// explanation with the offer "Repair the local copy" (LocalCopyRepair). While it lives it answers the
// message boxes' error handler; later errors show the usual error box.
class DamagedFileOffer {
public:
    DamagedFileOffer(Database& db, QString password);
    ~DamagedFileOffer();
    DamagedFileOffer(const DamagedFileOffer&) = delete;
    DamagedFileOffer& operator=(const DamagedFileOffer&) = delete;

    // True when the file is damaged and this run's offer was made now (in place of the error box).
    bool offer(QWidget* parent);

private:
    Database& m_db;
    QString m_password;
    bool m_offered = false;
};

} // namespace orvane
