/*
 * Carries a user's board view between the settings store, the user's row of tblOrg and the board
 * document, and keeps the File menu's list of recent projects. A view row is found by System_name,
 * the prefix followed by the login, compared without regard to case. restoreViewRow reads it into
 * the document, and saveUserView writes it back in one transaction, creating it through
 * ensureViewRow when it is missing. presentation turns the document's period and date view into
 * the captions and tool tips the window shows. The Mru functions keep four paths under the program
 * keys A to D, listed in order by MRUList and capped by MaxMRU.
 */
#include "store/userview.h"

#include "common/kiverror.h"
#include "store/sqlvalue.h"
#include "store/boarddocument.h"
#include "store/projectsession.h"
#include "store/projectdatabase.h"
#include "store/projectlocation.h"
#include "store/settingsstore.h"

#include <QSqlRecord>

namespace UserView {

namespace {

// The value every view-row query matches System_name against: the login "u1" gives "zzzzzzu1".
QString viewRowName(const QString &userId) { return ViewRowPrefix + userId; }

// Only these four period names count; restoreViewRow clears any other stored value.
bool isKnownPeriod(const QString &period)
{
    return period == PeriodView::Week || period == PeriodView::Month || period == PeriodView::Quarter
        || period == PeriodView::Year;
}

}  // namespace

void restoreOptions(const SettingsStore &settings, const QString &userId, BoardViewOptions &options)
{
    // These switches are read for this login from the settings store; the other view choices live
    // in tblOrg.
    options.showCount = settings.userSwitch(userId, QStringLiteral("showcount"));
    options.remindMe = settings.userSwitch(userId, QStringLiteral("reminder"));
    options.blockTime = settings.userSwitch(userId, QStringLiteral("block"));
    options.swapButtons = settings.userSwitch(userId, QStringLiteral("SwapButtons"));
}

ReloadRequest takeReloadRequest(SettingsStore &settings, const QString &userId)
{
    ReloadRequest request;
    // Only the exact text "True" turns the request on; any other text leaves it inactive, with
    // both counts at zero.
    if (settings.user(userId, QStringLiteral("Reload")) == QStringLiteral("True")) {
        request.active = true;
        request.panelCount = settings.user(userId, QStringLiteral("Panels_num")).toInt();
        request.slotCount = settings.user(userId, QStringLiteral("Slots_num")).toInt();
        // Cleared as soon as it is read, so the request applies to one load; the two counts are
        // reset to "0".
        settings.setUser(userId, QStringLiteral("Reload"), QString());
        settings.setUser(userId, QStringLiteral("Panels_num"), QStringLiteral("0"));
        settings.setUser(userId, QStringLiteral("Slots_num"), QStringLiteral("0"));
    }
    return request;
}

void restoreViewRow(ProjectDatabase &db, const QString &userId, BoardDocument &document)
{
    // Defaults that stand when the user has no view row; a row found below overrides them field by
    // field.
    document.setDateView(DateView::Equal);
    document.options.refreshInterval = DefaultRefreshInterval;
    // ORDER BY Org_Id LIMIT 1 takes the row with the lowest key when the case-insensitive match
    // finds more than one.
    const auto row = db.first(QStringLiteral("SELECT * FROM tblOrg WHERE %1 ORDER BY Org_Id LIMIT 1")
                                  .arg(db.dialect().equalsNoCase(QStringLiteral("System_name"), QStringLiteral("?"))),
                              {viewRowName(userId)});
    if (row) {
        const QString dateView = SqlValue::text(row->value(QStringLiteral("Organisation")));
        // An empty Organisation falls back to Equal, just as saveUserView stores Equal for an
        // empty date view.
        document.setDateView(dateView.isEmpty() ? DateView::Equal : dateView);
        document.setPeriodView(SqlValue::text(row->value(QStringLiteral("Address1"))));
        const QVariant interval = row->value(QStringLiteral("Time_banding_units"));
        // A null Time_banding_units keeps the default interval; any stored number, zero included,
        // replaces it.
        if (!interval.isNull())
            document.options.refreshInterval = interval.toInt();
        // Address2 and Address3 hold marker texts: any non-empty text turns the switch on,
        // whatever it says.
        document.options.ignorePanel1 = !SqlValue::text(row->value(QStringLiteral("Address2"))).isEmpty();
        document.options.deduceDate = !SqlValue::text(row->value(QStringLiteral("Address3"))).isEmpty();
        document.options.showQueueTime = SqlValue::flag(row->value(QStringLiteral("Time_banding")));
        document.options.useSmallFonts = SqlValue::flag(row->value(QStringLiteral("Warn_NoCards")));
    }
    // Runs whether or not a row was found. A period outside the four known ones, such as a stored
    // "Day", is dropped, and deduceDate is switched off along with it.
    if (!document.periodView().isEmpty() && !isKnownPeriod(document.periodView())) {
        document.setPeriodView(QString());
        document.options.deduceDate = false;
    }
}

// A period that is one of the four decides every caption. Otherwise the view steps by day, and the
// date view picks the checked item and the box text, unless the project does not use dates.
ViewPresentation presentation(const BoardDocument &document, const ProjectSettings &settings)
{
    ViewPresentation view;
    const QString &period = document.periodView();
    if (period == PeriodView::Week) {
        // The aggregate follows the field order of ViewPresentation: period item, no date item,
        // box text, back tip, forward tip.
        view = {QStringLiteral("View by Week"), {}, QStringLiteral("Week View"), QStringLiteral("Backwards One Week"),
                QStringLiteral("Forwards One Week")};
    } else if (period == PeriodView::Month) {
        view = {QStringLiteral("View by Month"), {}, QStringLiteral("Month View"),
                QStringLiteral("Backwards One Month"), QStringLiteral("Forwards One Month")};
    } else if (period == PeriodView::Quarter) {
        view = {QStringLiteral("View by Quarter"), {}, QStringLiteral("Quarter View"),
                QStringLiteral("Backwards One Quarter"), QStringLiteral("Forwards One Quarter")};
    } else if (period == PeriodView::Year) {
        view = {QStringLiteral("View by Year"), {}, QStringLiteral("Year View"), QStringLiteral("Backwards One Year"),
                QStringLiteral("Forwards One Year")};
    } else {
        view.backTip = QStringLiteral("Backwards One Day");
        view.forwardTip = QStringLiteral("Forwards One Day");
        if (!settings.useDate) {
            view.operText = QStringLiteral("No Date Selection");
        } else {
            // op binds to the DateView constants by reference, so each entry compares against the
            // constant itself; the table is built once, on first use.
            static const struct {
                const QString &op;
                const char *item;
                const char *oper;
            } dateViews[] = {
                {DateView::Equal, "Date Only", "Selected Date Only"},
                {DateView::AndPrior, "Date and Prior", "Selected Date and Prior"},
                {DateView::AndFuture, "Date and Future", "Selected Date and Future"},
                {DateView::PriorOnly, "Prior Only", "Prior Only"},
                {DateView::FutureOnly, "Future Only", "Future Only"},
            };
            // A date view that matches no entry leaves checkedDateItem and operText empty.
            for (const auto &entry : dateViews) {
                if (entry.op == document.dateView()) {
                    view.checkedDateItem = QString::fromLatin1(entry.item);
                    view.operText = QString::fromLatin1(entry.oper);
                }
            }
        }
    }
    return view;
}

qint64 ensureViewRow(ProjectDatabase &db, const QString &userId)
{
    const QVariant id = db.scalar(QStringLiteral("SELECT Org_Id FROM tblOrg WHERE %1 ORDER BY Org_Id LIMIT 1")
                                      .arg(db.dialect().equalsNoCase(QStringLiteral("System_name"), QStringLiteral("?"))),
                                  {viewRowName(userId)});
    // A valid value means a row matched, so its key is returned without writing anything.
    if (id.isValid())
        return id.toLongLong();
    // The new row holds only its name and owner; its view columns stay null until saveUserView
    // fills them.
    QSqlQuery insert = db.exec(QStringLiteral("INSERT INTO tblOrg (System_name, Owner) VALUES (?, ?)")
                                   + db.dialect().returningKey(QStringLiteral("Org_Id")),
                               {viewRowName(userId), userId});
    return db.insertedKey(insert);
}

void saveUserView(ProjectDatabase &db, const QString &userId, const BoardDocument &document)
{
    // Finding or creating the row and filling it share one transaction, so a committed row is
    // created and filled together.
    Transaction transaction(db);
    const qint64 id = ensureViewRow(db, userId);
    // System_name and Owner are rewritten too, which gives the row the current login's exact case.
    // The switches are stored as marker texts (labelsinone, deddate) or null, and as 1 or 0.
    // restoreViewRow reads any non-empty text or nonzero number back as on.
    db.exec(QStringLiteral("UPDATE tblOrg SET System_name = ?, Owner = ?, Organisation = ?, Address1 = ?,"
                           " Address2 = ?, Address3 = ?, Time_banding = ?, Warn_NoCards = ? WHERE Org_Id = ?"),
            {viewRowName(userId), userId, document.dateView().isEmpty() ? DateView::Equal : document.dateView(),
             SqlValue::textOrNull(document.periodView()),
             SqlValue::textOrNull(document.options.ignorePanel1 ? QStringLiteral("labelsinone") : QString()),
             SqlValue::textOrNull(document.options.deduceDate ? QStringLiteral("deddate") : QString()),
             document.options.showQueueTime ? 1 : 0, document.options.useSmallFonts ? 1 : 0, id});
    transaction.commit();
}

}  // namespace UserView

namespace Mru {

namespace {
// One key letter per recent project, in menu order; pushProject writes exactly these four.
const QString Keys = QStringLiteral("ABCD");
}  // namespace

QList<MruEntry> loadMruMenu(const SettingsStore &settings)
{
    QList<MruEntry> entries;
    // MaxMRU is read before the empty-list check but parsed after it, so a broken MaxMRU with an
    // empty MRUList raises no error.
    const QString maxText = settings.program(QStringLiteral("MaxMRU"));
    const QString list = settings.program(QStringLiteral("MRUList"));
    if (list.isEmpty())
        return entries;
    bool ok = false;
    // Surrounding whitespace is allowed; any other text that is not a number throws TypeMismatch.
    int n = maxText.trimmed().toInt(&ok);
    if (!ok)
        throw KivError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch"), QStringLiteral("KivCards"));
    // The count never exceeds the number of letters listed: MaxMRU "9" with MRUList "ABCD" gives n
    // = 4. A zero or negative count yields no entries.
    n = std::min<int>(n, int(list.size()));
    for (int i = 1; i <= n; ++i) {
        // Letter i-1 of MRUList names the key that holds the path. An empty slot is skipped but
        // keeps its number, so with B empty the menu shows &1, &3 and &4.
        const QString path = settings.program(list.mid(i - 1, 1));
        if (!path.isEmpty())
            entries.append({i - 1, QStringLiteral("&%1 %2").arg(i).arg(path), path});
    }
    return entries;
}

void readInto(const SettingsStore &settings, ProjectSession &session)
{
    session.mruFile1 = settings.program(QStringLiteral("A"));
    session.mruFile2 = settings.program(QStringLiteral("B"));
    session.mruFile3 = settings.program(QStringLiteral("C"));
    session.mruFile4 = settings.program(QStringLiteral("D"));
}

void pushProject(SettingsStore &settings, ProjectSession &session, const QString &path)
{
    // Each path moves down one slot, and the one in the fourth slot is dropped.
    session.mruFile4 = session.mruFile3;
    session.mruFile3 = session.mruFile2;
    session.mruFile2 = session.mruFile1;
    // A server address is remembered without any password it held.
    session.mruFile1 = ProjectLocation::display(path);
    // MaxMRU and MRUList are written on every push, so later reads find four slots keyed A to D,
    // whatever the settings held before.
    settings.setProgram(QStringLiteral("MaxMRU"), QStringLiteral("4"));
    settings.setProgram(QStringLiteral("MRUList"), Keys);
    settings.setProgram(QStringLiteral("A"), session.mruFile1);
    settings.setProgram(QStringLiteral("B"), session.mruFile2);
    settings.setProgram(QStringLiteral("C"), session.mruFile3);
    settings.setProgram(QStringLiteral("D"), session.mruFile4);
}

}  // namespace Mru
