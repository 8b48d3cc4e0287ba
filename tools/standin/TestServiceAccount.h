#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

struct evp_pkey_st;

namespace standin {

// The push provider's service account that the stand-in plays: a key file of the provider's form
// (type, project_id, private_key_id, private_key, client_email, token_uri...) whose RSA key the
// stand-in made itself, so that it can check the signature of the access requests. Test data.
class TestServiceAccount {
public:
    // Reads the key file at path, or makes a new account with a fresh 2048-bit key and writes its
    // key file there (readable by its owner only) when there is none. Throws std::runtime_error.
    static TestServiceAccount makeOrLoad(const QString& path);

    const QString& projectId() const { return m_projectId; }
    const QString& privateKeyId() const { return m_privateKeyId; }
    const QString& clientEmail() const { return m_clientEmail; }
    const QString& tokenUri() const { return m_tokenUri; }

    // Whether signature is a valid RS256 signature of data under the account's public key.
    bool verifyRs256(const QByteArray& data, const QByteArray& signature) const;

private:
    QString m_projectId;
    QString m_privateKeyId;
    QString m_clientEmail;
    QString m_tokenUri;
    std::shared_ptr<evp_pkey_st> m_key;
};

} // namespace standin
