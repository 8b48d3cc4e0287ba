// The orders reply as the download reads it: JsonArrayStream with the orders download's members, each
// record put through the download's conversions into a row of Inventory (never written). The input is
// the reply; it is fed whole and in pieces, with batches of several sizes, and every way must give one
// verdict and the same records, those ParseJson finds in the same text.
#include "FuzzCheck.h"

#include "download/DownloadErrors.h"
#include "download/JsonValues.h"
#include "platform/base/ValueText.h"
#include "platform/db/Database.h"
#include "platform/net/Json.h"
#include "platform/net/JsonStream.h"
#include "store/RowBatch.h"
#include "store/RowWriter.h"
#include "store/Schema.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

using namespace orvane;
using namespace orvane::fuzz;

namespace {

using Outcome = JsonArrayStream::Outcome;

// Inventory's fields in the order the orders download sets them, each with the reply member that fills
// it (OrdersDownload::plan(); "" for the fields not read from the reply). Keep both lists in step with it.
enum Field {
    Date,
    Type,
    VchNo,
    Name,
    Address,
    Village,
    City,
    Mobile,
    Remarks,
    ItemId,
    ItemName,
    BatchId,
    BatchNo,
    GroupId,
    GroupName,
    Qty,
    Price,
    SalePrice,
    Amount,
    Mrp,
    Status,
    FieldCount
};

const QList<QByteArray> kKeys = {
    "entrydate",     "",        "vchno",     "name",     "address1", "address2", "city",
    "mobile",        "remarks", "itemid",    "itemname", "batchid",  "batchno",  "itemgroupid",
    "itemgroupname", "qty",     "saleprice", "",         "",         "mrp",      "status"};

constexpr std::array<const char16_t*, FieldCount> kFieldNames = {
    u"Date",    u"TransactionType", u"VchNo",         u"FarmerName",
    u"Address", u"VillageName",     u"OT1",           u"ContactNo1",
    u"OM1",     u"ItemId",          u"ItemName",      u"BatchID",
    u"BatchNo", u"ItemGroupId",     u"ItemGroupName", u"Qty",
    u"Price",   u"SalePrice",       u"BasicAmount",   u"MRP",
    u"SubType"};

// One row batch for the orders table: its cells are set for every record and never written.
struct Rows {
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<RowBatch> row;
    std::array<int, FieldCount> index{};
};
Rows* rows = nullptr;

std::string numberText(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", d);
    return text;
}

// A member as found, every bit of it (the sign of zero too unless signless).
std::string scalarText(const JsonScalar& m, bool signlessZero) {
    switch (m.kind) {
    case JsonScalar::Kind::Missing:
        return "-";
    case JsonScalar::Kind::Null:
        return "null";
    case JsonScalar::Kind::Bool:
        return m.boolean ? "true" : "false";
    case JsonScalar::Kind::Number:
        return numberText(signlessZero && m.number == 0 ? 0.0 : m.number);
    case JsonScalar::Kind::String:
        return '"' + shown(m.text, std::string::npos) + '"';
    case JsonScalar::Kind::Container:
        return "[]";
    }
    return "?";
}

// The stores that skip the conversion must store what the conversion would (JsonValues' setUnchanged).
void checkTextShortcut(Field f, const JsonScalar& m) {
    if (m.kind != JsonScalar::Kind::String)
        return;
    const FieldDef& def = rows->row->field(rows->index[f]);
    // As the download reads a member: a U+FEFF at the start is a character (QString::fromUtf8 drops it).
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(QByteArrayView(m.text.data(), qsizetype(m.text.size())));
    if (def.type == FieldType::Text) {
        const QByteArray stored = convertForField(def, text).toString().toUtf8();
        check(stored == QByteArray(m.text.data(), qsizetype(m.text.size())),
              "a text field stores other than the member's text: " + shown(m.text));
    } else if (def.type == FieldType::Date && isIsoDay(m.text)) {
        check(convertForField(def, text).toString() == text,
              "a yyyy-MM-dd day is stored otherwise by the date conversion: " + shown(m.text));
    }
}

// The orders download's writer (OrdersDownload::plan()), call for call.
void writeOrderLine(RowBatch& row, const JsonScalar* m, qsizetype n) {
    const auto& index = rows->index;
    auto unchanged = [&](Field f) {
        checkTextShortcut(f, m[f]);
        setUnchanged(row, index[f], m[f], n, kKeys[f].constData());
    };
    auto number = [&](Field f) {
        const double value = numberValue(m[f], n, kKeys[f].constData());
        check(std::isfinite(value), "numberValue gave a number that is not finite");
        return value;
    };
    unchanged(Date);
    row.setText(index[Type], "Order");
    unchanged(VchNo);
    unchanged(Name);
    unchanged(Address);
    unchanged(Village);
    unchanged(City);
    unchanged(Mobile);
    setTextOrEmpty(row, index[Remarks], m[Remarks], n, kKeys[Remarks].constData());
    row.setNumber(index[ItemId], number(ItemId));
    unchanged(ItemName);
    row.setNumber(index[BatchId], number(BatchId));
    unchanged(BatchNo);
    row.setNumber(index[GroupId], number(GroupId));
    unchanged(GroupName);
    const double quantity = number(Qty);
    const double price = number(Price);
    row.setNumber(index[Qty], quantity);
    row.setNumber(index[Price], price);
    row.setNumber(index[SalePrice], price);
    const double amount = keptResult(price * quantity, n, QStringLiteral("BasicAmount"));
    check(std::isfinite(amount), "keptResult gave a number that is not finite");
    row.setNumber(index[Amount], amount);
    row.setNumber(index[Mrp], number(Mrp));
    unchanged(Status);
}

// A record as the download takes it: its members, then "ok" or the error that stops the download.
// text shows every bit of the members; signless shows zeros without sign, as ParseJson keeps them.
struct RecordResult {
    std::string text;
    std::string signless;
    std::optional<AppError> error;
};

RecordResult takeRecord(qsizetype number, bool isObject, const JsonScalar* m) {
    RecordResult r;
    r.text = isObject ? "{" : "not an object {";
    r.signless = r.text;
    for (qsizetype i = 0; i < kKeys.size(); ++i) {
        const char* after = i + 1 < kKeys.size() ? "," : "} ";
        r.text += scalarText(m[i], false) + after;
        r.signless += scalarText(m[i], true) + after;
    }
    try {
        if (!isObject)
            throw ReplyError::recordNotAnObject(number);
        rows->row->clear();
        rows->row->addNew();
        writeOrderLine(*rows->row, m, number);
    } catch (const AppError& error) {
        r.error = error;
    } catch (const std::exception& e) {
        fail(std::string("a conversion threw other than the program's errors: ") + e.what());
    }
    const std::string verdict =
        r.error ? "error " + std::to_string(r.error->number()) + " " + str(r.error->description()) : "ok";
    r.text += verdict;
    r.signless += verdict;
    return r;
}

struct Run {
    std::string how;
    Outcome outcome = Outcome::Unreadable;
    std::vector<std::string> records;
    std::vector<std::string> signlessRecords;
    qsizetype firstError = 0;       // the first record that cannot be written, from 1
    std::optional<AppError> thrown; // the download's way: the first record's error stops the reading
    qsizetype thrownAt = 0;
};

const char* outcomeName(Outcome o) {
    switch (o) {
    case Outcome::Array:
        return "Array";
    case Outcome::Nothing:
        return "Nothing";
    case Outcome::NotAnArray:
        return "NotAnArray";
    case Outcome::Unreadable:
        return "Unreadable";
    }
    return "?";
}

// pieces: the sizes fed one after another (empty: the whole text at once). batch 0 keeps the default.
Run readStream(const QByteArray& text, const std::vector<size_t>& pieces, qsizetype batch, bool stopAtError,
               bool feedOnAfterRefusal, std::string how) {
    Run run;
    run.how = std::move(how);
    JsonArrayStream stream(kKeys, [&](qsizetype number, bool isObject, const JsonScalar* m) {
        check(number == qsizetype(run.records.size()) + 1, run.how + ": records handed on out of order");
        RecordResult r = takeRecord(number, isObject, m);
        run.records.push_back(std::move(r.text));
        run.signlessRecords.push_back(std::move(r.signless));
        if (r.error && run.firstError == 0)
            run.firstError = number;
        if (stopAtError && r.error) {
            run.thrownAt = number;
            throw *r.error;
        }
    });
    if (batch > 0)
        stream.setBatchBytes(batch);
    try {
        if (pieces.empty()) {
            stream.feed(text);
        } else {
            size_t at = 0;
            for (size_t piece : pieces) {
                piece = std::min(piece, size_t(text.size()) - at);
                const bool going = stream.feed(text.constData() + at, qsizetype(piece));
                at += piece;
                if (!going && !feedOnAfterRefusal)
                    break;
            }
        }
        run.outcome = stream.finish();
    } catch (const AppError& error) {
        check(stopAtError && run.thrownAt > 0,
              run.how + ": the reader threw on its own: " + str(error.description()));
        run.thrown = error;
        return run;
    }
    check(stream.records() == qsizetype(run.records.size()),
          run.how + ": records() differs from the records handed on");
    return run;
}

// What ParseJson finds in the text, in the stream's terms (ParseJson keeps no -0: zeros without sign).
Run readWhole(const QByteArray& text) {
    Run run;
    run.how = "ParseJson";
    const QByteArray unmarked = text.startsWith("\xEF\xBB\xBF") ? text.mid(3) : text;
    if (IsJsonText(text) && unmarked.trimmed() == "null") {
        run.outcome = Outcome::Nothing;
        return run;
    }
    const std::optional<QJsonValue> parsed = ParseJson(text);
    if (!parsed || !(parsed->isArray() || parsed->isObject())) {
        check(!parsed, "ParseJson gave a value that is neither an array nor an object");
        // Any other valid value (a number, true, a text) is no list either.
        run.outcome = IsJsonText(text) ? Outcome::NotAnArray : Outcome::Unreadable;
        return run;
    }
    if (parsed->isObject()) {
        run.outcome = Outcome::NotAnArray;
        return run;
    }
    run.outcome = Outcome::Array;
    const QJsonArray array = parsed->toArray();
    std::vector<JsonScalar> members(size_t(kKeys.size()));
    std::vector<std::string> texts(size_t(kKeys.size()));
    qsizetype number = 0;
    for (const QJsonValue element : array) {
        std::fill(members.begin(), members.end(), JsonScalar());
        const QJsonObject object = element.toObject();
        for (qsizetype i = 0; element.isObject() && i < kKeys.size(); ++i) {
            // A key named twice among ours is filled at its first place only.
            if (kKeys.indexOf(kKeys[i]) != i)
                continue;
            const QString key = QString::fromUtf8(kKeys[i]);
            if (!object.contains(key))
                continue;
            const QJsonValue v = object.value(key);
            JsonScalar& m = members[size_t(i)];
            switch (v.type()) {
            case QJsonValue::Null:
                m.kind = JsonScalar::Kind::Null;
                break;
            case QJsonValue::Bool:
                m.kind = JsonScalar::Kind::Bool;
                m.boolean = v.toBool();
                break;
            case QJsonValue::Double:
                m.kind = JsonScalar::Kind::Number;
                m.number = v.toDouble();
                break;
            case QJsonValue::String:
                m.kind = JsonScalar::Kind::String;
                texts[size_t(i)] = v.toString().toStdString();
                m.text = texts[size_t(i)];
                break;
            case QJsonValue::Array:
            case QJsonValue::Object:
                m.kind = JsonScalar::Kind::Container;
                break;
            case QJsonValue::Undefined:
                break;
            }
        }
        run.records.push_back(takeRecord(++number, element.isObject(), members.data()).signless);
    }
    return run;
}

std::string describe(const Run& run) {
    std::string out =
        run.how + ": " + outcomeName(run.outcome) + ", " + std::to_string(run.records.size()) + " records";
    for (size_t i = 0; i < run.records.size() && i < 4; ++i)
        out += "\n    " + std::to_string(i + 1) + ": " + run.records[i];
    return out;
}

[[noreturn]] void differ(const std::string& what, const Run& a, const Run& b) {
    std::string first;
    for (size_t i = 0; i < std::max(a.records.size(), b.records.size()); ++i) {
        const std::string none = "(none)";
        const std::string& ra = i < a.records.size() ? a.records[i] : none;
        const std::string& rb = i < b.records.size() ? b.records[i] : none;
        if (ra != rb) {
            first = "\n  first different record, " + std::to_string(i + 1) + ":\n    " + a.how + ": " + ra +
                    "\n    " + b.how + ": " + rb;
            break;
        }
    }
    fail(what + "\n  " + describe(a) + "\n  " + describe(b) + first);
}

bool isPrefix(const std::vector<std::string>& shorter, const std::vector<std::string>& longer) {
    return shorter.size() <= longer.size() && std::equal(shorter.begin(), shorter.end(), longer.begin());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The same days whatever the machine's zone, as the tests run.
    qputenv("TZ", "UTC");
    rows = new Rows;
    if (!rows->dir.isValid())
        fail("no temporary folder");
    rows->db = Database::open(rows->dir.filePath(QStringLiteral("fuzz.db")), QStringLiteral("fuzz-only file"),
                              Database::OpenMode::CreateNew);
    createSchema(*rows->db);
    rows->row = std::make_unique<RowBatch>(QStringLiteral("Inventory"));
    for (size_t f = 0; f < kFieldNames.size(); ++f)
        rows->index[f] = fieldPosition(QStringLiteral("Inventory"), QString::fromUtf16(kFieldNames[f]));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    InputRandom random(data, size);

    // Every reader allocates its fast reader's 1 MiB at the start, which the sanitizers make cost
    // milliseconds: besides the whole text, one other way of feeding it per input, drawn from the input.
    std::vector<size_t> pieces;
    qsizetype batch = 1;
    std::string how;
    switch (random.next() % 4) {
    case 0: // the whole text in batches of one element
        how = "whole, batches of 1 byte";
        break;
    case 1: // byte by byte, small batches
        pieces.assign(size, 1);
        batch = qsizetype(random.upTo(64));
        how = "byte by byte, batches of " + std::to_string(batch);
        break;
    default: // pieces of any size, batches of any size
        for (size_t at = 0; at < size;) {
            if (random.next() % 8 == 0)
                pieces.push_back(0); // an empty read from the network
            pieces.push_back(random.upTo(size - at));
            at += pieces.back();
        }
        batch = qsizetype(random.upTo(size_t(1) << (random.next() % 2 ? 6 : 14)));
        how = std::to_string(pieces.size()) + " pieces, batches of " + std::to_string(batch);
        break;
    }
    if (pieces.empty())
        pieces.push_back(size);
    // A reader told the text is unreadable may be fed on.
    const bool feedOn = random.next() % 2 == 0;

    std::vector<Run> runs;
    runs.push_back(readStream(text, {}, 0, false, false, "whole, 1 MiB batches"));
    runs.push_back(readStream(text, pieces, batch, false, feedOn, how));

    const Run whole = readWhole(text);
    for (const Run& run : runs) {
        if (run.outcome != runs[0].outcome)
            differ("two readings give different verdicts", runs[0], run);
    }
    if (runs[0].outcome != whole.outcome)
        differ("the stream's verdict is not ParseJson's", runs[0], whole);

    if (whole.outcome == Outcome::Array) {
        for (const Run& run : runs) {
            if (run.records != runs[0].records)
                differ("two readings give different records", runs[0], run);
        }
        Run stream = runs[0];
        stream.records = stream.signlessRecords;
        if (stream.records != whole.records)
            differ("the stream's records are not ParseJson's", stream, whole);
    } else {
        // A refused text hands on its records up to its first fault, the same on every reading whatever
        // the batches, and a text that is no array hands on none.
        for (const Run& run : runs) {
            if (run.records != runs[0].records)
                differ("a refused text handed on different records", runs[0], run);
            if (whole.outcome != Outcome::Unreadable && !run.records.empty())
                differ("a text that is no array handed on records", run, whole);
        }
    }

    // The download's way: the first record that cannot be written stops the reading with its error (the
    // same reading without one goes as before).
    const Run& free = runs.back();
    if (free.firstError == 0)
        return 0;
    const Run stopped = readStream(text, pieces, batch, true, feedOn, free.how + ", stopping at an error");
    if (!stopped.thrown || stopped.thrownAt != free.firstError || !isPrefix(stopped.records, free.records) ||
        stopped.records.size() != size_t(free.firstError))
        differ("the reading did not stop at the first record that cannot be written", stopped, free);
    return 0;
}
