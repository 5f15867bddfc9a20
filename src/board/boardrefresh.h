#pragma once

#include "board/boardmessages.h"
#include "board/boardmodel.h"
#include "board/cardheading.h"
#include "board/cardplacement.h"
#include "board/cardselection.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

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

// The rows one at a time, as the query hands them over.
class Reader {
public:
    // Builds and runs the query; throws KivError as CardSelection::boardQuery
    // and ProjectDatabase::exec do.
    Reader(ProjectDatabase &db, const CardSelection &selection, const QString &captionColumn,
           RowOrder order = RowOrder::Selection);

    // Reads the next row into row; false after the last.
    bool read(CardRow &row);
    // Moves past the next row without reading it; false after the last.
    bool skip() { return m_rows.next(); }

private:
    struct Layout {
        CardHeading::CaptionKind captionKind = CardHeading::CaptionKind::Text;
        int captionIndex = 0;  // the caption's column in the query
        int versionIndex = -1;  // Row_Version's column, when the project has it
        QStringList columns;
    };
    static Layout layout(ProjectDatabase &db, const CardSelection &selection, const QString &captionColumn);
    QDate storedDate(const QVariant &value);
    QString caption(const QVariant &value) const;

    const Layout m_layout;
    QSqlQuery m_rows;
    // The last date read: the cards of a board share few dates.
    bool m_anyDate = false;
    int m_year = 0, m_month = 0, m_day = 0;
    QDate m_date;
};

// Every row.
QList<CardRow> fetch(ProjectDatabase &db, const CardSelection &selection, const QString &captionColumn,
                     RowOrder order = RowOrder::Selection);

}  // namespace BoardRows

// RefreshBoard without the widgets: selects the displayed cards, places them
// and says what the refresh has to say, in order. The caller clears and
// repaints the board, works the pointer and the refresh timer, and reports a
// KivError that comes out of refresh() under "MainRefresh". boardBusy is set
// while the refresh runs and cleared when it ends, also when it ends with
// an error.
class BoardRefresher {
public:
    using Clock = std::function<QDateTime()>;

    explicit BoardRefresher(AppContext &context);

    // The time the reminder rule works from (the system clock by default).
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Shows the placed cards on the board. Given, it is called once the cards
    // are placed and before anything is said (no cards, slots exhausted, a
    // band full, the reminder), so the messages stand over the new board.
    using Drawing = std::function<void(const BoardContents &contents)>;
    void drawWith(Drawing drawing) { m_draw = std::move(drawing); }

    // Given, what the board has said before is not said again (the board
    // window keeps one memory for all its refreshes); without it every
    // refresh says everything.
    void rememberWith(BoardMessageMemory &memory) { m_memory = &memory; }

    RefreshOutcome refresh(const QDate &displayed, int panelCount, int slotsPerPanel);

    // The refresh button's tool tip after n cards were loaded.
    static QString refreshToolTip(int cardCount, qint32 refreshInterval);

    static inline const QString NoCardsText = QStringLiteral("There are No KivCards for this date");
    static inline const QString SlotsExhaustedText = QStringLiteral("You need to increase the number of slots or panels");

private:
    bool confirmAssistMode();
    void say(const PlacementEvent &event);
    // False for a layout message this board has already shown.
    bool firstTime(const QString &title, const QString &text);
    bool anyNewReminder(const QList<DueReminder> &due);

    AppContext &m_context;
    Clock m_clock;
    Drawing m_draw;
    BoardMessageMemory *m_memory = nullptr;
};
