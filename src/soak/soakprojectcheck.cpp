/*
 * Checks a project's soundness after a soak. integrity picks by backend: a file runs SQLite's
 * integrity check plus the word index's own check, a server runs amcheck's B-tree check on each
 * index in the current schema. wordIndex sends each term through the program's search and compares
 * the cards found with a search that avoids the index, reporting the counts where they differ.
 */
#include "soak/soakprojectcheck.h"

#include "common/kiverror.h"
#include "store/fulltextindex.h"
#include "store/projectdatabase.h"
#include "tools/findquery.h"

#include <QSet>
#include <QSqlQuery>

namespace SoakProjectCheck {

namespace {

QString fileIntegrity(ProjectDatabase &db)
{
    QStringList problems;
    QSqlQuery pages = db.exec(QStringLiteral("PRAGMA integrity_check"));
    while (pages.next()) {
        const QString line = pages.value(0).toString();
        if (line != QStringLiteral("ok") && problems.size() < 10)
            problems << line;
    }
    pages.finish();
    if (FullTextIndex::isPresent(db)) {
        try {
            // The word table's integrity-check command fails with an error when its index
            // disagrees with the cards.
            db.exec(QStringLiteral("INSERT INTO %1 (%1, rank) VALUES ('integrity-check', 1)").arg(FullTextIndex::TableName));
        } catch (const KivError &error) {
            problems << QStringLiteral("word index: ") + error.description();
        }
    }
    return problems.isEmpty() ? QStringLiteral("ok") : problems.join(QStringLiteral("; "));
}

QString serverIntegrity(ProjectDatabase &db)
{
    try {
        db.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS amcheck"));
    } catch (const KivError &error) {
        // A server without the extension, or without rights to create it, gives a "not checked"
        // text rather than an error.
        return QStringLiteral("not checked: the server has no amcheck (%1)").arg(error.description());
    }
    QStringList problems;
    QSqlQuery indexes = db.exec(QStringLiteral(
        "SELECT c.relname FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid"
        " JOIN pg_am a ON a.oid = c.relam JOIN pg_namespace n ON n.oid = c.relnamespace"
        " WHERE a.amname = 'btree' AND n.nspname = current_schema() ORDER BY c.relname"));
    QStringList names;
    while (indexes.next())
        names << indexes.value(0).toString();
    // All names are read and the listing finished before any index is checked.
    indexes.finish();
    for (const QString &name : names) {
        try {
            // Every row of the table is looked up in the index too.
            db.exec(QStringLiteral("SELECT bt_index_check(?::regclass, true)"), {name});
        } catch (const KivError &error) {
            // A failing index is recorded and the rest are still checked.
            problems << name + QStringLiteral(": ") + error.description();
        }
    }
    return problems.isEmpty() ? QStringLiteral("ok") : problems.join(QStringLiteral("; "));
}

QSet<qint64> refs(QSqlQuery &query)
{
    QSet<qint64> found;
    // The first column is taken as a card ref; duplicates collapse in the set.
    while (query.next())
        found.insert(query.value(0).toLongLong());
    return found;
}

// The search's own statement on the server, through its trigram index (the
// planner is kept from a whole-table scan where the index can answer) or
// with every index scan switched off.
QSet<qint64> serverSearch(ProjectDatabase &db, const FindSql &search, bool throughIndex)
{
    // SET LOCAL lasts only inside this transaction, so the switched-off settings end with it.
    Transaction transaction(db);
    // Through the index, sequential scans are switched off; otherwise every kind of index scan is.
    const QStringList off = throughIndex ? QStringList{QStringLiteral("enable_seqscan")}
                                         : QStringList{QStringLiteral("enable_indexscan"), QStringLiteral("enable_bitmapscan"),
                                                       QStringLiteral("enable_indexonlyscan")};
    for (const QString &setting : off)
        db.exec(QStringLiteral("SET LOCAL %1 = off").arg(setting));
    QSqlQuery query = db.exec(search.sql, search.values);
    QSet<qint64> found = refs(query);
    query.finish();
    return found;  // rolled back: nothing was written
}

QSet<qint64> fileScan(ProjectDatabase &db, const QString &term)
{
    // Only cards with a positive ref are scanned, matched on Alltext with the search's own
    // contains pattern.
    QSqlQuery query = db.exec(QStringLiteral("SELECT Kiv_Ref FROM qryFindit WHERE Kiv_Ref > 0 AND Alltext LIKE ? ESCAPE '\\'"),
                              {FindSearch::containsPattern(term)});
    return refs(query);
}

}  // namespace

QString integrity(ProjectDatabase &db)
{
    return db.isServer() ? serverIntegrity(db) : fileIntegrity(db);
}

IndexAgreement wordIndex(ProjectDatabase &db, const QStringList &terms)
{
    IndexAgreement agreement;
    for (const QString &term : terms) {
        FindCriteria criteria;
        criteria.pressFind(term, FindScope::AllDates, QDate::currentDate());
        const FindSql search = FindSearch::build(db, criteria, FindScope::AllDates, QDate::currentDate());
        QSet<qint64> indexed, scanned;
        if (db.isServer()) {
            indexed = serverSearch(db, search, true);
            scanned = serverSearch(db, search, false);
        } else {
            // indexUsed turns false when any term's file search was not narrowed by the word
            // index.
            if (!search.narrowedByIndex)
                agreement.indexUsed = false;
            for (const FindHit &hit : FindSearch::run(db, criteria, FindScope::AllDates, QDate::currentDate()))
                indexed.insert(hit.ref);
            scanned = fileScan(db, term);
        }
        ++agreement.terms;
        // Sets are compared, so only which cards are found matters, not their order.
        if (indexed != scanned)
            agreement.disagreements << QStringLiteral("%1: the index finds %2 cards, a scan %3")
                                           .arg(term)
                                           .arg(indexed.size())
                                           .arg(scanned.size());
    }
    return agreement;
}

}  // namespace SoakProjectCheck
