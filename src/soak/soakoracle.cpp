/*
 * Checks a soak run by matching the card history since the run began, the cards as they stand now
 * and every worker's journalled writes. check() runs fixed steps: readProject() loads the history
 * entries and the final cards and versions, checkCards() replays each card's history against them,
 * matchWrites() gives each journalled write the entries that answer it, and leftOver() reports
 * entries no write claimed. checkCards() must run before matchWrites(), because checkCardHistory()
 * sets each update's versionBefore and checkGuard() reads it when a write claims that entry. Every
 * problem raises its counter, but only the first ProblemsKept are kept as text.
 */
#include "soak/soakoracle.h"

#include "store/projectdatabase.h"
#include "store/schema.h"

#include <QDate>
#include <QJsonArray>
#include <QSet>
#include <QSqlQuery>
#include <QTime>

#include <algorithm>

namespace {

// problem() stops keeping texts at this many; the counters go on counting past it.
constexpr int ProblemsKept = 40;
// Saves and fast creates are found by the new value of TokenColumn, and replaces by the new value
// of RareColumn. A save's new memo must end with its token.
const QString TokenColumn = QStringLiteral("Kiv8");  // soak/soakplanner.h
const QString RareColumn = QStringLiteral("Kiv7");
const QString MemoColumn = QStringLiteral("Kiv_memo");

// Dates come out as ISO text and times as HH:mm:ss, so a value read from the history and one read
// from a card take the same form before they are compared.
QString valueText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    default:
        return value.toString();
    }
}

// A value as the history's JSON kept it and as the card holds it: the same
// when both are empty, both the same number, or the same text.
bool sameValue(const QVariant &a, const QVariant &b)
{
    // A null counts as empty text. An empty side matches only another empty side, so "0" and null
    // differ.
    const QString x = a.isNull() ? QString() : valueText(a);
    const QString y = b.isNull() ? QString() : valueText(b);
    if (x.isEmpty() || y.isEmpty())
        return x.isEmpty() == y.isEmpty();
    bool xNumber = false, yNumber = false;
    const double p = x.toDouble(&xNumber);
    const double q = y.toDouble(&yNumber);
    if (xNumber && yNumber)
        return std::abs(p - q) <= 1e-9 * std::max(1.0, std::abs(p));
    return x == y;
}

QString shown(const QVariant &value) { return value.isNull() ? QStringLiteral("(empty)") : valueText(value); }

// An entry counts as a card's creation when it gives Kiv_Ref a value where there was none.
// isDelete is the reverse. An entry that leaves Kiv_Ref unchanged is an update.
bool isInsert(const CardHistory::Entry &entry)
{
    const auto *ref = entry.change(QStringLiteral("Kiv_Ref"));
    return ref && ref->before.isNull() && !ref->after.isNull();
}

bool isDelete(const CardHistory::Entry &entry)
{
    const auto *ref = entry.change(QStringLiteral("Kiv_Ref"));
    return ref && !ref->before.isNull() && ref->after.isNull();
}

// Gives empty text when the entry does not change the column, so all such entries fall under one
// empty token.
QString afterText(const CardHistory::Entry &entry, const QString &column)
{
    const auto *change = entry.change(column);
    return change ? shown(change->after) : QString();
}

// The parts are joined with the 0x1f control character, so "a"+"bc" and "ab"+"c" give different
// keys as long as no part holds that character.
QString key(const QString &kind, const QString &login, const QString &what)
{
    return kind + QLatin1Char('\x1f') + login + QLatin1Char('\x1f') + what;
}

// "save p003s000017 of card 123 by soak02" and the like.
QString described(const SoakWrite &write)
{
    const QJsonObject &intent = write.intent;
    QString text = write.kind;
    if (intent.contains(QStringLiteral("token")))
        text += QLatin1Char(' ') + intent.value(QStringLiteral("token")).toString();
    if (intent.contains(QStringLiteral("replace")))
        text += QStringLiteral(" %1 -> %2").arg(intent.value(QStringLiteral("find")).toString(),
                                                 intent.value(QStringLiteral("replace")).toString());
    if (intent.contains(QStringLiteral("ref")))
        text += QStringLiteral(" of card %1").arg(intent.value(QStringLiteral("ref")).toInteger());
    return text + QStringLiteral(" by %1 (process %2, operation %3)").arg(write.login).arg(write.process).arg(write.seq);
}

// An entry with an empty login was written by no soak worker; the text names it as another
// program.
QString entryText(const CardHistory::Entry &entry)
{
    return QStringLiteral("history entry %1 (%2 of card %3 by %4)")
        .arg(entry.id)
        .arg(entry.kind)
        .arg(entry.ref)
        .arg(entry.login.isEmpty() ? QStringLiteral("another program") : entry.login);
}

}  // namespace

// Journals are sorted by process number, so matching, and the order of problems, follow the
// process order whatever order the journals arrived in.
SoakOracle::SoakOracle(ProjectDatabase &db, const SoakStart &start, QList<SoakJournalContents> journals)
    : m_db(db), m_start(start), m_journals(std::move(journals))
{
    std::sort(m_journals.begin(), m_journals.end(),
              [](const SoakJournalContents &a, const SoakJournalContents &b) { return a.process < b.process; });
}

// The counter always rises; the text is kept only while fewer than ProblemsKept are stored.
void SoakOracle::problem(int &counter, const QString &text)
{
    ++counter;
    if (m_findings.problems.size() < ProblemsKept)
        m_findings.problems << text;
}

SoakFindings SoakOracle::check()
{
    // Findings start empty on each call. Torn journal lines are only totalled here, never treated
    // as failures.
    m_findings = {};
    for (const SoakJournalContents &journal : std::as_const(m_journals))
        m_findings.tornLines += journal.tornLines;
    readProject();
    checkCards();
    matchWrites();
    leftOver();
    return m_findings;
}

void SoakOracle::readProject()
{
    m_recorded.clear();
    m_byCard.clear();
    // Indices into m_recorded follow the order CardHistory::after returns the entries. The index
    // is taken before the append, so it equals the new entry's position.
    for (CardHistory::Entry &entry : CardHistory::after(m_db, m_start.lastHistoryId)) {
        m_byCard[entry.ref].append(int(m_recorded.size()));
        m_recorded.append({std::move(entry)});
    }
    m_finalVersions.clear();
    // This reads every card's current version, not just the changed ones, because checkCards()
    // also checks cards that have no history.
    QSqlQuery versions =
        m_db.exec(QStringLiteral("SELECT Kiv_Ref, %1 FROM tblKivCards").arg(Schema::RowVersionColumn));
    while (versions.next())
        m_finalVersions.insert(versions.value(0).toLongLong(), versions.value(1).toLongLong());
    // Releases the result set before the batched queries below run.
    versions.finish();

    // Only cards with history are fetched whole, at most 500 bound refs per statement. For
    // example, 1203 changed cards take three queries of 500, 500 and 203. A deleted card returns
    // no row and so is absent from m_finalCards.
    m_finalCards.clear();
    const QList<qint64> changed = m_byCard.keys();
    constexpr qsizetype Batch = 500;
    for (qsizetype at = 0; at < changed.size(); at += Batch) {
        const QList<qint64> part = changed.mid(at, Batch);
        QVariantList values;
        for (const qint64 ref : part)
            values << ref;
        const QString marks = QStringList(QList<QString>(part.size(), QStringLiteral("?"))).join(QLatin1Char(','));
        QSqlQuery cards = m_db.exec(QStringLiteral("SELECT * FROM tblKivCards WHERE Kiv_Ref IN (%1)").arg(marks), values);
        while (cards.next())
            m_finalCards.insert(cards.value(QStringLiteral("Kiv_Ref")).toLongLong(), cards.record());
    }
}

void SoakOracle::checkCards()
{
    // Each card with history is replayed on its own in checkCardHistory().
    for (auto card = m_byCard.cbegin(); card != m_byCard.cend(); ++card)
        checkCardHistory(card.key(), card.value());
    // A card without a change since the start is as it was.
    for (auto start = m_start.versions.cbegin(); start != m_start.versions.cend(); ++start) {
        if (m_byCard.contains(start.key()))
            continue;
        const auto now = m_finalVersions.constFind(start.key());
        if (now == m_finalVersions.cend())
            problem(m_findings.corrupt, QStringLiteral("card %1 is gone, and its history says nothing of it").arg(start.key()));
        else if (*now != *start)
            problem(m_findings.corrupt, QStringLiteral("card %1 went from version %2 to %3 without a history entry")
                                            .arg(start.key())
                                            .arg(*start)
                                            .arg(*now));
    }
    // A card that exists now, was absent at the start and has no history entry is reported as
    // unexplained rather than corrupt.
    for (auto now = m_finalVersions.cbegin(); now != m_finalVersions.cend(); ++now)
        if (!m_start.versions.contains(now.key()) && !m_byCard.contains(now.key()))
            problem(m_findings.unexplained, QStringLiteral("card %1 is new and its history says nothing of it").arg(now.key()));
}

// Replays the card's entries from its starting version, or -1 when it was not there. An insert
// resets the version to 0, a delete only marks the card absent, and an update records the version
// it went over and adds one when that version is known. For example, a start version of 4 followed
// by two updates gives versionBefore 4 then 5, and an expected final version of 6. An update on a
// card whose version is unknown leaves versionBefore at -1, so no guard or final-version check is
// made for it.
void SoakOracle::checkCardHistory(qint64 ref, const QList<int> &changes)
{
    const auto started = m_start.versions.constFind(ref);
    bool present = started != m_start.versions.cend();
    qint64 version = present ? *started : -1;
    // Every change, inserts and deletes included, must find in each column the after value that
    // the latest earlier change to that column left there.
    QHash<QString, QVariant> left;  // what the last change left in each column
    for (const int index : changes) {
        Recorded &recorded = m_recorded[index];
        const CardHistory::Entry &entry = recorded.entry;
        if (isInsert(entry)) {
            if (present)
                problem(m_findings.corrupt, QStringLiteral("%1 adds a card that is there already").arg(entryText(entry)));
            present = true;
            version = 0;
        } else if (isDelete(entry)) {
            present = false;
        } else {
            if (!present)
                problem(m_findings.corrupt, QStringLiteral("%1 changes a card that is not there").arg(entryText(entry)));
            recorded.versionBefore = version;
            if (version >= 0)
                ++version;
        }
        for (const CardHistory::ColumnChange &change : entry.changes) {
            const auto before = left.constFind(change.column);
            if (before != left.cend() && !sameValue(*before, change.before))
                problem(m_findings.corrupt, QStringLiteral("%1 found %2 = %3 where the change before left %4")
                                                .arg(entryText(entry), change.column, shown(change.before), shown(*before)));
            left.insert(change.column, change.after);
        }
    }
    // When presence disagrees, one problem is reported and the value checks stop, since there is
    // no card row to compare.
    const auto card = m_finalCards.constFind(ref);
    if (present != (card != m_finalCards.cend())) {
        problem(m_findings.corrupt, QStringLiteral("card %1 is %2 the project, its history says otherwise")
                                        .arg(ref)
                                        .arg(present ? QStringLiteral("not in") : QStringLiteral("in")));
        return;
    }
    // A card deleted in both the history and the project needs no further check.
    if (!present)
        return;
    const qint64 now = m_finalVersions.value(ref, -1);
    // m_finalVersions gives -1 for a missing card, but presence has already been checked above.
    // The version check runs only when the replay knows the version.
    if (version >= 0 && now != version)
        problem(m_findings.corrupt, QStringLiteral("card %1 is at version %2; its history accounts for %3")
                                        .arg(ref)
                                        .arg(now)
                                        .arg(version));
    // Only columns some change touched are compared; each must hold the last after value now.
    for (auto column = left.cbegin(); column != left.cend(); ++column)
        if (!sameValue(*column, card->value(column.key())))
            problem(m_findings.corrupt, QStringLiteral("card %1 holds %2 = %3; its last change left %4")
                                            .arg(ref)
                                            .arg(column.key(), shown(card->value(column.key())), shown(*column)));
}

void SoakOracle::matchWrites()
{
    m_byToken.clear();
    m_dropsOf.clear();
    m_copies.clear();
    // Saves and fast creates are indexed by token, replaces by their replacement text, drops by
    // card, and replicates only when they create a card. Any other entry is indexed nowhere, so
    // only a claim made elsewhere keeps it out of leftOver().
    for (int i = 0; i < m_recorded.size(); ++i) {
        const CardHistory::Entry &entry = m_recorded.at(i).entry;
        if (entry.kind == CardHistory::Kind::Save || entry.kind == CardHistory::Kind::FastCreate)
            m_byToken[key(entry.kind, entry.login, afterText(entry, TokenColumn))].append(i);
        else if (entry.kind == CardHistory::Kind::Replace)
            m_byToken[key(entry.kind, entry.login, afterText(entry, RareColumn))].append(i);
        else if (entry.kind == CardHistory::Kind::Drop)
            m_dropsOf[key(entry.kind, entry.login, QString::number(entry.ref))].append(i);
        else if (entry.kind == CardHistory::Kind::Replicate && isInsert(entry))
            m_copies[entry.login].append(i);
    }

    // Drops and replicates are gathered per group before matching, because one group's entries are
    // shared out among its writes. The order lists fix the group order, which QHash iteration does
    // not keep.
    QHash<QString, QList<const SoakWrite *>> drops;       // by login and card, in the order made
    QHash<QString, QList<const SoakWrite *>> replicates;  // by login
    QStringList dropOrder, replicateOrder;
    for (const SoakJournalContents &journal : std::as_const(m_journals)) {
        for (const SoakWrite &write : journal.writes) {
            // Saves, fast creates and replaces are matched at once: each has its own key.
            if (write.kind == SoakJournal::Save) {
                matchTokenWrite(write, CardHistory::Kind::Save);
            } else if (write.kind == SoakJournal::FastCreate) {
                matchTokenWrite(write, CardHistory::Kind::FastCreate);
            } else if (write.kind == SoakJournal::Replace) {
                matchReplace(write);
            } else if (write.kind == SoakJournal::Drop) {
                const QString which = key(CardHistory::Kind::Drop, write.login,
                                          QString::number(write.intent.value(QStringLiteral("ref")).toInteger()));
                if (!drops.contains(which))
                    dropOrder << which;
                drops[which].append(&write);
            } else if (write.kind == SoakJournal::Replicate) {
                if (!replicates.contains(write.login))
                    replicateOrder << write.login;
                replicates[write.login].append(&write);
            }
        }
    }
    for (const QString &which : std::as_const(dropOrder))
        matchDrops(drops.value(which), m_dropsOf.value(which));
    for (const QString &login : std::as_const(replicateOrder))
        matchReplicates(login, replicates.value(login));
}

// An entry can be claimed more than once; claiming only sets the flag, and each claim checks the
// guard again.
void SoakOracle::claim(int index, const SoakWrite &write)
{
    Recorded &recorded = m_recorded[index];
    recorded.claimed = true;
    checkGuard(recorded, write);
}

void SoakOracle::checkGuard(const Recorded &recorded, const SoakWrite &write)
{
    const CardHistory::Entry &entry = recorded.entry;
    // The memo check catches a save whose token never reached the memo.
    if (write.kind == SoakJournal::Save) {
        const QString token = write.intent.value(QStringLiteral("token")).toString();
        if (!afterText(entry, MemoColumn).endsWith(token))
            problem(m_findings.corrupt, QStringLiteral("%1 left the card's memo without its token: half-written")
                                            .arg(described(write)));
        // The version the save was allowed to go over: the one its editor
        // read, or the one a "changed" question showed before the planner
        // chose to save over it.
        QSet<qint64> allowed;
        // A finished save is held only to the guard its outcome reports. An unfinished one may
        // have gone over what it read or over any version a question showed. For example, read 7
        // and asked 8 accept a versionBefore of 8, but 9 is a lost update.
        if (write.done()) {
            allowed.insert(write.outcome->value(QStringLiteral("guard")).toInteger());
        } else {
            allowed.insert(write.intent.value(QStringLiteral("read")).toInteger());
            for (const QJsonObject &note : write.notes)
                if (note.contains(QStringLiteral("asked")))
                    allowed.insert(note.value(QStringLiteral("asked")).toInteger());
        }
        // An unknown versionBefore (-1) skips the check.
        if (recorded.versionBefore >= 0 && !allowed.contains(recorded.versionBefore)) {
            QStringList seen;
            for (const qint64 each : std::as_const(allowed))
                seen << QString::number(each);
            problem(m_findings.lostUpdates, QStringLiteral("%1 went over version %2 of the card; it had seen %3")
                                                .arg(described(write))
                                                .arg(recorded.versionBefore)
                                                .arg(seen.join(QStringLiteral(" or "))));
        }
    } else if (write.kind == SoakJournal::Drop) {
        // A missing read gives -1, and the check runs only when both versions are known.
        const qint64 read = write.intent.value(QStringLiteral("read")).toInteger(-1);
        if (read >= 0 && recorded.versionBefore >= 0 && recorded.versionBefore != read)
            problem(m_findings.lostUpdates, QStringLiteral("%1 went over version %2 of the card; its board showed %3")
                                                .arg(described(write))
                                                .arg(recorded.versionBefore)
                                                .arg(read));
    } else if (write.kind == SoakJournal::Replace) {
        const auto *rare = entry.change(RareColumn);
        const QString found = write.intent.value(QStringLiteral("find")).toString();
        // The replaced column's old value must equal the text the replace searched for; an entry
        // that does not touch that column fails as well.
        if (!rare || shown(rare->before) != found)
            problem(m_findings.lostUpdates, QStringLiteral("%1 wrote over %2 of card %3, not the value it found")
                                                .arg(described(write), rare ? shown(rare->before) : QStringLiteral("nothing"))
                                                .arg(entry.ref));
    }
}

void SoakOracle::matchTokenWrite(const SoakWrite &write, const QString &kind)
{
    const QString token = write.intent.value(QStringLiteral("token")).toString();
    const QList<int> found = m_byToken.value(key(kind, write.login, token));
    // Duplicates are reported, yet all of them are still claimed, so leftOver() does not report
    // them again.
    if (found.size() > 1)
        problem(m_findings.corrupt, QStringLiteral("%1 is in the history %2 times").arg(described(write)).arg(found.size()));
    for (const int index : found)
        claim(index, write);
    if (write.done()) {
        if (found.isEmpty()) {
            problem(m_findings.lostUpdates, QStringLiteral("%1 was committed but is not in the project").arg(described(write)));
            return;
        }
        ++m_findings.committedWrites;
        m_committedTokens << token;
        // Only the first entry is compared with the card the outcome says was made.
        if (kind == CardHistory::Kind::FastCreate
            && m_recorded.at(found.first()).entry.ref != write.outcome->value(QStringLiteral("ref")).toInteger())
            problem(m_findings.corrupt, QStringLiteral("%1 is on card %2, not the card it said it made")
                                            .arg(described(write))
                                            .arg(m_recorded.at(found.first()).entry.ref));
    } else if (write.uncertain()) {
        // An uncertain write is only tallied, by whether its entry exists; neither case is a
        // problem.
        if (found.isEmpty()) {
            ++m_findings.uncertainNotCommitted;
        } else {
            ++m_findings.uncertainCommitted;
            m_committedTokens << token;
        }
    } else if (!found.isEmpty()) {
        problem(m_findings.unexplained, QStringLiteral("%1 ended %2 (%3) but is in the project")
                                            .arg(described(write), write.result(),
                                                 write.outcome->value(QStringLiteral("message")).toString()));
    }
}

void SoakOracle::matchReplace(const SoakWrite &write)
{
    // Entries are found by the replacement text, which each entry writes to RareColumn.
    const QString token = write.intent.value(QStringLiteral("replace")).toString();
    const QList<int> found = m_byToken.value(key(CardHistory::Kind::Replace, write.login, token));
    for (const int index : found)
        claim(index, write);
    // The expected count comes from the outcome when the replace finished, otherwise from the last
    // count noted while it ran; -1 means unknown, and the whole check is then skipped.
    qint64 counted = -1;
    if (write.done())
        counted = write.outcome->value(QStringLiteral("count")).toInteger();
    else if (const auto noted = write.lastNote(QStringLiteral("count")))
        counted = noted->toInteger();
    // For example, counted 3 with 2 entries found means a half-written replace.
    const auto checkWhole = [&] {
        if (counted >= 0 && found.size() != counted)
            problem(m_findings.corrupt, QStringLiteral("%1 changed %2 of the %3 cards it counted: half-written")
                                            .arg(described(write))
                                            .arg(found.size())
                                            .arg(counted));
    };
    if (write.done()) {
        if (found.isEmpty()) {
            problem(m_findings.lostUpdates, QStringLiteral("%1 was committed but is not in the project").arg(described(write)));
            return;
        }
        ++m_findings.committedWrites;
        m_committedTokens << token;
        checkWhole();
    } else if (write.uncertain()) {
        // An uncertain replace with no entries is taken as not committed; with some entries it
        // must have all it counted.
        if (found.isEmpty()) {
            ++m_findings.uncertainNotCommitted;
            return;
        }
        ++m_findings.uncertainCommitted;
        m_committedTokens << token;
        checkWhole();
    } else if (!found.isEmpty()) {
        problem(m_findings.unexplained, QStringLiteral("%1 ended %2 (%3) but is in the project")
                                            .arg(described(write), write.result(),
                                                 write.outcome->value(QStringLiteral("message")).toString()));
    }
}

// Entries arrive by value and in history order, and drops come in journal order. Each finished
// drop takes the next entry; refused or failed drops take none. Entries no drop takes stay
// unclaimed, so leftOver() reports them.
void SoakOracle::matchDrops(const QList<const SoakWrite *> &drops, QList<int> entries)
{
    // A planner's drops of one card are in its history in the order made.
    qsizetype next = 0;
    for (qsizetype i = 0; i < drops.size(); ++i) {
        const SoakWrite &write = *drops.at(i);
        const qsizetype left = entries.size() - next;
        if (write.done()) {
            if (left == 0) {
                problem(m_findings.lostUpdates, QStringLiteral("%1 was committed but is not in the history").arg(described(write)));
                continue;
            }
            ++m_findings.committedWrites;
            claim(entries.at(next++), write);
        } else if (write.uncertain()) {
            // An uncertain drop takes an entry only if more remain than the later finished drops
            // need. For example, drops [uncertain, done] with one entry: left 1 and doneLater 1,
            // so the uncertain drop is not committed and the finished one takes the entry.
            const qsizetype doneLater = std::count_if(drops.cbegin() + i + 1, drops.cend(),
                                                      [](const SoakWrite *later) { return later->done(); });
            if (left > doneLater) {
                ++m_findings.uncertainCommitted;
                claim(entries.at(next++), write);
            } else {
                ++m_findings.uncertainNotCommitted;
            }
        }
    }
}

void SoakOracle::matchReplicates(const QString &login, const QList<const SoakWrite *> &replicates)
{
    // Each created card ref maps to the history entry that inserted it for this login.
    QHash<qint64, int> copyAt;  // the copies this login made, by card
    for (const int index : m_copies.value(login))
        copyAt.insert(m_recorded.at(index).entry.ref, index);
    QList<const SoakWrite *> uncertain;
    for (const SoakWrite *write : replicates) {
        if (write->done()) {
            const QJsonArray created = write->outcome->value(QStringLiteral("created")).toArray();
            // The number of cards created must equal the count asked for.
            if (created.size() != write->intent.value(QStringLiteral("count")).toInt())
                problem(m_findings.corrupt, QStringLiteral("%1 made %2 of its %3 copies")
                                                .arg(described(*write))
                                                .arg(created.size())
                                                .arg(write->intent.value(QStringLiteral("count")).toInt()));
            bool whole = true;
            for (const QJsonValue &ref : created) {
                // Each created card is consumed from copyAt, so what remains afterwards belongs to
                // the uncertain writes.
                const auto at = copyAt.constFind(ref.toInteger());
                if (at == copyAt.cend()) {
                    whole = false;
                    continue;
                }
                m_recorded[*at].claimed = true;
                copyAt.erase(at);
            }
            if (!whole)
                problem(m_findings.lostUpdates, QStringLiteral("%1 was committed but some of its copies are not in the project")
                                                    .arg(described(*write)));
            else
                ++m_findings.committedWrites;
        } else if (write->uncertain()) {
            uncertain << write;
        }
    }
    // The copies left are those of writes whose outcome nobody saw: each
    // made all its copies or none, so their number is the sum of some of
    // those writes' counts.
    const qsizetype left = copyAt.size();
    // At most 16 uncertain writes are tried, so at most 65536 subsets. Masks go upward and the
    // first subset whose counts sum to the remaining copies wins. For example, counts 2, 3 and 5
    // with 5 copies left give mask 3, the first two writes, before mask 4. With no copies left,
    // mask 0 matches, and all are not committed.
    const int writes = int(std::min<qsizetype>(uncertain.size(), 16));
    int chosen = -1;
    for (int mask = 0; mask < (1 << writes) && chosen < 0; ++mask) {
        qsizetype sum = 0;
        for (int bit = 0; bit < writes; ++bit)
            if (mask & (1 << bit))
                sum += uncertain.at(bit)->intent.value(QStringLiteral("count")).toInt();
        if (sum == left)
            chosen = mask;
    }
    // With no matching subset, one corrupt problem is raised and the remaining copies are claimed
    // so leftOver() does not report each one. The uncertain writes are then tallied neither way.
    if (chosen < 0) {
        problem(m_findings.corrupt, QStringLiteral("%1 replicated copies by %2 match no set of its unfinished replicates")
                                        .arg(left)
                                        .arg(login));
        for (const int index : std::as_const(copyAt))
            m_recorded[index].claimed = true;
        return;
    }
    for (int bit = 0; bit < writes; ++bit)
        ++((chosen & (1 << bit)) ? m_findings.uncertainCommitted : m_findings.uncertainNotCommitted);
    // Writes past the sixteenth were never tried and are counted as not committed.
    m_findings.uncertainNotCommitted += int(uncertain.size()) - writes;
    for (const int index : std::as_const(copyAt))
        m_recorded[index].claimed = true;
}

void SoakOracle::leftOver()
{
    // Any entry no write claimed, including kinds matchWrites() never indexes, is unexplained.
    for (const Recorded &recorded : std::as_const(m_recorded))
        if (!recorded.claimed)
            problem(m_findings.unexplained, QStringLiteral("%1 was journalled by no planner").arg(entryText(recorded.entry)));
}

QStringList SoakOracle::committedTokens(int count) const
{
    // Above count, tokens are taken at evenly spaced positions. For example, 10 tokens with a
    // count of 4 give a step of 2.5 and indices 0, 2, 5 and 7.
    if (m_committedTokens.size() <= count)
        return m_committedTokens;
    QStringList sample;
    const double step = double(m_committedTokens.size()) / count;
    for (int i = 0; i < count; ++i)
        sample << m_committedTokens.at(qsizetype(i * step));
    return sample;
}
