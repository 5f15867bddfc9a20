#pragma once

#include <QList>
#include <QString>

class ProjectDatabase;
class SettingsStore;
class BoardDocument;
struct BoardViewOptions;
struct ProjectSession;
struct ProjectSettings;

// What the main window shows for the view in force: the menu entries to
// check, the view box text and the tool tips of "-" and "+".
struct ViewPresentation {
    QString checkedPeriodItem;  // "View by Week" ... or empty
    QString checkedDateItem;    // "Date Only" ... or empty
    QString operText;           // text of txtOper
    QString backTip, forwardTip;
};

// A one-off board size asked for by the slot calculation ("Reload").
struct ReloadRequest {
    bool active = false;
    int panelCount = 0;
    int slotCount = 0;
};

namespace UserView {

inline const QString ViewRowPrefix = QStringLiteral("zzzzzz");

// The user's options from the settings store: showcount, reminder, block,
// SwapButtons.
void restoreOptions(const SettingsStore &settings, const QString &userId, BoardViewOptions &options);

// Reads and clears the reload request, so that it lasts one load.
ReloadRequest takeReloadRequest(SettingsStore &settings, const QString &userId);

// The user's view row of tblOrg ("zzzzzz" and the login, matched without
// regard to case, as the login's settings are): date view, period, refresh
// interval and the four switches. Without a row the board keeps its values
// (date view " = "); a user who never chose a refresh interval gets
// DefaultRefreshInterval, so colleagues' changes reach a new user's board.
inline constexpr qint32 DefaultRefreshInterval = 30000;
void restoreViewRow(ProjectDatabase &db, const QString &userId, BoardDocument &document);

ViewPresentation presentation(const BoardDocument &document, const ProjectSettings &settings);

// Writes the user's view row, creating it on first use.
void saveUserView(ProjectDatabase &db, const QString &userId, const BoardDocument &document);

// The Org_Id of the user's view row, created empty when missing.
qint64 ensureViewRow(ProjectDatabase &db, const QString &userId);

}  // namespace UserView

struct MruEntry {
    int index = 0;     // mnuFileMRU(index)
    QString caption;   // "&1 path"
    QString path;
};

namespace Mru {

// The File menu's recently-used entries from "MaxMRU", "MRUList" and "A".."D".
// A "MaxMRU" that is not a number fails with error 13.
QList<MruEntry> loadMruMenu(const SettingsStore &settings);

// Puts path first in the list (older entries shift down; the same path may
// stand twice) and writes the list back.
void pushProject(SettingsStore &settings, ProjectSession &session, const QString &path);

// Reads "A".."D" into the session's four paths.
void readInto(const SettingsStore &settings, ProjectSession &session);

}  // namespace Mru
