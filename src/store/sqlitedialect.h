/*
 * Declares the SQLite dialect. The one-line answers are written inline here, while the statement
 * builders, schema queries and error mapping are defined in the .cpp.
 */
#pragma once

#include "store/sqldialect.h"

// SQLite, the shared project file.
class SqliteDialect final : public SqlDialect {
public:
    Kind kind() const override { return Kind::File; }
    QString likeNoCase() const override { return QStringLiteral("LIKE"); }
    QString equalsNoCase(const QString &left, const QString &right) const override;
    QString differsNoCase(const QString &left, const QString &right) const override;
    QString orderNoCase(const QString &expression) const override;
    // A unary plus turns the column into an expression, so SQLite's planner skips an index on it
    // while the value stays the same.
    QString withoutIndex(const QString &expression) const override { return QLatin1Char('+') + expression; }
    QString sameValue(const QString &left, const QString &right) const override { return left + QStringLiteral(" IS ") + right; }
    // The temp. schema is the connection's own temporary database, which goes away when the
    // connection closes.
    QString connectionTable(const QString &name) const override { return QStringLiteral("temp.") + name; }
    QString rowKey() const override { return QStringLiteral("INTEGER PRIMARY KEY"); }
    // AUTOINCREMENT keeps a high-water mark in sqlite_sequence, so keys of deleted rows are not
    // handed out again, unlike rowKey's plain INTEGER PRIMARY KEY.
    QString autoKey() const override { return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"); }
    QString realType() const override { return QStringLiteral("REAL"); }
    QString untypedColumn() const override { return {}; }
    QString nowUtc(bool milliseconds, int shiftSeconds) const override;
    QString returningKey(const QString &) const override { return {}; }
    QString upsert(const QString &table, const QStringList &columns, const QStringList &keyColumns) const override;
    qint64 keyHighWater(ProjectDatabase &db, const QString &table, const QString &column) const override;
    void setKeyHighWater(ProjectDatabase &db, const QString &table, const QString &column, qint64 value) const override;
    bool tableExists(ProjectDatabase &db, const QString &table) const override;
    bool triggerExists(ProjectDatabase &db, const QString &trigger) const override;
    QStringList columns(ProjectDatabase &db, const QString &table) const override;
    // BEGIN IMMEDIATE takes the write lock at once, so a second writer waits at the start instead
    // of failing partway through.
    QStringList beginWrite() const override { return {QStringLiteral("BEGIN IMMEDIATE")}; }
    qint64 changeCounter(ProjectDatabase &db) const override;
    KivError translate(const QSqlError &error, const QString &source) const override;
    bool isReadOnlyRefusal(const QSqlError &error) const override;
};
