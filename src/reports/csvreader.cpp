/*
 * Turns the bytes of a CSV file into records of cells. decode rejects bytes that hold a NUL or are
 * not UTF-8, reporting the physical line of the problem, and drops a leading byte order mark. A
 * CsvReader then picks the separator from the first line. Each call to next() reads one record,
 * moving a position and a line counter through the text. The first parse error is kept in
 * m_problem and stops all further reading.
 */
#include "reports/csvreader.h"

#include "reports/csvwriter.h"

#include <QStringDecoder>

#include <cstring>

namespace {

const QByteArray Utf8Bom("\xEF\xBB\xBF");

constexpr char16_t Quote = u'"';
constexpr char16_t Cr = u'\r';
constexpr char16_t Lf = u'\n';

// The physical line (1-based) of the byte at offset.
int lineAt(const QByteArray &bytes, qsizetype offset)
{
    int line = 1;
    for (qsizetype i = 0; i < offset; ++i) {
        if (bytes.at(i) == '\n' || (bytes.at(i) == '\r' && (i + 1 >= bytes.size() || bytes.at(i + 1) != '\n')))
            ++line;
    }
    return line;
}

// The first line whose bytes are not UTF-8 (the file as a whole is not).
int firstLineNotUtf8(const QByteArray &bytes)
{
    int line = 1;
    for (const QByteArray &piece : bytes.split('\n')) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        (void)QString(decoder.decode(piece));
        if (decoder.hasError())
            return line;
        ++line;
    }
    return line;
}

}  // namespace

bool CsvRecord::isBlank() const
{
    // A record with no cells, or with only empty ones, counts as blank.
    for (const QString &cell : cells)
        if (!cell.isEmpty())
            return false;
    return true;
}

std::variant<QString, CsvProblem> CsvReader::decode(const QByteArray &bytes)
{
    // The NUL check runs first, on the raw bytes, so binary data is reported before any decoding.
    if (const void *nul = std::memchr(bytes.constData(), 0, size_t(bytes.size())))
        return CsvProblem{lineAt(bytes, static_cast<const char *>(nul) - bytes.constData()),
                          QStringLiteral("this is not a CSV text file: it holds a NUL byte (binary data)")};
    // Only the byte order mark is skipped. Line numbers still come from the full bytes, and the
    // mark holds no line break, so they are unchanged.
    const QByteArrayView body = bytes.startsWith(Utf8Bom) ? QByteArrayView(bytes).sliced(Utf8Bom.size())
                                                          : QByteArrayView(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(body);
    if (decoder.hasError())
        return CsvProblem{firstLineNotUtf8(bytes),
                          QStringLiteral("this is not UTF-8 text; save the file as CSV in UTF-8 and try again")};
    return text;
}

CsvReader::CsvReader(QString text) : m_text(std::move(text)), m_separator(separatorOf(m_text)) {}

QChar CsvReader::separatorOf(const QString &text)
{
    // Counts only unquoted commas and semicolons, stopping at the first unquoted CR or LF.
    // Semicolons win only when there are strictly more of them, so a tie or an empty text gives a
    // comma. Example: a;b;"c,d" has two semicolons and no counted comma, so it gives ';'.
    int commas = 0, semicolons = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QChar(Quote))
            quoted = !quoted;  // a doubled quote toggles twice
        else if (quoted)
            continue;
        else if (c == QLatin1Char(','))
            ++commas;
        else if (c == QLatin1Char(';'))
            ++semicolons;
        else if (c == QChar(Cr) || c == QChar(Lf))
            break;
    }
    return semicolons > commas ? QLatin1Char(';') : QLatin1Char(',');
}

bool CsvReader::atLineBreak() const
{
    return m_at < m_text.size() && (m_text.at(m_at) == QChar(Cr) || m_text.at(m_at) == QChar(Lf));
}

void CsvReader::skipLineBreak()
{
    // Called only at a line break; CR LF is consumed as one break, so the line counter moves once.
    if (m_text.at(m_at) == QChar(Cr) && m_at + 1 < m_text.size() && m_text.at(m_at + 1) == QChar(Lf))
        ++m_at;
    ++m_at;
    ++m_line;
}

bool CsvReader::readQuoted(QString &cell)
{
    // Copies each run up to the next quote, counting line breaks inside the cell so that m_line
    // stays right for the next record. An unclosed cell is reported at the line where it opened.
    const int opened = m_line;
    ++m_at;  // the opening quote
    for (;;) {
        qsizetype end = m_at;
        while (end < m_text.size() && m_text.at(end) != QChar(Quote)) {
            const QChar c = m_text.at(end);
            if (c == QChar(Lf) || (c == QChar(Cr) && (end + 1 >= m_text.size() || m_text.at(end + 1) != QChar(Lf))))
                ++m_line;
            ++end;
        }
        cell += QStringView(m_text).mid(m_at, end - m_at);
        if (end >= m_text.size()) {
            m_problem = CsvProblem{opened, QStringLiteral("a cell opened with a double quote is never closed")};
            return false;
        }
        m_at = end + 1;
        if (m_at < m_text.size() && m_text.at(m_at) == QChar(Quote)) {
            cell += QChar(Quote);  // a doubled quote stands for one
            ++m_at;
            continue;
        }
        // After a closing quote only a separator, a line break or the end of the text may follow;
        // "ab"c is an error at the current line.
        if (m_at < m_text.size() && m_text.at(m_at) != m_separator && !atLineBreak()) {
            m_problem = CsvProblem{m_line, QStringLiteral("text follows the closing double quote of a cell")};
            return false;
        }
        return true;
    }
}

void CsvReader::readPlain(QString &cell)
{
    // Stops before a separator or line break without consuming it; a quote in the middle of a
    // plain cell stays as text.
    qsizetype end = m_at;
    while (end < m_text.size()) {
        const QChar c = m_text.at(end);
        if (c == m_separator || c == QChar(Cr) || c == QChar(Lf))
            break;
        ++end;
    }
    cell = m_text.mid(m_at, end - m_at);
    m_at = end;
}

bool CsvReader::next(CsvRecord &record)
{
    // The cells are cleared even when the call returns false, and once a problem is set every
    // later call returns false.
    record.cells.clear();
    if (m_problem || m_at >= m_text.size())
        return false;
    record.line = m_line;
    // Each pass reads one cell, then looks at what stopped it: the end of the text or a line break
    // ends the record, and a separator starts another cell. Example: "a," gives two cells, the
    // second one empty.
    for (;;) {
        QString cell;
        if (m_at < m_text.size() && m_text.at(m_at) == QChar(Quote)) {
            if (!readQuoted(cell))
                return false;
            // Only quoted cells are unguarded, so a plain cell that starts with an apostrophe
            // keeps it.
            cell = unguarded(cell);
        } else {
            readPlain(cell);
        }
        record.cells << cell;
        if (m_at >= m_text.size())
            return true;
        if (m_text.at(m_at) == m_separator) {
            ++m_at;
            continue;
        }
        skipLineBreak();
        return true;
    }
}

QString CsvReader::unguarded(const QString &quotedCell)
{
    // Drops a leading apostrophe only when CsvWriter::guardsAsFormula holds for the rest. A lone
    // apostrophe, or any other text, is returned as read.
    if (quotedCell.size() < 2 || quotedCell.front() != QLatin1Char('\''))
        return quotedCell;
    // The export's own rule decides which values it guards.
    const QString rest = quotedCell.mid(1);
    return CsvWriter::guardsAsFormula(rest) ? rest : quotedCell;
}
