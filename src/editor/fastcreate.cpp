/*
 * Feeds the fast-create lists, which pair each distinct value of a card text column with the
 * newest card holding it (its template). fields() reads from tblTCA which columns are offered.
 * values() scans tblKivCards in Kiv_Ref slices that can be abandoned between statements.
 * FastCreateList keeps one such list, sorted by before(), and merge() folds a saved card into it
 * while keeping that order.
 */
#include "editor/fastcreate.h"

#include "common/errornumbers.h"
#include "common/kiverror.h"
#include "editor/dropdownlists.h"
#include "store/sqlvalue.h"
#include "store/projectdatabase.h"
#include "store/schema.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSqlQuery>

#include <algorithm>

namespace FastCreate {

namespace {


unsigned char folded(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    // Only ASCII letters are folded. Bytes of multi-byte UTF-8 characters are compared as they
    // are.
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

// <0, 0, >0 like memcmp, the shorter text first when one starts the other.
int compareBytes(const QByteArray &a, const QByteArray &b, bool fold)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char x = fold ? folded(a.at(i)) : static_cast<unsigned char>(a.at(i));
        const unsigned char y = fold ? folded(b.at(i)) : static_cast<unsigned char>(b.at(i));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

QList<FastCreateField> fields(ProjectDatabase &db)
{
    db.ensureOpen();
    QSqlQuery query = db.exec(QStringLiteral("SELECT Kiv_Cardname, Display_name FROM tblTCA ORDER BY TCA_Order"));
    int row = 0;
    QList<FastCreateField> list;
    while (query.next()) {
        // The first FixedRows rows of tblTCA, in TCA_Order, are never offered. Further rows are
        // kept only when the name without its first three characters is a card text column.
        if (++row <= FixedRows)
            continue;
        const QString shortName = SqlValue::text(query.value(0)).mid(3);
        if (!Schema::cardTextColumns().contains(shortName))
            continue;
        const QString display = SqlValue::text(query.value(1));
        list.append({display.isEmpty() ? shortName : display, QStringLiteral("tblKivCards.") + shortName});
    }
    // A tblTCA with no rows beyond the fixed ones throws instead of returning an empty list.
    if (row <= FixedRows)
        throw KivError(ErrorNumber::NoCurrentRecord,
                       QStringLiteral("Either BOF or EOF is True: tblTCA has %1 rows, the fields start at row %2.")
                           .arg(row)
                           .arg(FixedRows + 1),
                       QStringLiteral("KivCards"));
    return list;
}

std::optional<QList<FastCreateEntry>> values(ProjectDatabase &db, const QString &column, bool ignorePanel1,
                                            const std::function<bool()> &superseded)
{
    const QString name = FieldLists::checkedColumn(column);
    // Unlike FieldLists::values, empty strings are kept here; only Null is left out.
    QString sql = QStringLiteral("SELECT %1, max(Kiv_Ref) FROM tblKivCards WHERE Kiv_Ref > ? AND Kiv_Ref <= ?"
                                 " AND %1 IS NOT NULL")
                      .arg(name);
    if (ignorePanel1)
        sql += QStringLiteral(" AND Owning_Panel > 1");
    sql += QStringLiteral(" GROUP BY %1").arg(name);

    const qint64 last = db.scalar(QStringLiteral("SELECT max(Kiv_Ref) FROM tblKivCards")).toLongLong();
    QHash<QString, qint64> newest;
    qint64 span = FirstSliceRefs;
    QElapsedTimer clock;
    // Slices cover (after, after + span] up to the largest Kiv_Ref. When that is 0 or less, no
    // slice runs and the result is empty. superseded is checked before each slice, so a newer
    // request can abandon the scan.
    for (qint64 after = 0; after < last;) {
        if (superseded && superseded())
            return std::nullopt;
        // Each slice is a statement of its own: the file is free between them.
        const qint64 end = after + span;
        clock.start();
        {
            QSqlQuery query = db.exec(sql, {after, end});
            while (query.next()) {
                // A value's template is the largest Kiv_Ref seen across all slices.
                qint64 &ref = newest[query.value(0).toString()];
                ref = std::max(ref, qint64(query.value(1).toLongLong()));
            }
        }
        after = end;
        // The next slice sized to take about SliceMs.
        const qint64 took = std::max<qint64>(clock.elapsed(), 1);
        // The next span is scaled by SliceMs over the time taken, but never more than doubled or
        // cut below a quarter plus one. A slice that took twice SliceMs halves the span; one that
        // took eight times SliceMs only drops it to span/4 + 1.
        span = std::clamp<qint64>(span * SliceMs / took, span / 4 + 1, span * 2);
    }
    QList<FastCreateEntry> list;
    list.reserve(newest.size());
    for (auto it = newest.cbegin(); it != newest.cend(); ++it)
        list.append({it.key(), it.value()});
    std::sort(list.begin(), list.end(),
              [](const FastCreateEntry &a, const FastCreateEntry &b) { return before(a.value, b.value); });
    return list;
}

QList<FastCreateEntry> values(ProjectDatabase &db, const QString &column, bool ignorePanel1)
{
    // Without a superseded callback, nothing can stop the scan, so the optional always holds a
    // list.
    return *values(db, column, ignorePanel1, {});
}

bool before(const QString &a, const QString &b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    const int nocase = compareBytes(x, y, true);
    // The case-insensitive byte order decides first; only ties fall back to raw bytes. So "apple"
    // comes before "Banana", and "Apple" before "apple" because 'A' is 0x41 and 'a' is 0x61.
    return nocase != 0 ? nocase < 0 : compareBytes(x, y, false) < 0;
}

}  // namespace FastCreate

void FastCreateList::reset(const QString &column, bool ignorePanel1, QList<FastCreateEntry> entries)
{
    m_column = column;
    m_ignorePanel1 = ignorePanel1;
    m_entries = std::move(entries);
}

void FastCreateList::clear()
{
    // Only the column and entries are cleared. The ignorePanel1 setting stays until the next
    // reset().
    m_column.clear();
    m_entries.clear();
}

qint64 FastCreateList::templateAt(int index) const
{
    // An index outside the list gives template 0.
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).templateRef : 0;
}

FastCreateList::Merge FastCreateList::merge(ProjectDatabase &db, qint64 ref)
{
    // A list that was never filled, or a ref of 0 or less, gives an empty Merge and changes
    // nothing.
    if (m_column.isEmpty() || ref <= 0)
        return {};
    const QString name = FieldLists::checkedColumn(m_column);
    const auto row =
        db.first(QStringLiteral("SELECT %1, Owning_Panel FROM tblKivCards WHERE Kiv_Ref = ?").arg(name), {ref});
    if (!row)
        return merge(std::nullopt, ref, 0);  // the card is gone
    const QVariant value = row->value(0);
    return merge(value.isNull() ? std::nullopt : std::optional<QString>(value.toString()), ref,
                 row->value(1).toInt());
}

FastCreateList::Merge FastCreateList::merge(const std::optional<QString> &carried, qint64 ref, int panel)
{
    Merge merge;
    // A value counts only when the card has one and its panel is not filtered out. Every entry
    // still pointing at this card with a different or no longer listed value is flagged stale but
    // left in the list.
    const bool listed = carried && (!m_ignorePanel1 || panel > 1);
    for (const FastCreateEntry &entry : std::as_const(m_entries)) {
        if (entry.templateRef == ref && (!listed || entry.value != *carried))
            merge.staleEntry = true;
    }
    if (!listed)
        return merge;
    const QString &value = *carried;

    // The search relies on m_entries being sorted by before(). For example, merging "Kiwi" from
    // card 12 into ["apple", "Pear"] gives index 1, so it is inserted between them.
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), value,
                                     [](const FastCreateEntry &entry, const QString &v) {
                                         return FastCreate::before(entry.value, v);
                                     });
    const int index = int(at - m_entries.begin());
    if (at != m_entries.end() && at->value == value) {
        // An existing value only moves to a newer template; an older ref leaves it as it is.
        if (ref > at->templateRef) {
            at->templateRef = ref;
            merge.updated = index;
        }
    } else {
        m_entries.insert(index, {value, ref});
        merge.inserted = index;
    }
    return merge;
}
