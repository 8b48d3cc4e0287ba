#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace orvane {

// While the orders are brought up to date in the background, the local copy is the download's: the
// window's side bar, grids and scroll bars stay usable as during a Refresh, and every other control of
// the window, rather than wait on work the owner did not ask for, stops that work (`stop`) and says so
// where it was clicked; the owner clicks again once it has stopped. Closing the window stops the work
// and closes the window when it has ended. Windows opened meanwhile (a grid's menu, a save dialog) are
// the owner's own.
class LiveInputGate : public QObject {
    Q_OBJECT
public:
    LiveInputGate(QWidget* window, const QList<QWidget*>& open, std::function<void()> stop);
    ~LiveInputGate() override;
    LiveInputGate(const LiveInputGate&) = delete;
    LiveInputGate& operator=(const LiveInputGate&) = delete;

    // The window asked to close meanwhile.
    bool closeAsked() const { return m_closeAsked; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool reachesOpenWidget(QWidget* widget) const;

    QPointer<QWidget> m_window;
    QList<QPointer<QWidget>> m_open;
    std::function<void()> m_stop;
    bool m_closeAsked = false;
};

} // namespace orvane
