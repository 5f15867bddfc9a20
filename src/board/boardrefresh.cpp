#include "board/boardrefresh.h"

#include "board/cardheading.h"
#include "board/slotcalculation.h"
#include "common/errorreport.h"
#include "store/appcontext.h"
#include "store/sqlvalue.h"

#include <optional>

namespace {

// boardBusy is on from the start of the loading of the cards to the end of
// the refresh, whether the refresh ends well or with an error: Exit, closing
// and the File menu wait for a refresh that runs, never for one that is over.
class BoardBusy {
public:
    explicit BoardBusy(bool &busy) : m_busy(busy) { m_busy = true; }
    ~BoardBusy() { end(); }
    BoardBusy(const BoardBusy &) = delete;
    BoardBusy &operator=(const BoardBusy &) = delete;
    void end() { m_busy = false; }

private:
    bool &m_busy;
};

// The columns placement reads, in the order the reader reads them; the caption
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

// The SQLite driver hands integers over as qlonglong, reals as double, text
// as QString and Null as a null QString. Values of those types are read in
// place; anything else goes through QVariant's own conversion.
const QString *heldText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString ? static_cast<const QString *>(value.constData()) : nullptr;
}

const qlonglong *heldInteger(const QVariant &value)
{
    return value.typeId() == QMetaType::LongLong ? static_cast<const qlonglong *>(value.constData()) : nullptr;
}

int intValue(const QVariant &value)
{
    if (const qlonglong *held = heldInteger(value))
        return int(*held);
    return value.toInt();
}

qlonglong longValue(const QVariant &value)
{
    if (const qlonglong *held = heldInteger(value))
        return *held;
    return value.toLongLong();
}

// Reals: an empty text (a Null among them) reads as 0, as QVariant's own
// conversion of text gives.
double realValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double)
        return *static_cast<const double *>(value.constData());
    if (const QString *held = heldText(value); held && held->isEmpty())
        return 0;
    return value.toDouble();
}

// Text columns: Null reads as a null string. The text is moved out of the
// row's value, which is not read again.
QString takeText(QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return std::move(*static_cast<QString *>(value.data()));
    return value.isNull() ? QString() : value.toString();
}

bool isDateText(const QString &text)
{
    return text.size() >= 10 && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-');
}

bool isTimeText(const QString &text)
{
    return text.size() == 8 && text.at(2) == QLatin1Char(':') && text.at(5) == QLatin1Char(':');
}

QTime parseTime(const QChar *c)
{
    const int hour = digits(c, 2), minute = digits(c + 3, 2), second = digits(c + 6, 2);
    if (hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60)
        return QTime::fromMSecsSinceStartOfDay(((hour * 60 + minute) * 60 + second) * 1000);
    return QTime(hour, minute, second);  // not a time of day: invalid
}

// Stored times are hh:mm:ss text.
QTime storedTime(const QVariant &value)
{
    if (const QString *held = heldText(value); held && isTimeText(*held))
        return parseTime(held->constData());
    if (value.isNull())
        return {};
    const QString text = value.toString();
    if (!isTimeText(text))
        return SqlValue::toTime(value);
    return parseTime(text.constData());
}

QString storedText(const QVariant &value)
{
    if (const QString *held = heldText(value))
        return *held;
    return value.isNull() ? QString() : value.toString();
}

}  // namespace

namespace BoardRows {

Reader::Layout Reader::layout(ProjectDatabase &db, const CardSelection &selection, const QString &captionColumn)
{
    Layout layout;
    const QString caption = CardSelection::knownColumn(captionColumn).isEmpty() ? CardHeading::FallbackColumn
                                                                                : captionColumn;
    layout.captionKind = CardHeading::captionKind(caption);
    // A caption column placement reads anyway is not selected twice.
    layout.captionIndex = int(placementColumns().indexOf(CardSelection::knownColumn(caption)));
    layout.columns = placementColumns();
    if (layout.captionIndex < 0) {
        layout.captionIndex = Caption;
        layout.columns << caption;
    }
    // The version each card is shown at, which a drop checks (older projects
    // opened read-only have none; nothing is dropped in re-analysis).
    if (selection.source() == CardSource::Cards
        && db.columns(QStringLiteral("tblKivCards")).contains(Schema::RowVersionColumn, Qt::CaseInsensitive))
        layout.versionIndex = int(layout.columns.size());
    return layout;
}

Reader::Reader(ProjectDatabase &db, const CardSelection &selection, const QString &captionColumn, RowOrder order)
    : m_layout(layout(db, selection, captionColumn)),
      m_rows([&] {
          const BoundSql query = selection.boardQuery(m_layout.columns, order, m_layout.versionIndex >= 0);
          return db.exec(query.sql, query.values);
      }())
{
}

// Stored dates are ISO text (yyyy-MM-dd ...); parsed by hand, as this runs
// for every card of every refresh.
QDate Reader::storedDate(const QVariant &value)
{
    const QChar *c = nullptr;
    QString text;
    // Text held in the value is read in place (a Null is empty text).
    if (const QString *held = heldText(value); held && isDateText(*held)) {
        c = held->constData();
    } else {
        if (value.isNull())
            return {};
        text = value.toString();
        if (!isDateText(text))
            return SqlValue::toDate(value);
        c = text.constData();
    }
    const int year = digits(c, 4), month = digits(c + 5, 2), day = digits(c + 8, 2);
    if (!m_anyDate || year != m_year || month != m_month || day != m_day) {
        m_anyDate = true;
        m_year = year;
        m_month = month;
        m_day = day;
        m_date = QDate(year, month, day);
    }
    return m_date;
}

QString Reader::caption(const QVariant &value) const
{
    return m_layout.captionKind == CardHeading::CaptionKind::Text ? storedText(value)
                                                                  : CardHeading::captionText(m_layout.captionKind, value);
}

bool Reader::read(CardRow &row)
{
    if (!m_rows.next())
        return false;
    // Each column is read once; the caption is taken from its column's value
    // before the texts are moved out into the row.
    QVariant ref = m_rows.value(Ref), panel = m_rows.value(Panel), start = m_rows.value(Start),
             startTime = m_rows.value(StartTime), endTime = m_rows.value(EndTime), colour = m_rows.value(Colour),
             completed = m_rows.value(Completed), y = m_rows.value(YCoord), kiv3 = m_rows.value(Kiv3),
             kiv4 = m_rows.value(Kiv4), kiv5 = m_rows.value(Kiv5), kiv6 = m_rows.value(Kiv6);
    if (m_layout.captionIndex == Caption) {
        row.caption = caption(m_rows.value(Caption));
    } else {
        const QVariant *const values[] = {&ref, &panel, &start, &startTime, &endTime, &colour,
                                          &completed, &y, &kiv3, &kiv4, &kiv5, &kiv6};
        row.caption = caption(*values[m_layout.captionIndex]);
    }
    row.ref = intValue(ref);
    row.owningPanel = intValue(panel);
    row.kivStart = storedDate(start);
    row.startTime = storedTime(startTime);
    row.endTime = storedTime(endTime);
    row.colour = quint32(longValue(colour));
    row.completed = longValue(completed) != 0;
    row.yCoordNull = y.isNull();
    row.yCoord = realValue(y);
    row.kiv3 = takeText(kiv3);
    row.kiv4 = takeText(kiv4);
    row.kiv5 = takeText(kiv5);
    row.kiv6 = takeText(kiv6);
    row.rowVersion = m_layout.versionIndex >= 0 ? longValue(m_rows.value(m_layout.versionIndex)) : -1;
    return true;
}

QList<CardRow> fetch(ProjectDatabase &db, const CardSelection &selection, const QString &captionColumn,
                     RowOrder order)
{
    Reader reader(db, selection, captionColumn, order);
    QList<CardRow> cards;
    CardRow row;
    while (reader.read(row))
        cards.append(std::move(row));  // read() sets every field again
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
    ProjectSession &session = m_context.session;
    if (!session.assistMode)
        return true;
    if (m_memory && m_memory->assistModeDeclined())
        return false;
    const DialogAnswer answer = m_context.dialogs.message(
        QStringLiteral("Assist Mode"),
        joinLines({QStringLiteral("You are currently in Assist Mode - This will enable you to rectify some problems"),
                   QStringLiteral("Do you want to show Cards now?")}),
        MessageIcon::Critical, MessageButtons::YesNo);
    if (answer != DialogAnswer::Yes) {
        if (m_memory)
            m_memory->declineAssistMode();
        return false;
    }
    session.assistMode = false;
    return true;
}

void BoardRefresher::say(const PlacementEvent &event)
{
    if (event.error)
        ErrorReport(m_context).report(*event.error, event.operation);
    else if (firstTime(event.message.title, event.message.text))
        m_context.dialogs.message(event.message.title, event.message.text, event.message.icon);
}

bool BoardRefresher::firstTime(const QString &title, const QString &text)
{
    return !m_memory || m_memory->firstLayoutMessage(title, text);
}

bool BoardRefresher::anyNewReminder(const QList<DueReminder> &due)
{
    if (!m_memory)
        return true;
    bool any = false;
    for (const DueReminder &card : due)
        any = m_memory->firstReminder(card.ref, card.date, card.time) || any;
    return any;
}

RefreshOutcome BoardRefresher::refresh(const QDate &displayed, int panelCount, int slotsPerPanel)
{
    RefreshOutcome outcome;
    if (!confirmAssistMode())
        return outcome;

    ProjectSession &session = m_context.session;
    ProjectSettings &settings = m_context.session.settings;
    BoardDocument &document = m_context.document;
    if (m_memory)
        m_memory->showing(QStringList{displayed.toString(Qt::ISODate), document.periodView(), document.dateView(),
                                      settings.useDate ? QStringLiteral("date") : QString(),
                                      document.flipMode() ? document.flipField() : QString()}
                              .join(QLatin1Char('|')));
    m_context.db.ensureOpen();
    BoardBusy busy(document.boardBusy);
    document.placement.tbLastSlot = -1;
    if (!settings.useCustomQry)
        settings.customQry = DefaultCustomQry;
    if (settings.cardDispField.isEmpty())
        CardHeading::apply(m_context.db, settings, m_context.dialogs);

    const CardSelection selection(SelectionView::forBoard(settings, document, displayed));

    // The rows are placed as they are read. Placement starts with the first
    // row, from the board as it stands; the reminders wait for the clock,
    // which is read once every row is in. Once placement has stopped, the
    // remaining rows are only counted.
    std::optional<CardPlacer> placer;
    auto startPlacement = [&] {
        // Room for the cards the board showed last time: a refresh mostly
        // shows the same board again.
        placer.emplace(PlacementSettings::forBoard(settings, document, panelCount, slotsPerPanel, QDateTime()),
                       BandTracking{document.placement.tbLastSlot, document.placement.tbLastPanel,
                                    document.placement.bandStackCount},
                       document.placement.cardRefs.size());
    };
    int rowCount = 0;
    {
        // Closed before anything is said, so that no message box keeps the
        // project's read lock.
        BoardRows::Reader reader(m_context.db, selection, settings.cardDispField,
                                 settings.useSticky ? RowOrder::Sticky : RowOrder::Selection);
        CardRow row;
        while (reader.read(row)) {
            ++rowCount;
            if (!placer)
                startPlacement();
            if (!placer->place(row))
                break;
        }
        if (placer && placer->stopped())
            while (reader.skip())
                ++rowCount;
    }

    outcome.refreshToolTip = refreshToolTip(rowCount, document.options.refreshInterval);
    const bool warnNoCards = rowCount == 0 && settings.warnNoCards;
    if (warnNoCards)
        document.placement.bandStackCount = 0;

    const QDateTime now = m_clock();
    if (!placer)
        startPlacement();
    PlacementResult placed = placer->finish(now.date(), now.time());
    document.placement.tbLastSlot = placed.bands.lastSlot;
    document.placement.tbLastPanel = placed.bands.lastPanel;
    document.placement.bandStackCount = placed.bands.stackCount;
    document.placement.cardRefs = std::move(placed.cardRefs);
    document.placement.cardVersions = std::move(placed.cardVersions);
    document.placement.cardButtonIndex = placed.contents.cards.isEmpty() ? 0 : placed.contents.cards.last().button;
    document.placement.slotsExhausted = placed.slotsExhausted;

    // The new board first, then what the refresh has to say about it.
    if (m_draw)
        m_draw(placed.contents);
    if (warnNoCards && firstTime(QString(), NoCardsText))
        m_context.dialogs.message(QString(), NoCardsText);
    for (const PlacementEvent &event : placed.events)
        say(event);

    if (document.placement.slotsExhausted) {
        if (firstTime(QString(), SlotsExhaustedText))
            m_context.dialogs.message(QString(), SlotsExhaustedText);
        document.placement.slotsExhausted = false;
        SlotCalculation(m_context).run(displayed);
    }

    busy.end();
    if (placed.reminderDue && anyNewReminder(placed.dueReminders)) {
        m_context.dialogs.beep();
        m_context.dialogs.message(ReminderRule::title(now.time(), session.userId),
                                  ReminderRule::text(document.options.refreshInterval));
    }
    outcome.refreshed = true;
    outcome.contents = std::move(placed.contents);
    return outcome;
}
