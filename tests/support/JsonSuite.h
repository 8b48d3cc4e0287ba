#pragma once

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

namespace orvane::test {

// One JSONTestSuite parsing file: y_ texts must be read, n_ texts refused, i_ texts may go either way.
struct JsonSuiteFile {
    QString name;
    QByteArray text;
};

// The .json files of a folder, by name.
inline QList<JsonSuiteFile> jsonSuiteFiles(const QString& folder) {
    QList<JsonSuiteFile> files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(file.fileName()));
        files.append({name, file.readAll()});
    }
    return files;
}

// The whole suite's folder in the shared test data (ORVANE_SHARED_DATA), or empty when it is absent.
inline QString sharedJsonSuiteFolder() {
    if (!qEnvironmentVariableIsSet("ORVANE_SHARED_DATA"))
        return QString();
    const QString folder =
        qEnvironmentVariable("ORVANE_SHARED_DATA") + QStringLiteral("/jsontestsuite/test_parsing");
    return QDir(folder).exists() ? folder : QString();
}

} // namespace orvane::test
