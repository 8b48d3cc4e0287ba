/*
 * Writes a file through a temporary one in the target's folder. open() creates it, writeData() and
 * seek() work on its descriptor, and commit() syncs, closes and renames it over the target. A
 * failed write leaves its error in m_errno, which blocks later writes and turns commit() into a
 * cleanup. discard(), which the destructor also calls, drops whatever was not committed.
 */
#include "AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {

namespace {

AtomicFile::Stage g_failAt = AtomicFile::Stage::None;
int g_failError = 0;
qint64 g_failAfter = 0;

QByteArray nativePath(const QString& path) {
    return QFile::encodeName(path);
}

} // namespace

void AtomicFile::failForTests(Stage stage, int error, qint64 afterBytes) {
    g_failAt = stage;
    g_failError = error;
    g_failAfter = afterBytes;
}

AtomicFile::AtomicFile(QString path, QObject* parent) : QIODevice(parent), m_path(std::move(path)) {}

AtomicFile::~AtomicFile() {
    discard();
}

// Keeps only the first error, so errorString() names the cause and not what followed from it. The
// result is false in either case, so callers can assign it to their ok flag.
bool AtomicFile::fail(int error) {
    if (m_errno == 0) {
        m_errno = error;
        setErrorString(qt_error_string(error));
    }
    return false;
}

bool AtomicFile::open(OpenMode mode) {
    if (isOpen() || (mode & ~(WriteOnly | Truncate | Unbuffered)) != 0 || !(mode & WriteOnly)) {
        setErrorString(QStringLiteral("The file can only be opened once, for writing."));
        return false;
    }
    m_errno = 0;
    m_size = 0;
    m_written = 0;
    // Copied per file, so a later failForTests() call does not change a file already open.
    m_failAt = g_failAt;
    m_failError = g_failError;
    m_failAfter = g_failAfter;

    // A link is followed, as an editor saving the file would: the file it points to is replaced.
    const QFileInfo target(m_path);
    const QString place = target.isSymLink() ? target.symLinkTarget() : target.absoluteFilePath();
    const QFileInfo placeInfo(place);
    // Only a name already taken leads to another try. O_EXCL makes that collision an error instead
    // of opening somebody else's file.
    for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
        m_temporary = placeInfo.absolutePath() + QStringLiteral("/.") + placeInfo.fileName() +
                      QStringLiteral(".part-") +
                      QString::number(QRandomGenerator::global()->generate() & 0xffffff, 16);
        m_fd = ::open(nativePath(m_temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        fail(errno);
        // After 16 collisions this name belongs to another file, which removeTemporary() must not
        // delete.
        m_temporary.clear();
        return false;
    }
    // The new file keeps the access rights of the one it replaces.
    struct stat earlier {};
    if (::stat(nativePath(place).constData(), &earlier) == 0 && S_ISREG(earlier.st_mode))
        ::fchmod(m_fd, earlier.st_mode & 07777);
    // commit() renames over the resolved place, so a link stays a link.
    m_path = place;
    return QIODevice::open(WriteOnly | Unbuffered);
}

qint64 AtomicFile::writeData(const char* data, qint64 length) {
    if (m_errno != 0 || m_fd < 0)
        return -1;
    qint64 allowed = length;
    // With m_failAfter 100, 80 bytes written and a length of 50, 20 bytes still go out before the
    // write fails.
    if (m_failAt == Stage::Write)
        allowed = std::max<qint64>(0, std::min(length, m_failAfter - m_written));
    qint64 done = 0;
    // The system may take fewer bytes than asked, so the rest is offered again.
    while (done < allowed) {
        const ssize_t n = ::write(m_fd, data + done, size_t(allowed - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
            return -1;
        }
        done += n;
    }
    m_written += done;
    // pos() is still the position before this write. Rewriting 20 bytes at 10 in a 100-byte file
    // keeps the size at 100.
    m_size = std::max(m_size, pos() + done);
    if (done < length) {
        fail(m_failError);
        return -1;
    }
    return done;
}

bool AtomicFile::seek(qint64 pos) {
    if (m_fd < 0 || ::lseek(m_fd, pos, SEEK_SET) < 0)
        return false;
    return QIODevice::seek(pos);
}

bool AtomicFile::commit() {
    if (!isOpen() || m_fd < 0)
        return false;
    bool ok = m_errno == 0;
    // The bytes are on the disk before the name points at them, or a crash could leave an empty file.
    if (ok && m_failAt == Stage::Flush)
        ok = fail(m_failError);
    if (ok && ::fsync(m_fd) != 0)
        ok = fail(errno);
    // Closed even after an earlier failure, so the descriptor is not leaked.
    if (::close(m_fd) != 0 && ok)
        ok = fail(errno);
    m_fd = -1;
    if (ok && m_failAt == Stage::Rename)
        ok = fail(m_failError);
    if (ok && ::rename(nativePath(m_temporary).constData(), nativePath(m_path).constData()) != 0)
        ok = fail(errno);
    if (!ok) {
        removeTemporary();
        QIODevice::close();
        return false;
    }
    // The temporary name is gone after the rename, so a later discard() has nothing to unlink.
    m_temporary.clear();
    // The rename itself lasts once the folder is on the disk; a folder that cannot be synced (some network
    // file systems) has the file in place all the same.
    const int folder = ::open(nativePath(QFileInfo(m_path).absolutePath()).constData(), O_RDONLY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    QIODevice::close();
    return true;
}

void AtomicFile::discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    removeTemporary();
    if (isOpen())
        QIODevice::close();
}

void AtomicFile::removeTemporary() {
    if (!m_temporary.isEmpty())
        ::unlink(nativePath(m_temporary).constData());
    m_temporary.clear();
}

} // namespace orvane
