#include "JsonStream.h"

#include "Json.h"

#include <algorithm>
#include <cstring>
#include <simdjson.h>
#include <string>
#include <vector>

namespace orvane {

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
// ParseJson's nesting limit. The fast reader counts no level for an empty innermost container, so a text
// at the limit goes to the exact reader, which decides as ParseJson does.
constexpr size_t kMaxDepth = 1000;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

struct JsonArrayStream::Private {
    enum class Phase { Start, InArray, AfterArray, Whole, Failed };

    std::vector<std::string> keys;
    RecordHandler handler;
    Phase phase = Phase::Start;
    qsizetype batchBytes = qsizetype(1) << 20;
    qsizetype records = 0;

    // Start and Whole: the text so far.
    QByteArray head;

    // InArray: "[" and the elements not yet read; the vector is kept longer than the text by the
    // reader's padding.
    std::vector<char> buffer;
    size_t length = 0;
    size_t scanned = 0;
    size_t lastCut = 0; // a top-level comma of the text scanned, 0 when none
    int depth = 1;
    bool inString = false;
    bool afterCut = false; // an earlier batch ended at a comma, so this one must hold an element

    simdjson::dom::parser parser;
    std::vector<JsonScalar> members;
    std::vector<std::string> fallbackTexts;

    void fail() {
        phase = Phase::Failed;
        buffer = {};
        head = QByteArray();
    }
    void append(const char* data, size_t size);
    void scan();
    bool readBatch(size_t end, bool atComma);
    bool readBatchWithJsonReader(const char* text, size_t size, bool mustHoldOne);
    bool readElementsUntilBroken(size_t end);
    class BatchRecords;
    void takeStart();
    void takeAfterArray(const char* data, size_t size);
    // The members of one record at a time; records of one reply name their members in the same order,
    // so each position remembers the key it held last time and what it stood for (-1: not one of ours).
    std::vector<std::pair<std::string, int>> keyAt;
    int keyIndex(std::string_view key, size_t position);
    int searchKey(std::string_view key) const;
    void feedArray(const char* data, size_t size);
};

int JsonArrayStream::Private::keyIndex(std::string_view key, size_t position) {
    // A record with far more members than we read is not worth remembering past the first few.
    constexpr size_t kPositionsRemembered = 64;
    if (position < keyAt.size() && keyAt[position].first == key)
        return keyAt[position].second;
    const int index = searchKey(key);
    if (position < kPositionsRemembered) {
        if (keyAt.size() <= position)
            keyAt.resize(position + 1, {std::string(), -1});
        keyAt[position] = {std::string(key), index};
    }
    return index;
}

int JsonArrayStream::Private::searchKey(std::string_view key) const {
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i].size() == key.size() && std::memcmp(keys[i].data(), key.data(), key.size()) == 0)
            return int(i);
    return -1;
}

void JsonArrayStream::Private::append(const char* data, size_t size) {
    if (buffer.size() < length + size + simdjson::SIMDJSON_PADDING)
        buffer.resize(std::max(buffer.size() * 2, length + size + simdjson::SIMDJSON_PADDING));
    std::memcpy(buffer.data() + length, data, size);
    length += size;
}

// Finds top-level commas and the array's end, keeping track of strings and nesting. Most of a reply is
// the texts of strings: each is crossed with one search for its closing quote.
void JsonArrayStream::Private::scan() {
    const char* p = buffer.data();
    size_t i = scanned;
    while (i < length) {
        if (inString) {
            const auto* quote = static_cast<const char*>(std::memchr(p + i, '"', length - i));
            if (!quote) {
                i = length;
                break;
            }
            // A quote after an odd number of backslashes is part of the text. The buffer holds the whole
            // string: batches are cut at commas outside strings only.
            const auto at = size_t(quote - p);
            size_t slashes = 0;
            while (slashes < at && p[at - slashes - 1] == '\\')
                ++slashes;
            i = at + 1;
            if (slashes % 2 == 0)
                inString = false;
            continue;
        }
        const char c = p[i];
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            ++depth;
            break;
        case ']':
        case '}':
            if (--depth == 0) {
                const size_t rest = length - i - 1;
                std::vector<char> after(p + i + 1, p + length);
                length = i + 1;
                scanned = length;
                if (c != ']') {
                    readElementsUntilBroken(i);
                    fail();
                    return;
                }
                if (!readBatch(length, false)) {
                    fail();
                    return;
                }
                phase = Phase::AfterArray;
                buffer = {};
                takeAfterArray(after.data(), rest);
                return;
            }
            break;
        case ',':
            if (depth == 1)
                lastCut = i;
            break;
        default:
            break;
        }
        ++i;
    }
    scanned = i;
    if (lastCut > 0 && qsizetype(lastCut) >= batchBytes) {
        const size_t cut = lastCut;
        if (!readBatch(cut, true)) {
            fail();
            return;
        }
        // The comma goes; what follows it starts the next batch.
        const size_t rest = length - cut - 1;
        std::memmove(buffer.data() + 1, buffer.data() + cut + 1, rest);
        buffer[0] = '[';
        length = 1 + rest;
        scanned = length;
        lastCut = 0;
        afterCut = true;
    }
}

// Reads buffer[0, end) as "[elements" followed by "]" (at a comma, the comma is replaced by it).
bool JsonArrayStream::Private::readBatch(size_t end, bool atComma) {
    if (atComma)
        buffer[end] = ']';
    const size_t size = atComma ? end + 1 : end;
    // Batches differ a little in size: room to spare saves making it again for each larger one.
    if (size > parser.capacity()) {
        [[maybe_unused]] const simdjson::error_code grown = parser.allocate(size + size / 2, kMaxDepth);
    }
    simdjson::dom::element root;
    if (parser.parse(buffer.data(), size, false).get(root) != simdjson::SUCCESS) {
        // The fast reader refuses some texts that are valid JSON (integers beyond 64 bits, a number
        // beyond a double's range, a lone surrogate escape): the batch then goes through ParseJson's
        // reader, whose verdict and values are those of every other reply.
        if (readBatchWithJsonReader(buffer.data(), size, atComma || afterCut))
            return true;
        // The batch is broken somewhere: its whole elements before the break are handed on, as smaller
        // batches would have handed them, so that the error reported is the first in the reply's order.
        readElementsUntilBroken(size - 1);
        return false;
    }
    simdjson::dom::array elements;
    if (root.get_array().get(elements) != simdjson::SUCCESS)
        return false;
    if (elements.size() == 0 && (atComma || afterCut))
        return false; // "[,1]", "[1,]" or "[1,,2]" across batches
    for (simdjson::dom::element element : elements) {
        std::fill(members.begin(), members.end(), JsonScalar());
        simdjson::dom::object object;
        const bool isObject = element.get_object().get(object) == simdjson::SUCCESS;
        if (isObject) {
            size_t position = 0;
            for (const simdjson::dom::key_value_pair field : object) {
                const int index = keyIndex(field.key, position++);
                if (index < 0)
                    continue;
                JsonScalar& m = members[size_t(index)];
                m = JsonScalar();
                switch (field.value.type()) {
                case simdjson::dom::element_type::STRING:
                    m.kind = JsonScalar::Kind::String;
                    m.text = field.value.get_string().value_unsafe();
                    break;
                case simdjson::dom::element_type::INT64:
                    m.kind = JsonScalar::Kind::Number;
                    m.number = double(field.value.get_int64().value_unsafe());
                    break;
                case simdjson::dom::element_type::UINT64:
                    m.kind = JsonScalar::Kind::Number;
                    m.number = double(field.value.get_uint64().value_unsafe());
                    break;
                case simdjson::dom::element_type::DOUBLE:
                    m.kind = JsonScalar::Kind::Number;
                    m.number = field.value.get_double().value_unsafe();
                    break;
                case simdjson::dom::element_type::BOOL:
                    m.kind = JsonScalar::Kind::Bool;
                    m.boolean = field.value.get_bool().value_unsafe();
                    break;
                case simdjson::dom::element_type::NULL_VALUE:
                    m.kind = JsonScalar::Kind::Null;
                    break;
                default:
                    m.kind = JsonScalar::Kind::Container;
                    break;
                }
            }
        }
        handler(++records, isObject, members.data());
    }
    return true;
}

// The batch's elements as ParseJson's reader finds them, handed on once the whole batch is found valid.
class JsonArrayStream::Private::BatchRecords final : public JsonTokenSink {
public:
    explicit BatchRecords(Private& d) : m_d(d) {}
    qsizetype handed() const { return m_handed; }

    void take(Token token, std::string_view text) override {
        if (token == Token::Close) {
            if (--m_depth == 1)
                hand(); // the end of an element that is a container
            return;
        }
        const bool opens = token == Token::OpenArray || token == Token::OpenObject;
        if (m_depth == 1) {
            // An element: an object starts a record; anything else is a record that is not an object.
            startRecord(token == Token::OpenObject);
            if (!opens)
                hand();
        } else if (m_depth == 2 && m_isObject) {
            member(token, text);
        }
        if (opens)
            ++m_depth;
    }

private:
    void startRecord(bool isObject) {
        std::fill(m_d.members.begin(), m_d.members.end(), JsonScalar());
        m_isObject = isObject;
        m_index = -1;
    }
    void hand() {
        ++m_handed;
        m_d.handler(++m_d.records, m_isObject, m_d.members.data());
    }
    // A key or a value of one of the record's own members.
    void member(Token token, std::string_view text) {
        if (token == Token::Key) {
            m_index = -1;
            if (text.find('\\') == std::string_view::npos)
                m_index = m_d.searchKey(text);
            else if (JsonStringToUtf8(text, m_key)) // a key with a lone surrogate is none of ours
                m_index = m_d.searchKey(m_key);
            return;
        }
        if (m_index < 0)
            return;
        // Of members named twice, the last one counts.
        JsonScalar& m = m_d.members[size_t(m_index)];
        m = JsonScalar();
        switch (token) {
        case Token::String:
            m.kind = JsonScalar::Kind::String;
            if (text.find('\\') == std::string_view::npos) {
                m.text = text; // the batch stays while its records are handed on
            } else {
                std::string& kept = m_d.fallbackTexts[size_t(m_index)];
                JsonStringToUtf8(text, kept);
                m.text = kept;
            }
            break;
        case Token::Number:
            m.kind = JsonScalar::Kind::Number;
            m.number = JsonNumberValue(text);
            break;
        case Token::True:
        case Token::False:
            m.kind = JsonScalar::Kind::Bool;
            m.boolean = token == Token::True;
            break;
        case Token::Null:
            m.kind = JsonScalar::Kind::Null;
            break;
        case Token::OpenArray:
        case Token::OpenObject:
            m.kind = JsonScalar::Kind::Container;
            break;
        case Token::Close:
        case Token::Key:
            break;
        }
    }

    Private& m_d;
    int m_depth = 0; // containers open: 1 inside the batch, 2 inside one of its elements
    bool m_isObject = false;
    int m_index = -1; // which of our keys the member whose value comes next has
    std::string m_key;
    qsizetype m_handed = 0;
};

bool JsonArrayStream::Private::readBatchWithJsonReader(const char* text, size_t size, bool mustHoldOne) {
    fallbackTexts.resize(keys.size());
    BatchRecords records(*this);
    // The batch starts with "[", so a text the reader takes is an array.
    if (!ReadJsonTokens(QByteArray::fromRawData(text, qsizetype(size)), records))
        return false;
    return records.handed() > 0 || !mustHoldOne;
}

// Hands on, one at a time, the elements of buffer[1, end) up to the first that is not whole and valid on its
// own; the text from there on is known to be broken. Gives whether every element was read.
bool JsonArrayStream::Private::readElementsUntilBroken(size_t end) {
    const char* p = buffer.data();
    size_t start = 1;
    int level = 0;
    bool quoted = false;
    for (size_t i = 1; i <= end; ++i) {
        if (i < end) {
            const char c = p[i];
            if (quoted) {
                if (c == '\\')
                    ++i;
                else if (c == '"')
                    quoted = false;
                continue;
            }
            if (c == '"')
                quoted = true;
            else if (c == '[' || c == '{')
                ++level;
            else if (c == ']' || c == '}')
                --level;
            if (c != ',' || level != 0)
                continue;
        } else if (quoted || level != 0) {
            return false; // the last element is cut off
        }
        std::vector<char> one(i - start + 2);
        one[0] = '[';
        std::memcpy(one.data() + 1, p + start, i - start);
        one[i - start + 1] = ']';
        const size_t size = one.size();
        if (!readBatchWithJsonReader(one.data(), size, true))
            return false;
        start = i + 1;
    }
    return !quoted; // a backslash at the very end leaves its string open
}

// Before the array: one byte-order mark at the very start, then blanks, then "[" or anything else.
void JsonArrayStream::Private::takeStart() {
    qsizetype i = 0;
    if (head.startsWith(kByteOrderMark))
        i = 3;
    else if (head.size() < 3 && QByteArray(kByteOrderMark).startsWith(head))
        return; // perhaps a mark still arriving
    while (i < head.size() && isBlank(head.at(i)))
        ++i;
    if (i == head.size())
        return;
    if (head.at(i) != '[') {
        phase = Phase::Whole;
        return;
    }
    phase = Phase::InArray;
    const QByteArray rest = head.mid(i + 1);
    head = QByteArray();
    append("[", 1);
    scanned = 1;
    feedArray(rest.constData(), size_t(rest.size()));
}

// Text of the array, a batch's worth at a time: a reply handed over whole is read in batches too.
void JsonArrayStream::Private::feedArray(const char* data, size_t size) {
    while (size > 0) {
        if (phase == Phase::AfterArray) {
            takeAfterArray(data, size);
            return;
        }
        if (phase != Phase::InArray)
            return;
        const size_t piece = std::min(size, size_t(batchBytes));
        append(data, piece);
        scan();
        data += piece;
        size -= piece;
    }
}

void JsonArrayStream::Private::takeAfterArray(const char* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        if (!isBlank(data[i])) {
            fail();
            return;
        }
    }
}

JsonArrayStream::JsonArrayStream(const QList<QByteArray>& keys, RecordHandler handler) : d(new Private) {
    for (const QByteArray& key : keys)
        d->keys.emplace_back(key.constData(), size_t(key.size()));
    d->members.resize(d->keys.size());
    d->handler = std::move(handler);
    // Without room now, the first batch asks for it again (and a refusal reads through ParseJson).
    [[maybe_unused]] const simdjson::error_code allocated = d->parser.allocate(size_t(1) << 20, kMaxDepth);
}

JsonArrayStream::~JsonArrayStream() = default;

qsizetype JsonArrayStream::records() const {
    return d->records;
}

void JsonArrayStream::setBatchBytes(qsizetype bytes) {
    d->batchBytes = std::max<qsizetype>(1, bytes);
}

bool JsonArrayStream::feed(const char* data, qsizetype size) {
    switch (d->phase) {
    case Private::Phase::Start:
        d->head.append(data, size);
        d->takeStart();
        break;
    case Private::Phase::InArray:
        d->feedArray(data, size_t(size));
        break;
    case Private::Phase::AfterArray:
        d->takeAfterArray(data, size_t(size));
        break;
    case Private::Phase::Whole:
        d->head.append(data, size);
        break;
    case Private::Phase::Failed:
        break;
    }
    return d->phase != Private::Phase::Failed;
}

JsonArrayStream::Outcome JsonArrayStream::finish() {
    switch (d->phase) {
    case Private::Phase::AfterArray:
        return Outcome::Array;
    case Private::Phase::Start:
    case Private::Phase::Whole: {
        const QByteArray text = d->head.startsWith(kByteOrderMark) ? d->head.mid(3) : d->head;
        // Blanks around it are no part of the value (RFC 8259), so " null" empties the copy as "null" does.
        if (text.trimmed() == "null" && IsJsonText(d->head))
            return Outcome::Nothing;
        // Any other valid value (an object, a number, true, a text) is one kind of refusal: not a list.
        const bool valid = IsJsonText(d->head);
        d->head = QByteArray();
        return valid ? Outcome::NotAnArray : Outcome::Unreadable;
    }
    case Private::Phase::InArray:
        // Cut off: the elements before the last comma are handed on, as smaller batches would have.
        if (d->lastCut > 0)
            d->readElementsUntilBroken(d->lastCut);
        break;
    case Private::Phase::Failed:
        break;
    }
    d->fail();
    return Outcome::Unreadable;
}

} // namespace orvane
