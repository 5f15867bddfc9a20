#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// Something about a CSV file that stops it being read, and the physical line
// of the file where it is (1 is the first line).
struct CsvProblem {
    int line = 0;
    QString reason;

    bool operator==(const CsvProblem &) const = default;
};

// One record of a CSV file: its cells and the physical line it starts on (a
// cell holding line breaks makes a record span several lines).
struct CsvRecord {
    int line = 0;
    QStringList cells;

    // A record with no text in any cell (an empty line, ",,,").
    bool isBlank() const;
};

// Reads comma-separated values as spreadsheet programs and the program's own
// export write them (RFC 4180): UTF-8 with or without a byte-order mark;
// fields separated by commas or by semicolons, whichever the first line (the
// heading) uses more of; a field in double quotes may hold separators, line
// breaks and doubled quotes. Lines end with CR LF, LF or CR. A stray quote
// inside an unquoted field is kept as text. The export writes a value a
// spreadsheet would run as a formula quoted with a "'" in front: a quoted
// field read back loses that "'" (an unquoted one never does, so a value
// that itself starts with "'" comes back as it was).
//
//     const auto text = CsvReader::decode(bytes);   // or a CsvProblem
//     CsvReader reader(std::get<QString>(text));
//     CsvRecord record;
//     while (reader.next(record)) ...
//     if (reader.problem()) ...
class CsvReader {
public:
    // The text of a file's bytes: a file holding a NUL byte (a binary file,
    // UTF-16 text) or bytes that are not UTF-8 is refused, naming the line.
    static std::variant<QString, CsvProblem> decode(const QByteArray &bytes);

    explicit CsvReader(QString text);

    // The separator the heading line uses: ';' when it holds more semicolons
    // than commas outside quotes, else ','.
    QChar separator() const { return m_separator; }

    // The next record into record; false at the end of the text or when the
    // text cannot be read on (problem() then says why).
    bool next(CsvRecord &record);
    const std::optional<CsvProblem> &problem() const { return m_problem; }

private:
    // A quoted cell as it was before the export kept it from being run as a
    // formula: the export writes "'" before a value a spreadsheet would take
    // for one (=, +, -, @, a tab or a carriage return first); that "'" is
    // taken off again. Any other cell is returned as it is.
    static QString unguarded(const QString &quotedCell);
    static QChar separatorOf(const QString &text);
    // Past a line break at m_at (CR LF, LF or CR), counting the line.
    void skipLineBreak();
    bool atLineBreak() const;
    bool readQuoted(QString &cell);
    void readPlain(QString &cell);

    QString m_text;
    qsizetype m_at = 0;
    int m_line = 1;
    QChar m_separator;
    std::optional<CsvProblem> m_problem;
};
