/*
 * Reads, checks, applies and writes a project's settings: the one project row of tblOrg, the
 * panels in tblPanel and the field aliases in tblTCA. load() turns the row into OrgSettings with
 * Nulls as empty text, and applyInForce() merges that into the ProjectSettings the board uses. The
 * writers, restoreDefaults and saveSettings, check the aliases inside a Transaction and show their
 * messages only after its scope has closed. saveSettings can compare a fresh load() with the
 * settings the dialog started from and refuse when another user has saved since.
 */
#include "store/orgsettings.h"

#include "common/dialogs.h"
#include "common/kiverror.h"
#include "store/projectsession.h"
#include "store/projectdatabase.h"
#include "store/schema.h"
#include "store/sqlvalue.h"

#include <QDateTime>
#include <QSqlRecord>

namespace OrgSettingsStore {

namespace {


// Null gives empty text, otherwise the stored integer in decimal: a stored 255 gives "255".
// applyInForce reads the empty text as "keep the colour in force".
QString colourText(const QVariant &value) { return value.isNull() ? QString() : QString::number(value.toLongLong()); }

void requireValue(const QSqlRecord &row, const char *column)
{
    // Throws InvalidUseOfNull naming the column, so the user learns which setting is empty.
    if (row.value(QString::fromLatin1(column)).isNull())
        throw KivError(ErrorNumber::InvalidUseOfNull,
                       QStringLiteral("Invalid use of Null: the project setting %1 is empty.")
                           .arg(QString::fromLatin1(column)),
                       QStringLiteral("KivCards"));
}

QSqlRecord projectRow(ProjectDatabase &db)
{
    // An empty tblOrg throws here, so every caller of projectRow gets a row.
    auto row = db.first(ProjectRowSql);
    if (!row)
        throw KivError(ErrorNumber::Unspecified,
                       QStringLiteral("The project has no settings row in tblOrg."), QStringLiteral("KivCards"));
    return *row;
}

// The key of every UPDATE of tblOrg, so writes touch only the row that load() reads.
qint64 projectRowId(ProjectDatabase &db) { return projectRow(db).value(QStringLiteral("Org_Id")).toLongLong(); }

QList<PanelRecord> loadPanels(ProjectDatabase &db)
{
    QList<PanelRecord> panels;
    QSqlQuery query = db.exec(QStringLiteral("SELECT Panel, Display_name, Slots_Number FROM tblPanel ORDER BY Panel"));
    // Null names become empty text through SqlValue::text.
    while (query.next())
        panels.append({query.value(0).toInt(), SqlValue::text(query.value(1)), query.value(2).toInt()});
    return panels;
}

QList<FieldAlias> loadAliases(ProjectDatabase &db)
{
    QList<FieldAlias> aliases;
    QSqlQuery query = db.exec(
        QStringLiteral("SELECT Kiv_Cardname, Display_name, Showme, Combome FROM tblTCA ORDER BY TCA_Order"));
    while (query.next())
        aliases.append({SqlValue::text(query.value(0)), SqlValue::text(query.value(1)),
                        SqlValue::flag(query.value(2)), SqlValue::flag(query.value(3))});
    return aliases;
}

const QString MajorError = QStringLiteral("Major Error");

bool aliasesPresent(ProjectDatabase &db)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM tblTCA")).toInt() > 0;
}

QList<qint64> aliasRowIds(ProjectDatabase &db)
{
    QList<qint64> ids;
    // TCA_Order values in display order: the keys writeDialogValues uses to pair the dialog's
    // alias rows 1..25 with tblTCA rows.
    QSqlQuery query = db.exec(QStringLiteral("SELECT TCA_Order FROM tblTCA ORDER BY TCA_Order"));
    while (query.next())
        ids << query.value(0).toLongLong();
    return ids;
}

int lastPanel(ProjectDatabase &db)
{
    // coalesce gives 0 on an empty table, so resizePanels starts numbering at 1.
    return db.scalar(QStringLiteral("SELECT coalesce(max(Panel), 0) FROM tblPanel")).toInt();
}

// Adds or deletes rows at the end of tblPanel until the last one is numbered
// count, so the panels stay numbered 1..count.
void resizePanels(ProjectDatabase &db, int count)
{
    // Deletes first, then adds above the highest number left: with panels 1..5, count 8 inserts 6,
    // 7 and 8, and count 3 deletes 4 and 5. A count of 0 or less removes every numbered panel and
    // adds none. New rows get only their number; the callers set slots and names.
    db.exec(QStringLiteral("DELETE FROM tblPanel WHERE Panel > ?"), {count});
    for (int panel = lastPanel(db) + 1; panel <= count; ++panel)
        db.exec(QStringLiteral("INSERT INTO tblPanel (Panel) VALUES (?)"), {panel});
}

}  // namespace

OrgSettings load(ProjectDatabase &db)
{
    const QSqlRecord row = projectRow(db);
    // Columns are read by name, so a column the project lacks reads as an invalid QVariant instead
    // of failing; requireColumns is the check for that.
    auto v = [&](const char *column) { return row.value(QString::fromLatin1(column)); };
    OrgSettings s;
    s.systemName = SqlValue::text(v("System_name"));
    s.owner = SqlValue::text(v("Owner"));
    s.organisation = SqlValue::text(v("Organisation"));
    s.address1 = SqlValue::text(v("Address1"));
    s.address2 = SqlValue::text(v("Address2"));
    s.address3 = SqlValue::text(v("Address3"));
    s.address4 = SqlValue::text(v("Address4"));
    s.postCode = SqlValue::text(v("PostCode"));
    s.telno = SqlValue::text(v("Telno"));
    s.faxno = SqlValue::text(v("Faxno"));
    s.emailAddress = SqlValue::text(v("email_address"));
    s.cardColour = colourText(v("Card_Colour"));
    s.backColour = colourText(v("BackColour"));
    s.panelColour = colourText(v("PanelColour"));
    s.panelLabelColour = colourText(v("PanellblColour"));
    s.slotColour = colourText(v("SlotColour"));
    s.cardCompColour = colourText(v("CardCompColour"));
    s.cardDisp = SqlValue::text(v("Card_Disp"));
    s.timeBanding = SqlValue::flag(v("Time_banding"));
    s.timeBandInterval = SqlValue::toTime(v("Time_banding_int"));
    s.timeBandUnits = v("Time_banding_units").toInt();
    s.startTime = SqlValue::toTime(v("Start_Time"));
    s.endTime = SqlValue::toTime(v("End_Time"));
    s.useSticky = SqlValue::flag(v("UseSticky"));
    s.reload = SqlValue::flag(v("Reload"));
    s.slotsNum = v("Slots_Num").toInt();
    s.panelsNum = v("Panels_Num").toInt();
    s.allowRetro = SqlValue::flag(v("Allow_Retro"));
    s.warnNoCards = SqlValue::flag(v("Warn_NoCards"));
    s.useDate = SqlValue::flag(v("Use_Date"));
    s.useCustomQry = SqlValue::flag(v("Use_CustomQry"));
    s.customQry = SqlValue::text(v("CustomQry"));
    s.userVerofQry = SqlValue::text(v("UserVerofQry"));

    // Columns the board always reads must hold a value.
    for (const char *column : {"System_name", "Organisation", "Panels_Num", "Warn_NoCards", "Allow_Retro", "Use_Date",
                               "Use_CustomQry", "BackColour", "Card_Disp", "Time_banding", "Time_banding_int",
                               "Time_banding_units", "Start_Time", "End_Time"})
        requireValue(row, column);

    // Reached only once every column in the list above holds a value (the check throws on the
    // first empty one, in list order); panels and aliases are read after it.
    s.panels = loadPanels(db);
    s.aliases = loadAliases(db);
    return s;
}

void requireColumns(ProjectDatabase &db)
{
    // Table names stay Latin-1 C strings and become QString only for the query and the message.
    const struct {
        const char *table;
        QStringList columns;
    } needed[] = {
        {"tblOrg",
         {"System_name", "Owner", "Organisation", "Address1", "Address2", "Address3", "Address4", "PostCode",
          "Telno", "Faxno", "email_address", "Card_Colour", "BackColour", "PanelColour", "PanellblColour",
          "SlotColour", "CardCompColour", "Card_Disp", "Time_banding", "Time_banding_int", "Time_banding_units",
          "Start_Time", "End_Time", "UseSticky", "Reload", "Slots_Num", "Panels_Num", "Allow_Retro", "Warn_NoCards",
          "Use_Date", "Use_CustomQry", "CustomQry", "UserVerofQry"}},
        {"tblPanel", {"Panel", "Display_name", "Slots_Number"}},
        {"tblTCA", {"Kiv_Cardname", "Display_name", "Showme", "Combome"}},
    };
    for (const auto &[table, columns] : needed) {
        // Tables are checked in the order listed, and only the first missing column of the first
        // table lacking any is reported.
        const QStringList missing = db.missingColumns(QString::fromLatin1(table), columns);
        if (!missing.isEmpty())
            throw KivError(ErrorNumber::ColumnMissing,
                           QStringLiteral("The column %1 of %2 can not be found").arg(missing.first(), QLatin1String(table)),
                           QStringLiteral("KivCards"));
    }
}

void applyInForce(const OrgSettings &s, ProjectSettings &settings)
{
    settings.systemName = s.systemName;
    settings.organisation = s.organisation;
    settings.warnNoCards = s.warnNoCards;
    settings.allowRetro = s.allowRetro;
    settings.useDate = s.useDate;
    settings.useCustomQry = s.useCustomQry;
    // A CustomQry or UserVerofQry stored as Null reads as empty and leaves the value in force
    // untouched.
    if (!s.customQry.isEmpty())
        settings.customQry = s.customQry;
    if (!s.userVerofQry.isEmpty())
        settings.userVerofQry = s.userVerofQry;
    // With the custom query off, the in-force one returns to DefaultCustomQry, whatever was stored
    // or in force before.
    if (!settings.useCustomQry)
        settings.customQry = DefaultCustomQry;
    // A colour left Null keeps the colour in force.
    auto keep = [](QString &target, const QString &value) {
        if (!value.isEmpty())
            target = value;
    };
    keep(settings.cardColour, s.cardColour);
    keep(settings.backColour, s.backColour);
    keep(settings.panelColour, s.panelColour);
    keep(settings.panelLabelColour, s.panelLabelColour);
    keep(settings.slotColour, s.slotColour);
    keep(settings.cardCompColour, s.cardCompColour);
    // The heading and time-banding values are copied as read, Null included, unlike the colours
    // above.
    settings.cardDispHeading = s.cardDisp;
    settings.timeBanding = s.timeBanding;
    settings.timeBandInterval = s.timeBandInterval;
    // Narrowed to qint16, the type ProjectSettings holds.
    settings.timeBandUnits = qint16(s.timeBandUnits);
    settings.timeBandStart = s.startTime;
    settings.timeBandEnd = s.endTime;
    settings.useSticky = s.useSticky;
}

OrgSettings loadInto(ProjectDatabase &db, ProjectSettings &inForce)
{
    // Loads first, so a missing row or an empty required column throws before anything in inForce
    // changes.
    OrgSettings settings = load(db);
    applyInForce(settings, inForce);
    return settings;
}

void writeDefaultSettings(ProjectDatabase &db, const QString &userId)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Cut to Schema::OwnerMaxLength, so a long user id cannot make the text longer than that.
    const QString owner = (QStringLiteral("Default board by ") + userId + QStringLiteral(" on ")
                           + now.date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" at ")
                           + now.time().toString(QStringLiteral("HH:mm:ss")))
                              .left(Schema::OwnerMaxLength);
    // Some defaults are fixed in the SQL text and the rest bound; the bound list must keep the
    // order of the ? placeholders, with the project row's id last.
    const qint64 id = projectRowId(db);
    db.exec(QStringLiteral(
                "UPDATE tblOrg SET System_name = ?, Owner = ?, Organisation = ?,"
                " Address1 = ?, Address2 = ?, Address3 = ?, Address4 = ?, PostCode = ?, Telno = ?, Faxno = ?,"
                " email_address = ?, Card_Colour = ?, Card_Disp = ?, Time_banding = 0, Time_banding_int = ?,"
                " Time_banding_units = 1, Start_Time = ?, End_Time = ?, UseSticky = 0, BackColour = ?,"
                " PanelColour = ?, PanellblColour = ?, SlotColour = ?, CardCompColour = ?, Reload = 0,"
                " Slots_Num = 0, Panels_Num = 20, Allow_Retro = 1, Warn_NoCards = 0, Use_Date = 0,"
                " Use_CustomQry = 0, CustomQry = NULL, UserVerofQry = NULL WHERE Org_Id = ?"),
            {QStringLiteral("KivCard System"), owner, QStringLiteral("Widgets R Us"), QStringLiteral("Line Address 1"),
             QStringLiteral("Line Address 2"), QStringLiteral("Line Address 3"), QStringLiteral("Line Address 4"),
             QStringLiteral("Post or Zip Code"), QStringLiteral("Telephone Number"), QStringLiteral("Fax Number"),
             DefaultEmail, 0xFF80FF, QStringLiteral("Kiv3"), QStringLiteral("00:30:00"), QStringLiteral("09:00:00"),
             QStringLiteral("17:00:00"), 0xFFFFFF, 0xEFEFEF, 0xFFFFFF, 0x404040, 0xDFDFDF, id});
}

void writeDefaultPanels(ProjectDatabase &db)
{
    // Resizes first so that panels 1..8 exist; the loop then gives each DefaultSlots slots and the
    // name "Panel n".
    resizePanels(db, DefaultPanelCount);
    for (int panel = 1; panel <= DefaultPanelCount; ++panel)
        db.exec(QStringLiteral("UPDATE tblPanel SET Slots_Number = ?, Display_name = ? WHERE Panel = ?"),
                {DefaultSlots, QStringLiteral("Panel %1").arg(panel), panel});
}

bool restoreDefaults(ProjectDatabase &db, const QString &userId, Dialogs &dialogs)
{
    // Found out before anything is written (and again under the write lock):
    // a project without aliases is left as it is, and the message waits until
    // no transaction is open.
    bool haveAliases = aliasesPresent(db);
    if (haveAliases) {
        Transaction transaction(db);
        haveAliases = aliasesPresent(db);
        // When this second check fails, the Transaction leaves scope uncommitted and the
        // missing-alias message follows.
        if (haveAliases) {
            writeDefaultSettings(db, userId);
            // Each alias loses its display name and both flags; the rows and their Kiv_Cardname
            // stay.
            db.exec(QStringLiteral("UPDATE tblTCA SET Display_name = NULL, Showme = 0, Combome = 0"));
            writeDefaultPanels(db);
            transaction.commit();
        }
    }
    if (!haveAliases) {
        dialogs.message(MajorError, QStringLiteral("There is no alias file, consult the Administrator"));
        return false;
    }
    dialogs.message(QStringLiteral("Restore System Defaults"), QStringLiteral("System Defaults Restored"));
    return true;
}

bool sameSavedSettings(OrgSettings a, OrgSettings b)
{
    // The settings are taken by value, so clearing the names leaves the callers' copies untouched.
    for (QList<PanelRecord> *panels : {&a.panels, &b.panels})
        for (PanelRecord &panel : *panels)
            panel.displayName.clear();
    // The defaulted operator== compares every field, the aliases and the panel lists, order and
    // length included.
    return a == b;
}

namespace {

// The dialog's values into the project row, tblTCA and tblPanel.
void writeDialogValues(ProjectDatabase &db, const ProjectSettings &inForce, const SettingsDialogValues &values)
{
    // An empty box is stored as Null through textOrNull; a check box as 1 or 0, and as 0 when the
    // dialog has no entry for it.
    auto txt = [&](int index) { return SqlValue::textOrNull(values.txtMain.value(index)); };
    auto chk = [&](int index) { return values.chkMain.value(index) ? 1 : 0; };
    auto colour = [&](int index) -> QVariant {
        // A control with no colour binds a Null typed as a 64-bit integer, not 0.
        if (!values.txtMainColour.contains(index))
            return QVariant(QMetaType(QMetaType::LongLong));
        return qint64(values.txtMainColour.value(index));
    };
    // The board cannot load a project whose organisation is Null; an empty
    // box stores an empty name.
    QString organisation = values.txtMain.value(503);
    // QStringLiteral("") is empty but not null, so it binds as empty text, where a QString() from
    // an absent entry would bind as Null.
    if (organisation.isEmpty())
        organisation = QStringLiteral("");

    // Both start as Null text and stay Null with the custom query off; with it on, CustomQry takes
    // lblMain(303)'s caption only while a custom query is in force, and UserVerofQry takes the
    // in-force one.
    QVariant customQry(QMetaType(QMetaType::QString));
    QVariant userVerofQry(QMetaType(QMetaType::QString));
    const bool useCustom = values.chkMain.value(302);
    if (useCustom) {
        if (!inForce.customQry.isEmpty())
            customQry = SqlValue::textOrNull(values.lblMain.value(303));
        userVerofQry = SqlValue::textOrNull(inForce.userVerofQry);
    }

    // Panels_Num is bound to inForce.panelsMax, not to a dialog value; the bound list must keep
    // the order of the ? placeholders, with the project row's id last.
    db.exec(QStringLiteral(
                "UPDATE tblOrg SET System_name = ?, Owner = ?, Organisation = ?, Address1 = ?, Address2 = ?,"
                " Address3 = ?, Address4 = ?, PostCode = ?, Telno = ?, Faxno = ?, email_address = ?,"
                " Card_Colour = ?, Card_Disp = ?, Time_banding = ?, Time_banding_int = ?, Time_banding_units = ?,"
                " Start_Time = ?, End_Time = ?, UseSticky = ?, BackColour = ?, PanelColour = ?,"
                " PanellblColour = ?, SlotColour = ?, CardCompColour = ?, Panels_Num = ?, Allow_Retro = ?,"
                " Warn_NoCards = ?, Use_Date = ?, Use_CustomQry = ?, CustomQry = ?, UserVerofQry = ?"
                " WHERE Org_Id = ?"),
            {txt(501), txt(502), organisation, txt(504), txt(505), txt(506), txt(507), txt(508), txt(509), txt(510),
             txt(511), colour(102), SqlValue::textOrNull(values.cboMain.value(1)), chk(201), txt(204), txt(205),
             txt(202), txt(203), chk(202), colour(101), colour(103), colour(104), colour(105), colour(106),
             inForce.panelsMax, chk(3), chk(4), chk(301), useCustom ? 1 : 0, customQry, userVerofQry,
             projectRowId(db)});

    const QList<qint64> rows = aliasRowIds(db);
    // Row n in TCA_Order pairs with controls 400+n, at most 25 rows; when the table has fewer
    // rows, the controls past them are ignored.
    for (int row = 1; row <= rows.size() && row <= 25; ++row) {
        const qint64 rowId = rows.at(row - 1);
        db.exec(QStringLiteral("UPDATE tblTCA SET Display_name = ?, Showme = ? WHERE TCA_Order = ?"),
                {txt(400 + row), chk(400 + row), rowId});
        // Combome is written only from the eighth row on, from chkMain(450+n): row 8 reads
        // chkMain(458), and rows 1..7 keep their stored Combome.
        if (row >= 8)
            db.exec(QStringLiteral("UPDATE tblTCA SET Combome = ? WHERE TCA_Order = ?"), {chk(450 + row), rowId});
    }

    // txtMain(0) holds the panel count; text that is not a number reads as 0, which leaves no
    // panels.
    const int panelCount = values.txtMain.value(0).toInt();
    resizePanels(db, panelCount);
    // One slot count from txtMain(2) goes to every panel up to the count; panel names are not
    // written here.
    db.exec(QStringLiteral("UPDATE tblPanel SET Slots_Number = ? WHERE Panel <= ?"),
            {values.txtMain.value(2).toInt(), panelCount});
}

}  // namespace

bool saveSettings(ProjectDatabase &db, const ProjectSettings &inForce, const SettingsDialogValues &values,
                  Dialogs &dialogs, const OrgSettings *loaded)
{
    enum class Refusal { None, NoAliases, ChangedMeanwhile } refusal = Refusal::None;
    {
        Transaction transaction(db);
        // The settings are read again inside the transaction, so the comparison and the write see
        // the same state; a null loaded skips the comparison.
        if (loaded && !sameSavedSettings(*loaded, load(db)))
            refusal = Refusal::ChangedMeanwhile;
        else if (!aliasesPresent(db))
            refusal = Refusal::NoAliases;
        else {
            writeDialogValues(db, inForce, values);
            // Without this commit the Transaction leaves scope uncommitted, so a refusal writes
            // nothing.
            transaction.commit();
        }
    }
    // Said once the transaction is rolled back: nothing was written.
    switch (refusal) {
    case Refusal::None: return true;
    case Refusal::NoAliases:
        dialogs.message(MajorError, QStringLiteral("There is no alias file, consult the administrator"));
        return false;
    case Refusal::ChangedMeanwhile:
        dialogs.message(QStringLiteral("Save Settings"),
                        joinLines({QStringLiteral("Another user has saved the Project Settings since you opened them."),
                                   QStringLiteral("Nothing has been saved: Cancel, then open Project Settings again "
                                                  "to see their changes.")}),
                        MessageIcon::Warning);
        return false;
    }
    // Reached only for a value outside the enum; the switch returns for each listed refusal.
    return false;
}

}  // namespace OrgSettingsStore
