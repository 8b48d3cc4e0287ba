#pragma once

#include <QString>
#include <stdexcept>

namespace orvane {

// A failure that reaches the user: a number and a description a shop owner can read. Descriptions
// never carry a secret (passwords, keys, addresses that hold a password).
class AppError : public std::runtime_error {
public:
    AppError(int number, const QString& description)
        : std::runtime_error(description.toStdString()), m_number(number), m_description(description) {}

    int number() const { return m_number; }
    const QString& description() const { return m_description; }

private:
    int m_number;
    QString m_description;
};

// The error box text: "Error ", the number, a carriage return, a blank and the description.
inline QString errorBoxText(int number, const QString& description) {
    return QStringLiteral("Error ") + QString::number(number) + QChar(13) + QChar(u' ') + description;
}

inline QString errorBoxText(const AppError& error) {
    return errorBoxText(error.number(), error.description());
}

} // namespace orvane
