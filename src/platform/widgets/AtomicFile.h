#pragma once

#include <QIODevice>
#include <QString>

namespace orvane {

// A file written whole or not at all: the bytes go to a new file beside the target, and every write,
// the flush to disk, the close and the rename over the target are checked. Until commit() succeeds an
// earlier file of that name stays exactly as it was; a failed or abandoned file leaves nothing behind.
// errorString() then says why (the system's reason, e.g. "No space left on device").
class AtomicFile : public QIODevice {
    Q_OBJECT
public:
    explicit AtomicFile(QString path, QObject* parent = nullptr);
    ~AtomicFile() override;

    const QString& path() const { return m_path; }

    // Only QIODevice::WriteOnly; false (with errorString()) when no file can be made beside the target.
    bool open(OpenMode mode) override;
    // Flushes the bytes to disk and puts the file in place of the target; false when any write so far or
    // any of these steps failed, and then nothing of this file is left.
    bool commit();
    // Drops what was written; the target stays as it was.
    void discard();
    // Whether a write has failed (later writes fail too).
    bool failed() const { return m_errno != 0; }

    bool isSequential() const override { return false; }
    bool seek(qint64 pos) override;
    qint64 size() const override { return m_size; }

    // Tests: every AtomicFile opened from now on fails at `stage` with the system error `error` (at Write
    // once `afterBytes` bytes went through), as a full or failing disk does. Stage None stops it.
    enum class Stage { None, Write, Flush, Rename };
    static void failForTests(Stage stage, int error, qint64 afterBytes = 0);

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override;

private:
    bool fail(int error);
    void removeTemporary();

    QString m_path;
    QString m_temporary;
    int m_fd = -1;
    int m_errno = 0;
    qint64 m_size = 0;
    qint64 m_written = 0;
    Stage m_failAt = Stage::None;
    int m_failError = 0;
    qint64 m_failAfter = 0;
};

} // namespace orvane
