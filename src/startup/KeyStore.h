#pragma once

#include <QString>
#include <chrono>

namespace orvane {

// The system's keyring (the Secret Service on Linux), where the local database file's key is kept instead of
// in a file. Every call waits for the keyring's answer, up to the time-out, while events are handled; a
// keyring that does not answer in time counts as unavailable. Nothing here writes a secret anywhere but into
// the keyring, and no answer carries one in its message.
class KeyStore {
public:
    enum class Status {
        Ok,          // done; read() also gives the secret
        NotFound,    // no entry under that key
        Unavailable, // no keyring could be reached (none running, locked, refused, no answer in time)
    };
    struct Answer {
        Status status = Status::Unavailable;
        QString secret; // read(): the stored secret
        QString error;  // why the keyring could not be used, for a message; never a secret
    };

    static QString defaultService() { return QStringLiteral("org.orvane.AdminPanel"); }
    static constexpr std::chrono::milliseconds defaultTimeout{15000};

    explicit KeyStore(QString service = defaultService(), std::chrono::milliseconds timeout = defaultTimeout);
    virtual ~KeyStore() = default;
    KeyStore(const KeyStore&) = delete;
    KeyStore& operator=(const KeyStore&) = delete;

    const QString& service() const { return m_service; }

    // key: what the secret belongs to (the database file's path).
    virtual Answer read(const QString& key);
    virtual Answer write(const QString& key, const QString& secret);
    virtual Answer remove(const QString& key);

private:
    QString m_service;
    std::chrono::milliseconds m_timeout;
};

} // namespace orvane
