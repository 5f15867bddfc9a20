#pragma once

#include "store/cardhistory.h"

#include <QDialog>

#include <optional>

class QPushButton;
class QTableWidget;

// The changes of one card, newest first (when, who, what), from the card
// editor. "Restore this version" closes it with the change chosen: the card
// is to go back to its state before that change.
class HistoryDialog : public QDialog {
    Q_OBJECT
public:
    HistoryDialog(const QList<CardHistory::Entry> &entries, qint64 ref, QWidget *parent = nullptr);

    static inline const QString TitleText = QStringLiteral("KivCard History");
    static inline const QString RestoreCaption = QStringLiteral("Restore this version");
    static inline const QString NoHistoryText = QStringLiteral("No changes of this KivCard have been recorded.");

    // The entry chosen for a restore, once the dialog was accepted.
    std::optional<CardHistory::Entry> chosen() const { return m_chosen; }

    // The texts of one row: when (local time), who, what.
    static QStringList rowTexts(const CardHistory::Entry &entry);

private:
    QList<CardHistory::Entry> m_entries;
    QTableWidget *m_table = nullptr;
    QPushButton *m_restore = nullptr;
    std::optional<CardHistory::Entry> m_chosen;
};
