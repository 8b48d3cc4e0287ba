#include "Store.h"

#include "SampleStore.h"

#include <QFile>
#include <QJsonDocument>
#include <stdexcept>

namespace standin {

using namespace Qt::Literals::StringLiterals;

namespace {

// The limit is inclusive: 20000 lines are held as JSON, 20001 are streamed.
constexpr qint64 kLargestHeldStore = 20000;

// Numbers come out with up to 15 significant digits, so 105 and 105.0 both give "105". Null,
// missing, boolean and nested values give an empty text.
QString textOf(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    return {};
}

// Equal texts match first, so ids that are not numbers still work. Otherwise both must parse as
// numbers: "0105" and " 105" match, "A1" and "a1" do not.
bool sameId(const QString& a, const QString& b) {
    if (a == b)
        return true;
    bool okA = false;
    bool okB = false;
    const double x = a.trimmed().toDouble(&okA);
    const double y = b.trimmed().toDouble(&okB);
    return okA && okB && x == y;
}

// Goes through the whole array rather than stopping at the first hit, so rows sharing an id are
// all switched.
bool switchFlag(QJsonArray& rows, const QString& idKey, const QString& id) {
    bool found = false;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QJsonObject row = rows.at(i).toObject();
        if (!sameId(textOf(row.value(idKey)), id))
            continue;
        const QJsonValue flag = row.value(u"sFlag"_s);
        // A missing, null or zero flag counts as off and turns on; "2" counts as on and becomes
        // "0". The row keeps its kind: a number stays a number, anything else is written as text.
        const bool on = flag.isUndefined() || flag.isNull() || textOf(flag).toDouble() == 0;
        if (flag.isDouble())
            row.insert(u"sFlag"_s, on ? 1 : 0);
        else
            row.insert(u"sFlag"_s, on ? u"1"_s : u"0"_s);
        // at() gave a copy of the row, so without this the change would be lost.
        rows.replace(i, row);
        found = true;
    }
    return found;
}

} // namespace

QString Store::defaultServerKey() {
    // Shaped like a legacy push server key: an 11-character id, a colon, 140 characters.
    QString key = u"AAAAstandin:"_s;
    const QString alphabet = u"APA91bStandInTestKey-0123456789_abcdefghijklmnopqrstuvwxyz"_s;
    // The alphabet has 58 characters and 7 shares no factor with 58, so each is used before any
    // repeats. The index starts at 3, then 10; i = 8 gives 59, which wraps to 1. The key is the
    // same on every run.
    for (int i = 0; i < 140; ++i)
        key += alphabet.at((i * 7 + 3) % alphabet.size());
    return key;
}

Store Store::fromJson(const QJsonObject& data) {
    Store store;
    store.appId = textOf(data.value(u"appid"_s));
    store.cloudPassword = textOf(data.value(u"cloudpassword"_s));
    // The default applies only when the member is absent; one that is present but null gives an
    // empty key.
    store.serverKey = data.contains(u"serverkey"_s) ? textOf(data.value(u"serverkey"_s)) : defaultServerKey();
    store.company = data.value(u"company"_s).toObject();
    store.items = data.value(u"items"_s).toArray();
    store.groups = data.value(u"groups"_s).toArray();
    store.orders = data.value(u"orders"_s).toArray();
    store.pushes = data.value(u"pushes"_s).toArray();
    // Must come after company is read, since it falls back on that object's id.
    if (store.appId.isEmpty())
        store.appId = textOf(store.company.value(u"companyid"_s));
    return store;
}

Store Store::fromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the store file " + path.toStdString());
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (!doc.isObject())
        throw std::runtime_error("the store file " + path.toStdString() +
                                 " is not a JSON object: " + error.errorString().toStdString());
    return fromJson(doc.object());
}

Store Store::generated(quint32 seed, qint64 orderLines, const QDate& today, Spread spread) {
    Store store = fromJson(sampleCatalogue(seed, spread));
    if (orderLines > kLargestHeldStore) {
        store.generatedOrders = GeneratedOrders{seed, orderLines, today, spread};
    } else {
        // The writer draws on the catalogue's items, so they have to be loaded before the orders
        // are made.
        OrderLineWriter writer(seed, orderLines, today, store.items, spread);
        store.orders = QJsonDocument::fromJson(writer.all()).array();
    }
    return store;
}

QJsonObject Store::toJson() const {
    QJsonObject data{{u"appid"_s, appId},         {u"cloudpassword"_s, cloudPassword},
                     {u"serverkey"_s, serverKey}, {u"company"_s, company},
                     {u"items"_s, items},         {u"groups"_s, groups},
                     {u"orders"_s, orders},       {u"pushes"_s, pushes}};
    // A streamed store leaves orders empty, so its line count and the added lines are reported
    // separately.
    if (generatedOrders) {
        data.insert(u"generatedorderlines"_s, double(generatedOrders->lines));
        data.insert(u"addedorders"_s, addedOrders);
    }
    return data;
}

bool Store::isCompany(const QString& idText) const {
    return sameId(textOf(company.value(u"companyid"_s)), idText);
}

bool Store::switchItem(const QString& batchId) {
    return switchFlag(items, u"batchid"_s, batchId);
}
bool Store::switchGroup(const QString& groupId) {
    return switchFlag(groups, u"itemgroupid"_s, groupId);
}

void Store::addOrders(const QJsonArray& lines) {
    QJsonArray& into = generatedOrders ? addedOrders : orders;
    for (const auto& line : lines)
        into.append(line);
}

} // namespace standin
