// The project settings on the large project: the dialog's load beside the
// bare reads of the three settings tables, and the save (one transaction,
// the unchanged values written back, with the check for another user's save)
// beside the bare writes it makes.
#include "support/benchproject.h"

#include "board/boardcommands.h"
#include "board/boardgeometry.h"
#include "common/collectingdialogs.h"
#include "settings/settingsdialog.h"
#include "store/appcontext.h"
#include "store/orgsettings.h"
#include "store/scratchsettings.h"
#include "store/sqlvalue.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <benchmark/benchmark.h>

namespace {

// No board is drawn here: the dialog only loads and its values are saved.
class NoBoard : public BoardCommands {
public:
    // Reports success without drawing anything, so any caller that checks the result treats the
    // board as refreshed.
    bool refreshBoard() override { return true; }
    void reloadBoard() override {}
    QDate displayedDate() const override { return {}; }
    RefreshPause pauseRefresh() override { return {}; }
    void pauseUntilBack() override {}
    void backAtBoard() override {}
    void openProject() override {}
    void openProjectAt(const QString &) override {}
    int highestPanel() const override { return 0; }
    void focusBoard() override {}
    void setHiddenCard(int) override {}
    void setPanelHeading(int, const QString &) override {}
    void dragButtonsChanged() override {}
    // With no parent widget, anything built from this board's dialogParent() is a top-level
    // window.
    QWidget *dialogParent() const override { return nullptr; }
    QString programFolder() const override { return {}; }
};

// A signed-on full user with the bench project's settings in force.
struct SettingsBench {
    ScratchSettings settings;
    CollectingDialogs dialogs;
    // Members initialise in declaration order, so settings and dialogs must stay declared above
    // context, which is built from them.
    AppContext context{settings.store(), dialogs};
    NoBoard board;

    // Opens the bench project, fills in the session's user, then loads the organisation settings
    // into the session, in that order.
    SettingsBench()
    {
        context.useProject(BenchProject::get().path);
        context.session.userId = QStringLiteral("bench");
        context.session.userStrength = QStringLiteral("3");
        const OrgSettings loaded = OrgSettingsStore::loadInto(context.db, context.session.settings);
        // The panel limit is derived from the loaded panel count through PanelSizing, then
        // narrowed to qint16 for the session settings.
        context.session.settings.panelsMax = qint16(PanelSizing::forPanelsNum(loaded.panelsNum).panelsMax);
    }
};

// Counts values, not rows: 3 rows of 4 columns return 12. The query is taken by value and is read
// to its end.
int readAll(QSqlQuery query)
{
    int values = 0;
    const int columns = query.record().count();
    while (query.next())
        for (int column = 0; column < columns; ++column, ++values)
            benchmark::DoNotOptimize(query.value(column));
    return values;
}

// The dialog's three reads (project row, panels, aliases) with no dialog in between; the sum only
// keeps the reads from being optimised away.
void BM_BareSettingsRead(benchmark::State &state)
{
    ProjectDatabase db(BenchProject::get().path);
    for (auto _ : state) {
        int values = readAll(db.exec(OrgSettingsStore::ProjectRowSql));
        values += readAll(db.exec(QStringLiteral("SELECT Panel, Display_name, Slots_Number FROM tblPanel ORDER BY Panel")));
        values += readAll(db.exec(QStringLiteral(
            "SELECT Kiv_Cardname, Display_name, Showme, Combome FROM tblTCA ORDER BY TCA_Order")));
        benchmark::DoNotOptimize(values);
    }
}
BENCHMARK(BM_BareSettingsRead)->Unit(benchmark::kMillisecond);

void BM_SettingsDialogLoad(benchmark::State &state)
{
    SettingsBench bench;
    for (auto _ : state) {
        // A new dialog each iteration, so its construction is timed along with load().
        SettingsDialog dialog(bench.context, bench.board, QStringLiteral("KivCards"));
        benchmark::DoNotOptimize(dialog.load());
    }
}
BENCHMARK(BM_SettingsDialogLoad)->Unit(benchmark::kMillisecond);

void BM_BareSettingsWrite(benchmark::State &state)
{
    SettingsBench bench;
    ProjectDatabase &db = bench.context.db;
    // Loaded once, outside the timed loop, so every iteration writes the same unchanged values
    // back.
    const OrgSettings s = OrgSettingsStore::load(db);
    for (auto _ : state) {
        Transaction transaction(db);
        db.exec(QStringLiteral("UPDATE tblOrg SET System_name = ?, Organisation = ?, Panels_Num = ?, Card_Disp = ?,"
                               " Time_banding = ?, Start_Time = ?, End_Time = ?, Time_banding_int = ?,"
                               " Time_banding_units = ?, BackColour = ?, Allow_Retro = ? WHERE Org_Id = ?"),
                {s.systemName, s.organisation, s.panelsNum, s.cardDisp, s.timeBanding ? 1 : 0,
                 SqlValue::time(s.startTime), SqlValue::time(s.endTime), SqlValue::time(s.timeBandInterval),
                 s.timeBandUnits, s.backColour.toLongLong(), s.allowRetro ? 1 : 0, 1});
        // Alias rows are matched by position: the alias at index 0 updates TCA_Order 1, index 1
        // updates 2, and so on.
        for (int row = 0; row < s.aliases.size(); ++row)
            db.exec(QStringLiteral("UPDATE tblTCA SET Display_name = ?, Showme = ?, Combome = ? WHERE TCA_Order = ?"),
                    {SqlValue::textOrNull(s.aliases.at(row).displayName), s.aliases.at(row).showme ? 1 : 0,
                     s.aliases.at(row).combome ? 1 : 0, row + 1});
        // Every panel row gets the last panel's slot count, so s.panels must hold at least one
        // panel.
        db.exec(QStringLiteral("UPDATE tblPanel SET Slots_Number = ?"), {s.panels.last().slotsNumber});
        transaction.commit();
    }
}
BENCHMARK(BM_BareSettingsWrite)->Unit(benchmark::kMillisecond);

void BM_SaveSettings(benchmark::State &state)
{
    SettingsBench bench;
    SettingsDialog dialog(bench.context, bench.board, QStringLiteral("KivCards"));
    // Skips before the timed loop if the dialog cannot load, since values() would have nothing to
    // save.
    if (!dialog.load()) {
        state.SkipWithError("the settings dialog could not load the bench project");
        return;
    }
    const SettingsDialogValues values = dialog.values();
    bool saved = false;
    for (auto _ : state) {
        // Reloaded each iteration, so the check for another user's save compares against the row
        // the previous save just wrote.
        const OrgSettings loaded = OrgSettingsStore::load(bench.context.db);
        saved = OrgSettingsStore::saveSettings(bench.context.db, bench.context.session.settings, values, bench.dialogs, &loaded);
        benchmark::DoNotOptimize(saved);
    }
    // The messages collect across every iteration, while saved below reflects only the last one.
    state.counters["messages"] = bench.dialogs.messages().size();
    if (!saved)
        state.SkipWithError("the save was refused");
}
BENCHMARK(BM_SaveSettings)->Unit(benchmark::kMillisecond);

}  // namespace
