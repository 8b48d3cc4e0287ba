#include "JsonValues.h"

#include "DownloadErrors.h"
#include "platform/base/ValueText.h"

namespace orvane {

QVariant unchangedValue(const QJsonValue& value, qsizetype record, const QString& key) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return value.toDouble();
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Array:
    case QJsonValue::Object:
        throw ReplyError::memberNotAValue(record, key);
    default:
        return QVariant();
    }
}

std::optional<QString> textForm(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return numberToText(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QJsonValue::Undefined:
        return QString();
    default:
        return std::nullopt;
    }
}

double numberValue(const QJsonValue& value, qsizetype record, const QString& key) {
    switch (value.type()) {
    case QJsonValue::String:
        return textToNumber(value.toString());
    case QJsonValue::Double:
        // Through its 15-digit text form, as every other number is read.
        return textToNumber(numberToText(value.toDouble()));
    case QJsonValue::Null:
        throw ReplyError::nullNumber(record, key);
    case QJsonValue::Array:
    case QJsonValue::Object:
        throw ReplyError::memberNotAValue(record, key);
    default:
        // "True", "False" and the empty text all read as 0.
        return 0.0;
    }
}

QString textOrEmpty(const QJsonValue& value) {
    return textForm(value).value_or(QString());
}

bool isEmptyText(const QJsonValue& value) {
    return value.isUndefined() || (value.isString() && value.toString().isEmpty());
}

} // namespace orvane
