#pragma once

#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <optional>

namespace orvane {

// How a reply member becomes a field value.

// Handed over as it is: a string as its text, a number as a number, true/false as booleans; a null
// or a missing member gives an empty value. A list or an object throws ReplyError.
QVariant unchangedValue(const QJsonValue& value, qsizetype record, const QString& key);

// The member's text form: a string itself, a number in its shortest decimal form, "True"/"False",
// the empty text for a missing member; a null has none.
std::optional<QString> textForm(const QJsonValue& value);

// The number TextToNumber reads from the text form. Throws ReplyError for a null, a list or an object.
double numberValue(const QJsonValue& value, qsizetype record, const QString& key);

// The text form, the empty text for a null.
QString textOrEmpty(const QJsonValue& value);

// The empty text or a missing member; a null and a number are not empty.
bool isEmptyText(const QJsonValue& value);

} // namespace orvane
