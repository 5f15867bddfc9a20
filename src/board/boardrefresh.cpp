#include "board/boardrefresh.h"

#include "board/cardheading.h"
#include "board/slotcalculation.h"
#include "mainwindow/errorreport.h"
#include "store/appcontext.h"
#include "store/orgsettings.h"

namespace {

// The columns placement reads, in the order fetch() reads them; the caption
// column follows unless it is one of them.
enum Column { Ref, Panel, Start, StartTime, EndTime, Colour, Completed, YCoord, Kiv3, Kiv4, Kiv5, Kiv6, Caption };

const QStringList &placementColumns()
{
    static const QStringList columns{QStringLiteral("Kiv_Ref"),   QStringLiteral("Owning_Panel"),
                                     QStringLiteral("Kiv_Start"), QStringLiteral("Start_Time"),
                                     QStringLiteral("End_Time"),  QStringLiteral("Colour"),
                                     QStringLiteral("Completed"), QStringLiteral("Y_Coord"),
                                     QStringLiteral("Kiv3"),      QStringLiteral("Kiv4"),
                                     QStringLiteral("Kiv5"),      QStringLiteral("Kiv6")};
    return columns;
}

int digits(const QChar *text, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const int digit = text[i].unicode() - '0';
        if (digit < 0 || digit > 9)
            return -1;
        value = value * 10 + digit;
    }
    return value;
}

// Stored dates are ISO text (yyyy-MM-dd ...); parsed by hand, as this runs
// for every card of every refresh.
QDate storedDate(const QVariant &value)
{
    if (value.isNull())
        return {};
    const QString text = value.toString();
    if (text.size() < 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return SqlValue::toDate(value);
    const QChar *c = text.constData();
    return QDate(digits(c, 4), digits(c + 5, 2), digits(c + 8, 2));
}

// Stored times are hh:mm:ss text.
QTime storedTime(const QVariant &value)
{
    if (value.isNull())
        return {};
    const QString text = value.toString();
    if (text.size() != 8 || text.at(2) != QLatin1Char(':') || text.at(5) != QLatin1Char(':'))
        return SqlValue::toTime(value);
    const QChar *c = text.constData();
    return QTime(digits(c, 2), digits(c + 3, 2), digits(c + 6, 2));
}

QString storedText(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

}  // namespace

namespace BoardRows {

QList<CardRow> fetch(ProjectDatabase &db, const CardSelection &selection, const QString &captionColumn,
                     RowOrder order)
{
    const QString caption = CardSelection::knownColumn(captionColumn).isEmpty() ? CardHeading::FallbackColumn
                                                                                : captionColumn;
    const CardHeading::CaptionKind captionKind = CardHeading::captionKind(caption);
    // A caption column placement reads anyway is not selected twice.
    int captionIndex = placementColumns().indexOf(CardSelection::knownColumn(caption));
    QStringList columns = placementColumns();
    if (captionIndex < 0) {
        captionIndex = Caption;
        columns << caption;
    }
    const BoundSql query = selection.boardQuery(columns, order);
    QSqlQuery rows = db.exec(query.sql, query.values);

    QList<CardRow> cards;
    while (rows.next()) {
        CardRow &row = cards.emplace_back();
        row.ref = rows.value(Ref).toInt();
        row.owningPanel = rows.value(Panel).toInt();
        row.kivStart = storedDate(rows.value(Start));
        row.startTime = storedTime(rows.value(StartTime));
        row.endTime = storedTime(rows.value(EndTime));
        row.colour = quint32(rows.value(Colour).toLongLong());
        row.completed = rows.value(Completed).toLongLong() != 0;
        const QVariant y = rows.value(YCoord);
        row.yCoordNull = y.isNull();
        row.yCoord = y.toDouble();
        row.kiv3 = storedText(rows.value(Kiv3));
        row.kiv4 = storedText(rows.value(Kiv4));
        row.kiv5 = storedText(rows.value(Kiv5));
        row.kiv6 = storedText(rows.value(Kiv6));
        row.caption = captionKind == CardHeading::CaptionKind::Text
                          ? storedText(rows.value(captionIndex))
                          : CardHeading::captionText(captionKind, rows.value(captionIndex));
    }
    return cards;
}

}  // namespace BoardRows

BoardRefresher::BoardRefresher(AppContext &context)
    : m_context(context), m_clock([] { return QDateTime::currentDateTime(); })
{
}

QString BoardRefresher::refreshToolTip(int cardCount, qint32 refreshInterval)
{
    return QString::number(cardCount) + QStringLiteral(" KivCards Displayed,")
           + (refreshInterval == 0
                  ? QStringLiteral(" Refresh is off")
                  : QStringLiteral(" Refresh every ") + QString::number(refreshInterval / 1000) + QStringLiteral(" seconds"));
}

bool BoardRefresher::confirmAssistMode()
{
    ProgramState &state = m_context.state;
    if (!state.assistMode)
        return true;
    const DialogAnswer answer = m_context.dialogs.message(
        QStringLiteral("Assist Mode"),
        joinLines({QStringLiteral("You are currently in Assist Mode - This will enable you to rectify some problems"),
                   QStringLiteral("Do you want to show Cards now?")}),
        MessageIcon::Critical, MessageButtons::YesNo);
    if (answer != DialogAnswer::Yes)
        return false;
    state.assistMode = false;
    return true;
}

void BoardRefresher::say(const PlacementEvent &event)
{
    if (event.error)
        ErrorReport(m_context).report(*event.error, event.operation);
    else
        m_context.dialogs.message(event.message.title, event.message.text, event.message.icon);
}

RefreshOutcome BoardRefresher::refresh(const QDate &displayed, int panelCount, int slotsPerPanel)
{
    RefreshOutcome outcome;
    if (!confirmAssistMode())
        return outcome;

    ProgramState &state = m_context.state;
    m_context.db.ensureOpen();
    state.boardBusy = true;
    state.tbLastSlot = -1;
    if (!state.useCustomQry)
        state.customQry = DefaultCustomQry;
    if (state.cardDispField.isEmpty())
        CardHeading::apply(m_context.db, state, m_context.dialogs);

    const CardSelection selection(SelectionView::fromState(state, displayed));
    const QList<CardRow> rows = BoardRows::fetch(m_context.db, selection, state.cardDispField,
                                                 state.useSticky ? RowOrder::Sticky : RowOrder::Selection);

    outcome.refreshToolTip = refreshToolTip(int(rows.size()), state.refreshInterval);
    if (rows.isEmpty() && state.warnNoCards) {
        m_context.dialogs.message(QString(), NoCardsText);
        state.bandStackCount = 0;
    }

    const QDateTime now = m_clock();
    const PlacementSettings settings = PlacementSettings::fromState(state, panelCount, slotsPerPanel, now);
    PlacementResult placed =
        placeCards(rows, settings, BandTracking{state.tbLastSlot, state.tbLastPanel, state.bandStackCount});
    state.tbLastSlot = placed.bands.lastSlot;
    state.tbLastPanel = placed.bands.lastPanel;
    state.bandStackCount = placed.bands.stackCount;
    state.cardRefs = std::move(placed.cardRefs);
    state.cardButtonIndex = placed.contents.cards.isEmpty() ? 0 : placed.contents.cards.last().button;
    state.slotsExhausted = placed.slotsExhausted;
    for (const PlacementEvent &event : placed.events)
        say(event);

    if (state.slotsExhausted) {
        m_context.dialogs.message(QString(), SlotsExhaustedText);
        state.slotsExhausted = false;
        SlotCalculation(m_context).run(displayed);
    }

    state.boardBusy = false;
    if (placed.reminderDue) {
        m_context.dialogs.beep();
        m_context.dialogs.message(ReminderRule::title(now.time(), state.userId),
                                  ReminderRule::text(state.refreshInterval));
    }
    outcome.refreshed = true;
    outcome.contents = std::move(placed.contents);
    return outcome;
}
