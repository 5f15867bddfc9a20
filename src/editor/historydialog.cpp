/*
 * Shows one card's history entries in a read-only, single-row-selection table, or a label when
 * there are none. The dialog closes accepted with the chosen entry when Restore is clicked.
 * m_entries keeps the list so that a table row maps back to its entry by index.
 */
#include "editor/historydialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

HistoryDialog::HistoryDialog(const QList<CardHistory::Entry> &entries, qint64 ref, QWidget *parent)
    : QDialog(parent), m_entries(entries)
{
    setObjectName(QStringLiteral("frmHistory"));
    setWindowTitle(QStringLiteral("%1 - %2").arg(TitleText).arg(ref));
    auto *layout = new QVBoxLayout(this);
    m_table = new QTableWidget(int(entries.size()), 3, this);
    m_table->setObjectName(QStringLiteral("tblHistory"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("When"), QStringLiteral("Who"), QStringLiteral("What")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Each row gets the three texts from rowTexts: when, who and what.
    for (int row = 0; row < entries.size(); ++row) {
        const QStringList texts = rowTexts(entries.at(row));
        for (int column = 0; column < texts.size(); ++column)
            m_table->setItem(row, column, new QTableWidgetItem(texts.at(column)));
    }
    m_table->resizeColumnsToContents();
    // With no entries the label takes the table's place in the layout, but the table is still
    // created and only hidden, so m_table is never null for the connections below.
    layout->addWidget(entries.isEmpty() ? static_cast<QWidget *>(new QLabel(NoHistoryText, this)) : m_table);
    if (entries.isEmpty())
        m_table->hide();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    m_restore = buttons->addButton(RestoreCaption, QDialogButtonBox::AcceptRole);
    m_restore->setObjectName(QStringLiteral("cmdRestore"));
    // Restore waits for a selected row; with no entries nothing can be selected, so it stays
    // disabled.
    m_restore->setEnabled(false);
    layout->addWidget(buttons);
    connect(m_table, &QTableWidget::itemSelectionChanged, this,
            [this] { m_restore->setEnabled(!m_table->selectedItems().isEmpty()); });
    // Only rejected is connected: Restore accepts from its own clicked handler after setting
    // m_chosen, so chosen() is filled whenever the dialog ends accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_restore, &QPushButton::clicked, this, [this] {
        const int row = m_table->currentRow();
        // currentRow is -1 when no row is current, and nothing happens then.
        if (row < 0 || row >= m_entries.size())
            return;
        m_chosen = m_entries.at(row);
        accept();
    });
    resize(720, 360);
}

QStringList HistoryDialog::rowTexts(const CardHistory::Entry &entry)
{
    // The recorded time is converted to local time before it is formatted.
    return {entry.at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), CardHistory::whoText(entry),
            CardHistory::describe(entry)};
}
