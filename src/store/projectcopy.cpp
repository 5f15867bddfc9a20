/*
 * Copies a project table by table from a source connection opened read-only into a destination,
 * inside one destination transaction. run first checks that the source has the required tables. A
 * server destination has any existing project dropped, only with replace, and is then filled in
 * place. A file destination is filled as a new partial file beside the target and renamed into
 * place, and the partial is removed on any failure. fillDestination creates the schema, drops the
 * word index, copies each table through RowWriter, carries over key high-water marks and then
 * rebuilds the index.
 */
#include "store/projectcopy.h"

#include "common/kiverror.h"
#include "store/cardhistory.h"
#include "store/fulltextindex.h"
#include "store/partialfiles.h"
#include "store/projectfiles.h"
#include "store/projectdatabase.h"
#include "store/projectlocation.h"
#include "store/schema.h"
#include "store/serverdialect.h"
#include "store/servertextindex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlField>
#include <QSqlQuery>

namespace {

const QString Source = QStringLiteral("KivCards Copy");

// Rows sent to the server in one statement.
constexpr int ServerBatchRows = 5000;

// The tables whose key the database hands out, and that key.
const QList<QPair<QString, QString>> &numberedTables()
{
    // After explicit keys are copied, the destination's key counter for each of these is set from
    // the source's, so the next key it hands out follows the source's highest.
    static const QList<QPair<QString, QString>> tables{
        {QStringLiteral("tblKivCards"), QStringLiteral("Kiv_Ref")},
        {QStringLiteral("tblOrg"), QStringLiteral("Org_Id")},
        {CardHistory::TableName, QStringLiteral("History_Id")},
    };
    return tables;
}

// Every object a project consists of on the server, for --replace.
QStringList serverDropStatements()
{
    QStringList statements;
    // IF EXISTS tolerates a project that lacks some objects, and CASCADE takes anything that
    // depends on them.
    for (const QString &table : ProjectCopy::tables())
        statements << QStringLiteral("DROP TABLE IF EXISTS %1 CASCADE").arg(table);
    for (const QString &table : {CardHistory::WriterTable, ServerDialect::ChangeTable, QStringLiteral("tblSchemaVersion")})
        statements << QStringLiteral("DROP TABLE IF EXISTS %1 CASCADE").arg(table);
    for (const QString &view : {QStringLiteral("qryAllRecs"), QStringLiteral("qryFindit")})
        statements << QStringLiteral("DROP VIEW IF EXISTS %1 CASCADE").arg(view);
    for (const QString &function : {QStringLiteral("kivcards_count_change"), QStringLiteral("kivcards_row_version"),
                                    QStringLiteral("kivcards_card_history")})
        statements << QStringLiteral("DROP FUNCTION IF EXISTS %1() CASCADE").arg(function);
    return statements;
}

// Null becomes JSON null and integers become numbers. Bytes become hex text, so {0x0a, 0xff} gives
// "0aff". Everything else, including dates and booleans, goes through toString.
QJsonValue jsonValue(const QVariant &value)
{
    if (value.isNull())
        return QJsonValue::Null;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QJsonValue(value.toLongLong());
    case QMetaType::Double:
        return QJsonValue(value.toDouble());
    case QMetaType::QByteArray:
        return QJsonValue(QString::fromLatin1(value.toByteArray().toHex()));
    default:
        return QJsonValue(value.toString());
    }
}

// Writes rows into one table of the destination, the way each database
// takes many rows fastest.
class RowWriter {
public:
    RowWriter(ProjectDatabase &db, const QString &table, const QStringList &columns)
        : m_db(db), m_table(table), m_columns(columns)
    {
        const QString list = columns.join(QStringLiteral(", "));
        if (db.isServer()) {
            // PostgreSQL's json_populate_recordset turns the bound JSON array of objects into rows
            // of the table's own row type, matching object keys to column names.
            m_insert = db.prepare(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM json_populate_recordset(NULL::%1, ?)")
                                      .arg(table, list));
        } else {
            QStringList marks;
            for (qsizetype i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            m_insert = db.prepare(
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, list, marks.join(QStringLiteral(", "))));
        }
    }

    void add(const QSqlRecord &row)
    {
        // On a file, one prepared insert runs per row, with values taken by position; this relies
        // on the SELECT in copyTable listing the columns in m_columns order.
        if (!m_db.isServer()) {
            QVariantList values;
            for (int i = 0; i < m_columns.size(); ++i)
                values << row.value(i);
            m_db.run(m_insert, values);
            return;
        }
        QJsonObject object;
        for (int i = 0; i < m_columns.size(); ++i)
            object.insert(m_columns.at(i).toLower(), jsonValue(row.value(i)));
        m_batch.append(object);
        // With 5000 a batch, 12,000 rows are sent as two batches from add and the last 2000 from
        // flush.
        if (m_batch.size() >= ServerBatchRows)
            flush();
    }

    void flush()
    {
        if (m_batch.isEmpty())
            return;
        m_db.run(m_insert, {QString::fromUtf8(QJsonDocument(m_batch).toJson(QJsonDocument::Compact))});
        m_batch = QJsonArray();
    }

private:
    ProjectDatabase &m_db;
    QString m_table;
    QStringList m_columns;
    QSqlQuery m_insert;
    QJsonArray m_batch;
};

// Keeps the source's order and compares names without case. A column only the source has is not
// copied; one only the destination has is left out of the insert and so takes its default.
QStringList commonColumns(ProjectDatabase &from, ProjectDatabase &to, const QString &table)
{
    const QStringList wanted = to.columns(table);
    QStringList common;
    for (const QString &column : from.columns(table))
        if (wanted.contains(column, Qt::CaseInsensitive))
            common << column;
    return common;
}

qint64 copyTable(ProjectDatabase &from, ProjectDatabase &to, const QString &table)
{
    if (!from.tableExists(table))
        return 0;
    const QStringList columns = commonColumns(from, to, table);
    if (columns.isEmpty())
        return 0;
    // The destination's own first rows are deleted so the copied rows replace them rather than sit
    // beside them.
    to.exec(QStringLiteral("DELETE FROM %1").arg(table));  // the new project's own first rows
    RowWriter writer(to, table, columns);
    QSqlQuery rows = from.exec(QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), table));
    qint64 count = 0;
    while (rows.next()) {
        writer.add(rows.record());
        ++count;
    }
    writer.flush();
    // The count is read back after the last flush. A mismatch throws inside the open transaction,
    // so nothing is committed.
    const qint64 written = to.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLongLong();
    if (written != count)
        throw KivError(ErrorNumber::Unspecified,
                       QStringLiteral("The copy of %1 holds %2 rows where the source has %3; nothing was copied.")
                           .arg(table)
                           .arg(written)
                           .arg(count),
                       Source);
    return count;
}

void fillDestination(ProjectDatabase &from, ProjectDatabase &to, QList<ProjectCopy::TableCount> &counts)
{
    Schema::createObjects(to);
    CardHistory::pauseRecording(to);
    // The word index is made after the rows: one build is much faster than
    // keeping it in step card by card.
    FullTextIndex::dropObjects(to);
    for (const QString &table : ProjectCopy::tables())
        counts.append({table, copyTable(from, to, table)});
    for (const auto &[table, column] : numberedTables())
        if (from.tableExists(table))
            to.dialect().setKeyHighWater(to, table, column, from.dialect().keyHighWater(from, table, column));
    // Recording resumes only after every table and key counter is in place.
    CardHistory::resumeRecording(to);
    FullTextIndex::create(to);
}

}  // namespace

const QStringList &ProjectCopy::tables()
{
    static const QStringList names{QStringLiteral("tblOrg"),     QStringLiteral("tblTCA"),   QStringLiteral("tblPanel"),
                                   QStringLiteral("tblFlip"),    QStringLiteral("tblColours"), QStringLiteral("tblUsers"),
                                   QStringLiteral("tblKivCards"), CardHistory::TableName};
    return names;
}

QList<ProjectCopy::TableCount> ProjectCopy::run()
{
    ProjectDatabase from(m_source);
    // Set before ensureOpen, which is what opens the connection.
    from.setReadOnly(true);
    from.ensureOpen();
    for (const QString &table : Schema::requiredTables())
        if (!from.tableExists(table))
            throw KivError(ErrorNumber::TableMissing,
                           QStringLiteral("%1 has no table '%2'; it may not be a KivCards project.")
                               .arg(from.displayName(), table),
                           Source);

    QList<TableCount> counts;
    if (ProjectLocation::isServerUri(m_destination)) {
        ProjectDatabase to(m_destination);
        // The drops and the fill share this transaction, so a failed copy rolls back to the old
        // project as well.
        Transaction transaction(to);
        if (to.tableExists(QStringLiteral("tblKivCards"))) {
            if (!m_replace)
                throw KivError(ErrorNumber::PermissionDenied,
                               QStringLiteral("%1 already holds a KivCards project; add --replace to replace it.")
                                   .arg(to.displayName()),
                               Source);
            for (const QString &statement : serverDropStatements())
                to.exec(statement);
        }
        fillDestination(from, to, counts);
        transaction.commit();
        return counts;
    }

    if (QFile::exists(m_destination) && !m_replace)
        throw KivError(ErrorNumber::PermissionDenied,
                       QStringLiteral("%1 already exists; add --replace to replace it.")
                           .arg(QDir::toNativeSeparators(m_destination)),
                       Source);
    // The partial is made beside the destination, in the same folder.
    const QString partial = ProjectFiles::newPartialBeside(m_destination);
    try {
        Schema::createEmptyFile(partial);  // never a file of that name already
        {
            ProjectDatabase to(partial);
            Transaction transaction(to);
            fillDestination(from, to, counts);
            transaction.commit();
        }
        if (!ProjectFiles::replaceWith(partial, m_destination))
            throw KivError(ErrorNumber::PathAccessError,
                           QStringLiteral("The copy could not be put in place at %1.")
                               .arg(QDir::toNativeSeparators(m_destination)),
                           Source);
    } catch (...) {
        // The partial and its journal go whatever failed, including a failed rename, before the
        // error is rethrown.
        PartialFiles::remove(partial);
        throw;
    }
    return counts;
}
