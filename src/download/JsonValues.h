#pragma once

#include "platform/net/JsonStream.h"

#include <QString>
#include <QVariant>

namespace orvane {

class RowBatch;

// How a reply member becomes a field value. record counts from 1 and key names the member, for
// messages. A number that is not finite or beyond the 15-digit text form's range is refused with a
// conversion error (3421) naming the record, the member and the value, never stored as something else.

// Handed over as it is: a string as its text, a number as a number, true/false as booleans; a null
// or a missing member gives an empty value. A list or an object throws ReplyError.
QVariant unchangedValue(const JsonScalar& value, qsizetype record, const char* key);
// Writes unchangedValue into a field with the field's conversion; a value the field cannot take
// throws DbError 3421 naming the record and the value.
void setUnchanged(RowBatch& row, int field, const JsonScalar& value, qsizetype record, const char* key);

// The number TextToNumber reads from the text form, kept to 15 digits. Throws ReplyError for a null,
// a list or an object.
double numberValue(const JsonScalar& value, qsizetype record, const char* key);
// A product or sum kept as the file keeps numbers; refused like an overflowing member.
double keptResult(double value, qsizetype record, const QString& field);

// Writes the member's text form into a text field: a string itself, a number in its shortest decimal
// form, "True"/"False", the empty text for a missing or null member.
void setTextOrEmpty(RowBatch& row, int field, const JsonScalar& value, qsizetype record, const char* key);

// The empty text or a missing member; a null and a number are not empty.
bool isEmptyText(const JsonScalar& value);

} // namespace orvane
