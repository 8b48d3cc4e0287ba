#include "platform/base/Clock.h"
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

using namespace orvane;

namespace {

// An order list: a hidden id, a zero-width column, texts, a date, two number columns and a totals line.
void addOrderColumns(LynxGrid& grid) {
    grid.AddColumn(u"ID"_qs, 0, 4, 0, QString(), QString(), 4, false, 0, false);
    grid.AddColumn(u"Spare"_qs, 0);
    grid.AddColumn(u"Date"_qs, 1200);
    grid.AddColumn(u"Name"_qs, 2500);
    grid.AddColumn(u"Qty"_qs, 700, 6, LynxGrid::TypeNumber);
    grid.AddColumn(u"Value"_qs, 1000, 6, LynxGrid::TypeNumber);
}

void addOrder(LynxGrid& grid, const QString& id, const QString& date, const QString& name, const QString& qty,
              const QString& value) {
    const int row = grid.AddItem(id);
    grid.setCellText(row, 1, u"spare"_qs);
    grid.setCellText(row, 2, date);
    grid.setCellText(row, 3, name);
    grid.setCellText(row, 4, qty);
    grid.setCellText(row, 5, value);
}

void fillOrders(LynxGrid& grid) {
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
    QProcess process;
    process.start(u"pdftotext"_qs, {u"-layout"_qs, path, u"-"_qs});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QChar(u'\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QString pdfPageSize(const QString& path) {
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

class TestGridExport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        MessageBox::setRecording(true);
        Clock::setForTests(QDateTime(QDate(2026, 5, 14), QTime(14, 5)));
    }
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
        QTest::newRow("= formula gets an apostrophe") << u"=SUM(A1)"_qs << u"\"'=SUM(A1)\""_qs;
        QTest::newRow("+ formula gets an apostrophe") << u"+1+cmd"_qs << u"\"'+1+cmd\""_qs;
        QTest::newRow("- formula gets an apostrophe") << u"-2+3"_qs << u"\"'-2+3\""_qs;
        QTest::newRow("@ formula gets an apostrophe") << u"@SUM(1)"_qs << u"\"'@SUM(1)\""_qs;
        QTest::newRow("formula with comma and quote")
            << u"=HYPERLINK(\"x\",1)"_qs << u"\"'=HYPERLINK(\"\"x\"\",1)\""_qs;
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
        QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBF"
                                            "Date,Name,Qty,Value\r\n,,0,0\r\n"));
    }

    void csvFile_stoppedExportLeavesNothing() {
        LynxGrid grid;
        addOrderColumns(grid);
        grid.setRedraw(false);
        for (int i = 0; i < 20000; ++i)
            addOrder(grid, QString::number(i), u"14-05-2026"_qs, u"Customer %1"_qs.arg(i), u"1"_qs,
                     u"2.00"_qs);
        grid.setRedraw(true);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"orders.csv"_qs);
        int calls = 0;
        QVERIFY(!grid.writeCsvFile(path, [&calls](qint64 done, qint64 total) {
            ++calls;
            return done < total / 2;
        }));
        QVERIFY(calls > 1);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(MessageBox::takeRecorded().isEmpty());
    }

    void csvFile_unwritablePlace_messageNamesTheFile() {
        LynxGrid grid;
        fillOrders(grid);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"no such folder/orders.csv"_qs);
        QVERIFY(!grid.writeCsvFile(path));
        const auto shown = MessageBox::takeRecorded();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().text.contains(QDir::toNativeSeparators(path)), qPrintable(shown.first().text));
        QVERIFY(!QFile::exists(path));
    }

    void exportCsv_proposesTitleAndRangeInDocuments() {
        LynxGrid grid;
        fillOrders(grid);
        grid.setExportInfoProvider([] {
            return LynxGridExportInfo{u"Item Wise Sales"_qs, u"Corner Grocer"_qs, QDate(2026, 5, 1),
                                      QDate(2026, 5, 14)};
        });
        SaveDialogs::setAnswersForTests({QString()});
        grid.exportCsv();
        const QStringList proposed = SaveDialogs::takeProposedPaths();
        QCOMPARE(proposed.size(), 1);
        QCOMPARE(QFileInfo(proposed.first()).fileName(),
                 u"Item Wise Sales 01-05-2026\u201314-05-2026.csv"_qs);
    }

    void copy_data() {
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("text");
        QTest::newRow("Ctrl+C copies the selected row") << false
                                                        << u"Date\tName\tQty\tValue\n"
                                                           "14-05-2026\tZoë Müller, Jr.\t1\t180.00\n"
                                                           "\t\t10\t916\n"_qs;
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
        QApplication::clipboard()->clear();
        if (all)
            grid.copyAll();
        else
            QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
        const QMimeData* data = QApplication::clipboard()->mimeData();
        QVERIFY(data);
        QCOMPARE(data->text(), text);
        QVERIFY(data->hasHtml());
        QVERIFY(data->html().contains(u"<th>Name</th>"_qs));
        QVERIFY(data->html().contains(u"<td align=\"right\">180.00</td>"_qs));
        QVERIFY(!data->html().contains(u"7002"_qs));
    }

    void contextMenu_offersEveryAction() {
        LynxGrid grid;
        fillOrders(grid);
        std::unique_ptr<QMenu> menu(grid.createContextMenu());
        QStringList texts;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                texts.append(action->text().remove(u'&'));
        QCOMPARE(texts, (QStringList{u"Copy"_qs, u"Copy all"_qs, u"Export to CSV…"_qs, u"Print…"_qs,
                                     u"Save as PDF…"_qs, u"Find…"_qs}));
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
        QVERIFY(bar->geometry().top() > grid->geometry().bottom());
        for (const QChar c : typed) {
            if (c.unicode() < 0x80)
                QTest::keyClick(bar->textBox(), c.toLatin1());
            else
                bar->textBox()->insert(QString(c)); // typed through an input method
        }

        QStringList shown;
        for (int row = 0; row < grid->ItemCount(); ++row)
            shown.append(grid->CellText(row, 3));
        QCOMPARE(shown, names);
        QCOMPARE(bar->countLabel()->text(), count);
        QCOMPARE(grid->TotalText(4), qtyTotal);
        QCOMPARE(grid->TotalText(5), valueTotal);
        QCOMPARE(grid->model()->rowCount(), names.size() + 1);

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
        QTest::keyClicks(box, u"14-05-2026 "_qs);
        QCOMPARE(grid->ItemCount(), 0);
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(grid->ItemCount(), 2);
        // A reload under an open find bar shows the new rows that hold its text.
        grid->setRedraw(false);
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
        SaveDialogs::setAnswersForTests({path});
        grid.savePdf();
        const QStringList pages = pdfPages(path);
        QVERIFY2(pages.size() >= 2, "pdftotext (poppler-utils) must be installed");
        const QString& first = pages.first();
        for (const QString& expected :
             {u"My Orders"_qs, u"Corner Grocer"_qs, u"From 01-05-2026 to 14-05-2026"_qs,
              u"Printed 14-05-2026 14:05"_qs, u"Customer 0"_qs, u"Page 1 of %1"_qs.arg(pages.size())})
            QVERIFY2(first.contains(expected), qPrintable(expected + u" not in:\n"_qs + first));
        QVERIFY(QRegularExpression(u"Date\\s+Name\\s+Qty\\s+Value"_qs).match(first).hasMatch());
        QVERIFY(!first.contains(u"spare"_qs));
        const QString& last = pages.last();
        QVERIFY(QRegularExpression(u"Date\\s+Name\\s+Qty\\s+Value"_qs).match(last).hasMatch());
        QVERIFY(last.contains(u"Customer 149"_qs));
        QVERIFY(QRegularExpression(u"150\\s+300"_qs).match(last).hasMatch());
        QVERIFY(last.contains(u"Page %1 of %1"_qs.arg(pages.size())));
        QCOMPARE(pdfPageSize(path), u"portrait"_qs);
    }

    void pdf_wideColumnsTurnLandscape() {
        LynxGrid grid;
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
        SaveDialogs::setAnswersForTests({}, {path});
        grid.printRows();
        const QStringList pages = pdfPages(path);
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages.first().contains(u"Asha Rao"_qs));
    }
};

QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
