#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QTime>
#include <QVariant>

class Dialogs;
class ProjectDatabase;
struct ProjectSettings;

struct PanelRecord {
    int panel = 0;
    QString displayName;  // empty when Null
    int slotsNumber = 0;

    bool operator==(const PanelRecord &) const = default;
};

struct FieldAlias {
    QString kivCardname;  // "lbl" + column
    QString displayName;  // empty when Null
    bool showme = false;
    bool combome = false;

    QString column() const { return kivCardname.mid(3); }

    bool operator==(const FieldAlias &) const = default;
};

// The project row of tblOrg (read as stored; empty text for Null), the panels
// and the 25 field aliases.
struct OrgSettings {
    QString systemName, owner, organisation;
    QString address1, address2, address3, address4, postCode, telno, faxno, emailAddress;
    QString cardColour, backColour, panelColour, panelLabelColour, slotColour, cardCompColour;  // decimal text
    QString cardDisp;
    bool timeBanding = false;
    QTime timeBandInterval, startTime, endTime;
    qint32 timeBandUnits = 0;
    bool useSticky = false;
    bool reload = false;
    int slotsNum = 0;
    int panelsNum = 0;
    bool allowRetro = false, warnNoCards = false, useDate = false, useCustomQry = false;
    QString customQry, userVerofQry;

    QList<PanelRecord> panels;   // ordered by Panel
    QList<FieldAlias> aliases;   // stored order

    bool operator==(const OrgSettings &) const = default;
};

// The values the settings dialog holds, by the index of the control that holds
// them (txtMain(501) is the system name, chkMain(201) time banding ...).
struct SettingsDialogValues {
    QMap<int, QString> txtMain;        // text of txtMain(i)
    QMap<int, quint32> txtMainColour;  // back colour of txtMain(i), 0x00BBGGRR
    QMap<int, bool> chkMain;           // chkMain(i) checked
    QMap<int, QString> cboMain;        // text of cboMain(i)
    QMap<int, QString> lblMain;        // caption of lblMain(i)
};

namespace OrgSettingsStore {

inline const QString DefaultEmail = QStringLiteral("planning@example.org");

// The project row: the lowest Org_Id, never a user's view row by accident.
inline const QString ProjectRowSql = QStringLiteral("SELECT * FROM tblOrg ORDER BY Org_Id LIMIT 1");

OrgSettings load(ProjectDatabase &db);

// Throws KivError (ColumnMissing) naming the first column of tblOrg, tblPanel
// or tblTCA that load() reads and the project lacks.
void requireColumns(ProjectDatabase &db);

// Puts the settings in force as the board load does (a colour left Null keeps
// the colour in force; without the project's own sort order the default
// one).
void applyInForce(const OrgSettings &settings, ProjectSettings &inForce);

// Loads and applies in one step. A Null in a column the board always reads
// fails with error 94.
OrgSettings loadInto(ProjectDatabase &db, ProjectSettings &inForce);

// Writes the system defaults into the project row (used by RestoreDefaults and
// by a new project).
void writeDefaultSettings(ProjectDatabase &db, const QString &userId);

// Eight panels "Panel 1".."Panel 8" of 30 slots.
constexpr int DefaultPanelCount = 8;
constexpr int DefaultSlots = 30;
void writeDefaultPanels(ProjectDatabase &db);

// Puts every setting back to its default: project row, aliases, eight panels of
// 30 slots. Says "System Defaults Restored". Returns false when the aliases are
// missing (after saying so). The caller reloads the board.
bool restoreDefaults(ProjectDatabase &db, const QString &userId, Dialogs &dialogs);

// Writes the settings dialog's values into the project row, tblTCA and
// tblPanel, in one transaction. Returns false, after saying why once the
// transaction is rolled back, when the aliases are missing or, given the
// settings as the dialog loaded them, when another user has saved different
// settings since (panel names aside, which the save does not write).
bool saveSettings(ProjectDatabase &db, const ProjectSettings &inForce, const SettingsDialogValues &values,
                  Dialogs &dialogs, const OrgSettings *loaded = nullptr);

// Whether two readings of the settings hold the same values for everything
// the settings dialog saves (panel names are not among them).
bool sameSavedSettings(OrgSettings a, OrgSettings b);

}  // namespace OrgSettingsStore

using OrgSettingsStore::writeDefaultSettings;
