/*
 * Makes up the data of a grocery shop: a catalogue as a JSON object, and order lines as JSON text.
 * sampleCatalogue builds groups and items from fixed name tables and a seeded generator.
 * OrderLineWriter takes such an items array and draws from it, opening a new order whenever the
 * last one has used up its lines. It hands the text out piece by piece through next, so a very
 * large set of orders never has to be in memory as a whole.
 */
#include "SampleStore.h"

#include <QJsonValue>
#include <array>

namespace standin {

using namespace Qt::Literals::StringLiterals;

namespace {

struct GroupSeed {
    const char* name;
    // Shorter lists are filled up with "", which sampleCatalogue skips. The places must not just
    // be left out: they would become null pointers, and the loop there looks at the first
    // character of each name.
    std::array<const char*, 7> items;
    bool loose; // sold by weight: fractions of a kilogram
};

const std::array<GroupSeed, 7> kGroups{{
    {"Fruits",
     {"Apple Shimla", "Banana Robusta", "Mango Alphonso", "Orange Nagpur", "Papaya", "Pomegranate",
      "Grapes Green"},
     true},
    {"Vegetables",
     {"Potato", "Onion", "Tomato", "Carrot", "Cauliflower", "Spinach Bunch", "Green Peas"},
     true},
    {"Dairy",
     {"Milk Toned 1L", "Curd 500g", "Paneer 200g", "Butter 100g", "Cheese Slices", "Ghee 500ml", ""},
     false},
    {"Bakery", {"Bread White", "Bread Brown", "Pav 6 pcs", "Rusk Toast", "Cake Plum", "", ""}, false},
    {"Beverages",
     {"Tea Leaf 250g", "Coffee Instant 50g", "Mango Drink 1L", "Soda 750ml", "Coconut Water", "", ""},
     false},
    {"Snacks",
     {"Potato Chips", "Namkeen Mix", "Biscuits Marie", "Peanuts 200g", "Popcorn", "Cookies Choco", ""},
     false},
    {"Household", {"Dish Soap", "Detergent 1kg", "Floor Cleaner", "Tissue Roll", "", "", ""}, false},
}};

const std::array<const char*, 16> kFirstNames{"Asha",    "Rahul", "Priya", "Vikram", "Meera", "Arjun",
                                              "Sneha",   "Kiran", "Anita", "Rohan",  "Zoë",   "Farhan",
                                              "Lakshmi", "Dev",   "Neha",  "Joseph"};
const std::array<const char*, 12> kLastNames{"Patel", "Sharma", "Iyer",  "D'Souza", "Khan", "Reddy",
                                             "Nair",  "Gupta",  "Menon", "Singh",   "Das",  "Kulkarni"};
const std::array<const char*, 8> kStreets{"Lake Road", "MG Road",     "Station Road", "Park Street",
                                          "Hill View", "Temple Lane", "Market Yard",  "Canal Road"};
const std::array<const char*, 5> kAreas{"Near City Mall", "Opp. Bus Stand", "Sector 5", "Behind Post Office",
                                        ""};
const std::array<const char*, 3> kCities{"Pune", "Nashik", "Satara"};
const std::array<const char*, 4> kRemarks{"Ring the bell", "Deliver after 6 pm", "Less spicy",
                                          "Call on arrival"};

bool isLooseGroup(const QString& name) {
    for (const GroupSeed& group : kGroups)
        if (group.loose && name == QLatin1String(group.name))
            return true;
    return false;
}

QByteArray money(double value) {
    return QByteArray::number(value, 'f', 2);
}

// The fixed members of a generated customer: the same index gives the same person.
QByteArray customerMembers(int index) {
    const QByteArray first = kFirstNames[index % kFirstNames.size()];
    // The extra index / 16 shifts the last name each time the first names start over: index 1 is
    // Rahul Sharma and index 17 is Rahul Nair. That way all 192 pairs come up before one repeats.
    const QByteArray last = kLastNames[(index / kFirstNames.size() + index) % kLastNames.size()];
    // Ten digits starting with 9; index 1 gives 9829348951. The widening to 64 bits comes before
    // the multiplication, which would overflow an int from index 3 on.
    const quint64 mobile = 9000000000ULL + (quint64(index) * 7919ULL * 104729ULL) % 999999999ULL;
    // The text is put together without escaping, so names added to the tables must not hold quotes
    // or backslashes. It ends in a comma, and the caller has to add a further member.
    QByteArray out;
    out += "\"name\":\"" + first + ' ' + last + "\",";
    out += "\"address1\":\"" + QByteArray::number(index % 97 + 1) + ' ' + kStreets[index % kStreets.size()] +
           "\",";
    out += "\"address2\":\"" + QByteArray(kAreas[(index / 3) % kAreas.size()]) + "\",";
    out += "\"city\":\"" + QByteArray(kCities[(index / 7) % kCities.size()]) + "\",";
    out += "\"mobile\":\"" + QByteArray::number(mobile) + "\",";
    return out;
}

} // namespace

QJsonObject sampleCatalogue(quint32 seed, Spread spread) {
    std::mt19937 random(seed);
    QJsonArray groups;
    QJsonArray items;
    int groupId = 11;
    int batchId = 201;
    int itemId = 1;
    // A store of years sells every sample group's range in several lines ("Fruits 2", "Potato 2"...).
    const int ranges = spread == Spread::Years ? 6 : 1;
    for (int round = 0; round < ranges * int(kGroups.size()); ++round) {
        const int range = round / int(kGroups.size()) + 1;
        // The rounds go through the seven groups once per range: round 0 is "Fruits", round 7 is
        // range 2 and gives "Fruits 2". One range has 40 items, six have 240.
        const GroupSeed& group = kGroups[size_t(round) % kGroups.size()];
        const QString suffix = range == 1 ? QString() : u" "_s + QString::number(range);
        const QString groupName = QString(QString::fromUtf8(group.name) + suffix);
        groups.append(
            QJsonObject{{u"itemgroupid"_s, QString::number(groupId)},
                        {u"itemgroupname"_s, groupName},
                        {u"sFlag"_s, groupId == 17 ? u"1"_s : u"0"_s},
                        {u"imagename"_s, groupId % 3 == 0 ? QString() : groupName.toLower() + u".png"_s}});
        for (const char* name : group.items) {
            if (!*name)
                continue;
            // Prices run from 10.00 to 409.75 in steps of 0.25. The mrp is 5, 10 or 15 above that,
            // so it is never below the sale price.
            const double price = 10 + int(random() % 400) + (random() % 4) * 0.25;
            const double mrp = price + int(random() % 3) * 5 + 5;
            items.append(
                QJsonObject{{u"itemid"_s, QString::number(itemId)},
                            {u"itemname"_s, QString(QString::fromUtf8(name) + suffix)},
                            {u"batchno"_s, u"B-%1"_s.arg(batchId)},
                            {u"batchid"_s, QString::number(batchId)},
                            {u"itemgroupid"_s, QString::number(groupId)},
                            {u"itemgroupname"_s, groupName},
                            {u"saleprice"_s, QString::fromLatin1(money(price))},
                            {u"mrp"_s, QString::fromLatin1(money(mrp))},
                            {u"sFlag"_s, random() % 9 == 0 ? u"1"_s : u"0"_s},
                            {u"imagename"_s, random() % 4 == 0 ? QString() : u"item%1.jpg"_s.arg(batchId)}});
            // Both numbers advance together, so each item has one batch: item 1 has batch 201.
            ++itemId;
            ++batchId;
        }
        ++groupId;
    }
    QJsonObject company{{u"companyid"_s, u"105"_s},
                        {u"appname"_s, u"Green Basket Grocery"_s},
                        {u"companyname"_s, u"Green Basket Stores"_s},
                        {u"minimumorder"_s, u"150.00"_s},
                        {u"deliverycharges"_s, u"20.00"_s}};
    return QJsonObject{{u"appid"_s, u"105"_s},
                       {u"cloudpassword"_s, u"Fresh&Green#24"_s},
                       {u"company"_s, company},
                       {u"groups"_s, groups},
                       {u"items"_s, items}};
}

// Without Spread::Years the number of customers follows the number of lines, one for every twelve,
// but at least 8 and at most 200000: 600 lines give 50 customers, who then order repeatedly.
OrderLineWriter::OrderLineWriter(quint32 seed, qint64 lines, const QDate& today, const QJsonArray& items,
                                 Spread spread)
    : m_random(seed ^ 0x5eedu), m_lines(lines), m_today(today),
      m_customers(spread == Spread::Years ? 3000
                                          : int(std::max<qint64>(8, std::min<qint64>(lines / 12, 200000)))),
      m_days(spread == Spread::Years ? 730 : 60) {
    for (const auto& value : items) {
        const QJsonObject o = value.toObject();
        auto text = [&](const QString& key) {
            const QJsonValue v = o.value(key);
            return v.isString() ? v.toString().toUtf8() : QByteArray::number(v.toDouble());
        };
        m_items.append({text(u"itemid"_s), text(u"itemname"_s), text(u"batchid"_s), text(u"batchno"_s),
                        text(u"itemgroupid"_s), text(u"itemgroupname"_s), text(u"saleprice"_s),
                        text(u"mrp"_s), isLooseGroup(o.value(u"itemgroupname"_s).toString())});
    }
    // writeLine takes a random number modulo the size of this list, so it must not be empty.
    if (m_items.isEmpty())
        m_items.append({"1", "Item", "1", "B-1", "1", "Group", "10.00", "12.00", false});
}

void OrderLineWriter::startOrder() {
    ++m_orderNumber;
    m_orderLinesLeft = int(m_random() % 4) + 1;
    // Spread the orders over the last days (sixty, or two years), oldest first, so the last ones fall on
    // today.
    const qint64 daysBack = m_days - 1 - (m_written * m_days) / std::max<qint64>(m_lines, 1);
    const QDate date = m_today.addDays(-std::clamp<qint64>(daysBack, 0, m_days - 1));
    // Returning customers: low indexes come back much more often.
    const double u = double(m_random() % 100000) / 100000.0;
    // Squaring u, which is below 1, pulls the result towards 0: with 3000 customers u = 0.5 gives
    // 750, so half of the orders go to the first quarter of them.
    const int customer = int(u * u * m_customers);
    const char* status = daysBack <= 0          ? (m_random() % 2 ? "Pending" : "Accepted")
                         : m_random() % 15 == 0 ? "Cancelled"
                                                : "Delivered";
    m_orderHead = "{\"entrydate\":\"" + date.toString(Qt::ISODate).toLatin1() + "\",\"vchno\":\"" +
                  QByteArray::number(m_orderNumber) + "\"," + customerMembers(customer);
    // Of the twelve values, 0 to 3 pick a remark, 4 gives null and the other seven an empty text,
    // so a reader of the data meets all three forms.
    const unsigned remark = m_random() % 12;
    m_orderHead += remark < kRemarks.size()    ? "\"remarks\":\"" + QByteArray(kRemarks[remark]) + "\","
                   : remark == kRemarks.size() ? QByteArray("\"remarks\":null,")
                                               : QByteArray("\"remarks\":\"\",");
    m_orderTail = "\"status\":\"" + QByteArray(status) + "\"}";
}

void OrderLineWriter::writeLine(QByteArray& out) {
    // Head and tail stay the same for all lines of an order; only the item part between them is
    // new each time.
    if (m_orderLinesLeft == 0)
        startOrder();
    --m_orderLinesLeft;
    const Item& item = m_items[int(m_random() % m_items.size())];
    const QByteArray qty =
        item.loose ? QByteArray::number(0.5 * (m_random() % 6 + 1)) : QByteArray::number(m_random() % 3 + 1);
    // The comma goes in front of every line but the first, so none is left before the closing
    // bracket.
    if (m_written > 0)
        out += ',';
    out += m_orderHead;
    out += "\"itemid\":\"" + item.itemId + "\",\"itemname\":\"" + item.itemName + "\",\"batchid\":\"" +
           item.batchId + "\",\"batchno\":\"" + item.batchNo + "\",\"itemgroupid\":\"" + item.groupId +
           "\",\"itemgroupname\":\"" + item.groupName + "\",\"qty\":\"" + qty + "\",\"saleprice\":\"" +
           item.salePrice + "\",\"mrp\":\"" + item.mrp + "\",";
    out += m_orderTail;
    ++m_written;
}

// Gives the next piece of the array, and an empty one once the closing bracket is out, which suits
// Response::stream. Lines are never split, so a piece can exceed maxBytes by part of a line.
// maxBytes must be above zero, or the second call would come back empty too early. With no lines
// at all the first piece is "[]".
QByteArray OrderLineWriter::next(qsizetype maxBytes) {
    QByteArray out;
    if (m_closed)
        return out;
    out.reserve(maxBytes + 1024);
    if (!m_opened) {
        out += '[';
        m_opened = true;
    }
    while (m_written < m_lines && out.size() < maxBytes)
        writeLine(out);
    if (m_written == m_lines) {
        out += ']';
        m_closed = true;
    }
    return out;
}

// Collects what next has not yet handed out, in pieces of about 1 MiB; after earlier calls of next
// it is only the rest.
QByteArray OrderLineWriter::all() {
    QByteArray out;
    for (QByteArray piece = next(1 << 20); !piece.isEmpty(); piece = next(1 << 20))
        out += piece;
    return out;
}

} // namespace standin
