#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>

namespace orvane {

class HttpClient;
class ServiceAccount;

// base64url without padding (RFC 7515), the form of each part of a JSON Web Token.
QByteArray base64Url(const QByteArray& bytes);

// The signed assertion that asks for an access token: header, claims and RS256 signature, each
// base64url, joined by dots. issuedAt is seconds since 1970 (UTC); it expires an hour later.
QByteArray signedAssertion(const ServiceAccount& account, qint64 issuedAt);

// The form body of the token request for an assertion.
QByteArray tokenRequestBody(const QByteArray& assertion);

// The access token of the push provider's current interface, held in memory only (never written
// anywhere) and reused until a minute before it expires.
class AccessTokens {
public:
    struct Token {
        QByteArray value;
        bool fresh = false; // just asked for, not taken from memory
    };

    // The token held for this account and token URL, or a new one asked from tokenUrl. Throws
    // HttpError, or PushNotAccepted when the token endpoint refuses the service account.
    Token get(HttpClient& client, const ServiceAccount& account, const QByteArray& tokenUrl);
    // Drops the token held, so that the next get() asks for a new one.
    void forget();

private:
    using SteadyClock = std::chrono::steady_clock;

    QByteArray m_token;
    QString m_heldFor;
    SteadyClock::time_point m_renewAt;
};

} // namespace orvane
