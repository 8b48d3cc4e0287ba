// What the grid's context menu does: copy, CSV and Excel export, printing, PDF and the find bar.
#include "AtomicFile.h"
#include "LynxGrid.h"
#include "LynxGridExport.h"
#include "LynxGridFindBar.h"
#include "LynxGridPrint.h"
#include "LynxGridXlsx.h"
#include "MessageBox.h"
#include "SaveDialogs.h"
#include "WorkProgress.h"
#include "platform/base/Clock.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPdfWriter>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace orvane {

namespace {

// Rows above which a copy or file shows the busy pointer and the progress window.
constexpr int quickRows = 20000;

// Builds the full path a save dialog starts from. The file name is only joined to the folder, and
// nothing is created on disk. The home folder stands in when the system names no documents folder.
QString documentsPath(const QString& fileName) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(fileName);
}

} // namespace

// The provider is kept and called afresh by each ExportInfo(), so whatever it captures must stay
// valid for as long as the grid holds it. An empty function brings back the default title.
void LynxGrid::setExportInfoProvider(std::function<LynxGridExportInfo()> provider) {
    m_exportInfo = std::move(provider);
}

// One export may call this more than once, for the proposed file name and again for the title
// inside the file, so the provider should be cheap and free of side effects. A title of blanks
// counts as missing: "  " gives way to the object name, or to "List" when the grid has none.
LynxGridExportInfo LynxGrid::ExportInfo() const {
    LynxGridExportInfo info;
    if (m_exportInfo)
        info = m_exportInfo();
    if (info.title.trimmed().isEmpty())
        info.title = objectName().isEmpty() ? tr("List") : objectName();
    return info;
}

// The enabled states are worked out once, as the menu is built, and do not follow a load that
// starts or ends while it is open. The menu is a child of the grid, so a caller that does not
// delete it keeps it until the grid goes.
QMenu* LynxGrid::createContextMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(objectName() + QStringLiteral("Menu"));
    // While a staged load brings the rest, what takes every row waits for it.
    const bool rows = ItemCount() > 0 && !m_rowsComing;
    QAction* copy = menu->addAction(tr("&Copy"), this, &LynxGrid::copySelection);
    // The menu exists only while it is in use, so keyPressEvent() is what answers the key at other
    // times.
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(!gridexport::selectedRows(*this).isEmpty());
    menu->addAction(tr("Copy &all"), this, &LynxGrid::copyAll)->setEnabled(rows);
    menu->addSeparator();
    menu->addAction(tr("&Export to CSV…"), this, &LynxGrid::exportCsv)->setEnabled(!m_rowsComing);
    menu->addAction(tr("Export to E&xcel…"), this, &LynxGrid::exportXlsx)->setEnabled(!m_rowsComing);
    menu->addAction(tr("&Print…"), this, &LynxGrid::printRows)->setEnabled(!m_rowsComing);
    menu->addAction(tr("Save as P&DF…"), this, &LynxGrid::savePdf)->setEnabled(!m_rowsComing);
    menu->addSeparator();
    QAction* find = menu->addAction(tr("&Find…"), this, &LynxGrid::openFindBar);
    find->setShortcut(QKeySequence::Find);
    // Not tied to the row count: ItemCount() is 0 when a find matches nothing, and the user must
    // still be able to reach the bar and change its text.
    find->setEnabled(!m_rowsComing);
    return menu;
}

void LynxGrid::showContextMenu(const QPoint& globalPos) {
    QMenu* menu = createContextMenu();
    // popup() returns at once, so the menu cannot be deleted here. Without this attribute each
    // opening would leave one more hidden menu under the grid.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void LynxGrid::contextMenuEvent(QContextMenuEvent* event) {
    // Only a mouse click points at a row. The row under it becomes current before the menu is
    // built, because Copy is enabled from the selection at that moment. A click past the last item
    // leaves the current row alone.
    if (event->reason() == QContextMenuEvent::Mouse) {
        const QModelIndex index = indexAt(viewport()->mapFromGlobal(event->globalPos()));
        if (index.isValid() && index.row() < ItemCount())
            setCurrentIndex(index);
    }
    event->accept();
    showContextMenu(event->globalPos());
}

// Works during a staged load too, since it takes only rows already selected. With nothing selected
// the clipboard keeps what it held.
void LynxGrid::copySelection() {
    const QList<int> rows = gridexport::selectedRows(*this);
    if (rows.isEmpty())
        return;
    // The totals line cannot be selected, and the whole list's totals under one row would read as its own:
    // it goes with Copy all only.
    QApplication::clipboard()->setMimeData(gridexport::mimeData(*this, rows, false));
}

// Checks for a staged load itself, as it can be called without the menu. The clipboard takes
// ownership of the data. Override cursors stack, so no return may come between setting and
// restoring: 20000 rows show no busy pointer, 20001 do.
void LynxGrid::copyAll() {
    if (m_rowsComing)
        return;
    const bool long_ = ItemCount() > quickRows;
    if (long_)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    QApplication::clipboard()->setMimeData(gridexport::mimeData(*this, gridexport::allRows(*this)));
    if (long_)
        QApplication::restoreOverrideCursor();
}

// Both texts go in through one arg() call, so a path that happens to hold "%2" is not taken for a
// placeholder.
void LynxGrid::reportUnwritable(const QString& path, const QString& reason) {
    MessageBox::show(
        this, tr("The file \"%1\" could not be written: %2").arg(QDir::toNativeSeparators(path), reason),
        tr("Orvane Admin Panel"), MessageBox::Icon::Warning);
}

void LynxGrid::exportCsv() {
    if (m_rowsComing)
        return;
    const QString path = SaveDialogs::saveFileName(
        this, tr("Export to CSV"),
        documentsPath(gridexport::proposedFileName(ExportInfo(), QStringLiteral("csv"))),
        tr("CSV files (*.csv)"));
    if (path.isEmpty())
        return;
    // The count is of rows in view: with 12 of 500 left by the find bar, it says 12.
    WorkProgress progress(window(), tr("Exporting %1 rows to CSV...").arg(ItemCount()));
    if (writeCsvFile(path, progress.callback()))
        tellSaved(path);
}

// A save ends by naming where the file went, with its folder a click away.
void LynxGrid::tellSaved(const QString& path) {
    const QString native = QDir::toNativeSeparators(path);
    if (MessageBox::ask(this, tr("The list was saved as \"%1\".").arg(native), tr("Orvane Admin Panel"),
                        tr("Open Folder"), tr("OK"), MessageBox::Icon::Information))
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

// Three ways to end: Done and committed gives true; Stopped drops the file without a message, as
// the user asked for it; Failed, or a commit that fails, drops it and reports why.
bool LynxGrid::saveFile(const QString& path, const FileWriter& write) {
    AtomicFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        reportUnwritable(path, file.errorString());
        return false;
    }
    QString reason;
    const WorkOutcome outcome = write(file, reason);
    // commit() runs only after Done, so a half-written file cannot take the target's place.
    if (outcome == WorkOutcome::Done && file.commit())
        return true;
    // An error of the file itself outranks the writer's reason, and it is read before discard() so
    // that it still tells of the write.
    if (reason.isEmpty() || file.failed())
        reason = file.errorString();
    file.discard();
    if (outcome != WorkOutcome::Stopped)
        reportUnwritable(path, reason);
    return false;
}

// The writer sets no reason, so a failure is explained by the file's own error.
bool LynxGrid::writeCsvFile(const QString& path, const WorkProgressFn& progress) {
    return saveFile(path,
                    [&](QIODevice& file, QString&) { return gridexport::writeCsv(*this, file, progress); });
}

void LynxGrid::exportXlsx() {
    if (m_rowsComing)
        return;
    QString path = SaveDialogs::saveFileName(
        this, tr("Export to Excel"),
        documentsPath(gridexport::proposedFileName(ExportInfo(), QStringLiteral("xlsx"))),
        tr("Excel workbooks (*.xlsx)"));
    if (path.isEmpty())
        return;
    // A spreadsheet program opens a workbook by its ending only.
    if (!path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    WorkProgress progress(window(), tr("Exporting %1 rows to Excel...").arg(ItemCount()));
    if (writeXlsxFile(path, progress.callback()))
        tellSaved(path);
}

// Works in two stages: build the workbook in the temporary folder, then copy it through
// saveFile(). The folder and its contents go when `work` leaves scope, on every return. Progress
// is passed to the first stage only, so the copy cannot be stopped.
bool LynxGrid::writeXlsxFile(const QString& path, const WorkProgressFn& progress) {
    // The writer makes its workbook by name, so it builds it in a folder of its own; the finished workbook
    // then goes to its place the way every other file does.
    const QTemporaryDir work;
    if (!work.isValid()) {
        reportUnwritable(path, work.errorString());
        return false;
    }
    const QString book = work.filePath(QStringLiteral("list.xlsx"));
    QString reason;
    const WorkOutcome built =
        gridexport::writeXlsx(*this, book, ExportInfo().title, work.path(), progress, reason);
    if (built != WorkOutcome::Done) {
        // A stop stays silent, as in saveFile(). The message names the path the user chose, not
        // the temporary workbook.
        if (built == WorkOutcome::Failed)
            reportUnwritable(path, reason);
        return false;
    }
    return saveFile(path, [&book](QIODevice& file, QString& why) {
        QFile from(book);
        if (!from.open(QIODevice::ReadOnly)) {
            why = from.errorString();
            return WorkOutcome::Failed;
        }
        QByteArray chunk;
        // Copies in pieces of 1 MiB to keep memory use flat: a 2.5 MiB workbook takes reads of 1,
        // 1 and 0.5 MiB, and the empty fourth ends the loop. A short write leaves `why` empty, so
        // saveFile() gives the target's error.
        while (!(chunk = from.read(1 << 20)).isEmpty())
            if (file.write(chunk) != chunk.size())
                return WorkOutcome::Failed;
        // An empty read means either the end or an error. Without this check a workbook cut short
        // would be committed as whole.
        if (from.error() != QFileDevice::NoError) {
            why = from.errorString();
            return WorkOutcome::Failed;
        }
        return WorkOutcome::Done;
    });
}

void LynxGrid::printRows() {
    if (m_rowsComing)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(ExportInfo().title);
    if (!SaveDialogs::choosePrinter(this, printer))
        return;
    WorkProgress progress(window(), tr("Printing %1 rows...").arg(ItemCount()));
    const WorkOutcome outcome =
        gridexport::printGrid(*this, printer, ExportInfo(), Clock::now(), progress.callback());
    // Aborting cancels the job, so that a stopped run does not end as an ordinary, shorter
    // printout.
    if (outcome == WorkOutcome::Stopped)
        printer.abort();
    else if (outcome == WorkOutcome::Failed)
        MessageBox::show(this, tr("The list could not be printed."), tr("Orvane Admin Panel"),
                         MessageBox::Icon::Warning);
}

void LynxGrid::savePdf() {
    if (m_rowsComing)
        return;
    const QString path = SaveDialogs::saveFileName(
        this, tr("Save as PDF"),
        documentsPath(gridexport::proposedFileName(ExportInfo(), QStringLiteral("pdf"))),
        tr("PDF files (*.pdf)"));
    if (path.isEmpty())
        return;
    WorkProgress progress(window(), tr("Saving %1 rows as PDF...").arg(ItemCount()));
    if (writePdfFile(path, progress.callback()))
        tellSaved(path);
}

bool LynxGrid::writePdfFile(const QString& path, const WorkProgressFn& progress) {
    return saveFile(path, [&](QIODevice& file, QString&) {
        // Fetched once, so the document's title and its pages come from the same answer of the
        // provider.
        const LynxGridExportInfo info = ExportInfo();
        QPdfWriter writer(&file);
        writer.setResolution(300);
        writer.setTitle(info.title);
        writer.setCreator(tr("Orvane Admin Panel"));
        // The writer ends its document when it goes, before the file is committed.
        return gridexport::printGrid(*this, writer, info, Clock::now(), progress);
    });
}

// The bar is made on the first opening and reused afterwards, while prepareFind() runs on every
// opening, before the bar can pass any text to the model.
void LynxGrid::openFindBar() {
    if (m_rowsComing)
        return;
    if (!m_findBar)
        m_findBar = new LynxGridFindBar(this);
    const bool long_ = ItemCount() > quickRows;
    if (long_)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    m_model.prepareFind();
    if (long_)
        QApplication::restoreOverrideCursor();
    m_findBar->open();
}

} // namespace orvane
