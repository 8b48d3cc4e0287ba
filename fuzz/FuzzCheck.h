#pragma once

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace orvane::fuzz {

// A broken property: says which and stops, so that libFuzzer keeps the input as a crash.
[[noreturn]] inline void fail(const std::string& what) {
    std::fprintf(stderr, "\n==FUZZ CHECK FAILED== %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

inline void check(bool holds, const std::string& what) {
    if (!holds)
        fail(what);
}

inline std::string str(const QString& text) {
    return text.toStdString();
}

// Bytes shown printable, so a report can be pasted into a test: \xNN for the rest.
inline std::string shown(std::string_view bytes, size_t limit = 200) {
    std::string out;
    for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
            out += char(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    if (bytes.size() > limit)
        out += "...";
    return out;
}

inline std::string shown(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return shown(std::string_view(utf8.constData(), size_t(utf8.size())));
}

// A fixed, reproducible stream of numbers drawn from the input's own bytes (FNV-1a, then splitmix64).
class InputRandom {
public:
    InputRandom(const uint8_t* data, size_t size) {
        uint64_t h = 1469598103934665603ULL;
        for (size_t i = 0; i < size; ++i)
            h = (h ^ data[i]) * 1099511628211ULL;
        m_state = h ^ size;
    }
    uint64_t next() {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 1..max, small values more often than large ones (a piece of 1 byte and one of 1000 alike).
    size_t upTo(size_t max) {
        if (max <= 1)
            return 1;
        const unsigned bits = unsigned(next() % 64);
        const uint64_t limit = bits >= 63 ? max : std::min<uint64_t>(max, uint64_t(1) << (bits % 20));
        return size_t(next() % limit) + 1;
    }

private:
    uint64_t m_state;
};

} // namespace orvane::fuzz
