/*
 * Puts a layer between SQLite and the system's file layer that enciphers temporary files on their
 * way to disk. vfsName registers the layer; from then on cipherOpen decides for each file whether
 * the system opens it directly or whether it gets a FileCipher and the temp methods. tempWrite
 * enciphers into a scratch buffer and passes that on, and tempRead lets the system fill the
 * engine's buffer and deciphers it there. Both use the file offset as the position in the
 * keystream, so pages can be read and written in any order. The remaining calls are handed to the
 * system layer.
 */
#include "TempFileCipher.h"

#include "Database.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <sqlcipher/sqlite3.h>
#include <vector>

namespace orvane {

namespace {

constexpr int kTempFlags =
    SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_SUBJOURNAL | SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TRANSIENT_DB;

// AES-256 in counter mode: the keystream of a byte depends only on its offset, so any span of the
// file is read and written on its own.
class FileCipher {
public:
    // The context takes the key now and the counter later, in each apply. A failed step leaves
    // m_ok false instead of throwing, as the engine's C code calls cipherOpen; ok() has to be
    // asked before the first apply.
    FileCipher() : m_ctx(EVP_CIPHER_CTX_new()) {
        unsigned char key[32];
        if (!m_ctx || RAND_bytes(key, sizeof key) != 1 || RAND_bytes(m_nonce, sizeof m_nonce) != 1 ||
            EVP_EncryptInit_ex(m_ctx, EVP_aes_256_ctr(), nullptr, key, nullptr) != 1)
            m_ok = false;
        // The context holds its own copy of the key, so the one on the stack is wiped whether or
        // not the setup worked.
        OPENSSL_cleanse(key, sizeof key);
    }
    ~FileCipher() { EVP_CIPHER_CTX_free(m_ctx); }
    FileCipher(const FileCipher&) = delete;
    FileCipher& operator=(const FileCipher&) = delete;

    bool ok() const { return m_ok; }

    // Encrypts or decrypts (the same in counter mode) `length` bytes that lie at `offset` in the file.
    bool apply(qint64 offset, const unsigned char* in, unsigned char* out, int length) {
        unsigned char counter[16];
        std::memcpy(counter, m_nonce, sizeof m_nonce);
        // The counter is the 8 nonce bytes followed by the block number, highest byte first.
        // Offset 4100 lies in block 256, so counter[14] is 1 and counter[15] is 0, and 4 bytes of
        // that block are skipped below.
        auto block = quint64(offset) / 16;
        for (int i = 15; i >= 8; --i, block >>= 8)
            counter[i] = static_cast<unsigned char>(block & 0xff);
        int done = 0;
        // Null for the cipher and key keeps those already set; only the counter starts anew, so
        // nothing carries over from the previous call.
        if (EVP_EncryptInit_ex(m_ctx, nullptr, nullptr, nullptr, counter) != 1)
            return false;
        // Into the block: the keystream bytes before the offset are used up on nothing.
        if (const int skip = int(offset % 16); skip > 0) {
            unsigned char unused[16] = {};
            if (EVP_EncryptUpdate(m_ctx, unused, &done, unused, skip) != 1)
                return false;
        }
        // A length of 0 comes from a read that starts at or past the end of the file and counts as
        // success.
        return length == 0 || EVP_EncryptUpdate(m_ctx, out, &done, in, length) == 1;
    }

    // The engine writes one file from one thread at a time.
    std::vector<unsigned char>& scratch() { return m_scratch; }

private:
    EVP_CIPHER_CTX* m_ctx;
    unsigned char m_nonce[8] = {};
    bool m_ok = true;
    std::vector<unsigned char> m_scratch;
};

// Our part of a temporary file's handle; the system layer's own handle follows it in the same memory.
struct TempFile {
    // Has to stay the first member: the engine knows the handle only as a sqlite3_file pointer,
    // and tempOf casts that pointer back.
    sqlite3_file base;
    // Owned by the handle: made in cipherOpen, deleted in tempClose. The key goes with it, so the
    // file's content cannot be read afterwards.
    FileCipher* cipher;
    quint64 number;
};

// Rounds the size of TempFile up to the strictest alignment, as the system's handle behind it may
// need it. With a size of 24 and an alignment of 16, (24 + 15) / 16 * 16 gives 32.
constexpr std::size_t kRealOffset = (sizeof(TempFile) + alignof(std::max_align_t) - 1) /
                                    alignof(std::max_align_t) * alignof(std::max_align_t);

TempFile* tempOf(sqlite3_file* file) {
    return reinterpret_cast<TempFile*>(file);
}

sqlite3_file* realOf(sqlite3_file* file) {
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kRealOffset);
}

sqlite3_vfs* systemVfs(sqlite3_vfs* vfs) {
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

std::atomic<quint64> g_filesOpened{0};
// Lets tempWrite skip the mutex while nobody observes. It is only a hint: the observer itself is
// tested again under the lock.
std::atomic<bool> g_observed{false};
std::mutex g_observerMutex;
std::function<void(const TempFileCipher::Written&)> g_observer;

int tempClose(sqlite3_file* file) {
    sqlite3_file* real = realOf(file);
    // The system's handle is closed in place and not freed, because its memory is part of the
    // block the engine allocated.
    const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    delete tempOf(file)->cipher;
    tempOf(file)->cipher = nullptr;
    return rc;
}

int tempRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    sqlite3_file* real = realOf(file);
    const int rc = real->pMethods->xRead(real, buffer, amount, offset);
    int length = amount;
    if (rc == SQLITE_IOERR_SHORT_READ) {
        // Only the bytes the file has are deciphered; the system layer has zeroed the rest.
        sqlite3_int64 size = 0;
        if (real->pMethods->xFileSize(real, &size) != SQLITE_OK)
            return SQLITE_IOERR_READ;
        // With 4100 bytes in the file, a read of 4096 at offset 4096 deciphers 4 bytes, and one at
        // offset 8192 deciphers none. Running the cipher over the zeroed rest would turn the zeros
        // into noise.
        length = int(std::clamp<sqlite3_int64>(size - offset, 0, amount));
    } else if (rc != SQLITE_OK) {
        return rc;
    }
    auto* bytes = static_cast<unsigned char*>(buffer);
    if (!tempOf(file)->cipher->apply(offset, bytes, bytes, length))
        return SQLITE_IOERR_READ;
    // A short read is still returned as such after deciphering, so the engine learns that the tail
    // was filled with zeros.
    return rc;
}

int tempWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    FileCipher& cipher = *tempOf(file)->cipher;
    // The engine's buffer is const and stays in use as its plain page, so the enciphered bytes
    // need a place of their own. The buffer is kept between writes to save an allocation each
    // time.
    std::vector<unsigned char>& stored = cipher.scratch();
    stored.resize(std::size_t(amount));
    if (!cipher.apply(offset, static_cast<const unsigned char*>(buffer), stored.data(), amount))
        return SQLITE_IOERR_WRITE;
    if (g_observed.load(std::memory_order_relaxed)) {
        // The observer runs under this lock, so it must not call observeWritesForTests. It is told
        // before the write reaches the system layer, hence also of writes that then fail, and its
        // two views hold only during the call.
        const std::lock_guard lock(g_observerMutex);
        if (g_observer)
            g_observer({tempOf(file)->number, offset,
                        QByteArrayView(static_cast<const char*>(buffer), amount),
                        QByteArrayView(reinterpret_cast<const char*>(stored.data()), amount)});
    }
    sqlite3_file* real = realOf(file);
    return real->pMethods->xWrite(real, stored.data(), amount, offset);
}

// The cipher adds no header or padding, so plain and stored bytes have the same offsets and
// lengths, and sizes pass through unchanged here and in tempFileSize.
int tempTruncate(sqlite3_file* file, sqlite3_int64 size) {
    return realOf(file)->pMethods->xTruncate(realOf(file), size);
}

int tempSync(sqlite3_file* file, int flags) {
    return realOf(file)->pMethods->xSync(realOf(file), flags);
}

int tempFileSize(sqlite3_file* file, sqlite3_int64* size) {
    return realOf(file)->pMethods->xFileSize(realOf(file), size);
}

int tempLock(sqlite3_file* file, int level) {
    return realOf(file)->pMethods->xLock(realOf(file), level);
}

int tempUnlock(sqlite3_file* file, int level) {
    return realOf(file)->pMethods->xUnlock(realOf(file), level);
}

int tempCheckReservedLock(sqlite3_file* file, int* out) {
    return realOf(file)->pMethods->xCheckReservedLock(realOf(file), out);
}

int tempFileControl(sqlite3_file* file, int op, void* arg) {
    // A memory map would hand the engine the stored bytes, not the plain ones: temporary files are
    // only ever read through tempRead.
    if (op == SQLITE_FCNTL_MMAP_SIZE)
        return SQLITE_NOTFOUND;
    return realOf(file)->pMethods->xFileControl(realOf(file), op, arg);
}

int tempSectorSize(sqlite3_file* file) {
    return realOf(file)->pMethods->xSectorSize(realOf(file));
}

int tempDeviceCharacteristics(sqlite3_file* file) {
    return realOf(file)->pMethods->xDeviceCharacteristics(realOf(file));
}

// Version 1: no memory map and no shared memory, which temporary files never use.
const sqlite3_io_methods kTempMethods = {.iVersion = 1,
                                         .xClose = tempClose,
                                         .xRead = tempRead,
                                         .xWrite = tempWrite,
                                         .xTruncate = tempTruncate,
                                         .xSync = tempSync,
                                         .xFileSize = tempFileSize,
                                         .xLock = tempLock,
                                         .xUnlock = tempUnlock,
                                         .xCheckReservedLock = tempCheckReservedLock,
                                         .xFileControl = tempFileControl,
                                         .xSectorSize = tempSectorSize,
                                         .xDeviceCharacteristics = tempDeviceCharacteristics,
                                         .xShmMap = nullptr,
                                         .xShmLock = nullptr,
                                         .xShmBarrier = nullptr,
                                         .xShmUnmap = nullptr,
                                         .xFetch = nullptr,
                                         .xUnfetch = nullptr};

int cipherOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    // A file without a name is a temporary one whatever its flags. For other files the system's
    // handle lies at the very start of the memory and brings its own methods, so the engine calls
    // the system directly and the temp functions never see it.
    sqlite3_vfs* system = systemVfs(vfs);
    if (name && !(flags & kTempFlags))
        return system->xOpen(system, name, file, flags, outFlags);
    TempFile* temp = tempOf(file);
    // The engine closes a handle whose methods are set, even after a failed open. Null here keeps
    // tempClose away from a half-built TempFile on the error returns below.
    temp->base.pMethods = nullptr;
    auto* cipher = new (std::nothrow) FileCipher;
    if (!cipher)
        return SQLITE_NOMEM;
    if (!cipher->ok()) {
        delete cipher;
        return SQLITE_CANTOPEN;
    }
    sqlite3_file* real = realOf(file);
    real->pMethods = nullptr;
    const int rc = system->xOpen(system, name, real, flags, outFlags);
    if (rc != SQLITE_OK) {
        // The system layer may fail and still leave a handle that wants closing. The engine cannot
        // see this inner handle, so it is closed here.
        if (real->pMethods)
            real->pMethods->xClose(real);
        delete cipher;
        return rc;
    }
    temp->cipher = cipher;
    // Counted only after a successful open: the first temporary file is number 1, and a failed
    // open uses up no number.
    temp->number = ++g_filesOpened;
    temp->base.pMethods = &kTempMethods;
    return SQLITE_OK;
}

// This and the following functions pass the system's own sqlite3_vfs, not ours, since its code may
// read its private data through that pointer.
int cipherDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    return systemVfs(vfs)->xDelete(systemVfs(vfs), name, syncDir);
}

int cipherAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return systemVfs(vfs)->xAccess(systemVfs(vfs), name, flags, out);
}

int cipherFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return systemVfs(vfs)->xFullPathname(systemVfs(vfs), name, size, out);
}

void* cipherDlOpen(sqlite3_vfs* vfs, const char* name) {
    return systemVfs(vfs)->xDlOpen(systemVfs(vfs), name);
}

void cipherDlError(sqlite3_vfs* vfs, int size, char* out) {
    systemVfs(vfs)->xDlError(systemVfs(vfs), size, out);
}

void (*cipherDlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))() {
    return systemVfs(vfs)->xDlSym(systemVfs(vfs), handle, symbol);
}

void cipherDlClose(sqlite3_vfs* vfs, void* handle) {
    systemVfs(vfs)->xDlClose(systemVfs(vfs), handle);
}

int cipherRandomness(sqlite3_vfs* vfs, int size, char* out) {
    return systemVfs(vfs)->xRandomness(systemVfs(vfs), size, out);
}

int cipherSleep(sqlite3_vfs* vfs, int microseconds) {
    return systemVfs(vfs)->xSleep(systemVfs(vfs), microseconds);
}

int cipherCurrentTime(sqlite3_vfs* vfs, double* out) {
    return systemVfs(vfs)->xCurrentTime(systemVfs(vfs), out);
}

int cipherGetLastError(sqlite3_vfs* vfs, int size, char* out) {
    return systemVfs(vfs)->xGetLastError(systemVfs(vfs), size, out);
}

int cipherCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
    return systemVfs(vfs)->xCurrentTimeInt64(systemVfs(vfs), out);
}

int cipherSetSystemCall(sqlite3_vfs* vfs, const char* name, sqlite3_syscall_ptr call) {
    return systemVfs(vfs)->xSetSystemCall(systemVfs(vfs), name, call);
}

sqlite3_syscall_ptr cipherGetSystemCall(sqlite3_vfs* vfs, const char* name) {
    return systemVfs(vfs)->xGetSystemCall(systemVfs(vfs), name);
}

const char* cipherNextSystemCall(sqlite3_vfs* vfs, const char* name) {
    return systemVfs(vfs)->xNextSystemCall(systemVfs(vfs), name);
}

// The engine keeps a pointer to this structure after registration, so it has to live as long as
// the program.
sqlite3_vfs g_vfs;

// Registered once, not as the default: only connections opened with its name use it.
bool registerVfs() {
    sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
    if (!system)
        return false;
    // Version 3 is the highest whose members are filled in below. A lower system version is kept,
    // so the engine does not look for members that the system lacks.
    g_vfs.iVersion = std::min(system->iVersion, 3);
    // The engine allocates this many bytes for each file, whichever way cipherOpen goes: room for
    // our part, the padding and the system's handle.
    g_vfs.szOsFile =
        int(std::max<std::size_t>(kRealOffset + std::size_t(system->szOsFile), sizeof(TempFile)));
    g_vfs.mxPathname = system->mxPathname;
    g_vfs.zName = "orvane-tempcipher";
    g_vfs.pAppData = system;
    g_vfs.xOpen = cipherOpen;
    g_vfs.xDelete = cipherDelete;
    g_vfs.xAccess = cipherAccess;
    g_vfs.xFullPathname = cipherFullPathname;
    // Optional members stay null where the system has none; a forwarding function in their place
    // would call through a null pointer.
    g_vfs.xDlOpen = system->xDlOpen ? cipherDlOpen : nullptr;
    g_vfs.xDlError = system->xDlError ? cipherDlError : nullptr;
    g_vfs.xDlSym = system->xDlSym ? cipherDlSym : nullptr;
    g_vfs.xDlClose = system->xDlClose ? cipherDlClose : nullptr;
    g_vfs.xRandomness = cipherRandomness;
    g_vfs.xSleep = cipherSleep;
    g_vfs.xCurrentTime = cipherCurrentTime;
    g_vfs.xGetLastError = system->xGetLastError ? cipherGetLastError : nullptr;
    if (g_vfs.iVersion >= 2)
        g_vfs.xCurrentTimeInt64 = system->xCurrentTimeInt64 ? cipherCurrentTimeInt64 : nullptr;
    if (g_vfs.iVersion >= 3) {
        g_vfs.xSetSystemCall = system->xSetSystemCall ? cipherSetSystemCall : nullptr;
        g_vfs.xGetSystemCall = system->xGetSystemCall ? cipherGetSystemCall : nullptr;
        g_vfs.xNextSystemCall = system->xNextSystemCall ? cipherNextSystemCall : nullptr;
    }
    return sqlite3_vfs_register(&g_vfs, 0) == SQLITE_OK;
}

} // namespace

const char* TempFileCipher::vfsName() {
    // The static makes the registration run once, even when several threads ask together. A
    // failure is remembered too, so later calls throw as well.
    static const bool registered = registerVfs();
    if (!registered)
        throw DbError(SQLITE_ERROR, QStringLiteral("The database engine's file layer could not be set up."));
    return g_vfs.zName;
}

void TempFileCipher::observeWritesForTests(std::function<void(const Written&)> observer) {
    const std::lock_guard lock(g_observerMutex);
    // Flag and observer change under the same lock that tempWrite takes before calling, so once
    // this returns the former observer is not called again.
    g_observed = bool(observer);
    g_observer = std::move(observer);
}

} // namespace orvane
