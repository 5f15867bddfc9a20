/*
 * Defines the project database's shape and builds new projects. The fixed name lists are built
 * once into function-local statics and shared by the DDL builders and by callers that check column
 * names. schemaStatements assembles the dialect's DDL in order: the card table, its row-version
 * trigger, the indexes, the other tables and views, then the server-only additions. createObjects
 * runs that DDL, adds the word index and the history, and stamps the version. createProject starts
 * from an empty SQLite file or checks a server database, then fillNewProject writes the tables and
 * first rows, while addRowVersion brings older files up.
 */
#include "store/schema.h"

#include "store/cardhistory.h"
#include "store/cardlock.h"
#include "store/colournames.h"
#include "store/fulltextindex.h"
#include "store/orgsettings.h"
#include "store/projectdatabase.h"
#include "store/projectlocation.h"
#include "store/schemaversion.h"
#include "store/serverdialect.h"

#include <QFile>
#include <QSqlDatabase>

namespace Schema {

QString cardColumn(const QString &name)
{
    // The scan is linear and ignores case over the 37 card columns. For example "kiv_ref" gives
    // "Kiv_Ref", and an unknown name gives an empty string.
    for (const QString &column : cardColumns())
        if (column.compare(name, Qt::CaseInsensitive) == 0)
            return column;
    return {};
}

const QStringList &cardTextColumns()
{
    // The list is built once, on the first call, and returned by reference. i running from 3 to 20
    // gives Kiv3..Kiv20, eighteen names.
    static const QStringList names = [] {
        QStringList list;
        for (int i = 3; i <= 20; ++i)
            list << QStringLiteral("Kiv%1").arg(i);
        return list;
    }();
    return names;
}

const QStringList &cardColumns()
{
    static const QStringList names = [] {
        // The names follow the column order cardTableSql writes, with Row_Version left out.
        QStringList list{QStringLiteral("Kiv_Ref"), QStringLiteral("Owning_Panel"), QStringLiteral("Kiv_Start"),
                         QStringLiteral("Kiv_End"), QStringLiteral("Start_Time"), QStringLiteral("End_Time")};
        list << cardTextColumns();
        list << QStringList{QStringLiteral("Kiv_memo"),       QStringLiteral("Colour"),
                            QStringLiteral("Completed"),      QStringLiteral("Completed_Date"),
                            QStringLiteral("Removed"),        QStringLiteral("Removed_Date"),
                            QStringLiteral("Removed_by"),     QStringLiteral("Removed_Reason"),
                            QStringLiteral("Created_date"),   QStringLiteral("Card_Date"),
                            QStringLiteral("User_Id"),        QStringLiteral("X_Coord"),
                            QStringLiteral("Y_Coord")};
        return list;
    }();
    return names;
}

const QStringList &aliasCardNames()
{
    static const QStringList names = [] {
        // Seven fixed labels come first, then "lbl" plus each text field: 7 + 18 = 25 names, which
        // fillNewProject numbers 1 to 25 as TCA_Order.
        QStringList list{QStringLiteral("lblKiv_Start"),    QStringLiteral("lblKiv_End"),
                         QStringLiteral("lblStart_Time"),   QStringLiteral("lblEnd_Time"),
                         QStringLiteral("lblOwning_Panel"), QStringLiteral("lblRemoved"),
                         QStringLiteral("lblCompleted")};
        for (const QString &column : cardTextColumns())
            list << QStringLiteral("lbl") + column;
        return list;
    }();
    return names;
}

const QStringList &requiredTables()
{
    static const QStringList names{QStringLiteral("tblKivCards"), QStringLiteral("tblPanel"),
                                   QStringLiteral("tblOrg"),      QStringLiteral("tblTCA"),
                                   QStringLiteral("tblUsers"),    QStringLiteral("tblFlip")};
    return names;
}

namespace {

// Dates are stored as ISO text (yyyy-MM-dd), times as hh:mm:ss text, yes/no
// columns as 0/1 and colours as 0x00BBGGRR integers.
QString cardTableSql(const SqlDialect &dialect)
{
    // The placeholders are named rather than numbered, so the single arg() at the end fills only
    // %1, the Row_Version column.
    QString sql = QStringLiteral(
        "CREATE TABLE tblKivCards ("
        " Kiv_Ref %AUTOKEY%,"
        " Owning_Panel INTEGER,"
        " Kiv_Start TEXT, Kiv_End TEXT, Start_Time TEXT, End_Time TEXT,");
    for (const QString &column : cardTextColumns())
        sql += QStringLiteral(" %1 TEXT CHECK (length(%1) <= %2),").arg(column).arg(CardTextMaxLength);
    sql += QStringLiteral(
        " Kiv_memo TEXT,"
        " Colour INTEGER,"
        " Completed INTEGER NOT NULL DEFAULT 0,"
        " Completed_Date TEXT,"
        " Removed INTEGER NOT NULL DEFAULT 0,"
        " Removed_Date TEXT, Removed_by TEXT, Removed_Reason TEXT,"
        " Created_date TEXT, Card_Date TEXT, User_Id TEXT,"
        " X_Coord INTEGER DEFAULT 0,"
        " Y_Coord %REAL%,"
        " %1 INTEGER NOT NULL DEFAULT 0)");
    // arg() runs before the replacements, so dialect text that holds a "%" cannot be taken for an
    // arg marker.
    return sql.arg(RowVersionColumn)
        .replace(QStringLiteral("%AUTOKEY%"), dialect.autoKey())
        .replace(QStringLiteral("%REAL%"), dialect.realType());
}

// The trigger that raises Row_Version on every update that leaves it as it
// was (an update that sets it itself is taken as it stands). Kept apart from
// every other trigger of the table.
QStringList rowVersionTriggerSql(const SqlDialect &dialect)
{
    // The server form is a plpgsql function run BEFORE UPDATE that changes NEW itself. IS NOT
    // DISTINCT FROM treats two Nulls as equal.
    if (dialect.isServer())
        return {QStringLiteral("CREATE OR REPLACE FUNCTION kivcards_row_version() RETURNS trigger LANGUAGE plpgsql AS $$"
                               " BEGIN IF NEW.%1 IS NOT DISTINCT FROM OLD.%1 THEN NEW.%1 := OLD.%1 + 1; END IF;"
                               " RETURN NEW; END $$")
                    .arg(RowVersionColumn),
                QStringLiteral("CREATE TRIGGER trgKivCardsRowVersion BEFORE UPDATE ON tblKivCards"
                               " FOR EACH ROW EXECUTE FUNCTION kivcards_row_version()")};
    // A SQLite trigger cannot change NEW, so this one runs AFTER UPDATE and updates the row again.
    // That inner update changes Row_Version, so its WHEN test is false and the trigger does not
    // fire again. For example, a save that leaves the value at 4 ends at 5, and one that sets 9
    // itself stays 9.
    return {QStringLiteral("CREATE TRIGGER IF NOT EXISTS trgKivCardsRowVersion AFTER UPDATE ON tblKivCards"
                          " FOR EACH ROW WHEN NEW.%1 IS OLD.%1"
                          " BEGIN UPDATE tblKivCards SET %1 = OLD.%1 + 1 WHERE Kiv_Ref = NEW.Kiv_Ref; END")
        .arg(RowVersionColumn)};
}

QString finditViewSql()
{
    // hasOwnFinditView compares a file's stored view text with this exact string. Any change to
    // this text makes the views of existing files stop matching.
    return QStringLiteral("CREATE VIEW qryFindit AS SELECT Kiv_Ref, Owning_Panel, Kiv_Start, Kiv_End, Start_Time, End_Time,"
                          " Kiv3, Kiv4, Kiv5, Kiv6, Colour, Completed, Removed, %1 AS Alltext FROM tblKivCards")
        .arg(finditAllTextSql());
}

QStringList schemaStatements(const SqlDialect &dialect)
{
    // The card table comes first because the trigger, indexes and views that follow refer to it.
    QStringList statements{cardTableSql(dialect)};
    statements << rowVersionTriggerSql(dialect);
    statements << QStringList{
        QStringLiteral("CREATE INDEX idxKivCardsStart ON tblKivCards (Kiv_Start, Owning_Panel)"),
        QStringLiteral("CREATE INDEX idxKivCardsPanel ON tblKivCards (Owning_Panel)"),
        QStringLiteral("CREATE TABLE tblPanel ("
                       " Panel INTEGER PRIMARY KEY,"
                       " Display_name TEXT CHECK (length(Display_name) <= %1),"
                       " Slots_Number INTEGER)")
            .arg(PanelNameMaxLength),
        QStringLiteral(
            "CREATE TABLE tblOrg ("
            " Org_Id %2,"
            " System_name TEXT, Owner TEXT CHECK (length(Owner) <= %1), Organisation TEXT,"
            " Address1 TEXT, Address2 TEXT, Address3 TEXT, Address4 TEXT,"
            " PostCode TEXT, Telno TEXT, Faxno TEXT, email_address TEXT,"
            " Card_Colour INTEGER, Card_Disp TEXT,"
            " Time_banding INTEGER, Time_banding_int TEXT, Time_banding_units INTEGER,"
            " Start_Time TEXT, End_Time TEXT, UseSticky INTEGER,"
            " BackColour INTEGER, PanelColour INTEGER, PanellblColour INTEGER, SlotColour INTEGER,"
            " CardCompColour INTEGER,"
            " Reload INTEGER, Slots_Num INTEGER, Panels_Num INTEGER,"
            " Allow_Retro INTEGER, Warn_NoCards INTEGER, Use_Date INTEGER, Use_CustomQry INTEGER,"
            " CustomQry TEXT, UserVerofQry TEXT)")
            .arg(OwnerMaxLength)
            .arg(dialect.autoKey()),
        QStringLiteral("CREATE INDEX idxOrgSystemName ON tblOrg (System_name)"),
        QStringLiteral("CREATE TABLE tblTCA ("
                       " TCA_Order INTEGER PRIMARY KEY,"
                       " Kiv_Cardname TEXT NOT NULL,"
                       " Display_name TEXT,"
                       " Showme INTEGER NOT NULL DEFAULT 0,"
                       " Combome INTEGER NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE TABLE tblFlip (Flip_Id %1, flipfield%2, rank INTEGER)")
            .arg(dialect.rowKey(), dialect.untypedColumn()),
        QStringLiteral("CREATE TABLE tblColours (ColNum INTEGER PRIMARY KEY, ColDesc TEXT)"),
        QStringLiteral("CREATE TABLE tblUsers (userId TEXT PRIMARY KEY, userdate TEXT, kivrefopen INTEGER DEFAULT 0, lockstamp TEXT)"),
        QStringLiteral("CREATE INDEX idxUsersOpenCard ON tblUsers (kivrefopen)"),
        QStringLiteral("CREATE VIEW qryAllRecs AS SELECT * FROM tblKivCards"),
        finditViewSql(),
    };
    // The server additions come after tblUsers exists, since the first of them alters that table.
    if (dialect.isServer()) {
        statements << QStringLiteral("ALTER TABLE tblUsers ADD COLUMN %1 INTEGER").arg(CardLock::SessionColumn);
        statements << ServerDialect::changeCounterStatements();
    }
    return statements;
}

}  // namespace

const QStringList &finditTextColumns()
{
    // This list is a copy of the eighteen text fields with Kiv_memo added, nineteen columns in
    // all.
    static const QStringList columns = QStringList(cardTextColumns()) << QStringLiteral("Kiv_memo");
    return columns;
}

QString finditAllTextSql(const QString &row)
{
    // With row "NEW" each column reads as NEW.Kiv3 and so on; with no row the names are bare.
    const QString prefix = row.isEmpty() ? QString() : row + QLatin1Char('.');
    QStringList pieces;
    for (const QString &column : finditTextColumns())
        pieces << QStringLiteral("coalesce(%1%2,'')").arg(prefix, column);
    return pieces.join(QStringLiteral(" || ' ' || "));
}

bool hasOwnFinditView(ProjectDatabase &db)
{
    if (db.isServer())
        return true;  // the server's project is always made by the program
    // sqlite_master keeps each view's CREATE text, so an exact match with finditViewSql shows the
    // view is the program's own. A missing view gives a null whose text is empty and never
    // matches.
    return db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = 'qryFindit'")).toString()
           == finditViewSql();
}

void createObjects(ProjectDatabase &db)
{
    // The statements run one by one in schemaStatements order. The word index and history follow
    // the base tables, and the version is stamped only after every object is made.
    for (const QString &statement : schemaStatements(db.dialect()))
        db.exec(statement);
    FullTextIndex::create(db);
    CardHistory::create(db);
    SchemaVersion::stamp(db, SchemaVersion::Program);
}

void createTables(ProjectDatabase &db)
{
    // One transaction covers every statement, and it is committed only after all of them succeed.
    Transaction transaction(db);
    createObjects(db);
    transaction.commit();
}

bool addRowVersion(ProjectDatabase &db)
{
    // The column and the trigger are checked separately, so a file with only one of them gets just
    // what it lacks. A return of false means nothing was written.
    const bool hasColumn = db.columns(QStringLiteral("tblKivCards")).contains(RowVersionColumn, Qt::CaseInsensitive);
    const bool hasTrigger = db.triggerExists(QStringLiteral("trgKivCardsRowVersion"));
    if (hasColumn && hasTrigger)
        return false;
    if (!hasColumn)
        db.exec(QStringLiteral("ALTER TABLE tblKivCards ADD COLUMN %1 INTEGER NOT NULL DEFAULT 0").arg(RowVersionColumn));
    for (const QString &statement : rowVersionTriggerSql(db.dialect()))
        db.exec(statement);
    return true;
}

void fillColours(ProjectDatabase &db)
{
    Transaction transaction(db);
    // The table is emptied first, so refilling replaces the list instead of colliding on the
    // ColNum primary key.
    db.exec(QStringLiteral("DELETE FROM tblColours"));
    for (const NamedColour &colour : namedColours())
        db.exec(QStringLiteral("INSERT INTO tblColours (ColNum, ColDesc) VALUES (?, ?)"),
                {qint64(colour.colNum), colour.colDesc});
    transaction.commit();
}

// SQLite creates the file when the first connection opens it; the project
// connection refuses to create files, so make an empty database first. (Its
// stamp says version 1 until the tables are made and stamped; files of
// earlier versions of the program kept it so whatever their shape.)
void createEmptyFile(const QString &path)
{
    // The connection name is made from the address of the path argument, giving this call a name
    // of its own while the connection lives.
    const QString name = QStringLiteral("kivcards-create-%1").arg(reinterpret_cast<quintptr>(&path));
    {
        // The QSqlDatabase handle lives only in this block, so it is destroyed before
        // removeDatabase runs on the name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // Always a plain file name: "file:x.mdb" must make a file of that
        // name, not open x.mdb as a URI.
        db.setDatabaseName(ProjectDatabase::sqliteName(path, QStringLiteral("rwc")));
        // The URI option makes the driver honour the "rwc" mode that sqliteName writes into the
        // name, which lets this connection create the file.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        const bool opened = db.open();
        if (opened)
            db.exec(QStringLiteral("PRAGMA user_version = 1"));
        db.close();
        // The result is checked after close(), so the connection is closed whether or not it
        // opened.
        if (!opened)
            throw KivError(ErrorNumber::Unspecified,
                           QStringLiteral("Cannot create the file %1").arg(path));
    }
    QSqlDatabase::removeDatabase(name);
}


namespace {

// The objects and first rows of a new project, on a database that has none.
void fillNewProject(ProjectDatabase &db, const QString &userId)
{
    // createTables commits on its own, and the first rows then go in a second transaction.
    createTables(db);
    Transaction transaction(db);
    // TCA_Order runs from 1 to 25 in aliasCardNames order.
    int order = 1;
    for (const QString &cardName : aliasCardNames())
        db.exec(QStringLiteral("INSERT INTO tblTCA (TCA_Order, Kiv_Cardname, Showme, Combome) VALUES (?, ?, 0, 0)"),
                {order++, cardName});
    // Numbered by the database (the first row is 1 on either): a key written
    // here would leave the server's own numbering behind, and the first
    // user's view row would be given the same key.
    db.exec(QStringLiteral("INSERT INTO tblOrg DEFAULT VALUES"));
    writeDefaultSettings(db, userId);
    OrgSettingsStore::writeDefaultPanels(db);
    transaction.commit();
    // fillColours takes its own transaction, after the first rows are committed.
    fillColours(db);
}

// A new project on a server database that holds none (other tables of its
// own are left alone).
void createServerProject(const QString &uri, const QString &userId)
{
    ProjectDatabase db(uri);
    // Only tblKivCards marks an existing project; a database that holds other tables is still
    // used.
    if (db.tableExists(QStringLiteral("tblKivCards")))
        throw KivError(ErrorNumber::PermissionDenied,
                       QStringLiteral("The database %1 already holds a KivCards project; a new project never replaces"
                                      " one.")
                           .arg(db.displayName()),
                       QStringLiteral("KivCards"));
    fillNewProject(db, userId);
}

}  // namespace

void createProject(const QString &path, const QString &userId)
{
    if (ProjectLocation::isServerUri(path)) {
        createServerProject(path, userId);
        return;
    }
    // The check comes before anything is written, so an existing file is left untouched.
    if (QFile::exists(path))
        throw KivError(ErrorNumber::PermissionDenied,
                       QStringLiteral("The file %1 already exists; a new project never overwrites a file.").arg(path));
    createEmptyFile(path);
    try {
        ProjectDatabase db(path);
        fillNewProject(db, userId);
    } catch (...) {
        QFile::remove(path);
        throw;
    }
}

void createColoursDatabase(const QString &path)
{
    // Any earlier file is removed first, so createEmptyFile starts from a name that no file has.
    QFile::remove(path);
    createEmptyFile(path);
    ProjectDatabase db(path);
    // This database gets only the colours table, then its rows.
    db.exec(QStringLiteral("CREATE TABLE tblColours (ColNum INTEGER PRIMARY KEY, ColDesc TEXT)"));
    fillColours(db);
}

}  // namespace Schema
