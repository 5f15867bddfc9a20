/*
 * Turns a CSV file into an ImportPlan and writes the cards of a plan without problems. plan reads
 * and decodes the bytes, maps the first record's headings to card columns, and reads each later
 * record into a CardRecord through ImportRowReader. Every problem is counted, at most ProblemsKept
 * are kept, and the card list is emptied. insert checks the plan again against the panels now in
 * the database before passing each card to CardWriter, and write wraps that in a writer of its own
 * and commits it. The text functions build the messages shown for problems and results.
 */
#include "tools/cardimport.h"

#include "common/kiverror.h"
#include "store/cardhistory.h"
#include "store/cardwriter.h"
#include "store/orgsettings.h"
#include "store/projectdatabase.h"
#include "tools/importrow.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace CardImport {

namespace {

// Clearing here, together with plan() adding no card once ok() is false, keeps cards empty from
// the first problem on. Later lines are still checked and counted.
void refuse(ImportPlan &plan, const CsvProblem &problem)
{
    if (plan.problems.size() < ProblemsKept)
        plan.problems << problem;
    ++plan.problemCount;
    plan.cards.clear();  // a file with a problem writes nothing
}

// The file's bytes, or why they cannot be had.
std::variant<QByteArray, CsvProblem> readFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return CsvProblem{0, QStringLiteral("there is no such file")};
    if (info.isDir())
        return CsvProblem{0, QStringLiteral("this is a folder, not a CSV file")};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return CsvProblem{0, QStringLiteral("the file cannot be read: %1").arg(file.errorString())};
    return file.readAll();
}

}  // namespace

ImportPlan plan(const QString &path, const ImportBoard &board)
{
    auto bytes = readFile(path);
    if (const CsvProblem *problem = std::get_if<CsvProblem>(&bytes)) {
        ImportPlan refused;
        refused.file = path;
        refuse(refused, *problem);
        return refused;
    }
    return plan(path, std::get<QByteArray>(bytes), board);
}

ImportPlan plan(const QString &file, const QByteArray &bytes, const ImportBoard &board)
{
    ImportPlan plan;
    plan.file = file;
    auto text = CsvReader::decode(bytes);
    if (const CsvProblem *problem = std::get_if<CsvProblem>(&text)) {
        refuse(plan, *problem);
        return plan;
    }
    // No more cards than lines: room for them all at once, rather than
    // copying every card read so far each time the list grows.
    const qsizetype lines = std::get<QString>(text).count(QLatin1Char('\n'));
    CsvReader reader(std::move(std::get<QString>(text)));
    plan.separator = reader.separator();

    CsvRecord record;
    if (!reader.next(record)) {
        // No first record: the reader's own problem if it has one, otherwise an empty file.
        refuse(plan, reader.problem().value_or(CsvProblem{0, QStringLiteral("the file is empty")}));
        return plan;
    }
    if (record.isBlank()) {
        refuse(plan, CsvProblem{record.line, QStringLiteral("the first line must hold the headings of the columns, "
                                                            "and it is empty")});
        return plan;
    }
    // Each heading problem is refused on its own, so three bad headings count three problems
    // before any card is read.
    const ImportHeadings::Mapping mapping = ImportHeadings(board.aliases).map(record.cells, record.line);
    plan.mapping = mapping.columns;
    for (const CsvProblem &problem : mapping.problems)
        refuse(plan, problem);
    if (!plan.ok())
        return plan;

    // Reserved only once the headings pass, so a refused file allocates nothing for cards.
    plan.cards.reserve(lines);
    const ImportRowReader rows(board, plan.mapping);
    int read = 0;
    // Blank records are skipped without counting, so a file of headings and empty lines gets the
    // "only its headings" problem.
    while (reader.next(record)) {
        if (record.isBlank())
            continue;
        ++read;
        auto card = rows.read(record);
        if (const CsvProblem *problem = std::get_if<CsvProblem>(&card)) {
            refuse(plan, *problem);
        } else if (plan.ok()) {
            plan.highestPanel = std::max(plan.highestPanel, std::get<CardRecord>(card).owningPanel);
            plan.cards << std::move(std::get<CardRecord>(card));
        }
    }
    // A reader error is reported in place of the no-cards problem.
    if (reader.problem())
        refuse(plan, *reader.problem());
    else if (read == 0)
        refuse(plan, CsvProblem{0, QStringLiteral("the file holds no KivCards, only its headings")});
    return plan;
}

QString problemText(const CsvProblem &problem)
{
    return problem.line > 0 ? QStringLiteral("Line %1: %2").arg(problem.line).arg(problem.reason) : problem.reason;
}

QStringList problemLines(const ImportPlan &plan)
{
    QStringList lines;
    for (const CsvProblem &problem : plan.problems)
        lines << problemText(problem);
    // problemCount includes refusals that were not kept: 25 problems with 20 kept add "... and 5
    // more lines with problems".
    const int more = plan.problemCount - int(plan.problems.size());
    if (more > 0)
        lines << QStringLiteral("... and %1 more %2 with problems")
                     .arg(more)
                     .arg(more == 1 ? QStringLiteral("line") : QStringLiteral("lines"));
    return lines;
}

QString panelsChangedText(int wanted, int highest)
{
    // The arguments come in reverse order because %1 is the board's highest panel and %2 the panel
    // the file wants.
    return QStringLiteral("The board's panels have changed since the file was read: it now has panels 1 to %1, "
                          "and the file puts KivCards on panel %2. Nothing has been imported.")
        .arg(highest)
        .arg(wanted);
}

void insert(CardWriter &writer, ProjectDatabase &db, const ImportPlan &plan)
{
    if (!plan.ok())
        throw KivError(ErrorNumber::ValueRejected, QStringLiteral("The file %1 has problems; nothing is imported.")
                                                       .arg(plan.file),
                       QStringLiteral("KivCards"));
    // The panels are read from the database at insert time, not taken from the plan's board. A
    // board now ending at panel 4, with a card going to panel 6, throws before any card is
    // written.
    const int highest = ImportBoard::highestPanelOf(OrgSettingsStore::load(db));
    if (plan.highestPanel > highest)
        throw KivError(ErrorNumber::ValueRejected, panelsChangedText(plan.highestPanel, highest),
                       QStringLiteral("KivCards"));
    for (const CardRecord &card : plan.cards)
        writer.insert(card);
}

int write(ProjectDatabase &db, const ImportPlan &plan)
{
    CardWriter writer(db, CardHistory::Kind::Import);
    insert(writer, db, plan);
    // The count is taken from the writer before commit, as the rows it changed in this
    // transaction.
    const int added = writer.rowsChanged();
    writer.commit();
    return added;
}

QString addedText(const QString &file, int count, const QString &project)
{
    const QString cards = count == 1 ? QStringLiteral("card") : QStringLiteral("cards");
    // arg(cards, project) fills %3 and %4 in one call.
    return QStringLiteral("%1: %2 %3 added to %4").arg(file).arg(count).arg(cards, project);
}

}  // namespace CardImport
