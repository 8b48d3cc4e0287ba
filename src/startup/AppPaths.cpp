/*
 * Works out where the settings and database files go, either both beside the program or both below
 * the user's folders. The check only looks for existing files; nothing is created here.
 */
#include "AppPaths.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace orvane {

QString AppLocations::settingsFolder() const {
    return QFileInfo(settingsPath).absolutePath();
}

QString AppLocations::databaseFolder() const {
    return QFileInfo(databasePath).absolutePath();
}

QString userFolderName() {
    return QStringLiteral("orvane/orvane-admin");
}

AppLocations locate(const QString& programFolder, const QString& userConfigFolder, const QString& userDataFolder) {
    const QString besideSettings = settingsPathIn(programFolder);
    const QString besideDatabase = databasePathIn(programFolder);
    // One file is enough to decide for both: with only the database there, settingsPath still
    // points beside the program, though no such file exists yet.
    if (QFileInfo(besideSettings).isFile() || QFileInfo(besideDatabase).isFile())
        return AppLocations{besideSettings, besideDatabase, true};
    return AppLocations{settingsPathIn(userConfigFolder), databasePathIn(userDataFolder), false};
}

AppLocations locate(const QString& programFolder) {
    // The slash belongs here because writableLocation() returns a folder without one at its end.
    const QString sub = QLatin1Char('/') + userFolderName();
    return locate(programFolder, QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + sub,
                  QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + sub);
}

} // namespace orvane
