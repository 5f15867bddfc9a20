/*
 * Writes cards inside one transaction, which the constructor opens. Each single-card write builds
 * its SQL from checked column names, binds the values and goes through run(). run() prepares each
 * distinct SQL text once, keeps it in m_statements and adds the rows touched to m_rowsChanged.
 * Set-wise writes go to BulkWrite instead but still add to the same count. commit() must be the
 * last call: it drops the statements, forgets the history's writer row and commits. Without it,
 * the destructor drops the statements and discards the transaction.
 */
#include "store/cardwriter.h"

#include "common/kiverror.h"
#include "store/cardhistory.h"
#include "store/schema.h"

CardWriter::CardWriter(ProjectDatabase &db, const QString &kind) : m_db(db)
{
    m_transaction.emplace(db);
    // Remembered so that commit() knows whether a writer row must be forgotten before committing.
    m_writerRecorded = CardHistory::recordWriter(db, db.userLogin(), kind);
}

CardWriter::~CardWriter()
{
    // The statements go before the rollback, which they would otherwise keep
    // waiting.
    m_statements.clear();
    // After commit() this is already empty, so nothing is undone.
    m_transaction.reset();
}

QStringList CardWriter::checkedNames(const QStringList &columns)
{
    QStringList names;
    for (const QString &column : columns) {
        const QString name = Schema::cardColumn(column);
        // Schema::cardColumn gives an empty name for unknown columns. Kiv_Ref is refused because
        // it is the key, and only insertWithRef sets it, itself. The names returned are Schema's
        // spelling, not the caller's.
        if (name.isEmpty() || name == QStringLiteral("Kiv_Ref"))
            throw KivError(ErrorNumber::ColumnMissing,
                           QStringLiteral("'%1' is not a column of tblKivCards that can be written.").arg(column),
                           QStringLiteral("KivCards"));
        // Names keep the order of the input, so names.at(i) matches columns.at(i) for callers.
        names << name;
    }
    return names;
}

QStringList CardWriter::checkedNames(const CardColumns &columns)
{
    QStringList given;
    given.reserve(columns.size());
    for (const CardColumn &column : columns)
        given << column.name;
    return checkedNames(given);
}

QSqlQuery &CardWriter::statement(const QString &sql)
{
    // Keyed by the full SQL text: the same text always reuses the same prepared query.
    auto found = m_statements.find(sql);
    if (found == m_statements.end())
        found = m_statements.insert(sql, m_db.prepare(sql));
    return *found;
}

int CardWriter::run(const QString &sql, const QVariantList &values)
{
    Q_ASSERT(m_transaction);  // nothing is written after the commit
    QSqlQuery &query = statement(sql);
    m_db.run(query, values);
    // A count the driver cannot tell comes back negative and is counted as 0, so rowsChanged never
    // goes down.
    const int rows = qMax(0, query.numRowsAffected());
    m_rowsChanged += rows;
    return rows;
}

const QString &CardWriter::insertSql(const CardColumns &columns)
{
    QStringList given;
    given.reserve(columns.size());
    for (const CardColumn &column : columns)
        given << column.name;
    // Compares the caller's own spelling. For example, a run of insert(CardRecord) calls passes
    // the same 36 names each time, so the check and the build happen once.
    if (m_insertSql.isEmpty() || given != m_insertColumns) {
        const QStringList names = checkedNames(columns);
        m_insertSql = QStringLiteral("INSERT INTO tblKivCards (%1) VALUES (%2)%3")
                          .arg(names.join(QLatin1Char(',')),
                               QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')),
                               m_db.dialect().returningKey(QStringLiteral("Kiv_Ref")));
        m_insertColumns = given;
    }
    return m_insertSql;
}

qint64 CardWriter::insert(const CardRecord &card) { return insert(card.columns()); }

qint64 CardWriter::insert(const CardColumns &columns)
{
    const QString &sql = insertSql(columns);
    QVariantList values;
    values.reserve(columns.size());
    for (const CardColumn &column : columns)
        values << column.value;
    const int rows = run(sql, values);
    // statement(sql) finds the query that run() just used, so the key is read from that execution.
    const qint64 key = m_db.insertedKey(statement(sql));
    // The server reads a statement that returns rows one row at a time and
    // then reports no count: its returned key is the row it added.
    if (rows == 0 && key > 0)
        ++m_rowsChanged;
    return key;
}

void CardWriter::insertWithRef(qint64 ref, const CardColumns &columns)
{
    // Built afresh on each call. For two columns A and B this gives "INSERT INTO tblKivCards
    // (Kiv_Ref,A,B) VALUES (?,?,?)", with ref bound first.
    const QStringList names = checkedNames(columns);
    QVariantList values{ref};
    for (const CardColumn &column : columns)
        values << column.value;
    run(QStringLiteral("INSERT INTO tblKivCards (Kiv_Ref,%1) VALUES (?%2)")
            .arg(names.join(QLatin1Char(',')), QString(QStringLiteral(",?")).repeated(names.size())),
        values);
}

int CardWriter::update(qint64 ref, const CardColumns &columns)
{
    return updateWhere(columns, QStringLiteral("Kiv_Ref = ?"), {ref});
}

int CardWriter::update(qint64 ref, const CardColumns &columns, qint64 readVersion)
{
    // Any negative readVersion, not only -1, drops the Row_Version guard.
    if (readVersion < 0)
        return update(ref, columns);
    return updateWhere(columns, QStringLiteral("Kiv_Ref = ? AND %1 = ?").arg(Schema::RowVersionColumn),
                       {ref, readVersion});
}

int CardWriter::updateWhere(const CardColumns &columns, const QString &where, const QVariantList &whereValues)
{
    // An UPDATE with an empty SET list cannot be run, so nothing is sent and 0 rows are reported.
    if (columns.isEmpty())
        return 0;
    const QStringList names = checkedNames(columns);
    QStringList assignments;
    QVariantList values;
    for (int i = 0; i < names.size(); ++i) {
        assignments << names.at(i) + QStringLiteral(" = ?");
        values << columns.at(i).value;
    }
    // The WHERE values follow the SET values, matching the order of the ? marks in the text.
    values << whereValues;
    return run(QStringLiteral("UPDATE tblKivCards SET %1 WHERE %2").arg(assignments.join(QStringLiteral(", ")), where),
               values);
}

int CardWriter::remove(qint64 ref) { return removeWhere(QStringLiteral("Kiv_Ref = ?"), {ref}); }

int CardWriter::removeWhere(const QString &where, const QVariantList &whereValues)
{
    return run(QStringLiteral("DELETE FROM tblKivCards WHERE %1").arg(where), whereValues);
}

int CardWriter::removeMany(const QString &where, const QVariantList &whereValues)
{
    Q_ASSERT(m_transaction);
    // Bypasses run() and its statement cache; only the row count is shared.
    const int rows = BulkWrite::remove(m_db, where, whereValues);
    m_rowsChanged += rows;
    return rows;
}

std::optional<int> CardWriter::updateEach(const QStringList &columns, const QList<BulkWrite::GuardedChange> &changes)
{
    Q_ASSERT(m_transaction);
    const std::optional<int> rows = BulkWrite::updateGuarded(m_db, checkedNames(columns), changes);
    // No result (nothing written) counts as 0 rows.
    m_rowsChanged += rows.value_or(0);
    return rows;
}

void CardWriter::commit()
{
    Q_ASSERT(m_transaction);
    // As in the destructor, the statements are dropped before the transaction ends.
    m_statements.clear();
    if (m_writerRecorded)
        CardHistory::forgetWriter(m_db);
    m_transaction->commit();
    // Emptied after the commit, so the destructor has nothing to undo and any later write trips
    // the assertion in run().
    m_transaction.reset();
}
