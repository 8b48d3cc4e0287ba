/*
 * Shows the wait cursor while requests run: overlapping starts are counted, so only the last
 * finish brings the pointer back.
 */
#include "BusyIndicator.h"

#include <QCursor>
#include <QGuiApplication>

namespace orvane {

void BusyIndicator::requestStarted() {
    if (m_depth++ == 0)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void BusyIndicator::requestProgress(qint64, qint64) {}

void BusyIndicator::requestFinished() {
    if (m_depth > 0 && --m_depth == 0)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace orvane
