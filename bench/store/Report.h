#pragma once

#include <QList>
#include <QString>

namespace orvane::bench {

// The figures of one run, printed as Markdown tables, one per store size.
class Report {
public:
    void startSection(const QString& title);
    // value: "123.4 ms", "210 MiB"...; ratio: to the engine's limit or the bare statement; target: the
    // target and whether it holds ("<= 1.3x: yes").
    void add(const QString& figure, const QString& value, const QString& ratio = QString(),
             const QString& target = QString());
    void note(const QString& line);
    // One target for the machine-read lines printed last: "TARGET <name> <measured> <limit> <ratio>
    // met|MISSED".
    void target(const QString& name, double measured, double limit, bool met);
    QString targetLines() const;
    QString markdown() const;

    static QString ms(double value);
    static QString times(double ratio);
    static QString verdict(bool met) { return met ? QStringLiteral("met") : QStringLiteral("MISSED"); }

private:
    struct Row {
        QString figure, value, ratio, target;
    };
    struct Section {
        QString title;
        QList<Row> rows;
        QStringList notes;
    };
    QList<Section> m_sections;
    QStringList m_targets;
};

} // namespace orvane::bench
