#include "store/userview.h"

#include "common/kiverror.h"
#include "store/sqlvalue.h"
#include "store/programstate.h"
#include "store/projectdatabase.h"
#include "store/settingsstore.h"

#include <QSqlRecord>

namespace UserView {

namespace {

QString viewRowName(const QString &userId) { return ViewRowPrefix + userId; }

bool isKnownPeriod(const QString &period)
{
    return period == PeriodView::Week || period == PeriodView::Month || period == PeriodView::Quarter
        || period == PeriodView::Year;
}

}  // namespace

void restoreOptions(const SettingsStore &settings, ProgramState &state)
{
    state.showCount = settings.userSwitch(state.userId, QStringLiteral("showcount"));
    state.remindMe = settings.userSwitch(state.userId, QStringLiteral("reminder"));
    state.blockTime = settings.userSwitch(state.userId, QStringLiteral("block"));
    state.swapButtons = settings.userSwitch(state.userId, QStringLiteral("SwapButtons"));
}

ReloadRequest takeReloadRequest(SettingsStore &settings, const QString &userId)
{
    ReloadRequest request;
    if (settings.user(userId, QStringLiteral("Reload")) == QStringLiteral("True")) {
        request.active = true;
        request.panelCount = settings.user(userId, QStringLiteral("Panels_num")).toInt();
        request.slotCount = settings.user(userId, QStringLiteral("Slots_num")).toInt();
        settings.setUser(userId, QStringLiteral("Reload"), QString());
        settings.setUser(userId, QStringLiteral("Panels_num"), QStringLiteral("0"));
        settings.setUser(userId, QStringLiteral("Slots_num"), QStringLiteral("0"));
    }
    return request;
}

void restoreViewRow(ProjectDatabase &db, ProgramState &state)
{
    state.dateView = DateView::Equal;
    state.refreshInterval = DefaultRefreshInterval;
    const auto row = db.first(QStringLiteral("SELECT * FROM tblOrg WHERE System_name = ? COLLATE NOCASE ORDER BY Org_Id LIMIT 1"),
                              {viewRowName(state.userId)});
    if (row) {
        const QString dateView = SqlValue::text(row->value(QStringLiteral("Organisation")));
        state.dateView = dateView.isEmpty() ? DateView::Equal : dateView;
        state.periodView = SqlValue::text(row->value(QStringLiteral("Address1")));
        const QVariant interval = row->value(QStringLiteral("Time_banding_units"));
        if (!interval.isNull())
            state.refreshInterval = interval.toInt();
        state.ignorePanel1 = !SqlValue::text(row->value(QStringLiteral("Address2"))).isEmpty();
        state.deduceDate = !SqlValue::text(row->value(QStringLiteral("Address3"))).isEmpty();
        state.showQueueTime = SqlValue::flag(row->value(QStringLiteral("Time_banding")));
        state.useSmallFonts = SqlValue::flag(row->value(QStringLiteral("Warn_NoCards")));
    }
    if (!state.periodView.isEmpty() && !isKnownPeriod(state.periodView)) {
        state.periodView.clear();
        state.deduceDate = false;
    }
}

ViewPresentation presentation(const ProgramState &state)
{
    ViewPresentation view;
    const QString &period = state.periodView;
    if (period == PeriodView::Week) {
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
        if (!state.useDate) {
            view.operText = QStringLiteral("No Date Selection");
        } else {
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
            for (const auto &entry : dateViews) {
                if (entry.op == state.dateView) {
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
    const QVariant id = db.scalar(QStringLiteral("SELECT Org_Id FROM tblOrg WHERE System_name = ? COLLATE NOCASE ORDER BY Org_Id LIMIT 1"),
                                  {viewRowName(userId)});
    if (id.isValid())
        return id.toLongLong();
    QSqlQuery insert = db.exec(QStringLiteral("INSERT INTO tblOrg (System_name, Owner) VALUES (?, ?)"),
                               {viewRowName(userId), userId});
    return insert.lastInsertId().toLongLong();
}

void saveUserView(ProjectDatabase &db, const ProgramState &state)
{
    Transaction transaction(db);
    const qint64 id = ensureViewRow(db, state.userId);
    db.exec(QStringLiteral("UPDATE tblOrg SET System_name = ?, Owner = ?, Organisation = ?, Address1 = ?,"
                           " Address2 = ?, Address3 = ?, Time_banding = ?, Warn_NoCards = ? WHERE Org_Id = ?"),
            {viewRowName(state.userId), state.userId, state.dateView.isEmpty() ? DateView::Equal : state.dateView,
             SqlValue::textOrNull(state.periodView),
             SqlValue::textOrNull(state.ignorePanel1 ? QStringLiteral("labelsinone") : QString()),
             SqlValue::textOrNull(state.deduceDate ? QStringLiteral("deddate") : QString()),
             state.showQueueTime ? 1 : 0, state.useSmallFonts ? 1 : 0, id});
    transaction.commit();
}

}  // namespace UserView

namespace Mru {

namespace {
const QString Keys = QStringLiteral("ABCD");
}  // namespace

QList<MruEntry> loadMruMenu(const SettingsStore &settings)
{
    QList<MruEntry> entries;
    const QString maxText = settings.program(QStringLiteral("MaxMRU"));
    const QString list = settings.program(QStringLiteral("MRUList"));
    if (list.isEmpty())
        return entries;
    bool ok = false;
    int n = maxText.trimmed().toInt(&ok);
    if (!ok)
        throw KivError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch"), QStringLiteral("KivCards"));
    n = std::min<int>(n, int(list.size()));
    for (int i = 1; i <= n; ++i) {
        const QString path = settings.program(list.mid(i - 1, 1));
        if (!path.isEmpty())
            entries.append({i - 1, QStringLiteral("&%1 %2").arg(i).arg(path), path});
    }
    return entries;
}

void readInto(const SettingsStore &settings, ProgramState &state)
{
    state.mruFile1 = settings.program(QStringLiteral("A"));
    state.mruFile2 = settings.program(QStringLiteral("B"));
    state.mruFile3 = settings.program(QStringLiteral("C"));
    state.mruFile4 = settings.program(QStringLiteral("D"));
}

void pushProject(SettingsStore &settings, ProgramState &state, const QString &path)
{
    state.mruFile4 = state.mruFile3;
    state.mruFile3 = state.mruFile2;
    state.mruFile2 = state.mruFile1;
    state.mruFile1 = path;
    settings.setProgram(QStringLiteral("MaxMRU"), QStringLiteral("4"));
    settings.setProgram(QStringLiteral("MRUList"), Keys);
    settings.setProgram(QStringLiteral("A"), state.mruFile1);
    settings.setProgram(QStringLiteral("B"), state.mruFile2);
    settings.setProgram(QStringLiteral("C"), state.mruFile3);
    settings.setProgram(QStringLiteral("D"), state.mruFile4);
}

}  // namespace Mru
