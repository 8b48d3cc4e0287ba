#pragma once

#include "platform/db/Database.h"
#include "store/RowWriter.h"

#include <QString>
#include <QVariant>

namespace orvane::test {

// One item group of the local copy, as a groups download writes it; on1 is its switch.
inline void addGroup(Database& db, double id, const QString& name, const QVariant& on1) {
    RowWriter writer(db, QStringLiteral("ItemGroup"));
    writer.addNew();
    writer.set(QStringLiteral("ItemGroupId"), id);
    writer.set(QStringLiteral("ItemGroupName"), name);
    writer.set(QStringLiteral("ON1"), on1);
    writer.update();
}

} // namespace orvane::test
