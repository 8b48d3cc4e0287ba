#pragma once

#include <QByteArrayView>
#include <functional>

namespace orvane {

// The engine's file layer for our connections: the files it makes for its own temporary data (sort
// runs, statement journals, temporary tables) are encrypted under a key made for each file and held
// only in memory; the database file and its journal, whose pages SQLCipher encrypts, pass straight
// through to the system's layer. So the engine may spill a sort to disk without index keys (phone
// numbers, days) reaching the disk in clear.
class TempFileCipher {
public:
    // The name to open a connection with; registered with the engine on the first call. Throws
    // DbError when the engine has no file layer to wrap.
    static const char* vfsName();

    // One write to a temporary file, as the engine passed it and as it went to the disk.
    struct Written {
        quint64 file = 0; // counts the temporary files opened since the program started
        qint64 offset = 0;
        QByteArrayView plain;
        QByteArrayView stored;
    };
    // Told of every write to a temporary file, on the thread that writes (tests); {} ends it.
    static void observeWritesForTests(std::function<void(const Written&)> observer);
};

} // namespace orvane
