// Replicating a card 999 times, keeping the fast-create value list current
// after a save, and opening the project to a drawn board with the fast-create
// boxes being filled, each on the large project beside the bare SQLite work
// it needs. The copies and cards a benchmark adds are deleted again, outside
// the timing, so the cached project stays as generated.
#include "store/sqlvalue.h"
#include "support/bareinsert.h"
#include "support/benchboard.h"
#include "support/benchproject.h"

#include "board/boardcanvas.h"
#include "editor/carddraft.h"
#include "editor/fastcreate.h"
#include "editor/fastcreatebar.h"
#include "editor/replicaterules.h"
#include "editor/replicaterun.h"
#include "store/orgsettings.h"
#include "store/projectdatabase.h"

#include <QComboBox>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

namespace {

constexpr int Copies = 999;
const QDate From(2031, 1, 1);  // after the generated days: a clean calendar

// The bench project opened as the program opens it, with its settings.
class BenchContext {
public:
    BenchContext() : context(settings.store(), dialogs)
    {
        context.useProject(BenchProject::get().path);
        OrgSettingsStore::loadInto(context.db, context.session.settings);
        context.session.userId = QStringLiteral("bench");
        context.session.settings.allowRetro = true;
        m_generatedTop = highestRef();
    }
    ~BenchContext() { deleteAddedCards(); }

    qint64 highestRef() { return context.db.scalar(QStringLiteral("SELECT max(Kiv_Ref) FROM tblKivCards")).toLongLong(); }
    void deleteAddedCards()
    {
        context.db.exec(QStringLiteral("DELETE FROM tblKivCards WHERE Kiv_Ref > ?"), {m_generatedTop});
    }

    ScratchSettings settings;
    CollectingDialogs dialogs;
    AppContext context;

private:
    qint32 m_generatedTop = 0;
};

CardDraft sourceCard(ProjectDatabase &db)
{
    const qint64 ref = db.scalar(QStringLiteral("SELECT max(Kiv_Ref) FROM tblKivCards WHERE Kiv3 IS NOT NULL")).toInt();
    return *ReplicateRun::savedCard(db, ref);
}

void replicate999(benchmark::State &state, bool warnConflicts)
{
    BenchContext bench;
    AppContext &context = bench.context;
    context.session.settings.timeBanding = warnConflicts;
    context.session.settings.timeBandUnits = 1;
    const CardDraft card = sourceCard(context.db);
    ReplicateOutcome outcome;
    for (auto _ : state) {
        outcome = ReplicateRun(context, QDate::currentDate(), QDate::currentDate())
                      .run(card, {ReplicateOption::Daily, QString::number(Copies), From, warnConflicts});
        state.PauseTiming();
        bench.deleteAddedCards();
        state.ResumeTiming();
    }
    state.counters["cards"] = outcome.created.size();
    state.counters["messages"] = bench.dialogs.messages().size();
}

// The ask-and-write of the Replicate dialog: 999 daily copies in one
// transaction, without and with the booking questions of a banded board.
void BM_Replicate_999Daily(benchmark::State &state) { replicate999(state, false); }
void BM_Replicate_999Daily_WarnConflicts(benchmark::State &state) { replicate999(state, true); }
BENCHMARK(BM_Replicate_999Daily)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Replicate_999Daily_WarnConflicts)->Unit(benchmark::kMillisecond);

// The bare SQLite work of the same run: one prepared INSERT of the same
// columns, 999 times, in one transaction.
void BM_BareInsert_999(benchmark::State &state)
{
    BenchContext bench;
    ProjectDatabase &db = bench.context.db;
    const CardDraft card = sourceCard(db);
    const CardColumns columns = ReplicateRules::copyOf(card, bench.context.session, From, QDate::currentDate()).columns();
    const BareInsert insert = BareInsert::of(columns);
    const QString &sql = insert.sql;
    const QStringList &names = insert.names;
    const qsizetype startColumn = names.indexOf(QStringLiteral("Kiv_Start"));
    const qsizetype endColumn = names.indexOf(QStringLiteral("Kiv_End"));
    for (auto _ : state) {
        db.exec(QStringLiteral("BEGIN IMMEDIATE"));
        QSqlQuery insert(db.handle());
        insert.prepare(sql);
        for (int i = 0; i < Copies; ++i) {
            for (int c = 0; c < columns.size(); ++c)
                insert.bindValue(c, c == startColumn || c == endColumn ? QVariant(SqlValue::date(From.addDays(i)))
                                                                       : columns.at(c).value);
            insert.exec();
        }
        db.exec(QStringLiteral("COMMIT"));
        state.PauseTiming();
        bench.deleteAddedCards();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareInsert_999)->Unit(benchmark::kMillisecond);

// After a save: the saved card's value merged into the bar's value list (one
// row read by its key, one entry put in its place in the box).
void BM_FastCreate_MergeAfterSave(benchmark::State &state)
{
    BenchContext bench;
    AppContext &context = bench.context;
    QComboBox fieldBox, valueBox;
    FastCreateBar bar(context, fieldBox, valueBox, [](qint32) {});
    bar.fillFields();
    bar.waitForValues();
    const CardDraft card = sourceCard(context.db);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CardDraft saved = card;
        saved.text(3) = QStringLiteral("Bench value %1").arg(++n);
        const CardColumns columns = ReplicateRules::copyOf(saved, context.session, From, QDate::currentDate()).columns();
        QVariantList values;
        for (const CardColumn &column : columns)
            values << column.value;
        const qint64 ref =
            qint32(context.db.exec(BareInsert::of(columns).sql, values).lastInsertId().toLongLong());
        state.ResumeTiming();
        bar.cardSaved(ref);
    }
    state.counters["values"] = valueBox.count();
    state.counters["loading"] = bar.isLoading() ? 1 : 0;
}
BENCHMARK(BM_FastCreate_MergeAfterSave)->Unit(benchmark::kMillisecond);

// The value list read from every card, as the list was refilled after every
// save and at every board load: now done once per load, on its own thread.
void BM_FastCreate_FullRead(benchmark::State &state)
{
    const BenchProject &project = BenchProject::get();
    ProjectDatabase db(project.path);
    int values = 0;
    for (auto _ : state)
        values = int(FastCreate::values(db, QStringLiteral("tblKivCards.Kiv3"), false).size());
    state.counters["values"] = values;
}
BENCHMARK(BM_FastCreate_FullRead)->Unit(benchmark::kMillisecond)->Iterations(3);

// Opening the project to a drawn board with the fast-create boxes filled as
// the main window fills them: the field box at once, the value box read on
// its own thread while the board is drawn. The read is waited for outside the
// timing.
void BM_OpenToDrawnBoard_WithFastCreate(benchmark::State &state)
{
    BenchProject::get();
    int cards = 0;
    int values = 0;
    for (auto _ : state) {
        BenchContext bench;
        QComboBox fieldBox, valueBox;
        FastCreateBar bar(bench.context, fieldBox, valueBox, [](qint32) {});
        const BenchBoard board(busyDayRequest());
        BoardCanvas canvas;
        QImage image;
        drawBoard(canvas, board.snapshot(), image);
        bar.fillFields();
        benchmark::DoNotOptimize(image.constBits());
        cards = int(board.snapshot().outcome.contents.cards.size());
        state.PauseTiming();
        bar.waitForValues();
        values = valueBox.count();
        state.ResumeTiming();
    }
    state.counters["cards"] = cards;
    state.counters["values"] = values;
}
BENCHMARK(BM_OpenToDrawnBoard_WithFastCreate)->Unit(benchmark::kMillisecond);

}  // namespace
