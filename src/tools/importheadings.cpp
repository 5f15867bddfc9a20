/*
 * Builds a table from each heading a file may use, trimmed and lower-cased, to the card columns it
 * could name, then maps a CSV heading record onto those columns. The constructor feeds add() from
 * the field aliases, the report builder's field lists in both colour spellings, the all-field
 * headings and the card columns themselves. add() resolves every name through Schema::cardColumn
 * and keeps one entry per column and kind under a heading. map() refuses empty, unknown and
 * ambiguous headings and a second heading for one field, then requires the panel and start date
 * columns.
 */
#include "tools/importheadings.h"

#include "board/cardheading.h"
#include "reports/reportbuilder.h"
#include "store/orgsettings.h"
#include "store/schema.h"

namespace {

const QString CardsTable = QStringLiteral("tblKivCards.");
const QString PanelName = QStringLiteral("tblPanel.Display_name");
const QString ColourName = QStringLiteral("tblColours.ColDesc");
const QString Colour = QStringLiteral("Colour");
const QString OwningPanel = QStringLiteral("Owning_Panel");
const QString KivStart = QStringLiteral("Kiv_Start");

// The checks run in order: the named columns first, then the card text columns, then the caption
// kind CardHeading reports. A column matched early never reaches the caption lookup, and Text is
// the fallback.
ImportKind kindOf(const QString &column)
{
    if (column == QLatin1String("Kiv_Ref"))
        return ImportKind::Reference;
    if (column == OwningPanel)
        return ImportKind::Panel;
    if (column == Colour)
        return ImportKind::Colour;
    if (column == QLatin1String("Start_Time") || column == QLatin1String("End_Time"))
        return ImportKind::Time;
    if (column == QLatin1String("X_Coord"))
        return ImportKind::WholeNumber;
    if (column == QLatin1String("Y_Coord"))
        return ImportKind::Number;
    if (Schema::cardTextColumns().contains(column))
        return ImportKind::CardText;
    switch (CardHeading::captionKind(column)) {
    case CardHeading::CaptionKind::Date: return ImportKind::Date;
    case CardHeading::CaptionKind::YesNo: return ImportKind::Flag;
    case CardHeading::CaptionKind::Text: break;
    }
    return ImportKind::Text;
}

// add() and map() both look headings up through this, so " Panel " and "panel" share one entry.
QString key(const QString &heading) { return heading.trimmed().toLower(); }

// Heading and alias are ignored, so one column reached through two different headings counts as
// one field.
bool sameField(const ImportColumn &a, const ImportColumn &b) { return a.column == b.column && a.kind == b.kind; }

// The index is zero-based and shown one-based: index 0 reads "column 1".
QString quotedHeading(const QString &heading, int index)
{
    return QStringLiteral("heading \"%1\" (column %2)").arg(heading).arg(index + 1);
}

}  // namespace

QString ImportColumn::name() const { return alias.isEmpty() ? column : QStringLiteral("%1 (%2)").arg(column, alias); }

// Only ColourName, Panel and Reference add a note on how their cells are read; every other kind
// shows just its name.
QString ImportColumn::field() const
{
    switch (kind) {
    case ImportKind::ColourName: return name() + QStringLiteral(", by its name (when no colour number is given)");
    case ImportKind::Panel: return name() + QStringLiteral(": a panel's number or name");
    case ImportKind::Reference: return name() + QStringLiteral(": not stored, each card gets a new number");
    default: return name();
    }
}

ImportHeadings::ImportHeadings(const QList<FieldAlias> &aliases)
{
    for (const FieldAlias &alias : aliases) {
        // Aliases whose column Schema does not resolve, or that have no display name, are skipped,
        // so m_aliases only holds card columns.
        const QString column = Schema::cardColumn(alias.column());
        if (!column.isEmpty() && !alias.displayName.isEmpty())
            m_aliases.insert(column, alias.displayName);
    }
    // The report builder's field list in both spellings of the colour word.
    for (const QString &colourWord : {QStringLiteral("Colour"), QStringLiteral("Color")}) {
        for (const BuilderField &field : BuilderFields::list(aliases, colourWord)) {
            // The panel's display name fills Owning_Panel and the colour description fills Colour
            // as a colour name. Other tblKivCards fields fill their own column once the table
            // prefix is stripped, and fields of any other table are dropped.
            if (field.qualified == PanelName)
                add(field.text, OwningPanel);
            else if (field.qualified == ColourName)
                add(field.text, Colour, true);
            else if (field.qualified.startsWith(CardsTable))
                add(field.text, field.qualified.mid(CardsTable.size()));
        }
    }
    // The two lists are read in step by index, so columns must have at least as many entries as
    // headings.
    const QStringList &headings = BuilderFields::allFieldHeadings();
    const QStringList &columns = BuilderFields::allFieldColumns();
    for (int i = 0; i < headings.size(); ++i)
        add(headings.at(i), columns.at(i));
    // Each card column is also accepted under its own name.
    for (const QString &column : Schema::cardColumns())
        add(column, column);
}

// A blank heading, or a name Schema::cardColumn does not resolve, adds nothing. A heading that
// reaches two distinct fields keeps both entries, and map() reports it as ambiguous.
void ImportHeadings::add(const QString &heading, const QString &name, bool colourName)
{
    const QString column = Schema::cardColumn(name);
    if (heading.trimmed().isEmpty() || column.isEmpty())
        return;
    ImportColumn target{heading, column, colourName ? ImportKind::ColourName : kindOf(column),
                        m_aliases.value(column)};
    QList<ImportColumn> &known = m_known[key(heading)];
    for (const ImportColumn &each : known)
        if (sameField(each, target))
            return;
    known << target;
}

// Every heading yields exactly one entry in columns, so column i reads cell i. Every problem is
// reported on the heading record's line.
ImportHeadings::Mapping ImportHeadings::map(const QStringList &headings, int line) const
{
    Mapping mapping;
    const auto refuse = [&](const QString &reason) { mapping.problems << CsvProblem{line, reason}; };
    for (int i = 0; i < headings.size(); ++i) {
        const QString &heading = headings.at(i);
        const QList<ImportColumn> known = m_known.value(key(heading));
        if (heading.trimmed().isEmpty()) {
            refuse(QStringLiteral("column %1 has no heading; every column needs the name of the card field it "
                                  "fills").arg(i + 1));
        } else if (known.isEmpty()) {
            refuse(QStringLiteral("%1 is not a card field: a heading names a field as the export writes it, by "
                                  "its display name or by its column (Kiv3, Kiv_Start, Kiv_memo ...)")
                       .arg(quotedHeading(heading, i)));
        } else if (known.size() > 1) {
            QStringList fields;
            for (const ImportColumn &each : known)
                fields << each.field();
            refuse(QStringLiteral("%1 could be any of %2; give the column a heading that names one field")
                       .arg(quotedHeading(heading, i), fields.join(QStringLiteral(", "))));
        } else {
            ImportColumn column = known.first();
            column.heading = heading;
            // Only earlier accepted entries are compared, because the placeholders have empty
            // headings. A duplicate is still appended, so a third heading for the same field is
            // reported against both earlier ones.
            for (int j = 0; j < mapping.columns.size(); ++j) {
                const ImportColumn &earlier = mapping.columns.at(j);
                if (!earlier.heading.isEmpty() && sameField(earlier, column))
                    refuse(QStringLiteral("%1 fills %2, which heading \"%3\" fills already")
                               .arg(quotedHeading(heading, i), column.field(), earlier.heading));
            }
            mapping.columns << column;
            continue;
        }
        mapping.columns << ImportColumn{};  // keeps the columns in step with the cells
    }
    // The required columns are only checked when no heading was refused, so a misspelt panel
    // heading is reported once, as unknown, and not also as a missing panel. The message names the
    // field with its display name when the project has one.
    for (const QString &required : {OwningPanel, KivStart}) {
        const bool given = std::any_of(mapping.columns.cbegin(), mapping.columns.cend(),
                                       [&](const ImportColumn &column) { return column.column == required; });
        if (!given && mapping.problems.isEmpty())
            refuse(QStringLiteral("no column gives the %1 of the cards: every KivCard needs one")
                       .arg(ImportColumn{QString(), required, kindOf(required), m_aliases.value(required)}.name()));
    }
    return mapping;
}
