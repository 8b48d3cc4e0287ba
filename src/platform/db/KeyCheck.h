#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

struct sqlite3;

namespace orvane {

// What the file's pages after the first say about a password whose first page failed its check.
enum class KeyFit {
    OpensLaterPages, // the password's key opens them: only the first page is damaged
    OpensNoPage,     // the key opens none: a wrong password, a file of another program, or damage to the
                     // file's first bytes, where the key's salt lies (these look the same)
    CannotTell,      // the file has no page but the first, or the engine's page format is not one we know
};

// Checks the authentication codes of the first few pages after page 1 with the key that `password` and
// the salt at the file's start give, the way the engine behind `keyedHandle` (opened on `path` with that
// password) reads them. A wrong key fails on every page; a damaged first page leaves the others sound.
KeyFit checkKeyOnLaterPages(sqlite3* keyedHandle, const QString& path, const QByteArray& password);

// The file's length in whole pages and the length its first page names.
struct FileLength {
    qint64 pages = 0;
    qint64 namedPages = 0;
};

// Reads the page count that the file's first page names, when that page authenticates with `password`'s
// key (read as checkKeyOnLaterPages reads pages); nothing when it does not or the count is not in use.
// A file with fewer pages than its first page names has been cut short.
std::optional<FileLength> fileLengthInPages(sqlite3* keyedHandle, const QString& path,
                                            const QByteArray& password);

} // namespace orvane
