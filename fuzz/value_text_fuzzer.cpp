// The value texts (platform/base/ValueText.h) on text from outside: numbers, amounts, dates and message
// texts. The input is read as a text, and its first bytes also as a double and as a day; each reading
// is held to what the header promises.
#include "FuzzCheck.h"

#include "platform/base/ValueText.h"
#include "platform/db/Database.h"
#include "store/RowWriter.h"

#include <QRegularExpression>
#include <bit>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace orvane;
using namespace orvane::fuzz;

namespace {

std::string numberShown(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", d);
    return text;
}

std::string optionalShown(const std::optional<double>& d) {
    return d ? numberShown(*d) : std::string("nothing");
}

// Both nothing, or the same double to the bit (0 of either sign is read as +0).
bool same(const std::optional<double>& a, const std::optional<double>& b) {
    if (!a || !b)
        return !a && !b;
    return std::bit_cast<uint64_t>(*a) == std::bit_cast<uint64_t>(*b);
}

// The text's digits without the blanks between them: what textToNumber is said to skip anywhere.
QString withoutBlanks(const QString& text) {
    QString out;
    for (QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n')
            out += c;
    return out;
}

// The 15-significant-digit decimal rounded half away from zero to two places, done on its digits.
QString amountOfDecimal(const QString& decimal) {
    QString digits = decimal;
    const bool negative = digits.startsWith(u'-');
    if (negative)
        digits.remove(0, 1);
    qsizetype point = digits.indexOf(u'.');
    if (point < 0) {
        point = digits.size();
        digits += u'.';
    }
    digits += QStringLiteral("000");
    const bool up = digits.at(point + 3) >= u'5';
    QString kept = digits.left(point) + digits.mid(point + 1, 2); // hundredths, no point
    if (up) {
        qsizetype i = kept.size() - 1;
        while (i >= 0 && kept.at(i) == u'9')
            kept[i--] = u'0';
        if (i < 0)
            kept.prepend(u'1');
        else
            kept[i] = QChar(kept.at(i).unicode() + 1);
    }
    while (kept.size() > 3 && kept.startsWith(u'0'))
        kept.remove(0, 1);
    while (kept.size() < 3)
        kept.prepend(u'0');
    QString out = kept.left(kept.size() - 2) + u'.' + kept.right(2);
    if (negative && out != u"0.00")
        out.prepend(u'-');
    return out;
}

void checkNumber(double value) {
    const QString text = numberToText(value);
    const std::string where = "numberToText(" + numberShown(value) + ") = " + str(text);
    static const QRegularExpression plain(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]*[1-9])?$"));
    check(plain.match(text).hasMatch(), where + ": not a plain decimal");
    qsizetype significant = 0;
    bool started = false;
    for (QChar c : text) {
        started = started || (c >= u'1' && c <= u'9');
        if (started && c.isDigit())
            ++significant;
    }
    // Trailing zeros of a whole number are not significant.
    if (!text.contains(u'.')) {
        qsizetype zeros = 0;
        for (qsizetype i = text.size() - 1; i >= 0 && text.at(i) == u'0'; --i)
            ++zeros;
        significant -= std::min(significant, zeros);
    }
    check(significant <= 15, where + ": more than 15 significant digits");

    // keptNumber is textToNumber(numberToText(value)), nothing when not finite or beyond range.
    const std::optional<double> kept = keptNumber(value);
    const std::optional<double> reread = std::isfinite(value) ? textToFiniteNumber(text) : std::nullopt;
    // The very largest doubles round past the range in 15 digits: their text reads as nothing, and they
    // keep the largest double of their sign instead of being refused.
    const bool pastRangeIn15Digits = std::isfinite(value) && !reread && kept && std::fabs(*kept) == DBL_MAX;
    check(same(kept, reread) || pastRangeIn15Digits,
          where + ": keptNumber " + optionalShown(kept) + ", read back " + optionalShown(reread));
    check(same(keptNumber(value), textToFiniteNumber(text.toUtf8().toStdString())) || !std::isfinite(value) ||
              pastRangeIn15Digits,
          where + ": the UTF-8 reading of the text differs");
    // 15 significant digits come back from the double they read as, so the text is kept: for normal
    // numbers (denormals hold fewer digits).
    if (kept && std::fabs(*kept) >= DBL_MIN)
        check(numberToText(*kept) == text,
              where + ": its kept number " + numberShown(*kept) + " writes " + str(numberToText(*kept)));

    const QString amount = amountText(value);
    const std::string amountWhere = "amountText(" + numberShown(value) + ") = " + str(amount);
    static const QRegularExpression amountForm(QStringLiteral("^-?(0|[1-9][0-9]*)\\.[0-9][0-9]$"));
    check(amountForm.match(amount).hasMatch(), amountWhere + ": not in the 0.00 form");
    check(amount != u"-0.00", amountWhere + ": a negative zero amount");
    check(amount == amountOfDecimal(text),
          amountWhere + ": the decimal " + str(text) + " rounds to " + str(amountOfDecimal(text)));
    check(amountText(QVariant(value)) == amount, amountWhere + ": differs for the value as a QVariant");
    check(valueAsText(QVariant(value)) == text, where + ": valueAsText differs");
}

void checkDay(const QDate& day, const std::string& from) {
    if (!day.isValid() || day.year() < 1 || day.year() > 9999)
        return;
    const std::string where = from + " day " + str(day.toString(Qt::ISODate));
    const QString grid = gridDateText(day);
    check(grid == day.toString(QStringLiteral("dd-MM-yyyy")), where + ": gridDateText " + str(grid));
    check(parseDayText(grid) == day, where + ": its grid text " + str(grid) + " reads otherwise");
    const QString iso = day.toString(Qt::ISODate);
    check(isIsoDay(iso.toStdString()), where + ": its ISO text is no yyyy-MM-dd day");
    check(parseDayText(iso) == day, where + ": its ISO text reads otherwise");
    if (day.year() >= 1930 && day.year() <= 2029) {
        const QString shortText = shortMonthDateText(day);
        check(parseDayText(shortText) == day, where + ": its text " + str(shortText) + " reads otherwise");
    }
}

// oneLineText's promise, character by character (a character of two UTF-16 units is one character).
QString oneLine(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const char32_t u = QChar::surrogateToUcs4(c, text.at(i + 1));
            if (QChar::isPrint(u))
                out += text.mid(i, 2);
            else
                out += u' ';
            ++i;
        } else {
            out += c.isPrint() ? c : QChar(u' ');
        }
    }
    return out.simplified();
}

void checkText(const QByteArray& utf8) {
    const QString text = QString::fromUtf8(utf8);
    const std::string where =
        "text \"" + shown(std::string_view(utf8.constData(), size_t(utf8.size()))) + "\"";

    // Numbers: the two readings agree, blanks are skipped anywhere, a comma ends the number.
    const std::optional<double> number = textToFiniteNumber(text);
    const std::optional<double> fromUtf8 =
        textToFiniteNumber(std::string_view(utf8.constData(), size_t(utf8.size())));
    check(same(number, fromUtf8),
          where + ": read as UTF-16 " + optionalShown(number) + ", as UTF-8 " + optionalShown(fromUtf8));
    check(textToNumber(text) == number.value_or(0.0),
          where + ": textToNumber is not the finite reading or 0");
    const std::optional<double> compact = textToFiniteNumber(withoutBlanks(text));
    check(same(number, compact), where + ": without its blanks it reads " + optionalShown(compact) +
                                     ", not " + optionalShown(number));
    // A text that is nothing but a number (blanks aside) reads as the C library reads it: nothing when
    // beyond a double's range, 0 when too small.
    const QString bare = withoutBlanks(text);
    static const QRegularExpression numberOnly(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (numberOnly.match(bare).hasMatch()) {
        const QByteArray latin1 = bare.toLatin1();
        errno = 0;
        const double c = std::strtod(latin1.constData(), nullptr);
        const std::optional<double> expected =
            errno == ERANGE && std::isinf(c) ? std::nullopt : std::optional<double>(c == 0 ? 0.0 : c);
        check(same(number, expected),
              where + ": reads " + optionalShown(number) + ", not " + optionalShown(expected));
    }
    const std::optional<double> stopped = textToFiniteNumber(QString(text + u','));
    check(same(number, stopped), where + ": a comma after it changes the number");
    check(valueAsNumber(QVariant(text)) == number.value_or(0.0), where + ": valueAsNumber differs");
    check(amountText(QVariant(text)) == amountText(number.value_or(0.0)), where + ": amountText differs");
    if (number)
        checkNumber(*number);

    // Dates: the day is the date-time's day, and a day read writes texts that read as it again.
    const std::optional<QDateTime> when = parseDateText(text);
    const std::optional<QDate> day = parseDayText(text);
    check(when.has_value() == day.has_value(), where + ": parseDateText and parseDayText disagree");
    if (day) {
        check(day->isValid(), where + ": an invalid day");
        check(when->isValid() && when->date() == *day, where + ": the date-time's day is not the day");
        checkDay(*day, where);
    }
    if (isIsoDay(std::string_view(utf8.constData(), size_t(utf8.size())))) {
        check(day && day->toString(Qt::ISODate) == text, where + ": a yyyy-MM-dd day that reads otherwise");
        const QVariant stored = convertForField({QStringLiteral("Date"), FieldType::Date}, text);
        check(stored.toString() == text, where + ": a date field stores " + shown(stored.toString()));
    }

    // Message texts: printable characters kept, the rest blanks, blanks single, cut with "..." past the
    // limit.
    const QString expected = oneLine(text);
    for (qsizetype limit : {qsizetype(0), qsizetype(5), qsizetype(40), qsizetype(1) << 20}) {
        const QString line = oneLineText(text, limit);
        const std::string lineWhere = where + " oneLineText(" + std::to_string(limit) + ") \"" + shown(line) +
                                      "\", not \"" + shown(expected) + "\"";
        if (expected.size() <= limit) {
            check(line == expected, lineWhere);
            continue;
        }
        // Cut at the limit, or one unit before it so as not to split a character of two units.
        const QString body = line.chopped(std::min<qsizetype>(3, line.size()));
        check(line.endsWith(QStringLiteral("...")) && expected.startsWith(body) &&
                  (body.size() == limit ||
                   (body.size() == limit - 1 && expected.at(limit - 1).isHighSurrogate())),
              lineWhere + " (cut)");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The same days whatever the machine's zone, as the tests run.
    qputenv("TZ", "UTC");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    checkText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    // The first bytes as a double and as a day, for the numbers and days no text spells.
    if (size >= sizeof(double)) {
        double value = 0;
        std::memcpy(&value, data, sizeof value);
        checkNumber(value);
    }
    if (size >= 4) {
        quint32 n = 0;
        std::memcpy(&n, data, sizeof n);
        // Julian days of 1 Jan 0001 .. 31 Dec 9999.
        checkDay(QDate::fromJulianDay(1721426 + qint64(n % 3652059)), "bytes as a");
    }
    return 0;
}
