// Find and Find and Replace on the large project, each beside the bare
// SQLite work it needs: a search of every date for one five-letter word and
// for two words joined with AND (through the word index, and as the plain
// LIKE scan the index replaces), and a replace of one text field across
// about ten thousand cards, committed.
//
// The word index is built on the cached project the first time (the time and
// its size are printed); the replace works on a copy of the project, and
// every timed replace is undone, untimed, before the next.
#include "support/benchproject.h"

#include "common/collectingdialogs.h"
#include "store/appcontext.h"
#include "store/fulltextindex.h"
#include "store/sqlvalue.h"
#include "store/projectdatabase.h"
#include "store/settingsstore.h"
#include "tools/findquery.h"
#include "tools/replacecommand.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// A surname on one card in twenty (about 52,000 cards), and a piece of a
// telephone number on about 900 cards: a common and a rarer five-letter word.
const QString OneWord = QStringLiteral("Patel");
const QString RareWord = QStringLiteral("60655");
const QString SecondWord = QStringLiteral("Bristol");
const QString ReplaceFrom = QStringLiteral("Church Rd, York");
const QString ReplaceTo = QStringLiteral("Church Rd, Yorks");

// The cached project with its word index.
const QString &indexedProject() { return BenchProject::indexedPath(); }

double indexMegabytes()
{
    ProjectDatabase db(indexedProject());
    return double(FullTextIndex::sizeBytes(db)) / 1048576.0;
}

int readEveryValue(QSqlQuery query)
{
    int rows = 0;
    const int columns = query.record().count();
    while (query.next()) {
        for (int column = 0; column < columns; ++column)
            benchmark::DoNotOptimize(query.value(column));
        ++rows;
    }
    return rows;
}

const QString HitColumns = QStringLiteral(
    "SELECT Kiv_Ref, Owning_Panel, Kiv_Start, Kiv3, Kiv4, Kiv5, Colour FROM qryFindit WHERE ");
const QString TextLike = QStringLiteral("Alltext LIKE ? ESCAPE '\\'");

// The trigrams of a word as an FTS5 query, ANDed.
QString trigrams(const QString &word)
{
    QStringList pieces;
    for (int i = 0; i + 3 <= word.size(); ++i)
        pieces << QLatin1Char('"') + word.mid(i, 3) + QLatin1Char('"');
    return pieces.join(QStringLiteral(" AND "));
}

// Times the bare search for every word, its rows read value by value; with
// the index, the cards are first narrowed to those holding every trigram.
void bareSearch(benchmark::State &state, const QStringList &words, bool indexed)
{
    ProjectDatabase db(indexedProject());
    QStringList match, conditions;
    QVariantList values;
    for (const QString &word : words) {
        match << trigrams(word);
        conditions << TextLike;
        values << FindSearch::containsPattern(word);
    }
    if (indexed) {
        conditions.prepend(QStringLiteral("Kiv_Ref IN (SELECT rowid FROM ftsFindText WHERE ftsFindText MATCH ?)"));
        values.prepend(match.join(QStringLiteral(" AND ")));
    }
    const QString sql = HitColumns + conditions.join(QStringLiteral(" AND ")) + QStringLiteral(" ORDER BY Kiv_Ref");
    int rows = 0;
    for (auto _ : state)
        rows = readEveryValue(db.exec(sql, values));
    state.counters["cards"] = rows;
}

void bareScan(benchmark::State &state, const QStringList &words) { bareSearch(state, words, false); }
void bareIndexed(benchmark::State &state, const QStringList &words) { bareSearch(state, words, true); }

void find(benchmark::State &state, const QStringList &words)
{
    ProjectDatabase db(indexedProject());
    FindCriteria criteria;
    for (const QString &word : words)
        criteria.pressAnd(word, FindScope::AllDates, BenchProject::lastDay());
    QList<FindHit> hits;
    for (auto _ : state) {
        hits = FindSearch::run(db, criteria, FindScope::AllDates, BenchProject::lastDay());
        benchmark::DoNotOptimize(hits);
    }
    state.counters["cards"] = hits.size();
    state.counters["index_mb"] = indexMegabytes();
}

void BM_BareScan_OneWord(benchmark::State &state) { bareScan(state, {OneWord}); }
void BM_BareIndexed_OneWord(benchmark::State &state) { bareIndexed(state, {OneWord}); }
void BM_Find_AllDates_OneWord(benchmark::State &state) { find(state, {OneWord}); }
void BM_BareIndexed_RareWord(benchmark::State &state) { bareIndexed(state, {RareWord}); }
void BM_Find_AllDates_RareWord(benchmark::State &state) { find(state, {RareWord}); }
void BM_BareScan_TwoWords(benchmark::State &state) { bareScan(state, {OneWord, SecondWord}); }
void BM_BareIndexed_TwoWords(benchmark::State &state) { bareIndexed(state, {OneWord, SecondWord}); }
void BM_Find_AllDates_TwoWords(benchmark::State &state) { find(state, {OneWord, SecondWord}); }
BENCHMARK(BM_BareScan_OneWord)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BareIndexed_OneWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Find_AllDates_OneWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareIndexed_RareWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Find_AllDates_RareWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareScan_TwoWords)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BareIndexed_TwoWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Find_AllDates_TwoWords)->Unit(benchmark::kMillisecond);

// Replace ------------------------------------------------------------------

// A copy of the indexed project for the replace, kept beside the cache.
const QString &replaceProject()
{
    static const QString path = [] {
        const QString source = indexedProject();
        const QString copy = QFileInfo(source).absolutePath() + QStringLiteral("/bench-replace-copy.mdb");
        if (!QFile::exists(copy) || QFileInfo(copy).lastModified() < QFileInfo(source).lastModified()) {
            QFile::remove(copy);
            QFile::copy(source, copy);
        }
        return copy;
    }();
    return path;
}

// The cards narrowed by the word index first, as the replace narrows them.
const QString BareReplace = QStringLiteral(
    "UPDATE tblKivCards SET Kiv5 = replace(Kiv5, ?, ?) WHERE Removed = 0 AND Kiv_Start > ? AND Kiv5 LIKE ? ESCAPE '\\'"
    " AND Kiv_Ref IN (SELECT rowid FROM ftsFindText WHERE ftsFindText MATCH ?)");

// The bare statement: every matching card rewritten in one committed transaction.
int bareReplace(ProjectDatabase &db, const QString &from, const QString &to)
{
    Transaction transaction(db);
    const int rows = db.exec(BareReplace, {from, to, SqlValue::date(BenchProject::lastDay().addDays(-5000)),
                                           FindSearch::containsPattern(from), trigrams(from)})
                         .numRowsAffected();
    transaction.commit();
    return rows;
}

void BM_BareReplace_OneField(benchmark::State &state)
{
    ProjectDatabase db(replaceProject());
    bareReplace(db, ReplaceTo, ReplaceFrom);  // a run stopped half-way
    int rows = 0;
    for (auto _ : state) {
        rows = bareReplace(db, ReplaceFrom, ReplaceTo);
        state.PauseTiming();
        bareReplace(db, ReplaceTo, ReplaceFrom);
        state.ResumeTiming();
    }
    state.counters["cards"] = rows;
}

void BM_Replace_OneField(benchmark::State &state)
{
    QTemporaryDir scratch;
    SettingsStore settings(scratch.filePath(QStringLiteral("settings.ini")));
    CollectingDialogs dialogs;  // answers Yes
    AppContext context(settings, dialogs);
    context.session.userId = QStringLiteral("bench");
    context.session.userStrength = QStringLiteral("3");
    context.session.localeLanguage = QStringLiteral("ENG");
    context.useProject(replaceProject());
    bareReplace(context.db, ReplaceTo, ReplaceFrom);

    const QList<ReplaceField> fields = ReplaceFields::load(context.db, context.session);
    ReplaceRequest request;
    request.field = fields.at(ReplaceFields::FirstTextIndex + 2);  // Kiv5
    request.useDisplayedDate = false;
    request.displayed = BenchProject::lastDay();
    request.find = ReplaceFrom;
    request.replace = ReplaceTo;
    ReplaceOutcome outcome;
    for (auto _ : state) {
        outcome = ReplaceCommand(context).run(request);
        state.PauseTiming();
        if (outcome.status != ReplaceOutcome::Status::Replaced)
            state.SkipWithError("the replace did not complete");
        bareReplace(context.db, ReplaceTo, ReplaceFrom);
        state.ResumeTiming();
    }
    state.counters["cards"] = double(outcome.count);
}
BENCHMARK(BM_BareReplace_OneField)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Replace_OneField)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
