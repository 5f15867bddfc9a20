/*
 * Builds and runs the Delete KivCards dialog. The constructor pauses the board refresh and lays
 * out the shared CardRangeForm plus a Removed Only box, which follows the Selected choice. open()
 * creates it inside a command step as an application-modal window that deletes itself when it
 * closes. OK runs deleteCards() through a deciding command run: it counts, asks, deletes behind a
 * progress bar and closes the dialog, returning RefreshAndResume. Cancel closes the dialog, ends
 * the pause and hands control back to the board.
 */
#include "tools/deletedialog.h"

#include "board/boardcommands.h"
#include "board/commandrunner.h"
#include "common/errorreport.h"
#include "store/appcontext.h"
#include "tools/cardrangeform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

DeleteDialog::DeleteDialog(AppContext &context, BoardCommands &board, const QStringList &panelHeadings,
                           QWidget *parent)
    : QDialog(parent), m_context(context), m_board(board)
{
    setObjectName(QStringLiteral("frmDelete"));
    setWindowTitle(CardDeletion::DialogTitle);
    // Kept in a member so the pause lasts while the dialog is up; reject() ends it explicitly.
    m_pause = m_board.pauseRefresh();

    m_form = new CardRangeForm(*this, QStringLiteral("fraDelete"), QStringLiteral("cboDeletepanel"), panelHeadings,
                               m_board.displayedDate());
    m_removedOnly = new QCheckBox(QStringLiteral("Removed Only"), this);
    m_removedOnly->setObjectName(QStringLiteral("chkRemoved"));
    m_form->addSelectionControl(m_removedOnly);
    // "All KivCards" takes every card: the box is cleared as well as disabled.
    connect(m_form->allCards, &QAbstractButton::toggled, this, [this](bool on) {
        // Only the switch to All acts; going back to Selected leaves the box unchecked until the
        // user ticks it.
        if (on)
            m_removedOnly->setChecked(false);
    });
    QFormLayout *fields = m_form->rangeFields();
    // Removed Only sits under the Panel, From and To rows, with an empty label.
    fields->addRow(QString(), m_removedOnly);
    QDialogButtonBox *buttons = m_form->okCancelButtons();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_form->frame);
    layout->addLayout(fields);
    layout->addWidget(m_form->progress);
    layout->addWidget(buttons);

    // Tab order follows the visual order: the two choices, the panel, From, To, the box, then OK
    // and Cancel.
    setTabOrder(m_form->allCards, m_form->selected);
    setTabOrder(m_form->selected, m_form->panels);
    setTabOrder(m_form->panels, m_form->from);
    setTabOrder(m_form->from, m_form->to);
    setTabOrder(m_form->to, m_removedOnly);
    setTabOrder(m_removedOnly, m_form->ok);
    setTabOrder(m_form->ok, m_form->cancel);
    m_form->warnWhenToBeforeFrom(m_context.dialogs, CardDeletion::DialogTitle);
}

DeleteDialog *DeleteDialog::open(AppContext &context, BoardCommands &board, const QStringList &panelHeadings)
{
    DeleteDialog *dialog = nullptr;
    // dialog stays nullptr when the step stops before the constructor returns, and open() then
    // returns nullptr.
    CommandRunner(context, board).step(LoadOperation, [&] {
        dialog = new DeleteDialog(context, board, panelHeadings, board.dialogParent());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
    });
    return dialog;
}

void DeleteDialog::accept()
{
    CommandRunner(m_context, m_board).runDeciding(OkOperation, [this] {
        try {
            // deleteCards() returns Nothing when there is nothing to delete or the user says No,
            // so the dialog stays open for another try.
            return deleteCards();
        } catch (const KivError &error) {
            if (error.number() != ErrorNumber::ObjectRequired)
                throw;
            showNotice(m_context.dialogs, CardDeletion::abandoned());
            return AfterCommand::Nothing;
        }
    });
}

AfterCommand DeleteDialog::deleteCards()
{
    Dialogs &dialogs = m_context.dialogs;
    const QString &userId = m_context.session.userId;
    m_context.db.ensureOpen();
    CardDeletion::Request request;
    request.range = m_form->range();
    // Removed Only counts only with a selected range. For example, the box checked while All
    // KivCards is chosen still gives removedOnly false.
    request.removedOnly = request.range.selectedOnly && m_removedOnly->isChecked();

    // The count already leaves out cards that other users have open. remove() deletes whatever
    // matches when it runs, so its total can differ from this count.
    const int count = CardDeletion::count(m_context.db, request, userId);
    if (count == 0) {
        showNotice(dialogs, CardDeletion::nothingToDelete());
        return AfterCommand::Nothing;
    }
    // Any answer but Yes leaves the dialog open with nothing changed.
    if (dialogs.message(CardDeletion::DialogTitle, CardDeletion::question(count), MessageIcon::Question,
                        MessageButtons::YesNo)
        != DialogAnswer::Yes)
        return AfterCommand::Nothing;

    // From here to the end of the delete nothing asks anything.
    m_form->showProgress();
    CardDeletion::Outcome outcome;
    try {
        outcome = CardDeletion::remove(m_context.db, request, userId, count,
                                       [this](int percent) { m_form->setProgress(percent); });
    } catch (const KivError &error) {
        m_form->hideProgress();
        // Only RecordLocked gets the locked-project notice. Any other error is rethrown after the
        // bar has been hidden.
        if (error.number() != ErrorNumber::RecordLocked)
            throw;
        showNotice(dialogs, CardDeletion::projectLocked());
        return AfterCommand::Nothing;
    }
    m_form->hideProgress();
    showNotice(dialogs, CardDeletion::done(outcome));
    // Closes through QDialog::accept(), not through reject(), so m_pause is not ended here.
    QDialog::accept();
    // The board shows the project without the deleted cards, and its refresh
    // comes back.
    return AfterCommand::RefreshAndResume;
}

void DeleteDialog::reject()
{
    // Closes first, then ends the pause, then returns control to the board.
    QDialog::reject();
    m_pause.end();
    m_board.backAtBoard();
}
