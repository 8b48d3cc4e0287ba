/*
 * Obtains access tokens for the push service and holds the latest one for reuse. AccessTokens::get
 * returns the held token while it matches the account and address and is not near expiry.
 * Otherwise it signs an assertion with the account's key, posts it as a form and checks the reply
 * before keeping the new token. A refused or unusable reply ends in PushNotAccepted, with nothing
 * held.
 */
#include "AccessToken.h"

#include "PushAcceptance.h"
#include "PushMessage.h"
#include "ServiceAccount.h"
#include "platform/base/Clock.h"
#include "platform/base/ValueText.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Json.h"
#include "platform/net/RetryAfter.h"
#include "web/ServiceAddress.h"

#include <QDateTime>
#include <QDir>
#include <QJsonObject>

namespace orvane {

namespace {

// How long a signed assertion stays valid; get also uses it to cap the lifetime of a token.
constexpr qint64 kLifetimeSeconds = 3600;
constexpr std::chrono::seconds kRenewBeforeExpiry{60};

// The content is escaped first, so a quote or backslash in an account field cannot end the JSON
// string early.
QByteArray jsonString(const QString& text) {
    return '"' + jsonStringContent(text).toUtf8() + '"';
}

// Only printable ASCII may go into the Authorization header.
bool isHeaderSafe(const QByteArray& token) {
    if (token.isEmpty() || token.size() > 4096)
        return false;
    // Space and control characters are refused because a line break would split the header. Bytes
    // above 127 fail one of the two tests whether char is signed or not.
    for (char c : token)
        if (c <= ' ' || c > '~')
            return false;
    return true;
}

// A text from the token endpoint, fit for a message: one short line.
QString shortText(const QString& text) {
    return oneLineText(text, 200);
}

// Throws on every path, so get can go on after the call knowing that the status was 200.
[[noreturn]] void tokenRefused(const HttpReply& httpReply, const ServiceAccount& account,
                               const QJsonObject& reply) {
    const int status = httpReply.status;
    // A missing field or one that is not text gives an empty string, and the messages below then
    // leave the detail out.
    QString detail = shortText(reply.value(QStringLiteral("error")).toString());
    const QString description = shortText(reply.value(QStringLiteral("error_description")).toString());
    if (!description.isEmpty())
        detail += (detail.isEmpty() ? QString() : QStringLiteral(": ")) + description;
    if (status == 400 || status == 401)
        throw PushNotAccepted(
            status,
            QStringLiteral("The push service did not accept the service account %1 of the key file %2 "
                           "(HTTP status %3%4). Check that the key file is current and its key was "
                           "not deleted in the console.")
                .arg(account.clientEmail(), QDir::toNativeSeparators(account.file()), QString::number(status),
                     detail.isEmpty() ? QString() : QStringLiteral(", ") + detail));
    // Here the account is not at fault, so the message says when to try again instead of pointing
    // at the key file.
    if (status == 429 || status >= 500)
        throw PushNotAccepted(
            status, QStringLiteral("The push service's sign-in is busy or unavailable (HTTP "
                                   "status %1). %2")
                        .arg(QString::number(status), whenToTryAgain(httpReply.retryAfter, Clock::now())));
    throw PushNotAccepted(status,
                          QStringLiteral("The push service's sign-in answered with HTTP status %1%2.")
                              .arg(QString::number(status),
                                   detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + u')'));
}

} // namespace

// The URL alphabet has - and _ in place of + and /, and the = padding is dropped, as the parts of
// a JWT require.
QByteArray base64Url(const QByteArray& bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// issuedAt is in seconds since 1970: 1000 gives an "exp" of 1000 + 3600 = 4600.
QByteArray signedAssertion(const ServiceAccount& account, qint64 issuedAt) {
    const QByteArray header =
        R"({"alg":"RS256","typ":"JWT","kid":)" + jsonString(account.privateKeyId()) + '}';
    const QByteArray claims = R"({"iss":)" + jsonString(account.clientEmail()) +
                              R"(,"scope":"https://www.googleapis.com/auth/firebase.messaging","aud":)" +
                              jsonString(account.tokenUri()) + R"(,"iat":)" + QByteArray::number(issuedAt) +
                              R"(,"exp":)" + QByteArray::number(issuedAt + kLifetimeSeconds) + '}';
    // The signature covers these exact bytes, so the same encoded text must be both signed and
    // sent; encoding the JSON again with any difference would invalidate it.
    const QByteArray signingInput = base64Url(header) + '.' + base64Url(claims);
    return signingInput + '.' + base64Url(account.signRs256(signingInput));
}

QByteArray tokenRequestBody(const QByteArray& assertion) {
    // The colons of the grant type need encoding in a form body. The assertion is plain ASCII, so
    // reading it as Latin-1 loses nothing.
    return "grant_type=" + percentEncode(QStringLiteral("urn:ietf:params:oauth:grant-type:jwt-bearer")) +
           "&assertion=" + percentEncode(QString::fromLatin1(assertion));
}

AccessTokens::Token AccessTokens::get(HttpClient& client, const ServiceAccount& account,
                                      const QByteArray& tokenUrl) {
    // Identifies what the token was issued for, so another account, key or address does not get
    // the held one. The line breaks keep neighbouring fields from running together.
    const QString heldFor = account.clientEmail() + u'\n' + account.privateKeyId() + u'\n' +
                            account.tokenUri() + u'\n' + QString::fromUtf8(tokenUrl);
    // The second value tells the caller whether the token was fetched by this call: false for a
    // held one, true below.
    if (!m_token.isEmpty() && heldFor == m_heldFor && SteadyClock::now() < m_renewAt)
        return {m_token, false};
    // Dropped before the request, so that a failure below leaves no outdated token behind.
    forget();

    // Measured before sending, so the time spent waiting for the reply counts against the token's
    // lifetime. A steady clock ignores changes of the system time; the assertion needs the
    // calendar time instead.
    const SteadyClock::time_point asked = SteadyClock::now();
    const QByteArray assertion = signedAssertion(account, QDateTime::currentSecsSinceEpoch());
    const HttpReply reply =
        client.send("POST", tokenUrl, {{"Content-Type", "application/x-www-form-urlencoded"}},
                    tokenRequestBody(assertion));
    // A body that is not a JSON object becomes an empty one, so an error page still reaches
    // tokenRefused with its status.
    const std::optional<QJsonValue> parsed = ParseJson(reply.body);
    const QJsonObject object = parsed && parsed->isObject() ? parsed->toObject() : QJsonObject();
    if (reply.status != 200)
        tokenRefused(reply, account, object);
    const QByteArray token = object.value(QStringLiteral("access_token")).toString().toLatin1();
    const double expiresIn = object.value(QStringLiteral("expires_in")).toDouble();
    // A missing expires_in reads as 0 and is refused; the negated comparison would refuse NaN as
    // well.
    if (!isHeaderSafe(token) || !(expiresIn > 0))
        throw PushNotAccepted(reply.status,
                              QStringLiteral("The push service's sign-in gave no usable access token for the "
                                             "service account %1. Nothing was sent.")
                                  .arg(account.clientEmail()),
                              QStringLiteral("Push sign-in failed"));
    m_token = token;
    m_heldFor = heldFor;
    // Capped at 3600 * 24 = 86400 seconds before the conversion, as a huge double would not fit
    // the integer.
    const auto lifetime = std::chrono::seconds(qint64(std::min(expiresIn, double(kLifetimeSeconds * 24))));
    // A lifetime of 3600 is renewed 3540 seconds after asking. With 60 or less the moment has
    // already passed, so the next call fetches again.
    m_renewAt = asked + lifetime - kRenewBeforeExpiry;
    return {m_token, true};
}

// m_renewAt can stay as it is, because an empty token alone makes get ask for a new one.
void AccessTokens::forget() {
    m_token.clear();
    m_heldFor.clear();
}

} // namespace orvane
