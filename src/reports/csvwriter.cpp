#include "reports/csvwriter.h"

#include "board/cardheading.h"
#include "board/cardselection.h"
#include "common/kiverror.h"
#include "reports/writefailure.h"
#include "store/sqlvalue.h"
#include "store/outputtarget.h"
#include "store/projectdatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <vector>

namespace {

constexpr int FlushAt = 1 << 16;

const QString CannotWrite = QStringLiteral("Can't write the file");

// What a spreadsheet would take for the start of a formula.
bool startsLikeAFormula(const QString &field)
{
    if (field.isEmpty())
        return false;
    switch (field.front().unicode()) {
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

}  // namespace

CsvWriter::CsvWriter(const QString &path) : m_file(path)
{
    OutputTarget::check(path);
    if (!m_file.open(QIODevice::WriteOnly))
        throw writeFailure(path, m_file, CannotWrite);
    m_buffer.reserve(FlushAt * 2);
    m_buffer.append("\xEF\xBB\xBF");
}

QString CsvWriter::quoted(const QString &field)
{
    // A value a spreadsheet would take for a formula is kept as text: a
    // quote mark before it, inside the quoted cell.
    const bool formula = startsLikeAFormula(field);
    bool needsQuotes = formula;
    for (const QChar c : field) {
        if (needsQuotes)
            break;
        needsQuotes = c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
    }
    if (!needsQuotes)
        return field;
    QString text = formula ? QLatin1Char('\'') + field : field;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

void CsvWriter::writeRow(const QStringList &fields)
{
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            m_buffer.append(',');
        m_buffer.append(quoted(fields.at(i)).toUtf8());
    }
    m_buffer.append("\r\n");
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

}  // namespace

qint64 write(ProjectDatabase &db, const BoundSql &query, const QStringList &header, const QString &path)
{
    QSqlQuery rows = db.exec(query.sql, query.values);
    const QSqlRecord record = rows.record();
    std::vector<CsvKind> kinds;
    for (int i = 0; i < record.count(); ++i)
        kinds.push_back(kindOf(record.fieldName(i)));

    if (!rows.next())
        return 0;  // no file for no rows
    CsvWriter writer(path);
    writer.writeRow(header);
    qint64 count = 0;
    QStringList fields;
    do {
        fields.clear();
        for (int i = 0; i < int(kinds.size()); ++i)
            fields << csvText(kinds[size_t(i)], rows.value(i));
        writer.writeRow(fields);
        ++count;
    } while (rows.next());
    writer.commit();
    return count;
}

}  // namespace CsvExport
