#pragma once

#include "startup/StoreProfile.h"

#include <QDateTime>
#include <QString>
#include <stdexcept>

namespace orvane {

class Database;
class HttpClient;
class ServiceAddress;

// A sign-in that did not go through, with the text the user is told.
class SignInRefused : public std::runtime_error {
public:
    enum class Reason {
        WrongCredentials, // the service knows no store with that App ID and password
        Failed            // the exchange or the recording of it failed; try again
    };

    SignInRefused(Reason reason, const QString& text)
        : std::runtime_error(text.toStdString()), m_reason(reason), m_text(text) {}

    Reason reason() const { return m_reason; }
    const QString& text() const { return m_text; }

private:
    Reason m_reason;
    QString m_text;
};

// Asks the store service for the stores of an App ID and cloud password, then replaces Users and Login
// together (a failed attempt leaves the previous sign-in's records), with loginTime as the time of the
// sign-in, and returns the store's profile. Throws SignInRefused.
StoreProfile signIn(Database& db, HttpClient& client, const ServiceAddress& address, const QString& appId,
                    const QString& password, const QDateTime& loginTime);

} // namespace orvane
