#pragma once

#include "reports/csvreader.h"
#include "store/boarddocument.h"
#include "store/cardrecord.h"
#include "store/orgsettings.h"
#include "store/projectsession.h"
#include "tools/importheadings.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

class ProjectDatabase;

// What the checks of imported cards need to know of the project and of who
// imports them: the settings in force (as the board's Load puts them), the
// board's panels, the field aliases and the colour names.
struct ImportBoard {
    ProjectSession session;  // the importing user and the settings in force
    QList<PanelRecord> panels;
    QList<FieldAlias> aliases;
    int highestPanel = 0;                 // cards go to panels 1 .. highestPanel
    QHash<QString, quint32> colourNames;  // a colour's name in lower case -> its number
    BoardMeasures measures;
    QDate today;

    // Reads the project row, the panels, the aliases and the colour names;
    // writes nothing.
    static ImportBoard read(ProjectDatabase &db, const QString &userId, const QDate &today);
    // The highest panel a card may be filed in: the board's last panel, and
    // no more than its panel size allows.
    static int highestPanelOf(const OrgSettings &settings);
};

// Turns one record of an imported file into the card it stands for, checked
// as the card editor checks a card it saves: text lengths (FieldRules), dates
// within the range a project holds, the end not before the start (dates, and
// times), the options' refusal of new cards before today, a panel of the
// board, a colour the board can show. Values the file leaves empty are what
// a new card gets in the editor (the end date its start date, the end time a
// band after its start time, the project's card colour), and the columns the
// editor's save stamps (created, saved, by whom, completed and removed) take
// the editor's stamps unless the file gives them.
class ImportRowReader {
public:
    ImportRowReader(const ImportBoard &board, const QList<ImportColumn> &columns);

    // The card, or the first reason to refuse it (on the record's line,
    // naming the heading of the cell).
    std::variant<CardRecord, CsvProblem> read(const CsvRecord &record) const;

private:
    struct Card;
    // Reads one cell into the card; the reason it is refused, if it is.
    std::optional<QString> take(const ImportColumn &column, const QString &cell, Card &card) const;
    // What the file left out, then the save's checks of the whole card.
    std::optional<QString> complete(Card &card) const;
    // The card as it is stored: the save's columns, then the file's stamps.
    CardRecord stored(Card &card) const;
    std::variant<int, QString> panelOf(const QString &cell) const;
    QString headingOf(const QString &column) const;

    const ImportBoard &m_board;
    QList<ImportColumn> m_columns;
};
