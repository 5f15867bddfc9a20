/*
 * Turns a panel number into a date inside the displayed date's week, month or year.
 */
#include "board/datededuction.h"

#include "store/boarddocument.h"

namespace DateDeduction {

Result forPanel(const QString &periodView, const QDate &displayed, int panel, bool ignorePanel1)
{
    // Counts panels from the first date panel; for example, panel 3 with ignorePanel1 gives offset
    // 1, which is Tuesday in a week view.
    const int offset = panel - (ignorePanel1 ? 2 : 1);
    Result result;
    if (!displayed.isValid() || offset < 0)
        return result;

    if (periodView == PeriodView::Week) {
        if (offset <= 6)
            result = {Result::Kind::Deduced, displayed.addDays(1 - displayed.dayOfWeek()).addDays(offset)};
    } else if (periodView == PeriodView::Month) {
        if (offset <= 30) {
            // For example, offset 30 in February falls in March, which gives NextMonth and no
            // date.
            const QDate candidate = QDate(displayed.year(), displayed.month(), 1).addDays(offset);
            if (candidate.month() != displayed.month())
                result.kind = Result::Kind::NextMonth;
            else
                result = {Result::Kind::Deduced, candidate};
        }
    } else if (periodView == PeriodView::Year) {
        // January always has the day, so only the move forward can shorten it.
        if (offset <= 11)
            result = {Result::Kind::Deduced, QDate(displayed.year(), 1, displayed.day()).addMonths(offset)};
    }
    // Any other period view, such as a quarter, stays None.
    return result;
}

}  // namespace DateDeduction
