/*
 * Turns the selected card rows into placed cards: button numbers, tops, heights, colours, tool
 * tips, panel captions and hour totals, with the messages and errors that go with them.
 * PlacementSettings::forBoard gathers what placement reads. CardPlacer takes the rows one at a
 * time in panel order, counts each panel's cards in m_runs, and stops for good once a card falls
 * beyond the board or finds its panel full. Each card's top comes from slot order or from
 * StickyPositions; with time banding, TimeBandPlacer then moves it into its band, keeping
 * BandTracking from card to card. finish() marks due reminders, adds the closing band messages and
 * hands over the result.
 */
#include "board/cardplacement.h"

#include "board/verticalposition.h"
#include "common/dialogs.h"
#include "common/errornumbers.h"
#include "store/boarddocument.h"
#include "store/projectsession.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace {

const QString TimeBandOperation = QStringLiteral("Time Band Position");

// Whole minutes from one time of day to another (negative when to is earlier).
int minutesBetween(const QTime &from, const QTime &to)
{
    // Integer division truncates toward zero, so -90 seconds gives -1 minute and -30 seconds gives
    // 0.
    return from.secsTo(to) / 60;
}

qint64 durationSeconds(const CardRow &row)
{
    // A card missing either time adds nothing to its panel's total.
    if (!row.startTime.isValid() || !row.endTime.isValid())
        return 0;
    return row.startTime.secsTo(row.endTime);
}

}  // namespace

PlacementSettings PlacementSettings::forBoard(const ProjectSettings &settings, const BoardDocument &document,
                                              int panelCount, int slotsPerPanel, const QDateTime &now)
{
    PlacementSettings s;
    s.panelCount = panelCount;
    s.slotsPerPanel = slotsPerPanel;
    const BoardMeasures &measures = document.geometry;
    const BoardViewOptions &options = document.options;
    // A stored spacing of zero or less falls back to the spacing derived from slotsPerPanel.
    s.slotSpacing = measures.slotSpacing > 0 ? measures.slotSpacing : BoardGeometry::slotSpacingFor(slotsPerPanel);
    s.panelsMax = settings.panelsMax;
    s.useSticky = settings.useSticky;
    s.flipMode = document.flipMode();
    s.timeBanding = settings.timeBanding;
    s.blockTime = options.blockTime;
    s.showCount = options.showCount;
    s.useSmallFonts = options.useSmallFonts;
    bool ok = false;
    // The colour is held as text. Text that does not parse leaves completedColour empty, and
    // completed cards then keep their own colour.
    const quint32 completed = settings.cardCompColour.toUInt(&ok);
    if (ok)
        s.completedColour = completed;
    s.bands = {settings.timeBandStart, settings.timeBandInterval, settings.timeBandUnits, measures.timeBandCount};
    // Reminders are on only when the project uses dates and the board's Remind me option is set.
    s.reminder = {settings.useDate && options.remindMe, now.date(), now.time(), options.refreshInterval};
    return s;
}

int lastPosition(int slotsPerPanel)
{
    // Worked values: 20 slots gives 21 and 99 gives 100. For 100 slots, 101 exceeds
    // ButtonsPerPanel, so the result is 100. For 150 slots the result is min(150, 100) = 100.
    const int oneMore = slotsPerPanel + 1;
    return std::min(oneMore <= ButtonsPerPanel ? oneMore : slotsPerPanel, ButtonsPerPanel);
}

QString hoursText(qint64 seconds)
{
    // The digits come from the absolute value. For example, -5400 seconds is 90 minutes, giving
    // "-01:30", and 360000 seconds gives "100:00".
    const QString sign = seconds < 0 ? QStringLiteral("-") : QString();
    const qint64 minutes = std::abs(seconds) / 60;
    return sign + QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString cardToolTip(const CardRow &row)
{
    const QString *const more[] = {&row.kiv4, &row.kiv5, &row.kiv6};
    // The first pass sums the final length, counting two characters for each ", ", so the string
    // is allocated once. When no extra field is set the length is unchanged, and Kiv3 is returned
    // as it is.
    qsizetype size = row.kiv3.size();
    for (const QString *text : more)
        if (!text->isEmpty())
            size += 2 + text->size();
    if (size == row.kiv3.size())
        return row.kiv3;

    // Built in one piece: every card of every refresh gets one.
    QString tip(size, Qt::Uninitialized);
    QChar *out = tip.data();
    // put copies characters straight into the uninitialised buffer and advances out. What is
    // written must add up exactly to size, so the skip rule here has to match the counting loop
    // above.
    auto put = [&out](const QString &text) {
        std::copy_n(text.constData(), text.size(), out);
        out += text.size();
    };
    put(row.kiv3);
    for (const QString *text : more) {
        if (text->isEmpty())
            continue;
        *out++ = QLatin1Char(',');
        *out++ = QLatin1Char(' ');
        put(*text);
    }
    return tip;
}

QString countCaption(int panel, int count)
{
    return QString::number(panel) + QStringLiteral("  - [") + QString::number(count) + QStringLiteral("] ");
}

QString messageTime(const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm:ss"));
}

// ---------------------------------------------------------------------------

int StickyPositions::top(int panel, bool firstInPanel, const CardRow &row)
{
    // y is the card's bottom edge: FirstSlot when Y_Coord is Null, otherwise Y_Coord as
    // VerticalPosition::atLeastFirstSlot gives it. By default the top sits 300 twips above y.
    const double y = row.yCoordNull ? VerticalPosition::FirstSlot : VerticalPosition::atLeastFirstSlot(row.yCoord, false);
    Column &column = m_columns[panel];
    double top = y - 300;
    if (firstInPanel) {
        column.last = column.stack = y;
    } else if (y < column.last || y > column.last + 50) {
        column.stack = y;
        column.last = y;
    } else {
        top = column.stack == 0 ? y - 300 : column.stack - 200;
        column.stack = (y + 99 < column.stack) ? column.stack + 100 : y + 100;
        column.last = y;
    }
    // std::lround rounds halves away from zero.
    return int(std::lround(top));
}

// ---------------------------------------------------------------------------

TimeBandPlacer::TimeBandPlacer(const PlacementSettings &settings, BandTracking &tracking,
                               QList<PlacementEvent> &events)
    : m_settings(settings), m_tracking(tracking), m_events(events)
{
}

void TimeBandPlacer::say(const QString &text, MessageIcon icon)
{
    m_events.append({BoardMessage{QString(), text, icon}, std::nullopt, QString()});
}

void TimeBandPlacer::fail(qint32 number, const QString &description)
{
    // Errors carry an empty message, the KivCards source and the Time Band Position operation.
    m_events.append({BoardMessage{}, KivError(number, description, QStringLiteral("KivCards")), TimeBandOperation});
}

void TimeBandPlacer::place(PlacedCard &card, const QTime &startTime, const QTime &endTime)
{
    const TimeBandSettings &bands = m_settings.bands;
    const int spacing = m_settings.slotSpacing;
    const int bandMinutes = bands.interval.hour() * 60 + bands.interval.minute();
    // A missing start time, or a missing end time with block time on, is reported as an error, and
    // the card keeps its slot-order place.
    if (!startTime.isValid() || (m_settings.blockTime && !endTime.isValid()))
        return fail(ErrorNumber::InvalidUseOfNull, QStringLiteral("Invalid use of Null"));
    if (bandMinutes == 0 || bands.units == 0)
        return fail(ErrorNumber::DivisionByZero, QStringLiteral("Division by zero"));

    // Whole bands since the band start, times units. With start 08:00, interval 00:30 and units 2,
    // a card at 09:15 is 75 minutes in; 75/30 = 2 bands, so slot 4.
    int slot = bands.units * (minutesBetween(bands.start, startTime) / bandMinutes);
    double endSlot = 0;
    if (m_settings.blockTime)
        endSlot = double(bands.units) * minutesBetween(bands.start, endTime) / bandMinutes;
    // Earlier cards can give a negative slot: 07:15 gives -45/30 = -1, so slot -2. The slot is
    // therefore clamped to 0.
    if (startTime < bands.start) {
        slot = 0;
        say(QStringLiteral("You have an appointment at ") + messageTime(startTime)
                + QStringLiteral(" that's earlier than your start time"),
            MessageIcon::Information);
    }
    // The height follows the slot the card finally takes.
    auto heightAt = [&](int atSlot) {
        return m_settings.blockTime ? int(std::lround(spacing * (endSlot - atSlot))) : PlacementSettings::CardHeight;
    };

    // slot / units is the band index. A card past the last band sits one spacing above the panel's
    // foot at the standard height.
    if (slot / bands.units > bands.count - 1) {
        say(joinLines({QStringLiteral("You need to increase your time bands - see Settings "),
                       QStringLiteral("You have appointments at ") + messageTime(startTime)}));
        card.top = m_settings.panelHeight() - spacing;
        card.height = PlacementSettings::CardHeight;
    } else if (card.panel == m_tracking.lastPanel && slot == m_tracking.lastSlot) {
        if (m_tracking.stackCount < bands.units) {
            m_tracking.lastSlot = slot;
            slot += m_tracking.stackCount;
            const int height = heightAt(slot);
            if (height < 0)
                return fail(ErrorNumber::InvalidPropertyValue, QStringLiteral("Invalid property value"));
            card.top = PlacementSettings::FirstSlotTop + spacing * slot;
            card.height = height;
            ++m_tracking.stackCount;
        } else {
            // The band is full: the card overlays its base slot and the stack count stays the
            // same.
            const int count = m_tracking.stackCount;
            say(joinLines({QStringLiteral("You need to increase your slot spacing - see settings"),
                           QStringLiteral("you already have ") + QString::number(count)
                               + (count == 1 ? QStringLiteral(" appointment ") : QStringLiteral(" appointments "))
                               + QStringLiteral("covering ") + messageTime(startTime)}));
            const int height = heightAt(slot);
            if (height < 0)
                return fail(ErrorNumber::InvalidPropertyValue, QStringLiteral("Invalid property value"));
            card.top = PlacementSettings::FirstSlotTop + spacing * slot;
            card.height = height;
        }
    } else {
        const int height = heightAt(slot);
        if (height < 0)
            return fail(ErrorNumber::InvalidPropertyValue, QStringLiteral("Invalid property value"));
        card.top = PlacementSettings::FirstSlotTop + spacing * slot;
        card.height = height;
        // A new slot starts a stack of one.
        m_tracking.stackCount = 1;
        m_tracking.lastSlot = slot;
    }
    m_tracking.lastPanel = card.panel;
    // Checked against the slot finally taken. The flag is reported and cleared by finish().
    if (PlacementSettings::FirstSlotTop + spacing * slot > m_settings.panelHeight())
        m_outsideScope = true;
}

void TimeBandPlacer::finish()
{
    const TimeBandSettings &bands = m_settings.bands;
    // Total band height is count × spacing × units + FirstSlotTop. For example, 10 bands of 2
    // units at 350 twips is 7660, compared with the panel's height.
    if (bands.count * m_settings.slotSpacing * bands.units + PlacementSettings::FirstSlotTop
        >= m_settings.panelHeight())
        say(joinLines({QStringLiteral("There are insufficient slots for time banding, either:"),
                       QStringLiteral("a) reduce the slot spacing which is currently ") + QString::number(bands.units),
                       QStringLiteral("or"),
                       QStringLiteral("b) increase the slots in your panel to ")
                           + QString::number(bands.count * bands.units)}));
    if (m_outsideScope) {
        say(QStringLiteral("Some appointments exist outside the scope of your panel"));
        m_outsideScope = false;
    }
}

// ---------------------------------------------------------------------------

namespace ReminderRule {

bool isDue(const CardRow &row, const ReminderSettings &settings)
{
    // Completed cards, cards not dated today and cards with no start time are never due.
    if (!settings.enabled || row.completed || row.kivStart != settings.today || !row.startTime.isValid())
        return false;
    const qint64 start = row.startTime.msecsSinceStartOfDay();
    const qint64 now = settings.now.msecsSinceStartOfDay();
    // Compared in milliseconds since midnight, with both bounds strict. At 10:00 with a 300000 ms
    // interval, a card is due if it starts after 09:58:00 and before 10:05:00.
    return start > now - 2 * 60 * 1000 && start < now + settings.refreshInterval;
}

QString text(qint32 refreshInterval)
{
    // An interval that rounds to under 2 minutes reads as "few minutes".
    const int minutes = roundHalfEven(refreshInterval / 60000.0);
    return QStringLiteral("You have an appointment booked during the next ")
           + (minutes < 2 ? QStringLiteral("few minutes") : QString::number(minutes) + QStringLiteral(" Minutes"));
}

QString title(const QTime &now, const QString &userId)
{
    return now.toString(QStringLiteral("h:mm")) + QStringLiteral(" : ") + userId
           + QStringLiteral(" you have a reminder");
}

}  // namespace ReminderRule

// ---------------------------------------------------------------------------

PlacementResult placeCards(const QList<CardRow> &rows, const PlacementSettings &settings, BandTracking bands)
{
    CardPlacer placer(settings, bands, rows.size());
    // Rows after the first one place() refuses are never looked at. Reminders here use the times
    // held in the settings.
    for (const CardRow &row : rows)
        if (!placer.place(row))
            break;
    return placer.finish(settings.reminder.today, settings.reminder.now);
}

// ---------------------------------------------------------------------------

CardPlacer::CardPlacer(const PlacementSettings &settings, BandTracking bands, qsizetype expectedCards)
    : m_settings(settings),
      m_bands(bands),
      m_sticky(settings.useSticky && !settings.flipMode),
      m_totals(settings.timeBanding && settings.showCount),
      // Every card lands on a panel from 1 to panelCount (out-of-range panels
      // go to panel 1, those beyond the board stop placement).
      m_runs(std::max(settings.panelCount, 1) + 1),
      m_bandPlacer(m_settings, m_bands, m_result.events)
{
    BoardContents &contents = m_result.contents;
    // Every panel starts with its plain number as its caption, so empty panels still get one. With
    // showCount on, panels that get cards have theirs replaced.
    for (int panel = 1; panel <= settings.panelCount; ++panel)
        contents.panelCaptions.insert(panel, QString::number(panel));
    contents.cards.reserve(expectedCards);
    m_result.cardRefs.reserve(expectedCards);
    m_result.cardVersions.reserve(expectedCards);
    if (settings.reminder.enabled)
        m_reminders.reserve(expectedCards);
}

bool CardPlacer::place(const CardRow &row)
{
    if (m_stopped)
        return false;
    const PlacementSettings &settings = m_settings;
    BoardContents &contents = m_result.contents;

    int panel = row.owningPanel;
    // Rows come in panel order, so once a panel lies beyond the board every later row is refused
    // too.
    if (panel > settings.panelCount) {
        m_result.slotsExhausted = true;
        m_stopped = true;
        return false;
    }
    // Panels below 1, or past panelsMax but within panelCount, are drawn black on panel 1.
    const bool black = panel < 1 || panel > settings.panelsMax;
    if (black)
        panel = 1;

    // A panel's cards normally come together; a card moved into panel 1
    // from outside the range joins the cards panel 1 already has, so no
    // button number is used twice.
    PanelRun &run = m_runs[panel];
    ++run.count;
    if (m_totals) {
        run.seconds += durationSeconds(row);
        // Rewritten on each card, so the panel's total always holds the running sum so far.
        contents.totalTimes.insert(panel, QStringLiteral("Hours ") + hoursText(run.seconds));
    }
    const int position = run.count;
    if (position > lastPosition(settings.slotsPerPanel)) {
        m_result.slotsExhausted = true;
        m_stopped = true;
        return false;
    }

    PlacedCard &card = contents.cards.emplace_back();
    // Panel 3's third card is button 303. lastPosition keeps the position within 100, so a number
    // never reaches the next panel's hundred.
    card.button = 100 * panel + position;
    card.ref = row.ref;
    card.panel = panel;
    // Without sticky placement, the nth card sits n-1 spacings below FirstSlotTop. For example,
    // the third card at a spacing of 350 is at 660 + 700 = 1360.
    card.top = m_sticky ? m_stickyPositions.top(panel, position == 1, row)
                        : PlacementSettings::FirstSlotTop + (position - 1) * settings.slotSpacing;
    card.height = PlacementSettings::CardHeight;
    card.black = black;
    // Black cards get colour 0. Completed cards take the completed colour only when one was
    // parsed.
    card.colour = black ? 0u : (row.completed && settings.completedColour ? *settings.completedColour : row.colour);
    card.caption = row.caption;
    m_result.cardRefs.insert(card.button, row.ref);
    m_result.cardVersions.insert(card.button, row.rowVersion);
    // Banding runs after the slot-order top is set, so a banding error leaves that top in place.
    if (settings.timeBanding)
        m_bandPlacer.place(card, row.startTime, row.endTime);
    card.toolTip = cardToolTip(row);
    card.smallFont = settings.useSmallFonts;
    if (settings.showCount)
        contents.panelCaptions.insert(panel, countCaption(panel, run.count));
    if (settings.reminder.enabled)
        m_reminders.append({row.kivStart, row.startTime, row.completed});
    return true;
}

PlacementResult CardPlacer::finish(const QDate &today, const QTime &now)
{
    // The given today and now replace the settings' own, so the due check follows the caller's
    // clock.
    ReminderSettings reminder = m_settings.reminder;
    reminder.today = today;
    reminder.now = now;
    QList<PlacedCard> &cards = m_result.contents.cards;
    if (reminder.enabled) {
        // One scratch row is reused. isDue reads only kivStart, startTime and completed, and all
        // three are set for each card.
        CardRow row;
        for (qsizetype i = 0; i < cards.size(); ++i) {
            row.kivStart = m_reminders.at(i).kivStart;
            row.startTime = m_reminders.at(i).startTime;
            row.completed = m_reminders.at(i).completed;
            PlacedCard &card = cards[i];
            card.due = ReminderRule::isDue(row, reminder);
            m_result.reminderDue = m_result.reminderDue || card.due;
            if (card.due)
                m_result.dueReminders.append({card.ref, row.kivStart, row.startTime});
        }
    }
    if (m_settings.timeBanding)
        m_bandPlacer.finish();
    m_result.bands = m_bands;
    // m_result is moved out, so the placer is not used after this.
    return std::move(m_result);
}
