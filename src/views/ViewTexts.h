#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace orvane {

// Rows of a grid as the window shows them: one list of cell texts per row, column 0 first.
using GridRows = QList<QStringList>;

// A name, address or number as text; an empty value gives the empty text.
QString nameText(const QVariant& value);
// A quantity or count written with NumberToText; an empty value (a sum over nothing) gives "0".
QString quantityText(const QVariant& value);
// A stored day as "dd-MM-yyyy"; an empty value gives the empty text.
QString dayText(const QVariant& value);

} // namespace orvane
