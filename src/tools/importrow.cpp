#include "tools/importrow.h"

#include "board/boardgeometry.h"
#include "editor/carddraft.h"
#include "editor/cardsave.h"
#include "editor/fieldrules.h"
#include "editor/savedposition.h"
#include "store/colournames.h"
#include "store/projectdatabase.h"
#include "store/sqlvalue.h"
#include "tools/replacerules.h"

#include <QtMath>

#include <algorithm>

namespace {

const QString KivStart = QStringLiteral("Kiv_Start");
const QString KivEnd = QStringLiteral("Kiv_End");
const QString StartTime = QStringLiteral("Start_Time");
const QString EndTime = QStringLiteral("End_Time");

// A notice as one line: its title, then its lines.
QString oneLine(const Notice &notice)
{
    QStringList pieces;
    for (const QString &piece : notice.text.split(QStringLiteral("\r\n")))
        pieces << piece.trimmed();
    const QString text = pieces.join(QLatin1Char(' '));
    return notice.title.isEmpty() ? text : notice.title + QStringLiteral(": ") + text;
}

// True/False as the export writes them, and the other ways people write them.
std::optional<bool> flagOf(const QString &cell)
{
    const QString text = cell.trimmed();
    if (text.isEmpty())
        return false;
    for (const char *word : {"True", "Yes", "Y", "1"})
        if (text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    for (const char *word : {"False", "No", "N", "0"})
        if (text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return false;
    return std::nullopt;
}

}  // namespace

// --- the project -------------------------------------------------------------

ImportBoard ImportBoard::read(ProjectDatabase &db, const QString &userId, const QDate &today)
{
    ImportBoard board;
    const OrgSettings settings = OrgSettingsStore::load(db);
    OrgSettingsStore::applyInForce(settings, board.session.settings);
    board.session.settings.panelsMax = qint16(PanelSizing::forPanelsNum(settings.panelsNum).panelsMax);
    board.session.userId = userId;
    board.panels = settings.panels;
    board.aliases = settings.aliases;
    board.highestPanel = highestPanelOf(settings);
    board.today = today;
    const auto addColour = [&board](quint32 number, const QString &name) {
        const QString key = name.trimmed().toLower();
        if (!key.isEmpty() && !board.colourNames.contains(key))
            board.colourNames.insert(key, number);
    };
    if (db.tableExists(QStringLiteral("tblColours"))) {
        QSqlQuery colours = db.exec(QStringLiteral("SELECT ColNum, ColDesc FROM tblColours ORDER BY ColNum"));
        while (colours.next())
            addColour(quint32(colours.value(0).toLongLong()), colours.value(1).toString());
    } else {
        // The names the colour table gets when the project first needs it.
        for (const NamedColour &colour : namedColours())
            addColour(colour.colNum, colour.colDesc);
    }
    return board;
}

int ImportBoard::highestPanelOf(const OrgSettings &settings)
{
    if (settings.panels.isEmpty())
        return 0;
    return std::min(settings.panels.last().panel, PanelSizing::forPanelsNum(settings.panelsNum).panelsMax);
}

// --- one row -----------------------------------------------------------------

ImportRowReader::ImportRowReader(const ImportBoard &board, const QList<ImportColumn> &columns)
    : m_board(board), m_columns(columns)
{
}

QString ImportRowReader::headingOf(const QString &column) const
{
    for (const ImportColumn &each : m_columns)
        if (each.column == column && each.kind != ImportKind::ColourName)
            return each.heading;
    return column;
}

std::variant<int, QString> ImportRowReader::panelOf(const QString &cell) const
{
    const QString text = cell.trimmed();
    const int highest = m_board.highestPanel;
    if (text.isEmpty())
        return QStringLiteral("every KivCard needs a panel");
    if (const auto number = ReplaceRules::wholeNumber(text, ReplaceKind::Panel)) {
        if (*number >= 1 && *number <= highest)
            return int(*number);
        return QStringLiteral("there is no panel %1 on the board: its panels are 1 to %2").arg(*number).arg(highest);
    }
    for (const PanelRecord &panel : m_board.panels)
        if (panel.panel >= 1 && panel.panel <= highest && panel.displayName.compare(text, Qt::CaseInsensitive) == 0)
            return panel.panel;
    return QStringLiteral("no panel of the board is called \"%1\": give a panel's number (1 to %2) or its name")
        .arg(text)
        .arg(highest);
}

std::variant<CardRecord, CsvProblem> ImportRowReader::read(const CsvRecord &record) const
{
    const int line = record.line;
    if (record.cells.size() != m_columns.size())
        return CsvProblem{line, QStringLiteral("%1 cells where the heading line has %2")
                                    .arg(record.cells.size())
                                    .arg(m_columns.size())};
    const ProjectSettings &settings = m_board.session.settings;
    CardDraft draft;  // a new card, as the editor starts one
    draft.colour = FieldRules::defaultCardColour(settings);
    bool endDateGiven = false, endTimeGiven = false, colourGiven = false;
    const ImportColumn *colourNameColumn = nullptr;
    QString colourName;
    CardColumns given;  // the file's values of the columns the save stamps itself

    for (int i = 0; i < m_columns.size(); ++i) {
        const ImportColumn &column = m_columns.at(i);
        const QString &cell = record.cells.at(i);
        const auto refuse = [&](const QString &reason) {
            return CsvProblem{line, column.heading + QStringLiteral(": ") + reason};
        };
        switch (column.kind) {
        case ImportKind::CardText: {
            const int field = QStringView(column.column).mid(3).toInt();
            if (FieldRules::isTooLong(cell))
                return refuse(oneLine(FieldRules::tooLongNotice(field)));
            draft.text(field) = cell;
            break;
        }
        case ImportKind::Text:
            if (column.column == QLatin1String("Kiv_memo"))
                draft.memo = cell;
            else
                given.append({column.column, SqlValue::textOrNull(cell)});
            break;
        case ImportKind::Date: {
            const bool start = column.column == KivStart;
            const bool end = column.column == KivEnd;
            const QString date = cell.trimmed();
            if (date.isEmpty()) {
                if (start)
                    return refuse(QStringLiteral("every KivCard needs a start date"));
                if (!end)
                    given.append({column.column, SqlValue::textOrNull(QString())});
                break;
            }
            const auto read = FieldRules::dateFromText(
                start ? FieldRules::StartDateField : end ? FieldRules::EndDateField : column.heading, date);
            if (const Notice *notice = std::get_if<Notice>(&read))
                return refuse(oneLine(*notice));
            if (start) {
                draft.startDate = std::get<QDate>(read);
            } else if (end) {
                draft.endDate = std::get<QDate>(read);
                endDateGiven = true;
            } else {
                given.append({column.column, SqlValue::date(std::get<QDate>(read))});
            }
            break;
        }
        case ImportKind::Time: {
            if (cell.trimmed().isEmpty())
                break;
            const QTime time = SqlValue::toTime(cell);
            if (!time.isValid())
                return refuse(QStringLiteral("\"%1\" is not a time: times are written hh:mm:ss").arg(cell));
            if (column.column == StartTime) {
                draft.startTime = time;
            } else {
                draft.endTime = time;
                endTimeGiven = true;
            }
            break;
        }
        case ImportKind::Flag: {
            const auto flag = flagOf(cell);
            if (!flag)
                return refuse(QStringLiteral("\"%1\" is not True or False").arg(cell));
            (column.column == QLatin1String("Completed") ? draft.completed : draft.removed) = *flag;
            break;
        }
        case ImportKind::Panel: {
            const auto panel = panelOf(cell);
            if (const QString *why = std::get_if<QString>(&panel))
                return refuse(*why);
            draft.owningPanel = QString::number(std::get<int>(panel));
            break;
        }
        case ImportKind::Colour: {
            if (cell.trimmed().isEmpty())
                break;
            const auto colour = ReplaceRules::wholeNumber(cell.trimmed(), ReplaceKind::Colour);
            if (!colour)
                return refuse(QStringLiteral("\"%1\" is not a colour: colours are whole numbers from 0 to 16777215 "
                                             "(0x00BBGGRR)").arg(cell));
            draft.colour = quint32(*colour);
            colourGiven = true;
            break;
        }
        case ImportKind::ColourName:
            colourName = cell.trimmed();
            colourNameColumn = &column;
            break;
        case ImportKind::WholeNumber: {
            if (cell.trimmed().isEmpty())
                break;
            bool ok = false;
            const int number = cell.trimmed().toInt(&ok);
            if (!ok)
                return refuse(QStringLiteral("\"%1\" is not a whole number").arg(cell));
            given.append({column.column, number});
            break;
        }
        case ImportKind::Number: {
            if (cell.trimmed().isEmpty()) {
                given.append({column.column, QVariant(QMetaType(QMetaType::Double))});
                break;
            }
            bool ok = false;
            const double number = cell.trimmed().toDouble(&ok);
            if (!ok || !qIsFinite(number))
                return refuse(QStringLiteral("\"%1\" is not a number").arg(cell));
            given.append({column.column, number});
            break;
        }
        case ImportKind::Reference:
            break;
        }
    }

    if (!colourGiven && colourNameColumn && !colourName.isEmpty()) {
        const auto found = m_board.colourNames.constFind(colourName.toLower());
        if (found == m_board.colourNames.cend())
            return CsvProblem{line, colourNameColumn->heading
                                        + QStringLiteral(": no colour is called \"%1\"").arg(colourName)};
        draft.colour = *found;
    }
    // What the editor gives a new card whose start is set.
    if (!endDateGiven)
        draft.endDate = FieldRules::endDateAfterStart(true, draft.startDate).value_or(draft.startDate);
    if (!endTimeGiven)
        draft.endTime = FieldRules::endTimeAfterStart(true, draft.startTime, settings.timeBandInterval)
                            .value_or(draft.startTime);

    // The save's checks, in its order.
    if (!settings.allowRetro && draft.startDate < m_board.today)
        return CsvProblem{line, headingOf(KivStart) + QStringLiteral(": ")
                                    + oneLine({CardSave::RetroTitle, CardSave::retroText(draft.startDate, m_board.today)})};
    if (const auto notice = FieldRules::endDateCheck(draft.startDate, draft.endDate))
        return CsvProblem{line, headingOf(KivEnd) + QStringLiteral(": ") + oneLine(*notice)};
    if (const auto notice = FieldRules::endTimeCheck(draft.startTime, draft.endTime))
        return CsvProblem{line, headingOf(endTimeGiven ? EndTime : StartTime) + QStringLiteral(": ") + oneLine(*notice)};

    const QVariant yCoord = SavedPosition::forSave(draft, settings, m_board.measures);
    CardColumns columns = CardWrite::columns(draft, m_board.session, m_board.today, yCoord);
    for (const CardColumn &value : given) {
        const auto stamped = std::find_if(columns.begin(), columns.end(),
                                          [&](const CardColumn &column) { return column.name == value.name; });
        if (stamped != columns.end())
            stamped->value = value.value;
        else
            columns.append(value);
    }
    return CardRecord::fromColumns(columns);
}
