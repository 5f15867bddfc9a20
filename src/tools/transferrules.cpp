/*
 * Holds the rules and database work behind Transfer KivCards. condition() builds the WHERE clause
 * that count, destinationFit and copy all share, so all three see the same cards. The destination
 * checks open the chosen project and confirm that it has tblKivCards with every copied column.
 * destinationFit compares the destination's panels and card contents with the source's. copy reads
 * source rows in Kiv_Ref order and turns each into a new card stamped with today, the user and
 * TransferredReason. It keeps only the copied columns, inserts them through a CardWriter that
 * commits once at the end, and reports progress as a percent.
 */
#include "tools/transferrules.h"

#include "store/orgsettings.h"
#include "store/cardhistory.h"
#include "store/cardwriter.h"
#include "store/cardrecord.h"
#include "store/daterange.h"
#include "store/projectdatabase.h"
#include "store/projectlocation.h"
#include "store/schema.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace CardTransfer {

namespace {

// The source columns each copy takes over as they are.
const QStringList &sourceColumns()
{
    // The list is built once. The ten fixed columns come first, then Schema's text columns, and
    // the memo last; copy's SELECT reads them in this order.
    static const QStringList names = [] {
        QStringList list{QStringLiteral("Owning_Panel"), QStringLiteral("Y_Coord"),   QStringLiteral("Completed"),
                         QStringLiteral("Card_Date"),    QStringLiteral("Removed"),   QStringLiteral("Colour"),
                         QStringLiteral("Kiv_Start"),    QStringLiteral("Start_Time"), QStringLiteral("Kiv_End"),
                         QStringLiteral("End_Time")};
        list << Schema::cardTextColumns() << QStringLiteral("Kiv_memo");
        return list;
    }();
    return names;
}

// The new destination card for a source row: the source's values where the
// copy takes them over, and the transfer's stamp.
CardRecord copyOf(const QSqlRecord &sourceRow, const CopyStamp &stamp)
{
    const CardRecord source = CardRecord::fromRecord(sourceRow);
    // The card starts from CardRecord's defaults; only the fields set below matter, since
    // onlyCopied passes on just copiedColumns.
    CardRecord card;
    card.owningPanel = source.owningPanel;
    card.yCoord = source.yCoord;
    card.yCoordNull = source.yCoordNull;
    card.completed = source.completed;
    card.cardDate = source.cardDate;
    card.removed = source.removed;
    card.colour = source.colour;
    card.kivStart = source.kivStart;
    card.startTime = source.startTime;
    card.kivEnd = source.kivEnd;
    card.endTime = source.endTime;
    card.kiv = source.kiv;
    card.kivMemo = source.kivMemo;
    card.createdDate = stamp.today;
    // X_Coord is not read from the source, so every copy starts at 0.
    card.xCoord = 0;
    card.userId = stamp.userId;
    // Every copied card is stamped with TransferredReason, whatever reason the source held.
    card.removedReason = TransferredReason;
    return card;
}

// The columns of a card the copy writes, in the card's order. A stored date
// the program cannot read goes over as it is stored, never as an empty date.
CardColumns onlyCopied(const CardColumns &columns, const QSqlRecord &sourceRow)
{
    // These sets are built on the first call and reused by every row after it.
    static const QSet<QString> copied(copiedColumns().cbegin(), copiedColumns().cend());
    static const QSet<QString> dates{QStringLiteral("Kiv_Start"), QStringLiteral("Kiv_End"), QStringLiteral("Card_Date")};
    CardColumns written;
    for (const CardColumn &column : columns) {
        if (!copied.contains(column.name))
            continue;
        written << column;
        // written.last() is the column just appended, so only the outgoing copy is changed, never
        // the columns passed in.
        if (dates.contains(column.name))
            if (const auto stored = DateRange::unreadable(sourceRow.value(column.name)))
                written.last().value = *stored;
    }
    return written;
}

QString sameFileKey(const QString &path)
{
    const QFileInfo info(path);
    // canonicalFilePath is empty for a file that does not exist, so the absolute path is used
    // instead; for example "dir/../p.mdb" and "p.mdb" in the same folder give the same key when
    // the file exists.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// Whether two locations are one project: the same file under any spelling,
// or the same database of the same server.
bool sameProject(const QString &one, const QString &other)
{
    // When either side is a server location, the file comparison is skipped and the server rule
    // alone decides.
    if (ProjectLocation::isServerUri(one) || ProjectLocation::isServerUri(other))
        return ProjectLocation::sameServerDatabase(one, other);
    return sameFileKey(one) == sameFileKey(other);
}

Notice notAProject(const QString &path, const QString &why)
{
    // The message reads in this order: the problem, where the destination is, the reason, and that
    // nothing was copied.
    return {Title,
            joinLines({QStringLiteral("The destination can not take the KivCards:"), ProjectLocation::display(path), why,
                       QStringLiteral("Nothing has been transferred.")}),
            MessageIcon::Warning};
}

}  // namespace

BoundSql condition(const Request &request)
{
    // "1 = 1" keeps "WHERE " + sql valid when no restriction applies; in that case there are no
    // bound values.
    if (!request.range.selectedOnly)
        return {request.includeRemoved ? QStringLiteral("1 = 1") : QStringLiteral("Removed = 0"), {}};
    BoundSql condition = CardRangeRules::selectedCondition(request.range);
    // A selected-only range never includes removed cards, whatever includeRemoved says.
    condition.sql += QStringLiteral(" AND Removed = 0");
    return condition;
}

std::optional<Notice> destinationChoiceProblem(const QString &chosen, const QString &projectPath)
{
    // The checks run in order, so an empty choice passes the first two and gets the "must select"
    // notice. The suffix test is case-sensitive, so a name ending ".MDB" is refused as a wrong
    // format.
    if (!chosen.isEmpty() && !ProjectLocation::isServerUri(chosen) && !chosen.endsWith(QStringLiteral(".mdb")))
        return Notice{QStringLiteral("Sorry No Can Do!"), QStringLiteral("You are trying to Open an incorrect file format")};
    if (!chosen.isEmpty() && sameProject(chosen, projectPath))
        return Notice{Title,
                      joinLines({QStringLiteral("You have selected the origin file as the destination file"),
                                 QStringLiteral("This is not permissible")}),
                      MessageIcon::Warning};
    if (chosen.isEmpty())
        return Notice{Title, QStringLiteral("You must select a database for transfer to work")};
    return std::nullopt;
}

const QStringList &copiedColumns()
{
    // The copied columns are the source columns plus the four that the transfer stamps itself.
    static const QStringList names = QStringList(sourceColumns())
                                     << QStringLiteral("Created_date") << QStringLiteral("X_Coord")
                                     << QStringLiteral("User_Id") << QStringLiteral("Removed_Reason");
    return names;
}

std::optional<Notice> destinationProblem(const QString &destinationPath)
{
    // Only a file path must exist on disk; a server location is checked only by opening it.
    if (!ProjectLocation::isServerUri(destinationPath) && !QFileInfo(destinationPath).isFile())
        return notAProject(destinationPath, QStringLiteral("The file does not exist."));
    ProjectDatabase destination(destinationPath);
    try {
        if (!destination.tableExists(QStringLiteral("tblKivCards")))
            return notAProject(destinationPath, QStringLiteral("It is not a KivCards project: it has no table tblKivCards."));
        const QStringList missing = destination.missingColumns(QStringLiteral("tblKivCards"), copiedColumns());
        if (!missing.isEmpty())
            return notAProject(destinationPath, QStringLiteral("Its KivCards table lacks the columns ")
                                                    + missing.join(QStringLiteral(", ")) + QLatin1Char('.'));
    } catch (const KivError &error) {
        if (error.number() == ErrorNumber::RecordLocked)
            return std::nullopt;  // a project, busy: the copy waits for it or says so
        // Any other error while opening or reading makes the destination not a project, and its
        // description is shown as the reason.
        return notAProject(destinationPath, error.description());
    }
    return std::nullopt;
}

int count(ProjectDatabase &source, const Request &request)
{
    const BoundSql where = condition(request);
    return source.scalar(QStringLiteral("SELECT count(*) FROM tblKivCards WHERE ") + where.sql, where.values).toInt();
}

namespace {

// The columns that tell one card's content from another's.
const QStringList &contentColumns()
{
    // Colour, Completed, Removed and Y_Coord are left out, so a card that differs from another
    // only in those still counts as the same content.
    static const QStringList names = QStringList{QStringLiteral("Owning_Panel"), QStringLiteral("Kiv_Start"),
                                                 QStringLiteral("Start_Time"), QStringLiteral("Kiv_End"),
                                                 QStringLiteral("End_Time")}
                                     << Schema::cardTextColumns();
    return names;
}

// Each matching card's content as one text, with how often it occurs.
QHash<QString, int> contents(ProjectDatabase &db, const BoundSql &where)
{
    QHash<QString, int> found;
    QSqlQuery rows = db.exec(QStringLiteral("SELECT %1 FROM tblKivCards WHERE %2")
                                 .arg(contentColumns().join(QLatin1Char(',')), where.sql),
                             where.values);
    const int columns = int(contentColumns().size());
    QStringList values;
    while (rows.next()) {
        values.clear();
        for (int column = 0; column < columns; ++column) {
            const QVariant value = rows.value(column);
            // A Null becomes "\x01" so that it differs from an empty text. The values are joined
            // with 0x1f, so "ab"+"c" and "a"+"bc" give different keys.
            values << (value.isNull() ? QStringLiteral("\x01") : value.toString());
        }
        // Identical cards share one key, and their count grows with each repeat.
        ++found[values.join(QChar(0x1f))];
    }
    return found;
}

}  // namespace

DestinationFit destinationFit(ProjectDatabase &source, const QString &destinationPath, const Request &request)
{
    const BoundSql where = condition(request);
    ProjectDatabase destination(destinationPath);
    DestinationFit fit;
    // When the destination has no tblPanel, no panels are checked and missingPanels stays empty.
    if (destination.tableExists(QStringLiteral("tblPanel"))) {
        QSet<int> panels;
        QSqlQuery rows = destination.exec(QStringLiteral("SELECT Panel FROM tblPanel"));
        while (rows.next())
            panels.insert(rows.value(0).toInt());
        // Grouping by panel lets each missing panel add its own card count; for example, source
        // panel 1 with 4 cards and panel 3 with 2, against a destination holding only panel 1,
        // gives missingPanels {3} and cardsInMissingPanels 2.
        QSqlQuery used = source.exec(QStringLiteral("SELECT Owning_Panel, count(*) FROM tblKivCards WHERE %1"
                                                    " GROUP BY Owning_Panel ORDER BY Owning_Panel")
                                         .arg(where.sql),
                                     where.values);
        while (used.next()) {
            const int panel = used.value(0).toInt();
            if (!panels.contains(panel)) {
                fit.missingPanels << panel;
                fit.cardsInMissingPanels += used.value(1).toInt();
            }
        }
    }
    // Earlier copies keep the source's dates, panel and flags, so the same
    // condition finds them in the destination.
    const QHash<QString, int> there = contents(destination, where);
    // The source is read only when the destination holds some matching card.
    if (!there.isEmpty()) {
        const QHash<QString, int> copying = contents(source, where);
        for (auto it = copying.cbegin(); it != copying.cend(); ++it)
            fit.alreadyThere += std::min(it.value(), there.value(it.key()));
    }
    return fit;
}

QString fitWarning(const DestinationFit &fit)
{
    QStringList lines;
    if (!fit.missingPanels.isEmpty()) {
        QStringList panels;
        for (const int panel : fit.missingPanels)
            panels << QString::number(panel);
        lines << QStringLiteral("The destination project has no Panel %1: %2 of these KivCards could not be seen there.")
                     .arg(panels.join(QStringLiteral(", ")))
                     .arg(fit.cardsInMissingPanels);
    }
    if (fit.alreadyThere > 0)
        lines << QStringLiteral("%1 of these KivCards are in the destination project already (the same dates, times,"
                                " panel and text): transferring them again makes copies.")
                     .arg(fit.alreadyThere);
    // The closing question is always added, so the text ends with it even when no other line comes
    // before.
    lines << QStringLiteral("Do you want to transfer them anyway?");
    return joinLines(lines);
}

QString question(int count, const QString &destinationPath)
{
    return QStringLiteral("You are about to transfer %1 KivCards, to the %2 project. Continue?")
        .arg(count)
        .arg(ProjectLocation::display(destinationPath));
}

Notice nothingToTransfer()
{
    return {Title, QStringLiteral("There are no KivCards to Transfer"), MessageIcon::Warning};
}

Notice noDestination()
{
    return {Title, QStringLiteral("You must provide a destination project to Transfer to"), MessageIcon::Warning};
}

QString doneText(int copied)
{
    return QString::number(copied) + QStringLiteral(" KivCards have been transferred ");
}

Notice destinationLocked(const QString &destinationPath)
{
    return {Title,
            joinLines({QStringLiteral("Another user is working in the destination project:"),
                       ProjectLocation::display(destinationPath),
                       QStringLiteral("Nothing has been transferred; please try again later.")}),
            MessageIcon::Warning};
}

int copy(ProjectDatabase &source, const QString &destinationPath, const Request &request, const CopyStamp &stamp,
         int expected, const std::function<void(int percent)> &progress)
{
    const BoundSql where = condition(request);
    ProjectDatabase destination(destinationPath);
    // The destination works under the source's user login.
    destination.setUserLogin(source.userLogin());
    CardWriter writer(destination, CardHistory::Kind::Transfer);
    QSqlQuery rows = source.exec(QStringLiteral("SELECT %1 FROM tblKivCards WHERE %2 ORDER BY Kiv_Ref")
                                     .arg(sourceColumns().join(QLatin1Char(',')), where.sql),
                                 where.values);
    int copied = 0;
    // Starting at -1 makes the first computed percent always reach the callback, even when it is
    // 0.
    int shown = -1;
    while (rows.next()) {
        const QSqlRecord row = rows.record();
        writer.insert(onlyCopied(copyOf(row, stamp).columns(), row));
        ++copied;
        if (progress && expected > 0) {
            // The widening to qint64 keeps copied*100 from overflowing, and the cap of 100 holds
            // when more rows arrive than counted; with expected 3 the reports are 33, 66 and 100,
            // and each percent is sent only once.
            const int percent = std::min(100, int(qint64(copied) * 100 / expected));
            if (percent != shown)
                progress(shown = percent);
        }
    }
    // The source query is finished before the destination commit.
    rows.finish();
    // There is a single commit after the loop; if an insert throws, this commit is never reached.
    writer.commit();
    return copied;
}

}  // namespace CardTransfer
