#pragma once

#include "common/kiverror.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class ProjectDatabase;
class QSqlError;

// What differs between the two databases a project can live in: an SQLite
// file (the default) and a PostgreSQL server. Everything that writes SQL of
// its own asks the project's dialect (ProjectDatabase::dialect()) for the
// pieces that are not common to both.
class SqlDialect {
public:
    enum class Kind { File, Server };

    virtual ~SqlDialect() = default;
    virtual Kind kind() const = 0;
    bool isServer() const { return kind() == Kind::Server; }

    // --- text of statements
    // The LIKE that ignores case (SQLite's LIKE does for ASCII letters).
    virtual QString likeNoCase() const = 0;
    // "left = right" ignoring case.
    virtual QString equalsNoCase(const QString &left, const QString &right) const = 0;
    // "left <> right" ignoring case.
    virtual QString differsNoCase(const QString &left, const QString &right) const = 0;
    // An ORDER BY key that sorts text without regard to case.
    virtual QString orderNoCase(const QString &expression) const = 0;
    // An ORDER BY key (or a window's ORDER BY) that puts nulls where SQLite
    // does, before every value in ascending order and after them in
    // descending order. PostgreSQL's default is the other way round; both
    // read the words, and on SQLite they are its own default, so its plan is
    // the same.
    static QString orderKey(const QString &expression, bool descending = false)
    {
        return expression + (descending ? QStringLiteral(" DESC NULLS LAST") : QStringLiteral(" NULLS FIRST"));
    }
    // The expression, in a condition or an ORDER BY, kept from choosing an
    // index: a read of nearly every card goes faster in the table's own order
    // than by an index with a lookup of the row for each card. SQLite takes
    // the hint of a unary "+"; the server's planner weighs that by itself.
    virtual QString withoutIndex(const QString &expression) const = 0;
    // "left = right" where two nulls are the same value too.
    virtual QString sameValue(const QString &left, const QString &right) const = 0;
    // The name under which a table of this connection alone (dropped when it
    // closes) is made and used.
    virtual QString connectionTable(const QString &name) const = 0;
    // The type of an integer key a row gets by itself when it is left out
    // (SQLite's row id, which may be reused).
    virtual QString rowKey() const = 0;
    // The column type and constraint of a key the database numbers itself.
    virtual QString autoKey() const = 0;
    // The type of a floating-point column.
    virtual QString realType() const = 0;
    // The type given to a column the original design left untyped.
    virtual QString untypedColumn() const = 0;
    // The time now in UTC as ISO text (yyyy-MM-ddThh:mm:ss, with .zzz when
    // milliseconds), shifted by seconds.
    virtual QString nowUtc(bool milliseconds, int shiftSeconds = 0) const = 0;
    // What an INSERT adds to hand back the key it gave (see
    // ProjectDatabase::insertedKey).
    virtual QString returningKey(const QString &keyColumn) const = 0;
    // An upsert of one row keyed by keyColumns.
    virtual QString upsert(const QString &table, const QStringList &columns, const QStringList &keyColumns) const = 0;

    // The highest key the database has handed out for a table's own key
    // (deleted rows included: a key is never given twice), and setting it
    // after rows were written with their keys.
    virtual qint64 keyHighWater(ProjectDatabase &db, const QString &table, const QString &column) const = 0;
    virtual void setKeyHighWater(ProjectDatabase &db, const QString &table, const QString &column,
                                 qint64 value) const = 0;

    // --- schema inspection (names compared without regard to case)
    virtual bool tableExists(ProjectDatabase &db, const QString &table) const = 0;
    virtual bool triggerExists(ProjectDatabase &db, const QString &trigger) const = 0;
    virtual QStringList columns(ProjectDatabase &db, const QString &table) const = 0;

    // --- transactions and changes
    // The statements that open a write transaction: every writer waits for
    // the one before it, as with SQLite's single write lock.
    virtual QStringList beginWrite() const = 0;
    // A number that changes whenever a change to the project is committed
    // (by another connection at least).
    virtual qint64 changeCounter(ProjectDatabase &db) const = 0;

    // --- errors
    virtual KivError translate(const QSqlError &error, const QString &source) const = 0;
    // Whether the error is the database refusing a write to a read-only
    // project.
    virtual bool isReadOnlyRefusal(const QSqlError &error) const = 0;

    // The dialect of a project location (a file path or a server URI).
    static const SqlDialect &of(const QString &location);
    static const SqlDialect &file();
    static const SqlDialect &server();
};
