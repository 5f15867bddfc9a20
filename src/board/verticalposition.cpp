#include "board/verticalposition.h"

#include "common/kiverror.h"
#include "store/programstate.h"

namespace VerticalPosition {

double byStartTime(const ProgramState &state, const QTime &startTime)
{
    const QTime bandStart = state.timeBandStart.isValid() ? state.timeBandStart : QTime(0, 0);
    const QTime interval = state.timeBandInterval.isValid() ? state.timeBandInterval : QTime(0, 0);
    const int bandMinutes = interval.hour() * 60 + interval.minute();
    if (bandMinutes == 0)
        throw KivError(ErrorNumber::DivisionByZero, QStringLiteral("Division by zero"), QStringLiteral("KivCards"));
    const int minutes = bandStart.secsTo(startTime.isValid() ? startTime : QTime(0, 0)) / 60;
    return FirstBand + double(minutes) * state.slotSpacing * state.timeBandUnits / bandMinutes;
}

}  // namespace VerticalPosition
