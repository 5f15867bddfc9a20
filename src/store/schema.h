#pragma once

#include <QString>
#include <QStringList>

class ProjectDatabase;

namespace Schema {

// The columns of tblKivCards in table order.
const QStringList &cardColumns();
// The column of tblKivCards called name, in its stored spelling (names
// match without regard to case); empty when tblKivCards has no such column.
// A column name that comes from data is checked here before it goes into SQL.
QString cardColumn(const QString &name);
// The eighteen free text fields Kiv3..Kiv20.
const QStringList &cardTextColumns();
// Kiv_Cardname of the 25 tblTCA rows, in stored order.
const QStringList &aliasCardNames();
// The longest text the card fields Kiv3..Kiv20 take.
constexpr int CardTextMaxLength = 30;
constexpr int PanelNameMaxLength = 24;
constexpr int OwnerMaxLength = 50;

// The change marker of a card row: a number the program's trigger raises on
// every update of the row, whoever makes it (a save, a drop, a bulk replace,
// another copy of the program). Not a card field: not in cardColumns().
inline const QString RowVersionColumn = QStringLiteral("Row_Version");

// Gives a project made before the change marker existed its column and
// trigger (in the caller's write transaction). Returns true when it changed
// the file.
bool addRowVersion(ProjectDatabase &db);

// Tables a project file must have to be opened.
const QStringList &requiredTables();

// The columns Alltext is made of in the qryFindit createTables makes: the
// text fields Kiv3..Kiv20 and the memo, in that order.
const QStringList &finditTextColumns();
// The expression of Alltext in the qryFindit createTables makes: the text
// fields and the memo, Nulls as empty, joined by spaces; with row ("OLD",
// "NEW") its columns are those of that row of a trigger.
QString finditAllTextSql(const QString &row = {});

// Whether the project's qryFindit is the one createTables makes, whose
// Alltext is every text field verbatim, separated by spaces (a project made
// elsewhere may define it otherwise).
bool hasOwnFinditView(ProjectDatabase &db);

// Creates every table, view, trigger and index of a project in an empty
// database, the word index among them, and stamps it with the program's
// schema version.
void createTables(ProjectDatabase &db);
// The same inside the caller's write transaction.
void createObjects(ProjectDatabase &db);

// Creates a complete new project file at path: the schema, the 25 aliases,
// the project row holding the default settings, eight panels of 30 slots and
// the colour names. Refuses (KivError) when the file already exists.
void createProject(const QString &path, const QString &userId);

// An empty SQLite database at path (a name no file has).
void createEmptyFile(const QString &path);

// Fills tblColours (of the project or of a colours side database).
void fillColours(ProjectDatabase &db);

// Creates the colours side database "Colours.vlx" at path (replacing it).
void createColoursDatabase(const QString &path);

}  // namespace Schema
