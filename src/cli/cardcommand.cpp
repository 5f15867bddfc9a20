/*
 * Runs the card command: it takes --new and every --set pair out of the words, checks each value
 * on a throwaway draft, signs the user on, then loads the card with the editor's loader, applies
 * the pairs to that draft and saves it with the editor's save. RefusingDialogs records every
 * dialog the save raises and answers its questions No or Cancel, so the last recorded message
 * explains a refusal. The board layout is built before loading, and when the save of an existing
 * card is refused its card lock is released before exiting.
 */
#include "cli/cardcommand.h"

#include "cli/cliarguments.h"
#include "cli/cliproject.h"
#include "cli/clisignon.h"
#include "common/collectingdialogs.h"
#include "board/boardsnapshot.h"
#include "common/kiverror.h"
#include "editor/carddraft.h"
#include "editor/cardloader.h"
#include "editor/cardsave.h"
#include "store/cardhistory.h"
#include "store/cardlock.h"
#include "store/daterange.h"
#include "store/orgsettings.h"
#include "store/schema.h"

#include <limits>

namespace {

// A save run unattended: every question is answered No (Cancel where there
// is one), so nothing is written that a user would have had to agree to.
class RefusingDialogs : public CollectingDialogs {
public:
    DialogAnswer message(const QString &title, const QString &text, MessageIcon icon, MessageButtons buttons) override
    {
        // The base class records the message first, so a refused question still reaches
        // lastMessage even though its answer is replaced.
        const DialogAnswer answer = CollectingDialogs::message(title, text, icon, buttons);
        // Only the two question layouts get a refusing answer; every other button set keeps the
        // base class's answer.
        switch (buttons) {
        case MessageButtons::YesNo:
            return DialogAnswer::No;
        case MessageButtons::YesNoCancel:
            return DialogAnswer::Cancel;
        default:
            return answer;
        }
    }
};

// The --set pairs and the other arguments apart (--set may come many times).
struct SplitArguments {
    QList<QPair<QString, QString>> sets;
    bool isNew = false;
    QStringList rest;
};

// --new and --set are taken out before CliArguments sees the rest, because CliArguments needs a
// value after every option and refuses one given twice.
SplitArguments split(const QStringList &arguments)
{
    SplitArguments split;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        QString pair;
        if (argument == QStringLiteral("--new")) {
            split.isNew = true;
            continue;
        }
        if (argument == QStringLiteral("--set")) {
            if (i + 1 >= arguments.size())
                throw UsageError(QStringLiteral("--set needs FIELD=VALUE"));
            pair = arguments.at(++i);
        } else if (argument.startsWith(QStringLiteral("--set="))) {
            // Six characters is the length of "--set=", so "--set=Colour=0xFF" leaves
            // "Colour=0xFF".
            pair = argument.mid(6);
        } else {
            split.rest << argument;
            continue;
        }
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        // Only the first '=' splits, so a value may be empty or hold '='; -1 (no '=') and 0 (empty
        // field name) are refused.
        if (equals <= 0)
            throw UsageError(QStringLiteral("--set %1: FIELD=VALUE expected").arg(pair));
        split.sets.append({pair.left(equals), pair.mid(equals + 1)});
    }
    return split;
}

bool yesNo(const QString &field, const QString &value)
{
    // Case and surrounding spaces are ignored, so " Yes " is true.
    const QString word = value.trimmed().toLower();
    if (word == QStringLiteral("1") || word == QStringLiteral("yes") || word == QStringLiteral("true"))
        return true;
    if (word == QStringLiteral("0") || word == QStringLiteral("no") || word == QStringLiteral("false"))
        return false;
    throw UsageError(QStringLiteral("--set %1: yes or no expected, not '%2'").arg(field, value));
}

QTime timeValue(const QString &field, const QString &value)
{
    // hh:mm:ss is tried first, then hh:mm, so "09:30" gives 09:30:00.
    QTime time = QTime::fromString(value, QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(value, QStringLiteral("HH:mm"));
    if (!time.isValid())
        throw UsageError(QStringLiteral("--set %1: a time hh:mm expected, not '%2'").arg(field, value));
    return time;
}

QDate dateValue(const QString &field, const QString &value)
{
    const QDate date = QDate::fromString(value, Qt::ISODate);
    // A malformed date and one outside the range a project holds are both usage errors, found
    // already in the trial pass before the file is opened.
    if (!date.isValid() || !DateRange::contains(date))
        throw UsageError(QStringLiteral("--set %1: a date YYYY-MM-DD from %2 to %3 expected, not '%4'")
                             .arg(field, DateRange::first().toString(Qt::ISODate), DateRange::last().toString(Qt::ISODate),
                                  value));
    return date;
}

// One field of the draft set from the command line, as the editor's control
// for it would hold it.
void setField(CardDraft &draft, const QString &name, const QString &value)
{
    // The given name is turned into a card column, so the tests below compare column names, while
    // most messages keep the name as the user wrote it.
    const QString column = Schema::cardColumn(name);
    if (column == QStringLiteral("Owning_Panel")) {
        draft.owningPanel = value.trimmed();
    } else if (column == QStringLiteral("Kiv_Start")) {
        draft.startDate = dateValue(name, value);
        // A date set here replaces any unreadable start text the loaded card carried; the end date
        // below does the same.
        draft.unreadableStart.clear();
    } else if (column == QStringLiteral("Kiv_End")) {
        draft.endDate = dateValue(name, value);
        draft.unreadableEnd.clear();
    } else if (column == QStringLiteral("Start_Time")) {
        draft.startTime = timeValue(name, value);
    } else if (column == QStringLiteral("End_Time")) {
        draft.endTime = timeValue(name, value);
    } else if (Schema::cardTextColumns().contains(column)) {
        // The editor's text boxes take no more than the field holds.
        if (value.size() > Schema::CardTextMaxLength)
            throw UsageError(QStringLiteral("--set %1: at most %2 characters").arg(column).arg(Schema::CardTextMaxLength));
        // The digits after the column's first three characters pick which of the draft's text
        // fields takes the value.
        draft.text(column.mid(3).toInt()) = value;
    } else if (column == QStringLiteral("Kiv_memo")) {
        draft.memo = value;
    } else if (column == QStringLiteral("Completed")) {
        draft.completed = yesNo(name, value);
    } else if (column == QStringLiteral("Removed")) {
        draft.removed = yesNo(name, value);
    } else if (column == QStringLiteral("Colour")) {
        bool ok = false;
        // Base 0 follows C prefixes, so 0xFF, 255 and 0377 give the same colour; a negative value
        // or one above 0xFFFFFF is refused.
        const qint64 colour = value.trimmed().toLongLong(&ok, 0);
        if (!ok || colour < 0 || colour > 0xFFFFFF)
            throw UsageError(QStringLiteral("--set Colour: a colour 0 to 0xFFFFFF (0x00BBGGRR) expected, not '%1'").arg(value));
        draft.colour = quint32(colour);
    } else {
        throw UsageError(QStringLiteral("--set %1: not a field a card's editor sets").arg(name));
    }
}

QString lastMessage(const CollectingDialogs &dialogs)
{
    // A fixed text stands in when the save refused without raising any message.
    return dialogs.messages().isEmpty() ? QStringLiteral("the card was not saved") : dialogs.messages().last().text;
}

}  // namespace

int CardCommand::run(const QStringList &arguments, CliStreams &streams)
{
    const SplitArguments given = split(arguments);
    const CliArguments args(given.rest, {QStringLiteral("ref"), QStringLiteral("user")});
    const QString path = args.single(QStringLiteral("PATH"));
    // Equal means both --ref and --new were given, or neither.
    if (given.isNew == args.has(QStringLiteral("ref")))
        throw UsageError(QStringLiteral("give either --ref N or --new"));
    if (given.sets.isEmpty())
        throw UsageError(QStringLiteral("nothing to set: --set FIELD=VALUE"));
    // With --new there is no --ref and ref stays 0; otherwise it must be at least 1.
    const qint64 ref = args.integer(QStringLiteral("ref"), 0, 1, std::numeric_limits<qint64>::max());
    const QString login = CliSignOn::requiredLogin(args, QStringLiteral("change cards"));
    // Every value is checked before the project is touched.
    {
        // A scratch draft takes every pair first, so a bad value is a UsageError before the file
        // is opened or the user signed on.
        CardDraft trial;
        for (const auto &[field, value] : given.sets)
            setField(trial, field, value);
    }
    if (projectFileMissing(path, streams))
        return 1;

    RefusingDialogs dialogs;
    CliProject project(path, dialogs);
    AppContext &context = project.context();
    if (!CliSignOn::signOnToChange(login, project.settings(), context.session, streams, QStringLiteral("change cards")))
        return 1;
    // The signed-on user's id is handed to the database before the save makes any write.
    context.db.setUserLogin(context.session.userId);
    const QDate today = QDate::currentDate();
    try {
        prepareProject(context.db, streams, CliAccess::Changes);
        // The board's layout gives the panels a card may be filed in.
        BoardSnapshotMaker(context).layOut();
        EditorRequest request = given.isNew ? EditorRequest::newCard(1) : EditorRequest::card(ref);
        EditorLoad loaded;
        // Loading and saving both use today, taken once above.
        CardLoader(context, today).load(request, {today, {}}, loaded);
        // A view-only text means the loader would only show the card; it is printed and nothing is
        // changed.
        if (!loaded.viewOnlyText.isEmpty()) {
            streams.err << "kivcards-cli: " << loaded.viewOnlyText << "\n";
            return 1;
        }
        // An unknown ref loads as a new draft, which is how a missing card is told apart; it exits
        // 2, the code argument errors use.
        if (!given.isNew && loaded.draft.isNew()) {
            streams.err << "kivcards-cli: there is no KivCard " << ref << " in " << path << "\n";
            return 2;
        }
        CardDraft draft = loaded.draft;
        // The pairs are applied again, now over the loaded card, so fields not set keep what the
        // card holds.
        for (const auto &[field, value] : given.sets)
            setField(draft, field, value);
        const SaveOutcome outcome = CardSave(context, today, CardHistory::Kind::Save).save(draft);
        if (!outcome.saved()) {
            if (!draft.isNew())
                CardLock::release(context.db, context.session.userId, today);
            // Multi-line dialog text is joined into one line on the error stream.
            streams.err << "kivcards-cli: " << lastMessage(dialogs).replace(QLatin1Char('\n'), QLatin1Char(' ')) << "\n";
            return 1;
        }
        // The result is written by hand as JSON holding only the saved card's ref.
        streams.out << "{\"ref\": " << outcome.ref << "}\n";
    } catch (const KivError &error) {
        streams.err << "kivcards-cli: cannot change cards in " << path << ": " << error.description() << "\n";
        return 1;
    }
    return 0;
}
