/*
 * Converts the scalar members of a reply into field values and refuses what a field cannot hold.
 * Callers choose the conversion: setUnchanged lets the field's type decide, numberValue demands a
 * number, and setTextOrEmpty makes text of what it gets. Refusals pass through refuse or a
 * ReplyError, so that the message names the record and the member; keptResult does the same for
 * computed amounts, which have no member of their own.
 */
#include "JsonValues.h"

#include "DownloadErrors.h"
#include "platform/base/ValueText.h"
#include "platform/db/Database.h"
#include "store/RowBatch.h"

#include <QDate>
#include <QStringDecoder>
#include <cmath>

namespace orvane {

namespace {

// A U+FEFF at the start is a character of the text: QString::fromUtf8 would drop it as a mark.
QString utf8(std::string_view text) {
    // Stateless, as each text is complete: a sequence cut off at its end is not held back for a
    // next call.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())));
}

// The value as the message shows it: short, so that a long text does not fill the box.
QString shownValue(const JsonScalar& value) {
    switch (value.kind) {
    case JsonScalar::Kind::String: {
        QString text = utf8(value.text);
        // A text of 40 characters is shown whole; one of 41 is cut to 40 and three dots.
        if (text.size() > 40)
            text = text.left(40) + QStringLiteral("...");
        return u'"' + text + u'"';
    }
    case JsonScalar::Kind::Number:
        // 17 digits tell any two doubles apart, so 0.1 shows as 0.10000000000000001.
        return QString::number(value.number, 'g', 17);
    case JsonScalar::Kind::Bool:
        return value.boolean ? QStringLiteral("true") : QStringLiteral("false");
    case JsonScalar::Kind::Null:
        return QStringLiteral("null");
    default:
        return QStringLiteral("nothing");
    }
}

[[noreturn]] void refuse(const DbError& error, qsizetype record, const char* key, const JsonScalar& value) {
    QString description = error.description();
    // The final period goes because the sentence continues with a colon.
    if (description.endsWith(u'.'))
        description.chop(1);
    // The arg calls bind to the literal alone, so a "%1" inside description is left as it is.
    // Value and key are filled in one call, so a "%3" in the reply's text is not replaced by the
    // key.
    throw DbError(error.number(),
                  description + QStringLiteral(": record %1 of the store service's reply has %2 in \"%3\". "
                                               "The local copy was kept.")
                                    .arg(record)
                                    .arg(shownValue(value), QString::fromLatin1(key)));
}

[[noreturn]] void refuseNumber(qsizetype record, const char* key, const JsonScalar& value) {
    refuse(
        DbError(3421, QStringLiteral("Data type conversion error: the number is beyond what the file keeps")),
        record, key, value);
}

} // namespace

QVariant unchangedValue(const JsonScalar& value, qsizetype record, const char* key) {
    switch (value.kind) {
    case JsonScalar::Kind::String:
        return utf8(value.text);
    case JsonScalar::Kind::Number:
        // Infinity and NaN are stopped here, before they can reach a field.
        if (!std::isfinite(value.number))
            refuseNumber(record, key, value);
        return value.number;
    case JsonScalar::Kind::Bool:
        return value.boolean;
    case JsonScalar::Kind::Container:
        throw ReplyError::memberNotAValue(record, QString::fromLatin1(key));
    case JsonScalar::Kind::Null:
    case JsonScalar::Kind::Missing:
        break;
    }
    // Null and missing members both end here, as an invalid QVariant.
    return QVariant();
}

void setUnchanged(RowBatch& row, int field, const JsonScalar& value, qsizetype record, const char* key) {
    if (value.kind == JsonScalar::Kind::String) {
        const FieldType type = row.field(field).type;
        // The common cases go in without a conversion through QString; they store the same cells.
        if (type == FieldType::Text || (type == FieldType::Date && isIsoDay(value.text))) {
            row.setText(field, value.text);
            return;
        }
    }
    // Kept outside the try block: its errors already name the record, and refuse would add the
    // record and value a second time.
    const QVariant v = unchangedValue(value, record, key);
    try {
        row.set(field, v);
    } catch (const DbError& error) {
        refuse(error, record, key, value);
    }
}

// Null and missing differ here: a null member throws, a missing one gives 0.
double numberValue(const JsonScalar& value, qsizetype record, const char* key) {
    std::optional<double> number;
    switch (value.kind) {
    case JsonScalar::Kind::String:
        number = textToFiniteNumber(value.text);
        break;
    case JsonScalar::Kind::Number:
        // Through its 15-digit text form, as every other number is read.
        number = keptNumber(value.number);
        break;
    case JsonScalar::Kind::Null:
        throw ReplyError::nullNumber(record, QString::fromLatin1(key));
    case JsonScalar::Kind::Container:
        throw ReplyError::memberNotAValue(record, QString::fromLatin1(key));
    case JsonScalar::Kind::Bool:
    case JsonScalar::Kind::Missing:
        // "True", "False" and the empty text all read as 0.
        return 0.0;
    }
    // Both conversions leave the optional empty when they have no number to give, and it must not
    // be dereferenced then.
    if (!number)
        refuseNumber(record, key, value);
    return *number;
}

// For amounts worked out from several members, which can go out of range though each member was
// accepted. The message therefore names the table's field and shows the computed value.
double keptResult(double value, qsizetype record, const QString& field) {
    const std::optional<double> kept = keptNumber(value);
    if (!kept)
        throw DbError(3421, QStringLiteral("Data type conversion error in field '%1': record %2 of the store "
                                           "service's reply gives an amount beyond what the file keeps (%3). "
                                           "The local copy was kept.")
                                .arg(field)
                                .arg(record)
                                .arg(QString::number(value, 'g', 17)));
    return *kept;
}

void setTextOrEmpty(RowBatch& row, int field, const JsonScalar& value, qsizetype record, const char* key) {
    switch (value.kind) {
    case JsonScalar::Kind::String:
        row.setText(field, value.text);
        return;
    case JsonScalar::Kind::Number:
        // Checked before the conversion, so that no text for infinity or NaN is stored as if it
        // were data.
        if (!std::isfinite(value.number))
            refuseNumber(record, key, value);
        row.set(field, numberToText(value.number));
        return;
    case JsonScalar::Kind::Bool:
        row.set(field, value.boolean ? QStringLiteral("True") : QStringLiteral("False"));
        return;
    // Null, missing and container members are all written as the empty text; none of them throws
    // here, unlike in numberValue.
    default:
        row.setText(field, std::string_view());
        return;
    }
}

// The kind is tested before the text, since text counts only for a string. The number 0 and false
// are therefore not empty.
bool isEmptyText(const JsonScalar& value) {
    return value.kind == JsonScalar::Kind::Missing ||
           (value.kind == JsonScalar::Kind::String && value.text.empty());
}

} // namespace orvane
