// The sales views sum a range's order lines per name in memory. Whatever they show must be what the
// engine's GROUP BY ... COLLATE NOCASE gives over the same lines: the same groups in the same order, the
// same sums and counts, and a name that is one of the group's own spellings.
#include "OrderLines.h"
#include "TestDatabase.h"
#include "views/LineGroups.h"
#include "views/SumsByName.h"

#include <QTest>
#include <random>

using namespace orvane;
using orvane::test::addLines;
using orvane::test::day;
using orvane::test::OrderLine;
using orvane::test::TestDatabase;

namespace {

// Every case that groups or sums differently somewhere: names and contacts that differ only in ASCII
// case, in non-ASCII case only, empty against missing, a trailing blank; a line without an order number,
// without a quantity, with a quantity that is text; returns and lines outside the range, which no view
// counts; equal quantities, whose order the name decides.
QList<OrderLine> trickyLines() {
    const QDate d1 = day(2021, 1, 31);
    const QDate d2 = day(2021, 2, 1);
    return {
        {.date = d1,
         .vchNo = 1,
         .name = u"Asha"_qs,
         .item = u"Tea"_qs,
         .group = u"Drinks"_qs,
         .qty = 1,
         .amount = 0.1,
         .mobile = u"98450"_qs},
        {.date = d2,
         .vchNo = 2,
         .name = u"ASHA"_qs,
         .item = u"TEA"_qs,
         .group = u"drinks"_qs,
         .qty = 2,
         .amount = 0.2,
         .mobile = u"98450"_qs},
        {.date = d2,
         .vchNo = 3,
         .name = u"asha"_qs,
         .item = u"tea "_qs,
         .group = u"Drinks"_qs,
         .qty = 3,
         .amount = 0.3,
         .mobile = u"11111"_qs},
        {.date = d1,
         .vchNo = 4,
         .name = u"Ünïcödé"_qs,
         .item = u"Äpfel"_qs,
         .group = QVariant(),
         .qty = 1,
         .amount = 19.995},
        {.date = d2,
         .vchNo = 4,
         .name = u"ünïcödé"_qs,
         .item = u"äpfel"_qs,
         .group = u""_qs,
         .qty = 1,
         .amount = 0.005,
         .mobile = u""_qs},
        {.date = d2,
         .vchNo = QVariant(),
         .name = u""_qs,
         .item = u""_qs,
         .group = u""_qs,
         .qty = 4,
         .amount = 8},
        {.date = d2,
         .vchNo = 5,
         .name = QVariant(),
         .item = QVariant(),
         .group = QVariant(),
         .qty = QVariant(),
         .amount = QVariant()},
        {.date = d2,
         .vchNo = 6,
         .name = u"Zed"_qs,
         .item = u"Salt"_qs,
         .group = u"Spice"_qs,
         .qty = 3,
         .amount = 3},
        {.date = d2,
         .vchNo = 7,
         .name = u"Bob"_qs,
         .item = u"Rice"_qs,
         .group = u"Grain"_qs,
         .qty = 3,
         .amount = 1e15},
        {.date = d2,
         .vchNo = 8,
         .name = u"Bob"_qs,
         .item = u"Rice"_qs,
         .group = u"Grain"_qs,
         .qty = -3,
         .amount = -1e15},
        {.date = d2,
         .vchNo = 9,
         .name = u"Asha"_qs,
         .item = u"Tea"_qs,
         .group = u"Drinks"_qs,
         .qty = 5,
         .amount = 5,
         .type = u"Return"_qs},
        {.date = day(2021, 2, 2), .vchNo = 10, .name = u"Asha"_qs, .item = u"Tea"_qs, .qty = 7, .amount = 7},
    };
}

// Lines written by something other than the download: quantities and amounts that are texts.
void addTextNumbers(Database& db) {
    const QString insert =
        QStringLiteral("INSERT INTO Inventory (\"Date\", TransactionType, VchNo, FarmerName,"
                       " ItemName, ItemGroupName, Qty, BasicAmount) VALUES"
                       " ('2021-02-01', 'Order', 11, 'Dev', ?, 'Drinks', ?, ?)");
    db.execute(insert, {u"tea"_qs, u"12abc"_qs, u"x"_qs});
    db.execute(insert, {u"Milk"_qs, u"abc"_qs, 2.5});
}

// Many lines over few spellings, days and contacts, so that groups hold many lines.
QList<OrderLine> generatedLines(int count, quint32 seed) {
    std::mt19937 random(seed);
    const QList<QVariant> names = {u"Asha"_qs, u"asha"_qs, u"ASHA"_qs, u""_qs,    QVariant(),
                                   u"Dev"_qs,  u"dev "_qs, u"Ülle"_qs, u"ülle"_qs};
    const QList<QVariant> contacts = {u"98450"_qs, u"98451"_qs, u""_qs, QVariant()};
    QList<OrderLine> lines;
    for (int i = 0; i < count; ++i) {
        const QVariant& name = names[qsizetype(random() % names.size())];
        lines.append({.date = day(2021, 1, 1).addDays(int(random() % 90)),
                      .vchNo = random() % 7 == 0 ? QVariant() : QVariant(int(1 + random() % 500)),
                      .name = name,
                      .item = names[qsizetype(random() % names.size())],
                      .group = names[qsizetype(random() % names.size())],
                      .qty = random() % 11 == 0 ? QVariant() : QVariant(double(random() % 7)),
                      .amount = double(random() % 100000) / 100,
                      .mobile = contacts[qsizetype(random() % contacts.size())],
                      .type = random() % 9 == 0 ? u"Return"_qs : u"Order"_qs});
    }
    return lines;
}

QString folded(const QVariant& name) {
    if (name.isNull())
        return QStringLiteral("<null>");
    QString text = name.toString();
    for (QChar& c : text) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return text;
}

// A sum as text with its kind: null, whole or real; reals to 9 significant digits, since the engine may
// add a group's lines in another order.
QString sumText(const QVariant& sum) {
    if (sum.isNull())
        return QStringLiteral("null");
    if (sum.typeId() == QMetaType::LongLong)
        return QStringLiteral("whole ") + QString::number(sum.toLongLong());
    return QStringLiteral("real ") + QString::number(sum.toDouble(), 'g', 9);
}

QStringList groupTexts(const QList<LineGroup>& groups) {
    QStringList out;
    for (const LineGroup& g : groups) {
        out << QStringList{folded(g.name),
                           g.contact.isNull() ? QStringLiteral("<null>") : g.contact.toString(),
                           sumText(g.quantity.value()), sumText(g.amount.value()),
                           QString::number(g.orderLines)}
                   .join(u'|');
    }
    return out;
}

QStringList statementTexts(Database& db, const QString& field, bool byContact, const QDate& from,
                           const QDate& to) {
    const QString contact = byContact ? QStringLiteral(", ContactNo1") : QString();
    Recordset rs = db.openRecordset(
        QStringLiteral("SELECT \"%1\" AS n, Sum(Qty) AS q, Sum(BasicAmount) AS a, Count(VchNo) AS c%2"
                       " FROM Inventory WHERE \"Date\" BETWEEN ?1 AND ?2 AND TransactionType = 'Order'"
                       " GROUP BY \"%1\" COLLATE NOCASE%2")
            .arg(field, contact),
        {from, to});
    QStringList out;
    for (; !rs.eof(); rs.moveNext()) {
        const QVariant phone = byContact ? rs.value(QStringLiteral("ContactNo1")) : QVariant();
        out << QStringList{folded(rs.value(QStringLiteral("n"))),
                           phone.isNull() ? QStringLiteral("<null>") : phone.toString(),
                           sumText(rs.value(QStringLiteral("q"))), sumText(rs.value(QStringLiteral("a"))),
                           QString::number(rs.value(QStringLiteral("c")).toLongLong())}
                   .join(u'|');
    }
    return out;
}

// The quantity column of the engine's "largest quantity first" order, for comparing orders whose
// equal sums may come in another order.
QStringList quantitiesLargestFirst(Database& db, const QString& field, const QDate& from, const QDate& to) {
    Recordset rs = db.openRecordset(
        QStringLiteral("SELECT Sum(Qty) AS q FROM Inventory WHERE \"Date\" BETWEEN ?1 AND ?2"
                       " AND TransactionType = 'Order' GROUP BY \"%1\" COLLATE NOCASE ORDER BY Sum(Qty) DESC")
            .arg(field),
        {from, to});
    QStringList out;
    for (; !rs.eof(); rs.moveNext())
        out << sumText(rs.value(QStringLiteral("q")));
    return out;
}

} // namespace

class TestLineGroups : public QObject {
    Q_OBJECT

private slots:
    void groups_equalTheEnginesGrouping_data() {
        QTest::addColumn<int>("generated");
        QTest::newRow("tricky lines") << 0;
        QTest::newRow("generated store") << 4000;
    }
    void groups_equalTheEnginesGrouping() {
        QFETCH(int, generated);
        TestDatabase t;
        addLines(t.db(), generated ? generatedLines(generated, 7) : trickyLines());
        addTextNumbers(t.db());
        const QList<std::pair<QDate, QDate>> ranges = {{day(2021, 1, 1), day(2021, 12, 31)},
                                                       {day(2021, 2, 1), day(2021, 2, 1)},
                                                       {day(2021, 2, 2), day(2021, 1, 1)}};
        for (const auto& [from, to] : ranges) {
            for (const QString& field : {u"ItemName"_qs, u"ItemGroupName"_qs, u"FarmerName"_qs}) {
                QCOMPARE(groupTexts(groupOrderLines(t.db(), field, GroupContact::No, from, to)),
                         statementTexts(t.db(), field, false, from, to));
                QStringList quantities;
                for (const QStringList& row :
                     sumsByName(t.db(), field, SumsOrder::ByQuantityDescending, from, to))
                    quantities << row.at(1);
                QStringList expected;
                for (const QString& sum : quantitiesLargestFirst(t.db(), field, from, to)) {
                    const QString number = sum.section(u' ', 1);
                    expected << (sum == u"null" ? u"0"_qs : number);
                }
                QCOMPARE(quantities, expected);
            }
            QCOMPARE(groupTexts(groupOrderLines(t.db(), u"FarmerName"_qs, GroupContact::Yes, from, to)),
                     statementTexts(t.db(), u"FarmerName"_qs, true, from, to));
        }
    }

    void groupName_isTheSpellingOfItsLatestLine() {
        TestDatabase t;
        addLines(t.db(), trickyLines());
        const QList<LineGroup> items =
            groupOrderLines(t.db(), u"ItemName"_qs, GroupContact::No, day(2021, 1, 1), day(2021, 2, 1));
        QStringList names;
        for (const LineGroup& item : items)
            names << (item.name.isNull() ? u"<null>"_qs : item.name.toString());
        QCOMPARE(names, (QStringList{u"<null>"_qs, u""_qs, u"Rice"_qs, u"Salt"_qs, u"TEA"_qs, u"tea "_qs,
                                     u"Äpfel"_qs, u"äpfel"_qs}));
    }
};

QTEST_MAIN(TestLineGroups)
#include "tst_linegroups.moc"
