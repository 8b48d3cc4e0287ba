#pragma once

#include <QByteArray>
#include <QString>

namespace orvane {

// A text as the contents of a JSON string (without the quotes): quotation mark, backslash and every
// control character escaped, everything else unchanged.
QString jsonStringContent(QStringView text);

// The push request body in UTF-8: {"to":"\/topics\/<store>","collapse_key":"type_a",
// "notification":{"body":"<message>","title":"<title>"}} without blanks between the tokens.
QByteArray pushMessageBody(const QString& storeIdText, const QString& title, const QString& message);

} // namespace orvane
