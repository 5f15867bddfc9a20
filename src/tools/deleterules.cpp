/*
 * Builds the SQL that selects the cards to delete, and runs the delete. matching() expresses the
 * user's choice alone. condition() adds the exclusion of cards other users hold, with userId bound
 * last, and count() and remove() both use it, so the count and the delete share one definition.
 * remove() deletes in batches through one CardWriter, counts the matching cards it kept because
 * they were held, and then commits once. The other functions only compose notices and the question
 * text.
 */
#include "tools/deleterules.h"

#include "store/cardlock.h"

#include "store/cardhistory.h"
#include "store/cardwriter.h"
#include "store/projectdatabase.h"

#include <algorithm>

namespace CardDeletion {

namespace {

// How many cards one DELETE statement removes before progress is shown.
constexpr int Batch = 20000;

BoundSql matching(const Request &request)
{
    // All KivCards means every card with a positive reference, and needs no bound values.
    if (!request.range.selectedOnly)
        return {QStringLiteral("Kiv_Ref > 0"), {}};
    BoundSql condition = CardRangeRules::selectedCondition(request.range);
    if (request.removedOnly)
        condition.sql += QStringLiteral(" AND Removed = 1");
    return condition;
}

}  // namespace

BoundSql condition(ProjectDatabase &db, const Request &request, const QString &userId)
{
    BoundSql condition = matching(request);
    // The chosen condition is bracketed so that its own ANDs and ORs stay inside, apart from the
    // NOT IN. userId is appended after its values for the subquery.
    condition.sql = QStringLiteral("(%1) AND Kiv_Ref NOT IN %2").arg(condition.sql, CardLock::heldByOthersSubquery(db));
    condition.values << userId;
    return condition;
}

int count(ProjectDatabase &db, const Request &request, const QString &userId)
{
    const BoundSql where = condition(db, request, userId);
    return db.scalar(QStringLiteral("SELECT count(*) FROM tblKivCards WHERE ") + where.sql, where.values).toInt();
}

Outcome remove(ProjectDatabase &db, const Request &request, const QString &userId, int expected,
               const std::function<void(int percent)> &progress)
{
    const BoundSql where = condition(db, request, userId);
    // Each statement deletes at most Batch cards, picked by the same condition with the same bound
    // values.
    const QString batch =
        QStringLiteral("Kiv_Ref IN (SELECT Kiv_Ref FROM tblKivCards WHERE %1 LIMIT %2)").arg(where.sql).arg(Batch);
    Outcome outcome;
    CardWriter writer(db, CardHistory::Kind::Delete);
    for (;;) {
        // A batch smaller than Batch means nothing matching is left, which ends the loop. For
        // example, 45000 matching cards go as 20000, 20000 and then 5000.
        const int removed = writer.removeMany(batch, where.values);
        outcome.deleted += removed;
        if (progress && expected > 0)
            progress(std::min(100, int(qint64(outcome.deleted) * 100 / expected)));
        if (removed < Batch)
            break;
    }
    // Uses the plain choice with IN instead of NOT IN, so it counts exactly the matching cards the
    // delete left out because another user holds them.
    const BoundSql all = matching(request);
    outcome.keptOpen =
        db.scalar(QStringLiteral("SELECT count(*) FROM tblKivCards WHERE (%1) AND Kiv_Ref IN %2").arg(all.sql, CardLock::heldByOthersSubquery(db)),
                  all.values + QVariantList{userId})
            .toInt();
    // Commits only after the kept cards are counted, so the delete and that count happen within
    // the one writer.
    writer.commit();
    return outcome;
}

Notice saveFirstWarning(const QString &projectPath, qint64 sizeBytes, const QString &mainCaption)
{
    return {mainCaption + QStringLiteral(" Remove Old Records"),
            joinLines({QStringLiteral("Before you do this I strongly advise that you save the database"), projectPath,
                       QStringLiteral("The current size is: ") + QString::number(sizeBytes)})};
}

Notice nothingToDelete()
{
    return {DialogTitle, QStringLiteral("There are no KivCards to Delete"), MessageIcon::Warning};
}

QString question(int count)
{
    return QStringLiteral("You are about to Delete %1 KivCards, Do you wish to Continue?").arg(count);
}

Notice done(const Outcome &outcome)
{
    QStringList lines{QString::number(outcome.deleted) + QStringLiteral(" KivCards have been Deleted "),
                      QStringLiteral("For efficiency you should now compact the database")};
    // The kept line is added only when a held card was actually skipped.
    if (outcome.keptOpen > 0)
        lines << QStringLiteral("%1 KivCards open in another user's card editor have been kept").arg(outcome.keptOpen);
    return {DoneTitle, joinLines(lines)};
}

Notice projectLocked()
{
    return {DialogTitle,
            joinLines({QStringLiteral("Another user is saving changes to the project just now."),
                       QStringLiteral("Nothing has been deleted; please try again in a moment.")}),
            MessageIcon::Warning};
}

Notice abandoned()
{
    return {QString(), QStringLiteral("You have chosen to abandon Remove Old KivCards")};
}

}  // namespace CardDeletion
