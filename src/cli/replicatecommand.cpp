/*
 * Parses the replicate command line, opens the project and signs on, loads the saved card, and
 * hands it with the request to ReplicateRun. Questions the run asks go to ReplicateCliDialogs,
 * which records them so the last one can explain a stopped run on stderr. The copies made and
 * their dates are printed as one JSON line unless the run failed. Argument errors throw
 * UsageError; a missing project or card exits 2, and any other refusal or failure exits 1.
 */
#include "cli/replicatecommand.h"

#include "cli/cliarguments.h"
#include "cli/cliproject.h"
#include "cli/clisignon.h"
#include "cli/orderedjson.h"
#include "common/collectingdialogs.h"
#include "common/kiverror.h"
#include "editor/carddraft.h"
#include "editor/replicaterun.h"
#include "store/appcontext.h"
#include "store/orgsettings.h"
#include "store/sqlvalue.h"

#include <QJsonArray>

namespace {

const QString WarnFlag = QStringLiteral("--warn-conflicts");

// Nobody can answer a booking question on the command line: it counts as
// No, which stops the run as it would in the dialog. Every other question
// takes its default.
class ReplicateCliDialogs : public CollectingDialogs {
public:
    DialogAnswer message(const QString &title, const QString &text, MessageIcon icon,
                         MessageButtons buttons) override
    {
        // The base call is still made so that the question is recorded among the messages, even
        // when its answer is overridden.
        const DialogAnswer answer = CollectingDialogs::message(title, text, icon, buttons);
        if (buttons == MessageButtons::YesNo
            && (title == ReplicateRules::EarlierTitle || title == ReplicateRules::LaterTitle))
            return DialogAnswer::No;
        return answer;
    }
};

// Maps the --option word to a ReplicateOption by its position in the list, which is the index
// optionAt is given; for example, "weekly" is index 2.
ReplicateOption optionNamed(const QString &name)
{
    static const QStringList names{QStringLiteral("once"),        QStringLiteral("daily"),
                                   QStringLiteral("weekly"),      QStringLiteral("fortnightly"),
                                   QStringLiteral("monthly"),     QStringLiteral("weekdays"),
                                   QStringLiteral("weeks-ahead")};
    const qsizetype index = names.indexOf(name);
    if (index < 0)
        throw UsageError(QStringLiteral("--option must be one of %1, not %2")
                             .arg(names.join(QLatin1Char('|')), name.isEmpty() ? QStringLiteral("nothing") : name));
    return ReplicateRules::optionAt(int(index));
}

// Joins the lines of a CRLF-broken message with spaces, giving one stderr line.
QString oneLine(const QString &text) { return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")); }

}  // namespace

int ReplicateCommand::run(const QStringList &arguments, CliStreams &streams)
{
    QStringList rest = arguments;
    // The flag is removed before the arguments are parsed; giving it any number of times turns the
    // conflict warnings on.
    const bool warn = rest.removeAll(WarnFlag) > 0;
    const CliArguments args(rest, {QStringLiteral("ref"), QStringLiteral("option"), QStringLiteral("count"),
                                   QStringLiteral("from"), QStringLiteral("user")});
    const QString path = args.single(QStringLiteral("PATH"));
    if (!args.has(QStringLiteral("ref")))
        throw UsageError(QStringLiteral("--ref missing"));
    // --ref is known to be present here, so the default 0 is never used; the value must lie
    // between 1 and the largest qint64.
    const qint64 ref = args.integer(QStringLiteral("ref"), 0, 1, std::numeric_limits<qint64>::max());
    ReplicateRequest request;
    request.option = optionNamed(args.text(QStringLiteral("option")));
    request.warnConflicts = warn;
    // Weeks-ahead has its own default count text. The count is checked at once, so a bad --count
    // fails before the project is opened.
    request.countText = args.text(QStringLiteral("count"), request.option == ReplicateOption::WeeksAhead
                                                              ? ReplicateRules::WeeksAheadDefault
                                                              : ReplicateRules::DefaultCount);
    const auto number = ReplicateRules::count(request.option, request.countText);
    if (const auto *refused = std::get_if<Notice>(&number))
        throw UsageError(QStringLiteral("--count %1: %2").arg(request.countText, refused->text));

    // The login is resolved before the project file is checked or opened.
    const QString login = CliSignOn::requiredLogin(args, QStringLiteral("replicate cards"));
    if (projectFileMissing(path, streams))
        return 2;
    ReplicateCliDialogs dialogs;
    CliProject project(path, dialogs);
    AppContext &context = project.context();
    if (!CliSignOn::signOnToChange(login, project.settings(), context.session, streams,
                                   QStringLiteral("replicate cards")))
        return 1;

    std::optional<CardDraft> card;
    context.db.setUserLogin(context.session.userId);
    try {
        prepareProject(context.db, streams, CliAccess::Changes);
        OrgSettingsStore::loadInto(context.db, context.session.settings);
        // An empty result means no saved card has this ref; that case is reported below with exit
        // 2.
        card = ReplicateRun::savedCard(context.db, ref);
    } catch (const KivError &error) {
        streams.err << "kivcards-cli: cannot replicate in " << path << ": " << error.description() << "\n";
        return 1;
    }
    if (!card) {
        streams.err << "kivcards-cli: there is no KivCard " << ref << " in " << path << "\n";
        return 2;
    }
    // The dialog starts from today, and the weeks-ahead choice from the card's own date.
    request.from = args.date(QStringLiteral("from"), request.option == ReplicateOption::WeeksAhead
                                                         ? card->startDate
                                                         : QDate::currentDate());

    const QDate today = QDate::currentDate();
    const ReplicateOutcome outcome = ReplicateRun(context, today, today).run(*card, request);

    QJsonArray created, dates;
    for (const qint32 each : outcome.created)
        created.append(each);
    // Only as many dates as copies made are printed, so the two arrays have the same length.
    for (const QDate &date : outcome.dates.mid(0, outcome.created.size()))
        dates.append(SqlValue::date(date));
    OrderedJsonObject json;
    json.add(QStringLiteral("created"), created).add(QStringLiteral("dates"), dates);
    json.add(QStringLiteral("message"), outcome.message);
    // A failed run prints no JSON line. A run that is not done falls through to the stderr report
    // below.
    if (outcome.status != ReplicateOutcome::Status::Failed)
        streams.out << json.toJson() << "\n";
    if (outcome.done())
        return 0;
    const auto &said = dialogs.messages();
    // The explanation is the last recorded message, written as "title: text" or as the text alone
    // when untitled. With no messages a generic sentence is used.
    const QString why = said.isEmpty() ? QStringLiteral("the replication stopped")
                                       : (said.last().title.isEmpty() ? QString() : said.last().title + QStringLiteral(": "))
                                             + oneLine(said.last().text);
    streams.err << "kivcards-cli: " << why << "\n";
    return 1;
}
