/*
 * Works out how many slots per panel and how many panels the board needs for the displayed date.
 * Both numbers come from two SQL queries built from one CardSelection. The slots query returns
 * either the largest card count in any single group, or, with time banding, one start time that
 * compute turns into a number of bands. The panels query returns the highest panel number, or in
 * flip mode the highest rank in tblFlip. run() shows the result in a message and stores it in the
 * user's settings only once per document. On a KivError it shows an error box and returns false.
 */
#include "board/slotcalculation.h"

#include "board/periods.h"
#include "common/dialogs.h"
#include "common/errornumbers.h"
#include "common/kiverror.h"
#include "store/appcontext.h"
#include "store/sqldialect.h"
#include "store/sqlvalue.h"

namespace {


// This error is thrown whenever one of the queries returns no row at all.
KivError noCurrentRecord()
{
    return KivError(ErrorNumber::NoCurrentRecord,
                    QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                   "Requested operation requires a current record."),
                    QStringLiteral("KivCards"));
}

QVariant firstValue(ProjectDatabase &db, const BoundSql &query)
{
    QSqlQuery rows = db.exec(query.sql, query.values);
    // An empty result throws rather than yielding a null value, so compute never works on a
    // missing row.
    if (!rows.next())
        throw noCurrentRecord();
    return rows.value(0);
}

QString whereClause(const BoundSql &condition)
{
    // The condition ends in " and " so the caller can append the Removed test directly; with no
    // condition, nothing is added.
    return condition.sql.isEmpty() ? QString() : condition.sql + QStringLiteral(" and ");
}

}  // namespace

SlotCalculation::SlotCalculation(AppContext &context) : m_context(context) {}

BoundSql SlotCalculation::slotsQuery(const CardSelection &selection)
{
    const SelectionView &view = selection.view();
    // With time banding only the day's cards count. The single start time the order key puts first
    // is taken by compute as the latest.
    if (view.timeBanding) {
        const BoundSql day = selection.dayCondition(CardSource::Cards);
        return {QStringLiteral("SELECT tblKivCards.Start_Time FROM tblKivCards WHERE ") + day.sql
                    + QStringLiteral(" and tblKivCards.Removed = 0 ORDER BY ")
                    + SqlDialect::orderKey(QStringLiteral("tblKivCards.Start_Time"), true) + QStringLiteral(" LIMIT 1"),
                day.values};
    }
    const CardSource source = selection.source();
    // Cards are grouped by the flip column in flip mode and by Owning_Panel otherwise. The busiest
    // group's count is the slots a panel needs.
    const QString group = view.flipMode ? CardSelection::qualified(source, selection.flipColumn())
                                        : CardSelection::qualified(source, QStringLiteral("Owning_Panel"));
    const BoundSql condition = selection.dateCondition(source);
    return {QStringLiteral("SELECT count(*) AS slotsnumreq FROM ") + CardSelection::sourceName(source)
                + QStringLiteral(" WHERE ") + whereClause(condition) + CardSelection::qualified(source, QStringLiteral("Removed"))
                + QStringLiteral(" = 0 GROUP BY ") + group + QStringLiteral(" ORDER BY count(*) DESC LIMIT 1"),
            condition.values};
}

BoundSql SlotCalculation::panelsQuery(const CardSelection &selection)
{
    const SelectionView &view = selection.view();
    // In flip mode each rank heads one panel, so the highest rank is the number of panels.
    if (view.flipMode)
        return {QStringLiteral("SELECT tblFlip.rank AS Owning_Panel FROM tblFlip ORDER BY tblFlip.rank DESC LIMIT 1"), {}};
    BoundSql condition;
    // A date comparison limits the panels only when no period view is chosen and useDate is set;
    // otherwise every card not removed counts.
    if (!Periods::isPeriod(view.periodView) && view.useDate)
        condition = selection.comparisonCondition(CardSource::Cards);
    return {QStringLiteral("SELECT tblKivCards.Owning_Panel FROM tblKivCards WHERE ") + whereClause(condition)
                + QStringLiteral("tblKivCards.Removed = 0 ORDER BY ")
                + SqlDialect::orderKey(QStringLiteral("tblKivCards.Owning_Panel"), true) + QStringLiteral(" LIMIT 1"),
            condition.values};
}

SlotsNeeded SlotCalculation::compute(ProjectDatabase &db, const CardSelection &selection,
                                     const ProjectSettings &settings)
{
    SlotsNeeded needed;
    const QVariant first = firstValue(db, slotsQuery(selection));
    if (selection.view().timeBanding) {
        const QTime latest = SqlValue::toTime(first);
        // Example: an interval of 00:30 gives 30 minutes per band.
        const int bandMinutes = settings.timeBandInterval.hour() * 60 + settings.timeBandInterval.minute();
        if (!latest.isValid())
            throw KivError(ErrorNumber::InvalidUseOfNull, QStringLiteral("Invalid use of Null"), QStringLiteral("KivCards"));
        if (bandMinutes == 0)
            throw KivError(ErrorNumber::DivisionByZero, QStringLiteral("Division by zero"), QStringLiteral("KivCards"));
        // Example: start 08:00, latest 10:10, 30-minute bands and 2 units give 7800 s, which is
        // 130 min; 130/30 = 4, plus 1 gives 5 bands, times 2 makes 10 slots. The division
        // truncates.
        needed.wanted = settings.timeBandUnits * (settings.timeBandStart.secsTo(latest) / 60 / bandMinutes + 1);
    } else {
        needed.wanted = first.toInt();
    }
    // wanted keeps the uncapped figure for the messages, while slotsPerPanel never exceeds
    // Limit::MaxSlots.
    needed.slotsPerPanel = qMin(needed.wanted, Limit::MaxSlots);

    const int panel = firstValue(db, panelsQuery(selection)).toInt();
    // A panel number below 1 or above LargestPlainPanel is replaced by ManyPanels.
    needed.panels = (panel < 1 || panel > LargestPlainPanel) ? ManyPanels : panel;
    return needed;
}

QString SlotCalculation::capText(const QDate &displayed, const SlotsNeeded &needed)
{
    return joinLines({QStringLiteral("The maximum number of slots has been"),
                      QStringLiteral(" allocated, please review your work"), QString(),
                      QStringLiteral("The display for ") + Periods::shortDateText(displayed) + QStringLiteral(" needs ")
                          + QString::number(needed.wanted) + QStringLiteral(" Slots in one Panel; a Panel can have at most ")
                          + QString::number(Limit::MaxSlots) + QLatin1Char('.'),
                      QStringLiteral("Choose a shorter period or date view, or spread the KivCards over more Panels.")});
}

QString SlotCalculation::requirementText(const QDate &displayed, const SlotsNeeded &needed)
{
    return joinLines({QStringLiteral("The display for ") + Periods::shortDateText(displayed)
                          + QStringLiteral(" requires at least ") + QString::number(needed.wanted)
                          + QStringLiteral(" Slots and ") + QString::number(needed.panels) + QStringLiteral(" Panels"),
                      QString(), QStringLiteral("Exit then Re Start with Assist Mode checked then"), QString(),
                      QStringLiteral("Adjust Your Values in Project Settings.")});
}

bool SlotCalculation::run(const QDate &displayed)
{
    ProjectSession &session = m_context.session;
    BoardDocument &document = m_context.document;
    // Once the figures are saved for this document, later calls return false without querying
    // again.
    if (document.placement.slotsSaved)
        return false;
    Dialogs &dialogs = m_context.dialogs;
    try {
        const CardSelection selection(SelectionView::forBoard(session.settings, document, displayed));
        const SlotsNeeded needed = compute(m_context.db, selection, session.settings);
        // More slots than a panel can have: say so once, with what can be done
        // instead, and advise no number the settings cannot take.
        if (needed.capped())
            dialogs.message(CapTitle, capText(displayed, needed), MessageIcon::Critical);
        else
            dialogs.message(RequirementTitle, requirementText(displayed, needed), MessageIcon::Critical);
        // The figures are saved only after the message has been shown. Reload marks them to be
        // taken up on the next start.
        m_context.settings.setUser(session.userId, QStringLiteral("Reload"), QStringLiteral("True"));
        m_context.settings.setUser(session.userId, QStringLiteral("Slots_num"), QString::number(needed.slotsPerPanel));
        m_context.settings.setUser(session.userId, QStringLiteral("Panels_num"), QString::number(needed.panels));
        // Setting slotsSaved makes later runs return early. The board is also marked as no longer
        // busy.
        document.placement.slotsSaved = true;
        document.boardBusy = false;
        return true;
    } catch (const KivError &error) {
        // On an error nothing is stored and slotsSaved stays false, so the next run tries again.
        dialogs.message(ErrorTitle, QStringLiteral("An Unexpected error occurred in Get Panels, try a reload ")
                                        + QString::number(error.number()) + QLatin1Char(' ') + error.description());
        return false;
    }
}
