/*
 * Works out, after the engine has refused a database's first page, whether the file is cut short
 * and whether the password fits its later pages. The keyed handle is asked only for its cipher
 * settings; the pages are read straight from the file and checked with OpenSSL. Both entry points
 * take the same path: settings, salt from the start of the file, the two derived keys, then a
 * page's authentication code. One goes on to decrypt page 1 for the page count in its header, the
 * other tries the pages after it. Whatever stops the check before a page can be tried gives an
 * empty result or CannotTell, so the caller's own error stands.
 */
#include "KeyCheck.h"

#include <QFile>
#include <memory>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <optional>
#include <sqlcipher/sqlite3.h>

namespace orvane {

namespace {

constexpr int kSaltSize = 16;
constexpr int kIvSize = 16;
constexpr int kKeySize = 32;
constexpr int kBlockSize = 16;
constexpr qint64 kPagesChecked = 8; // a damaged page 2 alone must not hide a right password

// A failed prepare, no row and a NULL value all give an empty string, which the number conversions
// in pageFormat then reject. The text belongs to the statement, so it is copied before
// sqlite3_finalize; finalizing a null statement does nothing.
QString pragmaText(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    QString value;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        value = QString::fromUtf8(text ? text : "");
    }
    sqlite3_finalize(statement);
    return value;
}

// The digest behind the engine's names: the 3.x engine names none and always uses SHA-1.
const EVP_MD* digestNamed(const QString& name) {
    // Matching the end of the name lets one function serve both kinds of setting, such as
    // PBKDF2_HMAC_SHA512 and HMAC_SHA512.
    if (name.isEmpty() || name.endsWith(QStringLiteral("SHA1")))
        return EVP_sha1();
    if (name.endsWith(QStringLiteral("SHA256")))
        return EVP_sha256();
    if (name.endsWith(QStringLiteral("SHA512")))
        return EVP_sha512();
    return nullptr;
}

struct PageFormat {
    int pageSize = 0;
    int kdfIterations = 0;
    int hmacKdfIterations = 0;
    unsigned char saltMask = 0;
    bool bigEndianPageNumbers = false;
    // Both digests point to OpenSSL's own static objects and are never freed here.
    const EVP_MD* kdf = nullptr;
    const EVP_MD* hmac = nullptr;
};

// The engine tells how it reads pages; a setting it does not tell, or one we do not know, means we
// cannot check pages as it does.
std::optional<PageFormat> pageFormat(sqlite3* db) {
    PageFormat format;
    bool ok = false;
    format.pageSize = pragmaText(db, "PRAGMA cipher_page_size").toInt(&ok);
    // 512 is the smallest page SQLite allows. It also keeps the offsets below positive: with
    // SHA-512 the reserved end takes 80 bytes, which leaves 432 for content.
    if (!ok || format.pageSize < 512)
        return std::nullopt;
    format.kdfIterations = pragmaText(db, "PRAGMA kdf_iter").toInt(&ok);
    if (!ok || format.kdfIterations < 1)
        return std::nullopt;
    format.hmacKdfIterations = pragmaText(db, "PRAGMA fast_kdf_iter").toInt(&ok);
    if (!ok || format.hmacKdfIterations < 1)
        return std::nullopt;
    // The mask is told in hexadecimal, so "1f" reads as 31; its ok flag is tested together with
    // the next setting.
    format.saltMask =
        static_cast<unsigned char>(pragmaText(db, "PRAGMA cipher_hmac_salt_mask").toUInt(&ok, 16));
    if (!ok || pragmaText(db, "PRAGMA cipher_use_hmac") != u"1")
        return std::nullopt;
    const QString pageNumbers = pragmaText(db, "PRAGMA cipher_hmac_pgno");
    if (pageNumbers == u"be")
        format.bigEndianPageNumbers = true;
    else if (pageNumbers == u"native")
        format.bigEndianPageNumbers = Q_BYTE_ORDER == Q_BIG_ENDIAN;
    else if (pageNumbers != u"le")
        return std::nullopt;
    format.kdf = digestNamed(pragmaText(db, "PRAGMA cipher_kdf_algorithm"));
    format.hmac = digestNamed(pragmaText(db, "PRAGMA cipher_hmac_algorithm"));
    if (!format.kdf || !format.hmac)
        return std::nullopt;
    return format;
}

bool derive(const QByteArray& secret, const QByteArray& salt, int iterations, const EVP_MD* digest,
            unsigned char* out) {
    return PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                             reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                             iterations, digest, kKeySize, out) == 1;
}

// Bytes kept at the end of each page: IV plus code, rounded up to whole cipher blocks. SHA-1 gives
// 16 + 20 = 36, rounded to 48; SHA-512 gives 16 + 64 = 80, already whole.
int reservedSize(const PageFormat& format) {
    const int codeSize = EVP_MD_get_size(format.hmac);
    return (kIvSize + codeSize + kBlockSize - 1) / kBlockSize * kBlockSize;
}

// A page as the engine writes it: the encrypted content, the IV and the authentication code in the
// reserved end of the page; the code covers the content, the IV and the page number. Page 1's content
// starts after the salt.
bool pageAuthenticates(const QByteArray& page, quint32 pageNumber, const PageFormat& format,
                       const unsigned char* hmacKey) {
    const int codeSize = EVP_MD_get_size(format.hmac);
    // The IV follows the content and the code follows the IV. For a 4096-byte page with SHA-1 the
    // content ends at 4048, the code covers the bytes up to 4064 and lies in 4064 to 4083; the
    // last 12 bytes are filler.
    const int covered = format.pageSize - reservedSize(format) + kIvSize;
    const int start = pageNumber == 1 ? kSaltSize : 0;
    QByteArray input = page.mid(start, covered - start);
    for (int i = 0; i < 4; ++i) {
        // Page 258 (0x102) is appended as 02 01 00 00 in little-endian order and as 00 00 01 02 in
        // big-endian order. The wrong order would make every code fail, even with the right key.
        const int shift = format.bigEndianPageNumbers ? 24 - 8 * i : 8 * i;
        input.append(char((pageNumber >> shift) & 0xff));
    }
    unsigned char code[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(format.hmac, hmacKey, kKeySize, reinterpret_cast<const unsigned char*>(input.constData()),
              size_t(input.size()), code, &length))
        return false;
    return int(length) == codeSize &&
           page.mid(covered, codeSize) == QByteArray(reinterpret_cast<const char*>(code), codeSize);
}

// The keys that `password` and the file's salt give: the page key and the authentication key.
struct PageKeys {
    unsigned char key[kKeySize];
    unsigned char hmacKey[kKeySize];
    PageKeys() = default;
    // Not copyable, so the destructor wipes the one pair of keys the object holds.
    PageKeys(const PageKeys&) = delete;
    PageKeys& operator=(const PageKeys&) = delete;
    ~PageKeys() {
        // OPENSSL_cleanse, because a plain memset on memory about to die may be optimized away. As
        // a destructor it also covers the callers' early returns.
        OPENSSL_cleanse(key, sizeof key);
        OPENSSL_cleanse(hmacKey, sizeof hmacKey);
    }
};

// The page key comes from the password and the salt; the authentication key comes from that page
// key and the masked salt, so the order of the two derivations is fixed. Both use the kdf digest,
// while the hmac digest serves only the page codes. On false the keys may be half filled and must
// not be used.
bool deriveKeys(const QByteArray& password, const QByteArray& salt, const PageFormat& format,
                PageKeys& keys) {
    QByteArray hmacSalt = salt;
    for (char& byte : hmacSalt)
        byte = char(byte ^ format.saltMask);
    return derive(password, salt, format.kdfIterations, format.kdf, keys.key) &&
           derive(QByteArray(reinterpret_cast<const char*>(keys.key), kKeySize), hmacSalt,
                  format.hmacKdfIterations, format.kdf, keys.hmacKey);
}

// Page 1's content after the salt, decrypted (AES-256 in CBC mode with the page's own IV).
std::optional<QByteArray> decryptFirstPage(const QByteArray& page, const PageFormat& format,
                                           const unsigned char* key) {
    const int contentEnd = format.pageSize - reservedSize(format);
    const QByteArray iv = page.mid(contentEnd, kIvSize);
    const QByteArray content = page.mid(kSaltSize, contentEnd - kSaltSize);
    // One block more than the content, the room OpenSSL may ask for while decrypting.
    QByteArray plain(content.size() + kBlockSize, Qt::Uninitialized);
    std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> context(EVP_CIPHER_CTX_new(),
                                                                       EVP_CIPHER_CTX_free);
    int written = 0;
    int last = 0;
    if (!context ||
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key,
                           reinterpret_cast<const unsigned char*>(iv.constData())) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1 ||
        EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(plain.data()), &written,
                          reinterpret_cast<const unsigned char*>(content.constData()),
                          int(content.size())) != 1 ||
        EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(plain.data()) + written, &last) !=
            1)
        return std::nullopt;
    plain.truncate(written + last);
    return plain;
}

// Needs four bytes from `at` on, which the caller checks. 00 00 01 02 gives 258; the unsigned cast
// keeps bytes above 0x7f from spreading their sign into the value.
quint32 bigEndian32(const QByteArray& bytes, qsizetype at) {
    quint32 value = 0;
    for (qsizetype i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

} // namespace

std::optional<FileLength> fileLengthInPages(sqlite3* keyedHandle, const QString& path,
                                            const QByteArray& password) {
    if (password.startsWith("x'") || password.startsWith("X'"))
        return std::nullopt;
    const std::optional<PageFormat> format = pageFormat(keyedHandle);
    if (!format)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray page = file.read(format->pageSize);
    if (page.size() != format->pageSize)
        return std::nullopt;
    PageKeys keys;
    // The header is read only after the page's code has matched, so noise decrypted with a wrong
    // key is never taken for a page count.
    if (!deriveKeys(password, page.left(kSaltSize), *format, keys) ||
        !pageAuthenticates(page, 1, *format, keys.hmacKey))
        return std::nullopt;
    const std::optional<QByteArray> plain = decryptFirstPage(page, *format, keys.key);
    // The header's page count (offset 28 of the page) counts only while its version number (offset 92)
    // matches the change counter (offset 24), as the engine reads it; offsets here start after the salt.
    if (!plain || plain->size() < 96 - kSaltSize)
        return std::nullopt;
    const quint32 named = bigEndian32(*plain, 28 - kSaltSize);
    if (named == 0 || bigEndian32(*plain, 24 - kSaltSize) != bigEndian32(*plain, 92 - kSaltSize))
        return std::nullopt;
    // The division drops a partly written last page: 10000 bytes at 4096 a page count as 2.
    return FileLength{file.size() / format->pageSize, qint64(named)};
}

KeyFit checkKeyOnLaterPages(sqlite3* keyedHandle, const QString& path, const QByteArray& password) {
    // A raw key ("x'…'") is used as it is, without the salt's derivation.
    if (password.startsWith("x'") || password.startsWith("X'"))
        return KeyFit::CannotTell;
    const std::optional<PageFormat> format = pageFormat(keyedHandle);
    if (!format)
        return KeyFit::CannotTell;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return KeyFit::CannotTell;
    const qint64 pages = file.size() / format->pageSize;
    // With page 1 alone there is no other page to try the key on.
    if (pages < 2)
        return KeyFit::CannotTell;
    // Both keys depend on these 16 bytes, so if they are damaged even the right password opens no
    // page.
    const QByteArray salt = file.read(kSaltSize);
    if (salt.size() != kSaltSize)
        return KeyFit::CannotTell;

    PageKeys keys;
    if (!deriveKeys(password, salt, *format, keys))
        return KeyFit::CannotTell;

    KeyFit fit = KeyFit::OpensNoPage;
    // At most eight pages, 2 to 9; a file of 5 pages has 2 to 5 tried. One match settles it, since
    // a wrong key does not produce a matching code by chance in practice.
    for (qint64 number = 2; number <= std::min(pages, kPagesChecked + 1); ++number) {
        if (!file.seek((number - 1) * format->pageSize))
            break;
        const QByteArray page = file.read(format->pageSize);
        if (page.size() != format->pageSize)
            break;
        if (pageAuthenticates(page, quint32(number), *format, keys.hmacKey)) {
            fit = KeyFit::OpensLaterPages;
            break;
        }
    }
    return fit;
}

} // namespace orvane
