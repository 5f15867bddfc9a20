// Writes of many cards on the large project, each beside its bare SQL in the
// same run, on the project as the program keeps it today (word index and
// card history; with the history's triggers dropped as well, where it says
// "history:0"):
//
// - the delete of the last year of cards (about 150,000) from a fresh copy
//   in every iteration (the copy made while the clock is stopped), beside
//   one DELETE of the same cards without the word index's triggers;
// - Find and Replace of an address in about 9,000 cards (every date), from
//   the search to the commit, beside one narrowed UPDATE of the same cards,
//   committed, with the project's triggers (and, for reference, without the
//   word index's). Iterations replace it there and back, so that every one
//   changes the same cards. For reference, the same cards written card by
//   card, as each replace did before.
#include "support/benchproject.h"

#include "common/collectingdialogs.h"
#include "store/appcontext.h"
#include "store/cardhistory.h"
#include "store/cardwriter.h"
#include "store/fulltextindex.h"
#include "store/projectdatabase.h"
#include "store/schemaupgrade.h"
#include "store/schemaversion.h"
#include "store/scratchsettings.h"
#include "store/sqlvalue.h"
#include "tools/deleterules.h"
#include "tools/findquery.h"
#include "tools/replacecommand.h"
#include "tools/replacerules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int DeleteIterations = 3;
constexpr int ReplaceIterations = 4;
const QString AddressField = QStringLiteral("Kiv5");
const QString ShortAddress = QStringLiteral("Station Rd, Bath");
const QString LongAddress = QStringLiteral("Station Road, Bath");

const QStringList &indexTriggers()
{
    static const QStringList names{QStringLiteral("trgFindTextInsert"), QStringLiteral("trgFindTextBeforeUpdate"),
                                   QStringLiteral("trgFindTextAfterUpdate"), QStringLiteral("trgFindTextDelete")};
    return names;
}

void dropTriggers(ProjectDatabase &db, const QStringList &names)
{
    for (const QString &name : names)
        db.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(name));
}

// The bench project brought to today's shape, with the card history's
// triggers or without, made once beside it.
QString preparedProject(bool history)
{
    const QString source = BenchProject::indexedPath();
    const QString path = QFileInfo(source).dir().filePath(
        QStringLiteral("bench-bulk-v%1-history-%2.mdb").arg(SchemaVersion::Program).arg(history ? "on" : "off"));
    if (!QFileInfo::exists(path)) {
        const QString partial = path + QStringLiteral(".partial");
        QFile::remove(partial);
        QFile::copy(source, partial);
        {
            ProjectDatabase db(partial);
            SchemaUpgrade(db).run();
            FullTextIndex::ensure(db);
            if (!history)
                dropTriggers(db, {QStringLiteral("trgCardHistoryInsert"), QStringLiteral("trgCardHistoryUpdate"),
                                  QStringLiteral("trgCardHistoryDelete")});
        }
        QFile::remove(SchemaUpgrade::copyPathFor(partial, SchemaVersion::Program));
        QFile::rename(partial, path);
    }
    return path;
}

// A copy of a prepared project in a scratch folder beside it, removed at exit.
class ProjectCopy {
public:
    explicit ProjectCopy(bool history)
        : m_source(preparedProject(history)),
          m_dir(QFileInfo(m_source).absolutePath() + QStringLiteral("/scratch-XXXXXX"))
    {
        m_path = m_dir.filePath(QStringLiteral("copy.mdb"));
        restore();
    }
    void restore()
    {
        QFile::remove(m_path);
        QFile::copy(m_source, m_path);
    }
    const QString &path() const { return m_path; }

private:
    QString m_source;
    QTemporaryDir m_dir;
    QString m_path;
};

CardRange yearRange()
{
    const QDate to = BenchProject::lastDay();
    return {true, -1, to.addYears(-1).addDays(1), to};
}

// Starts an iteration on a fresh copy, the clock stopped meanwhile; without
// the word index's triggers for the bare side.
void freshCopy(benchmark::State &state, ProjectCopy &copy, ProjectDatabase &db, bool bare)
{
    state.PauseTiming();
    db.close();
    copy.restore();
    db.ensureOpen();
    if (bare)
        dropTriggers(db, indexTriggers());
    state.ResumeTiming();
}

// The OK of the Delete dialog after the question: count, then the delete in
// its transaction.
void BM_DeleteYear(benchmark::State &state)
{
    ProjectCopy copy(state.range(0) != 0);
    ProjectDatabase db(copy.path());
    db.setUserLogin(QStringLiteral("bench"));
    int deleted = 0;
    for (auto _ : state) {
        freshCopy(state, copy, db, false);
        CardDeletion::Request request;
        request.range = yearRange();
        const int count = CardDeletion::count(db, request, QStringLiteral("bench"));
        deleted = CardDeletion::remove(db, request, QStringLiteral("bench"), count, [](int percent) {
                      benchmark::DoNotOptimize(percent);
                  }).deleted;
    }
    state.counters["cards"] = deleted;
}
BENCHMARK(BM_DeleteYear)->ArgName("history")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(DeleteIterations);

// The same cards gone with one DELETE in one transaction, without the word
// index's triggers.
void BM_BareDeleteYear(benchmark::State &state)
{
    ProjectCopy copy(state.range(0) != 0);
    ProjectDatabase db(copy.path());
    int deleted = 0;
    for (auto _ : state) {
        freshCopy(state, copy, db, true);
        const CardRange range = yearRange();
        Transaction transaction(db);
        deleted = db.exec(QStringLiteral("DELETE FROM tblKivCards WHERE Owning_Panel < 99 AND Kiv_Start >= ?"
                                         " AND Kiv_Start <= ?"),
                          {SqlValue::date(range.from), SqlValue::date(range.to)})
                      .numRowsAffected();
        transaction.commit();
    }
    state.counters["cards"] = deleted;
}
BENCHMARK(BM_BareDeleteYear)->ArgName("history")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(DeleteIterations);

// The replace of one iteration: the short address to the long one, or back.
struct AddressChange {
    QString from, to;
};
AddressChange addressChange(int iteration)
{
    return iteration % 2 == 0 ? AddressChange{ShortAddress, LongAddress} : AddressChange{LongAddress, ShortAddress};
}

// The project with history, its settings and a signed-on user, as the
// program opens it; each benchmark replaces on a copy of its own.
class ReplaceBench {
public:
    ReplaceBench() : copy(true), context(settings.store(), dialogs)
    {
        context.useProject(copy.path());
        context.session.userId = QStringLiteral("bench");
        context.session.userStrength = QStringLiteral("3");
        context.session.localeLanguage = QStringLiteral("ENG");
        context.db.setUserLogin(QStringLiteral("bench"));
    }

    ReplaceRequest request(const AddressChange &change)
    {
        ReplaceRequest request;
        for (const ReplaceField &field : ReplaceFields::load(context.db, context.session))
            if (field.column == AddressField)
                request.field = field;
        request.displayed = BenchProject::lastDay();
        request.useDisplayedDate = false;
        request.find = change.from;
        request.replace = change.to;
        return request;
    }

    ProjectCopy copy;
    ScratchSettings settings;
    CollectingDialogs dialogs;
    AppContext context;
};

// Find and Replace from OK to the message that says it is done: the
// narrowed search, the new values, the one transaction that writes them.
void BM_ReplaceAddress(benchmark::State &state)
{
    ReplaceBench bench;
    int iteration = 0;
    qsizetype cards = 0;
    for (auto _ : state) {
        const ReplaceOutcome outcome = ReplaceCommand(bench.context).run(bench.request(addressChange(iteration++)));
        if (outcome.status != ReplaceOutcome::Status::Replaced)
            state.SkipWithError("the replace did not go through");
        cards = outcome.count;
    }
    state.counters["cards"] = double(cards);
}
BENCHMARK(BM_ReplaceAddress)->Unit(benchmark::kMillisecond)->Iterations(ReplaceIterations);

// For reference: the same search and values, written card by card (one
// guarded UPDATE each) as a replace did before it wrote them set-wise.
void BM_ReplaceAddressCardByCard(benchmark::State &state)
{
    ReplaceBench bench;
    ProjectDatabase &db = bench.context.db;
    int iteration = 0;
    qsizetype cards = 0;
    for (auto _ : state) {
        const ReplaceRequest request = bench.request(addressChange(iteration++));
        const ReplacePlan plan = ReplaceRules::plan(ReplaceRules::find(db, request), request, false);
        CardWriter writer(db, CardHistory::Kind::Replace);
        const QString where = QStringLiteral("Kiv_Ref = ? AND %1 IS ?").arg(AddressField);
        for (const ReplaceRow &row : plan.rows)
            if (writer.updateWhere({{AddressField, row.after.first()}}, where, {row.ref, row.before.first()}) != 1)
                state.SkipWithError("a card was not written");
        writer.commit();
        cards = plan.rows.size();
    }
    state.counters["cards"] = double(cards);
}
BENCHMARK(BM_ReplaceAddressCardByCard)->Unit(benchmark::kMillisecond)->Iterations(ReplaceIterations);

// One UPDATE of the same cards, narrowed by the word index as the search
// is, committed: with the project's triggers (arg 1) or without the word
// index's (arg 0, for reference).
void BM_BareUpdateAddress(benchmark::State &state)
{
    ProjectCopy copy(true);
    ProjectDatabase db(copy.path());
    // The index's conditions for both addresses, taken while it is whole.
    const auto condition = [&db](const QString &term) {
        return *FullTextIndex::candidates(db, QStringLiteral("Kiv_Ref"), {{term}});
    };
    const IndexCondition toLong = condition(ShortAddress), toShort = condition(LongAddress);
    if (state.range(0) == 0)
        dropTriggers(db, indexTriggers());
    const QString cutoff = SqlValue::date(BenchProject::lastDay().addDays(-ReplaceRules::WindowDays));
    int iteration = 0;
    int cards = 0;
    for (auto _ : state) {
        const AddressChange change = addressChange(iteration);
        const IndexCondition &narrowing = iteration++ % 2 == 0 ? toLong : toShort;
        Transaction transaction(db);
        cards = db.exec(QStringLiteral("UPDATE tblKivCards SET %1 = replace(%1, ?, ?) WHERE Removed = 0"
                                       " AND Kiv_Start > ? AND %1 LIKE ? ESCAPE '\\' AND %2")
                            .arg(AddressField, narrowing.sql),
                        {change.from, change.to, cutoff, FindSearch::containsPattern(change.from), narrowing.value})
                    .numRowsAffected();
        transaction.commit();
    }
    state.counters["cards"] = cards;
}
BENCHMARK(BM_BareUpdateAddress)->ArgName("indexTriggers")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(ReplaceIterations);

}  // namespace
