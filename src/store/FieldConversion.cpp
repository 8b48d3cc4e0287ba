#include "FieldConversion.h"

#include "platform/base/ValueText.h"
#include "platform/db/Database.h"

#include <QDateTime>
#include <charconv>
#include <cmath>
#include <optional>

namespace orvane {

namespace {

[[noreturn]] void conversionError(const FieldDef& field) {
    throw DbError(3421, QStringLiteral("Data type conversion error in field '") + field.name +
                            QStringLiteral("'."));
}

bool isNumeric(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return true;
    default:
        return false;
    }
}

// A text that reads wholly as a number (blanks around it allowed), in the "." decimal form.
std::optional<double> strictNumber(const QString& text) {
    QByteArray trimmed = text.trimmed().toLatin1();
    if (trimmed.startsWith('+'))
        trimmed.remove(0, 1);
    if (trimmed.isEmpty() || trimmed == "-")
        return std::nullopt;
    double value = 0;
    const char* end = trimmed.constData() + trimmed.size();
    const auto result = std::from_chars(trimmed.constData(), end, value);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Dates kept as the engine's day numbers (days since 30 Dec 1899) convert as that engine converts them.
// Its dates run from 1 Jan 100 to 31 Dec 9999; a number outside them is no date (an invalid result,
// reported as a conversion error) rather than a day count beyond what a 64-bit number holds.
QDateTime fromDayNumber(double serial) {
    constexpr double kFirstDay = -657434;     // 1 Jan 100
    constexpr double kDayAfterLast = 2958466; // 1 Jan 10000
    if (!(serial >= kFirstDay && serial < kDayAfterLast))
        return QDateTime();
    const QDate epoch(1899, 12, 30);
    const double days = std::floor(serial);
    const qint64 msecs = qint64(std::llround((serial - days) * 86400000.0));
    return QDateTime(epoch.addDays(qint64(days)), QTime(0, 0)).addMSecs(msecs);
}

} // namespace

QVariant convertForField(const FieldDef& field, const QVariant& value) {
    if (value.isNull() && value.typeId() != QMetaType::QString)
        return QVariant();
    switch (field.type) {
    case FieldType::Any:
        return value;
    case FieldType::Text:
        if (value.typeId() == QMetaType::QDate)
            return gridDateText(value.toDate());
        return valueAsText(value);
    case FieldType::Number:
    case FieldType::WholeNumber: {
        double number = 0;
        if (value.typeId() == QMetaType::Bool) {
            number = value.toBool() ? -1 : 0;
        } else if (isNumeric(value)) {
            number = value.toDouble();
        } else if (value.typeId() == QMetaType::QString) {
            const auto parsed = strictNumber(value.toString());
            if (!parsed)
                conversionError(field);
            number = *parsed;
        } else {
            conversionError(field);
        }
        if (field.type == FieldType::Number)
            return number;
        // Whole numbers round half to even, as the engine's conversion does, and must fit 32 bits.
        const double rounded = std::nearbyint(number);
        if (!std::isfinite(rounded) || rounded < -2147483648.0 || rounded > 2147483647.0)
            throw DbError(6, QStringLiteral("Overflow in field '") + field.name + QStringLiteral("'."));
        return qlonglong(rounded);
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        // A day goes in without a local date-time, whose time zone lookup would cost more than the row.
        if (field.type == FieldType::Date && value.typeId() == QMetaType::QDate) {
            if (!value.toDate().isValid())
                conversionError(field);
            return value.toDate().toString(Qt::ISODate);
        }
        if (field.type == FieldType::Date && value.typeId() == QMetaType::QString) {
            const auto day = parseDayText(value.toString());
            if (!day)
                conversionError(field);
            return day->toString(Qt::ISODate);
        }
        QDateTime when;
        if (value.typeId() == QMetaType::QDate) {
            when = value.toDate().startOfDay();
        } else if (value.typeId() == QMetaType::QDateTime) {
            when = value.toDateTime();
        } else if (isNumeric(value)) {
            when = fromDayNumber(value.toDouble());
        } else if (value.typeId() == QMetaType::QString) {
            const auto parsed = parseDateText(value.toString());
            if (!parsed)
                conversionError(field);
            when = *parsed;
        } else {
            conversionError(field);
        }
        if (!when.isValid())
            conversionError(field);
        if (field.type == FieldType::Date)
            return when.date().toString(Qt::ISODate);
        return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    }
    return value;
}

} // namespace orvane
