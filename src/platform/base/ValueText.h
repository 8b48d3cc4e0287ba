#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>
#include <string_view>

namespace orvane {

// The number that the leading part of a text spells. Blanks, tabs and line feeds are skipped anywhere;
// then a sign, digits with at most one "." and an exponent are read up to the first character that
// cannot continue the number. "12,50" reads 12, "1 000" reads 1000, a text without a number reads 0.
double textToNumber(QStringView text);
// The same reading, but nothing for a number beyond a double's range (too small still reads 0).
std::optional<double> textToFiniteNumber(QStringView text);
std::optional<double> textToFiniteNumber(std::string_view utf8);
// A number as the file keeps it, rounded to the 15 significant digits of its text form (the same as
// textToNumber(numberToText(value))); nothing when it is not finite. A double whose 15-digit form is beyond
// a double's range (the very largest) keeps the largest double of its sign.
std::optional<double> keptNumber(double value);

// Shortest plain decimal with at most 15 significant digits, never an exponent: 150 -> "150", 2.5 -> "2.5".
QString numberToText(double value);

// "0.00": the 15-significant-digit decimal form rounded half away from zero to two places.
QString amountText(double value);
// An empty (null) value counts as 0; a text is read with textToNumber.
QString amountText(const QVariant& value);

// A value "as text": a number becomes its text, null or absent an empty text.
QString valueAsText(const QVariant& value);
// A value read as a number: numbers as they are, texts through textToNumber, null as 0.
double valueAsNumber(const QVariant& value);

// Dates shown in grids: "dd-MM-yyyy".
QString gridDateText(const QDate& date);
// Whether a UTF-8 text is "yyyy-MM-dd" of a real day: the form a date field keeps.
bool isIsoDay(std::string_view text);
// "dd-MMM-yy" with English month abbreviations whatever the system locale (05-Jul-20).
QString shortMonthDateText(const QDate& date);

// A text from outside made fit for a message: other than printable characters become blanks, runs of
// blanks one, and a text longer than maxChars ends in "...".
QString oneLineText(const QString& text, qsizetype maxChars);

// Reads a date text in the forms the system meets: ISO dates with or without a time (blank or "T"
// between), dd-MM-yyyy, dd/MM/yyyy, dd-MMM-yy, dd-MMM-yyyy (English month names). Day before month
// wherever the form is ambiguous. Two-digit years fall in 1930..2029. Nothing for a text that is no date.
std::optional<QDateTime> parseDateText(QStringView text);
// The calendar day of such a text (its time of day, which must still be readable, is dropped).
std::optional<QDate> parseDayText(QStringView text);

} // namespace orvane
