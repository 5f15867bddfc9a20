#include "board/dragdrop.h"

#include "board/datededuction.h"
#include "common/moveicons.h"
#include "board/verticalposition.h"
#include "common/errorreport.h"
#include "store/appcontext.h"
#include "store/cardlock.h"
#include "store/batchcardwriter.h"
#include "store/cardrecord.h"
#include "store/orgsettings.h"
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

qint32 prepareOpen(ProgramState &state, int button)
{
    state.clickedCardButton = qint16(button);
    state.openCardRef = state.cardRefs.value(button, 0);
    return state.openCardRef;
}

QString dragIcon(const AppContext &context, const QString &programFolder)
{
    return MoveIcons::inUse(context.settings.user(context.state.userId, QStringLiteral("moveicon")), programFolder);
}

}  // namespace CardPress

namespace PanelPress {

namespace {

constexpr int SecondsPerDay = 24 * 60 * 60;

int secondsOf(const QTime &time) { return time.isValid() ? QTime(0, 0).secsTo(time) : 0; }

}  // namespace

void press(ProgramState &state, double y)
{
    y = VerticalPosition::atLeastFirstSlot(y, state.timeBanding);
    state.newCardY = float(y);
    if (state.slotSpacing == 0 || state.timeBandUnits == 0)
        throw KivError(ErrorNumber::DivisionByZero, QStringLiteral("Division by zero"), QStringLiteral("KivCards"));
    const double bands = (y - VerticalPosition::FirstBand) / state.slotSpacing / state.timeBandUnits;
    const double seconds = secondsOf(state.timeBandStart) + bands * secondsOf(state.timeBandInterval);
    qint64 minutes = qint64(std::floor(seconds / 60.0)) * 60;
    minutes %= SecondsPerDay;
    if (minutes < 0)
        minutes += SecondsPerDay;
    state.clickTime = QTime(0, 0).addSecs(int(minutes));
}

bool pressReporting(AppContext &context, double y)
{
    return ErrorReport(context).guard(Operation, [&] { press(context.state, y); });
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

// What a drop writes, worked out from the card as it is stored before
// anything is written, and what it has to say first.
struct DropPlan {
    CardColumns columns;
    QString notice;  // said before the write; empty: nothing to say
};

DropPlan planMove(AppContext &context, qint32 ref, int targetPanel, double y, const QDate &displayed)
{
    const ProgramState &state = context.state;
    const auto row = context.db.first(QStringLiteral("SELECT * FROM tblKivCards WHERE Kiv_Ref = ?"), {ref});
    if (!row)
        throw KivError(ErrorNumber::NoCurrentRecord,
                       QStringLiteral("No current record: KivCard %1 is no longer in the project.").arg(ref),
                       QStringLiteral("KivCards"));
    const CardRecord card = CardRecord::fromRecord(*row);

    DropPlan plan;
    plan.columns.append({QStringLiteral("Owning_Panel"), targetPanel});
    if (state.timeBanding) {
        plan.columns.append({QStringLiteral("Start_Time"), SqlValue::time(state.clickTime)});
        plan.columns.append(
            {QStringLiteral("End_Time"), SqlValue::time(state.clickTime.addSecs(durationMinutes(card) * 60))});
    }
    if (state.deduceDate && !state.periodView.isEmpty()) {
        const auto deduced = DateDeduction::forPanel(state.periodView, displayed, targetPanel, state.ignorePanel1);
        if (deduced.kind == DateDeduction::Result::Kind::NextMonth) {
            plan.notice = DateDeduction::NextMonthText;
        } else if (deduced.deduced()) {
            const qint64 days =
                card.kivStart.isValid() && card.kivEnd.isValid() ? card.kivStart.daysTo(card.kivEnd) : 0;
            plan.columns.append({QStringLiteral("Kiv_Start"), SqlValue::date(deduced.date)});
            plan.columns.append({QStringLiteral("Kiv_End"), SqlValue::date(deduced.date.addDays(days))});
        }
    }
    plan.columns.append({QStringLiteral("X_Coord"), 0});
    plan.columns.append({QStringLiteral("Y_Coord"), y});
    return plan;
}

// Asks first, then writes: the message (if any) is shown before the write
// lock is taken, so that no other user's save waits on an open box. A card
// another user has open in the editor is not moved: that user's login is
// returned (the card lock binds a drop exactly as it binds a save).
std::optional<QString> moveCard(AppContext &context, qint32 ref, int targetPanel, double y, const QDate &displayed)
{
    const QString &userId = context.state.userId;
    if (auto holder = CardLock::heldElsewhere(context.db, ref, userId))
        return holder;
    const DropPlan plan = planMove(context, ref, targetPanel, y, displayed);
    if (!plan.notice.isEmpty())
        context.dialogs.message(QString(), plan.notice, MessageIcon::None, MessageButtons::Ok);

    BatchCardWriter writer(context.db);
    // Again under the write lock: the card may have been opened meanwhile.
    if (auto holder = CardLock::heldElsewhere(context.db, ref, userId))
        return holder;  // rolled back: nothing written
    if (writer.update(ref, plan.columns) == 0)
        throw KivError(ErrorNumber::NoCurrentRecord,
                       QStringLiteral("No current record: KivCard %1 is no longer in the project.").arg(ref),
                       QStringLiteral("KivCards"));
    writer.commit();
    return std::nullopt;
}

}  // namespace

DropOutcome applyDrop(AppContext &context, int button, int targetPanel, double yTwips, const QDate &displayed)
{
    ProgramState &state = context.state;
    if (state.flipMode) {
        context.dialogs.message(FlipTitle, FlipText, MessageIcon::None, MessageButtons::Ok);
        return {};
    }
    if (UserRights::refuse(context, UserRights::Guarded::MoveCards))
        return {};

    const qint32 ref = state.cardRefs.value(button, 0);
    state.openCardRef = ref;
    const double y = VerticalPosition::atLeastFirstSlot(yTwips, state.timeBanding);
    // The drop is a press of the panel; only a time-banded board needs the
    // time under it, so only there does a failed press stop the drop.
    if (!PanelPress::pressReporting(context, y) && state.timeBanding) {
        state.openCardRef = 0;
        return {};
    }

    std::optional<QString> holder;
    const bool moved = ErrorReport(context).guard(Operation, [&] {
        context.db.ensureOpen();
        holder = moveCard(context, ref, targetPanel, y, displayed);
    });
    // A failed drop must not leave the card behind as the one to open next.
    state.openCardRef = 0;
    if (!moved)
        return {};
    if (holder) {
        // Said once the transaction is over; the card stays where it was and
        // the refresh comes back.
        context.dialogs.message(QString(), CardLock::heldElsewhereText(*holder), MessageIcon::None,
                                MessageButtons::Ok);
        return {false, false, true};
    }
    state.newCardY = 0;
    return {true, true, true};
}

}  // namespace DragDrop
