#pragma once

#include "platform/net/HttpClient.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace orvane {

// Shows that a window waits for the web service: a busy pointer at once, and from half a second a
// small progress window with the transfer's progress and a Cancel button, which takes the keyboard focus
// and also answers Escape. While a request runs it
// keeps clicks and keys away from every window but its own, so no second handler can start.
class BusyIndicator : public QObject, public HttpProgressObserver {
    Q_OBJECT
public:
    // window: the window the progress window belongs to (none: a window of its own).
    explicit BusyIndicator(QWidget* window = nullptr);
    ~BusyIndicator() override;

    void requestStarted() override;
    void requestProgress(qint64 bytesDone, qint64 bytesTotal) override;
    void requestFinished() override;
    void recordsWritten(qint64 count, const QString& whatTheyAre) override;
    bool cancelRequested() override;
    bool handlesUserInput() const override { return true; }

    // The progress window while it shows, for tests; null otherwise.
    QDialog* progressWindow() const;
    QPushButton* cancelButton() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void endBusy();
    void showProgressWindow();
    void showProgress();
    bool belongsToProgressWindow(QObject* object) const;

    QPointer<QWidget> m_window;
    QPointer<QDialog> m_dialog;
    QLabel* m_label = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
    QTimer m_showTimer;
    int m_depth = 0; // requests in flight; only the outermost one shows and hides
    bool m_busy = false;
    bool m_cancelled = false;
    qint64 m_bytesDone = 0;
    qint64 m_bytesTotal = 0;
    qint64 m_records = 0;
    QString m_recordsAre;
};

} // namespace orvane
