#pragma once

#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

namespace orvane {

// The dialogs in which a person picks where a file goes or which printer prints. Tests queue the answers
// instead of waiting for a person.
class SaveDialogs {
public:
    // The path chosen, empty when the person cancelled; the dialog opens on proposedPath.
    static QString saveFileName(QWidget* parent, const QString& caption, const QString& proposedPath,
                                const QString& filter);
    // The print dialog for printer; false when the person cancelled.
    static bool choosePrinter(QWidget* parent, QPrinter& printer);

    // Tests: each save dialog takes the next path (an empty one cancels) and its proposed path is kept;
    // each print dialog takes the next path and prints to that PDF file instead (an empty one cancels).
    static void setAnswersForTests(const QStringList& savePaths, const QStringList& printerPdfPaths = {});
    static bool isAnsweringForTests();
    static QStringList takeProposedPaths();
};

} // namespace orvane
