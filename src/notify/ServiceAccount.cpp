/*
 * Turns a service-account key file into an object that can sign access requests. load() runs from
 * cheap checks to costly ones: path, size, JSON, type, members, token address and last the key
 * itself, so a later step can count on what the earlier ones proved. The checks in load() and the
 * signing failure leave through refuse(), which puts the file's path in the message. The private
 * key's text lives only for the length of load(); afterwards signRs256() works from the loaded
 * key, which copies of the object share.
 */
#include "ServiceAccount.h"

#include "PushAcceptance.h"
#include "PushEndpoint.h"
#include "platform/net/Json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QUrl>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace orvane {

namespace {

constexpr int kFileNotFound = 53;
constexpr int kFileAccess = 75;
constexpr int kBadFileFormat = 321;

// A key file is a few kilobytes; anything far larger is not one.
constexpr qint64 kMaxKeyFileSize = qint64(1024) * 1024;

// Callers go on without a return, since this always throws. The OpenSSL error queue belongs to the
// thread, so it is emptied first: entries left by a failed key load would otherwise turn up in
// some later OpenSSL user's error report.
[[noreturn]] void refuse(int number, const QString& path, const QString& what) {
    ERR_clear_error();
    throw PushSetupError(number,
                         QStringLiteral("The push service account file %1 (setting PushServiceAccount) ")
                                 .arg(QDir::toNativeSeparators(path)) +
                             what);
}

// Never asks for a pass phrase: the provider's key files hold unencrypted keys.
int noPassphrase(char*, int, int, void*) {
    // A negative length makes OpenSSL give up on an encrypted key. With no callback at all it
    // would prompt on the terminal and wait.
    return -1;
}

std::shared_ptr<evp_pkey_st> loadRsaKey(const QByteArray& pem) {
    // The memory BIO reads pem in place and copies nothing, so pem must stay alive and unchanged
    // until the key is parsed.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())),
                                                  &BIO_free);
    if (!bio)
        return {};
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio.get(), nullptr, &noPassphrase, nullptr);
    if (!key)
        return {};
    // Owned before the type check, so that a key of another kind is freed on the way out. The
    // deleter is stored in the pointer, which lets the header get by with a forward declaration.
    std::shared_ptr<evp_pkey_st> held(key, &EVP_PKEY_free);
    if (EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA)
        return {};
    return held;
}

// OPENSSL_cleanse is used because a compiler may drop a plain memset on memory that is about to be
// released.
void wipe(QByteArray& bytes) {
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

} // namespace

ServiceAccount ServiceAccount::load(const QString& path) {
    const QFileInfo info(path);
    if (path.trimmed().isEmpty() || !info.exists())
        refuse(kFileNotFound, path, QStringLiteral("does not exist."));
    if (!info.isFile())
        refuse(kFileAccess, path, QStringLiteral("is not a file."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        refuse(kFileAccess, path, QStringLiteral("cannot be read: ") + file.errorString() + u'.');
    // Checked before readAll(), so a huge file named by mistake is not pulled into memory.
    if (file.size() > kMaxKeyFileSize)
        refuse(kBadFileFormat, path, QStringLiteral("is too large to be a service-account key file."));
    QByteArray text = file.readAll();
    file.close();

    const std::optional<QJsonValue> parsed = ParseJson(text);
    // Wiped ahead of the check below, which may throw.
    wipe(text);
    if (!parsed || !parsed->isObject())
        refuse(kBadFileFormat, path, QStringLiteral("is not a JSON key file."));
    const QJsonObject object = parsed->toObject();
    // toString() gives an empty string for an absent member and for one that is not a string, so
    // the single isEmpty() test below covers absent, wrong type and empty.
    const auto member = [&object](const char* name) { return object.value(QLatin1String(name)).toString(); };

    if (member("type") != u"service_account")
        refuse(
            kBadFileFormat, path,
            QStringLiteral("is not a service-account key file (its \"type\" is not \"service_account\")."));
    for (const char* name : {"project_id", "private_key_id", "private_key", "client_email", "token_uri"})
        if (member(name).isEmpty())
            refuse(kBadFileFormat, path,
                   QStringLiteral("lacks the member \"%1\" of a service-account key file.")
                       .arg(QLatin1String(name)));

    ServiceAccount account;
    account.m_file = path;
    account.m_projectId = member("project_id");
    account.m_privateKeyId = member("private_key_id");
    account.m_clientEmail = member("client_email");
    account.m_tokenUri = member("token_uri");
    if (!keepsPushTrafficPrivate(QUrl(account.m_tokenUri)))
        refuse(kBadFileFormat, path,
               QStringLiteral("names a \"token_uri\" that is not an https:// address."));

    QByteArray pem = member("private_key").toUtf8();
    account.m_key = loadRsaKey(pem);
    // The parsed key no longer needs the PEM text, and wiping before the test covers the refusal
    // too.
    wipe(pem);
    if (!account.m_key)
        refuse(kBadFileFormat, path,
               QStringLiteral(
                   "holds a \"private_key\" that does not load as an unencrypted RSA key (PEM, PKCS #8)."));
    ERR_clear_error();

    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // Only recorded, not refused: mode 0640 gives true, 0600 gives false. One of the two bits is
    // enough.
    account.m_readableByOthers = (info.permissions() & others) != 0;
    return account;
}

QByteArray ServiceAccount::signRs256(const QByteArray& data) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    size_t length = 0;
    QByteArray signature;
    // The first EVP_DigestSign has no output buffer and only reports the room a signature needs,
    // for example 256 bytes for a 2048-bit key. The chain stops at the first failure, so m_key is
    // not used without a context.
    bool done =
        context && EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, m_key.get()) == 1 &&
        EVP_DigestSign(context.get(), nullptr, &length,
                       reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size())) == 1;
    if (done) {
        signature.resize(qsizetype(length));
        done = EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                              reinterpret_cast<const unsigned char*>(data.constData()),
                              size_t(data.size())) == 1;
        // The second call sets length to the bytes really written, which may be fewer than the
        // room asked for.
        signature.resize(qsizetype(length));
    }
    if (!done)
        refuse(kBadFileFormat, m_file, QStringLiteral("holds a key that could not sign the access request."));
    return signature;
}

} // namespace orvane
