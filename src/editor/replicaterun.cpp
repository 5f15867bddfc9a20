/*
 * Carries out one replication request. run wraps replicate, so a KivError is reported with a note
 * that nothing was added, and a default outcome is returned. replicate checks the count, the range
 * of the copy dates, the retro setting and a large number, in that order, and any of these can
 * stop it before the database is opened. When time banding and conflict warnings are both on,
 * agreedDates asks the overbooking questions date by date. write then inserts the agreed copies
 * through one writer and commits. savedCard reads a stored row back into a CardDraft.
 */
#include "editor/replicaterun.h"

#include "editor/carddraft.h"
#include "editor/fieldrules.h"
#include "editor/overbooking.h"
#include "common/errorreport.h"
#include "store/appcontext.h"
#include "store/cardhistory.h"
#include "store/cardwriter.h"
#include "store/cardrecord.h"
#include "store/daterange.h"
#include "store/sqlvalue.h"

ReplicateRun::ReplicateRun(AppContext &context, const QDate &today, const QDate &boardDate)
    : m_context(context), m_today(today), m_boardDate(boardDate)
{
}

ReplicateOutcome ReplicateRun::run(const CardDraft &card, const ReplicateRequest &request)
{
    try {
        return replicate(card, request);
    } catch (const KivError &error) {
        // The transaction has been rolled back: the report says that nothing
        // of this run was written.
        const KivError told(error.number(), joinLines({error.description(), ReplicateRules::NothingAddedText}), error.source());
        ErrorReport(m_context).report(told, Operation);
        return {};
    }
}

ReplicateOutcome ReplicateRun::replicate(const CardDraft &card, const ReplicateRequest &request)
{
    ProjectSettings &settings = m_context.session.settings;
    BoardDocument &document = m_context.document;
    Dialogs &dialogs = m_context.dialogs;
    // Every early return below uses this stopped outcome, with nothing written.
    ReplicateOutcome stopped;
    stopped.status = ReplicateOutcome::Status::Stopped;

    const auto number = ReplicateRules::count(request.option, request.countText);
    if (const auto *refused = std::get_if<Notice>(&number)) {
        showNotice(dialogs, *refused);
        // Only a refused count asks the dialog to put focus back in the number box.
        stopped.focusCount = true;
        return stopped;
    }
    const int occasions = std::get<int>(number);
    const QList<QDate> dates = ReplicateRules::dates(request.option, request.from, occasions, card.startDate);
    if (const auto outside = ReplicateRules::outsideDates(card, dates)) {
        dialogs.message(DateRange::Title, *outside, MessageIcon::Warning, MessageButtons::Ok);
        return stopped;
    }

    // Only the starting date is compared with today.
    if (!settings.allowRetro && request.from < m_today) {
        dialogs.message(ReplicateRules::RetroTitle, ReplicateRules::retroText(), MessageIcon::None,
                        MessageButtons::Ok);
        return stopped;
    }
    if (ReplicateRules::asksLargeNumber(request.option, occasions)
        && dialogs.message(ReplicateRules::LargeNumberTitle, ReplicateRules::largeNumberText(occasions),
                           MessageIcon::None, MessageButtons::YesNo)
               != DialogAnswer::Yes)
        return stopped;

    m_context.db.ensureOpen();
    // Without time banding or warnings, every date is taken without a question.
    const QList<QDate> agreed =
        settings.timeBanding && request.warnConflicts ? agreedDates(card, dates) : dates;

    ReplicateOutcome outcome;
    // A No part way through still writes the dates agreed before it. The outcome is then Stopped,
    // so the dialog stays open.
    outcome.status = agreed.size() == dates.size() ? ReplicateOutcome::Status::Done : ReplicateOutcome::Status::Stopped;
    outcome.dates = agreed;
    if (!agreed.isEmpty()) {
        // The busy callback is optional. It is turned off again on both the success path and the
        // throw path, so the pointer never stays busy.
        if (m_busy)
            m_busy(true);
        try {
            outcome.created = write(card, agreed);
        } catch (const KivError &) {
            if (m_busy)
                m_busy(false);
            // Rethrown so that run reports it.
            throw;
        }
        if (m_busy)
            m_busy(false);
    }
    // A replication uses up the board's press.
    document.press.y = 0;
    // The colour is reported whenever the card is completed, even when no copy was written.
    if (card.completed)
        outcome.editorColour = ReplicateRules::copyColour(card, settings);
    // Copies on the board's date are drawn when the editor is left; a later
    // run onto another date does not take that back.
    if (!outcome.created.isEmpty() && request.from == m_boardDate)
        document.refreshAfterEdit = true;

    if (outcome.done()) {
        // For WeeksAhead the number is the weeks, not the cards.
        outcome.message = ReplicateRules::countMessage(request.option, occasions);
        dialogs.message(QString(), outcome.message, MessageIcon::None, MessageButtons::Ok);
    }
    return outcome;
}

QList<QDate> ReplicateRun::agreedDates(const CardDraft &card, const QList<QDate> &dates)
{
    // Dates, panel and times are set once and ownRef stays 0. Each copy is checked as a new card,
    // so a booking starting at the same moment counts.
    BookingQuery query;
    query.startTime = card.startTime;
    query.endTime = card.endTime;
    query.panel = card.owningPanel.trimmed().toInt();
    const Overbooking::Titles titles{ReplicateRules::EarlierTitle, ReplicateRules::LaterTitle};
    const auto ask = [this](const OverbookingQuestion &question) {
        return m_context.dialogs.message(question.title, question.text, MessageIcon::None, MessageButtons::YesNo)
               == DialogAnswer::Yes;
    };

    // The copies of one run lie on different dates, so a copy never counts
    // as a booking of another: every question can be asked before any write.
    QList<QDate> agreed;
    for (const QDate &date : dates) {
        query.startDate = date;
        query.endDate = date;
        // A No on either check for a date ends the loop; later dates are not asked about.
        if (!Overbooking::confirm(m_context.db, query, m_context.session.settings.timeBandUnits, titles, ask))
            break;
        agreed << date;
    }
    return agreed;
}

QList<qint64> ReplicateRun::write(const CardDraft &card, const QList<QDate> &dates)
{
    QList<qint64> refs;
    // One writer for all copies, committed only after every insert; a throw skips the commit.
    CardWriter writer(m_context.db, CardHistory::Kind::Replicate);
    for (const QDate &date : dates)
        refs << writer.insert(ReplicateRules::copyOf(card, m_context.session, date, m_today));
    writer.commit();
    return refs;
}

std::optional<CardDraft> ReplicateRun::savedCard(ProjectDatabase &db, qint64 ref)
{
    // A missing ref gives nothing rather than an empty card.
    const auto row = db.first(QStringLiteral("SELECT * FROM tblKivCards WHERE Kiv_Ref = ?"), {ref});
    if (!row)
        return std::nullopt;
    const CardRecord record = CardRecord::fromRecord(*row);
    CardDraft card;
    card.kivRef = QString::number(record.kivRef);
    card.owningPanel = SqlValue::text(row->value(QStringLiteral("Owning_Panel")));
    // The dates come from the row's raw values through storedDate, which also records whether each
    // could be read.
    const FieldRules::StoredDate start = FieldRules::storedDate(row->value(QStringLiteral("Kiv_Start")));
    const FieldRules::StoredDate end = FieldRules::storedDate(row->value(QStringLiteral("Kiv_End")));
    card.startDate = start.date;
    card.unreadableStart = start.unreadable;
    card.endDate = end.date;
    card.unreadableEnd = end.unreadable;
    // Invalid stored times leave the draft's default times in place.
    if (record.startTime.isValid())
        card.startTime = record.startTime;
    if (record.endTime.isValid())
        card.endTime = record.endTime;
    card.kiv = record.kiv;
    card.memo = record.kivMemo;
    card.completed = card.wasCompleted = record.completed;
    card.removed = card.wasRemoved = record.removed;
    card.colour = record.colour;
    // A Null position becomes empty text, which copyOf turns back into Null.
    card.yCoordText = record.yCoordNull ? QString() : QString::number(record.yCoord);
    return card;
}
