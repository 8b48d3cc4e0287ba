#include "Json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringDecoder>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace orvane {

namespace {

// The deepest nesting read; deeper texts are refused, as they always were, so that no verdict changes.
constexpr std::size_t kMaxDepth = 1000;

using Token = JsonTokenSink::Token;

bool isLeadingBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The JSON text must be UTF-8: malformed sequences, overlong forms and encoded surrogates are refused
// before any string is read, so every string's bytes are valid UTF-8 between its escapes.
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

// The RFC 8259 grammar, walked without recursion; each token goes to take(token, text) as it is found.
// A number such as "2." or ".5", an unknown escape or a raw control character in a string is refused.
template <typename Take> bool walk(const QByteArray& text, std::size_t maxDepth, Take&& take) {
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
        const char* const start = p;
        switch (expect) {
        case Expect::ValueOrClose:
            if (c == ']') {
                ++p;
                open.pop_back();
                take(Token::Close, std::string_view());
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
                take(c == '[' ? Token::OpenArray : Token::OpenObject, std::string_view());
                expect = c == '[' ? Expect::ValueOrClose : Expect::KeyOrClose;
                break;
            }
            if (c == '"') {
                if (!skipString(p, end))
                    return false;
                take(Token::String, std::string_view(start + 1, size_t(p - start - 2)));
            } else if (c == '-' || (c >= '0' && c <= '9')) {
                if (!skipNumber(p, end))
                    return false;
                take(Token::Number, std::string_view(start, size_t(p - start)));
            } else if (skipWord(p, end, "true")) {
                take(Token::True, std::string_view());
            } else if (skipWord(p, end, "false")) {
                take(Token::False, std::string_view());
            } else if (skipWord(p, end, "null")) {
                take(Token::Null, std::string_view());
            } else {
                return false;
            }
            expect = Expect::After;
            break;
        case Expect::KeyOrClose:
            if (c == '}') {
                ++p;
                open.pop_back();
                take(Token::Close, std::string_view());
                expect = Expect::After;
                break;
            }
            [[fallthrough]];
        case Expect::Key:
            if (c != '"' || !skipString(p, end))
                return false;
            take(Token::Key, std::string_view(start + 1, size_t(p - start - 2)));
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
                take(Token::Close, std::string_view());
            } else {
                return false;
            }
            ++p;
            break;
        }
    }
}

// The text without its byte-order mark when ParseJson could read it: one object or array after blanks,
// in UTF-8. Its grammar is not yet checked.
std::optional<QByteArray> readableText(const QByteArray& whole) {
    // One leading UTF-8 byte-order mark is no part of the text (RFC 8259 lets a reader ignore it).
    const QByteArray text = whole.startsWith("\xEF\xBB\xBF")
                                ? QByteArray::fromRawData(whole.constData() + 3, whole.size() - 3)
                                : whole;
    qsizetype start = 0;
    while (start < text.size() && isLeadingBlank(text.at(start)))
        ++start;
    if (start == text.size() || (text.at(start) != '{' && text.at(start) != '['))
        return std::nullopt;
    if (!isValidUtf8(text))
        return std::nullopt;
    return text;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    return (c | 0x20) - 'a' + 10;
}

// The UTF-16 unit of the four hex digits at p.
char16_t hexUnit(const char* p) {
    return char16_t((hexValue(p[0]) << 12) | (hexValue(p[1]) << 8) | (hexValue(p[2]) << 4) | hexValue(p[3]));
}

char escapedChar(char c) {
    switch (c) {
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    default:
        return c; // '"', '\\' and '/' stand for themselves
    }
}

bool isHighSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}

// What a surrogate escape that is not part of a pair reads as: the replacement character.
constexpr char16_t kReplacement = 0xFFFD;

// UTF-8 as its characters, a U+FEFF at the start included (QString::fromUtf8 would drop it as a mark).
QString utf8Text(const char* data, size_t size) {
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(data, qsizetype(size)));
}

bool isLowSurrogate(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// A string: UTF-8 runs as their characters, each "\u" escape as its UTF-16 unit, a surrogate escape that is
// not part of a pair as U+FFFD (as JsonStringToUtf8 gives it, so every reader stores the same text).
QString stringValue(std::string_view text) {
    if (text.find('\\') == std::string_view::npos)
        return utf8Text(text.data(), text.size());
    QString out;
    out.reserve(qsizetype(text.size()));
    size_t i = 0;
    while (i < text.size()) {
        size_t slash = text.find('\\', i);
        if (slash == std::string_view::npos)
            slash = text.size();
        if (slash > i)
            out += utf8Text(text.data() + i, slash - i);
        if (slash == text.size())
            break;
        const char c = text[slash + 1];
        if (c == 'u') {
            const char16_t unit = hexUnit(text.data() + slash + 2);
            i = slash + 6;
            if (isHighSurrogate(unit) && i + 6 <= text.size() && text[i] == '\\' && text[i + 1] == 'u' &&
                isLowSurrogate(hexUnit(text.data() + i + 2))) {
                out += QChar(unit);
                out += QChar(hexUnit(text.data() + i + 2));
                i += 6;
            } else {
                out += QChar(isHighSurrogate(unit) || isLowSurrogate(unit) ? kReplacement : unit);
            }
        } else {
            out += QLatin1Char(escapedChar(c));
            i = slash + 2;
        }
    }
    return out;
}

// A number as a QJsonValue, kept as Qt's reader kept it, so that toInteger() and toVariant() give what they
// gave: an integer written out that fits 64 bits as that integer, any other whole double that fits as an
// integer too, the rest as JsonNumberValue reads it.
QJsonValue numberValue(std::string_view text) {
    if (text.find_first_of(".eE") == std::string_view::npos) {
        qint64 n = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), n);
        if (result.ec == std::errc() && result.ptr == text.data() + text.size())
            return QJsonValue(n);
    }
    const double value = JsonNumberValue(text);
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (value >= -kTwoTo63 && value < kTwoTo63 && std::trunc(value) == value)
        return QJsonValue(qint64(value));
    return QJsonValue(value);
}

// Builds the QJsonValue of a well-formed text from its tokens. The values of the open containers wait on
// one stack on the heap, which keeps its room from one container to the next.
class ValueBuilder {
public:
    void operator()(Token token, std::string_view text) {
        switch (token) {
        case Token::OpenArray:
        case Token::OpenObject:
            m_open.push_back({m_values.size(), token == Token::OpenObject, std::move(m_key)});
            return;
        case Token::Close: {
            Open done = std::move(m_open.back());
            m_open.pop_back();
            QJsonValue value =
                done.isObject ? QJsonValue(objectOf(done.first)) : QJsonValue(arrayOf(done.first));
            m_values.resize(done.first);
            m_key = std::move(done.key);
            add(std::move(value));
            return;
        }
        case Token::Key:
            m_key = keyOf(text, m_values.size() - m_open.back().first);
            return;
        case Token::String:
            add(QJsonValue(stringValue(text)));
            return;
        case Token::Number:
            add(numberValue(text));
            return;
        case Token::True:
        case Token::False:
            add(QJsonValue(token == Token::True));
            return;
        case Token::Null:
            add(QJsonValue(QJsonValue::Null));
            return;
        }
    }
    QJsonValue result() const { return m_result; }

private:
    struct Open {
        size_t first; // of its values on the stack
        bool isObject;
        QString key; // its own, in the object that holds it
    };
    struct Value {
        QString key; // in an object
        QJsonValue value;
    };

    void add(QJsonValue value) {
        if (m_open.empty())
            m_result = std::move(value);
        else
            m_values.push_back({std::move(m_key), std::move(value)});
    }

    QJsonArray arrayOf(size_t first) const {
        QJsonArray array;
        for (size_t i = first; i < m_values.size(); ++i)
            array.append(m_values[i].value);
        return array;
    }

    // Of members named twice, the last one counts (an insert replaces). A large object goes in in key
    // order, so that each insert lands at the end rather than moving the members after it.
    QJsonObject objectOf(size_t first) {
        constexpr size_t kSortFrom = 64;
        const auto begin = m_values.begin() + qsizetype(first);
        if (m_values.size() - first >= kSortFrom)
            std::stable_sort(begin, m_values.end(),
                             [](const Value& a, const Value& b) { return a.key < b.key; });
        QJsonObject object;
        for (auto it = begin; it != m_values.end(); ++it)
            object.insert(it->key, it->value);
        return object;
    }

    // Records of one reply name their members in the same order: each position keeps the key it held last.
    QString keyOf(std::string_view text, size_t position) {
        constexpr size_t kPositionsKept = 64;
        if (position >= kPositionsKept)
            return stringValue(text);
        if (m_keys.size() <= position)
            m_keys.resize(position + 1);
        auto& [raw, key] = m_keys[position];
        if (raw != text) {
            raw.assign(text);
            key = stringValue(text);
        }
        return key;
    }

    std::vector<Open> m_open;
    std::vector<Value> m_values;
    QString m_key; // of the member whose value comes next
    std::vector<std::pair<std::string, QString>> m_keys;
    QJsonValue m_result;
};

// Whether a well-formed JSON number other than zero is 1 or more in size, from the power of ten of its
// first significant digit and its exponent (which may be far beyond any integer type).
bool isOneOrMore(std::string_view text) {
    size_t i = text.front() == '-' ? 1 : 0;
    long long lead = 0; // the power of ten of the first significant digit, before the exponent
    if (text[i] != '0') {
        const size_t first = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        lead = static_cast<long long>(i - first) - 1;
    } else {
        ++i;
        lead = -1;
        if (i < text.size() && text[i] == '.')
            for (++i; i < text.size() && text[i] == '0'; ++i)
                --lead;
    }
    const size_t e = text.find_first_of("eE", i);
    if (e == std::string_view::npos)
        return lead >= 0;
    size_t k = e + 1;
    const bool negative = text[k] == '-';
    if (text[k] == '-' || text[k] == '+')
        ++k;
    // Saturated well beyond any text's length, so that the sum below cannot overflow.
    constexpr long long kFar = 1LL << 50;
    long long exponent = 0;
    for (; k < text.size(); ++k)
        exponent = std::min(kFar, exponent * 10 + (text[k] - '0'));
    return lead + (negative ? -exponent : exponent) >= 0;
}

} // namespace

double JsonNumberValue(std::string_view text) {
    // The integer 0 has no sign.
    if (text == "-0")
        return 0.0;
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc::result_out_of_range)
        return value;
    // Beyond a double either way: the nearest double is infinity or zero, of the number's sign.
    const double size = isOneOrMore(text) ? std::numeric_limits<double>::infinity() : 0.0;
    return text.front() == '-' ? -size : size;
}

bool JsonStringToUtf8(std::string_view text, std::string& out) {
    out.clear();
    bool whole = true;
    size_t i = 0;
    while (i < text.size()) {
        size_t slash = text.find('\\', i);
        if (slash == std::string_view::npos)
            slash = text.size();
        out.append(text.data() + i, slash - i);
        if (slash == text.size())
            break;
        const char c = text[slash + 1];
        if (c != 'u') {
            out += escapedChar(c);
            i = slash + 2;
            continue;
        }
        char32_t code = hexUnit(text.data() + slash + 2);
        i = slash + 6;
        if (isHighSurrogate(char16_t(code)) && i + 6 <= text.size() && text[i] == '\\' &&
            text[i + 1] == 'u' && isLowSurrogate(hexUnit(text.data() + i + 2))) {
            code = 0x10000 + ((code - 0xD800) << 10) + (hexUnit(text.data() + i + 2) - 0xDC00);
            i += 6;
        } else if (isHighSurrogate(char16_t(code)) || isLowSurrogate(char16_t(code))) {
            code = kReplacement;
            whole = false;
        }
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }
    return whole;
}

bool ReadJsonTokens(const QByteArray& whole, JsonTokenSink& sink) {
    const std::optional<QByteArray> text = readableText(whole);
    // The whole text is checked before the sink hears of any of it.
    if (!text || !walk(*text, kMaxDepth, [](Token, std::string_view) {}))
        return false;
    walk(*text, kMaxDepth, [&sink](Token token, std::string_view piece) { sink.take(token, piece); });
    return true;
}

bool IsJsonText(const QByteArray& whole) {
    const QByteArray text = whole.startsWith("\xEF\xBB\xBF")
                                ? QByteArray::fromRawData(whole.constData() + 3, whole.size() - 3)
                                : whole;
    return isValidUtf8(text) && walk(text, kMaxDepth, [](Token, std::string_view) {});
}

std::optional<QJsonValue> ParseJson(const QByteArray& whole) {
    const std::optional<QByteArray> text = readableText(whole);
    if (!text)
        return std::nullopt;
    ValueBuilder builder;
    if (!walk(*text, kMaxDepth, builder))
        return std::nullopt;
    return builder.result();
}

} // namespace orvane
