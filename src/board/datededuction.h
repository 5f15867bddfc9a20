#pragma once

#include <QDate>
#include <QString>

// The date a panel stands for in a period view when Deduce Date is on: in a
// week view the first date panel is Monday, in a month view the 1st, in a
// year view January. Used for a new card started in a panel and for a card
// dropped on one.
namespace DateDeduction {

inline const QString NextMonthText = QStringLiteral("This moves into the next month, the DATE will NOT be DEDUCED");

struct Result {
    enum class Kind {
        None,       // no date for this panel (no period, a quarter, or outside the period's panels)
        Deduced,    // date holds the panel's date
        NextMonth,  // month view: the panel lies past the month's end; nothing is deduced
    };
    Kind kind = Kind::None;
    QDate date;

    bool deduced() const { return kind == Kind::Deduced; }
};

// The date of panel in the period view of the displayed date. The first date
// panel is 2 when panel 1 is ignored, else 1.
Result forPanel(const QString &periodView, const QDate &displayed, int panel, bool ignorePanel1);

}  // namespace DateDeduction
