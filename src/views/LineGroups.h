#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace orvane {

class Database;
class Statement;

// A sum as the engine's Sum() gives it: null over no values, a whole number while every value is one,
// otherwise the double total. Texts count as the number they begin with.
class EngineSum {
public:
    void add(const Statement& row, int column);
    // A value already read: a whole number (exact in a double) or any other value as the number it reads.
    void addNumber(bool whole, double value) {
        ++m_count;
        m_real += value;
        if (!whole) {
            m_approximate = true;
            return;
        }
        qint64 sum = 0;
        if (!m_approximate && !m_overflow) {
            if (__builtin_add_overflow(m_whole, qint64(value), &sum))
                m_overflow = true;
            else
                m_whole = sum;
        }
    }
    QVariant value() const;
    // For ordering: null (nothing summed) counts below every number.
    bool isNull() const { return m_count == 0; }
    double number() const;

private:
    qint64 m_count = 0;
    double m_real = 0;
    qint64 m_whole = 0;
    bool m_approximate = false;
    bool m_overflow = false;
};

// The range's order lines summed per name, the name compared without regard to case as the stored
// names group everywhere (ASCII letters fold, as the engine's NOCASE does). The name shown is the
// spelling of the group's latest line.
struct LineGroup {
    QVariant name;
    QVariant contact; // only when grouped by contact too
    EngineSum quantity;
    EngineSum amount;
    qint64 orderLines = 0; // lines with an order number, as Count(VchNo)
    qint64 orders = 0;     // distinct order numbers, as Count(DISTINCT VchNo); only when grouped by contact
};

enum class GroupContact { No, Yes };

// Lines of a status the owner does not count as sales (NotSalesStatuses) are left out.
// One walk of the (type, day) index over the range, summed in memory: a view over two years of a
// large store groups about as fast as it reads, where the engine would sort every line first.
// Groups come in the engine's order for GROUP BY name COLLATE NOCASE [, ContactNo1]: a missing name
// first, then by the folded name; within a name, a missing contact first, then by the contact's bytes.
QList<LineGroup> groupOrderLines(Database& db, const QString& nameField, GroupContact byContact,
                                 const QDate& from, const QDate& to);

// Ranks customers as the Top Customers list does: largest summed amount first, a sum over nothing last;
// equal amounts keep their order.
void rankByAmount(QList<LineGroup>& groups);

} // namespace orvane
