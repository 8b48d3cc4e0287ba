/*
 * Reads JSON text more strictly than Qt does by itself. ParseJson() first looks at the opening
 * character, then has the bytes checked as UTF-8, and only then hands them to Qt's reader. Every
 * refusal gives the same empty result without a reason, so callers word their own message.
 */
#include "Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace orvane {

namespace {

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
        // C0 and C1 are left out because they could only begin overlong two-byte forms.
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
        // The whole sequence needs extra + 1 bytes, so this keeps p[i] below from reading past the
        // end.
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Only the finished value shows these cases: E0 80 80 is too small for three bytes, and ED
        // A0 80 gives the surrogate D800.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

} // namespace

std::optional<QJsonValue> ParseJson(const QByteArray& text) {
    qsizetype start = 0;
    while (start < text.size() && isLeadingBlank(text.at(start)))
        ++start;
    // Empty or blank text and bare values such as 5 end here, as does text that starts with a byte
    // order mark.
    if (start == text.size() || (text.at(start) != '{' && text.at(start) != '['))
        return std::nullopt;
    if (!isValidUtf8(text))
        return std::nullopt;
    QJsonParseError error;
    // Qt's reader bounds nesting itself (QJsonParseError::DeepNesting), so a wall of "[" fails cleanly.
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
