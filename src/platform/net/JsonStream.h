#pragma once

#include <QByteArray>
#include <QList>
#include <functional>
#include <memory>
#include <string_view>

namespace orvane {

// One member of a record as the reader found it. Texts are UTF-8 and stay valid only while the
// record's handler runs.
struct JsonScalar {
    enum class Kind : unsigned char { Missing, Null, Bool, Number, String, Container };
    Kind kind = Kind::Missing;
    bool boolean = false;
    // Every number reads as the nearest double, as JsonNumberValue reads it (infinity beyond a double's
    // range, 0 of its sign below it), whichever reader reads its batch.
    double number = 0;
    std::string_view text;
};

// Reads a reply that is one JSON array of records while it arrives, in memory that does not grow
// with the reply: the array is cut into batches of whole elements, and each batch is read and fully
// checked (RFC 8259 and UTF-8) before its records are handed on. Every byte outside the batches is
// checked here: one optional leading UTF-8 byte-order mark and blanks before the array, blanks after
// it. A reply whose first character is not "[" is kept whole and checked at the end. A broken reply still
// hands on the elements before its first break, whatever the batch size, so that an error in one of them
// is found before the break, as it comes first in the reply.
//
//   JsonArrayStream stream({"qty", "name"}, [&](qsizetype number, bool isObject, const JsonScalar* m) {...});
//   stream.feed(piece); ...  // the handler may throw; the stream is then unusable
//   switch (stream.finish()) { ... }
class JsonArrayStream {
public:
    enum class Outcome {
        Array,      // a complete, valid array: every element was handed on
        Nothing,    // the text is "null", blanks around it allowed
        NotAnArray, // valid JSON, but not an array: an object, a number, true, false or a text
        Unreadable, // not JSON, cut off, invalid UTF-8, nested too deep
    };
    // number counts from 1; members holds one entry per key, in the order of the keys (for an element
    // that is not an object, every entry is Missing). Of members named twice, the last one counts.
    using RecordHandler = std::function<void(qsizetype number, bool isObject, const JsonScalar* members)>;

    JsonArrayStream(const QList<QByteArray>& keys, RecordHandler handler);
    ~JsonArrayStream();
    JsonArrayStream(const JsonArrayStream&) = delete;
    JsonArrayStream& operator=(const JsonArrayStream&) = delete;

    // False once the text is known to be unreadable (the rest need not be fed).
    bool feed(const char* data, qsizetype size);
    bool feed(const QByteArray& data) { return feed(data.constData(), data.size()); }
    Outcome finish();

    // Records handed on so far.
    qsizetype records() const;
    // How many bytes make a batch (about; a batch holds whole elements). Default 1 MiB.
    void setBatchBytes(qsizetype bytes);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace orvane
