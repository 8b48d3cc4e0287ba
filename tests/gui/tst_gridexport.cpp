/*
 * Checks how the contents of a LynxGrid leave the program, as CSV, Excel and PDF files, through
 * the clipboard and through printing, and how its find bar filters rows and totals. Most tests
 * fill a grid with the order helpers, write into a temporary folder and read the result back, with
 * Qt for CSV and with unzip, pdftotext and pdfinfo for the other kinds. Recorded messages, the
 * clock, dialog answers and forced write failures are set through static calls, not on the grid,
 * so they can outlast a test. initTestCase() sets the first two up, and init() drops leftover
 * messages before the next test starts.
 */
#include "SmallDisk.h"
#include "platform/base/Clock.h"
#include "platform/widgets/AtomicFile.h"
#include "platform/widgets/LynxGrid.h"
#include "platform/widgets/LynxGridExport.h"
#include "platform/widgets/LynxGridFindBar.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/SaveDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QXmlStreamReader>
#include <cerrno>

using namespace orvane;

namespace {

// An order list: a hidden id, a zero-width column, texts, a date, two number columns and a totals line.
void addOrderColumns(LynxGrid& grid) {
    // Columns 0 and 1 must stay out of exports, copies and searches, so the four shown ones are
    // grid columns 2 to 5. Tests use those numbers directly, such as CellText(row, 3) for the name
    // and TotalText(5) for the value. Adding or moving a column here changes both those indexes
    // and the expected texts.
    grid.AddColumn(u"ID"_qs, 0, 4, 0, QString(), QString(), 4, false, 0, false);
    grid.AddColumn(u"Spare"_qs, 0);
    grid.AddColumn(u"Date"_qs, 1200);
    grid.AddColumn(u"Name"_qs, 2500);
    grid.AddColumn(u"Qty"_qs, 700, 6, LynxGrid::TypeNumber);
    grid.AddColumn(u"Value"_qs, 1000, 6, LynxGrid::TypeNumber);
}

void addOrder(LynxGrid& grid, const QString& id, const QString& date, const QString& name, const QString& qty,
              const QString& value) {
    // AddItem() fills column 0 and returns the row's index, which the other cells need. The word
    // "spare" goes into the zero-width column as a marker: the find and PDF tests look for it and
    // must not meet it.
    const int row = grid.AddItem(id);
    grid.setCellText(row, 1, u"spare"_qs);
    grid.setCellText(row, 2, date);
    grid.setCellText(row, 3, name);
    grid.setCellText(row, 4, qty);
    grid.setCellText(row, 5, value);
}

void fillOrders(LynxGrid& grid) {
    // The rows are picked for what they put to the formats: the second has a comma and non-ASCII
    // letters, the third a text that looks like a formula and a negative amount, the fourth double
    // quotes. Quantities add up to 3 + 1 + 2 + 4 = 10 and values to 640.50 + 180.00 - 3.50 + 99.00
    // = 916, the totals that the CSV, copy and find tests expect.
    grid.setTotalsLine(true);
    addOrderColumns(grid);
    grid.setRedraw(false);
    addOrder(grid, u"7001"_qs, u"14-05-2026"_qs, u"Asha Rao"_qs, u"3"_qs, u"640.50"_qs);
    addOrder(grid, u"7002"_qs, u"14-05-2026"_qs, u"Zoë Müller, Jr."_qs, u"1"_qs, u"180.00"_qs);
    addOrder(grid, u"7003"_qs, u"13-05-2026"_qs, u"=SUM(A1)"_qs, u"2"_qs, u"-3.50"_qs);
    addOrder(grid, u"7004"_qs, u"12-05-2026"_qs, u"Vikram \"Vik\" N"_qs, u"4"_qs, u"99.00"_qs);
    grid.setRedraw(true);
}

// The text of a PDF's pages, read back with pdftotext; pages are split at form feeds.
QStringList pdfPages(const QString& path) {
    // An empty list means that pdftotext could not be started, ran for more than a minute or
    // reported an error. Callers therefore check the number of pages before they use first() or
    // last().
    QProcess process;
    process.start(u"pdftotext"_qs, {u"-layout"_qs, path, u"-"_qs});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QChar(u'\f'));
    // pdftotext ends a page with a form feed, so two pages split into three pieces, the last one
    // blank. Without dropping it, pages.size() would be one too high for the "Page 1 of N" checks.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    // A failing QVERIFY or QCOMPARE returns from this helper, not from the test that called it:
    // the failure is recorded, but the caller goes on. The file is closed when `file` goes out of
    // scope, so the earlier export is in place before the write under test begins.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file that is missing or cannot be opened gives the same empty array as an empty file. The
// comparisons still tell them apart from success, because the earlier contents that the tests
// expect are not empty.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the grid to `path` as a file of the kind a row of a table names ("csv", "xlsx" or "pdf").
bool writeKind(LynxGrid& grid, const QString& kind, const QString& path,
               const WorkProgressFn& progress = {}) {
    // A kind other than "csv" and "xlsx" falls through to PDF, so a mistyped kind in a table would
    // test the PDF writer. The progress function is handed on unchanged; returning false from it
    // asks the writer to stop, as stoppedExport_leavesTheEarlierFileAsItWas() does.
    if (kind == u"csv")
        return grid.writeCsvFile(path, progress);
    if (kind == u"xlsx")
        return grid.writeXlsxFile(path, progress);
    return grid.writePdfFile(path, progress);
}

// Enough order rows that every kind of file outgrows a few KiB and reports progress more than once.
void fillManyOrders(LynxGrid& grid, int count) {
    // A CSV line from here takes a little over 50 bytes, as in "14-05-2026,Customer 149 of a long
    // street name,1,2.00" and its line end, 54 bytes. The callers' row counts rest on this: 150
    // rows make about 8 000 bytes and 300 rows about 16 000. Shorter names would need more rows.
    grid.setTotalsLine(true);
    addOrderColumns(grid);
    grid.setRedraw(false);
    for (int i = 0; i < count; ++i)
        addOrder(grid, QString::number(i), u"14-05-2026"_qs, u"Customer %1 of a long street name"_qs.arg(i),
                 u"1"_qs, u"2.00"_qs);
    grid.setRedraw(true);
}

// What a failed write must leave: the message naming the file and saying why, the earlier file as it
// was, and no temporary file beside it.
void verifyFailedWrite(const QString& path, const QByteArray& earlier, const QString& reason) {
    // Like writeFile(), this returns to its caller when a check fails, so call it last in a test.
    // It also needs a folder that holds nothing but the exported file, since it compares the whole
    // listing.
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().text.contains(QDir::toNativeSeparators(path)), qPrintable(shown.first().text));
    QVERIFY2(shown.first().text.contains(reason), qPrintable(shown.first().text));
    QCOMPARE(contentOf(path), earlier);
    // Hidden files are listed too, because a temporary file whose name starts with a dot would
    // otherwise go unnoticed.
    QCOMPARE(QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QFileInfo(path).fileName()});
}

// One part of an Excel workbook (a zip of XML files), read back with unzip.
QByteArray workbookPart(const QString& path, const QString& part) {
    // With -p, unzip writes the named part to standard output. A missing tool, a file that is not
    // a zip and a part that is not in the workbook give the same empty array. That suits
    // sharedStrings.xml, which a workbook with inline texts can do without, but a test has to
    // check a part that must exist to notice that unzip is absent.
    QProcess unzip;
    unzip.start(u"unzip"_qs, {u"-p"_qs, path, part});
    if (!unzip.waitForFinished(60000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

// The view points into text that the reader holds, so callers turn it into a number or a QString
// before they read on. An absent attribute gives an empty view, which toInt() makes 0: a cell
// without an "s" attribute thus gets the first cell format.
QStringView attribute(const QXmlStreamReader& reader, const char* name) {
    return reader.attributes().value(QLatin1String(name));
}

// A cell as the sheet keeps it: its type ("n" for numbers, "inlineStr" or "s" for texts), its value or
// text, and the number format and boldness of its style.
struct WrittenCell {
    QString type;
    QString value;
    QString format;
    bool bold = false;
};

// The cells of the workbook's first sheet by reference ("A1"), with their styles resolved.
QMap<QString, WrittenCell> sheetCells(const QString& path) {
    // Styles: number formats by id (the built-in ones a writer refers to without naming), fonts, and the
    // cell formats that combine them.
    QMap<int, QString> formats{{0, u"General"_qs}, {1, u"0"_qs}, {2, u"0.00"_qs}, {14, u"mm-dd-yy"_qs}};
    // Position is the id in both lists: a cell's "s" picks an entry of cellFormats, whose second
    // number picks an entry of boldFonts. Elements must therefore be appended in document order,
    // with none left out, or later styles would be resolved to the wrong entry.
    QList<bool> boldFonts;
    QList<QPair<int, int>> cellFormats; // number format id, font id
    QXmlStreamReader styles(workbookPart(path, u"xl/styles.xml"_qs));
    // True between the start and the end of cellXfs. A style sheet also has xf elements under
    // cellStyleXfs; counting those would shift the indexes, as cells refer to cellXfs alone.
    bool inCellFormats = false;
    while (!styles.atEnd()) {
        styles.readNext();
        // A font is first added as not bold, and a "b" element met after it turns that last entry
        // bold. A named number format replaces or extends the built-in ones in the map, so both
        // are looked up by id in the same way.
        if (styles.isStartElement() && styles.name() == u"numFmt")
            formats[attribute(styles, "numFmtId").toInt()] = attribute(styles, "formatCode").toString();
        else if (styles.isStartElement() && styles.name() == u"font")
            boldFonts.append(false);
        else if (styles.isStartElement() && styles.name() == u"b" && !boldFonts.isEmpty())
            boldFonts.last() = true;
        else if (styles.name() == u"cellXfs")
            inCellFormats = styles.isStartElement();
        else if (inCellFormats && styles.isStartElement() && styles.name() == u"xf")
            cellFormats.append({attribute(styles, "numFmtId").toInt(), attribute(styles, "fontId").toInt()});
    }
    // One entry is added for each "t" element, so an entry's position equals the shared string's
    // index as long as a string is stored whole, not split into formatted runs. If the workbook
    // has no such part, the reader ends at once and the list stays empty.
    QStringList shared;
    QXmlStreamReader strings(workbookPart(path, u"xl/sharedStrings.xml"_qs));
    while (!strings.atEnd())
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == u"t")
            shared.append(strings.readElementText());

    QMap<QString, WrittenCell> cells;
    QXmlStreamReader sheet(workbookPart(path, u"xl/worksheets/sheet1.xml"_qs));
    // The value is in a child element that arrives on a later turn of the loop, so the reference
    // of the cell opened last is remembered for it.
    QString reference;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (!sheet.isStartElement())
            continue;
        if (sheet.name() == u"c") {
            reference = attribute(sheet, "r").toString();
            // Indexing the map creates the entry even if no value follows. Styled cells without
            // contents, such as the empty ones of the totals line, thus appear in the result and
            // can be checked.
            WrittenCell& cell = cells[reference];
            cell.type = attribute(sheet, "t").toString();
            if (cell.type.isEmpty())
                cell.type = u"n"_qs;
            // For example, s="2" takes the third cell format; if that holds the pair (2, 1), the
            // cell has the format "0.00" and is bold when the second font is. value() returns a
            // default for an index or id it does not find, so a bad reference ends in a mismatch,
            // or in General, and not in an assertion.
            const QPair<int, int> style = cellFormats.value(attribute(sheet, "s").toInt());
            cell.format = formats.value(style.first);
            cell.bold = boldFonts.value(style.second);
        } else if (sheet.name() == u"v" || sheet.name() == u"t") {
            WrittenCell& cell = cells[reference];
            cell.value = sheet.readElementText();
            // For type "s" the element holds an index, not the text: "3" means the fourth shared
            // string.
            if (cell.type == u"s")
                cell.value = shared.value(cell.value.toInt());
        }
    }
    return cells;
}

QString pdfPageSize(const QString& path) {
    // Compares width with height: 595 x 842 points gives "portrait", 842 x 595 "landscape", and a
    // square page would count as portrait. If pdfinfo is absent or cannot read the file, no size
    // is matched and the empty result fails the caller's comparison.
    QProcess process;
    process.start(u"pdfinfo"_qs, {path});
    process.waitForFinished(60000);
    const QString info = QString::fromUtf8(process.readAllStandardOutput());
    const auto match = QRegularExpression(u"Page size:\\s+([\\d.]+) x ([\\d.]+)"_qs).match(info);
    if (!match.hasMatch())
        return QString();
    return match.captured(1).toDouble() > match.captured(2).toDouble() ? u"landscape"_qs : u"portrait"_qs;
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills a table instead,
// and the slot of the same name then runs once for each row, with QFETCH reading the columns by
// name and type, which must match those of addColumn.
class TestGridExport : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test. Recording must be on for takeRecorded() to have messages
    // to give, and the fixed clock is what makes "Printed 14-05-2026 14:05" in the PDF test
    // predictable.
    void initTestCase() {
        MessageBox::setRecording(true);
        Clock::setForTests(QDateTime(QDate(2026, 5, 14), QTime(14, 5)));
    }
    // Called before each test and each data row. It drops messages left by the one before, so that
    // a count of 1 later on means a message of the test itself.
    void init() { MessageBox::takeRecorded(); }

    void csvField_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain text as it is") << u"Asha Rao"_qs << u"Asha Rao"_qs;
        QTest::newRow("empty stays empty") << QString() << QString();
        QTest::newRow("comma is quoted") << u"Pune, MH"_qs << u"\"Pune, MH\""_qs;
        QTest::newRow("quote is doubled") << u"Vikram \"Vik\""_qs << u"\"Vikram \"\"Vik\"\"\""_qs;
        QTest::newRow("line feed is quoted") << u"a\nb"_qs << u"\"a\nb\""_qs;
        QTest::newRow("carriage return is quoted") << u"a\rb"_qs << u"\"a\rb\""_qs;
        QTest::newRow("non-ASCII as it is") << u"Zoë Müller"_qs << u"Zoë Müller"_qs;
        // A spreadsheet may evaluate a field that starts with =, +, - or @. These rows expect an
        // apostrophe in front, which makes it text, and quotes around the whole, even where no
        // comma or quote would call for them.
        QTest::newRow("= formula gets an apostrophe") << u"=SUM(A1)"_qs << u"\"'=SUM(A1)\""_qs;
        QTest::newRow("+ formula gets an apostrophe") << u"+1+cmd"_qs << u"\"'+1+cmd\""_qs;
        QTest::newRow("- formula gets an apostrophe") << u"-2+3"_qs << u"\"'-2+3\""_qs;
        QTest::newRow("@ formula gets an apostrophe") << u"@SUM(1)"_qs << u"\"'@SUM(1)\""_qs;
        QTest::newRow("formula with comma and quote")
            << u"=HYPERLINK(\"x\",1)"_qs << u"\"'=HYPERLINK(\"\"x\"\",1)\""_qs;
        // The exception to the rule above: a text that reads as a signed number keeps its sign and
        // gets no quotes. So -3.50 stays a number that can be added up, while -2+3 and a lone
        // minus are treated as formulas.
        QTest::newRow("negative amount is a number") << u"-3.50"_qs << u"-3.50"_qs;
        QTest::newRow("signed whole number is a number") << u"+12"_qs << u"+12"_qs;
        QTest::newRow("lone minus is no number") << u"-"_qs << u"\"'-\""_qs;
        QTest::newRow("formula sign later on is text") << u"a=b"_qs << u"a=b"_qs;
    }
    void csvField() {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QCOMPARE(gridexport::csvField(text), field);
    }

    void csvFile_bomCrlfShownColumnsAndTotals() {
        LynxGrid grid;
        fillOrders(grid);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"My Orders.csv"_qs);
        QVERIFY(grid.writeCsvFile(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The byte order mark is checked as raw bytes and cut off with mid(3), so that the
        // comparison after it is about the text alone. The file is opened without QIODevice::Text,
        // or the CRLF line ends could not be told from plain line feeds.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QCOMPARE(QString::fromUtf8(bytes.mid(3)), u"Date,Name,Qty,Value\r\n"
                                                  "14-05-2026,Asha Rao,3,640.50\r\n"
                                                  "14-05-2026,\"Zoë Müller, Jr.\",1,180.00\r\n"
                                                  "13-05-2026,\"'=SUM(A1)\",2,-3.50\r\n"
                                                  "12-05-2026,\"Vikram \"\"Vik\"\" N\",4,99.00\r\n"
                                                  ",,10,916\r\n"_qs);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{u"My Orders.csv"_qs});
    }

    void csvFile_emptyGridHasCaptionsAndTotals() {
        LynxGrid grid;
        grid.setTotalsLine(true);
        addOrderColumns(grid);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"empty.csv"_qs);
        QVERIFY(grid.writeCsvFile(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Without rows the totals line is still written: 0 in the number columns and nothing in
        // the text columns.
        QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBF"
                                            "Date,Name,Qty,Value\r\n,,0,0\r\n"));
    }

    void stoppedExport_leavesTheEarlierFileAsItWas_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("CSV") << "csv";
        QTest::newRow("Excel") << "xlsx";
        QTest::newRow("PDF") << "pdf";
    }
    void stoppedExport_leavesTheEarlierFileAsItWas() {
        QFETCH(QString, kind);
        LynxGrid grid;
        // The writer has to report progress at least twice for the check on `calls` below, so the
        // row counts must stay large enough for that in each kind.
        fillManyOrders(grid, kind == u"pdf" ? 400 : 20000);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"orders."_qs + kind);
        writeFile(path, "an earlier export");
        int calls = 0;
        // Returns false once half of the total is reached, which stops the writer with part of the
        // work done. With a total of 20000, a report of 9999 lets it go on and one of 10000 stops
        // it.
        QVERIFY(!writeKind(grid, kind, path, [&calls](qint64 done, qint64 total) {
            ++calls;
            return done < total / 2;
        }));
        QVERIFY(calls > 1);
        QCOMPARE(contentOf(path), QByteArray("an earlier export"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"orders."_qs + kind});
        // A stop that the caller asked for is not a failure: the write returns false, but the user
        // is told nothing.
        QVERIFY(MessageBox::takeRecorded().isEmpty());
    }

    // Each write, the flush to disk and the rename are checked: a failure at any of them is told, naming
    // the file and the system's reason, and an earlier file of that name stays as it was.
    void fileWriteFails_earlierFileStaysAndIsNamed_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<AtomicFile::Stage>("stage");
        QTest::addColumn<qint64>("afterBytes");
        QTest::addColumn<int>("error");
        for (const QString& kind : {u"csv"_qs, u"xlsx"_qs, u"pdf"_qs}) {
            // Kept in a variable because constData() points into it and must stay valid for the
            // four rows below. addRow() formats its text as printf does, which newRow() does not.
            const QByteArray name = kind.toLatin1();
            QTest::addRow("%s, disk full at the first byte", name.constData())
                << kind << AtomicFile::Stage::Write << qint64(0) << ENOSPC;
            // 700 bytes lie well inside the file, as the 300 rows of the test make a CSV of about
            // 16 000 bytes. The failure thus comes after some data has been accepted, unlike in
            // the row above.
            QTest::addRow("%s, disk full part way", name.constData())
                << kind << AtomicFile::Stage::Write << qint64(700) << ENOSPC;
            QTest::addRow("%s, flush to disk fails", name.constData())
                << kind << AtomicFile::Stage::Flush << qint64(0) << EIO;
            QTest::addRow("%s, rename fails", name.constData())
                << kind << AtomicFile::Stage::Rename << qint64(0) << EACCES;
        }
    }
    void fileWriteFails_earlierFileStaysAndIsNamed() {
        QFETCH(QString, kind);
        QFETCH(AtomicFile::Stage, stage);
        QFETCH(qint64, afterBytes);
        QFETCH(int, error);
        LynxGrid grid;
        fillManyOrders(grid, 300);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"orders."_qs + kind);
        writeFile(path, "an earlier export");
        AtomicFile::failForTests(stage, error, afterBytes);
        // The result is kept, not checked on the spot: a failing QVERIFY returns at once and would
        // skip the line that takes the forced failure back, leaving it set for later tests.
        const bool written = writeKind(grid, kind, path);
        AtomicFile::failForTests(AtomicFile::Stage::None, 0);
        QVERIFY(!written);
        verifyFailedWrite(path, "an earlier export", qt_error_string(error));
    }

    // The same on a real file system that runs out of room: 16 KiB holding an earlier export. A short list
    // fits a write buffer, so only the last flush meets the full disk.
    void fullSmallDisk_earlierFileStaysAndIsNamed_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("earlierBytes");
        // 150 rows need about 8 000 bytes, but the earlier file of 12 KiB leaves at most 4 KiB of
        // the 16 free. In the rows below the earlier file is small and the new one is what fills
        // the disk: 2000 rows make a CSV of about 109 000 bytes.
        QTest::newRow("CSV, short list") << "csv" << 150 << 12 * 1024;
        QTest::newRow("CSV, long list") << "csv" << 2000 << 1024;
        QTest::newRow("Excel") << "xlsx" << 2000 << 1024;
        QTest::newRow("PDF") << "pdf" << 2000 << 1024;
    }
    void fullSmallDisk_earlierFileStaysAndIsNamed() {
        QFETCH(QString, kind);
        QFETCH(int, rows);
        QFETCH(int, earlierBytes);
        test::SmallDisk disk(qint64(16) * 1024);
        // QSKIP ends just this data row, so without root the four rows are reported as skipped,
        // not as failed. The disk is declared before the other locals and so is unmounted after
        // they are gone.
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.why() + u"; the write-failure rows above cover the same checks"_qs));
        LynxGrid grid;
        fillManyOrders(grid, rows);
        const QString path = disk.filePath(u"orders."_qs + kind);
        const QByteArray earlier(earlierBytes, 'e');
        writeFile(path, earlier);
        QVERIFY(!writeKind(grid, kind, path));
        verifyFailedWrite(path, earlier, qt_error_string(ENOSPC));
    }

    // Texts stay texts however they look, amounts are numbers shown "0.00", dates are dates shown
    // dd-MM-yyyy; the captions are bold and frozen, the totals line last and bold.
    void xlsxFile_keepsEachCellsKind() {
        LynxGrid grid;
        grid.setTotalsLine(true);
        grid.AddColumn(u"ID"_qs, 0, 4, 0, QString(), QString(), 4, false, 0, false);
        grid.AddColumn(u"Date"_qs, 1200);
        grid.AddColumn(u"Order No."_qs, 1000);
        grid.AddColumn(u"Item Code"_qs, 1000);
        grid.AddColumn(u"Name"_qs, 2500);
        grid.AddColumn(u"Mobile"_qs, 1500);
        grid.AddColumn(u"Qty"_qs, 700, 6, LynxGrid::TypeNumber);
        grid.AddColumn(u"Value"_qs, 1000, 6); // amounts in a text column, as My Orders has them
        grid.AddColumn(u"Sales"_qs, 1000, 6, LynxGrid::TypeNumber);
        // Counts without a total of their own (visits, days): numbers all the same, so a sheet adds them.
        grid.AddColumn(u"Visits"_qs, 700, 5, LynxGrid::TypeText, QString(LynxGridModel::figureFormat));
        grid.AddColumn(u"Spare"_qs, 0);
        // Each row has one text per column, in column order, starting with the id that AddItem()
        // takes. The order number, item code and mobile number are there because turning them into
        // numbers would lose something: 007001 its zeros, +919812345678 its plus sign.
        const QList<QStringList> rows{
            {u"1"_qs, u"14-05-2026"_qs, u"007001"_qs, u"00123"_qs, u"=SUM(A1)"_qs, u"+919812345678"_qs,
             u"3"_qs, u"640.50"_qs, u"640.50"_qs, u"12"_qs, u"x"_qs},
            {u"2"_qs, u"01-02-2026"_qs, u"7002"_qs, u"A-7"_qs, u"Zoë Müller, Jr."_qs, u"919812345678"_qs,
             u"1.5"_qs, u"-3.50"_qs, u"0.00"_qs, u"3"_qs, u"y"_qs}};
        grid.setRedraw(false);
        for (const QStringList& row : rows) {
            const int r = grid.AddItem(row.first());
            for (int c = 1; c < row.size(); ++c)
                grid.setCellText(r, c, row.at(c));
        }
        grid.setRedraw(true);
        grid.setExportInfoProvider([] {
            return LynxGridExportInfo{u"My Orders: today?"_qs, u"Corner Grocer"_qs, {}, {}};
        });
        QTemporaryDir folder;
        const QString path = folder.filePath(u"orders.xlsx"_qs);
        QVERIFY(grid.writeXlsxFile(path));
        // Checked first, since workbookPart() gives an empty result when unzip is absent and the
        // cell comparison would then fail with no hint of the cause.
        QVERIFY2(!workbookPart(path, u"xl/workbook.xml"_qs).isEmpty(), "unzip must be installed");

        const QMap<QString, WrittenCell> cells = sheetCells(path);
        // "text" is not a type found in a workbook. It is this test's own name for a cell that
        // holds text or nothing, and the loop below converts what was read to it.
        const auto text = [](const QString& value, bool bold = false) {
            return WrittenCell{u"text"_qs, value, u"General"_qs, bold};
        };
        const auto number = [](const QString& value, const QString& format, bool bold = false) {
            return WrittenCell{u"n"_qs, value, format, bold};
        };
        // A workbook keeps a date as a count of days, and counting from 30 December 1899 gives the
        // right number for dates from March 1900 on. 14 May 2026 becomes 46156 and 1 February 2026
        // becomes 46054.
        const QString day1 = QString::number(QDate(1899, 12, 30).daysTo(QDate(2026, 5, 14)));
        const QString day2 = QString::number(QDate(1899, 12, 30).daysTo(QDate(2026, 2, 1)));
        // Row 1 holds the captions, rows 2 and 3 the orders and row 4 the totals: 3 + 1.5 = 4.5
        // for Qty and 640.50 + 0.00 = 640.5 for Sales. Value and Visits hold numbers but have no
        // total, so G4 and I4 are empty and still bold. A value is stored without trailing zeros,
        // 640.5, and the format "0.00" is what shows it as 640.50.
        const QMap<QString, WrittenCell> expected{{u"A1"_qs, text(u"Date"_qs, true)},
                                                  {u"B1"_qs, text(u"Order No."_qs, true)},
                                                  {u"C1"_qs, text(u"Item Code"_qs, true)},
                                                  {u"D1"_qs, text(u"Name"_qs, true)},
                                                  {u"E1"_qs, text(u"Mobile"_qs, true)},
                                                  {u"F1"_qs, text(u"Qty"_qs, true)},
                                                  {u"G1"_qs, text(u"Value"_qs, true)},
                                                  {u"H1"_qs, text(u"Sales"_qs, true)},
                                                  {u"I1"_qs, text(u"Visits"_qs, true)},
                                                  {u"I2"_qs, number(u"12"_qs, u"General"_qs)},
                                                  {u"I3"_qs, number(u"3"_qs, u"General"_qs)},
                                                  {u"I4"_qs, text(QString(), true)},
                                                  {u"A2"_qs, number(day1, u"dd-mm-yyyy"_qs)},
                                                  {u"B2"_qs, text(u"007001"_qs)},
                                                  {u"C2"_qs, text(u"00123"_qs)},
                                                  {u"D2"_qs, text(u"=SUM(A1)"_qs)},
                                                  {u"E2"_qs, text(u"+919812345678"_qs)},
                                                  {u"F2"_qs, number(u"3"_qs, u"General"_qs)},
                                                  {u"G2"_qs, number(u"640.5"_qs, u"0.00"_qs)},
                                                  {u"H2"_qs, number(u"640.5"_qs, u"0.00"_qs)},
                                                  {u"A3"_qs, number(day2, u"dd-mm-yyyy"_qs)},
                                                  {u"B3"_qs, text(u"7002"_qs)},
                                                  {u"C3"_qs, text(u"A-7"_qs)},
                                                  {u"D3"_qs, text(u"Zoë Müller, Jr."_qs)},
                                                  {u"E3"_qs, text(u"919812345678"_qs)},
                                                  {u"F3"_qs, number(u"1.5"_qs, u"General"_qs)},
                                                  {u"G3"_qs, number(u"-3.5"_qs, u"0.00"_qs)},
                                                  {u"H3"_qs, number(u"0"_qs, u"0.00"_qs)},
                                                  {u"A4"_qs, text(QString(), true)},
                                                  {u"B4"_qs, text(QString(), true)},
                                                  {u"C4"_qs, text(QString(), true)},
                                                  {u"D4"_qs, text(QString(), true)},
                                                  {u"E4"_qs, text(QString(), true)},
                                                  {u"F4"_qs, number(u"4.5"_qs, u"General"_qs, true)},
                                                  {u"G4"_qs, text(QString(), true)},
                                                  {u"H4"_qs, number(u"640.5"_qs, u"0.00"_qs, true)}};
        // QMap returns its keys sorted, so the lists match whenever the same cells exist. A
        // missing or extra cell fails here, which lets the loop take it that each key is present.
        QCOMPARE(cells.keys(), expected.keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            WrittenCell cell = cells.value(it.key());
            // Texts may be stored inline or as shared strings, and a cell without contents has no
            // type of its own and is read as "n". All three become "text", so the test does not
            // depend on how the writer stores them.
            if (cell.type == u"inlineStr" || cell.type == u"s" || (cell.type == u"n" && cell.value.isEmpty()))
                cell.type = u"text"_qs;
            // Joining the parts, as in "n|640.5|0.00|0", lets a single check cover them and its
            // message show what differs.
            const QString got =
                cell.type + u'|' + cell.value + u'|' + cell.format + u'|' + QString::number(cell.bold);
            const QString want =
                it->type + u'|' + it->value + u'|' + it->format + u'|' + QString::number(it->bold);
            QVERIFY2(got == want, qPrintable(it.key() + u": "_qs + got + u" instead of "_qs + want));
        }
        const QByteArray sheet = workbookPart(path, u"xl/worksheets/sheet1.xml"_qs);
        // A frozen pane split after one row keeps the captions in view while the list scrolls.
        QVERIFY2(sheet.contains(R"(ySplit="1")") && sheet.contains(R"(state="frozen")"), sheet.constData());
        // The title given above is "My Orders: today?". Excel does not allow a colon or a question
        // mark in a sheet name, so both must be gone here.
        QVERIFY(workbookPart(path, u"xl/workbook.xml"_qs).contains(R"(name="My Orders today")"));
    }
    void csvFile_unwritablePlace_messageNamesTheFile() {
        LynxGrid grid;
        fillOrders(grid);
        QTemporaryDir folder;
        // The folder in this path does not exist, so creating the file fails whatever rights the
        // test runs with. A folder without write permission would not stop root.
        const QString path = folder.filePath(u"no such folder/orders.csv"_qs);
        QVERIFY(!grid.writeCsvFile(path));
        const auto shown = MessageBox::takeRecorded();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().text.contains(QDir::toNativeSeparators(path)), qPrintable(shown.first().text));
        QVERIFY(!QFile::exists(path));
    }

    void export_proposesTitleAndRangeInDocuments_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("CSV") << "csv";
        QTest::newRow("Excel") << "xlsx";
        QTest::newRow("PDF") << "pdf";
    }
    void export_proposesTitleAndRangeInDocuments() {
        QFETCH(QString, kind);
        LynxGrid grid;
        fillOrders(grid);
        grid.setExportInfoProvider([] {
            return LynxGridExportInfo{u"Item Wise Sales"_qs, u"Corner Grocer"_qs, QDate(2026, 5, 1),
                                      QDate(2026, 5, 14)};
        });
        // The single answer is an empty path, so the test looks just at the name that was
        // proposed, not at a written file.
        SaveDialogs::setAnswersForTests({QString()});
        if (kind == u"csv")
            grid.exportCsv();
        else if (kind == u"xlsx")
            grid.exportXlsx();
        else
            grid.savePdf();
        const QStringList proposed = SaveDialogs::takeProposedPaths();
        QCOMPARE(proposed.size(), 1);
        QCOMPARE(QFileInfo(proposed.first()).fileName(),
                 u"Item Wise Sales 01-05-2026\u201314-05-2026."_qs + kind);
    }

    void copy_data() {
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("text");
        QTest::newRow("Ctrl+C copies the selected row, without the list's totals")
            << false
            << u"Date\tName\tQty\tValue\n"
               "14-05-2026\tZoë Müller, Jr.\t1\t180.00\n"_qs;
        // Copied fields are separated by tabs and left as they are: neither the formula text nor
        // the quotes get the marks that the CSV file adds. The totals line comes along only here,
        // since it would not fit a single copied row.
        QTest::newRow("Copy all copies every row") << true
                                                   << u"Date\tName\tQty\tValue\n"
                                                      "14-05-2026\tAsha Rao\t3\t640.50\n"
                                                      "14-05-2026\tZoë Müller, Jr.\t1\t180.00\n"
                                                      "13-05-2026\t=SUM(A1)\t2\t-3.50\n"
                                                      "12-05-2026\tVikram \"Vik\" N\t4\t99.00\n"
                                                      "\t\t10\t916\n"_qs;
    }
    void copy() {
        QFETCH(bool, all);
        QFETCH(QString, text);
        LynxGrid grid;
        fillOrders(grid);
        grid.resize(600, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.selectRow(1);
        // Emptied first, so that text from an earlier run cannot pass for the result of this copy.
        QApplication::clipboard()->clear();
        if (all)
            grid.copyAll();
        else
            QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
        const QMimeData* data = QApplication::clipboard()->mimeData();
        QVERIFY(data);
        QCOMPARE(data->text(), text);
        QVERIFY(data->hasHtml());
        // These checks hold for both data rows, as the second order is part of either copy. The
        // amount must be aligned right in the table, and the hidden id 7002 must not be carried
        // along in it.
        QVERIFY(data->html().contains(u"<th>Name</th>"_qs));
        QVERIFY(data->html().contains(u"<td align=\"right\">180.00</td>"_qs));
        QVERIFY(!data->html().contains(u"7002"_qs));
    }

    void contextMenu_offersEveryAction() {
        LynxGrid grid;
        fillOrders(grid);
        // The caller owns the menu, and being declared after the grid it is deleted before it.
        std::unique_ptr<QMenu> menu(grid.createContextMenu());
        QStringList texts;
        // Separators are skipped and access key marks removed, so moving either does not break the
        // test. The order of the entries does count.
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                texts.append(action->text().remove(u'&'));
        QCOMPARE(texts, (QStringList{u"Copy"_qs, u"Copy all"_qs, u"Export to CSV…"_qs, u"Export to Excel…"_qs,
                                     u"Print…"_qs, u"Save as PDF…"_qs, u"Find…"_qs}));
    }

    void find_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("qtyTotal");
        QTest::addColumn<QString>("valueTotal");
        QTest::newRow("case ignored")
            << u"ASHA"_qs << QStringList{u"Asha Rao"_qs} << u"1 of 4 rows"_qs << u"3"_qs << u"640.5"_qs;
        QTest::newRow("accents ignored") << u"zoe mul"_qs << QStringList{u"Zoë Müller, Jr."_qs}
                                         << u"1 of 4 rows"_qs << u"1"_qs << u"180"_qs;
        QTest::newRow("accented text finds itself") << u"Müller"_qs << QStringList{u"Zoë Müller, Jr."_qs}
                                                    << u"1 of 4 rows"_qs << u"1"_qs << u"180"_qs;
        // The date matches two rows, so the totals must cover just those: 3 + 1 = 4 and 640.50 +
        // 180.00 = 820.5. Totals are shown without trailing zeros, unlike the cells.
        QTest::newRow("any shown column") << u"14-05"_qs << QStringList{u"Asha Rao"_qs, u"Zoë Müller, Jr."_qs}
                                          << u"2 of 4 rows"_qs << u"4"_qs << u"820.5"_qs;
        QTest::newRow("hidden column not searched")
            << u"7003"_qs << QStringList{} << u"0 of 4 rows"_qs << u"0"_qs << u"0"_qs;
        QTest::newRow("zero-width column not searched")
            << u"spare"_qs << QStringList{} << u"0 of 4 rows"_qs << u"0"_qs << u"0"_qs;
        QTest::newRow("a cell's end does not run into the next")
            << u"raoa"_qs << QStringList{} << u"0 of 4 rows"_qs << u"0"_qs << u"0"_qs;
    }
    void find() {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        QFETCH(QString, count);
        QFETCH(QString, qtyTotal);
        QFETCH(QString, valueTotal);
        QWidget panel;
        panel.resize(700, 400);
        auto* grid = new LynxGrid(&panel);
        grid->setGeometry(10, 10, 600, 250);
        fillOrders(*grid);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
        LynxGridFindBar* bar = grid->findBar();
        QVERIFY(bar && bar->isVisible());
        // The bar must start below the grid's bottom edge, so that it covers no rows. The panel is
        // made taller than the grid to leave room for it.
        QVERIFY(bar->geometry().top() > grid->geometry().bottom());
        for (const QChar c : typed) {
            // keyClick() takes a char, which suits ASCII. A letter such as ü is put into the box
            // directly, which still changes its text as typing would.
            if (c.unicode() < 0x80)
                QTest::keyClick(bar->textBox(), c.toLatin1());
            else
                bar->textBox()->insert(QString(c)); // typed through an input method
        }

        QStringList shown;
        // ItemCount() and CellText() go by the rows that pass the filter, so row 0 is the first
        // match and not the first order.
        for (int row = 0; row < grid->ItemCount(); ++row)
            shown.append(grid->CellText(row, 3));
        QCOMPARE(shown, names);
        QCOMPARE(bar->countLabel()->text(), count);
        QCOMPARE(grid->TotalText(4), qtyTotal);
        QCOMPARE(grid->TotalText(5), valueTotal);
        // The model also counts the totals line: with two matches it has three rows, and with none
        // it still has one.
        QCOMPARE(grid->model()->rowCount(), names.size() + 1);

        // Escape must both hide the bar and lift the filter: the four orders and the full total of
        // 916 come back.
        QTest::keyClick(bar->textBox(), Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
        QCOMPARE(grid->ItemCount(), 4);
        QCOMPARE(grid->TotalText(5), u"916"_qs);
    }

    void find_backspaceWidensAgainAndReloadKeepsTheText() {
        QWidget panel;
        auto* grid = new LynxGrid(&panel);
        grid->setGeometry(0, 0, 600, 250);
        panel.resize(640, 320);
        fillOrders(*grid);
        panel.show();
        grid->openFindBar();
        QLineEdit* box = grid->findBar()->textBox();
        // The space at the end is on purpose. It is part of the searched text and no cell contains
        // it, so nothing matches; taking it away has to bring back the two rows of that date,
        // which shows that the filter can widen as well as narrow.
        QTest::keyClicks(box, u"14-05-2026 "_qs);
        QCOMPARE(grid->ItemCount(), 0);
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(grid->ItemCount(), 2);
        // A reload under an open find bar shows the new rows that hold its text.
        grid->setRedraw(false);
        // Clear() removes the rows but not the text in the find bar. Once redraw is on again, the
        // filter "14-05-2026" applies to the new rows, and the count is out of the 2 reloaded
        // ones, not the 4 from before.
        grid->Clear();
        addOrder(*grid, u"1"_qs, u"14-05-2026"_qs, u"New"_qs, u"5"_qs, u"1.00"_qs);
        addOrder(*grid, u"2"_qs, u"01-05-2026"_qs, u"Old"_qs, u"6"_qs, u"2.00"_qs);
        grid->setRedraw(true);
        QCOMPARE(grid->ItemCount(), 1);
        QCOMPARE(grid->CellText(0, 3), u"New"_qs);
        QCOMPARE(grid->findBar()->countLabel()->text(), u"1 of 2 rows"_qs);
        QTest::mouseClick(grid->findBar()->closeButton(), Qt::LeftButton);
        QCOMPARE(grid->ItemCount(), 2);
    }

    void pdf_pagesHeadingAndTotals() {
        LynxGrid grid;
        grid.setTotalsLine(true);
        addOrderColumns(grid);
        grid.setRedraw(false);
        // 150 rows are enough to need a second page, which the repeated captions and page numbers
        // below depend on. The totals are 150 x 1 = 150 and 150 x 2.00 = 300.
        for (int i = 0; i < 150; ++i)
            addOrder(grid, QString::number(i), u"14-05-2026"_qs, u"Customer %1"_qs.arg(i), u"1"_qs,
                     u"2.00"_qs);
        grid.setRedraw(true);
        grid.setExportInfoProvider([] {
            return LynxGridExportInfo{u"My Orders"_qs, u"Corner Grocer"_qs, QDate(2026, 5, 1),
                                      QDate(2026, 5, 14)};
        });
        QTemporaryDir folder;
        const QString path = folder.filePath(u"orders.pdf"_qs);
        // savePdf() asks for a file name, unlike writePdfFile(), so the answer has to be in place
        // before the call.
        SaveDialogs::setAnswersForTests({path});
        grid.savePdf();
        const QStringList pages = pdfPages(path);
        QVERIFY2(pages.size() >= 2, "pdftotext (poppler-utils) must be installed");
        const QString& first = pages.first();
        for (const QString& expected :
             {u"My Orders"_qs, u"Corner Grocer"_qs, u"From 01-05-2026 to 14-05-2026"_qs,
              u"Printed 14-05-2026 14:05"_qs, u"Customer 0"_qs, u"Page 1 of %1"_qs.arg(pages.size())})
            QVERIFY2(first.contains(expected), qPrintable(expected + u" not in:\n"_qs + first));
        // pdftotext keeps columns apart with a varying number of spaces, hence the \s+ between the
        // captions. The same pattern is tried on the last page, where the captions have to be
        // repeated.
        QVERIFY(QRegularExpression(u"Date\\s+Name\\s+Qty\\s+Value"_qs).match(first).hasMatch());
        QVERIFY(!first.contains(u"spare"_qs));
        const QString& last = pages.last();
        QVERIFY(QRegularExpression(u"Date\\s+Name\\s+Qty\\s+Value"_qs).match(last).hasMatch());
        QVERIFY(last.contains(u"Customer 149"_qs));
        QVERIFY(QRegularExpression(u"150\\s+300"_qs).match(last).hasMatch());
        // arg() replaces both %1 marks with the page count, so for three pages this looks for
        // "Page 3 of 3".
        QVERIFY(last.contains(u"Page %1 of %1"_qs.arg(pages.size())));
        QCOMPARE(pdfPageSize(path), u"portrait"_qs);
    }

    void pdf_wideColumnsTurnLandscape() {
        LynxGrid grid;
        // Twelve columns of 1000 add up to 12000, against 5400 for the order list, which stays
        // portrait in the test above. This one sets neither totals nor export information, so the
        // PDF must also come out without them.
        for (int c = 0; c < 12; ++c)
            grid.AddColumn(u"Column %1"_qs.arg(c), 1000);
        grid.setRedraw(false);
        const int row = grid.AddItem(u"a fairly long text in the first column"_qs);
        for (int c = 1; c < 12; ++c)
            grid.setCellText(row, c, u"text %1 of the row"_qs.arg(c));
        grid.setRedraw(true);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"wide.pdf"_qs);
        QVERIFY(grid.writePdfFile(path));
        QCOMPARE(pdfPageSize(path), u"landscape"_qs);
        const QStringList pages = pdfPages(path);
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages.first().contains(u"Page 1 of 1"_qs));
    }

    void print_goesThroughThePrintDialog() {
        LynxGrid grid;
        fillOrders(grid);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"printed.pdf"_qs);
        // The second list holds the answers for the print dialog, the first those for save
        // dialogs. Printing into a PDF file lets the test read the pages back without a printer.
        SaveDialogs::setAnswersForTests({}, {path});
        grid.printRows();
        const QStringList pages = pdfPages(path);
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages.first().contains(u"Asha Rao"_qs));
    }
};

QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
