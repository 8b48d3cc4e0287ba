/*
 * Builds the legacy push request as JSON text by hand. The fixed parts are literals, and each text
 * placed between them goes through jsonStringContent, without which a quotation mark in a title
 * would end its string early. The current interface's body relies on the same escaping.
 */
#include "PushMessage.h"

namespace orvane {

namespace {

bool isControl(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

QString hexEscape(char16_t c) {
    return QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
}

} // namespace

QString jsonStringContent(QStringView text) {
    QString out;
    out.reserve(text.size() + 8);
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        switch (c) {
        case u'"':
            out += QStringLiteral("\\\"");
            break;
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\b':
            out += QStringLiteral("\\b");
            break;
        case u'\f':
            out += QStringLiteral("\\f");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        // Control characters with a short form were taken above. The halves of a surrogate pair
        // pass through one at a time but stay adjacent, so toUtf8() can still join them.
        default:
            if (isControl(c))
                out += hexEscape(c);
            else
                out += qc;
        }
    }
    return out;
}

// Joining with + leaves a "%1" typed in a title alone, which chained arg() calls could replace. In
// JSON, "\/" reads as a plain slash.
QByteArray pushMessageBody(const QString& storeIdText, const QString& title, const QString& message) {
    const QString body = QStringLiteral(R"({"to":"\/topics\/)") + jsonStringContent(storeIdText) +
                         QStringLiteral(R"(","collapse_key":"type_a","notification":{"body":")") +
                         jsonStringContent(message) + QStringLiteral(R"(","title":")") +
                         jsonStringContent(title) + QStringLiteral(R"("}})");
    return body.toUtf8();
}

} // namespace orvane
