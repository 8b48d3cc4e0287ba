#pragma once

#include <QByteArray>
#include <QString>

namespace orvane {

// The fixed table descriptor the store service expects after the form field's "=".
QByteArray feesVoucherDescriptor();

enum class SwitchTarget { Item, ItemGroup };

// "getupdateitemflag=" or "getupdateitemgroupflag=" and the descriptor, sent as it stands.
QByteArray switchRequestBody(SwitchTarget target);

// The whole number that the leading part of a text spells, in plain decimal: "00105" -> "105",
// "40000" -> "40000", "-1" -> "-1", "abc" -> "0". Whole numbers keep all their digits however long;
// a fraction is rounded to the nearest whole number, a half to the even neighbour.
QString wholeNumberText(QStringView text);

} // namespace orvane
