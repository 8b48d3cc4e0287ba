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
    // With a heading for the box in place of "Error <number>", where the number would mislead: a
    // reply of status 200 that is unusable is not an "Error 200".
    AppError(int number, const QString& description, const QString& heading) : AppError(number, description) {
        m_heading = heading;
    }

    int number() const { return m_number; }
    const QString& description() const { return m_description; }
    const QString& heading() const { return m_heading; }

private:
    int m_number;
    QString m_description;
    QString m_heading;
};

// The error box text: "Error ", the number (or the error's heading), a carriage return, a blank and the
// description.
inline QString errorBoxText(int number, const QString& description) {
    return QStringLiteral("Error ") + QString::number(number) + QChar(13) + QChar(u' ') + description;
}

inline QString errorBoxText(const AppError& error) {
    if (!error.heading().isEmpty())
        return error.heading() + QChar(13) + QChar(u' ') + error.description();
    return errorBoxText(error.number(), error.description());
}

} // namespace orvane
