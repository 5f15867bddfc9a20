/*
 * Places a card by its start time on a time-banded board; an unset band start, interval or start
 * time counts as midnight, so an unset interval fails as a band with no length.
 */
#include "board/verticalposition.h"

#include "common/kiverror.h"
#include "store/projectsession.h"

namespace VerticalPosition {

double byStartTime(const ProjectSettings &settings, int slotSpacing, const QTime &startTime)
{
    const QTime bandStart = settings.timeBandStart.isValid() ? settings.timeBandStart : QTime(0, 0);
    const QTime interval = settings.timeBandInterval.isValid() ? settings.timeBandInterval : QTime(0, 0);
    const int bandMinutes = interval.hour() * 60 + interval.minute();
    if (bandMinutes == 0)
        throw KivError(ErrorNumber::DivisionByZero, QStringLiteral("Division by zero"), QStringLiteral("KivCards"));
    const int minutes = bandStart.secsTo(startTime.isValid() ? startTime : QTime(0, 0)) / 60;
    // E.g. band start 08:00, interval 00:30, one unit, spacing 300, start 09:00: 600 + 60 × 300 /
    // 30 = 1200.
    return FirstBand + double(minutes) * slotSpacing * settings.timeBandUnits / bandMinutes;
}

}  // namespace VerticalPosition
