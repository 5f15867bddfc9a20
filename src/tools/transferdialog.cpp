/*
 * Builds and drives the Transfer KivCards dialog. The constructor pauses the board's refresh and
 * lays out the shared card-range form with two destination buttons; done() ends that pause and
 * hands control back to the board. Both buttons end in takeDestination, which keeps a location
 * only after the CardTransfer checks pass and then shows it in the label. OK runs transfer()
 * inside a CommandRunner, which works in this order: recheck the destination, ask about removed
 * cards, count, warn about fit, confirm, then copy while the progress bar moves. A locked
 * destination ends with a notice, and any other KivError goes on to the runner.
 */
#include "tools/transferdialog.h"

#include "board/boardcommands.h"
#include "board/commandrunner.h"
#include "common/errorreport.h"
#include "location/serverprojectdialog.h"
#include "store/appcontext.h"
#include "store/projectlocation.h"
#include "tools/cardrangeform.h"
#include "users/userrights.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TransferDialog::TransferDialog(AppContext &context, BoardCommands &board, const QStringList &panelHeadings,
                               QWidget *parent)
    : QDialog(parent), m_context(context), m_board(board)
{
    setObjectName(QStringLiteral("frmTransfer"));
    setWindowTitle(CardTransfer::Title);
    // The pause lasts from here until done() calls end(), so the board does not refresh while the
    // dialog is up.
    m_pause = m_board.pauseRefresh();

    m_form = new CardRangeForm(*this, QStringLiteral("fraTrans"), QStringLiteral("cboTranspanel"), panelHeadings,
                               m_board.displayedDate());
    m_destinationButton = new QPushButton(QStringLiteral("Destination"), this);
    m_destinationButton->setObjectName(QStringLiteral("cmdDest"));
    m_serverButton = new QPushButton(QStringLiteral("Server Project..."), this);
    m_serverButton->setObjectName(QStringLiteral("cmdDestServer"));
    m_destinationLabel = new QLabel(this);
    m_destinationLabel->setObjectName(QStringLiteral("lblTransferTo"));
    m_destinationLabel->setWordWrap(true);
    QFormLayout *fields = m_form->rangeFields();
    QDialogButtonBox *buttons = m_form->okCancelButtons();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_form->frame);
    auto *destinations = new QHBoxLayout;
    destinations->addWidget(m_destinationButton);
    destinations->addWidget(m_serverButton);
    layout->addLayout(destinations);
    layout->addWidget(m_destinationLabel);
    layout->addLayout(fields);
    layout->addWidget(m_form->progress);
    layout->addWidget(buttons);

    setTabOrder(m_form->allCards, m_form->selected);
    setTabOrder(m_form->selected, m_destinationButton);
    setTabOrder(m_destinationButton, m_serverButton);
    setTabOrder(m_serverButton, m_form->panels);
    setTabOrder(m_form->panels, m_form->from);
    setTabOrder(m_form->from, m_form->to);
    setTabOrder(m_form->to, m_form->ok);
    setTabOrder(m_form->ok, m_form->cancel);

    connect(m_destinationButton, &QPushButton::clicked, this, &TransferDialog::chooseDestination);
    connect(m_serverButton, &QPushButton::clicked, this, &TransferDialog::chooseServerDestination);
    m_form->warnWhenToBeforeFrom(m_context.dialogs, CardTransfer::Title);
}

TransferDialog *TransferDialog::open(AppContext &context, BoardCommands &board, const QStringList &panelHeadings)
{
    // A refused user gets no dialog, and the caller receives nullptr.
    if (UserRights::refuse(context, UserRights::Guarded::Transfer))
        return nullptr;
    TransferDialog *dialog = nullptr;
    // The dialog is built and shown inside the runner's step, so a failure while building it is
    // reported under LoadOperation; dialog stays nullptr unless the step reaches the new.
    CommandRunner(context, board).step(LoadOperation, [&] {
        dialog = new TransferDialog(context, board, panelHeadings, board.dialogParent());
        // Once the dialog closes it deletes itself, so the pointer returned by open() must not be
        // used after that.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
    });
    return dialog;
}

void TransferDialog::chooseDestination()
{
    CommandRunner(m_context, m_board).step(DestinationOperation, [this] {
        // Beside the open project when that is a file.
        const QString projectPath = m_context.session.projectPath;
        // A server project has no folder, so in that case the file box opens with no starting
        // folder.
        const QString folder = ProjectLocation::isServerUri(projectPath) ? QString() : QFileInfo(projectPath).absolutePath();
        const std::optional<QString> chosen = m_context.dialogs.openFile(
            {QStringLiteral("Open a Project"), QStringLiteral("mdb Files (*.mdb) |*.mdb"), folder});
        // Cancelling leaves any destination chosen earlier in place and only says that none was
        // chosen.
        if (!chosen) {
            notChosen();
            return;
        }
        takeDestination(*chosen);
    });
}

void TransferDialog::chooseServerDestination()
{
    CommandRunner(m_context, m_board).step(DestinationOperation, [this] {
        ServerProjectDialog dialog(this);
        // Another database of the server in use is the likely destination.
        const QString start =
            ProjectLocation::isServerUri(m_destination) ? m_destination : m_context.session.projectPath;
        // When start parses to no server, the box opens with no server filled in.
        if (const auto server = ProjectLocation::parse(start))
            dialog.setServer(*server);
        const bool accepted = dialog.exec() == QDialog::Accepted;
        // A rejected box counts as no choice, the same as an accepted box that yields no location.
        const std::optional<QString> chosen = accepted ? dialog.location() : std::nullopt;
        if (!chosen) {
            notChosen();
            return;
        }
        takeDestination(*chosen);
    });
}

void TransferDialog::notChosen()
{
    m_context.dialogs.message(QStringLiteral("Transfer Destination not chosen"),
                              QStringLiteral("A Destination has not been selected"));
}

void TransferDialog::takeDestination(const QString &chosen)
{
    // The cheap choice checks (format, same project as the source, empty) run first; only a choice
    // that passes them is opened by destinationProblem.
    std::optional<Notice> problem = CardTransfer::destinationChoiceProblem(chosen, m_context.session.projectPath);
    if (!problem)
        problem = CardTransfer::destinationProblem(chosen);
    if (problem) {
        showNotice(m_context.dialogs, *problem);
        return;
    }
    // m_destination is replaced only here, so a choice that fails its checks keeps the previous
    // destination and label.
    m_destination = chosen;
    m_destinationLabel->setText(ProjectLocation::display(m_destination));
}

void TransferDialog::accept()
{
    CommandRunner(m_context, m_board).runDeciding(OkOperation, [this] {
        // The board stays as it was; closing the dialog brings the refresh back.
        transfer();
        return AfterCommand::Nothing;
    });
}

void TransferDialog::transfer()
{
    Dialogs &dialogs = m_context.dialogs;
    // The source must be open before count, destinationFit and copy query it.
    m_context.db.ensureOpen();
    if (m_destination.isEmpty()) {
        showNotice(dialogs, CardTransfer::noDestination());
        return;
    }
    // The destination may have changed since it was chosen.
    if (const auto problem = CardTransfer::destinationProblem(m_destination)) {
        showNotice(dialogs, *problem);
        return;
    }

    CardTransfer::Request request;
    request.range = m_form->range();
    // Only a whole-range transfer asks about removed cards; a selected-only range always leaves
    // them out in CardTransfer::condition.
    if (!request.range.selectedOnly) {
        request.includeRemoved =
            dialogs.message(QStringLiteral("Transfer Removed?"), QStringLiteral("Do you want to include Removed Cards?"),
                            MessageIcon::Question, MessageButtons::YesNo)
            == DialogAnswer::Yes;
    }
    // The count uses the same condition as copy, so it also serves as the expected total for the
    // progress percent.
    const int count = CardTransfer::count(m_context.db, request);
    if (count == 0) {
        showNotice(dialogs, CardTransfer::nothingToTransfer());
        return;
    }
    const CardTransfer::DestinationFit fit = CardTransfer::destinationFit(m_context.db, m_destination, request);
    // The fit warning is shown only when panels are missing or cards are already there; any answer
    // but Yes stops before the final question.
    if (!fit.fits()
        && dialogs.message(CardTransfer::Title, CardTransfer::fitWarning(fit), MessageIcon::Warning,
                           MessageButtons::YesNo)
               != DialogAnswer::Yes)
        return;
    if (dialogs.message(CardTransfer::Title, CardTransfer::question(count, m_destination), MessageIcon::Question,
                        MessageButtons::YesNo)
        != DialogAnswer::Yes)
        return;

    // From here to the end of the copy nothing asks anything.
    int copied = 0;
    // The label is hidden while the progress bar takes its place, and both are swapped back on
    // every path out of the copy.
    m_destinationLabel->hide();
    m_form->showProgress();
    try {
        copied = CardTransfer::copy(m_context.db, m_destination, request,
                                    {m_context.session.userId, QDate::currentDate()}, count,
                                    [this](int percent) { m_form->setProgress(percent); });
    } catch (const KivError &error) {
        m_form->hideProgress();
        m_destinationLabel->show();
        // Only RecordLocked becomes a notice; any other error is rethrown to the runner and the
        // dialog stays open.
        if (error.number() != ErrorNumber::RecordLocked)
            throw;
        showNotice(dialogs, CardTransfer::destinationLocked(m_destination));
        return;
    }
    m_form->hideProgress();
    dialogs.message(CardTransfer::Title, CardTransfer::doneText(copied));
    // The base accept is called here, not this class's override, which would start transfer()
    // again; closing leads to done(), which ends the pause.
    QDialog::accept();
}

void TransferDialog::done(int result)
{
    // The base done runs first, then the pause ends and the board is resumed, whether the dialog
    // closed by OK or by Cancel.
    QDialog::done(result);
    m_pause.end();
    m_board.backAtBoard();
}
