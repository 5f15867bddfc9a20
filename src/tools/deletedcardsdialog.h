#pragma once

#include "store/cardhistory.h"

#include <QDialog>

struct AppContext;
class BoardCommands;
class QPushButton;
class QTableWidget;

// "Deleted KivCards": the cards deleted from the project and not brought
// back (from the card history), newest first; "Bring Back" returns the chosen
// card under its own reference, as it was when it was deleted. Full users
// only.
class DeletedCardsDialog : public QDialog {
    Q_OBJECT
public:
    DeletedCardsDialog(AppContext &context, BoardCommands &board, QWidget *parent = nullptr);

    // Refuses a read-only user; else shows the dialog (modal) and refreshes
    // the board after a card came back.
    static void open(AppContext &context, BoardCommands &board, QWidget *parent);

    static inline const QString TitleText = QStringLiteral("Deleted KivCards");
    static inline const QString BringBackCaption = QStringLiteral("Bring Back");
    static inline const QString NoneText = QStringLiteral("No deleted KivCards are recorded in this project.");

    // Brings the selected card back; false (after saying why) when it could not.
    bool bringBackSelected();
    int rowCount() const;

private:
    void fill();

    AppContext &m_context;
    BoardCommands &m_board;
    QList<CardHistory::Entry> m_entries;
    QTableWidget *m_table = nullptr;
    QPushButton *m_bringBack = nullptr;
    bool m_broughtBack = false;
};
