#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSaveFile>
#include <QString>
#include <QStringList>

class ProjectDatabase;
struct BoundSql;

// Comma-separated values as spreadsheet programs read them (RFC 4180): UTF-8
// with a byte-order mark, fields separated by commas, a field holding a
// comma, a double quote or a line break put in double quotes (quotes
// doubled), lines ended with CR LF. A field that starts with "=", "+", "-",
// "@", a tab or a carriage return is put in double quotes with a "'" before
// it, so that a spreadsheet shows it as text instead of running it as a
// formula. The file is written under a temporary name and renamed when
// complete, so a failed write leaves nothing behind.
class CsvWriter {
public:
    // Throws KivError (70 when the file cannot be created, 75 when path is a
    // project open in this process, 61 when the disk is full).
    explicit CsvWriter(const QString &path);

    void writeRow(const QStringList &fields);
    // A row field by field, for writers of many rows: each field is UTF-8
    // text, quoted here as writeRow() quotes it; endRow() ends the line.
    void writeField(QByteArrayView utf8);
    void endRow();
    // Whether the writer keeps field as text with a "'" before it (a value a
    // spreadsheet would take for a formula).
    static bool guardsAsFormula(const QString &field);
    // Puts the file in place; throws KivError (70, or 61 for a full disk)
    // when it cannot. Without
    // commit() the file is not written.
    void commit();

private:
    void flush();

    QSaveFile m_file;
    QByteArray m_buffer;
    bool m_rowStarted = false;
};

namespace CsvExport {

// Runs the query and streams its rows into a CSV file at path, header
// first: dates as yyyy-MM-dd, times as hh:mm:ss, yes/no as True/False.
// Returns the number of rows; with none, no file is made. Throws KivError.
// The rows are read through SQLite's own interface (RawRows): a whole
// project is millions of values, and the stored forms (ISO dates and times,
// 0/1 flags, UTF-8 text) are written as they are; only a value in another
// form is read and converted the general way.
qint64 write(ProjectDatabase &db, const BoundSql &query, const QStringList &header, const QString &path);

}  // namespace CsvExport
