/*
 * Drives one simulated planner through the program's own board, editor and tool code, picking one
 * operation per step by weighted chance. A write first journals an intent under a new sequence
 * number, runs with the dialog answers set by m_dialogs.begin, then journals an outcome whose
 * verdict comes from settle. A read journals a single line. settle latches m_connectionLost on a
 * Lost verdict; idle, start and refreshIfChanged stop on it, and reconnect reports it. Tokens,
 * rare values, created refs and caption words gathered by earlier steps feed later find, replace
 * and replicate steps.
 */
#include "soak/soakplanner.h"

#include "board/boardrefresh.h"
#include "board/boardsnapshot.h"
#include "board/dragdrop.h"
#include "common/errorreport.h"
#include "editor/cardloader.h"
#include "editor/cardsave.h"
#include "editor/replicaterun.h"
#include "soak/soakjournal.h"
#include "store/appcontext.h"
#include "store/cardhistory.h"
#include "store/cardlock.h"
#include "store/userregistry.h"
#include "tools/findquery.h"
#include "tools/replacecommand.h"
#include "users/userrights.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTimer>

namespace {

// The operations' names in the error report, as the windows' handlers name theirs.
const QString StartOperation = QStringLiteral("Form Load");
const QString BoardOperation = QStringLiteral("DTPicker1 Change");
const QString RefreshOperation = QStringLiteral("MainRefresh");
const QString FindOperation = QStringLiteral("Find Button Clicked");
const QString FastListOperation = FastCreate::ValuesOperation;

// The free-text fields the planners write their tokens to.
constexpr int RareField = 7;   // replaced across the cards that carry a value
constexpr int TokenField = 8;  // the last token written to the card

// How often each operation comes up in the office's day, out of 100.
struct Mix {
    // The weights add up to 100, so step's pick in 0..99 always lands on exactly one operation.
    int board = 10, save = 30, drop = 15, replicate = 6, find = 15, replace = 8, fastCreate = 16;
};

// Builds a field's column name from its number; replace looks for the field whose column matches
// RareField's.
QString fieldColumn(int n) { return QStringLiteral("Kiv%1").arg(n); }

// Waits with the events handled (the server's announcements arrive).
void wait(int ms)
{
    // Zero or a negative wait returns at once without starting an event loop.
    if (ms <= 0)
        return;
    QEventLoop loop;
    // The single-shot timer quits the local loop after ms, so queued events, including the
    // server's announcements, are handled while waiting.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

// The session's user, its full rights and the database login are set before any operation, so
// every journalled operation runs as this login.
SoakPlanner::SoakPlanner(AppContext &context, SoakDialogs &dialogs, SoakJournalWriter &journal, SoakPlannerSetup setup,
                         quint64 seed)
    : m_context(context), m_dialogs(dialogs), m_journal(journal), m_setup(std::move(setup)), m_random(seed),
      m_watch(context.db)
{
    m_context.session.userId = m_setup.login;
    m_context.session.userStrength = UserRights::Full;
    m_context.db.setUserLogin(m_setup.login);
}

QString SoakPlanner::token(QChar kind, qint64 seq) const
{
    // The process number is zero-padded to 3 digits and seq to 6, for example process 12, kind
    // 'f', seq 405 gives p012f000405; larger numbers only get wider.
    return QStringLiteral("p%1%2%3").arg(m_setup.process, 3, 10, QLatin1Char('0')).arg(kind).arg(seq, 6, 10, QLatin1Char('0'));
}

qint64 SoakPlanner::intent(const QString &kind, QJsonObject line)
{
    // Pre-increment makes the first intent 1; callers that write a token before the intent predict
    // it as m_seq + 1.
    line.insert(QStringLiteral("seq"), ++m_seq);
    line.insert(QStringLiteral("kind"), kind);
    m_journal.write(SoakJournal::Intent, line);
    return m_seq;
}

void SoakPlanner::note(qint64 seq, QJsonObject line)
{
    line.insert(QStringLiteral("seq"), seq);
    m_journal.write(SoakJournal::Note, line);
}

void SoakPlanner::outcome(qint64 seq, const QString &kind, const QElapsedTimer &clock, const SoakVerdict &verdict,
                          QJsonObject line, double thoughtMs)
{
    line.insert(QStringLiteral("seq"), seq);
    line.insert(QStringLiteral("kind"), kind);
    // The planner's own reading time (thoughtMs) is subtracted, so ms counts only the program's
    // work, in fractional milliseconds.
    line.insert(QStringLiteral("ms"), double(clock.nsecsElapsed()) / 1e6 - thoughtMs);
    line.insert(QStringLiteral("result"), verdict.result);
    if (!verdict.message.isEmpty())
        line.insert(QStringLiteral("message"), verdict.message);
    m_journal.write(SoakJournal::Outcome, line);
}

void SoakPlanner::read(const QString &kind, const QElapsedTimer &clock, const SoakVerdict &verdict)
{
    // Read lines carry no seq, since no intent pairs with them.
    QJsonObject line{{QStringLiteral("kind"), kind},
                     {QStringLiteral("ms"), double(clock.nsecsElapsed()) / 1e6},
                     {QStringLiteral("result"), verdict.result}};
    if (!verdict.message.isEmpty())
        line.insert(QStringLiteral("message"), verdict.message);
    m_journal.write(SoakJournal::Read, line);
}

SoakVerdict SoakPlanner::settle(bool done, const QString &whyNotDone)
{
    const SoakVerdict verdict = m_dialogs.verdict(done, whyNotDone);
    // The lost flag only latches here; step and reconnect are what clear it.
    if (verdict.result == SoakJournal::Lost)
        m_connectionLost = true;
    return verdict;
}

void SoakPlanner::idle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    // left is recomputed from the total elapsed time, so the 100 ms slices and the refresh checks
    // between them do not stretch the whole wait.
    for (qint64 left = ms; left > 0; left = ms - clock.elapsed()) {
        wait(int(std::min<qint64>(left, 100)));
        refreshIfChanged();
        if (m_connectionLost)
            return;
    }
}

void SoakPlanner::start()
{
    m_dialogs.begin();
    ErrorReport(m_context).guard(StartOperation, [&] { UserRegistry::recordOpen(m_context.db, m_setup.login, today()); });
    settle(true);
    // The board is read only when recording the open left the connection alive.
    if (!m_connectionLost)
        openBoard();
}

void SoakPlanner::step()
{
    // Cleared first so that each step's verdict stands on its own.
    m_connectionLost = false;
    if (!m_board) {
        openBoard();
        return;
    }
    const Mix mix;
    int pick = int(m_random.bounded(100u));
    // take subtracts each weight in turn and succeeds once pick goes below zero; for example pick
    // 45: 45-10=35, 35-30=5, 5-15<0, so it drops a card.
    const auto take = [&pick](int weight) { return (pick -= weight) < 0; };
    if (take(mix.board))
        openBoard();
    else if (take(mix.save))
        openAndSave();
    else if (take(mix.drop))
        drop();
    else if (take(mix.replicate))
        replicate();
    else if (take(mix.find))
        find();
    else if (take(mix.replace))
        replace();
    else
        fastCreate();
}

void SoakPlanner::openBoard()
{
    // None appears three times, Week twice and Month once, so a random pick gives them 3:2:1 odds.
    static const QStringList periods{PeriodView::None, PeriodView::None, PeriodView::None, PeriodView::Week,
                                     PeriodView::Week, PeriodView::Month};
    Board board;
    // The day is drawn evenly from firstDay to lastDay inclusive, hence the +1.
    board.date = m_setup.firstDay.addDays(m_random.bounded(qint64(m_setup.firstDay.daysTo(m_setup.lastDay) + 1)));
    BoardRequest request{board.date, m_setup.login, periods.at(m_random.bounded(qsizetype(periods.size()))),
                         DateView::Equal};
    QElapsedTimer clock;
    clock.start();
    m_dialogs.begin();
    const bool ok = ErrorReport(m_context).guard(BoardOperation, [&] {
        // beforeLoad precedes the read; afterLoad follows only once the read has succeeded and the
        // board has been stored.
        m_watch.beforeLoad();
        const BoardSnapshot snapshot = BoardSnapshotMaker(m_context).make(request);
        board.panelCount = snapshot.layout.geometry.panelCount();
        board.slotCount = snapshot.layout.geometry.slotCount();
        // About one caption in ten is kept, up to 200, as search words for find.
        for (const PlacedCard &card : snapshot.outcome.contents.cards)
            if (!card.caption.isEmpty() && m_words.size() < 200 && m_random.bounded(10u) == 0)
                m_words << card.caption;
    });
    read(SoakJournal::Board, clock, settle(ok));
    if (!ok) {
        // A failed read clears the board, so the next step reads one again before anything else.
        m_board.reset();
        return;
    }
    m_board = board;
    // Some planners drop cards onto another day of a week or month board.
    m_context.document.options.deduceDate = m_random.bounded(2u) == 0;
    m_watch.afterLoad();
}

void SoakPlanner::refreshIfChanged()
{
    // Nothing is checked without a board or after the connection was lost.
    if (!m_board || m_connectionLost)
        return;
    bool changed = false;
    m_dialogs.begin();
    if (!ErrorReport(m_context).guard(RefreshOperation, [&] { changed = m_watch.changed(); })) {
        // A failure checking the change signal is settled as not done, which may mark the
        // connection lost.
        settle(false);
        return;
    }
    if (changed)
        refresh();
}

void SoakPlanner::refresh()
{
    QElapsedTimer clock;
    clock.start();
    m_dialogs.begin();
    const bool done = ErrorReport(m_context).guard(RefreshOperation, [&] {
        m_watch.beforeLoad();
        // The panel and slot counts are those the last full board read found.
        BoardRefresher(m_context).refresh(m_board->date, m_board->panelCount, m_board->slotCount);
    });
    read(SoakJournal::Refresh, clock, settle(done));
    if (done)
        m_watch.afterLoad();
}

std::optional<int> SoakPlanner::anyButton()
{
    // Buttons are the keys of cardRefs; each maps to the ref of the card it shows.
    const QList<int> buttons = m_context.document.placement.cardRefs.keys();
    if (buttons.isEmpty())
        return std::nullopt;
    return buttons.at(m_random.bounded(qsizetype(buttons.size())));
}

void SoakPlanner::openAndSave()
{
    const auto button = anyButton();
    if (!button) {
        openBoard();
        return;
    }
    const qint64 ref = m_context.document.placement.cardRefs.value(*button);

    // The editor's Load takes the card's lock. Another user's live lock:
    // look at the card only; a stale one: take the card over.
    QElapsedTimer clock;
    clock.start();
    m_dialogs.begin([](const SoakDialogs::Shown &box) -> std::optional<DialogAnswer> {
        if (box.title == CardLoader::OpenElsewhereTitle)
            return box.buttons == MessageButtons::RetryCancel ? DialogAnswer::Cancel : DialogAnswer::Yes;
        return std::nullopt;
    });
    EditorRequest request = EditorRequest::card(ref);
    const EditorLoad loaded = CardLoader(m_context, today()).run(request, {m_board->date, {}});
    // The card is edited only when it still exists, has no view-only reason and is not a new
    // draft; the view-only text doubles as the verdict's reason.
    const bool editable = !loaded.gone && loaded.viewOnlyText.isEmpty() && !loaded.draft.isNew();
    read(SoakJournal::Open, clock, settle(editable, loaded.viewOnlyText));
    if (!editable)
        return;

    // A card open in the editor: no refresh meanwhile.
    wait(between(100, m_setup.thinkMs));

    CardDraft draft = loaded.draft;
    // The token must carry the number that intent will give this save, which is m_seq + 1 until
    // intent runs.
    const qint64 seq = m_seq + 1;
    const QString mark = token(QLatin1Char('s'), seq);
    // The token is appended after a space, or stands alone on an empty memo.
    draft.memo = draft.memo.isEmpty() ? mark : draft.memo + QLatin1Char(' ') + mark;
    draft.text(TokenField) = mark;
    intent(SoakJournal::Save, {{QStringLiteral("ref"), ref},
                               {QStringLiteral("read"), draft.rowVersion},
                               {QStringLiteral("token"), mark}});
    // Changed by someone else since it was opened: mostly take their version
    // (reload) or go back to the card; now and then save over theirs, which
    // the journal notes with the version the question was about.
    m_dialogs.begin([&](const SoakDialogs::Shown &box) -> std::optional<DialogAnswer> {
        if (box.title != CardSave::ChangedTitle)
            return std::nullopt;
        // Choices 1 and 2 reload (Yes), 3 goes back to the card (Cancel), and 0, one time in four,
        // saves over theirs (No); the version is noted only when the card still has one.
        const quint32 choice = m_random.bounded(4u);
        if (choice != 0)
            return choice == 3 ? DialogAnswer::Cancel : DialogAnswer::Yes;
        if (const auto now = CardWrite::currentVersion(m_context.db, ref))
            note(seq, {{QStringLiteral("asked"), *now}});
        return DialogAnswer::No;
    });
    // Restarted so the outcome's ms covers only the save, not the open or the editing wait.
    clock.start();
    const SaveOutcome saved = CardSave(m_context, today(), CardHistory::Kind::Save).save(draft);
    const SoakVerdict verdict = settle(saved.saved());
    outcome(seq, SoakJournal::Save, clock, verdict,
            {{QStringLiteral("ref"), saved.ref}, {QStringLiteral("guard"), draft.rowVersion}});
    if (saved.saved()) {
        // Only a committed token joins m_tokens, so find searches only for text that was saved.
        m_tokens << mark;
        return;
    }
    // The editor is left without saving: its lock goes.
    if (!m_connectionLost) {
        // Skipped once the connection is lost; a failed release is ignored.
        try {
            CardLock::release(m_context.db, m_setup.login, today());
        } catch (const KivError &) {
        }
    }
}

void SoakPlanner::drop()
{
    const auto button = anyButton();
    if (!button) {
        openBoard();
        return;
    }
    const BoardPlacement &placement = m_context.document.placement;
    const qint64 ref = placement.cardRefs.value(*button);
    // -1 stands in the journal when the board holds no version for the button.
    const qint64 shown = placement.cardVersions.value(*button, -1);
    // Panels are picked from 1 to panelCount, and panel 1 is still used when the board reports
    // none.
    const int panel = between(1, std::max(1, m_board->panelCount));
    // Anywhere down the panel; never exactly where the card was, so the move
    // always changes the card.
    const double y = 950 + between(0, 4000) + m_random.generateDouble();

    // The intent is journalled before applyDrop writes anything.
    const qint64 seq = intent(SoakJournal::Drop, {{QStringLiteral("ref"), ref}, {QStringLiteral("read"), shown}});
    QElapsedTimer clock;
    clock.start();
    m_dialogs.begin();  // changed meanwhile: Yes, refresh the board
    const DropOutcome dropped = DragDrop::applyDrop(m_context, *button, panel, y, m_board->date);
    outcome(seq, SoakJournal::Drop, clock, settle(dropped.moved), {{QStringLiteral("ref"), ref}});
    // Re-reads the board when the drop asks for it, unless the connection went.
    if (dropped.refreshBoard && !m_connectionLost)
        refresh();
}

void SoakPlanner::replicate()
{
    qint64 ref = 0;
    // Half the time one of its own fast-created cards is copied, when there is any; otherwise a
    // card from the board, or a board read when it shows none.
    if (!m_created.isEmpty() && m_random.bounded(2u) == 0) {
        ref = m_created.at(m_random.bounded(qsizetype(m_created.size())));
    } else if (const auto button = anyButton()) {
        ref = m_context.document.placement.cardRefs.value(*button);
    } else {
        openBoard();
        return;
    }
    std::optional<CardDraft> card;
    m_dialogs.begin();
    // A failed load of the source card is settled as not done, without an intent.
    if (!ErrorReport(m_context).guard(ReplicateRun::Operation, [&] { card = ReplicateRun::savedCard(m_context.db, ref); })) {
        settle(false);
        return;
    }
    if (!card)
        return;  // gone since the board showed it
    ReplicateRequest request;
    request.option = ReplicateOption::Daily;
    // 2 to 4 daily copies, starting the day after the board's day.
    const int count = between(2, 4);
    request.countText = QString::number(count);
    request.from = m_board->date.addDays(1);

    const qint64 seq = intent(SoakJournal::Replicate, {{QStringLiteral("ref"), ref}, {QStringLiteral("count"), count}});
    QElapsedTimer clock;
    clock.start();
    m_dialogs.begin();
    const ReplicateOutcome copied = ReplicateRun(m_context, today(), m_board->date).run(*card, request);
    QJsonArray created;
    for (const qint64 each : copied.created)
        created.append(each);
    outcome(seq, SoakJournal::Replicate, clock, settle(copied.done()), {{QStringLiteral("created"), created}});
    const QString rare = card->text(RareField);
    // After a successful copy, the source card's RareField value becomes a replace candidate,
    // added once.
    if (copied.done() && !rare.isEmpty() && !m_rareValues.contains(rare))
        m_rareValues << rare;
}

void SoakPlanner::find()
{
    QString term;
    // 0 searches a committed token, 1 the first word of a seen caption, and 2, or a choice whose
    // list is empty, falls back to the fixed term.
    const quint32 choice = m_random.bounded(3u);
    if (choice == 0 && !m_tokens.isEmpty())
        term = m_tokens.at(m_random.bounded(qsizetype(m_tokens.size())));
    else if (choice == 1 && !m_words.isEmpty())
        term = m_words.at(m_random.bounded(qsizetype(m_words.size()))).section(QLatin1Char(' '), 0, 0);
    if (term.trimmed().isEmpty())
        term = QStringLiteral("Road");
    FindCriteria criteria;
    criteria.pressFind(term, FindScope::AllDates, m_board->date);
    QElapsedTimer clock;
    clock.start();
    m_dialogs.begin();
    const bool done = ErrorReport(m_context).guard(FindOperation, [&] {
        FindSearch::run(m_context.db, criteria, FindScope::AllDates, m_board->date);
    });
    read(SoakJournal::Find, clock, settle(done));
}

void SoakPlanner::replace()
{
    // Without a rare value there is nothing to replace, so a fast create is done instead, which
    // makes one.
    if (m_rareValues.isEmpty()) {
        fastCreate();
        return;
    }
    m_dialogs.begin();
    // The replace field is looked up once and kept; when several match, the last one wins, and
    // with none found the step ends without journalling.
    if (!m_replaceField) {
        const bool loaded = ErrorReport(m_context).guard(ReplaceCommand::Operation, [&] {
            for (const ReplaceField &field : ReplaceFields::load(m_context.db, m_context.session))
                if (field.column == fieldColumn(RareField))
                    m_replaceField = field;
        });
        if (!loaded) {
            settle(false);
            return;
        }
        if (!m_replaceField)
            return;
    }
    const qsizetype pick = m_random.bounded(m_rareValues.size());
    const QString before = m_rareValues.at(pick);
    // Predicted as the number the intent below will give, so the new token matches it.
    const qint64 seq = m_seq + 1;
    const QString after = token(QLatin1Char('r'), seq);
    ReplaceRequest request;
    request.field = m_replaceField;
    request.useDisplayedDate = false;
    request.displayed = m_board->date;
    request.find = before;
    request.replace = after;

    intent(SoakJournal::Replace, {{QStringLiteral("find"), before}, {QStringLiteral("replace"), after}});
    // The planner reads the count before saying Yes; the journal notes it.
    static const QRegularExpression counted(QStringLiteral("^(\\d+) KivCards are about to be changed"));
    int thought = 0;  // the planner's reading is not the program's time
    m_dialogs.begin([&](const SoakDialogs::Shown &box) -> std::optional<DialogAnswer> {
        const auto match = counted.match(box.text);
        if (!match.hasMatch())
            return std::nullopt;
        note(seq, {{QStringLiteral("count"), match.captured(1).toInt()}});
        thought = between(50, 400);
        // The wait runs while the clock is going; outcome subtracts it again through thought.
        wait(thought);
        return DialogAnswer::Yes;
    });
    QElapsedTimer clock;
    clock.start();
    ReplaceOutcome replaced;
    ErrorReport(m_context).guard(ReplaceCommand::Operation, [&] { replaced = ReplaceCommand(m_context).run(request); });
    // The status alone decides success; the guard's own result is not consulted.
    const bool done = replaced.status == ReplaceOutcome::Status::Replaced;
    outcome(seq, SoakJournal::Replace, clock, settle(done), {{QStringLiteral("count"), qint64(replaced.count)}}, thought);
    if (done) {
        // The rare value becomes the new token, so a later replace looks for what is now on the
        // cards.
        m_rareValues[pick] = after;
        m_tokens << after;
    } else if (replaced.status == ReplaceOutcome::Status::NothingFound) {
        m_rareValues.removeAt(pick);  // someone else's replace took it
    }
}

void SoakPlanner::fastCreate()
{
    m_dialogs.begin();
    // The fast-create list is built once, from the first field only; with no fields, or no
    // entries, the step ends.
    if (!m_fastList) {
        QElapsedTimer clock;
        clock.start();
        const bool listed = ErrorReport(m_context).guard(FastListOperation, [&] {
            const QList<FastCreateField> fields = FastCreate::fields(m_context.db);
            if (fields.isEmpty())
                return;
            FastCreateList list;
            list.reset(fields.first().column, m_context.document.options.ignorePanel1,
                       FastCreate::values(m_context.db, fields.first().column, m_context.document.options.ignorePanel1));
            m_fastList = list;
        });
        read(QStringLiteral("fast create list"), clock, settle(listed));
        if (!m_fastList || m_fastList->entries().isEmpty())
            return;
    }
    const QList<FastCreateEntry> &entries = m_fastList->entries();
    const qint64 templateRef = entries.at(m_random.bounded(qsizetype(entries.size()))).templateRef;

    m_dialogs.begin();
    EditorRequest request = EditorRequest::fromTemplate(templateRef);
    const EditorLoad loaded = CardLoader(m_context, today()).run(request, {m_board->date, {}});
    // A gone template or a load that is not a fast create is settled as not done, before any
    // intent.
    if (loaded.gone || !loaded.fastCreate) {
        settle(false);
        return;
    }
    CardDraft draft = loaded.draft;
    // Predicted as the number intent gives below, as in openAndSave.
    const qint64 seq = m_seq + 1;
    const QString mark = token(QLatin1Char('f'), seq);
    draft.memo = mark;
    draft.text(RareField) = mark;
    draft.text(TokenField) = mark;
    intent(SoakJournal::FastCreate, {{QStringLiteral("template"), templateRef}, {QStringLiteral("token"), mark}});
    QElapsedTimer clock;
    clock.start();
    m_dialogs.begin();
    const SaveOutcome saved = CardSave(m_context, today(), CardHistory::Kind::FastCreate).save(draft);
    outcome(seq, SoakJournal::FastCreate, clock, settle(saved.saved()), {{QStringLiteral("ref"), saved.ref}});
    if (!saved.saved())
        return;
    m_tokens << mark;
    // The new card's token is also a rare value and its ref a replicate source, so later steps can
    // spread it and rewrite it.
    m_rareValues << mark;
    m_created << saved.ref;
    try {
        // Failing to add the new card to the list is ignored; the save already stands.
        m_fastList->merge(m_context.db, saved.ref);
    } catch (const KivError &) {
    }
}

bool SoakPlanner::reconnect(const QDateTime &until)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        try {
            m_context.db.replace();
            m_context.db.ensureOpen();
            m_context.db.scalar(QStringLiteral("SELECT 1"));
            break;
        } catch (const KivError &) {
            // The deadline is checked only after a failed try, so a success past it still counts.
            if (QDateTime::currentDateTime() >= until)
                return false;
            wait(500);
        }
    }
    // The journal records how long the server took to answer again.
    m_journal.write(SoakJournal::Reconnect, {{QStringLiteral("ms"), clock.elapsed()}});
    m_connectionLost = false;
    // The board is dropped so start reads one afresh.
    m_board.reset();
    start();
    // True only when start's operations kept the new connection.
    return !m_connectionLost;
}

void SoakPlanner::finish()
{
    try {
        // Releases whatever lock this login still holds; errors are ignored, since the run is
        // ending.
        CardLock::release(m_context.db, m_setup.login, today());
    } catch (const KivError &) {
    }
}
