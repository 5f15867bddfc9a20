/*
 * Runs the history command: either one card's entries (--ref) or all entries since a date,
 * optionally for one login. Each entry becomes an ordered JSON object with its column changes. The
 * project is opened read-only and prepared for reading. A KivError exits 1.
 */
#include "cli/historycommand.h"

#include "cli/cliarguments.h"
#include "cli/cliproject.h"
#include "cli/orderedjson.h"
#include "common/kiverror.h"
#include "store/cardhistory.h"
#include "store/projectdatabase.h"

#include <QJsonArray>
#include <QJsonObject>

#include <limits>

namespace {

// Maps a column value to JSON: null becomes null, Int and LongLong become integers, Double becomes
// a number, and every other type becomes its string form.
QJsonValue jsonValue(const QVariant &value)
{
    if (value.isNull())
        return QJsonValue();
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return QJsonValue(value.toLongLong());
    if (value.typeId() == QMetaType::Double)
        return QJsonValue(value.toDouble());
    return QJsonValue(value.toString());
}

OrderedJsonObject entryJson(const CardHistory::Entry &entry)
{
    QJsonObject changes;
    // Each changed column maps to a [before, after] pair; being a QJsonObject, the columns come
    // out sorted by name, and a repeated column keeps only its last pair.
    for (const CardHistory::ColumnChange &change : entry.changes)
        changes.insert(change.column, QJsonArray{jsonValue(change.before), jsonValue(change.after)});
    OrderedJsonObject object;
    object.add(QStringLiteral("id"), entry.id)
        .add(QStringLiteral("ref"), entry.ref)
        .add(QStringLiteral("at"), entry.at.toString(Qt::ISODateWithMs))
        .add(QStringLiteral("user"), entry.login.isEmpty() ? QJsonValue() : QJsonValue(entry.login))
        .add(QStringLiteral("kind"), entry.kind)
        .add(QStringLiteral("text"), CardHistory::describe(entry))
        .add(QStringLiteral("changes"), changes);
    return object;
}

}  // namespace

int HistoryCommand::run(const QStringList &arguments, CliStreams &streams)
{
    const CliArguments args(arguments, {QStringLiteral("ref"), QStringLiteral("since"), QStringLiteral("user")});
    const QString path = args.single(QStringLiteral("PATH"));
    // Exactly one of --ref and --since is accepted; both or neither is a usage error.
    if (args.has(QStringLiteral("ref")) == args.has(QStringLiteral("since")))
        throw UsageError(QStringLiteral("give either --ref N or --since YYYY-MM-DD"));
    // An absent --ref gives 0 while a given one must be at least 1, so ref > 0 below means --ref
    // was used.
    const qint64 ref = args.integer(QStringLiteral("ref"), 0, 1, std::numeric_limits<qint64>::max());
    const QDate since = args.date(QStringLiteral("since"), QDate());
    if (projectFileMissing(path, streams))
        return 1;

    ProjectDatabase db(path);
    // Set before preparing, so this command never writes to the file.
    db.setReadOnly(true);
    try {
        prepareProject(db, streams, CliAccess::Reads);
        const QList<CardHistory::Entry> entries =
            ref > 0 ? CardHistory::forCard(db, ref) : CardHistory::since(db, since, args.text(QStringLiteral("user")));
        QList<OrderedJsonObject> list;
        list.reserve(entries.size());
        for (const CardHistory::Entry &entry : entries)
            list << entryJson(entry);
        OrderedJsonDocument document;
        document.add(QStringLiteral("count"), qint64(entries.size())).add(QStringLiteral("entries"), list);
        streams.writeOut(document.toJson());
    } catch (const KivError &error) {
        streams.err << "kivcards-cli: cannot read the history of " << path << ": " << error.description() << "\n";
        return 1;
    }
    return 0;
}
