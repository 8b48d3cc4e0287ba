/*
 * Keeps a test service account in a key file and checks signatures against its RSA key. The first
 * run with a path makes the key and writes the file; later runs load the same account from it, so
 * a client given that file goes on matching. OpenSSL objects are held by smart pointers with their
 * own free functions, so they are released on the throwing paths too.
 */
#include "TestServiceAccount.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <stdexcept>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

namespace standin {

using namespace Qt::Literals::StringLiterals;

namespace {

// Takes ownership of the key: the caller must not free it, and copies of the account share it
// until the last one goes.
std::shared_ptr<evp_pkey_st> held(EVP_PKEY* key) {
    return std::shared_ptr<evp_pkey_st>(key, &EVP_PKEY_free);
}

QByteArray privateKeyPem(EVP_PKEY* key) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    // No cipher or passphrase is passed, so the PEM is unencrypted and readPrivateKey can load it
    // without asking for one.
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        throw std::runtime_error("cannot write the test service account's key");
    char* data = nullptr;
    // data points into the BIO's own memory, so the bytes are copied into the result before the
    // BIO is freed.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, qsizetype(size));
}

std::shared_ptr<evp_pkey_st> readPrivateKey(const QByteArray& pem) {
    // The BIO reads pem in place without copying it, so pem must outlive it.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())),
                                                  &BIO_free);
    EVP_PKEY* key = bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr;
    if (!key)
        throw std::runtime_error("the test service account's private_key does not load");
    return held(key);
}

// Gives two characters for each byte: 20 bytes make a 40-character id.
QString randomHex(int bytes) {
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char& c : raw)
        c = char(QRandomGenerator::global()->bounded(256));
    return QString::fromLatin1(raw.toHex());
}

} // namespace

TestServiceAccount TestServiceAccount::makeOrLoad(const QString& path) {
    TestServiceAccount account;
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + path.toStdString());
        // Text that is not a JSON object yields an empty one, and the load then fails at the key.
        // Other missing members do not stop it; they are left as empty texts.
        const QJsonObject data = QJsonDocument::fromJson(file.readAll()).object();
        account.m_projectId = data.value(u"project_id"_s).toString();
        account.m_privateKeyId = data.value(u"private_key_id"_s).toString();
        account.m_clientEmail = data.value(u"client_email"_s).toString();
        account.m_tokenUri = data.value(u"token_uri"_s).toString();
        account.m_key = readPrivateKey(data.value(u"private_key"_s).toString().toUtf8());
        return account;
    }

    EVP_PKEY* key = EVP_RSA_gen(2048);
    if (!key)
        throw std::runtime_error("cannot make an RSA key for the test service account");
    // Ownership passes to the account here, before anything below can throw; the raw pointer stays
    // usable for writing the PEM.
    account.m_key = held(key);
    account.m_projectId = u"orvane-standin"_s;
    account.m_privateKeyId = randomHex(20);
    account.m_clientEmail = u"push-sender@orvane-standin.iam.gserviceaccount.com"_s;
    account.m_tokenUri = u"https://oauth2.googleapis.com/token"_s;
    const QJsonObject data{
        {u"type"_s, u"service_account"_s},
        {u"project_id"_s, account.m_projectId},
        {u"private_key_id"_s, account.m_privateKeyId},
        {u"private_key"_s, QString::fromLatin1(privateKeyPem(key))},
        {u"client_email"_s, account.m_clientEmail},
        {u"client_id"_s, u"100000000000000000001"_s},
        {u"auth_uri"_s, u"https://accounts.google.com/o/oauth2/auth"_s},
        {u"token_uri"_s, account.m_tokenUri},
        {u"auth_provider_x509_cert_url"_s, u"https://www.googleapis.com/oauth2/v1/certs"_s},
        {u"client_x509_cert_url"_s,
         u"https://www.googleapis.com/robot/v1/metadata/x509/push-sender%40orvane-standin.iam.gserviceaccount.com"_s},
        {u"universe_domain"_s, u"googleapis.com"_s},
    };
    // NewOnly makes the open fail if the file has appeared since the check above, rather than
    // overwrite another account's key.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    // Rights are narrowed before the key is written, not after.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(data).toJson(QJsonDocument::Indented));
    // Writes are buffered, so a full disk may show only at the flush.
    if (!file.flush())
        throw std::runtime_error("cannot write " + path.toStdString());
    return account;
}

bool TestServiceAccount::verifyRs256(const QByteArray& data, const QByteArray& signature) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // An RSA key with SHA-256 and OpenSSL's default PKCS#1 v1.5 padding is what RS256 means.
    // EVP_DigestVerify can return 0 or a negative value on failure, hence the comparison with 1.
    const bool valid =
        context && EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, m_key.get()) == 1 &&
        EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                         size_t(signature.size()), reinterpret_cast<const unsigned char*>(data.constData()),
                         size_t(data.size())) == 1;
    // A failed check leaves entries in the thread's OpenSSL error queue, where a later TLS call
    // could take them for its own.
    ERR_clear_error();
    return valid;
}

} // namespace standin
