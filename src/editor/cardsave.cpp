/*
 * Saves the editor's draft of a card. CardSave::save wraps run and turns KivErrors into messages
 * and a Failed outcome. run checks the dates, the retro rule and flip mode, then the card lock and
 * any concurrent change, then overbookings on a time-banded board. Last, it calls CardWrite::write
 * repeatedly, asking again about a changed card or offering a new card when the row has gone.
 * CardWrite builds the column list from the draft and writes it through CardWriter; the write
 * stops when another user holds the lock and updates only a row still at the draft's version.
 */
#include "editor/cardsave.h"

#include "board/periods.h"
#include "common/errornumbers.h"
#include "editor/carddraft.h"
#include "editor/fieldrules.h"
#include "editor/overbooking.h"
#include "editor/savedposition.h"
#include "common/errorreport.h"
#include "store/appcontext.h"
#include "store/cardlock.h"
#include "store/sqlvalue.h"
#include "store/cardwriter.h"
#include "store/schema.h"


namespace CardWrite {

namespace {

QVariant dateOrNull(const QDate &date)
{
    // An invalid date becomes a NULL of string type, so the column is written as NULL rather than
    // left out.
    return date.isValid() ? QVariant(SqlValue::date(date)) : QVariant(QMetaType(QMetaType::QString));
}

QVariant timeOrNull(const QTime &time)
{
    return time.isValid() ? QVariant(SqlValue::time(time)) : QVariant(QMetaType(QMetaType::QString));
}

}  // namespace

// Empty text gives nothing, and Owning_Panel is then left out of the save. Text that is not a
// number reads as 0 and, like any number outside 1..panelsMax, files the card in panel 1. With
// panelsMax 8, "12" gives 1 and " 3 " gives 3.
std::optional<int> savedPanel(const QString &owningPanelText, int panelsMax)
{
    const QString text = owningPanelText.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const int panel = text.toInt();  // not a number reads as 0
    return (panel < 1 || panel > panelsMax) ? 1 : panel;
}

// Completion and removal dates are stamped only on a change from false to true against the values
// the draft was read with. Re-saving a card that was already completed keeps its first date.
// Card_Date and User_Id are rewritten on every save.
CardColumns columns(const CardDraft &draft, const ProjectSession &session, const QDate &today, const QVariant &yCoord)
{
    const QString todayText = SqlValue::date(today);
    CardColumns list;
    if (const auto panel = savedPanel(draft.owningPanel, session.settings.panelsMax))
        list.append({QStringLiteral("Owning_Panel"), *panel});
    if (draft.isNew())
        list.append({QStringLiteral("Created_date"), todayText});
    list.append({QStringLiteral("X_Coord"), 0});
    list.append({QStringLiteral("Y_Coord"), yCoord});
    list.append({QStringLiteral("User_Id"), session.userId});
    list.append({QStringLiteral("Completed"), draft.completed ? 1 : 0});
    if (draft.completed && !draft.wasCompleted)
        list.append({QStringLiteral("Completed_Date"), todayText});
    list.append({QStringLiteral("Card_Date"), todayText});
    list.append({QStringLiteral("Removed"), draft.removed ? 1 : 0});
    if (draft.removed && !draft.wasRemoved) {
        list.append({QStringLiteral("Removed_Date"), todayText});
        list.append({QStringLiteral("Removed_by"), session.userId});
        list.append({QStringLiteral("Removed_Reason"), NeverCaptured});
    }
    list.append({QStringLiteral("Colour"), qint64(draft.colour)});
    list.append({QStringLiteral("Kiv_Start"), dateOrNull(draft.startDate)});
    list.append({QStringLiteral("Start_Time"), timeOrNull(draft.startTime)});
    list.append({QStringLiteral("Kiv_End"), dateOrNull(draft.endDate)});
    list.append({QStringLiteral("End_Time"), timeOrNull(draft.endTime)});
    for (int n = 3; n <= 20; ++n)
        list.append({QStringLiteral("Kiv%1").arg(n), SqlValue::textOrNull(draft.text(n))});
    list.append({QStringLiteral("Kiv_memo"), SqlValue::textOrNull(draft.memo)});
    return list;
}

Written write(ProjectDatabase &db, const CardDraft &draft, const CardColumns &columns, const QString &userId,
              const QDate &today, const QString &kind)
{
    // The lock check and the write happen inside the writer, so no one can take the card between
    // them. Returning heldBy with ref 0 leaves it uncommitted.
    CardWriter writer(db, kind);
    if (!draft.isNew()) {
        // Under the write lock: another user may have taken the card over.
        if (auto other = CardLock::heldElsewhere(db, draft.ref(), userId))
            return {0, other};  // rolled back: nothing written, the lock kept
    }
    qint64 ref = 0;
    if (draft.isNew()) {
        ref = writer.insert(columns);
    } else {
        ref = draft.ref();
        // Only over the row as the user last saw it.
        if (writer.update(ref, columns, draft.rowVersion) < 1) {
            if (currentVersion(db, ref))
                throw KivError(ErrorNumber::ChangedMeanwhile,
                               QStringLiteral("KivCard %1 was changed by another user meanwhile.").arg(ref),
                               QStringLiteral("KivCards"));
            throw KivError(ErrorNumber::NoCurrentRecord,
                           QStringLiteral("No current record: KivCard %1 is no longer in the project.").arg(ref),
                           QStringLiteral("KivCards"));
        }
    }
    // Done before the commit, so it is part of the same write.
    CardLock::take(db, userId, 0, today);
    writer.commit();
    return {ref, std::nullopt};
}

std::optional<qint64> currentVersion(ProjectDatabase &db, qint64 ref)
{
    // With no version column there is nothing to compare; the name is matched case-insensitively.
    if (!db.columns(QStringLiteral("tblKivCards")).contains(Schema::RowVersionColumn, Qt::CaseInsensitive))
        return std::nullopt;
    const QVariant version = db.scalar(
        QStringLiteral("SELECT %1 FROM tblKivCards WHERE Kiv_Ref = ?").arg(Schema::RowVersionColumn), {ref});
    // An invalid value means no row came back, so a deleted card gives nothing.
    if (!version.isValid())
        return std::nullopt;
    return version.toLongLong();
}

}  // namespace CardWrite

CardSave::CardSave(AppContext &context, const QDate &today, const QString &kind)
    : m_context(context), m_today(today), m_kind(kind)
{
}

QString CardSave::retroText(const QDate &start, const QDate &today)
{
    return joinLines({QStringLiteral("You are trying to add a job prior to todays date"),
                      QStringLiteral("You have set your options not to allow this, entry for ")
                          + Periods::shortDateText(start) + QStringLiteral(" today is ")
                          + Periods::shortDateText(today)});
}

SaveOutcome CardSave::save(CardDraft &draft, const HideEditor &hideEditor)
{
    try {
        return run(draft, hideEditor);
    } catch (const KivError &error) {
        // Every error ends in Failed. A lost connection is replaced so that the next attempt
        // starts on a new one; Harmless errors end the save silently.
        if (error.number() == ErrorNumber::RecordLocked) {
            m_context.dialogs.message(Operation, LockedText, MessageIcon::None, MessageButtons::Ok);
        } else if (error.number() == ErrorNumber::ConnectionLost) {
            // Rolled back with the session (or never begun); the editor
            // stays open with the user's text.
            m_context.dialogs.message(ErrorReport::ConnectionLostTitle, NotSavedLostText, MessageIcon::Warning,
                                      MessageButtons::Ok);
            m_context.db.replace();
        } else if (error.number() != ErrorNumber::Harmless) {
            ErrorReport(m_context).report(error, Operation);
        }
        return {SaveOutcome::Status::Failed};
    }
}

SaveOutcome CardSave::run(CardDraft &draft, const HideEditor &hideEditor)
{
    ProjectSession &session = m_context.session;
    ProjectSettings &settings = m_context.session.settings;
    BoardDocument &document = m_context.document;
    Dialogs &dialogs = m_context.dialogs;
    SaveOutcome stopped{SaveOutcome::Status::Stopped};

    // A stored date the program cannot read is never written over unseen,
    // and no date outside what a project holds is written.
    std::optional<Notice> dateProblem = FieldRules::unreadableDateCheck(draft);
    if (!dateProblem)
        dateProblem = FieldRules::dateRangeCheck(FieldRules::StartDateField, draft.startDate);
    if (!dateProblem)
        dateProblem = FieldRules::dateRangeCheck(FieldRules::EndDateField, draft.endDate);
    if (dateProblem) {
        showNotice(dialogs, *dateProblem);
        stopped.showEditorAgain = true;
        return stopped;
    }
    // Applies to new cards only. With allowRetro off, a new card starting yesterday is refused,
    // while an existing card moved to yesterday still saves.
    if (!settings.allowRetro && draft.isNew() && draft.startDate < m_today) {
        dialogs.message(RetroTitle, retroText(draft.startDate, m_today), MessageIcon::None, MessageButtons::Ok);
        stopped.showEditorAgain = true;
        return stopped;
    }
    // In flip mode nothing is saved, and focus goes to Exit without the editor being shown again.
    if (document.flipMode()) {
        dialogs.message(FlipTitle, FlipText, MessageIcon::None, MessageButtons::Ok);
        stopped.focus = EditorFocus::ExitButton;
        return stopped;
    }
    m_context.db.ensureOpen();

    // The lock is checked (and the user's own kept) until the write itself.
    if (!draft.isNew()) {
        // Checked early so the user hears of another's lock before any overbooking questions;
        // write checks again inside the writer.
        if (const auto other = CardLock::heldElsewhere(m_context.db, draft.ref(), session.userId)) {
            dialogs.message(QString(), CardLock::heldElsewhereText(*other), MessageIcon::None, MessageButtons::Ok);
            return stopped;
        }
        if (auto ended = resolveChange(draft))
            return *ended;
    }

    // A refused overbooking sends the user back to the start time.
    if (settings.timeBanding && !confirmBookings(draft, hideEditor)) {
        stopped.focus = EditorFocus::StartTime;
        stopped.showEditorAgain = true;
        return stopped;
    }

    // The position is worked out once. The loop rebuilds only the columns, because offerNewCard
    // changes what they contain.
    const QVariant yCoord = SavedPosition::forSave(draft, settings, document.geometry);
    for (;;) {
        const CardColumns columns = CardWrite::columns(draft, session, m_today, yCoord);
        CardWrite::Written written;
        try {
            written = CardWrite::write(m_context.db, draft, columns, session.userId, m_today, m_kind);
        } catch (const KivError &error) {
            // The write was rolled back. Changed while the questions were
            // open: ask again. Deleted meanwhile: offer a new card.
            if (error.number() == ErrorNumber::ChangedMeanwhile) {
                // resolveChange may adopt the newer version when the user answers No, so the next
                // pass overwrites; Yes or Cancel end the save.
                if (auto ended = resolveChange(draft))
                    return *ended;
                continue;
            }
            if (error.number() == ErrorNumber::NoCurrentRecord && !draft.isNew()) {
                // Yes clears the reference, so the next pass inserts a new row.
                if (!offerNewCard(draft)) {
                    stopped.showEditorAgain = true;
                    return stopped;
                }
                continue;
            }
            throw;
        }
        // Another user took the card between the early check and the write.
        if (written.heldBy) {
            dialogs.message(QString(), CardLock::heldElsewhereText(*written.heldBy), MessageIcon::None,
                            MessageButtons::Ok);
            return stopped;
        }
        return {SaveOutcome::Status::Saved, written.ref};
    }
}

QString CardSave::saveAsNewText()
{
    return joinLines({CardLock::DeletedText, QStringLiteral("Do you want to save it as a new KivCard?")});
}

bool CardSave::offerNewCard(CardDraft &draft)
{
    if (m_context.dialogs.message(QString(), saveAsNewText(), MessageIcon::Question, MessageButtons::YesNo)
        != DialogAnswer::Yes)
        return false;
    // A new row: created today, stamped anew.
    draft.kivRef.clear();
    draft.rowVersion = -1;
    draft.wasCompleted = false;
    draft.wasRemoved = false;
    return true;
}

QString CardSave::changedText()
{
    return joinLines({QStringLiteral("This KivCard has been changed by another user since you opened it."),
                      QStringLiteral("Click Yes to reload it with their changes (yours are not saved),"),
                      QStringLiteral("No to save your version over theirs, or Cancel to go back to the card.")});
}

std::optional<SaveOutcome> CardSave::resolveChange(CardDraft &draft)
{
    // A negative version, meaning no version column or a row about to be made new, skips the
    // check. Returning nothing lets the save go on.
    if (draft.rowVersion < 0)
        return std::nullopt;
    const std::optional<qint64> now = CardWrite::currentVersion(m_context.db, draft.ref());
    if (!now || *now == draft.rowVersion)
        return std::nullopt;  // unchanged (or gone: the write says so)
    SaveOutcome stopped{SaveOutcome::Status::Stopped};
    stopped.showEditorAgain = true;
    // Read at version 5 and now at 7: Yes asks for a reload, No adopts 7 so the update expects it,
    // and Cancel returns to the editor.
    switch (m_context.dialogs.message(ChangedTitle, changedText(), MessageIcon::Question, MessageButtons::YesNoCancel)) {
    case DialogAnswer::Yes:
        stopped.reload = true;
        return stopped;
    case DialogAnswer::No:
        draft.rowVersion = *now;  // the user has seen the change and saves over it
        return std::nullopt;
    default:
        return stopped;
    }
}

bool CardSave::confirmBookings(const CardDraft &draft, const HideEditor &hideEditor)
{
    const ProjectSettings &settings = m_context.session.settings;
    BookingQuery query;
    query.startDate = draft.startDate;
    query.endDate = draft.endDate;
    query.startTime = draft.startTime;
    query.endTime = draft.endTime;
    // Bookings are counted in the panel the card will be filed in.
    query.panel = CardWrite::savedPanel(draft.owningPanel, settings.panelsMax).value_or(0);
    query.ownRef = draft.isNew() ? 0 : draft.ref();

    // When a hideEditor callback is given, the editor is hidden before each question; only Yes
    // confirms.
    const auto ask = [&](const OverbookingQuestion &question) {
        if (hideEditor)
            hideEditor();
        return m_context.dialogs.message(question.title, question.text, MessageIcon::None, MessageButtons::YesNo)
               == DialogAnswer::Yes;
    };
    return Overbooking::confirm(m_context.db, query, settings.timeBandUnits, {}, ask);
}
