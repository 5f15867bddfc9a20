#pragma once

#include "reports/csvreader.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

struct FieldAlias;

// What the cells of an imported column hold, and so how they are read.
enum class ImportKind {
    CardText,    // Kiv3..Kiv20: at most 30 characters
    Text,        // the memo, User_Id, Removed_by, Removed_Reason
    Date,        // yyyy-MM-dd
    Time,        // hh:mm:ss (or hh:mm)
    Flag,        // True/False
    Panel,       // a panel's number or its name
    Colour,      // 0x00BBGGRR as a whole number
    ColourName,  // a colour's name (Col-Desc), used when the colour is not given
    WholeNumber, // X_Coord
    Number,      // Y_Coord
    Reference,   // Kiv_Ref: read, not stored (a new card gets a new number)
};

// One column of an imported file and the card column it fills.
struct ImportColumn {
    QString heading;  // as the file writes it
    QString column;   // the card column, spelt as tblKivCards spells it
    ImportKind kind = ImportKind::Text;
    QString alias;    // the field's display name in this project, if any

    // The field: its column and display name, "Kiv3 (Client)".
    QString name() const;
    // How the column mapping shows the field: its name and how it is read.
    QString field() const;
    bool operator==(const ImportColumn &) const = default;
};

// The headings a file may have: every heading the project's export writes
// (the report builder's field list: the fields' display names, "As Entered",
// the colour word in either spelling, "Col-Desc", "Memo field"; the headings
// of "All fields"), and the card columns' own names. Headings match without
// regard to case or the spaces around them. A column name only ever comes
// from Schema::cardColumn, never from the file.
class ImportHeadings {
public:
    explicit ImportHeadings(const QList<FieldAlias> &aliases);

    struct Mapping {
        QList<ImportColumn> columns;  // one per heading, in the file's order
        QList<CsvProblem> problems;   // the headings refused, on line
    };
    // Maps the heading record:
    // an empty, unknown or ambiguous heading, two headings for one field,
    // and a file without the panel or the start date are refused.
    Mapping map(const QStringList &headings, int line) const;

private:
    void add(const QString &heading, const QString &name, bool colourName = false);

    QHash<QString, QList<ImportColumn>> m_known;  // by heading in lower case
    QHash<QString, QString> m_aliases;            // column -> display name
};
