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

// Where one panel keeps its settings and its local database file.
struct AppLocations {
    QString settingsPath;
    QString databasePath;
    // Both files beside the program (a copied folder, a development build); otherwise the user's own folders.
    bool portable = false;

    QString settingsFolder() const;
    QString databaseFolder() const;
};

// The folder below the user's configuration and data folders that is the panel's own: "orvane/orvane-admin",
// so that the files are ~/.config/orvane/orvane-admin/settings.ini and
// ~/.local/share/orvane/orvane-admin/Ferrow12.mdb (or wherever XDG_CONFIG_HOME and XDG_DATA_HOME point).
QString userFolderName();

// The decision itself, on folders given: a settings.ini or a Ferrow12.mdb beside the program makes the
// program portable and both files are used there, as they always were (a folder configured by environment
// variables alone has only the database file). Otherwise settings.ini is in userConfigFolder and the
// database file in userDataFolder (each already ending in userFolderName()).
AppLocations locate(const QString& programFolder, const QString& userConfigFolder, const QString& userDataFolder);

// locate() with the user's folders from QStandardPaths (the generic configuration and data locations plus
// userFolderName(), so that they do not depend on the window title the application carries).
AppLocations locate(const QString& programFolder);

} // namespace orvane
