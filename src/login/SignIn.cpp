/*
 * Signs a store in with one request to the service, a chain of checks on the reply, and one
 * transaction that replaces the local sign-in records and yields the profile. Each check that
 * fails throws SignInRefused, so a later step works only on what the earlier ones let through. The
 * database is touched last, once the reply has been parsed and its numbers checked.
 */
#include "SignIn.h"

#include "platform/base/ValueText.h"
#include "platform/db/Database.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Json.h"
#include "store/RowWriter.h"
#include "store/Schema.h"
#include "web/Requests.h"
#include "web/ServiceAddress.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

namespace orvane {

namespace {

// Never returns, and signIn relies on that: it uses the parsed value straight after the check that
// calls this, with no else branch.
[[noreturn]] void fail(const QString& text) {
    throw SignInRefused(SignInRefused::Reason::Failed, text);
}

// A number beyond a double's range reads as infinity, which no field of the store can keep (a store id
// of infinity would ask the service for store 0): such a reply is refused, naming the member.
void refuseInfiniteNumbers(const QJsonArray& stores) {
    for (const auto& entry : stores) {
        // An entry that is not an object becomes an empty one here, so the inner loop finds no
        // members in it.
        const QJsonObject store = entry.toObject();
        for (auto member = store.begin(); member != store.end(); ++member) {
            if (member->isDouble() && !std::isfinite(member->toDouble()))
                fail(
                    QStringLiteral("The store service sent a sign-in reply that could not be read (its number"
                                   " in \"%1\" is beyond what the panel can keep), please try again.")
                        .arg(member.key()));
        }
    }
}

// Writes one Users row per entry and a single Login row. The profile is filled in the same loop,
// so with several entries it ends with the last one's values.
StoreProfile recordSignIn(Database& db, const QJsonArray& stores, const QDateTime& loginTime) {
    StoreProfile profile;
    try {
        Transaction transaction(db);
        emptyTable(db, QStringLiteral("Users"));
        emptyTable(db, QStringLiteral("Login"));
        RowWriter users(db, QStringLiteral("Users"));
        for (const auto& entry : stores) {
            const QJsonObject store = entry.toObject();
            const QVariant companyId = store.value(QStringLiteral("companyid")).toVariant();
            const QString appName = valueAsText(store.value(QStringLiteral("appname")).toVariant());
            users.addNew();
            users.set(QStringLiteral("userid"), companyId);
            profile.userId = companyId;
            // The row takes at most 15 characters while the profile keeps the whole name: a name
            // of 20 loses its last 5 in UserName only.
            users.set(QStringLiteral("UserName"), appName.left(15));
            profile.appName = appName;
            profile.companyName = valueAsText(store.value(QStringLiteral("companyname")).toVariant());
            users.set(QStringLiteral("OT1"), profile.companyName);
            profile.companyId = companyId;
            profile.minimumOrder = valueAsText(store.value(QStringLiteral("minimumorder")).toVariant());
            profile.deliveryCharges = valueAsText(store.value(QStringLiteral("deliverycharges")).toVariant());
            users.update();
        }
        RowWriter login(db, QStringLiteral("Login"));
        login.addNew();
        login.set(QStringLiteral("LoginTime"), loginTime);
        login.update();
        // Both tables are emptied and refilled before this one commit, so a DbError on the way
        // skips it and no half-replaced sign-in is committed.
        transaction.commit();
    } catch (const DbError& error) {
        fail(QStringLiteral("The sign-in could not be recorded in the local database, please try again.") +
             QChar(13) + errorBoxText(error));
    }
    return profile;
}

} // namespace

StoreProfile signIn(Database& db, HttpClient& client, const ServiceAddress& address, const QString& appId,
                    const QString& password, const QDateTime& loginTime) {
    HttpReply reply;
    try {
        reply = jsonDownload(client, address.signIn(appId, password));
    } catch (const HttpError& error) {
        fail(QStringLiteral("The sign-in could not be completed, please try again.") + QChar(13) +
             error.description());
    }
    // Tested before the status and the parsing, because this is the one outcome reported as
    // WrongCredentials; the other refusals carry Failed.
    if (isNothingReply(reply))
        throw SignInRefused(SignInRefused::Reason::WrongCredentials,
                            QStringLiteral("APPID and Cloud Password Wrong"));
    if (!isSuccessStatus(reply))
        fail(QStringLiteral("The store service did not accept the sign-in (status %1), please try again.")
                 .arg(reply.status));
    const std::optional<QJsonValue> parsed = ParseJson(reply.body);
    // Valid JSON is not enough: the steps below walk a list of stores, so a single object is
    // refused too.
    if (!parsed || !parsed->isArray())
        fail(QStringLiteral(
            "The store service sent a sign-in reply that could not be read, please try again."));
    refuseInfiniteNumbers(parsed->toArray());
    return recordSignIn(db, parsed->toArray(), loginTime);
}

} // namespace orvane
