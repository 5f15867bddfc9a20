/*
 * Builds the settings dialog's heading and sort-field lists from the field aliases, and keeps the
 * user's own sort order as it is picked. shownName names every entry, and choose() grows the name
 * list and the ORDER BY tail together, so clear() must empty both.
 */
#include "settings/sortchoice.h"

#include "board/cardheading.h"
#include "board/cardselection.h"
#include "store/orgsettings.h"
#include "store/projectsession.h"

namespace SettingsFields {

QString shownName(const FieldAlias &alias)
{
    return alias.displayName.isEmpty() ? alias.column() : alias.displayName;
}

QStringList headingEntries(const QList<FieldAlias> &aliases)
{
    QStringList entries;
    for (const FieldAlias &alias : aliases)
        entries << shownName(alias);
    entries << AsEntered;
    return entries;
}

int headingIndex(const QList<FieldAlias> &aliases, const QString &cardDispHeading)
{
    // "As Entered" follows every field, so its entry is the alias count: with 25 aliases, 25.
    if (cardDispHeading == AsEntered)
        return int(aliases.size());
    return CardHeading::matchingAlias(aliases, cardDispHeading);
}

QList<SortField> sortFields(const QList<FieldAlias> &aliases, const QString &colourWord)
{
    QList<SortField> fields;
    for (const FieldAlias &alias : aliases) {
        // A column knownColumn() does not recognise comes back empty and its field is dropped.
        const QString column = CardSelection::knownColumn(alias.column());
        if (!column.isEmpty())
            fields.append({shownName(alias), column});
    }
    fields.append({AsEntered, QStringLiteral("Kiv_Ref")});
    fields.append({colourWord, QStringLiteral("Colour")});
    return fields;
}

}  // namespace SettingsFields

QString SortChoice::shownTail(const QString &customQry)
{
    return customQry == DefaultCustomQry ? QString() : customQry;
}

SortChoice::Result SortChoice::choose(const SortField &field)
{
    // The test is a substring match: once "Kiv10" is chosen, "Kiv1" counts as already chosen.
    if (m_userSort.contains(field.text, Qt::CaseInsensitive))
        return Result::AlreadyChosen;
    const QString column = CardSelection::knownColumn(field.column);
    if (field.text.isEmpty() || column.isEmpty())
        return Result::Ignored;
    m_userSort += field.text + QStringLiteral("; ");
    m_tail += QStringLiteral(", ") + column;
    return Result::Added;
}

void SortChoice::clear()
{
    m_userSort.clear();
    m_tail.clear();
}

Notice SortChoice::alreadyChosen()
{
    return {QStringLiteral("Own sort selection error"), QStringLiteral("You have already selected this field")};
}
