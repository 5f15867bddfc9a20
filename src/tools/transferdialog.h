#pragma once

#include "board/refreshpause.h"

#include "tools/transferrules.h"

#include <QDialog>

class BoardCommands;
class CardRangeForm;
class QLabel;
class QPushButton;
struct AppContext;

// frmTransfer, "Transfer KivCards": copies cards of the open project into
// another project: a file chosen with Destination, or a project on a server
// whose address Server Project... asks for (the Open Server Project box). The
// board's refresh is off while it shows. Questions come before the copy;
// while the copy runs only the progress bar moves.
class TransferDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString LoadOperation = QStringLiteral("Transfer Form Load");
    static inline const QString DestinationOperation = QStringLiteral("Transfer KivCards");
    static inline const QString OkOperation = QStringLiteral("OK Transfer KivCards");

    TransferDialog(AppContext &context, BoardCommands &board, const QStringList &panelHeadings,
                   QWidget *parent = nullptr);

    // The Edit menu's "Transfer &KivCards": refused for a read-only user
    // (nullptr); otherwise the dialog, shown over the board, which waits until
    // it closes. It deletes itself when it closes.
    static TransferDialog *open(AppContext &context, BoardCommands &board, const QStringList &panelHeadings);

    CardRangeForm &form() const { return *m_form; }
    const QString &destination() const { return m_destination; }

    // Destination: the open dialog and the checks of the chosen file.
    void chooseDestination();
    // Server Project...: the server address box and the same checks.
    void chooseServerDestination();
    void accept() override;  // OK: the questions, then the copy
    void done(int result) override;

private:
    void transfer();
    // Keeps a chosen destination once its checks pass; otherwise says why.
    void takeDestination(const QString &chosen);
    void notChosen();

    AppContext &m_context;
    BoardCommands &m_board;
    RefreshPause m_pause;  // while the dialog is up
    CardRangeForm *m_form = nullptr;
    QLabel *m_destinationLabel = nullptr;
    QPushButton *m_destinationButton = nullptr;
    QPushButton *m_serverButton = nullptr;
    QString m_destination;
};
