#pragma once

#include "board/boardgeometry.h"
#include "board/boardmodel.h"
#include "common/kiverror.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QTime>
#include <QVarLengthArray>

#include <optional>

class BoardDocument;
struct ProjectSettings;

// One selected card, as placement reads it.
struct CardRow {
    qint64 ref = 0;
    int owningPanel = 0;  // 0 for Null
    QDate kivStart;
    QTime startTime;      // invalid for Null
    QTime endTime;
    quint32 colour = 0;
    bool completed = false;
    double yCoord = 0;
    bool yCoordNull = true;
    QString caption;      // the heading column's text
    QString kiv3, kiv4, kiv5, kiv6;
    qint64 rowVersion = -1;  // Row_Version as read; -1 when the project has none
};
Q_DECLARE_TYPEINFO(CardRow, Q_RELOCATABLE_TYPE);

struct TimeBandSettings {
    QTime start;
    QTime interval;
    int units = 0;  // slots per band
    int count = 0;  // bands on the time scale
};

struct ReminderSettings {
    bool enabled = false;  // dates in use and "Remind me" on
    QDate today;
    QTime now;
    qint32 refreshInterval = 0;  // milliseconds
};

// Everything placement reads besides the rows.
struct PlacementSettings {
    int panelCount = 0;     // panels on the board
    int slotsPerPanel = 0;
    int slotSpacing = 350;
    int panelsMax = 32;
    bool useSticky = false;
    bool flipMode = false;
    bool timeBanding = false;
    bool blockTime = false;
    bool showCount = false;
    bool useSmallFonts = false;
    std::optional<quint32> completedColour;
    TimeBandSettings bands;
    ReminderSettings reminder;

    // The top of a panel's first card; the next slot is one spacing lower.
    static constexpr int FirstSlotTop = 660;
    static constexpr int CardHeight = BoardGeometry::CardHeight;
    int panelHeight() const { return slotsPerPanel * slotSpacing + BoardGeometry::PanelHeightExtra; }

    static PlacementSettings forBoard(const ProjectSettings &settings, const BoardDocument &document,
                                      int panelCount, int slotsPerPanel, const QDateTime &now);
};

// The time-band bookkeeping that lasts from card to card (tbLastSlot,
// tbLastPanel, bandStackCount).
struct BandTracking {
    int lastSlot = -1;
    int lastPanel = 0;
    int stackCount = 0;
};

// Something placement has to say: a message box, or an error for the error
// report under operation.
struct PlacementEvent {
    BoardMessage message;
    std::optional<KivError> error;
    QString operation;
};

// A card whose reminder is due: the card and its appointment.
struct DueReminder {
    qint64 ref = 0;
    QDate date;
    QTime time;
};

struct PlacementResult {
    BoardContents contents;
    QList<PlacementEvent> events;  // in the order they arose
    QHash<int, qint64> cardRefs;   // button number -> Kiv_Ref
    QHash<int, qint64> cardVersions;  // button number -> Row_Version shown (-1: not known)
    bool slotsExhausted = false;
    bool reminderDue = false;
    QList<DueReminder> dueReminders;  // the cards that made reminderDue
    BandTracking bands;
};

// Turns the selected rows (ordered by panel) into placed cards, captions,
// totals and messages. Stops at a card whose panel lies beyond the board or
// that finds its panel full (slotsExhausted).
PlacementResult placeCards(const QList<CardRow> &rows, const PlacementSettings &settings,
                           BandTracking bands = {});

// Sticky placement: a card sits where it was dropped (its bottom edge at
// Y_Coord, at least 950); cards dropped close together cascade 100 twips
// apart.
class StickyPositions {
public:
    int top(int panel, bool firstInPanel, const CardRow &row);

private:
    struct Column {
        double last = 0;
        double stack = 0;
    };
    QHash<int, Column> m_columns;
};

// PlaceInTimeBand: where a card goes in the panel's time bands, with the
// messages that go with it. Errors are reported under "Time Band Position"
// and leave the card where it was.
class TimeBandPlacer {
public:
    TimeBandPlacer(const PlacementSettings &settings, BandTracking &tracking, QList<PlacementEvent> &events);

    // Moves card (already at its slot-order top) into its band.
    void place(PlacedCard &card, const QTime &startTime, const QTime &endTime);
    bool outsideBandScope() const { return m_outsideScope; }

    // The messages after the last card: too few slots for the bands, and
    // cards outside the panel.
    void finish();

private:
    void say(const QString &text, MessageIcon icon = MessageIcon::None);
    void fail(qint32 number, const QString &description);

    const PlacementSettings &m_settings;
    BandTracking &m_tracking;
    QList<PlacementEvent> &m_events;
    bool m_outsideScope = false;
};

namespace ReminderRule {
// A card of today, not completed, starting after now - 2 minutes and before
// now + the refresh interval.
bool isDue(const CardRow &row, const ReminderSettings &settings);
// "You have an appointment booked during the next ..."
QString text(qint32 refreshInterval);
// "h:mm : user you have a reminder"
QString title(const QTime &now, const QString &userId);
}  // namespace ReminderRule

// placeCards() one row at a time, so that the rows can be placed as they are
// read. Reminders are marked in finish(), from the time given there; the
// reminder times in the settings are not used.
class CardPlacer {
public:
    // expectedCards: room made up front for that many placed cards.
    CardPlacer(const PlacementSettings &settings, BandTracking bands, qsizetype expectedCards = 0);
    CardPlacer(const CardPlacer &) = delete;
    CardPlacer &operator=(const CardPlacer &) = delete;

    // Places the next row. False when placement stops at this row (which is
    // not placed) or stopped before it.
    bool place(const CardRow &row);
    bool stopped() const { return m_stopped; }
    // The placement, once all rows are in (call once). Reminders, when the
    // settings turn them on, are due as of today and now.
    PlacementResult finish(const QDate &today, const QTime &now);

private:
    struct PanelRun {
        int count = 0;
        qint64 seconds = 0;
    };
    // What the reminder rule reads of a placed card.
    struct ReminderInput {
        QDate kivStart;
        QTime startTime;
        bool completed = false;
    };

    PlacementSettings m_settings;
    BandTracking m_bands;
    PlacementResult m_result;
    bool m_sticky = false;
    bool m_totals = false;
    bool m_stopped = false;
    QVarLengthArray<PanelRun, 64> m_runs;
    QList<ReminderInput> m_reminders;
    StickyPositions m_stickyPositions;
    TimeBandPlacer m_bandPlacer;
};

// A card's button number is 100 x its panel + its place in the panel, so a
// panel numbers at most a hundred cards before it runs into the next panel's.
constexpr int ButtonsPerPanel = 100;
// The most cards a panel of slotsPerPanel slots shows: one more than its
// slots, as the board always allowed, unless that card's number would be
// another panel's; then the slots (and never more than ButtonsPerPanel).
int lastPosition(int slotsPerPanel);

// A total of seconds as "hh:mm" (hours are not wrapped at 24).
QString hoursText(qint64 seconds);
// The card's tool tip: Kiv3, then ", " and each of Kiv4..Kiv6 that is not empty.
QString cardToolTip(const CardRow &row);
// The panel frame caption with a count: "3  - [2] ".
QString countCaption(int panel, int count);
// A time as the messages show it.
QString messageTime(const QTime &time);
