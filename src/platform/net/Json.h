#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <optional>

namespace orvane {

// Reads a reply text. Gives nothing unless the text, after leading carriage returns, line feeds, tabs
// and blanks, is one well-formed JSON object or array (RFC 8259). Every number reads as a double; a
// member an object lacks reads as an empty value (QJsonValue::Undefined: "" as text, 0 as a number).
// Nesting deeper than the reader's limit gives nothing rather than exhausting the stack.
std::optional<QJsonValue> ParseJson(const QByteArray& text);

} // namespace orvane
