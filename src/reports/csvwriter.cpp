#include "reports/csvwriter.h"

#include "board/cardheading.h"
#include "board/cardselection.h"
#include "common/kiverror.h"
#include "reports/writefailure.h"
#include "store/sqlvalue.h"
#include "store/outputtarget.h"
#include "store/projectdatabase.h"
#include "store/rawrows.h"

#include <charconv>
#include <iterator>
#include <optional>
#include <vector>

namespace {

constexpr int FlushAt = 1 << 16;

const QString CannotWrite = QStringLiteral("Can't write the file");

// What a spreadsheet would take for the start of a formula.
bool startsLikeAFormula(QByteArrayView field)
{
    if (field.isEmpty())
        return false;
    switch (field.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

bool needsQuotes(QByteArrayView field)
{
    for (const char c : field)
        if (c == ',' || c == '"' || c == '\n' || c == '\r')
            return true;
    return false;
}

// Appends one field, in double quotes when it holds a comma, a double quote
// or a line break (quotes doubled). A value a spreadsheet would take for a
// formula is kept as text: a quote mark before it, inside the quoted cell.
void appendField(QByteArray &out, QByteArrayView field)
{
    const bool formula = startsLikeAFormula(field);
    if (!formula && !needsQuotes(field)) {
        out.append(field);
        return;
    }
    out.append('"');
    if (formula)
        out.append('\'');
    for (qsizetype quote = field.indexOf('"'); quote >= 0; quote = field.indexOf('"')) {
        out.append(field.first(quote + 1));
        out.append('"');
        field = field.sliced(quote + 1);
    }
    out.append(field);
    out.append('"');
}

}  // namespace

bool CsvWriter::guardsAsFormula(const QString &field)
{
    return startsLikeAFormula(field.toUtf8());
}

CsvWriter::CsvWriter(const QString &path) : m_file(path)
{
    OutputTarget::check(path);
    if (!m_file.open(QIODevice::WriteOnly))
        throw writeFailure(path, m_file, CannotWrite);
    m_buffer.reserve(FlushAt * 2);
    m_buffer.append("\xEF\xBB\xBF");
}

void CsvWriter::writeRow(const QStringList &fields)
{
    for (const QString &field : fields)
        writeField(field.toUtf8());
    endRow();
}

void CsvWriter::writeField(QByteArrayView utf8)
{
    if (m_rowStarted)
        m_buffer.append(',');
    m_rowStarted = true;
    appendField(m_buffer, utf8);
}

void CsvWriter::endRow()
{
    m_buffer.append("\r\n");
    m_rowStarted = false;
    if (m_buffer.size() >= FlushAt)
        flush();
}

void CsvWriter::flush()
{
    if (m_buffer.isEmpty())
        return;
    if (m_file.write(m_buffer) != m_buffer.size())
        throw writeFailure(m_file.fileName(), m_file, CannotWrite);
    m_buffer.clear();
}

void CsvWriter::commit()
{
    flush();
    if (!m_file.commit())
        throw writeFailure(m_file.fileName(), m_file, CannotWrite);
}

namespace CsvExport {

namespace {

enum class CsvKind { Text, Date, Time, YesNo };

CsvKind kindOf(const QString &column)
{
    switch (CardHeading::captionKind(column)) {
    case CardHeading::CaptionKind::Date: return CsvKind::Date;
    case CardHeading::CaptionKind::YesNo: return CsvKind::YesNo;
    case CardHeading::CaptionKind::Text: break;
    }
    if (column.compare(QLatin1String("Start_Time"), Qt::CaseInsensitive) == 0
        || column.compare(QLatin1String("End_Time"), Qt::CaseInsensitive) == 0)
        return CsvKind::Time;
    return CsvKind::Text;
}

QString csvText(CsvKind kind, const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (kind) {
    case CsvKind::Date: {
        const QDate date = SqlValue::toDate(value);
        return date.isValid() ? SqlValue::date(date) : value.toString();
    }
    case CsvKind::Time: {
        const QTime time = SqlValue::toTime(value);
        return time.isValid() ? SqlValue::time(time) : value.toString();
    }
    case CsvKind::YesNo: return SqlValue::flag(value) ? QStringLiteral("True") : QStringLiteral("False");
    case CsvKind::Text: break;
    }
    return value.toString();
}

// --- the stored forms, written as they are -----------------------------------

// Whether text reads back as the same bytes through SQLite's UTF-16 (how the
// general reading gets text) and UTF-8 again: well-formed UTF-8 without
// surrogates or the two non-characters SQLite's reading replaces. Anything
// else is read the general way, so it comes out as it always has.
bool readsBackAsIs(QByteArrayView text)
{
    const auto *byte = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = byte + text.size();
    while (byte < end) {
        const unsigned char lead = *byte;
        if (lead < 0x80) {
            ++byte;
            continue;
        }
        int length = 0;
        char32_t code = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (end - byte < length)
            return false;
        for (int i = 1; i < length; ++i) {
            if ((byte[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (byte[i] & 0x3F);
        }
        static constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < Smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)
            || code == 0xFFFE || code == 0xFFFF)
            return false;
        byte += length;
    }
    return true;
}

// The number a run of ASCII digits spells, or -1.
int digitsIn(QByteArrayView text, qsizetype from, qsizetype count)
{
    int number = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

// A stored date, "yyyy-MM-dd" perhaps with more after it: the date part when
// it is a real date, the whole text when its digits make none (as the
// general reading says). Nothing when the text is in another form.
std::optional<QByteArrayView> storedDate(QByteArrayView text)
{
    if (text.size() < 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const int year = digitsIn(text, 0, 4), month = digitsIn(text, 5, 2), day = digitsIn(text, 8, 2);
    if (year < 0 || month < 0 || day < 0)
        return std::nullopt;
    return QDate::isValid(year, month, day) ? text.first(10) : text;
}

// A stored time, "hh:mm:ss" and a real time; nothing otherwise.
std::optional<QByteArrayView> storedTime(QByteArrayView text)
{
    if (text.size() != 8 || text[2] != ':' || text[5] != ':')
        return std::nullopt;
    const int hours = digitsIn(text, 0, 2), minutes = digitsIn(text, 3, 2), seconds = digitsIn(text, 6, 2);
    if (hours < 0 || minutes < 0 || seconds < 0 || !QTime::isValid(hours, minutes, seconds))
        return std::nullopt;
    return text;
}

// Writes the current row's value of column as csvText() would have it,
// straight from its stored bytes where the stored form allows.
class CsvCell {
public:
    explicit CsvCell(CsvWriter &writer) : m_writer(writer) {}

    void write(const RawRows &rows, int column, CsvKind kind)
    {
        switch (rows.type(column)) {
        case RawRows::Type::Null: m_writer.writeField({}); return;
        case RawRows::Type::Integer:
            if (kind == CsvKind::YesNo) {
                m_writer.writeField(rows.integer(column) != 0 ? QByteArrayView("True") : QByteArrayView("False"));
                return;
            }
            if (kind == CsvKind::Text) {
                char digits[24];
                const auto written = std::to_chars(std::begin(digits), std::end(digits), rows.integer(column));
                m_writer.writeField(QByteArrayView(digits, written.ptr - digits));
                return;
            }
            break;
        case RawRows::Type::Text:
            if (const auto text = storedText(rows.text(column), kind)) {
                m_writer.writeField(*text);
                return;
            }
            break;
        case RawRows::Type::Float:
        case RawRows::Type::Blob: break;
        }
        m_writer.writeField(csvText(kind, rows.variant(column)).toUtf8());
    }

private:
    static std::optional<QByteArrayView> storedText(QByteArrayView text, CsvKind kind)
    {
        if (!readsBackAsIs(text))
            return std::nullopt;
        switch (kind) {
        case CsvKind::Text: return text;
        case CsvKind::Date: return storedDate(text);
        case CsvKind::Time: return storedTime(text);
        case CsvKind::YesNo: return std::nullopt;
        }
        return std::nullopt;
    }

    CsvWriter &m_writer;
};

}  // namespace

qint64 write(ProjectDatabase &db, const BoundSql &query, const QStringList &header, const QString &path)
{
    RawRows rows(db, query.sql, query.values);
    std::vector<CsvKind> kinds;
    for (int i = 0; i < rows.columnCount(); ++i) {
        const QString name = rows.columnName(i);
        kinds.push_back(kindOf(name.mid(name.lastIndexOf(QLatin1Char('.')) + 1)));
    }

    if (!rows.next())
        return 0;  // no file for no rows
    CsvWriter writer(path);
    writer.writeRow(header);
    CsvCell cell(writer);
    qint64 count = 0;
    do {
        for (int i = 0; i < int(kinds.size()); ++i)
            cell.write(rows, i, kinds[size_t(i)]);
        writer.endRow();
        ++count;
    } while (rows.next());
    writer.commit();
    return count;
}

}  // namespace CsvExport
