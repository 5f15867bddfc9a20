#include "users/setpassworddialog.h"

#include "mainwindow/errorreport.h"
#include "store/appcontext.h"
#include "users/userrights.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
constexpr int WidthTwips = 4965;
constexpr int HeightTwips = 3390;
const QString DialogName = QStringLiteral("frmSetPassword");
const QString NewPasswordCaption = QStringLiteral("New Password");
}  // namespace

SetPasswordDialog::SetPasswordDialog(AppContext &context, QWidget *parent)
    : UserDialog(context, DialogName, QStringLiteral("KivCards Lite Change Password"), WidthTwips, HeightTwips, parent),
      m_change(context.settings, m_attempts)
{
    setModal(false);
    m_lblMain->setText(QStringLiteral("Change Passwords remember to choose something unique.")
                       + QStringLiteral(" Please supply your login ID and your existing Password "));
    m_optFullUser = addOption(QStringLiteral("optFullUser"), QStringLiteral("Full User"));
    m_optReadOnly = addOption(QStringLiteral("optReadOnly"), QStringLiteral("Read Only"));
    m_lblLogin = addLabel(QStringLiteral("lblLogin"), QStringLiteral("Login ID"));
    m_txtLogin = addBox(QStringLiteral("txtLogin"), false);
    m_lblPass1 = addLabel(QStringLiteral("lblPass1"), QStringLiteral("Current Password"));
    m_txtPass1 = addBox(QStringLiteral("txtPass1"), true);
    m_lblPass2 = addLabel(QStringLiteral("lblPass2"), NewPasswordCaption);
    m_txtPass2 = addBox(QStringLiteral("txtPass2"), true);

    setTabOrder(m_txtLogin, m_txtPass1);
    setTabOrder(m_txtPass1, m_txtPass2);
    setTabOrder(m_txtPass2, m_ok);
    setTabOrder(m_ok, m_cancel);
    restart();
}

void SetPasswordDialog::restart()
{
    m_change.restart();
    m_txtLogin->clear();
    m_txtPass1->clear();
    m_txtPass2->clear();
    m_txtLogin->setEnabled(true);
    m_txtPass1->setEnabled(true);
    m_lblPass2->setText(NewPasswordCaption);
    m_lblPass2->hide();
    m_txtPass2->hide();
    // The user's rights are shown, not changed here.
    const bool full = UserRights::isFullUser(m_context.state);
    m_optFullUser->setChecked(full);
    m_optReadOnly->setChecked(!full);
    m_optFullUser->setEnabled(false);
    m_optReadOnly->setEnabled(false);
    m_txtLogin->setFocus();
}

void SetPasswordDialog::showEvent(QShowEvent *event)
{
    restart();
    UserDialog::showEvent(event);
}

void SetPasswordDialog::layoutControls()
{
    const int half = widthTwips() / 2;
    place(m_lblMain, 200, 200, widthTwips() - 640, 550);
    place(m_optFullUser, 200, 800, half - 300, 300);
    place(m_optReadOnly, half, 800, half - 500, 300);
    place(m_lblLogin, 200, 1250, 1600, 300);
    place(m_txtLogin, 1700, 1200, 1800, 300);
    place(m_lblPass1, 200, 1650, 1600, 300);
    place(m_txtPass1, 1700, 1600, 1800, 300);
    place(m_lblPass2, 200, 2050, 1600, 300);
    place(m_txtPass2, 1700, 2000, 1800, 300);
}

void SetPasswordDialog::okClicked()
{
    ErrorReport(m_context).guard(QStringLiteral("Change Passwords"), [this] {
        const PasswordChange::Outcome outcome =
            m_change.submit(m_txtLogin->text(), m_txtPass1->text(), m_txtPass2->text());
        if (outcome.result == PasswordChange::Result::LockedOut) {
            showMessages(outcome.notices.mid(0, 1));
            m_txtPass1->clear();
            closeWith(outcome.notices.mid(1), Rejected);
            return;
        }
        if (outcome.closesDialog()) {
            closeWith(outcome.notices,
                      outcome.result == PasswordChange::Result::Changed ? Accepted : Rejected);
            return;
        }
        showMessages(outcome.notices);
        switch (outcome.result) {
        case PasswordChange::Result::LoginMissing:
        case PasswordChange::Result::UnknownLogin:
            m_txtLogin->setFocus();
            break;
        case PasswordChange::Result::CurrentTooShort:
            m_txtPass1->setFocus();
            break;
        case PasswordChange::Result::WrongCurrent:
            m_txtPass1->clear();
            m_txtPass1->setFocus();
            break;
        case PasswordChange::Result::AskNew:
            m_txtLogin->setEnabled(false);
            m_txtPass1->setEnabled(false);
            m_lblPass2->show();
            m_txtPass2->show();
            m_txtPass2->setFocus();
            break;
        case PasswordChange::Result::AskConfirm:
            m_lblPass2->setText(QStringLiteral("Confirm"));
            m_txtPass2->clear();
            m_txtPass2->setFocus();
            break;
        default:
            break;
        }
    });
}

void SetPasswordDialog::cancelClicked()
{
    ErrorReport(m_context).guard(QStringLiteral("Change Passwords"),
                                 [this] { closeWith({PasswordChange::cancelled()}, Rejected); });
}

SetPasswordDialog *showChangePassword(AppContext &context, QWidget *parent)
{
    SetPasswordDialog *dialog = parent ? parent->findChild<SetPasswordDialog *>(DialogName, Qt::FindDirectChildrenOnly)
                                       : nullptr;
    if (!dialog)
        dialog = new SetPasswordDialog(context, parent);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}
