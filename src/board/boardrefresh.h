#pragma once

#include "board/boardmodel.h"
#include "board/cardplacement.h"
#include "board/cardselection.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

struct AppContext;
class ProjectDatabase;

struct RefreshOutcome {
    bool refreshed = false;   // false: assist mode answered No, the board stays as it was
    BoardContents contents;
    QString refreshToolTip;   // for cmdRefresh
};

// Reads the board's rows: the columns placement needs plus the caption
// column, in one forward pass, columns by position.
namespace BoardRows {
QList<CardRow> fetch(ProjectDatabase &db, const CardSelection &selection, const QString &captionColumn,
                     RowOrder order = RowOrder::Selection);
}

// RefreshBoard without the widgets: selects the displayed cards, places them
// and says what the refresh has to say, in order. The caller clears and
// repaints the board, works the pointer and the refresh timer, and reports a
// KivError that comes out of refresh() under "MainRefresh"; after such an
// error boardBusy stays on until the next refresh completes.
class BoardRefresher {
public:
    using Clock = std::function<QDateTime()>;

    explicit BoardRefresher(AppContext &context);

    // The time the reminder rule works from (the system clock by default).
    void setClock(Clock clock) { m_clock = std::move(clock); }

    RefreshOutcome refresh(const QDate &displayed, int panelCount, int slotsPerPanel);

    // The refresh button's tool tip after n cards were loaded.
    static QString refreshToolTip(int cardCount, qint32 refreshInterval);

    static inline const QString NoCardsText = QStringLiteral("There are No KivCards for this date");
    static inline const QString SlotsExhaustedText = QStringLiteral("You need to increase the number of slots or panels");

private:
    bool confirmAssistMode();
    void say(const PlacementEvent &event);

    AppContext &m_context;
    Clock m_clock;
};
