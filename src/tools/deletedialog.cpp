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
    m_board.suspendRefresh();

    m_form = new CardRangeForm(*this, QStringLiteral("fraDelete"), QStringLiteral("cboDeletepanel"), panelHeadings,
                               m_board.displayedDate());
    m_removedOnly = new QCheckBox(QStringLiteral("Removed Only"), this);
    m_removedOnly->setObjectName(QStringLiteral("chkRemoved"));
    m_form->addSelectionControl(m_removedOnly);
    // "All KivCards" takes every card: the box is cleared as well as disabled.
    connect(m_form->allCards, &QAbstractButton::toggled, this, [this](bool on) {
        if (on)
            m_removedOnly->setChecked(false);
    });
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Panel"), m_form->panels);
    fields->addRow(QStringLiteral("From"), m_form->from);
    fields->addRow(QStringLiteral("To"), m_form->to);
    fields->addRow(QString(), m_removedOnly);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_form->frame);
    layout->addLayout(fields);
    layout->addWidget(m_form->progress);
    layout->addWidget(buttons);

    setTabOrder(m_form->allCards, m_form->selected);
    setTabOrder(m_form->selected, m_form->panels);
    setTabOrder(m_form->panels, m_form->from);
    setTabOrder(m_form->from, m_form->to);
    setTabOrder(m_form->to, m_removedOnly);
    setTabOrder(m_removedOnly, ok);
    setTabOrder(ok, cancel);

    connect(ok, &QPushButton::clicked, this, &DeleteDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &DeleteDialog::reject);
    connect(m_form, &CardRangeForm::toDateLeft, this, [this] {
        if (const auto warning =
                CardRangeRules::toDateCheck(m_form->from->date(), m_form->to->date(), CardDeletion::DialogTitle))
            showNotice(m_context.dialogs, *warning);
    });
}

DeleteDialog *DeleteDialog::open(AppContext &context, BoardCommands &board, const QStringList &panelHeadings)
{
    DeleteDialog *dialog = nullptr;
    ErrorReport(context).guard(LoadOperation, [&] {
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
    const QString &userId = m_context.state.userId;
    m_context.db.ensureOpen();
    CardDeletion::Request request;
    request.range = m_form->range();
    request.removedOnly = request.range.selectedOnly && m_removedOnly->isChecked();

    const int count = CardDeletion::count(m_context.db, request, userId);
    if (count == 0) {
        showNotice(dialogs, CardDeletion::nothingToDelete());
        return AfterCommand::Nothing;
    }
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
        if (error.number() != ErrorNumber::RecordLocked)
            throw;
        showNotice(dialogs, CardDeletion::projectLocked());
        return AfterCommand::Nothing;
    }
    m_form->hideProgress();
    showNotice(dialogs, CardDeletion::done(outcome));
    QDialog::accept();
    // The board shows the project without the deleted cards, and its refresh
    // comes back.
    return AfterCommand::RefreshAndResume;
}

void DeleteDialog::reject()
{
    QDialog::reject();
    m_board.resumeRefresh();
}
