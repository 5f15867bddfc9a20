// What keeping several users' work apart costs on the large project, each
// beside the bare SQLite work it needs: a card save (lock step, change check,
// guarded write) against the same two bare writes; a drop (lock check and
// move) against a bare move; a week's bulk change with the row-version
// trigger against the same change without it; the check of the change
// marker at every opening against a bare schema lookup.
#include "support/benchproject.h"

#include "board/dragdrop.h"
#include "common/collectingdialogs.h"
#include "store/scratchsettings.h"
#include "editor/carddraft.h"
#include "editor/cardloader.h"
#include "editor/cardsave.h"
#include "store/appcontext.h"
#include "store/orgsettings.h"
#include "store/schema.h"
#include "store/sqlvalue.h"

#include <QSqlQuery>

#include <benchmark/benchmark.h>

namespace {

// A quiet context on the bench project for one user.
struct Context {
    ScratchSettings settings;
    CollectingDialogs dialogs;
    AppContext context{settings.store(), dialogs};

    Context()
    {
        context.useProject(BenchProject::get().path);
        context.session.userId = QStringLiteral("bench");
        OrgSettingsStore::loadInto(context.db, context.session.settings);
    }
};

qint32 busyCard(ProjectDatabase &db)
{
    return db.scalar(QStringLiteral("SELECT Kiv_Ref FROM tblKivCards WHERE Kiv_Start = ? ORDER BY Kiv_Ref LIMIT 1"),
                     {SqlValue::date(BenchProject::get().busyDay)})
        .toInt();
}

// The card save of an unchanged card, as the editor runs it.
void BM_CardSave_Existing(benchmark::State &state)
{
    Context c;
    const qint64 ref = busyCard(c.context.db);
    EditorRequest request = EditorRequest::card(ref);
    EditorLoad loaded;
    CardLoader(c.context, QDate::currentDate()).load(request, {BenchProject::get().busyDay, {}}, loaded);
    CardDraft draft = loaded.draft;
    for (auto _ : state) {
        const SaveOutcome outcome = CardSave(c.context, QDate::currentDate()).save(draft);
        if (!outcome.saved())
            state.SkipWithError("the save did not go through");
        ++draft.rowVersion;  // the trigger raised it
    }
    state.counters["messages"] = c.dialogs.messages().size();
}
BENCHMARK(BM_CardSave_Existing)->Unit(benchmark::kMillisecond);

// The bare work of that save: the user's lock row cleared, the card's
// columns written, each in its own transaction.
void BM_BareSave_Existing(benchmark::State &state)
{
    Context c;
    ProjectDatabase &db = c.context.db;
    const qint64 ref = busyCard(db);
    QStringList assignments;
    QVariantList values;
    for (const QString &column : Schema::cardColumns().mid(1)) {
        assignments << column + QStringLiteral(" = ?");
        values << QVariant();
    }
    const auto row = db.first(QStringLiteral("SELECT * FROM tblKivCards WHERE Kiv_Ref = ?"), {ref});
    for (int i = 0; i < values.size(); ++i)
        values[i] = row->value(Schema::cardColumns().at(i + 1));
    values << ref;
    const QString update =
        QStringLiteral("UPDATE tblKivCards SET %1 WHERE Kiv_Ref = ?").arg(assignments.join(QStringLiteral(", ")));
    db.exec(QStringLiteral("INSERT OR IGNORE INTO tblUsers (userId, userdate, kivrefopen) VALUES ('bench', '', 0)"));
    for (auto _ : state) {
        {
            Transaction transaction(db);
            db.exec(QStringLiteral("UPDATE tblUsers SET userdate = ?, kivrefopen = 0 WHERE userId = 'bench'"),
                    {SqlValue::date(QDate::currentDate())});
            transaction.commit();
        }
        Transaction transaction(db);
        db.exec(update, values);
        transaction.commit();
    }
}
BENCHMARK(BM_BareSave_Existing)->Unit(benchmark::kMillisecond);

// A drop moving the card between two panels, lock check included.
void BM_Drop_OneCard(benchmark::State &state)
{
    Context c;
    const qint64 ref = busyCard(c.context.db);
    int panel = 1;
    for (auto _ : state) {
        c.context.document.placement.cardRefs.insert(101, ref);
        panel = panel == 1 ? 2 : 1;
        const DropOutcome outcome = DragDrop::applyDrop(c.context, 101, panel, 1300, BenchProject::get().busyDay);
        if (!outcome.moved)
            state.SkipWithError("the drop did not go through");
    }
}
BENCHMARK(BM_Drop_OneCard)->Unit(benchmark::kMillisecond);

// The bare move: the row read, its panel and height written.
void BM_BareMove_OneCard(benchmark::State &state)
{
    Context c;
    ProjectDatabase &db = c.context.db;
    const qint64 ref = busyCard(db);
    int panel = 1;
    for (auto _ : state) {
        panel = panel == 1 ? 2 : 1;
        Transaction transaction(db);
        benchmark::DoNotOptimize(db.first(QStringLiteral("SELECT * FROM tblKivCards WHERE Kiv_Ref = ?"), {ref}));
        db.exec(QStringLiteral("UPDATE tblKivCards SET Owning_Panel = ?, X_Coord = 0, Y_Coord = ? WHERE Kiv_Ref = ?"),
                {panel, 1300, ref});
        transaction.commit();
    }
}
BENCHMARK(BM_BareMove_OneCard)->Unit(benchmark::kMillisecond);

// A change to every card of the busiest week (as a bulk replace makes it),
// rolled back so the project stays as it was; with and without the trigger.
void bulkChange(benchmark::State &state, bool withTrigger)
{
    Context c;
    ProjectDatabase &db = c.context.db;
    const BenchProject &project = BenchProject::get();
    int rows = 0;
    for (auto _ : state) {
        db.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (!withTrigger)
            db.exec(QStringLiteral("DROP TRIGGER trgKivCardsRowVersion"));
        QSqlQuery query = db.exec(
            QStringLiteral("UPDATE tblKivCards SET Kiv20 = coalesce(Kiv20, '') WHERE Kiv_Start >= ? AND Kiv_Start <= ?"),
            {SqlValue::date(project.weekStart), SqlValue::date(project.weekEnd)});
        rows = query.numRowsAffected();
        query.finish();
        db.exec(QStringLiteral("ROLLBACK"));
    }
    state.counters["cards"] = rows;
}
void BM_BulkChange_Week_RowVersion(benchmark::State &state) { bulkChange(state, true); }
void BM_BulkChange_Week_Bare(benchmark::State &state) { bulkChange(state, false); }
BENCHMARK(BM_BulkChange_Week_RowVersion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulkChange_Week_Bare)->Unit(benchmark::kMillisecond);

// Every opening checks that the change marker is there.
void BM_EnsureRowVersion_Present(benchmark::State &state)
{
    Context c;
    for (auto _ : state)
        benchmark::DoNotOptimize(Schema::addRowVersion(c.context.db));
}
BENCHMARK(BM_EnsureRowVersion_Present)->Unit(benchmark::kMicrosecond);

void BM_BareSchemaLookup(benchmark::State &state)
{
    Context c;
    for (auto _ : state)
        benchmark::DoNotOptimize(c.context.db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")));
}
BENCHMARK(BM_BareSchemaLookup)->Unit(benchmark::kMicrosecond);

}  // namespace
