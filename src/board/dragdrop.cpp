#include "board/dragdrop.h"

#include "editor/datededuction.h"
#include "editor/verticalposition.h"
#include "mainwindow/errorreport.h"
#include "store/appcontext.h"
#include "store/cardlock.h"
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

QString dragIcon(const AppContext &context)
{
    const QString path = context.settings.user(context.state.userId, QStringLiteral("moveicon"));
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

}  // namespace CardPress

namespace PanelPress {

namespace {

constexpr qint32 DivisionByZero = 11;
constexpr int SecondsPerDay = 24 * 60 * 60;

int secondsOf(const QTime &time) { return time.isValid() ? QTime(0, 0).secsTo(time) : 0; }

}  // namespace

void press(ProgramState &state, double y)
{
    if (y < VerticalPosition::FirstSlot && !state.timeBanding)
        y = VerticalPosition::FirstSlot;
    state.newCardY = float(y);
    if (state.slotSpacing == 0 || state.timeBandUnits == 0)
        throw KivError(DivisionByZero, QStringLiteral("Division by zero"), QStringLiteral("KivCards"));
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

constexpr qint32 NoCurrentRecord = 3021;

// The card's length in whole minutes, End_Time - Start_Time.
int durationMinutes(const CardRecord &card)
{
    if (!card.startTime.isValid() || !card.endTime.isValid())
        return 0;
    return card.startTime.secsTo(card.endTime) / 60;
}

// Moves the card, unless another user has it open in the editor: then
// nothing is written and that user's login is returned.
std::optional<QString> moveCard(AppContext &context, qint32 ref, int targetPanel, double y, const QDate &displayed)
{
    ProgramState &state = context.state;
    Transaction transaction(context.db);
    // The card lock binds a drop exactly as it binds a save.
    if (auto holder = CardLock::heldElsewhere(context.db, ref, state.userId))
        return holder;
    const auto row = context.db.first(QStringLiteral("SELECT * FROM tblKivCards WHERE Kiv_Ref = ?"), {ref});
    if (!row)
        throw KivError(NoCurrentRecord,
                       QStringLiteral("No current record: KivCard %1 is no longer in the project.").arg(ref),
                       QStringLiteral("KivCards"));
    const CardRecord card = CardRecord::fromRecord(*row);

    QStringList assignments{QStringLiteral("Owning_Panel = ?")};
    QVariantList values{targetPanel};
    if (state.timeBanding) {
        assignments << QStringLiteral("Start_Time = ?") << QStringLiteral("End_Time = ?");
        values << SqlValue::time(state.clickTime)
               << SqlValue::time(state.clickTime.addSecs(durationMinutes(card) * 60));
    }
    if (state.deduceDate && !state.periodView.isEmpty()) {
        const auto deduced = DateDeduction::forPanel(state.periodView, displayed, targetPanel, state.ignorePanel1);
        if (deduced.kind == DateDeduction::Result::Kind::NextMonth) {
            context.dialogs.message(QString(), DateDeduction::NextMonthText, MessageIcon::None, MessageButtons::Ok);
        } else if (deduced.deduced()) {
            const qint64 days =
                card.kivStart.isValid() && card.kivEnd.isValid() ? card.kivStart.daysTo(card.kivEnd) : 0;
            assignments << QStringLiteral("Kiv_Start = ?") << QStringLiteral("Kiv_End = ?");
            values << SqlValue::date(deduced.date) << SqlValue::date(deduced.date.addDays(days));
        }
    }
    assignments << QStringLiteral("X_Coord = 0") << QStringLiteral("Y_Coord = ?");
    values << y << ref;
    context.db.exec(QStringLiteral("UPDATE tblKivCards SET %1 WHERE Kiv_Ref = ?").arg(assignments.join(QStringLiteral(", "))),
                    values);
    transaction.commit();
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
    double y = yTwips;
    if (y < VerticalPosition::FirstSlot && !state.timeBanding)
        y = VerticalPosition::FirstSlot;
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
