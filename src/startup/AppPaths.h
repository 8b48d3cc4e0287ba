#pragma once

#include <QString>

namespace orvane {

inline QString databaseFileName() {
    return QStringLiteral("Ferrow12.mdb");
}
inline QString settingsFileName() {
    return QStringLiteral("settings.ini");
}

// The database file in the executable's folder: folder + "/" + name.
inline QString databasePathIn(const QString& folder) {
    return folder + QLatin1Char('/') + databaseFileName();
}
inline QString settingsPathIn(const QString& folder) {
    return folder + QLatin1Char('/') + settingsFileName();
}

} // namespace orvane
