#pragma once

#include <QByteArray>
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
    // Puts the file in place; throws KivError (70, or 61 for a full disk)
    // when it cannot. Without
    // commit() the file is not written.
    void commit();

    static QString quoted(const QString &field);

private:
    void flush();

    QSaveFile m_file;
    QByteArray m_buffer;
};

namespace CsvExport {

// Runs the query and streams its rows into a CSV file at path, header
// first: dates as yyyy-MM-dd, times as hh:mm:ss, yes/no as True/False.
// Returns the number of rows; with none, no file is made. Throws KivError.
qint64 write(ProjectDatabase &db, const BoundSql &query, const QStringList &header, const QString &path);

}  // namespace CsvExport
