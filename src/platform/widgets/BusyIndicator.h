#pragma once

#include "platform/net/HttpClient.h"

#include <QList>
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
// and also answers Escape (as does Escape before the progress window shows). While a request runs it
// keeps clicks and keys away from every window but its own, so no second handler can start; closing a
// window then asks first, and cancels the work when the owner confirms, closing the window once it ends.
// A Cancel is answered at once ("Cancelling..."); one that comes once the new copy is being saved is
// told, when the work ends, that the new copy was kept.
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
    void cancelling() override;
    void cancelTooLate(const QString& whatItHolds) override;
    bool handlesUserInput() const override { return true; }

    // For the length of a scope, the work under way lets the window work: input reaches the `open` widgets
    // (and what they are inside of) and the windows they open (menus, save dialogs); every other control
    // waits, saying so when clicked. Escape and closing still cancel as above.
    class WindowWorks {
    public:
        WindowWorks(BusyIndicator& busy, const QList<QWidget*>& open);
        ~WindowWorks();
        WindowWorks(const WindowWorks&) = delete;
        WindowWorks& operator=(const WindowWorks&) = delete;

    private:
        BusyIndicator& m_busy;
    };
    // True while any work runs (a request, a download), whether or not it lets the window work.
    bool isBusy() const { return m_busy; }
    // True while work runs that lets the window work.
    bool lettingWindowWork() const { return m_busy && !m_open.isEmpty(); }

    // The progress window while it shows, for tests; null otherwise.
    QDialog* progressWindow() const;
    QPushButton* cancelButton() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void endBusy();
    void cancel();
    void askToClose(QWidget* window);
    void showProgressWindow();
    void showProgress();
    bool belongsToProgressWindow(QObject* object) const;
    bool reachesOpenWidget(QObject* object) const;
    void tellToWait(QObject* object, QEvent* event);

    QPointer<QWidget> m_window;
    QPointer<QDialog> m_dialog;
    QLabel* m_label = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
    QTimer m_showTimer;
    int m_depth = 0; // requests in flight; only the outermost one shows and hides
    bool m_busy = false;
    bool m_cancelled = false;
    bool m_asking = false;                  // the question on closing a window is up: its box takes input
    QPointer<QWidget> m_closeAfter;         // closed once the work has ended
    QString m_tooLateFor;                   // what a Cancel came too late for ("orders"), empty for none
    QList<QPointer<QWidget>> m_open;        // widgets that take input while the work runs (WindowWorks)
    QList<QPointer<QWidget>> m_heldWindows; // windows that were up when the work began
    qint64 m_bytesDone = 0;
    qint64 m_bytesTotal = 0;
    qint64 m_records = 0;
    QString m_recordsAre;
};

} // namespace orvane
