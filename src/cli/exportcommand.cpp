/*
 * Runs the export command: it reads the flags into BuilderOptions, resolves each --fields name to
 * a report-builder field, builds one query and writes its rows to the CSV file. All argument
 * checks come before the project is opened, so a bad command line never touches the file. Inside,
 * the order matters: the project is prepared for reading, the --user view is restored, and only
 * then are the field list and query built from the aliases, colour word and document options. It
 * exits 0 when at least one card was written and 1 when none were or a KivError is caught.
 */
#include "cli/exportcommand.h"

#include "cli/cliarguments.h"
#include "cli/cliproject.h"
#include "cli/outputfile.h"
#include "common/collectingdialogs.h"
#include "common/kiverror.h"
#include "reports/csvwriter.h"
#include "reports/dayreports.h"
#include "reports/reportbuilder.h"
#include "store/appcontext.h"
#include "store/orgsettings.h"
#include "store/projectopener.h"
#include "store/userview.h"


namespace {

const QString RemovedFlag = QStringLiteral("--removed");

// The field list entry a --fields name stands for: an entry's text, its
// column name (Kiv3, Kiv_memo, Owning_Panel ...), or "*" / "all".
BuilderField fieldNamed(const QString &name, const QList<BuilderField> &fields, const QList<FieldAlias> &aliases)
{
    // "*" or "all" in any case returns the list's last entry, so whatever BuilderFields::list puts
    // last is what these names select.
    if (name == QLatin1String("*") || name.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0)
        return fields.last();
    for (int i = 0; i < fields.size(); ++i) {
        const BuilderField &field = fields.at(i);
        // The column name comes from the alias at the same index when there is one; otherwise it
        // is everything after the first dot of the qualified name, e.g. "x.Kiv3" gives "Kiv3".
        const QString column = i < aliases.size() ? aliases.at(i).column() : field.qualified.section(QLatin1Char('.'), 1);
        // The entry text and the column are both compared without case, and the first matching
        // entry wins.
        if (field.text.compare(name, Qt::CaseInsensitive) == 0 || column.compare(name, Qt::CaseInsensitive) == 0)
            return field;
    }
    // A name that matches nothing stops the whole export as a usage error.
    throw UsageError(QStringLiteral("--fields: %1 is not a card field").arg(name));
}

// Maps --period to a criterion number: empty or "none" gives 0, and w, m, q, y give 1 to 4 (e.g.
// "q" is at index 2 and gives 3); the match is case-sensitive, so "Q" is refused.
int criterionOf(const QString &period)
{
    if (period.isEmpty() || period == QLatin1String("none"))
        return 0;
    const int index = QStringList{QStringLiteral("w"), QStringLiteral("m"), QStringLiteral("q"), QStringLiteral("y")}
                          .indexOf(period);
    if (index < 0)
        throw UsageError(QStringLiteral("--period must be none, w, m, q or y, not %1").arg(period));
    return index + 1;
}

}  // namespace

int ExportCommand::run(const QStringList &arguments, CliStreams &streams)
{
    QStringList rest = arguments;
    BuilderOptions options;
    // The flag is removed before CliArguments sees the list, and any number of copies turns it on.
    options.includeRemoved = rest.removeAll(RemovedFlag) > 0;
    const CliArguments args(rest, {QStringLiteral("fields"), QStringLiteral("date"), QStringLiteral("period"),
                                   QStringLiteral("user"), QStringLiteral("csv")});
    const QString path = args.single(QStringLiteral("PATH"));
    // Without --date the report date is today.
    const QDate date = args.date(QStringLiteral("date"), QDate::currentDate());
    options.criterion = criterionOf(args.text(QStringLiteral("period")));
    // A period alone is the period around today.
    options.useDate = args.has(QStringLiteral("date")) || options.criterion != 0;
    options.group = false;
    const QString csv = args.text(QStringLiteral("csv"));
    if (csv.isEmpty())
        throw UsageError(QStringLiteral("--csv OUT.csv missing"));
    // Empty parts are dropped, so "Kiv3,,Kiv4," gives two names; each is trimmed when it is
    // resolved.
    const QStringList names = args.text(QStringLiteral("fields")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (names.isEmpty())
        throw UsageError(QStringLiteral("--fields missing"));

    // A missing project file ends here with exit 1, before the output path is checked.
    if (projectFileMissing(path, streams))
        return 1;
    checkOutputFile(QStringLiteral("csv"), csv, path);

    CollectingDialogs dialogs;
    CliProject project(path, dialogs);
    AppContext &context = project.context();
    ProjectSession &session = context.session;
    BoardDocument &document = context.document;
    try {
        // The project is opened for reading only.
        prepareProject(context.db, streams, CliAccess::Reads);
        session.userId = args.text(QStringLiteral("user"));
        // The user's view row is restored before the query is built, so the document options
        // passed to the build come after any restore.
        if (!session.userId.isEmpty())
            UserView::restoreViewRow(context.db, session.userId, document);
        const QList<FieldAlias> aliases = OrgSettingsStore::load(context.db).aliases;
        const QList<BuilderField> fields = BuilderFields::list(aliases, session.colourWord());
        ReportChoice choice;
        for (const QString &name : names) {
            const BuilderField field = fieldNamed(name.trimmed(), fields, aliases);
            // Two names that resolve to the same field, e.g. "Kiv3,kiv3", are refused rather than
            // giving a duplicate column.
            if (choice.choose(field) == ReportChoice::Result::AlreadySelected)
                throw UsageError(QStringLiteral("--fields: %1 is already chosen").arg(field.text));
        }
        ColourTable::ensure(context.db, session.iconPath);
        const BuilderQuery query = ReportBuilder::build(context.db.dialect(), choice, options, date, document.options.ignorePanel1);
        const qint64 rows = CsvExport::write(context.db, query.query, query.csvHeader, csv);
        // No matching cards prints the no-cards text on standard error and exits 1.
        if (rows == 0) {
            streams.err << DayReports::NoCardsText << "\n";
            return 1;
        }
        // The count is printed with the singular for exactly one row, e.g. "out.csv: 1 card".
        streams.out << csv << ": " << rows << (rows == 1 ? " card\n" : " cards\n");
    } catch (const KivError &error) {
        // Any KivError raised while reading or writing becomes one line on standard error and exit
        // 1.
        streams.err << "kivcards-cli: cannot export from " << path << ": " << error.description() << "\n";
        return 1;
    }
    return 0;
}
