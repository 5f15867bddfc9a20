/*
 * Places a card by its start time on a time-banded board and decides the Y_Coord a save writes,
 * with the remembered click position kept in the shared ProgramState, which forSave reads and then
 * clears.
 */
#include "editor/verticalposition.h"

#include "board/boardgeometry.h"
#include "common/kiverror.h"
#include "editor/carddraft.h"
#include "store/programstate.h"

namespace VerticalPosition {

namespace {

constexpr qint32 DivisionByZero = 11;

int wholeMinutes(int seconds) { return seconds / 60; }

}  // namespace

double byStartTime(const ProgramState &state, const QTime &startTime)
{
    // An unset band start or interval counts as midnight, so an unset interval gives a band of no
    // length and the error below.
    const QTime bandStart = state.timeBandStart.isValid() ? state.timeBandStart : QTime(0, 0);
    const QTime interval = state.timeBandInterval.isValid() ? state.timeBandInterval : QTime(0, 0);
    const int bandMinutes = interval.hour() * 60 + interval.minute();
    if (bandMinutes == 0)
        throw KivError(DivisionByZero, QStringLiteral("Division by zero"), QStringLiteral("KivCards"));
    const int minutes = wholeMinutes(bandStart.secsTo(startTime.isValid() ? startTime : QTime(0, 0)));
    // For example, band start 08:00, start time 09:30, interval 00:30, slotSpacing 100 and
    // timeBandUnits 1 give 600 + 90 × 100 × 1 / 30 = 900; a start before the band start gives
    // negative minutes and a position above 600.
    return FirstBand + double(minutes) * state.slotSpacing * state.timeBandUnits / bandMinutes;
}

QVariant forSave(CardDraft &draft, ProgramState &state)
{
    if (draft.yCoordText == QStringLiteral("0"))
        state.newCardY = state.timeBanding ? float(byStartTime(state, draft.startTime)) : float(FirstSlot);
    if (state.newCardY > 0)
        draft.cardY = roundHalfEven(state.newCardY);

    QVariant yCoord;
    if (!draft.isNew()) {
        bool ok = false;
        const double stored = draft.yCoordText.toDouble(&ok);
        yCoord = ok ? QVariant(stored) : QVariant(QMetaType(QMetaType::Double));
    } else {
        yCoord = draft.cardY > FirstSlot ? double(draft.cardY) : FirstSlot;
    }
    state.newCardY = 0;
    return yCoord;
}

}  // namespace VerticalPosition
