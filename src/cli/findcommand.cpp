/*
 * Runs the find command: it splits the arguments into a path and terms, presses each term into
 * FindCriteria as an AND or OR search, opens the project, makes sure the full-text index exists
 * and prints the hits as ordered JSON. Usage problems, too many terms, a missing file and errors
 * that suggest the file is not a project all exit 2. Other KivErrors exit 1. The index is ensured
 * before every search, and StderrProgress reports its start on standard error so standard output
 * carries only the JSON.
 */
#include "cli/findcommand.h"
#include "cli/cliproject.h"

#include "cli/cliarguments.h"
#include "cli/orderedjson.h"
#include "common/kiverror.h"
#include "store/fulltextindex.h"
#include "store/projectdatabase.h"
#include "store/projectlocation.h"
#include "store/projectopener.h"
#include "tools/findquery.h"

#include <QFileInfo>

namespace {

// Says on standard error that the word index is being built, once per project.
class StderrProgress : public IndexProgress {
public:
    // Reports only the start of an index build; advanced and finished are deliberately empty.
    StderrProgress(QTextStream &err, const QString &path) : m_err(err), m_path(path) {}
    void started(qint64 cards) override
    {
        m_err << "kivcards-cli: indexing the words of " << cards << " cards in " << m_path << " (once)\n";
        // Flushed at once so the line appears before the possibly long build runs.
        m_err.flush();
    }
    void advanced(qint64) override {}
    void finished() override {}

private:
    QTextStream &m_err;
    QString m_path;
};

// Prints one prefixed line and returns exit code 2, the code for a command that is refused.
int refuse(CliStreams &streams, const QString &problem)
{
    streams.err << "kivcards-cli: " << problem << "\n";
    return 2;
}

// Turns hits into the JSON document: a panel that parses as an integer becomes a number and any
// other panel text becomes null, e.g. "12" gives 12 and "" gives null; an invalid start becomes
// null.
QByteArray hitsJson(const QList<FindHit> &hits)
{
    QList<OrderedJsonObject> cards;
    cards.reserve(hits.size());
    for (const FindHit &hit : hits) {
        bool numeric = false;
        const int panel = hit.panel.toInt(&numeric);
        cards.append(OrderedJsonObject()
                         .add(QStringLiteral("ref"), qint64(hit.ref))
                         .add(QStringLiteral("panel"), numeric ? QJsonValue(panel) : QJsonValue(QJsonValue::Null))
                         .add(QStringLiteral("start"), hit.start.isValid() ? QJsonValue(hit.start.toString(Qt::ISODate))
                                                                           : QJsonValue(QJsonValue::Null))
                         .add(QStringLiteral("kiv3"), hit.kiv3)
                         .add(QStringLiteral("kiv4"), hit.kiv4)
                         .add(QStringLiteral("kiv5"), hit.kiv5));
    }
    // The count is the number of hits, written before the list.
    return OrderedJsonDocument().add(QStringLiteral("count"), qint64(hits.size())).add(QStringLiteral("cards"), cards).toJson();
}

}  // namespace

int FindCommand::run(const QStringList &arguments, CliStreams &streams)
{
    QStringList rest = arguments;
    // Any --or anywhere switches every term to any-term matching; it is removed before parsing.
    const bool anyTerm = rest.removeAll(QStringLiteral("--or")) > 0;
    QString path;
    QStringList terms;
    FindScope scope = FindScope::AllDates;
    QDate date;
    try {
        // Only --date takes a value; every other argument is positional.
        const CliArguments args(rest, {QStringLiteral("date")});
        if (args.positional().isEmpty())
            throw UsageError(QStringLiteral("PATH missing"));
        // The first positional is the project path and all the others are search terms.
        path = args.positional().first();
        terms = args.positional().mid(1);
        if (terms.isEmpty())
            throw UsageError(QStringLiteral("at least one TERM expected"));
        for (const QString &term : terms)
            if (term.isEmpty())
                throw UsageError(QStringLiteral("a TERM may not be empty"));
        if (args.has(QStringLiteral("date"))) {
            // --date narrows every term to that displayed date; without it the scope stays
            // AllDates and the date stays invalid.
            scope = FindScope::DisplayedDate;
            date = args.date(QStringLiteral("date"), QDate());
        }
    } catch (const UsageError &error) {
        // Usage errors are caught here, unlike in some other commands, so they exit 2 with the
        // synopsis appended.
        return refuse(streams, error.message() + QStringLiteral(" (usage: kivcards-cli ") + synopsis() + QLatin1Char(')'));
    }
    FindCriteria criteria;
    for (const QString &term : terms) {
        // Every term gets the same scope and date; terms are never mixed between AND and OR.
        if (anyTerm)
            criteria.pressOr(term, scope, date);
        else
            criteria.pressAnd(term, scope, date);
    }
    // tooManyTerms returns a message only when the criteria go over the limit.
    if (const auto refused = FindSearch::tooManyTerms(criteria))
        return refuse(streams, *refused);
    // A server URI skips the file check; a local path must be an existing regular file.
    if (!ProjectLocation::isServerUri(path) && !QFileInfo(path).isFile())
        return refuse(streams, QStringLiteral("%1: no such project file").arg(path));

    ProjectDatabase db(path);
    try {
        prepareProject(db, streams, CliAccess::Reads);
        StderrProgress progress(streams.err, path);
        FullTextIndex::ensure(db, &progress);
        streams.writeOut(hitsJson(FindSearch::run(db, criteria, scope, date)));
    } catch (const KivError &error) {
        // These four error numbers are taken to mean the file is not a usable project, which exits
        // 2 instead of 1.
        const bool notProject = error.number() == ErrorNumber::TableMissing || error.number() == ErrorNumber::ColumnMissing
                                || error.number() == ErrorNumber::Unspecified || error.number() == ErrorNumber::FileNotFound;
        streams.err << "kivcards-cli: " << path << ": " << error.description() << "\n";
        return notProject ? 2 : 1;
    }
    return 0;
}
