/*
 * Opens the system's save and print dialogs, or answers from two queues once setAnswersForTests()
 * has been called. Save and print requests use separate queues, and the paths proposed to the save
 * dialog are collected until takeProposedPaths() empties them.
 */
#include "SaveDialogs.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace orvane {

namespace {

bool g_answering = false;
QStringList g_savePaths;
QStringList g_printerPaths;
QStringList g_proposed;

} // namespace

QString SaveDialogs::saveFileName(QWidget* parent, const QString& caption, const QString& proposedPath,
                                  const QString& filter) {
    if (g_answering) {
        g_proposed.append(proposedPath);
        return g_savePaths.isEmpty() ? QString() : g_savePaths.takeFirst();
    }
    return QFileDialog::getSaveFileName(parent, caption, proposedPath, filter);
}

bool SaveDialogs::choosePrinter(QWidget* parent, QPrinter& printer) {
    if (g_answering) {
        const QString path = g_printerPaths.isEmpty() ? QString() : g_printerPaths.takeFirst();
        // An exhausted queue and a queued empty path both count as cancelling, and the printer is
        // then left unchanged.
        if (path.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    }
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void SaveDialogs::setAnswersForTests(const QStringList& savePaths, const QStringList& printerPdfPaths) {
    // Each call replaces both queues and drops the proposals collected so far; answering stays on
    // afterwards.
    g_answering = true;
    g_savePaths = savePaths;
    g_printerPaths = printerPdfPaths;
    g_proposed.clear();
}

bool SaveDialogs::isAnsweringForTests() {
    return g_answering;
}

QStringList SaveDialogs::takeProposedPaths() {
    return std::exchange(g_proposed, {});
}

} // namespace orvane
