/*
 * Builds up the terms of a Find from button presses and turns them into one SQL query over
 * qryFindit. FindCriteria keeps the terms, the words shown for them and the pending OR flag. build
 * writes a WHERE clause in which each OR term opens a new date or all-cards alternative, placed
 * after the word index's candidate test when it applies. run checks the criteria, executes that
 * query and reads each row into a FindHit.
 */
#include "tools/findquery.h"

#include "common/kiverror.h"
#include "store/fulltextindex.h"
#include "store/sqlvalue.h"
#include "store/projectdatabase.h"
#include "store/schema.h"

#include <QSqlQuery>

void FindCriteria::addTerm(const QString &term, FindScope scope, const QDate &displayed)
{
    FindTerm added{term, false, std::nullopt};
    // Only a term after an earlier one, following an Or press, is marked joinedByOr. Its date is
    // kept only under DisplayedDate; under AllDates it stays empty, which build reads as every
    // card.
    if (!m_terms.isEmpty() && m_or) {
        added.joinedByOr = true;
        if (scope == FindScope::DisplayedDate)
            added.date = displayed;
    }
    m_terms.append(added);
}

void FindCriteria::addWords(const QString &term)
{
    if (m_words.isEmpty())
        m_words = term;
    else
        m_words += (m_or ? QStringLiteral(" OR ") : QStringLiteral(" AND ")) + term;
}

void FindCriteria::pressAnd(const QString &term, FindScope scope, const QDate &displayed)
{
    addTerm(term, scope, displayed);
    addWords(term);
    // Cleared after the term is added, so it governs only the next term.
    m_or = false;
}

void FindCriteria::pressOr(const QString &term, FindScope scope, const QDate &displayed)
{
    addWords(term);
    addTerm(term, scope, displayed);
    // Set after adding, so "b" in the example above is still joined by AND and the OR falls on the
    // term after it.
    m_or = true;
}

void FindCriteria::pressFind(const QString &term, FindScope scope, const QDate &displayed)
{
    addWords(term);
    addTerm(term, scope, displayed);
}

void FindCriteria::clear()
{
    m_terms.clear();
    m_words.clear();
    m_or = false;
}

namespace FindSearch {

namespace {

const QString Columns = QStringLiteral(
    "SELECT qryFindit.Kiv_Ref, qryFindit.Owning_Panel, qryFindit.Kiv_Start, qryFindit.Kiv3, qryFindit.Kiv4,"
    " qryFindit.Kiv5, qryFindit.Colour FROM qryFindit WHERE ");
const QString AllCards = QStringLiteral("qryFindit.Kiv_Ref > 0");
const QString OnDate = QStringLiteral("qryFindit.Kiv_Start = ?");
const QString TextLike = QStringLiteral("qryFindit.Alltext LIKE ? ESCAPE '\\'");
// The same test when Alltext is known to hold the fields verbatim: a hit in
// one of the fields the grid shows is decided without building Alltext, which
// costs most of the time of a search that finds many cards.
const QString ShownFieldsThenTextLike = QStringLiteral(
    "(qryFindit.Kiv3 LIKE ? ESCAPE '\\' OR qryFindit.Kiv4 LIKE ? ESCAPE '\\' OR qryFindit.Kiv5 LIKE ? ESCAPE '\\'"
    " OR qryFindit.Alltext LIKE ? ESCAPE '\\')");
constexpr int ShownFieldsThenTextValues = 4;

// The terms split at each OR: the alternatives the index is asked about.
QList<QStringList> alternatives(const QList<FindTerm> &terms)
{
    QList<QStringList> groups;
    for (const FindTerm &term : terms) {
        // For a, b, then c joined by OR, the groups are [a, b] and [c].
        if (groups.isEmpty() || term.joinedByOr)
            groups.append(QStringList());
        groups.last() << term.text;
    }
    return groups;
}

// Whether some alternative covers every date: only then is the index worth
// asking, since a single date is found through its own index at once.
bool searchesAllDates(const QList<FindTerm> &terms, FindScope scope)
{
    if (scope == FindScope::AllDates)
        return true;
    for (const FindTerm &term : terms)
        if (term.joinedByOr && !term.date)
            return true;
    return false;
}

}  // namespace

QString containsPattern(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar c : text) {
        // The backslash is escaped as well, so ESCAPE '\' leaves every character literal: "5%_x"
        // becomes "%5\%\_x%".
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

FindSql build(ProjectDatabase &db, const FindCriteria &criteria, FindScope scope, const QDate &displayed)
{
    FindSql result;
    QString where;
    QVariantList values;
    // The first alternative takes its restriction from the scope argument. The values are appended
    // in the order of the ? marks they fill.
    if (scope == FindScope::DisplayedDate) {
        where = OnDate;
        values << SqlValue::date(displayed);
    } else {
        where = AllCards;
    }
    // On the server the one condition on Alltext is what its trigram index
    // answers; testing the shown fields first would keep the index unused.
    const bool fieldsFirst = !db.isServer() && Schema::hasOwnFinditView(db);
    bool first = true;
    for (const FindTerm &term : criteria.terms()) {
        // The first term always extends the opening restriction. Each later OR term opens another
        // alternative with its own restriction. Since SQL binds AND tighter than OR, "date1 AND x
        // OR all AND y" groups as the alternatives intend.
        if (term.joinedByOr && !first) {
            where += QStringLiteral(" OR ");
            if (term.date) {
                where += OnDate;
                values << SqlValue::date(*term.date);
            } else {
                where += AllCards;
            }
        }
        QString condition = fieldsFirst ? ShownFieldsThenTextLike : TextLike;
        if (db.isServer())
            condition.replace(QStringLiteral(" LIKE "), QLatin1Char(' ') + db.dialect().likeNoCase() + QLatin1Char(' '));
        where += QStringLiteral(" AND ") + condition;
        const QString pattern = containsPattern(term.text);
        // One copy of the pattern for each ? in the chosen condition: four for the fields-first
        // form, one otherwise.
        for (int i = fieldsFirst ? ShownFieldsThenTextValues : 1; i > 0; --i)
            values << pattern;
        first = false;
    }

    result.sql = Columns;
    // When candidates gives nothing, the query runs over the whole view. When it applies, its SQL
    // and value come first, so the value order still matches the placeholders.
    if (searchesAllDates(criteria.terms(), scope)) {
        if (const auto narrowed =
                FullTextIndex::candidates(db, QStringLiteral("qryFindit.Kiv_Ref"), alternatives(criteria.terms()))) {
            result.sql += narrowed->sql + QStringLiteral(" AND ");
            result.values << narrowed->value;
            result.narrowedByIndex = true;
        }
    }
    // The parentheses keep the ORs of the alternatives inside the AND with the index test.
    result.sql += QLatin1Char('(') + where + QStringLiteral(") ORDER BY qryFindit.Kiv_Ref");
    result.values << values;
    return result;
}

std::optional<QString> tooManyTerms(const FindCriteria &criteria)
{
    // Exactly MaxTerms terms are still accepted.
    if (criteria.terms().size() <= MaxTerms)
        return std::nullopt;
    return QStringLiteral("A search can take at most %1 terms; this one has %2. Nothing was searched.")
        .arg(MaxTerms)
        .arg(criteria.terms().size());
}

QList<FindHit> run(ProjectDatabase &db, const FindCriteria &criteria, FindScope scope, const QDate &displayed)
{
    QList<FindHit> hits;
    // Empty criteria return no hits without touching the database.
    if (criteria.isEmpty())
        return hits;
    if (const auto refused = tooManyTerms(criteria))
        throw KivError(ErrorNumber::InvalidPropertyValue, *refused, QStringLiteral("KivCards Find"));
    const FindSql search = build(db, criteria, scope, displayed);
    QSqlQuery query = db.exec(search.sql, search.values);
    while (query.next()) {
        FindHit hit;
        // These indexes follow the column order in Columns; changing one means changing the other.
        hit.ref = query.value(0).toLongLong();
        hit.panel = SqlValue::text(query.value(1));
        hit.start = SqlValue::toDate(query.value(2));
        hit.kiv3 = SqlValue::text(query.value(3));
        hit.kiv4 = SqlValue::text(query.value(4));
        hit.kiv5 = SqlValue::text(query.value(5));
        hit.colour = quint32(query.value(6).toLongLong());
        hits.append(hit);
    }
    return hits;
}

}  // namespace FindSearch
