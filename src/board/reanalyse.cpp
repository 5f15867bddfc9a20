#include "board/reanalyse.h"

#include "board/cardselection.h"
#include "common/busypointer.h"
#include "common/dialogs.h"
#include "common/errornumbers.h"
#include "common/kiverror.h"
#include "store/appcontext.h"
#include "store/orgsettings.h"
#include "store/sqldialect.h"

#include <QEventLoop>
#include <QTimer>

namespace {

// The seven fixed card fields lead tblTCA; the free text fields follow.
constexpr int FixedAliasRows = 7;

QString valueText(const QVariant &value) { return value.toString(); }

}  // namespace

ReanalyseBoard::ReanalyseBoard(AppContext &context, Board &board) : m_context(context), m_board(board) {}

QString ReanalyseBoard::deniedText()
{
    return joinLines({QStringLiteral("You must Re Open the project before further Analysis"),
                      QStringLiteral("The Data has already been re analysed once")});
}

QString ReanalyseBoard::flipMaxText(int valueCount, int panelsMax)
{
    return joinLines({QStringLiteral("Sorry the field you are trying to analyse on"),
                      QStringLiteral("will result in ") + QString::number(valueCount)
                          + QStringLiteral(" Panels. The maximum allowed is ") + QString::number(panelsMax),
                      QStringLiteral("You could try analysing by another field.")});
}

QString ReanalyseBoard::nullText()
{
    return joinLines({QStringLiteral("An error occurred because you tried to "),
                      QStringLiteral("Re analyse your data by a field which contained Null values"),
                      QStringLiteral("Re Open your project before trying again!")});
}

QString ReanalyseBoard::notEnoughPanelsText(const QString &description, qint32 number)
{
    return joinLines({QStringLiteral("It is possible there are not enough panels for this operation,"),
                      QStringLiteral("Try increasing the number of panels"),
                      description + QLatin1Char(' ') + QString::number(number)});
}

QString ReanalyseBoard::unexpectedText(const QString &description, qint32 number)
{
    return joinLines({QStringLiteral("An unexpected error has occurred whilst you "),
                      QStringLiteral("were trying to Re analyse your data."),
                      QStringLiteral("It is possible that you have populated a field with spurios data"),
                      description + QLatin1Char(' ') + QString::number(number)});
}

QList<FlipFieldEntry> ReanalyseBoard::fieldList(ProjectDatabase &db)
{
    QList<FlipFieldEntry> entries;
    const QList<FieldAlias> aliases = OrgSettingsStore::load(db).aliases;
    for (qsizetype i = FixedAliasRows; i < aliases.size(); ++i) {
        const FieldAlias &alias = aliases.at(i);
        entries.append({alias.displayName.isEmpty() ? alias.column() : alias.displayName, alias.column()});
    }
    return entries;
}

QList<QVariant> ReanalyseBoard::regroup(ProjectDatabase &db, const QString &field, bool ignorePanel1)
{
    // The field names a column in the SQL text: only a card column will do.
    const QString column = CardSelection::knownColumn(field);
    if (column.isEmpty())
        throw KivError(ErrorNumber::ColumnMissing,
                       QStringLiteral("The field '%1' is not a card field.").arg(field), QStringLiteral("KivCards"));
    const QString qualified = QStringLiteral("tblKivCards.") + column;

    // Each connection keeps its grouping in a temporary tblFlip of its own,
    // which hides the project's stored (shared) one from every query of this
    // connection: two users re-analysing at once never see each other's
    // rows, and the project file is not written at all.
    const QString flip = db.dialect().connectionTable(QStringLiteral("tblFlip"));
    const bool server = db.isServer();
    if (server) {
        // The server compares only values of one type: the table is made
        // afresh with flipfield of the field's own type.
        db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(flip));
        db.exec(QStringLiteral("CREATE TEMP TABLE tblFlip AS SELECT 0 AS Flip_Id, %1 AS flipfield, 0 AS rank"
                               " FROM tblKivCards WITH NO DATA")
                    .arg(qualified));
    } else {
        db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS tblFlip (Flip_Id INTEGER PRIMARY KEY, flipfield, "
                               "rank INTEGER)"));
    }
    // The pair as one: a deferred savepoint only reads the project. (The
    // server takes savepoints inside a transaction only; its temporary table
    // is the connection's own, so that transaction writes nothing shared.)
    db.exec(server ? QStringLiteral("BEGIN") : QStringLiteral("SAVEPOINT regroup"));
    QList<QVariant> values;
    try {
        db.exec(QStringLiteral("DELETE FROM %1").arg(flip));
        // DISTINCT rather than GROUP BY: the same values (one Null, an empty
        // text apart from it, the column's own collation), but SQLite keeps
        // the few values seen in a small index instead of sorting every
        // card's, which halves the time on a large project. The ranks then
        // number them in value order.
        // A Null value, when there is one, is ranked first on either database.
        db.exec(QStringLiteral("INSERT INTO %3 (Flip_Id, flipfield, rank) SELECT row_number() OVER (ORDER BY %4),"
                               " flipvalue, row_number() OVER (ORDER BY %4)"
                               " FROM (SELECT DISTINCT %1 AS flipvalue FROM tblKivCards WHERE tblKivCards.Removed = 0%2)"
                               " AS distinctvalues")
                    .arg(qualified, ignorePanel1 ? QStringLiteral(" AND tblKivCards.Owning_Panel > 1") : QString(), flip,
                         SqlDialect::orderKey(QStringLiteral("flipvalue"))));
        QSqlQuery rows = db.exec(QStringLiteral("SELECT flipfield FROM %1 ORDER BY rank").arg(flip));
        while (rows.next())
            values.append(rows.value(0));
        rows.finish();
        db.exec(server ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE regroup"));
    } catch (const KivError &) {
        try {
            db.exec(server ? QStringLiteral("ROLLBACK") : QStringLiteral("ROLLBACK TO regroup"));
            if (!server)
                db.exec(QStringLiteral("RELEASE regroup"));
        } catch (const KivError &) {
            // The connection is gone: nothing of it is left to undo.
        }
        throw;
    }
    return values;
}

void ReanalyseBoard::waitOnce()
{
    BoardDocument &document = m_context.document;
    if (document.flipPaused)
        return;
    QEventLoop loop;
    QTimer::singleShot(FirstPauseMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    document.flipPaused = true;
}

void ReanalyseBoard::showError(qint32 number, const QString &description)
{
    Dialogs &dialogs = m_context.dialogs;
    if (number == ErrorNumber::InvalidUseOfNull)
        dialogs.message(NullTitle, nullText());
    else if (number == ErrorNumber::NoSuchPanel)
        dialogs.message(ErrorTitle, notEnoughPanelsText(description, number));
    else
        dialogs.message(ErrorTitle, unexpectedText(description, number));
}

ReanalyseBoard::Result ReanalyseBoard::run()
{
    ProjectSettings &settings = m_context.session.settings;
    BoardDocument &document = m_context.document;
    const auto refresh = [this] { return m_board.refreshBoard(); };
    const auto resume = [this] { m_board.backAtBoard(); };
    try {
        QList<QVariant> values;
        {
            const BusyPointer busy;
            values = regroup(m_context.db, document.flipField(), document.options.ignorePanel1);
            document.setFlipMode(true);
            waitOnce();
        }
        const int count = int(values.size());
        if (count > settings.panelsMax) {
            document.setFlipMode(false);
            m_context.dialogs.message(FlipMaxTitle, flipMaxText(count, settings.panelsMax));
            return Result::TooManyPanels;
        }
        // Every value heads a panel of the board: none may be empty (Null or
        // an empty text, which Find and Replace can leave), and the board
        // must have a panel for each.
        const int panels = m_board.panelCount();
        for (int rank = 1; rank <= count; ++rank) {
            const QVariant &value = values.at(rank - 1);
            if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
                throw KivError(ErrorNumber::InvalidUseOfNull, QStringLiteral("Invalid use of Null"), QStringLiteral("KivCards"));
            if (rank > panels)
                throw KivError(ErrorNumber::NoSuchPanel, QStringLiteral("Panel %1 is not on the board").arg(rank),
                               QStringLiteral("KivCards"));
        }
        if (!refresh()) {
            // The board has reported its error: back to the normal board.
            document.setFlipMode(false);
            refresh();
            resume();
            return Result::Failed;
        }
        resume();
        for (int rank = 1; rank <= count; ++rank)
            m_board.setHeading(rank, valueText(values.at(rank - 1)));
        return Result::Regrouped;
    } catch (const KivError &error) {
        showError(error.number(), error.description());
        document.setFlipMode(false);
        refresh();
        resume();
        return Result::Failed;
    }
}
