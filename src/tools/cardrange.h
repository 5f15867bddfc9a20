#pragma once

#include "board/cardselection.h"
#include "common/notice.h"

#include <QDate>
#include <QString>

// The cards a transfer or a delete works on: all of them, or ("Selected
// KivCards") the cards of one panel, or of every panel numbered below 99,
// whose start date lies from..to, both days included.
struct CardRange {
    bool selectedOnly = false;
    int panelIndex = -1;  // index in the panel list: panel panelIndex + 1; -1 for all panels
    QDate from, to;
};

namespace CardRangeRules {

// The condition on tblKivCards of a "Selected KivCards" range (no WHERE):
// the panel and the start dates, with bound values.
BoundSql selectedCondition(const CardRange &range);

// Leaving the To picker with a To date before the From date: a warning under
// the dialog's title. Nothing is changed; such a range matches no card.
std::optional<Notice> toDateCheck(const QDate &from, const QDate &to, const QString &title);

}  // namespace CardRangeRules
