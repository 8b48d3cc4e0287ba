/*
 * Writes a grid into a spreadsheet file through libxlsxwriter. sheetCells first settles one kind
 * for each exported column by testing its texts, so that writeCell can convert a text by its
 * column's kind without testing it again. Captions, rows and totals are then written strictly from
 * top to bottom, as the writer's constant memory mode requires. The first error the writer reports
 * is kept, ends the row loop and becomes the reason; closing the workbook comes last and puts the
 * file together.
 */
#include "LynxGridXlsx.h"

#include "LynxGrid.h"
#include "platform/base/ValueText.h"

#include <QDir>
#include <QFile>
#include <optional>
#include <xlsxwriter.h>

namespace orvane::gridexport {

namespace {

constexpr qsizetype kMaxCellChars = 32767; // what a spreadsheet cell holds
constexpr int kSampledRows = 2000;         // rows measured for the column widths

// Only 0 to 9 count, not the digits of other scripts. An empty text is refused, which also refuses
// "12." as a plain number, its fraction being empty.
bool allDigits(QStringView text) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Digits without a leading zero (but "0" itself), as the grid writes a number's whole part.
bool wholePart(QStringView text) {
    return allDigits(text) && (text.size() == 1 || text.front() != u'0');
}

// Takes off one minus sign only; "--5" leaves "-5", which then fails as digits.
QStringView unsignedPart(QStringView text) {
    return text.startsWith(u'-') ? text.mid(1) : text;
}

// "0.00" as amountText writes it: a text that a spreadsheet may keep as a number without losing a digit.
bool isAmountText(QStringView text) {
    // "-12.50" leaves "12.50": five characters with the point at 2, so 5 - 2 = 3 holds. "12.5",
    // "012.50" and ".50" are refused.
    const QStringView digits = unsignedPart(text);
    const qsizetype point = digits.indexOf(u'.');
    return point > 0 && digits.size() - point == 3 && wholePart(digits.left(point)) &&
           allDigits(digits.mid(point + 1));
}

// The shortest plain decimal as numberToText writes it, within a double's 15 significant digits.
bool isPlainNumber(QStringView text) {
    const QStringView digits = unsignedPart(text);
    const qsizetype point = digits.indexOf(u'.');
    const QStringView whole = point < 0 ? digits : digits.left(point);
    const QStringView fraction = point < 0 ? QStringView() : digits.mid(point + 1);
    // A fraction ending in 0 is refused because a number would not keep it: "1.5" passes, "1.50"
    // does not.
    if (!wholePart(whole) || (point >= 0 && (!allDigits(fraction) || fraction.endsWith(u'0'))))
        return false;
    // A lone 0 before the point is not significant: "0.125" counts 3 digits, "1234.5" counts 5. A
    // number of 17 digits is refused, as a double could change its last ones.
    const qsizetype significant = (whole == u"0" ? 0 : whole.size()) + fraction.size();
    return significant <= 15;
}

// Length and dashes are looked at first, so that most other texts are turned away without parsing.
// A day that does not exist, such as "31-02-2024", gives nothing.
std::optional<QDate> gridDate(QStringView text) {
    if (text.size() != 10 || text.at(2) != u'-' || text.at(5) != u'-')
        return std::nullopt;
    const QDate date = QDate::fromString(text.toString(), QStringLiteral("dd-MM-yyyy"));
    if (!date.isValid() || date.year() < 1900) // a sheet's dates start in 1900
        return std::nullopt;
    return date;
}

// Number takes amounts too, since "12.50" is no plain number because of its last zero. Text takes
// everything.
bool fits(SheetCell kind, QStringView text) {
    switch (kind) {
    case SheetCell::Date:
        return gridDate(text).has_value();
    case SheetCell::Amount:
        return isAmountText(text);
    case SheetCell::Number:
        return isPlainNumber(text) || isAmountText(text);
    case SheetCell::Text:
        break;
    }
    return true;
}

// Frees a workbook that was never closed, so every early return in writeXlsx may simply leave.
// closed must be set once workbook_close takes over, because that call frees the workbook itself.
struct Book {
    lxw_workbook* book = nullptr;
    bool closed = false;
    ~Book() {
        if (book && !closed)
            lxw_workbook_free(book);
    }
};

// Keeps to a sheet name's rules: none of the listed characters, no apostrophe at either end, at
// most 31 characters. "Sales: 2024/25" becomes "Sales 202425". The second trim removes a space
// that the cut may leave at the end.
QString sheetName(const QString& title) {
    QString name;
    for (const QChar c : title)
        if (!QStringView(u"[]:*?/\\").contains(c) && c.isPrint())
            name += c;
    while (name.startsWith(u'\'') || name.endsWith(u'\''))
        name = name.startsWith(u'\'') ? name.mid(1) : name.chopped(1);
    name = name.trimmed().left(31).trimmed();
    return name.isEmpty() ? QStringLiteral("List") : name;
}

// The writer's own words, and where it was working: its failures are those of the temporary folder.
QString why(const QString& what, const QString& workFolder) {
    return QStringLiteral("%1 (while it was built in %2)").arg(what, QDir::toNativeSeparators(workFolder));
}

} // namespace

// The candidates stand in order of preference, and the first one that fits every filled cell wins;
// with none left the column is text. In a declared number column "12.50" and "3" rule out Date and
// Amount, which leaves Number.
QList<SheetCell> sheetCells(const LynxGrid& grid, const QList<int>& columns) {
    QList<SheetCell> kinds;
    const int rows = grid.ItemCount();
    for (const int column : columns) {
        // Number is tried only where the grid declares it, so plain digits such as "10452" in any
        // other column stay text. Date and Amount are tried on every column.
        const bool declaredNumber = grid.Column(column).dataType == LynxGrid::TypeNumber ||
                                    grid.Column(column).format == LynxGridModel::figureFormat;
        QList<SheetCell> candidates{SheetCell::Date, SheetCell::Amount};
        if (declaredNumber)
            candidates.append(SheetCell::Number);
        bool anyText = false;
        for (int row = 0; row < rows && !candidates.isEmpty(); ++row) {
            // An empty cell fits any kind, as writeCell writes no value for it.
            const QString text = grid.CellText(row, column);
            if (text.isEmpty())
                continue;
            anyText = true;
            candidates.removeIf([&text](SheetCell kind) { return !fits(kind, text); });
        }
        // An empty list keeps what the grid declares; the totals line adds plain sums to number columns.
        if (!anyText)
            candidates = declaredNumber ? QList<SheetCell>{SheetCell::Number} : QList<SheetCell>{};
        const QString total = grid.TotalsLine() ? grid.TotalText(column) : QString();
        // The total is written with its column's kind, so it must read as a number and cannot
        // stand under dates. A column whose total fails this falls back to text.
        candidates.removeIf([&total](SheetCell kind) {
            return !total.isEmpty() && (kind == SheetCell::Date || !fits(SheetCell::Number, total));
        });
        kinds.append(candidates.isEmpty() ? SheetCell::Text : candidates.first());
    }
    return kinds;
}

// One row goes to the captions and one to the totals line if it is on: of 1048576 rows, 1048575 or
// 1048574 are left.
qsizetype sheetRowCapacity(const LynxGrid& grid) {
    return qsizetype(LXW_ROW_MAX) - 1 - (grid.TotalsLine() ? 1 : 0);
}

WorkOutcome writeXlsx(const LynxGrid& grid, const QString& path, const QString& title,
                      const QString& workFolder, const WorkProgressFn& progress, QString& reason) {
    const qint64 total = grid.ItemCount();
    if (total > sheetRowCapacity(grid)) {
        reason = QStringLiteral("the list has %1 rows and a sheet holds at most %2; export it to CSV instead")
                     .arg(total)
                     .arg(sheetRowCapacity(grid));
        return WorkOutcome::Failed;
    }
    const QList<int> columns = exportedColumns(grid);
    const QList<SheetCell> kinds = sheetCells(grid, columns);

    // options.tmpdir is a bare pointer, so the encoded name is held in a variable that outlives
    // the call.
    QByteArray folder = QFile::encodeName(workFolder);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows go to the disk as they are written, however long the list
    options.tmpdir = folder.data();
    Book book;
    book.book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!book.book) {
        reason = why(QStringLiteral("the workbook could not be started"), workFolder);
        return WorkOutcome::Failed;
    }
    const QByteArray name = sheetName(title).toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(book.book, name.constData());
    lxw_format* bold = workbook_add_format(book.book);
    format_set_bold(bold);
    lxw_format* amount = workbook_add_format(book.book);
    format_set_num_format(amount, "0.00");
    lxw_format* boldAmount = workbook_add_format(book.book);
    format_set_num_format(boldAmount, "0.00");
    format_set_bold(boldAmount);
    lxw_format* date = workbook_add_format(book.book);
    format_set_num_format(date, "dd-mm-yyyy");
    if (!sheet) {
        reason = why(QStringLiteral("the sheet could not be made"), workFolder);
        return WorkOutcome::Failed;
    }

    lxw_error error = LXW_NO_ERROR;
    // Keeps the first error; what fails after it is often only its consequence.
    const auto check = [&error](lxw_error result) {
        if (error == LXW_NO_ERROR)
            error = result;
    };
    // Widths from the captions and a sample of the texts, in characters as the sheet counts them.
    const qsizetype step = std::max<qsizetype>(1, total / kSampledRows);
    for (qsizetype k = 0; k < columns.size(); ++k) {
        qsizetype chars = grid.Column(columns.at(k)).caption.size();
        for (qsizetype row = 0; row < total; row += step)
            chars = std::max(chars, grid.CellText(int(row), columns.at(k)).size());
        // The sampled cells of a date column may all be empty; 10 is the length of a written day.
        if (kinds.at(k) == SheetCell::Date)
            chars = std::max<qsizetype>(chars, 10);
        // Two characters of air, and 60 at most for the text: a longest text of 8 gives a width of
        // 10, one of 200 gives 62.
        check(worksheet_set_column(sheet, lxw_col_t(k), lxw_col_t(k),
                                   double(std::min<qsizetype>(chars, 60) + 2), nullptr));
    }
    // Keeps the row of captions in sight while the sheet scrolls.
    worksheet_freeze_panes(sheet, 1, 0);

    // Cut before the conversion to UTF-8, because the limit counts characters and not bytes.
    const auto writeText = [&](lxw_row_t row, lxw_col_t col, const QString& text, lxw_format* format) {
        check(worksheet_write_string(sheet, row, col, text.left(kMaxCellChars).toUtf8().constData(), format));
    };
    // An empty cell of a row is left out altogether, while an empty total is still written as a
    // blank in bold.
    const auto writeCell = [&](lxw_row_t row, qsizetype k, const QString& text, bool totals) {
        const lxw_col_t col = lxw_col_t(k);
        if (text.isEmpty()) {
            if (totals)
                check(worksheet_write_blank(sheet, row, col, bold));
            return;
        }
        switch (kinds.at(k)) {
        case SheetCell::Text:
            writeText(row, col, text, totals ? bold : nullptr);
            return;
        case SheetCell::Amount:
            // The number itself loses a last zero, "12.50" being 12.5; the "0.00" format shows it
            // again.
            check(worksheet_write_number(sheet, row, col, textToNumber(text), totals ? boldAmount : amount));
            return;
        case SheetCell::Number:
            check(worksheet_write_number(sheet, row, col, textToNumber(text), totals ? bold : nullptr));
            return;
        case SheetCell::Date: {
            // Dereferenced without a test: sheetCells gave this column the Date kind only after
            // gridDate accepted each filled cell, and a column with a total never gets it. The
            // grid must therefore not change while it is written.
            const QDate day = *gridDate(text);
            lxw_datetime when{day.year(), day.month(), day.day(), 0, 0, 0.0};
            check(worksheet_write_datetime(sheet, row, col, &when, date));
            return;
        }
        }
    };

    for (qsizetype k = 0; k < columns.size(); ++k)
        writeText(0, lxw_col_t(k), grid.Column(columns.at(k)).caption, bold);
    constexpr qint64 rowsPerChunk = 4096;
    // Row 0 of the sheet holds the captions, so grid row 0 goes to sheet row 1 and the totals to
    // total + 1.
    for (qint64 row = 0; row < total && error == LXW_NO_ERROR; ++row) {
        const QStringList texts = grid.RowTexts(int(row));
        for (qsizetype k = 0; k < columns.size(); ++k) {
            const int c = columns.at(k);
            writeCell(lxw_row_t(row + 1), k, c < texts.size() ? texts.at(c) : QString(), false);
        }
        // With 10000 rows progress is asked at 4096 and 8192, and once more after the loop. On a
        // stop the Book frees the workbook without closing it.
        if ((row + 1) % rowsPerChunk == 0 && progress && !progress(row + 1, total))
            return WorkOutcome::Stopped;
    }
    if (grid.TotalsLine())
        for (qsizetype k = 0; k < columns.size(); ++k)
            writeCell(lxw_row_t(total + 1), k, grid.TotalText(columns.at(k)), true);
    if (error != LXW_NO_ERROR) {
        reason = why(QString::fromUtf8(lxw_strerror(error)), workFolder);
        return WorkOutcome::Failed;
    }
    // The last chance to stop before the file is put together.
    if (progress && !progress(total, total))
        return WorkOutcome::Stopped;
    // Set before the call, because workbook_close frees the workbook even when it fails; the
    // destructor would otherwise free it a second time.
    book.closed = true;
    error = workbook_close(book.book);
    if (error != LXW_NO_ERROR) {
        reason = why(QString::fromUtf8(lxw_strerror(error)), workFolder);
        return WorkOutcome::Failed;
    }
    return WorkOutcome::Done;
}

} // namespace orvane::gridexport
