#pragma once

#include <QDate>
#include <QString>

namespace orvane {
class Database;
class frmAccounts;
} // namespace orvane

namespace orvane::bench {

class Report;

// Each sales view for one month and for the whole two years: the view's rows and the fill of the main
// window's own grid (painted), against the same statement stepped bare through the engine.
void measureViews(Report& report, Database& db, frmAccounts& window, const QDate& today, qint64 lines,
                  int runs, const QString& size);

} // namespace orvane::bench
