/*
 * Runs a find-and-replace over cards as a chain of steps, and any step can end it with a status in
 * the outcome. The steps are the refusal, the request check, the status question, the find, the
 * optional span question, the plan, the confirmation and the write. Every message goes through the
 * context's Dialogs. write() puts the planned changes through one CardWriter and commits only when
 * no card is held by another user and every guarded update lands.
 */
#include "tools/replacecommand.h"

#include "store/cardlock.h"

#include "common/dialogs.h"
#include "common/kiverror.h"
#include "store/appcontext.h"
#include "common/busypointer.h"
#include "store/bulkwrite.h"
#include "store/cardhistory.h"
#include "store/cardwriter.h"
#include "users/userrights.h"

#include <QSet>
#include <QSqlQuery>

#include <optional>

namespace {

DialogAnswer ask(Dialogs &dialogs, const QString &title, const QString &text)
{
    return dialogs.message(title, text, MessageIcon::Question, MessageButtons::YesNo);
}

void say(Dialogs &dialogs, const ReplaceMessage &message)
{
    dialogs.message(message.title, message.text);
}

}  // namespace

ReplaceOutcome ReplaceCommand::run(const ReplaceRequest &request)
{
    Dialogs &dialogs = m_context.dialogs;
    ReplaceOutcome outcome;
    // The session and document are checked before the request is even looked at.
    if (const auto refused = ReplaceRules::refusal(m_context.session, m_context.document)) {
        say(dialogs, *refused);
        outcome.status = ReplaceOutcome::Status::Refused;
        return outcome;
    }
    const ReplaceCheck check = ReplaceRules::check(request);
    // The check's messages are shown even when it lets the replace proceed.
    for (const ReplaceMessage &message : check.messages)
        say(dialogs, message);
    if (!check.proceed) {
        // Only the focus is set, so the outcome keeps its default status.
        outcome.focus = check.focus;
        return outcome;
    }
    if (const auto question = ReplaceRules::statusQuestion(request);
        question && ask(dialogs, question->title, question->text) != DialogAnswer::Yes)
        return outcome;

    m_context.db.ensureOpen();
    QList<ReplaceRules::FoundCard> found;
    {
        BusyPointer busy;
        found = ReplaceRules::find(m_context.db, request);
    }
    if (found.isEmpty()) {
        dialogs.message(ReplaceRules::Title, ReplaceRules::NothingFoundText);
        outcome.status = ReplaceOutcome::Status::NothingFound;
        return outcome;
    }
    // Asked once, for every card.
    const bool maintainSpan = request.field->isDateOrTime()
                              && ask(dialogs, QString(), ReplaceRules::MaintainQuestion) == DialogAnswer::Yes;

    ReplacePlan plan;
    try {
        plan = ReplaceRules::plan(found, request, maintainSpan);
    } catch (const KivError &error) {
        // A type mismatch and a rejected value both end with status Mismatch, and any other
        // KivError is rethrown to the caller.
        if (error.number() == ErrorNumber::ValueTypeMismatch)
            dialogs.message(ReplaceRules::MismatchTitle, ReplaceRules::MismatchText);
        else if (error.number() == ErrorNumber::ValueRejected)
            dialogs.message(ReplaceRules::TooLongTitle, error.description(), MessageIcon::Warning);
        else
            throw;
        outcome.status = ReplaceOutcome::Status::Mismatch;
        return outcome;
    }
    // Only the cards whose values change are counted, asked about and written.
    outcome.count = plan.changing();
    if (outcome.count == 0) {
        dialogs.message(ReplaceRules::Title, ReplaceRules::NothingChangesText);
        outcome.status = ReplaceOutcome::Status::NothingFound;
        return outcome;
    }
    // The confirmation quotes the count of cards that change.
    if (ask(dialogs, QString(), ReplaceRules::confirmText(outcome.count)) != DialogAnswer::Yes) {
        outcome.status = ReplaceOutcome::Status::Declined;
        return outcome;
    }
    bool written = false;
    {
        BusyPointer busy;
        written = write(plan);
    }
    if (!written) {
        dialogs.message(ReplaceRules::Title, ConflictText);
        outcome.status = ReplaceOutcome::Status::Conflict;
        return outcome;
    }
    dialogs.message(ReplaceRules::Title, ReplaceRules::doneText(outcome.count, request.field->display));
    outcome.status = ReplaceOutcome::Status::Replaced;
    return outcome;
}

bool ReplaceCommand::write(const ReplacePlan &plan)
{
    ProjectDatabase &db = m_context.db;
    CardWriter writer(db, CardHistory::Kind::Replace);

    // Cards another user has open in the editor would be overwritten by
    // that user's save.
    QSet<qint64> heldElsewhere;
    // The subquery is bound to the current user, and the first column of each row is taken as a
    // card's ref.
    QSqlQuery held = db.exec(QStringLiteral("SELECT * FROM ") + CardLock::heldByOthersSubquery(db) + QStringLiteral(" AS held"),
                             {m_context.session.userId});
    while (held.next())
        heldElsewhere.insert(held.value(0).toLongLong());
    // The query is released before any card is written.
    held.finish();

    QList<BulkWrite::GuardedChange> changes;
    for (const ReplaceRow &row : plan.rows) {
        // Any planned row held by another user, even one that does not change, stops the whole
        // write before anything is committed.
        if (heldElsewhere.contains(row.ref))
            return false;
        // Unchanged rows are not written.
        if (row.changes())
            changes.append({row.ref, row.readVersion, row.before, row.after});
    }
    // Written only over the cards as they were read and shown as counted:
    // another user's change since (to any of their fields) stops it all.
    const std::optional<int> written = writer.updateEach(plan.columns, changes);
    // A missing result, or fewer updates than changes, means some card no longer matched its read
    // version, so the method returns without committing.
    if (!written || *written != changes.size())
        return false;
    writer.commit();
    return true;
}
