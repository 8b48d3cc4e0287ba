#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Reads a reply text. Gives nothing unless the text, after one optional UTF-8 byte-order mark and leading
// carriage returns, line feeds, tabs and blanks, is one well-formed JSON object or array (RFC 8259). Every
// number reads as a double, as JsonNumberValue reads it (one whose double is a whole number in 64 bits is
// kept as that integer by QJsonValue, which has no negative zero: -0.0 reads as 0 here); a member an object
// lacks reads as an empty value (QJsonValue::Undefined: "" as text, 0 as a number). Of members named twice,
// the last one counts. An escaped surrogate that is not part of a pair reads as U+FFFD.
// Nesting deeper than the reader's limit gives nothing rather than exhausting the stack.
std::optional<QJsonValue> ParseJson(const QByteArray& text);

// ParseJson's reading for callers that take the values as they come rather than as one QJsonValue.
class JsonTokenSink {
public:
    enum class Token : unsigned char { OpenArray, OpenObject, Close, Key, String, Number, True, False, Null };
    // text: for Key and String the bytes between the quotes, escapes not undone (JsonStringToUtf8); for
    // Number the number as written (JsonNumberValue); empty for the rest. It points into the text read.
    virtual void take(Token token, std::string_view text) = 0;

protected:
    JsonTokenSink() = default;
    JsonTokenSink(const JsonTokenSink&) = default;
    JsonTokenSink& operator=(const JsonTokenSink&) = default;
    ~JsonTokenSink() = default;
};

// Whether the text is one well-formed JSON value of any kind (a scalar too), after one optional UTF-8
// byte-order mark, with blanks around it.
bool IsJsonText(const QByteArray& text);

// Gives false, handing on nothing, for every text ParseJson gives nothing for; otherwise hands the text's
// tokens to the sink in order and gives true. What the sink throws comes out of here.
bool ReadJsonTokens(const QByteArray& text, JsonTokenSink& sink);

// The double a well-formed JSON number reads as: the nearest one, as JavaScript's JSON.parse reads it. A
// number too small for a double reads as 0 of its sign, one beyond a double's range as infinity of its sign;
// denormals stay. "-0" is the integer 0 and reads as +0 (as the streamed reader's fast path reads it);
// "-0.0" and "-0e5" read as -0.
double JsonNumberValue(std::string_view number);

// The text of a well-formed JSON string (the bytes between its quotes) with its escapes undone, as UTF-8, in
// out. An escaped surrogate that is not part of a pair becomes U+FFFD (EF BF BD), as ParseJson reads it;
// gives false when there was one.
bool JsonStringToUtf8(std::string_view text, std::string& out);

} // namespace orvane
