#pragma once

#include "mainwindow/PerformanceChart.h"

#include <QBarCategoryAxis>
#include <QCategoryAxis>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QValueAxis>

namespace orvane::test {

// The text a label item of a chart shows; empty for other items.
inline QString textOf(const QGraphicsItem* item) {
    if (const auto* text = dynamic_cast<const QGraphicsTextItem*>(item))
        return text->toPlainText();
    if (const auto* simple = dynamic_cast<const QGraphicsSimpleTextItem*>(item))
        return simple->text();
    return QString();
}

// What is wrong with the labels of a chart's axes as the owner sees them: a day, name or figure not drawn,
// one drawn outside what the view shows without scrolling (or, `scrolled`, outside what it scrolls to), or
// two drawn over each other.
inline QStringList chartLabelProblems(const PerformanceChart& chart, bool scrolled = false) {
    QStringList wanted;
    for (QAbstractAxis* axis : chart.chart()->axes()) {
        if (auto* days = qobject_cast<QCategoryAxis*>(axis)) {
            wanted << days->categoriesLabels();
        } else if (auto* names = qobject_cast<QBarCategoryAxis*>(axis)) {
            wanted << names->categories();
        } else if (const auto* values = qobject_cast<QValueAxis*>(axis)) {
            for (double v = values->min(); v <= values->max() + values->tickInterval() / 2;
                 v += values->tickInterval())
                wanted << QString::asprintf(qPrintable(values->labelFormat()), v);
        }
    }
    wanted.removeAll(QString());
    QStringList problems;
    QList<std::pair<QString, QRectF>> drawn;
    const QRectF view =
        (scrolled ? chart.sceneRect() : chart.mapToScene(chart.viewport()->rect()).boundingRect())
            .adjusted(-1, -1, 1, 1);
    for (const QGraphicsItem* item : chart.scene()->items()) {
        const QString text = textOf(item);
        if (!item->isVisible() || !wanted.contains(text))
            continue;
        const QRectF at = item->sceneBoundingRect();
        if (!view.contains(at))
            problems << QStringLiteral("\"%1\" outside the view").arg(text);
        drawn.append({text, at});
    }
    for (const QString& label : std::as_const(wanted))
        if (std::none_of(drawn.cbegin(), drawn.cend(), [&](const auto& d) { return d.first == label; }))
            problems << QStringLiteral("\"%1\" not drawn").arg(label);
    for (qsizetype i = 0; i < drawn.size(); ++i)
        for (qsizetype j = i + 1; j < drawn.size(); ++j)
            if (drawn.at(i)
                    .second.adjusted(1, 1, -1, -1)
                    .intersects(drawn.at(j).second.adjusted(1, 1, -1, -1)))
                problems
                    << QStringLiteral("\"%1\" and \"%2\" overlap").arg(drawn.at(i).first, drawn.at(j).first);
    return problems;
}

} // namespace orvane::test
