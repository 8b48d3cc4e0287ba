#pragma once

#include "LynxGridExport.h"

#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

namespace orvane {

// Long work in the window's own thread: the busy pointer at once and, from half a second, a progress
// window with Cancel. The work reports through callback(), which answers false once Cancel was pressed.
class WorkProgress {
public:
    WorkProgress(QWidget* parent, const QString& label);
    ~WorkProgress();
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;

    bool step(qint64 done, qint64 total);
    WorkProgressFn callback() {
        return [this](qint64 done, qint64 total) { return step(done, total); };
    }

private:
    QPointer<QProgressDialog> m_dialog;
    int m_shown = -1; // the per mille last shown
};

} // namespace orvane
