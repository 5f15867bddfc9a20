/*
 * Works out which card column each card button shows as its caption, and how that column's stored
 * values read as text. apply() reads the aliases of tblTCA in TCA_Order and passes them with the
 * project's heading to choose(). choose() uses matchingAlias() and CardSelection::knownColumn() to
 * settle on a column. When nothing matched, apply() shows the mismatch message, then stores the
 * column in settings.cardDispField. captionKind() and captionText() format each card's value of
 * that column.
 */
#include "board/cardheading.h"

#include "board/cardselection.h"
#include "board/periods.h"
#include "common/dialogs.h"
#include "store/sqlvalue.h"
#include "store/projectsession.h"
#include "store/projectdatabase.h"

namespace CardHeading {

Choice choose(const QList<FieldAlias> &aliases, const QString &heading)
{
    // "As Entered" is checked before any alias, so no alias can take that heading over.
    if (heading == AsEntered)
        return {QStringLiteral("Kiv_Ref"), true};

    const int index = matchingAlias(aliases, heading);
    const QString winner = index < 0 ? QString() : aliases.at(index).column();
    // The winning alias must still name a real card column. No winner, or an empty knownColumn()
    // result, gives Kiv3 with matched false, and that makes apply() show the mismatch message.
    const QString column = CardSelection::knownColumn(winner);
    if (winner.isEmpty() || column.isEmpty())
        return {FallbackColumn, false};
    return {column, true};
}

int matchingAlias(const QList<FieldAlias> &aliases, const QString &heading)
{
    int winner = -1;
    // The loop never stops early, so a later match overwrites an earlier one: with aliases 1 and 4
    // both matching, 4 is returned.
    for (int index = 0; index < aliases.size(); ++index) {
        const FieldAlias &alias = aliases.at(index);
        const bool byName = alias.kivCardname == QStringLiteral("lbl") + heading;
        const bool byDisplayName = !alias.displayName.isEmpty() && alias.displayName == heading;
        if (byName || byDisplayName)
            winner = index;
    }
    return winner;
}

QString mismatchText(const QString &heading)
{
    return joinLines({QStringLiteral("I suspect you have changed your titles but not the field"),
                      QStringLiteral("you wish to show on each card which is currently: ") + heading,
                      QStringLiteral("In the meantime I will use Kiv3 - check the Settings,"),
                      QStringLiteral("see Card Display Heading on the Panels Tab")});
}

QString apply(ProjectDatabase &db, ProjectSettings &settings, Dialogs &dialogs)
{
    QList<FieldAlias> aliases;
    // The order matters because, among several matching aliases, the last one in TCA_Order wins.
    QSqlQuery query = db.exec(QStringLiteral("SELECT Kiv_Cardname, Display_name FROM tblTCA ORDER BY TCA_Order"));
    while (query.next()) {
        FieldAlias alias;
        alias.kivCardname = SqlValue::text(query.value(0));
        alias.displayName = SqlValue::text(query.value(1));
        aliases.append(alias);
    }
    const Choice choice = choose(aliases, settings.cardDispHeading);
    if (!choice.matched)
        dialogs.message(MismatchTitle, mismatchText(settings.cardDispHeading));
    // Written whether or not the heading matched, so after a mismatch cardDispField holds Kiv3.
    settings.cardDispField = choice.column;
    return choice.column;
}

CaptionKind captionKind(const QString &column)
{
    static const QStringList dates{QStringLiteral("Kiv_Start"),    QStringLiteral("Kiv_End"),
                                   QStringLiteral("Completed_Date"), QStringLiteral("Removed_Date"),
                                   QStringLiteral("Created_date"), QStringLiteral("Card_Date")};
    static const QStringList flags{QStringLiteral("Completed"), QStringLiteral("Removed")};
    // Both lists compare without case; any column not listed reads as text.
    if (dates.contains(column, Qt::CaseInsensitive))
        return CaptionKind::Date;
    if (flags.contains(column, Qt::CaseInsensitive))
        return CaptionKind::YesNo;
    return CaptionKind::Text;
}

QString captionText(CaptionKind kind, const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (kind) {
    case CaptionKind::Date: {
        const QDate date = SqlValue::toDate(value);
        // A value that does not convert to a valid date is shown as stored rather than blanked.
        return date.isValid() ? Periods::shortDateText(date) : value.toString();
    }
    case CaptionKind::YesNo: return SqlValue::flag(value) ? QStringLiteral("True") : QStringLiteral("False");
    case CaptionKind::Text: break;
    }
    return value.toString();
}

}  // namespace CardHeading
