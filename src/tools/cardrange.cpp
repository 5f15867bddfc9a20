/*
 * Builds the SQL condition and bound values of a "Selected KivCards" range, and the warning shown
 * when the To date lies before the From date.
 */
#include "tools/cardrange.h"

#include "store/sqlvalue.h"

namespace CardRangeRules {

namespace {
// Panels numbered 99 and above never show on a board.
constexpr int FirstHiddenPanel = 99;
}  // namespace

BoundSql selectedCondition(const CardRange &range)
{
    BoundSql condition;
    // panelIndex -1 matches every panel below 99; any other index is one less than its panel
    // number, so index 2 gives panel 3.
    if (range.panelIndex < 0) {
        condition.sql = QStringLiteral("Owning_Panel < ?");
        condition.values << FirstHiddenPanel;
    } else {
        condition.sql = QStringLiteral("Owning_Panel = ?");
        condition.values << range.panelIndex + 1;
    }
    // Dates are compared as yyyy-MM-dd text, which sorts like the dates for four-digit years, so
    // both end days are included.
    condition.sql += QStringLiteral(" AND Kiv_Start >= ? AND Kiv_Start <= ?");
    condition.values << SqlValue::date(range.from) << SqlValue::date(range.to);
    return condition;
}

std::optional<Notice> toDateCheck(const QDate &from, const QDate &to, const QString &title)
{
    // Equal dates pass; only a To date strictly before From raises the warning.
    if (!(to < from))
        return std::nullopt;
    return Notice{title,
                  joinLines({QStringLiteral("Your To date is Earlier than your From date"),
                             QStringLiteral("This will cause KivCard selection to fail!")}),
                  MessageIcon::Information};
}

}  // namespace CardRangeRules
