/*
 * Converts between values and the texts people read and type, without regard to the locale.
 * Numbers going out pass through Decimal, a string of at most 15 digits, so that rounding works on
 * decimal digits and not on the binary value; plainText() then lays them out without an exponent.
 * Numbers coming in go through readNumber(), which takes the leading part that makes sense and
 * ignores the rest. Dates are stricter: parseDateParts() gives nothing unless both the day and any
 * time after it are valid.
 */
#include "ValueText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace orvane {

namespace {

// These are passed over even between digits, so "1 234" reads as 1234. A carriage return is not
// among them and ends the number.
bool isSkipped(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n';
}
// ASCII digits only, unlike QChar::isDigit(), because callers subtract u'0' or narrow the
// character to char.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The value as decimal digits and the position of the decimal point, rounded to 15 significant digits.
struct Decimal {
    bool negative = false;
    std::string digits; // without leading zeros; empty for zero
    int pointPos = 0;   // value = 0.digits * 10^pointPos
};

// For example 1234.5 is written as 1.23450000000000e+03, which gives the digits "12345" and
// pointPos 4; 0.05 gives "5" and -1.
Decimal toDecimal(double value) {
    Decimal d;
    // Infinities and NaN come out as zero, and minus zero loses its sign.
    if (!std::isfinite(value) || value == 0.0)
        return d;
    d.negative = value < 0;
    // Form: D.DDDDDDDDDDDDDDe[+-]XX, correctly rounded (as printf's "%.14e", without its locale and cost).
    std::array<char, 64> buffer{};
    // One digit before the point and 14 after it make 15, which hides binary noise: 0.1 + 0.2
    // gives the single digit 3.
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                       std::chars_format::scientific, 14);
    const char* e = std::find(buffer.data(), written.ptr, 'e');
    std::string digits(1, buffer[0]);
    digits.append(buffer.data() + 2, size_t(e - (buffer.data() + 2)));
    const char* exponentStart = e + 1;
    // from_chars reads a minus before an integer but not a plus.
    if (*exponentStart == '+')
        ++exponentStart;
    int exponent = 0;
    std::from_chars(exponentStart, written.ptr, exponent);
    // plainText() and amountText() compare digits.size() with the point's position, so trailing
    // zeros must not count.
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    d.digits = std::move(digits);
    // The exponent places the point after the first digit, pointPos before it, hence the one more.
    d.pointPos = exponent + 1;
    return d;
}

QString plainText(const Decimal& d, int minFraction) {
    std::string intPart;
    std::string fracPart;
    // Three places for the point: before the digits ("5" at -1 gives 0.05), at or beyond their end
    // ("12" at 4 gives 1200), or among them ("12345" at 4 gives 1234.5).
    if (d.pointPos <= 0) {
        intPart = "0";
        fracPart = std::string(size_t(-d.pointPos), '0') + d.digits;
    } else if (size_t(d.pointPos) >= d.digits.size()) {
        intPart = d.digits + std::string(size_t(d.pointPos) - d.digits.size(), '0');
    } else {
        intPart = d.digits.substr(0, size_t(d.pointPos));
        fracPart = d.digits.substr(size_t(d.pointPos));
    }
    if (intPart.empty())
        intPart = "0";
    while (int(fracPart.size()) < minFraction)
        fracPart += '0';
    std::string text = (d.negative ? "-" : "") + intPart;
    if (!fracPart.empty())
        text += "." + fracPart;
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

} // namespace

namespace {

// The number a text's leading part spells (see textToNumber); nothing when it is beyond a double's range.
template <typename Unit> std::optional<double> readNumber(qsizetype n, const Unit& unit) {
    // Collects a tidied spelling for from_chars, free of blanks and of whatever follows the
    // number: "- 1 234.50 kg" becomes "-1234.50".
    std::string number;
    qsizetype i = 0;
    auto at = [&](qsizetype k) { return QChar(unit(k)); };
    auto skip = [&] {
        while (i < n && isSkipped(at(i)))
            ++i;
    };
    skip();
    // A leading plus is passed over but not copied, since from_chars would refuse it.
    if (i < n && (at(i) == u'+' || at(i) == u'-')) {
        if (at(i) == u'-')
            number += '-';
        ++i;
    }
    bool seenPoint = false;
    bool seenDigit = false;
    for (; i < n; ++i) {
        const QChar c = at(i);
        if (isSkipped(c))
            continue;
        if (isDigit(c)) {
            number += char(c.unicode());
            seenDigit = true;
        } else if (c == u'.' && !seenPoint) {
            // A second point ends the number, so "1.2.3" reads as 1.2.
            number += '.';
            seenPoint = true;
        } else {
            break;
        }
    }
    // Empty text, a lone sign or a lone point reads as 0, not as a failure.
    if (!seenDigit)
        return 0.0;
    // An exponent counts only when digits follow the letter (and its sign).
    skip();
    long long exponentValue = 0;
    if (i < n && (at(i) == u'e' || at(i) == u'E')) {
        // The exponent is gathered apart from the number and joined only once a digit is seen: "2
        // e 3" reads as 2000, while "12em" stays 12.
        qsizetype j = i + 1;
        std::string exponent = "e";
        while (j < n && isSkipped(at(j)))
            ++j;
        if (j < n && (at(j) == u'+' || at(j) == u'-')) {
            exponent += char(at(j).unicode());
            ++j;
        }
        bool expDigit = false;
        for (; j < n; ++j) {
            if (isSkipped(at(j)))
                continue;
            if (!isDigit(at(j)))
                break;
            exponent += char(at(j).unicode());
            // Stops growing after seven digits, so an endless exponent cannot overflow; by then it
            // is far outside a double's range anyway.
            if (exponentValue < 1000000)
                exponentValue = exponentValue * 10 + (at(j).unicode() - u'0');
            expDigit = true;
        }
        if (expDigit) {
            number += exponent;
            if (exponent.size() > 1 && exponent[1] == '-')
                exponentValue = -exponentValue;
        }
    }
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too small reads as 0; too large has no double to stand for it.
        const size_t firstDigit = number.find_first_of("123456789");
        if (firstDigit == std::string::npos)
            return 0.0;
        const size_t point = number.find('.');
        const size_t mantissaEnd = number.find('e');
        // Without a point or an exponent the whole text is the integer part.
        const size_t integerEnd = std::min({point, mantissaEnd, number.size()});
        // from_chars reports both directions alike, so the size is estimated from the first
        // nonzero digit's place. "1e400" gives 1 + 400, above zero and too large; "0.001e-400"
        // gives -3 - 400, which reads as 0.
        const long long magnitude =
            firstDigit < integerEnd ? (long long)(integerEnd - firstDigit) : -(long long)(firstDigit - point);
        return magnitude + exponentValue > 0 ? std::nullopt : std::optional<double>(0.0);
    }
    // Turns a minus zero, as from "-0", into plain zero.
    return value == 0.0 ? 0.0 : value;
}

} // namespace

double textToNumber(QStringView text) {
    // Too large reads as 0 here, as it always has for the views' texts.
    return textToFiniteNumber(text).value_or(0.0);
}

std::optional<double> textToFiniteNumber(QStringView text) {
    return readNumber(text.size(), [&](qsizetype k) { return text[k].unicode(); });
}

std::optional<double> textToFiniteNumber(std::string_view utf8) {
    // Bytes of multi-byte characters are never digits, blanks, signs or points: they end a number as
    // their character does.
    return readNumber(qsizetype(utf8.size()),
                      [&](qsizetype k) { return char16_t(static_cast<unsigned char>(utf8[size_t(k)])); });
}

// Rounds to 15 significant digits by writing the number and reading it back, so 0.1 + 0.2 becomes
// the double nearest 0.3. Infinities and NaN give nothing.
std::optional<double> keptNumber(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    if (value == 0.0)
        return 0.0;
    std::array<char, 64> buffer{};
    const auto written =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific, 14);
    double kept = 0.0;
    const auto result = std::from_chars(buffer.data(), written.ptr, kept);
    // The largest doubles round up past the range in 15 digits: they keep the largest double of their sign,
    // as the same number written as a text does, rather than being refused.
    if (result.ec == std::errc::result_out_of_range)
        return std::abs(value) > 1.0 ? std::copysign(std::numeric_limits<double>::max(), value) : 0.0;
    return kept == 0.0 ? 0.0 : kept;
}

QString numberToText(double value) {
    return plainText(toDecimal(value), 0);
}

// Rounding uses the decimal digits: 1.005 is slightly below that in binary, yet its digits "1005"
// round to 1.01.
QString amountText(double value) {
    Decimal d = toDecimal(value);
    // Keep the digits up to the second decimal place and round half away from zero on the next one.
    const int keep = d.pointPos + 2;
    if (keep < 0 || d.digits.empty())
        return QStringLiteral("0.00");
    if (size_t(keep) < d.digits.size()) {
        const bool roundUp = d.digits[size_t(keep)] >= '5';
        std::string digits = d.digits.substr(0, size_t(keep));
        if (roundUp) {
            int pos = int(digits.size()) - 1;
            while (pos >= 0 && digits[size_t(pos)] == '9') {
                digits[size_t(pos)] = '0';
                --pos;
            }
            // The carry ran off the front, so the number gained a place: 9.995 keeps "999", which
            // turns to "1000" with pointPos 2, giving 10.00. With no digits kept, as for 0.005,
            // the same step makes 0.01.
            if (pos < 0) {
                digits.insert(digits.begin(), '1');
                ++d.pointPos;
            } else {
                ++digits[size_t(pos)];
            }
        }
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
        d.digits = digits;
    }
    // Everything was rounded away, as for -0.004; returning here also keeps a minus off the zero.
    if (d.digits.empty())
        return QStringLiteral("0.00");
    return plainText(d, 2);
}

QString amountText(const QVariant& value) {
    return amountText(valueAsNumber(value));
}

QString oneLineText(const QString& text, qsizetype maxChars) {
    // By code point: a character of two UTF-16 units (most emoji, many scripts' rarer letters) is
    // printable as a whole, while each half alone is not.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const char32_t point = QChar::surrogateToUcs4(c, text.at(i + 1));
            if (QChar::isPrint(point))
                out.append(c).append(text.at(i + 1));
            else
                out.append(u' ');
            ++i;
        } else {
            out.append(c.isPrint() ? c : QChar(u' '));
        }
    }
    // Line breaks and other unprintable characters are blanks by now, so this folds runs of them
    // into one and trims the ends: "a", two line breaks and "b" become "a b". It must come before
    // the length test, which should count only what is shown.
    out = out.simplified();
    if (out.size() <= maxChars)
        return out;
    QString cut = out.left(maxChars);
    // The cut may fall inside a two-unit character; its orphaned first half goes too. The dots
    // come on top of maxChars, so the result can be three longer.
    if (!cut.isEmpty() && cut.back().isHighSurrogate())
        cut.chop(1);
    return cut + QStringLiteral("...");
}

namespace {

// Bool is left out on purpose, since both callers treat it separately; other types fall back to
// their text.
bool holdsNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

QString valueAsText(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return QString();
    if (holdsNumber(value))
        return numberToText(value.toDouble());
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

double valueAsNumber(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return 0.0;
    if (holdsNumber(value))
        return value.toDouble();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? -1.0 : 0.0;
    // Text counts by its leading number: "12 pcs" gives 12 and "pcs" gives 0.
    return textToNumber(value.toString());
}

// Demands exactly the form 2024-03-05 with its leading zeros, then asks the calendar: "2023-02-29"
// has the form but fails.
bool isIsoDay(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    int parts[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8};
    const int lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < lengths[p]; ++i) {
            const char c = text[size_t(starts[p]) + size_t(i)];
            if (c < '0' || c > '9')
                return false;
            parts[p] = parts[p] * 10 + (c - '0');
        }
    }
    return QDate::isValid(parts[0], parts[1], parts[2]);
}

QString gridDateText(const QDate& date) {
    // The direct path below has room for exactly four year digits. An invalid date comes out of
    // toString() as an empty text.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return date.toString(QStringLiteral("dd-MM-yyyy"));
    // Written directly: a list of orders writes one per row, and the format string costs more than the row.
    const auto two = [](char16_t* out, int n) {
        out[0] = char16_t(u'0' + n / 10);
        out[1] = char16_t(u'0' + n % 10);
    };
    // The text starts uninitialized, so the lines below must fill all ten places.
    QString text(10, Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    two(out, date.day());
    out[2] = u'-';
    two(out + 3, date.month());
    out[5] = u'-';
    // The year goes out in two halves: 2024 as 20 and 24.
    two(out + 6, date.year() / 100);
    two(out + 8, date.year() % 100);
    return text;
}

namespace {

constexpr std::array<const char16_t*, 12> kMonths = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                     u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
constexpr std::array<const char16_t*, 12> kLongMonths = {u"January",   u"February", u"March",    u"April",
                                                         u"May",       u"June",     u"July",     u"August",
                                                         u"September", u"October",  u"November", u"December"};

// Takes the short or the full English name in either case. Anything else, such as "Sept", gives 0,
// which QDate later refuses as a month.
int monthFromName(QStringView name) {
    for (int m = 0; m < 12; ++m) {
        if (name.compare(QStringView(kMonths[size_t(m)]), Qt::CaseInsensitive) == 0 ||
            name.compare(QStringView(kLongMonths[size_t(m)]), Qt::CaseInsensitive) == 0)
            return m + 1;
    }
    return 0;
}

// Plain digits only, with no sign or blanks. The limit of four digits keeps the sum far from
// overflowing.
std::optional<int> wholeNumber(QStringView text) {
    if (text.isEmpty() || text.size() > 4)
        return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        if (!isDigit(c))
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// No time at all means midnight; a time that is there but unreadable gives nothing.
std::optional<QTime> parseTime(QStringView text) {
    text = text.trimmed();
    if (text.isEmpty())
        return QTime(0, 0);
    // A zone mark ("Z" or "+05:30") is ignored: the store's dates are its own local calendar days.
    if (text.endsWith(u'Z') || text.endsWith(u'z'))
        text.chop(1);
    // -1 means a 24-hour time, 0 AM and 1 PM.
    int pm = -1;
    if (text.endsWith(u"AM", Qt::CaseInsensitive) || text.endsWith(u"PM", Qt::CaseInsensitive)) {
        pm = text.endsWith(u"PM", Qt::CaseInsensitive) ? 1 : 0;
        text.chop(2);
        text = text.trimmed();
    }
    // Has to go before the split, or the zone's own colon would count as another part:
    // "10:30:00+05:30" is cut to "10:30:00".
    const qsizetype zone = std::max(text.lastIndexOf(u'+'), text.indexOf(u'-'));
    if (zone > 0)
        text = text.left(zone);
    const auto parts = text.split(u':');
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    const auto hour = wholeNumber(parts[0]);
    const auto minute = wholeNumber(parts[1]);
    if (!hour || !minute)
        return std::nullopt;
    int second = 0;
    int msec = 0;
    if (parts.size() == 3) {
        QStringView secText = parts[2];
        const qsizetype dot = secText.indexOf(u'.');
        if (dot >= 0) {
            // Further digits are cut off, not rounded: ".123456" gives 123 milliseconds.
            const QStringView fraction = secText.mid(dot + 1, 3);
            const auto ms = wholeNumber(fraction);
            if (!ms)
                return std::nullopt;
            // Scales by the digits given, so ".5" is 500 and ".25" is 250.
            msec = *ms * (fraction.size() == 1 ? 100 : fraction.size() == 2 ? 10 : 1);
            secText = secText.left(dot);
        }
        const auto s = wholeNumber(secText);
        if (!s)
            return std::nullopt;
        second = *s;
    }
    int h = *hour;
    if (pm >= 0) {
        if (h < 1 || h > 12)
            return std::nullopt;
        // Twelve stands for zero on this clock: 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes
        // 13.
        h = (h % 12) + (pm ? 12 : 0);
    }
    const QTime time(h, *minute, second, msec);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace

QString shortMonthDateText(const QDate& date) {
    if (!date.isValid())
        return QString();
    // For example 05-Mar-24, with English month names whatever the system's language.
    return QStringLiteral("%1-%2-%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(QString::fromUtf16(kMonths[size_t(date.month() - 1)]))
        .arg(date.year() % 100, 2, 10, QLatin1Char('0'));
}

namespace {

// The calendar day and time of day that a date text spells, without building a local date-time
// (which asks the system for its time zone on every call).
std::optional<std::pair<QDate, QTime>> parseDateParts(QStringView text) {
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // The date part ends at the first blank, or at a "T" after an ISO date.
    qsizetype split = text.indexOf(u' ');
    // The length test guards text[10]. An ISO date fills places 0 to 9, so a "T" can only stand at
    // 10.
    if (split < 0 && text.size() > 10 && (text[10] == u'T' || text[10] == u't'))
        split = 10;
    const QStringView datePart = split < 0 ? text : text.left(split);
    const QStringView timePart = split < 0 ? QStringView() : text.mid(split + 1);

    QChar separator;
    // The first separator found must serve throughout: "05-03/2024" splits into two parts and is
    // refused.
    for (QChar c : datePart) {
        if (c == u'-' || c == u'/' || c == u'.') {
            separator = c;
            break;
        }
    }
    if (separator.isNull())
        return std::nullopt;
    const auto parts = datePart.split(separator);
    if (parts.size() != 3)
        return std::nullopt;

    int year = 0;
    int month = 0;
    int day = 0;
    // Four characters in front mean year first. Otherwise the day comes first, so "03-04-2024" is
    // 3 April.
    if (parts[0].size() == 4) {
        const auto y = wholeNumber(parts[0]);
        const auto m = wholeNumber(parts[1]);
        const auto d = wholeNumber(parts[2]);
        if (!y || !m || !d)
            return std::nullopt;
        year = *y;
        month = *m;
        day = *d;
    } else {
        const auto d = wholeNumber(parts[0]);
        const auto y = wholeNumber(parts[2]);
        if (!d || !y || parts[0].size() > 2)
            return std::nullopt;
        day = *d;
        if (const auto m = wholeNumber(parts[1]))
            month = *m;
        else
            month = monthFromName(parts[1]);
        // Two-digit years turn at 30: 29 is 2029 and 30 is 1930.
        if (parts[2].size() == 2)
            year = *y < 30 ? 2000 + *y : 1900 + *y;
        else if (parts[2].size() == 4)
            year = *y;
        else
            return std::nullopt;
    }
    // The calendar check catches what the digits alone do not, such as 31 February or the month 0
    // of an unknown name.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    // A bad time spoils the whole text, even for parseDayText(), which then drops the time:
    // "05-03-2024 25:00" gives no day.
    const auto time = parseTime(timePart);
    if (!time)
        return std::nullopt;
    return std::pair{date, *time};
}

} // namespace

std::optional<QDateTime> parseDateText(QStringView text) {
    const auto parts = parseDateParts(text);
    if (!parts)
        return std::nullopt;
    // Built in the system's local time zone, as QDateTime does when none is given.
    return QDateTime(parts->first, parts->second);
}

std::optional<QDate> parseDayText(QStringView text) {
    const auto parts = parseDateParts(text);
    if (!parts)
        return std::nullopt;
    return parts->first;
}

} // namespace orvane
