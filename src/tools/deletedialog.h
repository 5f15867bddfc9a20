#pragma once

#include "board/refreshpause.h"

#include "board/commandrunner.h"
#include "tools/deleterules.h"

#include <QDialog>

class BoardCommands;

class CardRangeForm;
class QCheckBox;
struct AppContext;

// frmDelete, "Delete KivCards": deletes all cards, or the cards of a panel
// (or of every panel) whose start date lies in a range, optionally only the
// removed ones. The board's refresh is off while it shows; after a deletion
// the dialog closes and the board is refreshed.
class DeleteDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString LoadOperation = QStringLiteral("Loading Delete Form");
    static inline const QString OkOperation = QStringLiteral("Delete KivCards");

    DeleteDialog(AppContext &context, BoardCommands &board, const QStringList &panelHeadings,
                 QWidget *parent = nullptr);

    // Shows the dialog over the board, which waits until it closes; it
    // deletes itself when it closes.
    static DeleteDialog *open(AppContext &context, BoardCommands &board, const QStringList &panelHeadings);

    CardRangeForm &form() const { return *m_form; }
    QCheckBox *removedOnly() const { return m_removedOnly; }

    void accept() override;  // OK: the count, the question, the delete
    void reject() override;  // Cancel

private:
    AfterCommand deleteCards();

    AppContext &m_context;
    BoardCommands &m_board;
    RefreshPause m_pause;  // while the dialog is up
    CardRangeForm *m_form = nullptr;
    QCheckBox *m_removedOnly = nullptr;
};
