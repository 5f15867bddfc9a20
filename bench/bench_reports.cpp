// The reports on the large project, each beside the bare SQLite work it
// needs: "Listing for the Day" of the busiest day into a PDF, 200 T-card
// pages into a PDF, and the report builder's CSV of every card with every
// field (streamed: the peak memory is reported after it) beside the sqlite3
// shell's CSV of the same statement.
//
// The CSV runs first, so the process's peak memory right after it is the
// CSV's own.
#include "support/benchproject.h"

#include "board/cardselection.h"
#include "reports/csvwriter.h"
#include "reports/dayreports.h"
#include "reports/qtprintdialogs.h"
#include "reports/reportbuilder.h"
#include "reports/reportquery.h"
#include "store/orgsettings.h"
#include "store/sqldialect.h"
#include "store/boarddocument.h"
#include "store/projectsession.h"
#include "store/projectdatabase.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Reads every value of every row, as a report or an export must.
qint64 readEveryValue(QSqlQuery query)
{
    const int columns = query.record().count();
    qint64 rows = 0;
    while (query.next()) {
        for (int column = 0; column < columns; ++column)
            benchmark::DoNotOptimize(query.value(column));
        ++rows;
    }
    return rows;
}

// The project's settings and a dated board view of the busiest day.
struct BenchView {
    BenchView() : db(BenchProject::get().path)
    {
        OrgSettingsStore::loadInto(db, session.settings);
        session.settings.useDate = true;
        document.setDateView(DateView::Equal);
        document.setPeriodView(QString());
        session.settings.timeBanding = false;
    }
    ProjectDatabase db;
    ProjectSession session;
    BoardDocument document;
};

BuilderQuery allCardsAllFields()
{
    ReportChoice choice;
    choice.choose({BuilderFields::AllFields, QStringLiteral("*")});
    BuilderOptions options;
    options.useDate = false;
    options.includeRemoved = true;
    return ReportBuilder::build(SqlDialect::file(), choice, options, BenchProject::lastDay(), false);
}

void BM_CsvAllCardsAllFields(benchmark::State &state)
{
    BenchView view;
    const BuilderQuery query = allCardsAllFields();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("all.csv"));
    qint64 rows = 0;
    for (auto _ : state)
        rows = CsvExport::write(view.db, query.query, query.csvHeader, path);
    state.counters["cards"] = double(rows);
    state.counters["file_mb"] = double(QFileInfo(path).size()) / 1048576.0;
    state.counters["peak_mb"] = peakMegabytes();
}

void BM_BareQuery_CsvAllCardsAllFields(benchmark::State &state)
{
    BenchView view;
    const BuilderQuery query = allCardsAllFields();
    qint64 rows = 0;
    for (auto _ : state)
        rows = readEveryValue(view.db.exec(query.query.sql, query.query.values));
    state.counters["cards"] = double(rows);
}

// The sqlite3 shell writing the same columns in the same order as CSV
// (".mode csv"), the statement's values written into it: the yardstick of a
// whole project's export. Timed by the clock, the work being another process's.
QString withValuesWritten(const BoundSql &query)
{
    QString sql = query.sql;
    for (const QVariant &value : query.values) {
        const qsizetype mark = sql.indexOf(QLatin1Char('?'));
        QString literal = value.toString();
        literal.replace(QLatin1Char('\''), QStringLiteral("''"));
        sql.replace(mark, 1, QLatin1Char('\'') + literal + QLatin1Char('\''));
    }
    return sql;
}

void BM_ShellCsv_AllCardsAllFields(benchmark::State &state)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        state.SkipWithError("no sqlite3 shell");
        return;
    }
    const BuilderQuery query = allCardsAllFields();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shell.csv"));
    const QByteArray script = QStringLiteral(".headers on\n.mode csv\n.once %1\n%2;\n")
                                  .arg(path, withValuesWritten(query.query))
                                  .toUtf8();
    for (auto _ : state) {
        QProcess process;
        process.start(shell, {QStringLiteral("-readonly"), BenchProject::get().path});
        process.write(script);
        process.closeWriteChannel();
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError("the sqlite3 shell failed");
            return;
        }
    }
    state.counters["file_mb"] = double(QFileInfo(path).size()) / 1048576.0;
}

BENCHMARK(BM_CsvAllCardsAllFields)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ShellCsv_AllCardsAllFields)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_BareQuery_CsvAllCardsAllFields)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ListingBusiestDayPdf(benchmark::State &state)
{
    BenchView view;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("listing.pdf"));
    int pages = 0;
    int cards = 0;
    for (auto _ : state) {
        const auto report = DayReports(view.db, view.session, view.document).listingForTheDay(BenchProject::get().busyDay, QStringLiteral("Bench"));
        cards = report ? int(report->data.rows.size()) : 0;
        pages = report ? saveReportAsPdf(*report, path) : 0;
    }
    state.counters["cards"] = cards;
    state.counters["pages"] = pages;
}

void BM_BareQuery_ListingBusiestDay(benchmark::State &state)
{
    BenchView view;
    const CardSelection selection(SelectionView::forBoard(view.session.settings, view.document, BenchProject::get().busyDay));
    const BoundSql query = ReportQuery::dayReport(selection, false);
    qint64 rows = 0;
    for (auto _ : state)
        rows = readEveryValue(view.db.exec(query.sql, query.values));
    state.counters["cards"] = double(rows);
}

BENCHMARK(BM_ListingBusiestDayPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareQuery_ListingBusiestDay)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_KivCards200Pages(benchmark::State &state)
{
    BenchView view;
    auto report = DayReports(view.db, view.session, view.document).cardsForTheDay(BenchProject::get().busyDay, QStringLiteral("Bench"));
    if (!report) {
        state.SkipWithError("no cards on the busiest day");
        return;
    }
    while (report->data.rows.size() > 200)
        report->data.rows.removeLast();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cards.pdf"));
    int pages = 0;
    for (auto _ : state)
        pages = saveReportAsPdf(*report, path);
    state.counters["pages"] = pages;
    state.counters["file_mb"] = double(QFileInfo(path).size()) / 1048576.0;
}

BENCHMARK(BM_KivCards200Pages)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
