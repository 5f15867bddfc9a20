#include "board/dragdrop.h"

#include "board/datededuction.h"
#include "common/moveicons.h"
#include "board/verticalposition.h"
#include "common/errorreport.h"
#include "store/appcontext.h"
#include "store/cardlock.h"
#include "store/cardhistory.h"
#include "store/cardwriter.h"
#include "store/cardrecord.h"
#include "store/sqlvalue.h"
#include "store/schema.h"
#include "users/userrights.h"

#include <QFileInfo>
#include <cmath>

namespace CardPress {

Action forButton(Qt::MouseButton button, bool swapButtons)
{
    if (button != Qt::LeftButton && button != Qt::RightButton)
        return Action::None;
    const bool left = button == Qt::LeftButton;
    return left != swapButtons ? Action::Open : Action::Drag;
}

Qt::MouseButton dragButton(bool swapButtons) { return swapButtons ? Qt::LeftButton : Qt::RightButton; }

EditorRequest openRequest(const BoardDocument &document, int button)
{
    EditorRequest request = EditorRequest::card(document.placement.cardRefs.value(button, 0));
    request.cardButton = button;
    return request;
}

QString dragIcon(const AppContext &context, const QString &programFolder)
{
    return MoveIcons::inUse(context.settings.user(context.session.userId, QStringLiteral("moveicon")), programFolder);
}

}  // namespace CardPress

namespace PanelPress {

namespace {

constexpr int SecondsPerDay = 24 * 60 * 60;

int secondsOf(const QTime &time) { return time.isValid() ? QTime(0, 0).secsTo(time) : 0; }

}  // namespace

void press(BoardDocument &document, const ProjectSettings &settings, double y)
{
    y = VerticalPosition::atLeastFirstSlot(y, settings.timeBanding);
    document.press.y = float(y);
    if (document.geometry.slotSpacing == 0 || settings.timeBandUnits == 0)
        throw KivError(ErrorNumber::DivisionByZero, QStringLiteral("Division by zero"), QStringLiteral("KivCards"));
    const double bands = (y - VerticalPosition::FirstBand) / document.geometry.slotSpacing / settings.timeBandUnits;
    const double seconds = secondsOf(settings.timeBandStart) + bands * secondsOf(settings.timeBandInterval);
    qint64 minutes = qint64(std::floor(seconds / 60.0)) * 60;
    minutes %= SecondsPerDay;
    if (minutes < 0)
        minutes += SecondsPerDay;
    document.press.time = QTime(0, 0).addSecs(int(minutes));
}

bool pressReporting(AppContext &context, double y)
{
    return ErrorReport(context).guard(Operation, [&] { press(context.document, context.session.settings, y); });
}

}  // namespace PanelPress

namespace DragDrop {

namespace {

// The card's length in whole minutes, End_Time - Start_Time.
int durationMinutes(const CardRecord &card)
{
    if (!card.startTime.isValid() || !card.endTime.isValid())
        return 0;
    return card.startTime.secsTo(card.endTime) / 60;
}

// What a drop has to say before it writes: the month view's "next month"
// notice depends on the panel, not on the card.
QString dropNotice(const BoardDocument &document, int targetPanel, const QDate &displayed)
{
    if (!document.options.deduceDate || document.periodView().isEmpty())
        return {};
    const auto deduced =
        DateDeduction::forPanel(document.periodView(), displayed, targetPanel, document.options.ignorePanel1);
    return deduced.kind == DateDeduction::Result::Kind::NextMonth ? DateDeduction::NextMonthText : QString();
}

// What a drop writes, worked out from the card as it is stored now.
CardColumns planMove(const AppContext &context, const CardRecord &card, int targetPanel, double y,
                     const QDate &displayed)
{
    const ProjectSettings &settings = context.session.settings;
    const BoardDocument &document = context.document;
    CardColumns columns;
    columns.append({QStringLiteral("Owning_Panel"), targetPanel});
    if (settings.timeBanding) {
        columns.append({QStringLiteral("Start_Time"), SqlValue::time(document.press.time)});
        columns.append(
            {QStringLiteral("End_Time"), SqlValue::time(document.press.time.addSecs(durationMinutes(card) * 60))});
    }
    if (document.options.deduceDate && !document.periodView().isEmpty()) {
        const auto deduced =
        DateDeduction::forPanel(document.periodView(), displayed, targetPanel, document.options.ignorePanel1);
        if (deduced.deduced()) {
            const qint64 days =
                card.kivStart.isValid() && card.kivEnd.isValid() ? card.kivStart.daysTo(card.kivEnd) : 0;
            columns.append({QStringLiteral("Kiv_Start"), SqlValue::date(deduced.date)});
            columns.append({QStringLiteral("Kiv_End"), SqlValue::date(deduced.date.addDays(days))});
        }
    }
    columns.append({QStringLiteral("X_Coord"), 0});
    columns.append({QStringLiteral("Y_Coord"), y});
    return columns;
}

// Why a drop did not move the card.
struct NotMoved {
    enum class Reason { Held, Changed, Gone } reason;
    QString holder;  // Held: the other user's login
};

// Asks first, then writes: the notice (if any) is shown before the write
// lock is taken, so that no other user's save waits on an open box. Under the
// write lock the card is read again and the move planned from that row; it
// is written only over the version the board showed (shownVersion, -1: not
// known) and not while another user has it open in the editor (the card lock
// binds a drop exactly as it binds a save).
std::optional<NotMoved> moveCard(AppContext &context, qint64 ref, qint64 shownVersion, int targetPanel, double y,
                                 const QDate &displayed)
{
    const QString &userId = context.session.userId;
    if (auto holder = CardLock::heldElsewhere(context.db, ref, userId))
        return NotMoved{NotMoved::Reason::Held, *holder};
    const QString notice = dropNotice(context.document, targetPanel, displayed);
    if (!notice.isEmpty())
        context.dialogs.message(QString(), notice, MessageIcon::None, MessageButtons::Ok);

    CardWriter writer(context.db, CardHistory::Kind::Drop);
    // Again under the write lock: the card may have been opened meanwhile.
    if (auto holder = CardLock::heldElsewhere(context.db, ref, userId))
        return NotMoved{NotMoved::Reason::Held, *holder};  // rolled back: nothing written
    const auto row = context.db.first(QStringLiteral("SELECT * FROM tblKivCards WHERE Kiv_Ref = ?"), {ref});
    if (!row)
        return NotMoved{NotMoved::Reason::Gone, {}};
    const bool versioned = shownVersion >= 0 && row->contains(Schema::RowVersionColumn);
    if (versioned && row->value(Schema::RowVersionColumn).toLongLong() != shownVersion)
        return NotMoved{NotMoved::Reason::Changed, {}};
    const CardColumns columns = planMove(context, CardRecord::fromRecord(*row), targetPanel, y, displayed);
    if (writer.update(ref, columns, versioned ? shownVersion : -1) == 0)
        return NotMoved{NotMoved::Reason::Changed, {}};
    writer.commit();
    return std::nullopt;
}

}  // namespace

DropOutcome applyDrop(AppContext &context, int button, int targetPanel, double yTwips, const QDate &displayed)
{
    ProjectSettings &settings = context.session.settings;
    BoardDocument &document = context.document;
    if (document.flipMode()) {
        context.dialogs.message(FlipTitle, FlipText, MessageIcon::None, MessageButtons::Ok);
        return {};
    }
    if (UserRights::refuse(context, UserRights::Guarded::MoveCards))
        return {};

    const qint64 ref = document.placement.cardRefs.value(button, 0);
    const double y = VerticalPosition::atLeastFirstSlot(yTwips, settings.timeBanding);
    // The drop is a press of the panel; only a time-banded board needs the
    // time under it, so only there does a failed press stop the drop.
    if (!PanelPress::pressReporting(context, y) && settings.timeBanding)
        return {};

    std::optional<NotMoved> notMoved;
    const qint64 shownVersion = document.placement.cardVersions.value(button, -1);
    const bool moved = ErrorReport(context).guard(Operation, [&] {
        context.db.ensureOpen();
        notMoved = moveCard(context, ref, shownVersion, targetPanel, y, displayed);
    });
    if (!moved)
        return {};
    // Said once the transaction is over; the card stays where it was and
    // the refresh comes back.
    if (!notMoved) {
        document.press.y = 0;
        return {true, true, true};
    }
    switch (notMoved->reason) {
    case NotMoved::Reason::Held:
        context.dialogs.message(QString(), CardLock::heldElsewhereText(notMoved->holder), MessageIcon::None,
                                MessageButtons::Ok);
        return {false, false, true};
    case NotMoved::Reason::Gone:
        context.dialogs.message(QString(), CardLock::DeletedText, MessageIcon::None, MessageButtons::Ok);
        return {false, true, true};
    case NotMoved::Reason::Changed:
        break;
    }
    const bool refresh = context.dialogs.message(ChangedTitle, changedText(), MessageIcon::Question,
                                                 MessageButtons::YesNo)
                         == DialogAnswer::Yes;
    return {false, refresh, true};
}

QString changedText()
{
    return joinLines({QStringLiteral("This KivCard has been changed by another user since your board showed it, "
                                     "so it has not been moved."),
                      QStringLiteral("Click Yes to refresh the board and see their change, or No to leave the board "
                                     "as it is.")});
}

}  // namespace DragDrop
