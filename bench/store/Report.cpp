/*
 * Gathers a run's figures into sections and renders them as Markdown, with the machine-read target
 * lines kept in a list of their own. startSection must come before add or note, since both write
 * to the last section and QList::last needs a non-empty list. Rendering changes nothing, so the
 * two outputs can be taken in either order.
 */
#include "Report.h"

namespace orvane::bench {

void Report::startSection(const QString& title) {
    m_sections.append({title, {}, {}});
}

void Report::add(const QString& figure, const QString& value, const QString& ratio, const QString& target) {
    m_sections.last().rows.append({figure, value, ratio, target});
}

void Report::note(const QString& line) {
    m_sections.last().notes.append(line);
}

void Report::target(const QString& name, double measured, double limit, bool met) {
    // Ratios (limits below 10, such as 1.15) keep two decimals; times and memory one.
    const int decimals = limit < 10 ? 2 : 1;
    // A measured 1.38 against 1.15 gives "1.38 1.15 1.20 MISSED"; a limit of zero prints the ratio
    // as 0.00 instead of dividing.
    m_targets << QStringLiteral("TARGET %1 %2 %3 %4 %5")
                     .arg(name)
                     .arg(measured, 0, 'f', decimals)
                     .arg(limit, 0, 'f', decimals)
                     .arg(limit > 0 ? measured / limit : 0.0, 0, 'f', 2)
                     .arg(verdict(met));
}

QString Report::targetLines() const {
    return m_targets.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString Report::ms(double value) {
    return QString::number(value, 'f', value < 10 ? 2 : value < 1000 ? 1 : 0) + QStringLiteral(" ms");
}

QString Report::times(double ratio) {
    return QString::number(ratio, 'f', 2) + QLatin1Char('x');
}

QString Report::markdown() const {
    QString out;
    for (const Section& section : m_sections) {
        out += QStringLiteral("\n### ") + section.title + QStringLiteral("\n\n");
        out += QStringLiteral("| Figure | Value | Ratio | Target |\n|---|---:|---:|---|\n");
        // One arg call fills the four cells in a single pass, so a "%2" inside a cell's text stays
        // as it is.
        for (const Row& row : section.rows)
            out +=
                QStringLiteral("| %1 | %2 | %3 | %4 |\n").arg(row.figure, row.value, row.ratio, row.target);
        for (const QString& line : section.notes)
            out += QStringLiteral("\n") + line + QLatin1Char('\n');
    }
    return out;
}

} // namespace orvane::bench
