/*
 * Prepares everything the card editor shows before its windows open. run wraps load and turns any
 * KivError into a message, while still returning whatever load had filled in. load seeds the draft
 * from the board, applies user rights and the template case, and then either reads an existing
 * card or prepares a new one; it ends by filling the panel list, captions and drop-down flags. An
 * existing card is read through lockAndRead, which calls readLocked repeatedly until the card is
 * locked, turns out to have no row, or the user settles for view-only.
 */
#include "editor/cardloader.h"

#include "common/errornumbers.h"
#include "common/colour.h"
#include "board/datededuction.h"
#include "editor/dropdownlists.h"
#include "editor/editorlabels.h"
#include "editor/panellist.h"
#include "common/errorreport.h"
#include "store/appcontext.h"
#include "store/cardlock.h"
#include "editor/fieldrules.h"
#include "store/cardrecord.h"
#include "store/sqlvalue.h"
#include "store/schema.h"
#include "users/userrights.h"

#include <QSqlRecord>
#include "board/boardgeometry.h"

CardLoader::CardLoader(AppContext &context, const QDate &today) : m_context(context), m_today(today) {}

QString CardLoader::outOfRangeText()
{
    return joinLines({QStringLiteral("This record is Black to highlight the fact that the panel is out of Range, "
                                     "please select a panel"),
                      QStringLiteral("from the drop down, then click the check box to save and correct the record")});
}

QString CardLoader::missingColumnText(const KivError &error)
{
    return joinLines({QStringLiteral("I suspect a new version of the database has been issued,"),
                      QStringLiteral("and as yet you have not converted to it, or else someone may have tampered "
                                     "with it"),
                      QString(),
                      error.description() + QStringLiteral(", ") + QString::number(error.number())
                          + QStringLiteral(", ") + error.source()});
}

QString CardLoader::printToolTipFor(qint64 openCardRef)
{
    return QStringLiteral("Print details for this card #") + QString::number(openCardRef);
}

QString CardLoader::elapsedToolTip(const QDate &start, const QDate &today)
{
    return QString::number(start.daysTo(today)) + QStringLiteral(" days elapsed until today");
}

// load writes into loaded as it goes, so after an error the partly filled result is still
// returned. A missing column gets its own message instead of the general error report.
EditorLoad CardLoader::run(EditorRequest &request, const EditorBoard &board)
{
    EditorLoad loaded;
    try {
        load(request, board, loaded);
    } catch (const KivError &error) {
        if (error.number() == ErrorNumber::ColumnMissing)
            m_context.dialogs.message(Operation, missingColumnText(error), MessageIcon::None, MessageButtons::Ok);
        else
            ErrorReport(m_context).report(error, Operation);
    }
    return loaded;
}

void CardLoader::load(EditorRequest &request, const EditorBoard &board, EditorLoad &into)
{
    const ProjectSession &session = m_context.session;
    // cardY starts at 0 and newCardY keeps the clicked y; readCard later replaces cardY with the
    // stored Y_Coord.
    into.draft.cardY = 0;
    into.draft.newCardY = request.position.y;
    // Both dates start as the board's date. A readable stored date, or a deduced date for a new
    // card, replaces them later.
    into.draft.startDate = board.date;
    into.draft.endDate = board.date;
    // Built from the reference as requested, before a template swaps its own in; a new card
    // therefore shows #0.
    into.printToolTip = printToolTipFor(request.cardRef);
    if (!UserRights::canChange(session)) {
        into.doneAllowed = false;
        into.replicateAllowed = false;
    }
    // A template is read like an existing card, but fastCreate stops readCard from locking it and
    // from copying its reference, version, dates and completed/removed flags. Only its panel,
    // colour, times, texts, memo and position are taken over.
    if (request.templateRef > 0) {
        request.cardRef = request.templateRef;
        into.fastCreate = true;
        into.replicateAllowed = false;
    }

    if (request.cardRef != 0) {
        readCard(request.cardRef, into);
        // readCard found no row and has already told the user, so the rest of the load is skipped.
        if (into.gone)
            return;
    } else {
        prepareNewCard(request, board, into);
    }

    into.panelEntries = PanelList::entries(board.panelHeadings, m_context.document.flipMode());
    into.captions = EditorLabels::captions(m_context.db);
    into.fieldHasList = FieldLists::flags(m_context.db);
    // Works from the draft's panel text, which both branches above set.
    into.panelSelection = PanelList::selectionFor(into.draft.owningPanel, int(into.panelEntries.size()));
}

QString CardLoader::openElsewhereText(const CardLock::Holder &holder)
{
    return joinLines({holder.userId + QStringLiteral(" has this KivCard open."),
                      QStringLiteral("You may look at it, but only ") + holder.userId
                          + QStringLiteral(" can save it until they have finished."),
                      QStringLiteral("Click Retry to wait until they have finished and try again, or Cancel to look "
                                     "at it without saving.")});
}

QString CardLoader::staleLockText(const CardLock::Holder &holder)
{
    return joinLines({holder.userId + QStringLiteral(" opened this KivCard and was last seen working on it at ")
                          + holder.lastSeen.toString(QStringLiteral("yyyy-MM-dd hh:mm"))
                          + QStringLiteral("; their program may have stopped."),
                      QStringLiteral("Click Yes to take the KivCard over, or No to look at it without saving.")});
}

QString CardLoader::viewOnlyText(const QString &otherUser)
{
    return otherUser + QStringLiteral(" has this KivCard open: you may look at it but not save it.");
}

// Without lock the row is read plainly and no holder is returned, so a user without rights or a
// template read is never asked about other users.
CardLoader::LockedRead CardLoader::readLocked(qint64 ref, bool lock, bool takeOverStale)
{
    ProjectDatabase &db = m_context.db;
    const QString select = QStringLiteral("SELECT * FROM tblKivCards WHERE Kiv_Ref = ?");
    if (!lock)
        return {db.first(select, {ref}), std::nullopt};
    // Read and locked together: nobody can delete or change the card between
    // the two.
    Transaction transaction(db);
    LockedRead read{db.first(select, {ref}), CardLock::holder(db, ref, m_context.session.userId)};
    if (!read.row)
        return read;  // rolled back: nothing to lock
    // These early returns leave the transaction uncommitted, so the lock is not taken. A stale
    // holder is passed over only when takeOverStale is set.
    if (read.holder && !(read.holder->stale && takeOverStale))
        return read;  // rolled back: the other user keeps the card
    CardLock::take(db, m_context.session.userId, ref, m_today);
    transaction.commit();
    // Cleared once the lock is taken, so that lockAndRead sees no holder even after taking over a
    // stale lock.
    read.holder.reset();
    return read;
}

std::optional<QSqlRecord> CardLoader::lockAndRead(qint64 ref, bool lock, EditorLoad &into)
{
    Dialogs &dialogs = m_context.dialogs;
    bool takeOver = false;
    // Each pass reads the row again, because the card can vanish or be released while a dialog is
    // open.
    for (;;) {
        LockedRead read = readLocked(ref, lock, takeOver);
        if (!read.row) {
            into.gone = true;
            dialogs.message(QString(), CardLock::DeletedText, MessageIcon::None, MessageButtons::Ok);
            return std::nullopt;
        }
        if (!read.holder)
            return read.row;
        const CardLock::Holder &holder = *read.holder;
        if (holder.stale) {
            // Yes on a stale lock repeats the loop with takeOver set, so the next readLocked takes
            // the lock instead of returning the holder.
            takeOver = dialogs.message(OpenElsewhereTitle, staleLockText(holder), MessageIcon::Question,
                                       MessageButtons::YesNo)
                       == DialogAnswer::Yes;
            if (takeOver)
                continue;
        } else if (dialogs.message(OpenElsewhereTitle, openElsewhereText(holder), MessageIcon::Information,
                                   MessageButtons::RetryCancel)
                   == DialogAnswer::Retry) {
            continue;
        }
        // View-only turns off Done and Replicate, so this editor cannot save or copy the card.
        into.viewOnlyText = viewOnlyText(holder.userId);
        into.doneAllowed = false;
        into.replicateAllowed = false;
        return read.row;
    }
}

void CardLoader::readCard(qint64 ref, EditorLoad &into)
{
    const ProjectSession &session = m_context.session;
    const ProjectSettings &settings = session.settings;
    CardDraft &draft = into.draft;
    m_context.db.ensureOpen();
    const bool fastCreate = into.fastCreate;
    // No lock is taken for a user without change rights, for a template, or on a read-only
    // database.
    const bool lock = UserRights::canChange(session) && !fastCreate && !m_context.db.isReadOnly();
    const auto row = lockAndRead(ref, lock, into);
    if (!row)
        return;
    const CardRecord card = CardRecord::fromRecord(*row);

    if (!fastCreate) {
        draft.kivRef = QString::number(card.kivRef);
        // A table without the version column gives -1, and the save then skips its
        // changed-by-another-user check, because resolveChange returns at once on a negative
        // version.
        draft.rowVersion = row->contains(Schema::RowVersionColumn)
                               ? row->value(Schema::RowVersionColumn).toLongLong()
                               : -1;
    }
    // A NULL Colour takes the project default rather than whatever CardRecord made of it.
    draft.colour = row->value(QStringLiteral("Colour")).isNull() ? FieldRules::defaultCardColour(settings) : card.colour;

    draft.owningPanel = SqlValue::text(row->value(QStringLiteral("Owning_Panel")));
    // An out-of-range panel is only reported here and the draft keeps the stored text. On saving,
    // savedPanel files any such number in panel 1.
    if (card.owningPanel < 1 || card.owningPanel > settings.panelsMax)
        m_context.dialogs.message(OutOfRangeTitle, outOfRangeText(), MessageIcon::None, MessageButtons::Ok);

    // Reset first so that a template never carries the markers. The save stamps completion and
    // removal dates only when a flag goes from false to true against these.
    draft.wasCompleted = false;
    draft.wasRemoved = false;
    if (!fastCreate) {
        draft.completed = draft.wasCompleted = card.completed;
        draft.removed = draft.wasRemoved = card.removed;
        // A stored date the program cannot read is kept as its text.
        const FieldRules::StoredDate start = FieldRules::storedDate(row->value(QStringLiteral("Kiv_Start")));
        const FieldRules::StoredDate end = FieldRules::storedDate(row->value(QStringLiteral("Kiv_End")));
        draft.unreadableStart = start.unreadable;
        draft.unreadableEnd = end.unreadable;
        // An unreadable or missing date keeps the board's date and gets no tooltip. A start three
        // days before today gives "3 days elapsed until today".
        if (start.date.isValid()) {
            draft.startDate = start.date;
            into.startDateToolTip = elapsedToolTip(start.date, m_today);
        }
        if (end.date.isValid())
            draft.endDate = end.date;
    }
    if (card.startTime.isValid())
        draft.startTime = card.startTime;
    if (card.endTime.isValid())
        draft.endTime = card.endTime;

    // Kiv3 to Kiv20: eighteen text fields, the same count as fieldHasList.
    for (int n = 3; n <= 20; ++n)
        draft.text(n) = card.text(n);
    draft.memo = card.kivMemo;
    // A NULL Y_Coord shows as empty text, while cardY still takes the rounded stored number.
    draft.yCoordText = card.yCoordNull ? QString() : QString::number(card.yCoord);
    draft.cardY = roundHalfEven(card.yCoord);
}

void CardLoader::prepareNewCard(const EditorRequest &request, const EditorBoard &board, EditorLoad &into)
{
    const ProjectSettings &settings = m_context.session.settings;
    const BoardDocument &document = m_context.document;
    CardDraft &draft = into.draft;
    draft.colour = FieldRules::defaultCardColour(settings);

    // Deduction runs only with the option on and a period view shown. The next-month result is
    // only reported, and the board's date stays.
    if (document.options.deduceDate && !document.periodView().isEmpty()) {
        const auto deduced =
            DateDeduction::forPanel(document.periodView(), board.date, request.panel, document.options.ignorePanel1);
        if (deduced.kind == DateDeduction::Result::Kind::NextMonth) {
            m_context.dialogs.message(QString(), DateDeduction::NextMonthText, MessageIcon::None,
                                      MessageButtons::Ok);
        } else if (deduced.deduced()) {
            draft.startDate = deduced.date;
            draft.endDate = deduced.date;
        }
    }

    if (settings.timeBanding) {
        // An invalid click time counts as midnight, and a midnight click gets the 12:00–12:30
        // slot.
        const QTime click = request.position.time.isValid() ? request.position.time : QTime(0, 0);
        if (click == QTime(0, 0)) {
            draft.startTime = QTime(12, 0);
            draft.endTime = QTime(12, 30);
        } else {
            draft.startTime = click;
            const QTime interval = settings.timeBandInterval.isValid() ? settings.timeBandInterval : QTime(0, 0);
            // The interval is read as a duration: a 10:00 click with a 00:15 interval ends at
            // 10:15. QTime::addSecs wraps, so 23:50 plus 00:30 gives 00:20.
            draft.endTime = click.addSecs(QTime(0, 0).secsTo(interval));
        }
    }

    draft.owningPanel = QString::number(request.panel);
    draft.completed = false;
    draft.removed = false;
    // Replicate and Print stay off because the card has no row yet.
    into.replicateAllowed = false;
    into.printAllowed = false;
    draft.kiv.fill(QString());
    draft.memo.clear();
}
