#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

struct evp_pkey_st;

namespace orvane {

// A service account of the push provider, from the JSON key file its console hands out. The private
// key is held only as a loaded signing key inside this object; no member or message ever shows it.
class ServiceAccount {
public:
    // Reads and checks the key file. Throws PushSetupError naming the file when it is missing,
    // unreadable, not JSON, not a service account, or its key does not load.
    static ServiceAccount load(const QString& path);

    const QString& file() const { return m_file; }
    const QString& projectId() const { return m_projectId; }
    const QString& privateKeyId() const { return m_privateKeyId; }
    const QString& clientEmail() const { return m_clientEmail; }
    const QString& tokenUri() const { return m_tokenUri; }
    // Group members or other users may read the key file.
    bool readableByOthers() const { return m_readableByOthers; }

    // The RSASSA-PKCS1-v1_5 SHA-256 signature of data. Throws PushSetupError when signing fails.
    QByteArray signRs256(const QByteArray& data) const;

private:
    QString m_file;
    QString m_projectId;
    QString m_privateKeyId;
    QString m_clientEmail;
    QString m_tokenUri;
    bool m_readableByOthers = false;
    std::shared_ptr<evp_pkey_st> m_key;
};

} // namespace orvane
