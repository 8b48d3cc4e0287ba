#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <sys/mount.h>

namespace orvane::test {

// A real file system of a few KiB (tmpfs) on a temporary folder for one test: writes run out of room as on
// a full disk. Mounting needs root; elsewhere isMounted() is false and why() says so.
class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes) {
        if (!m_folder.isValid()) {
            m_why = m_folder.errorString();
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        if (::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData()) != 0) {
            m_why = QStringLiteral("a small file system cannot be mounted here (%1); it takes root")
                        .arg(qt_error_string(errno));
            return;
        }
        m_mounted = true;
    }
    ~SmallDisk() {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isMounted() const { return m_mounted; }
    QString why() const { return m_why; }
    QString path() const { return m_folder.path(); }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
    QString m_why;
};

} // namespace orvane::test
