#include "Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cctype>
#include <cstring>
#include <string_view>
#include <vector>

namespace orvane {

namespace {

// Below the limit of Qt's own recursive reader, so that every text we pass to it is read.
constexpr std::size_t kMaxDepth = 1000;

bool isLeadingBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Qt's reader takes any bytes inside strings; the JSON text must be UTF-8, so malformed sequences,
// overlong forms and encoded surrogates are refused here.
bool isValidUtf8(const QByteArray& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.constData());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra = 0;
        char32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

bool skipString(const char*& p, const char* end) {
    ++p; // the opening quote
    while (p < end) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"') {
            ++p;
            return true;
        }
        if (c < 0x20)
            return false; // control characters must be escaped
        if (c == '\\') {
            if (++p == end)
                return false;
            if (*p == 'u') {
                for (int i = 0; i < 4; ++i)
                    if (++p == end || !std::isxdigit(static_cast<unsigned char>(*p)))
                        return false;
            } else if (!std::strchr("\"\\/bfnrt", *p) || *p == 0) {
                return false;
            }
        }
        ++p;
    }
    return false;
}

bool skipDigits(const char*& p, const char* end) {
    const char* start = p;
    while (p < end && *p >= '0' && *p <= '9')
        ++p;
    return p > start;
}

bool skipNumber(const char*& p, const char* end) {
    if (*p == '-')
        ++p;
    if (p < end && *p == '0')
        ++p;
    else if (!skipDigits(p, end))
        return false;
    if (p < end && *p == '.' && !skipDigits(++p, end))
        return false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-'))
            ++p;
        if (!skipDigits(p, end))
            return false;
    }
    return true;
}

bool skipWord(const char*& p, const char* end, std::string_view word) {
    if (end - p < qsizetype(word.size()) || std::string_view(p, word.size()) != word)
        return false;
    p += word.size();
    return true;
}

void skipBlanks(const char*& p, const char* end) {
    while (p < end && isLeadingBlank(*p))
        ++p;
}

// The RFC 8259 grammar, checked without recursion. Qt's reader is lenient about numbers such as
// "2." or ".5", unknown escapes and raw control characters in strings, so it reads only what passes.
bool isWellFormed(const QByteArray& text, std::size_t maxDepth) {
    const char* p = text.constData();
    const char* const end = p + text.size();
    std::vector<char> open;
    enum class Expect { Value, ValueOrClose, Key, KeyOrClose, After } expect = Expect::Value;
    for (;;) {
        skipBlanks(p, end);
        if (expect == Expect::After && open.empty())
            return p == end;
        if (p == end)
            return false;
        const char c = *p;
        switch (expect) {
        case Expect::ValueOrClose:
            if (c == ']') {
                ++p;
                open.pop_back();
                expect = Expect::After;
                break;
            }
            [[fallthrough]];
        case Expect::Value:
            if (c == '[' || c == '{') {
                if (open.size() >= maxDepth)
                    return false;
                open.push_back(c);
                ++p;
                expect = c == '[' ? Expect::ValueOrClose : Expect::KeyOrClose;
                break;
            }
            if (c == '"' ? !skipString(p, end)
                : (c == '-' || (c >= '0' && c <= '9'))
                    ? !skipNumber(p, end)
                    : !(skipWord(p, end, "true") || skipWord(p, end, "false") || skipWord(p, end, "null")))
                return false;
            expect = Expect::After;
            break;
        case Expect::KeyOrClose:
            if (c == '}') {
                ++p;
                open.pop_back();
                expect = Expect::After;
                break;
            }
            [[fallthrough]];
        case Expect::Key:
            if (c != '"' || !skipString(p, end))
                return false;
            skipBlanks(p, end);
            if (p == end || *p != ':')
                return false;
            ++p;
            expect = Expect::Value;
            break;
        case Expect::After:
            if (c == ',') {
                expect = open.back() == '[' ? Expect::Value : Expect::Key;
            } else if ((c == ']' && open.back() == '[') || (c == '}' && open.back() == '{')) {
                open.pop_back();
            } else {
                return false;
            }
            ++p;
            break;
        }
    }
}

} // namespace

std::optional<QJsonValue> ParseJson(const QByteArray& text) {
    qsizetype start = 0;
    while (start < text.size() && isLeadingBlank(text.at(start)))
        ++start;
    if (start == text.size() || (text.at(start) != '{' && text.at(start) != '['))
        return std::nullopt;
    if (!isValidUtf8(text) || !isWellFormed(text, kMaxDepth))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || doc.isNull())
        return std::nullopt;
    if (doc.isArray())
        return QJsonValue(doc.array());
    if (doc.isObject())
        return QJsonValue(doc.object());
    return std::nullopt;
}

} // namespace orvane
