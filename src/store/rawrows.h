#pragma once

#include <QByteArrayView>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class ProjectDatabase;
struct sqlite3_stmt;

// A query stepped through SQLite's own interface on the project's shared
// connection, for readers of every value of very many rows (the CSV export
// of a whole project): a value comes as its storage class and the bytes
// SQLite holds, without the QVariant and QString the SQL layer makes of
// every value. variant() gives a value as the SQL layer would, for the
// rare value that needs the general reading.
// The connection is the SQL layer's own (see NativeConnection). A server
// project has no such interface: its rows are read through the SQL layer,
// with the same answers.
class RawRows {
public:
    // SQLite's storage classes, numbered as SQLite numbers them.
    enum class Type { Integer = 1, Float = 2, Text = 3, Blob = 4, Null = 5 };

    // Prepares sql with the values bound to its "?" in turn. Throws
    // KivError as ProjectDatabase::exec does.
    RawRows(ProjectDatabase &db, const QString &sql, const QVariantList &values = {});
    ~RawRows();
    RawRows(const RawRows &) = delete;
    RawRows &operator=(const RawRows &) = delete;

    // The next row; false after the last. Throws KivError (541 when another
    // user's lock outlasts the busy timeout).
    bool next();

    int columnCount() const;
    QString columnName(int column) const;

    // Of the current row:
    Type type(int column) const;
    // A text value's bytes as stored (UTF-8, as the project is written, but
    // another program may have stored bytes that are not); valid until the
    // next call for this row's column or the next row.
    QByteArrayView text(int column) const;
    qint64 integer(int column) const;
    // The value as QSqlQuery::value() gives it.
    QVariant variant(int column) const;

private:
    [[noreturn]] void fail(int code) const;

    ProjectDatabase &m_db;
    sqlite3_stmt *m_statement = nullptr;
    // On a server: the query, and the current row's text values as UTF-8.
    std::unique_ptr<QSqlQuery> m_query;
    mutable std::vector<QByteArray> m_texts;
};
