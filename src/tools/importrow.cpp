/*
 * Reads what the checks need from the project into an ImportBoard, then turns each CSV record into
 * a CardRecord. read() takes each cell by its column's kind into a Card, which holds the editor's
 * draft plus the columns the save stamps. complete() then fills what the file left out and runs
 * the save's checks, and stored() builds the save's columns and lays the file's given columns over
 * them. The first refusal stops a record and is returned on its line. The reader holds the
 * ImportBoard by reference, so the board must outlive it.
 */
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
    // Lines are split on CRLF, trimmed and joined with single spaces: title "Dates" with text
    // "A\r\n B" gives "Dates: A B".
    QStringList pieces;
    for (const QString &piece : notice.text.split(QStringLiteral("\r\n")))
        pieces << piece.trimmed();
    const QString text = pieces.join(QLatin1Char(' '));
    return notice.title.isEmpty() ? text : notice.title + QStringLiteral(": ") + text;
}

// True/False as the export writes them, and the other ways people write them.
std::optional<bool> flagOf(const QString &cell)
{
    // An empty cell reads as false and is not refused. Words match without regard to case, so
    // "yes" is true and "n" is false, while "maybe" is refused.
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
    // The panel limit comes from the panel sizing of panelsNum and replaces whatever applyInForce
    // set.
    board.session.settings.panelsMax = qint16(PanelSizing::forPanelsNum(settings.panelsNum).panelsMax);
    board.session.userId = userId;
    board.panels = settings.panels;
    board.aliases = settings.aliases;
    board.highestPanel = highestPanelOf(settings);
    board.today = today;
    // Names are trimmed and lower-cased before they are stored, and blank names are skipped. The
    // first number seen for a name wins, which with the ORDER BY is the lowest ColNum.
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
    // No panels gives 0, so every panel number is then refused. Otherwise the last record's number
    // is taken, capped by the sizing's panelsMax: a last panel 12 with panelsMax 10 gives 10.
    if (settings.panels.isEmpty())
        return 0;
    return std::min(settings.panels.last().panel, PanelSizing::forPanelsNum(settings.panelsNum).panelsMax);
}

// --- one row -----------------------------------------------------------------

ImportRowReader::ImportRowReader(const ImportBoard &board, const QList<ImportColumn> &columns)
    : m_board(board), m_columns(columns)
{
}

// ColourName entries are skipped because they share the Colour column. A column the file does not
// have, such as a defaulted Kiv_End, is named by its own column name.
QString ImportRowReader::headingOf(const QString &column) const
{
    for (const ImportColumn &each : m_columns)
        if (each.column == column && each.kind != ImportKind::ColourName)
            return each.heading;
    return column;
}

// A cell that reads as a number is judged only as a number, so an out-of-range number is refused
// and never matched against names. With highest 8, "9" is refused. Names match without regard to
// case among the panels in range, and the first match wins.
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

// A card while its cells are read: the editor's draft of a new card, and the
// file's values of the columns the editor's save stamps itself.
struct ImportRowReader::Card {
    CardDraft draft;
    // Columns the file gives that override the save's own values in stored().
    CardColumns given;
    // These record what the file gave, so complete() defaults only what is missing and the colour
    // name yields to a colour number.
    bool endDateGiven = false, endTimeGiven = false, colourGiven = false;
    // Points into m_columns, which lives as long as the reader.
    const ImportColumn *colourNameColumn = nullptr;
    QString colourName;
};

std::variant<CardRecord, CsvProblem> ImportRowReader::read(const CsvRecord &record) const
{
    // A record with more or fewer cells than there are headings is refused before any cell is
    // read.
    if (record.cells.size() != m_columns.size())
        return CsvProblem{record.line, QStringLiteral("%1 cells where the heading line has %2")
                                           .arg(record.cells.size())
                                           .arg(m_columns.size())};
    Card card;
    // The project's card colour is set first, so a colour cell or a colour name can replace it.
    card.draft.colour = FieldRules::defaultCardColour(m_board.session.settings);
    for (int i = 0; i < m_columns.size(); ++i) {
        const ImportColumn &column = m_columns.at(i);
        if (const auto refused = take(column, record.cells.at(i), card))
            return CsvProblem{record.line, column.heading + QStringLiteral(": ") + *refused};
    }
    if (const auto refused = complete(card))
        return CsvProblem{record.line, *refused};
    return stored(card);
}

std::optional<QString> ImportRowReader::take(const ImportColumn &column, const QString &cell, Card &card) const
{
    CardDraft &draft = card.draft;
    const QString trimmed = cell.trimmed();
    switch (column.kind) {
    case ImportKind::CardText: {
        // The field number is the column name after its first three characters: "Kiv12" gives 12.
        // The length is checked on the untrimmed cell, and the cell is stored untrimmed.
        const int field = QStringView(column.column).mid(3).toInt();
        if (FieldRules::isTooLong(cell))
            return oneLine(FieldRules::tooLongNotice(field));
        draft.text(field) = cell;
        return std::nullopt;
    }
    case ImportKind::Text:
        // The memo goes into the draft; every other Text column goes through SqlValue::textOrNull
        // into the given columns.
        if (column.column == QLatin1String("Kiv_memo"))
            draft.memo = cell;
        else
            card.given.append({column.column, SqlValue::textOrNull(cell)});
        return std::nullopt;
    case ImportKind::Date: {
        const bool start = column.column == KivStart;
        const bool end = column.column == KivEnd;
        // An empty start date is refused. An empty end date is left for complete() to default, and
        // an empty other date column is given as an empty value.
        if (trimmed.isEmpty()) {
            if (start)
                return QStringLiteral("every KivCard needs a start date");
            if (!end)
                card.given.append({column.column, SqlValue::textOrNull(QString())});
            return std::nullopt;
        }
        // Kiv_Start and Kiv_End are checked under the editor's own field names, and any other date
        // under the file's heading.
        const auto date = FieldRules::dateFromText(
            start ? FieldRules::StartDateField : end ? FieldRules::EndDateField : column.heading, trimmed);
        if (const Notice *notice = std::get_if<Notice>(&date))
            return oneLine(*notice);
        if (start) {
            draft.startDate = std::get<QDate>(date);
        } else if (end) {
            draft.endDate = std::get<QDate>(date);
            card.endDateGiven = true;
        } else {
            card.given.append({column.column, SqlValue::date(std::get<QDate>(date))});
        }
        return std::nullopt;
    }
    case ImportKind::Time: {
        // An empty time leaves the draft's time, and complete() defaults the end time when
        // End_Time is not given. Only Start_Time and End_Time have this kind, so any other column
        // here is the end time.
        if (trimmed.isEmpty())
            return std::nullopt;
        const QTime time = SqlValue::toTime(trimmed);
        if (!time.isValid())
            return QStringLiteral("\"%1\" is not a time: times are written hh:mm:ss").arg(cell);
        if (column.column == StartTime) {
            draft.startTime = time;
        } else {
            draft.endTime = time;
            card.endTimeGiven = true;
        }
        return std::nullopt;
    }
    case ImportKind::Flag: {
        const auto flag = flagOf(cell);
        if (!flag)
            return QStringLiteral("\"%1\" is not True or False").arg(cell);
        (column.column == QLatin1String("Completed") ? draft.completed : draft.removed) = *flag;
        return std::nullopt;
    }
    case ImportKind::Panel: {
        const auto panel = panelOf(cell);
        if (const QString *why = std::get_if<QString>(&panel))
            return *why;
        // The panel is stored as its number in text, so a panel named in the file is stored by its
        // number.
        draft.owningPanel = QString::number(std::get<int>(panel));
        return std::nullopt;
    }
    case ImportKind::Colour: {
        // An empty cell keeps the project's colour and leaves colourGiven false, so a colour name
        // can still apply.
        if (trimmed.isEmpty())
            return std::nullopt;
        const auto colour = ReplaceRules::wholeNumber(trimmed, ReplaceKind::Colour);
        if (!colour)
            return QStringLiteral("\"%1\" is not a colour: colours are whole numbers from 0 to 16777215 (0x00BBGGRR)")
                .arg(cell);
        draft.colour = quint32(*colour);
        card.colourGiven = true;
        return std::nullopt;
    }
    case ImportKind::ColourName:
        // The name is only recorded here; complete() looks it up once every cell is read.
        card.colourName = trimmed;
        card.colourNameColumn = &column;
        return std::nullopt;
    case ImportKind::WholeNumber: {
        // An empty cell adds nothing, so the save's own value stays. toInt refuses a fraction such
        // as "3.5".
        if (trimmed.isEmpty())
            return std::nullopt;
        bool ok = false;
        const int number = trimmed.toInt(&ok);
        if (!ok)
            return QStringLiteral("\"%1\" is not a whole number").arg(cell);
        card.given.append({column.column, number});
        return std::nullopt;
    }
    case ImportKind::Number: {
        if (trimmed.isEmpty()) {
            // An empty Y is given as a null double, which replaces the save's value in stored().
            card.given.append({column.column, QVariant(QMetaType(QMetaType::Double))});
            return std::nullopt;
        }
        bool ok = false;
        const double number = trimmed.toDouble(&ok);
        if (!ok || !qIsFinite(number))
            return QStringLiteral("\"%1\" is not a number").arg(cell);
        card.given.append({column.column, number});
        return std::nullopt;
    }
    case ImportKind::Reference:
        // Kiv_Ref is read and then ignored.
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> ImportRowReader::complete(Card &card) const
{
    const ProjectSettings &settings = m_board.session.settings;
    CardDraft &draft = card.draft;
    // The colour name is used only when no colour number was given and the name is not blank. It
    // is looked up lower-cased against the trimmed, lower-cased names of ImportBoard::read. An
    // unknown name is refused under the colour-name column's heading.
    if (!card.colourGiven && card.colourNameColumn && !card.colourName.isEmpty()) {
        const auto found = m_board.colourNames.constFind(card.colourName.toLower());
        if (found == m_board.colourNames.cend())
            return card.colourNameColumn->heading
                   + QStringLiteral(": no colour is called \"%1\"").arg(card.colourName);
        draft.colour = *found;
    }
    // What the editor gives a new card whose start is set.
    if (!card.endDateGiven)
        draft.endDate = FieldRules::endDateAfterStart(true, draft.startDate).value_or(draft.startDate);
    if (!card.endTimeGiven)
        draft.endTime = FieldRules::endTimeAfterStart(true, draft.startTime, settings.timeBandInterval)
                            .value_or(draft.startTime);

    // The save's checks, in its order.
    if (!settings.allowRetro && draft.startDate < m_board.today)
        return headingOf(KivStart) + QStringLiteral(": ")
               + oneLine({CardSave::RetroTitle, CardSave::retroText(draft.startDate, m_board.today)});
    if (const auto notice = FieldRules::endDateCheck(draft.startDate, draft.endDate))
        return headingOf(KivEnd) + QStringLiteral(": ") + oneLine(*notice);
    // An end time the file gave is reported under End_Time. A defaulted end time was derived from
    // the start, so it is reported under Start_Time.
    if (const auto notice = FieldRules::endTimeCheck(draft.startTime, draft.endTime))
        return headingOf(card.endTimeGiven ? EndTime : StartTime) + QStringLiteral(": ") + oneLine(*notice);
    return std::nullopt;
}

CardRecord ImportRowReader::stored(Card &card) const
{
    // The Y value is worked out from the draft and the board's measures before the save's columns
    // are built.
    const QVariant yCoord = SavedPosition::forSave(card.draft, m_board.session.settings, m_board.measures);
    CardColumns columns = CardWrite::columns(card.draft, m_board.session, m_board.today, yCoord);
    // Each given column replaces the save's column of the same name, or is appended when the save
    // writes no such column: a User_Id from the file replaces the save's stamp.
    for (const CardColumn &value : card.given) {
        const auto stamped = std::find_if(columns.begin(), columns.end(),
                                          [&](const CardColumn &column) { return column.name == value.name; });
        if (stamped != columns.end())
            stamped->value = value.value;
        else
            columns.append(value);
    }
    return CardRecord::fromColumns(columns);
}
