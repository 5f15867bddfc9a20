/*
 * Lists the deleted cards recorded in the card history and lets the user bring one back. open()
 * checks rights, takes a board refresh pause and builds the dialog, whose constructor fills the
 * table once. An empty list gets a message instead of the dialog. Each bring-back reloads the list
 * whether it worked or failed. A success sets m_broughtBack, so open() refreshes the board once
 * after exec() returns.
 */
#include "tools/deletedcardsdialog.h"

#include "board/boardcommands.h"
#include "board/refreshpause.h"
#include "common/dialogs.h"
#include "common/errorreport.h"
#include "common/kiverror.h"
#include "store/appcontext.h"
#include "users/userrights.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Gives the column's value from before the deletion as text, or an empty string when the entry
// recorded no change for that column.
QString textBefore(const CardHistory::Entry &entry, const QString &column)
{
    const CardHistory::ColumnChange *change = entry.change(column);
    return change ? change->before.toString() : QString();
}

}  // namespace

DeletedCardsDialog::DeletedCardsDialog(AppContext &context, BoardCommands &board, QWidget *parent)
    : QDialog(parent), m_context(context), m_board(board)
{
    setObjectName(QStringLiteral("frmDeletedCards"));
    setWindowTitle(TitleText);
    auto *layout = new QVBoxLayout(this);
    // Six columns, filled by fill() in the same order as these header labels.
    m_table = new QTableWidget(0, 6, this);
    m_table->setObjectName(QStringLiteral("tblDeletedCards"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("KivCard"), QStringLiteral("Deleted"), QStringLiteral("By"),
                                        QStringLiteral("Start"), QStringLiteral("Panel"), QStringLiteral("Kiv3")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_table);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    m_bringBack = buttons->addButton(BringBackCaption, QDialogButtonBox::ActionRole);
    m_bringBack->setObjectName(QStringLiteral("cmdBringBack"));
    m_bringBack->setEnabled(false);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Bring Back is enabled only while a row is selected; fill() turns it off again after every
    // reload.
    connect(m_table, &QTableWidget::itemSelectionChanged, this,
            [this] { m_bringBack->setEnabled(!m_table->selectedItems().isEmpty()); });
    connect(m_bringBack, &QPushButton::clicked, this, &DeletedCardsDialog::bringBackSelected);
    fill();
    resize(720, 400);
}

void DeletedCardsDialog::fill()
{
    // The list is replaced as a whole, so after each fill row n of the table is m_entries[n];
    // bringBackSelected() relies on that pairing.
    m_entries = CardHistory::deletedCards(m_context.db);
    m_table->setRowCount(int(m_entries.size()));
    for (int row = 0; row < m_entries.size(); ++row) {
        const CardHistory::Entry &entry = m_entries.at(row);
        const QStringList texts{QString::number(entry.ref),
                                entry.at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                                CardHistory::whoText(entry), textBefore(entry, QStringLiteral("Kiv_Start")),
                                textBefore(entry, QStringLiteral("Owning_Panel")), textBefore(entry, QStringLiteral("Kiv3"))};
        for (int column = 0; column < texts.size(); ++column)
            m_table->setItem(row, column, new QTableWidgetItem(texts.at(column)));
    }
    m_table->resizeColumnsToContents();
    m_bringBack->setEnabled(false);
}

int DeletedCardsDialog::rowCount() const
{
    return m_table->rowCount();
}

bool DeletedCardsDialog::bringBackSelected()
{
    // currentRow() is -1 when there is no current row. The upper bound keeps the index inside
    // m_entries.
    const int row = m_table->currentRow();
    if (row < 0 || row >= m_entries.size())
        return false;
    try {
        CardHistory::bringBack(m_context.db, m_entries.at(row));
    } catch (const KivError &error) {
        // Said after the write transaction is over.
        ErrorReport(m_context).report(error, TitleText);
        // The list is reloaded after a failure too, so the table matches the history as it stands
        // now.
        fill();
        return false;
    }
    // Set only on success. open() reads it after exec() to decide whether the board needs
    // refreshing.
    m_broughtBack = true;
    fill();
    return true;
}

void DeletedCardsDialog::open(AppContext &context, BoardCommands &board, QWidget *parent)
{
    if (UserRights::refuse(context, UserRights::Guarded::BringBack))
        return;
    // Taken before the dialog is built and held in a local to the end of open(), across both the
    // message and exec().
    const RefreshPause pause = board.pauseRefresh();
    DeletedCardsDialog dialog(context, board, parent);
    // The constructor has already filled the table, so zero rows means there is nothing to bring
    // back; the dialog itself is then never shown.
    if (dialog.rowCount() == 0) {
        context.dialogs.message(TitleText, NoneText, MessageIcon::Information, MessageButtons::Ok);
        return;
    }
    dialog.exec();
    if (dialog.m_broughtBack)
        board.refreshBoard();
}
