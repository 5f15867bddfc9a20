#include "tools/transferdialog.h"

#include "board/boardcommands.h"
#include "board/commandrunner.h"
#include "common/errorreport.h"
#include "store/appcontext.h"
#include "tools/cardrangeform.h"
#include "users/userrights.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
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
    m_pause = m_board.pauseRefresh();

    m_form = new CardRangeForm(*this, QStringLiteral("fraTrans"), QStringLiteral("cboTranspanel"), panelHeadings,
                               m_board.displayedDate());
    m_destinationButton = new QPushButton(QStringLiteral("Destination"), this);
    m_destinationButton->setObjectName(QStringLiteral("cmdDest"));
    m_destinationLabel = new QLabel(this);
    m_destinationLabel->setObjectName(QStringLiteral("lblTransferTo"));
    m_destinationLabel->setWordWrap(true);
    QFormLayout *fields = m_form->rangeFields();
    QDialogButtonBox *buttons = m_form->okCancelButtons();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_form->frame);
    layout->addWidget(m_destinationButton);
    layout->addWidget(m_destinationLabel);
    layout->addLayout(fields);
    layout->addWidget(m_form->progress);
    layout->addWidget(buttons);

    setTabOrder(m_form->allCards, m_form->selected);
    setTabOrder(m_form->selected, m_destinationButton);
    setTabOrder(m_destinationButton, m_form->panels);
    setTabOrder(m_form->panels, m_form->from);
    setTabOrder(m_form->from, m_form->to);
    setTabOrder(m_form->to, m_form->ok);
    setTabOrder(m_form->ok, m_form->cancel);

    connect(m_destinationButton, &QPushButton::clicked, this, &TransferDialog::chooseDestination);
    m_form->warnWhenToBeforeFrom(m_context.dialogs, CardTransfer::Title);
}

TransferDialog *TransferDialog::open(AppContext &context, BoardCommands &board, const QStringList &panelHeadings)
{
    if (UserRights::refuse(context, UserRights::Guarded::Transfer))
        return nullptr;
    TransferDialog *dialog = nullptr;
    CommandRunner(context, board).step(LoadOperation, [&] {
        dialog = new TransferDialog(context, board, panelHeadings, board.dialogParent());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
    });
    return dialog;
}

void TransferDialog::chooseDestination()
{
    CommandRunner(m_context, m_board).step(DestinationOperation, [this] {
        const QString projectPath = m_context.session.projectPath;
        const std::optional<QString> chosen = m_context.dialogs.openFile(
            {QStringLiteral("Open a Project"), QStringLiteral("mdb Files (*.mdb) |*.mdb"),
             QFileInfo(projectPath).absolutePath()});
        if (!chosen) {
            m_context.dialogs.message(QStringLiteral("Transfer Destination not chosen"),
                                      QStringLiteral("A Destination has not been selected"));
            return;
        }
        std::optional<Notice> problem = CardTransfer::destinationChoiceProblem(*chosen, projectPath);
        if (!problem)
            problem = CardTransfer::destinationFileProblem(*chosen);
        if (problem) {
            showNotice(m_context.dialogs, *problem);
            return;
        }
        m_destination = *chosen;
        m_destinationLabel->setText(m_destination);
    });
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
    m_context.db.ensureOpen();
    if (m_destination.isEmpty()) {
        showNotice(dialogs, CardTransfer::noDestination());
        return;
    }
    // The file may have changed since it was chosen.
    if (const auto problem = CardTransfer::destinationFileProblem(m_destination)) {
        showNotice(dialogs, *problem);
        return;
    }

    CardTransfer::Request request;
    request.range = m_form->range();
    if (!request.range.selectedOnly) {
        request.includeRemoved =
            dialogs.message(QStringLiteral("Transfer Removed?"), QStringLiteral("Do you want to include Removed Cards?"),
                            MessageIcon::Question, MessageButtons::YesNo)
            == DialogAnswer::Yes;
    }
    const int count = CardTransfer::count(m_context.db, request);
    if (count == 0) {
        showNotice(dialogs, CardTransfer::nothingToTransfer());
        return;
    }
    const CardTransfer::DestinationFit fit = CardTransfer::destinationFit(m_context.db, m_destination, request);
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
    m_destinationLabel->hide();
    m_form->showProgress();
    try {
        copied = CardTransfer::copy(m_context.db, m_destination, request,
                                    {m_context.session.userId, QDate::currentDate()}, count,
                                    [this](int percent) { m_form->setProgress(percent); });
    } catch (const KivError &error) {
        m_form->hideProgress();
        m_destinationLabel->show();
        if (error.number() != ErrorNumber::RecordLocked)
            throw;
        showNotice(dialogs, CardTransfer::destinationLocked(m_destination));
        return;
    }
    m_form->hideProgress();
    dialogs.message(CardTransfer::Title, CardTransfer::doneText(copied));
    QDialog::accept();
}

void TransferDialog::done(int result)
{
    QDialog::done(result);
    m_pause.end();
    m_board.backAtBoard();
}
