#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

class ProjectDatabase;

// Where a search looks: the cards starting on the displayed date, or all.
enum class FindScope { DisplayedDate, AllDates };

// One term of a search. A term joined with OR starts a new alternative that
// repeats the restriction in force when it was added: the date then
// displayed, or every card.
struct FindTerm {
    QString text;
    bool joinedByOr = false;
    std::optional<QDate> date;  // OR terms only: the date searched; none for every card

    bool operator==(const FindTerm &) const = default;
};

// The criteria the Find dialog builds up with its And, Or and Find buttons:
// the terms, the words shown in lblCriteria, and the OR flag that makes the
// next term start a new alternative.
class FindCriteria {
public:
    // The And button: adds the term, shows it, and joins the next with AND.
    void pressAnd(const QString &term, FindScope scope, const QDate &displayed);
    // The Or button: shows the term, adds it, and joins the next with OR.
    void pressOr(const QString &term, FindScope scope, const QDate &displayed);
    // The Find button's term: shows it and adds it (the search follows).
    void pressFind(const QString &term, FindScope scope, const QDate &displayed);
    // Joins the next term with AND (the And button also does so on an empty box).
    void clearOr() { m_or = false; }
    // The Clear button.
    void clear();

    bool isEmpty() const { return m_terms.isEmpty(); }
    bool orPending() const { return m_or; }
    const QList<FindTerm> &terms() const { return m_terms; }
    // The terms in words, as lblCriteria shows them: "a AND b OR c".
    const QString &words() const { return m_words; }

private:
    void addTerm(const QString &term, FindScope scope, const QDate &displayed);
    void addWords(const QString &term);

    QList<FindTerm> m_terms;
    QString m_words;
    bool m_or = false;
};

// One card a search found.
struct FindHit {
    qint64 ref = 0;
    QString panel;   // Owning_Panel as text, empty for Null
    QDate start;
    QString kiv3, kiv4, kiv5;
    quint32 colour = 0;
};

// The SQL of a search, with its values in order.
struct FindSql {
    QString sql;
    QVariantList values;
    bool narrowedByIndex = false;
};

// The search of the Find dialog and of kivcards-cli find: qryFindit's
// Alltext against each term, case-insensitively for ASCII letters, with
// every character of a term matched literally (no wildcards). AND binds
// tighter than OR: each OR term begins an alternative that carries its own
// date (or all-cards) restriction. The word index narrows the rows first
// when it can; the result is the same either way.
namespace FindSearch {

// The most terms one search takes (SQLite nests the conditions one in the
// next, and refuses a nesting deeper than it was built for).
constexpr int MaxTerms = 200;

// The refusal of a search with more than MaxTerms terms; nothing for any other.
std::optional<QString> tooManyTerms(const FindCriteria &criteria);

// The LIKE pattern that finds text literally anywhere in a value (ESCAPE '\').
QString containsPattern(const QString &text);

FindSql build(ProjectDatabase &db, const FindCriteria &criteria, FindScope scope, const QDate &displayed);

// The hits in Kiv_Ref order; none for empty criteria. Throws KivError with
// tooManyTerms' text for a search over the limit.
QList<FindHit> run(ProjectDatabase &db, const FindCriteria &criteria, FindScope scope, const QDate &displayed);

}  // namespace FindSearch
