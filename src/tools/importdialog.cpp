/*
 * Imports KivCards from a separated file. open checks the user's rights and flip mode first. It
 * then reads the board and plans the whole import under the busy pointer, and only for a sound
 * plan shows an application-modal dialog. That dialog holds a summary, the heading-to-field
 * mapping and a preview of the first cards as they will be stored. OK writes the plan and closes
 * only on success. done runs on every close: it ends the refresh pause taken in the constructor
 * and returns the user to the board.
 */
#include "tools/importdialog.h"

#include "board/boardcommands.h"
#include "board/cardheading.h"
#include "board/commandrunner.h"
#include "common/busypointer.h"
#include "common/kiverror.h"
#include "editor/cardsave.h"
#include "store/appcontext.h"
#include "tools/importrow.h"
#include "users/userrights.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// A read-only, unselectable table with one column per heading and no row numbers.
QTableWidget *table(QWidget *parent, const char *name, const QStringList &headings, int rows)
{
    auto *widget = new QTableWidget(rows, int(headings.size()), parent);
    widget->setObjectName(QLatin1String(name));
    widget->setHorizontalHeaderLabels(headings);
    widget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    widget->setSelectionMode(QAbstractItemView::NoSelection);
    widget->verticalHeader()->hide();
    return widget;
}

void put(QTableWidget *widget, int row, int column, const QString &text)
{
    widget->setItem(row, column, new QTableWidgetItem(text));
}

// A stored value as the preview shows it: yes/no as True/False, Null empty.
QString storedText(const CardColumn &column)
{
    // Columns whose name is a yes/no kind show its caption text. Any other Null is shown empty.
    if (CardHeading::captionKind(column.name) == CardHeading::CaptionKind::YesNo)
        return CardHeading::captionText(CardHeading::CaptionKind::YesNo, column.value);
    return column.value.isNull() ? QString() : column.value.toString();
}

}  // namespace

ImportDialog::ImportDialog(AppContext &context, BoardCommands &board, ImportPlan plan, QWidget *parent)
    : QDialog(parent), m_context(context), m_board(board), m_plan(std::move(plan))
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(CardImport::Title);
    m_pause = m_board.pauseRefresh();

    auto *summary = new QLabel(summaryText(m_plan), this);
    summary->setObjectName(QStringLiteral("lblImportSummary"));
    summary->setWordWrap(true);
    m_mapping = table(this, "tblImportMapping", {QStringLiteral("Heading"), QStringLiteral("Card field")},
                      int(m_plan.mapping.size()));
    fillMapping();
    // The preview's headings are the column names of a default CardRecord; fillPreview places each
    // planned card's columns under them by position.
    const CardColumns stored = CardRecord().columns();
    QStringList columns;
    for (const CardColumn &column : stored)
        columns << column.name;
    // Capped at PreviewRows, or fewer when the plan has fewer cards. fillPreview loops over this
    // row count, so it never reads past the plan's cards.
    m_preview = table(this, "tblImportPreview", columns, int(std::min<qsizetype>(PreviewRows, m_plan.cards.size())));
    fillPreview();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ImportDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ImportDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addWidget(m_mapping, 2);
    layout->addWidget(new QLabel(QStringLiteral("The first KivCards as they will be stored:"), this));
    layout->addWidget(m_preview, 3);
    layout->addWidget(buttons);
    resize(900, 560);
}

QString ImportDialog::summaryText(const ImportPlan &plan)
{
    const qsizetype count = plan.cards.size();
    // For one card from x.csv with ';' this reads "1 KivCard will be added from x.csv (semicolon
    // separated)...". Any separator other than ';' is called comma.
    return QStringLiteral("%1 %2 will be added from %3 (%4 separated). Each card gets a new number; the other "
                          "columns take what the card editor gives a new card.")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("KivCard") : QStringLiteral("KivCards"), plan.file,
             plan.separator == QLatin1Char(';') ? QStringLiteral("semicolon") : QStringLiteral("comma"));
}

QString ImportDialog::refusalText(const ImportPlan &plan)
{
    // The file's line comes first, followed by one line for each problem the plan found.
    QStringList lines{plan.file + QStringLiteral(": nothing was imported")};
    lines << CardImport::problemLines(plan);
    return joinLines(lines);
}

void ImportDialog::fillMapping()
{
    for (int row = 0; row < m_plan.mapping.size(); ++row) {
        put(m_mapping, row, 0, m_plan.mapping.at(row).heading);
        put(m_mapping, row, 1, m_plan.mapping.at(row).field());
    }
    m_mapping->resizeColumnsToContents();
    m_mapping->horizontalHeader()->setStretchLastSection(true);
}

void ImportDialog::fillPreview()
{
    for (int row = 0; row < m_preview->rowCount(); ++row) {
        const CardColumns columns = m_plan.cards.at(row).columns();
        for (int column = 0; column < columns.size(); ++column)
            put(m_preview, row, column, storedText(columns.at(column)));
    }
    m_preview->resizeColumnsToContents();
}

ImportDialog *ImportDialog::open(AppContext &context, BoardCommands &board)
{
    // Both refusals come before any file is asked for, and both return nullptr with no dialog.
    if (UserRights::refuse(context, UserRights::Guarded::Import))
        return nullptr;
    Dialogs &dialogs = context.dialogs;
    if (context.document.flipMode()) {
        dialogs.message(CardSave::FlipTitle, CardSave::FlipText, MessageIcon::None, MessageButtons::Ok);
        return nullptr;
    }
    ImportDialog *dialog = nullptr;
    // dialog is captured by reference, so open returns the shown dialog, or nullptr when the file
    // choice was cancelled or the plan was refused.
    CommandRunner(context, board).runDeciding(OpenOperation, [&] {
        const std::optional<QString> file = dialogs.openFile(
            {CardImport::Title, FileFilter, QFileInfo(context.session.projectPath).absolutePath()});
        if (!file)
            return AfterCommand::Resume;
        // Everything is read and checked before anything shows.
        std::optional<BusyPointer> busy(std::in_place);
        ImportPlan plan = CardImport::plan(
            *file, ImportBoard::read(context.db, context.session.userId, QDate::currentDate()));
        // Dropped before any message, so a refusal shows with the normal pointer.
        busy.reset();
        if (!plan.ok()) {
            dialogs.message(CardImport::Title, refusalText(plan), MessageIcon::Warning, MessageButtons::Ok);
            return AfterCommand::Resume;
        }
        dialog = new ImportDialog(context, board, std::move(plan), board.dialogParent());
        // Deleted on close, so the pointer open returns is valid only until the dialog closes.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        return AfterCommand::Nothing;  // the dialog brings the user back when it closes
    });
    return dialog;
}

void ImportDialog::accept()
{
    // QDialog::accept is reached only after a successful write, so a rolled-back write leaves the
    // dialog open. Errors other than the two handled below leave the lambda and go to the runner.
    CommandRunner(m_context, m_board).runDeciding(OkOperation, [this] {
        int added = 0;
        try {
            // Scoped inside the try, so the pointer is restored before any message box appears.
            const BusyPointer busy;
            added = CardImport::write(m_context.db, m_plan);
        } catch (const KivError &error) {
            // Rolled back: another user holds the project, or has taken away
            // a panel the cards go to. The dialog stays for another try.
            if (error.number() != ErrorNumber::RecordLocked && error.number() != ErrorNumber::ValueRejected)
                throw;
            m_context.dialogs.message(CardImport::Title, error.description(), MessageIcon::Warning,
                                      MessageButtons::Ok);
            return AfterCommand::Nothing;
        }
        m_context.dialogs.message(CardImport::Title,
                                  CardImport::addedText(m_plan.file, added, m_context.session.projectPath),
                                  MessageIcon::Information, MessageButtons::Ok);
        // The count message shows before the dialog closes. RefreshAndResume then redraws the
        // board with the added cards.
        QDialog::accept();
        return AfterCommand::RefreshAndResume;
    });
}

void ImportDialog::done(int result)
{
    // Reached by both OK and Cancel. The pause ends only after the dialog has closed, and the user
    // is then returned to the board.
    QDialog::done(result);
    m_pause.end();
    m_board.backAtBoard();
}
