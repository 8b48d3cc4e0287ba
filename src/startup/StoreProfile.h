#pragma once

#include <QString>
#include <QVariant>

namespace orvane {

// The signed-in store's values, set once by the sign-in and read by the main window's procedures.
// Before sign-in every field is empty.
struct StoreProfile {
    QVariant userId;    // "companyid" exactly as the reply gives it: a number stays a number, a text a text
    QVariant companyId; // the same value; different procedures read different ones
    QString appName;
    QString companyName;
    QString minimumOrder;
    QString deliveryCharges;
};

} // namespace orvane
