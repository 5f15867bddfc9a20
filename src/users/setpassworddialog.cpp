/*
 * The change-password window. It is a modeless UserAccountDialog that passes each OK press to a
 * PasswordChange and turns the outcome into messages, focus moves, and the enabling, showing or
 * closing of its controls. The PasswordChange is built on the dialog's own AttemptCounter.
 * restart() returns the controls and the change to the first step on every show.
 * showChangePassword keeps one dialog per parent, so that counter outlives a closing.
 */
#include "users/setpassworddialog.h"

#include "common/errorreport.h"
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

// m_attempts is declared before m_change, so it is already constructed when the initialiser list
// hands it to PasswordChange; reordering the members would break this.
SetPasswordDialog::SetPasswordDialog(AppContext &context, QWidget *parent)
    : UserAccountDialog(context, DialogName, QStringLiteral("KivCards Lite Change Password"), WidthTwips,
                        HeightTwips, QStringLiteral("Current Password"), NewPasswordCaption, parent),
      m_change(context.settings, m_attempts)
{
    // This must follow the base constructor, which makes every UserDialog modal.
    setModal(false);
    m_lblMain->setText(QStringLiteral("Change Passwords remember to choose something unique.")
                       + QStringLiteral(" Please supply your login ID and your existing Password "));

    chainTabOrder({m_txtLogin, m_txtPass1, m_txtPass2, m_ok, m_cancel});
    // This sets the first step at construction; showEvent repeats it so that a reopened dialog
    // starts over.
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
    // AskConfirm renames this caption to "Confirm", so it is reset here.
    m_lblPass2->setText(NewPasswordCaption);
    // The second password row stays hidden until the current password has been accepted (AskNew).
    m_lblPass2->hide();
    m_txtPass2->hide();
    // The user's rights are shown, not changed here.
    const bool full = UserRights::isFullUser(m_context.session);
    m_optFullUser->setChecked(full);
    m_optReadOnly->setChecked(!full);
    // The options only show the signed-on user's rights. Disabling them keeps the radio group from
    // being changed.
    m_optFullUser->setEnabled(false);
    m_optReadOnly->setEnabled(false);
    m_txtLogin->setFocus();
}

void SetPasswordDialog::showEvent(QShowEvent *event)
{
    // This runs before the base showEvent, which lays the controls out, so hidden rows and cleared
    // boxes are in place first.
    restart();
    UserDialog::showEvent(event);
}

void SetPasswordDialog::layoutControls()
{
    // With the width of 4965 the main label is 4325 twips wide. placeAccountControls(800) puts the
    // options at 800 and the rows at 1200, 1600 and 2000.
    place(m_lblMain, 200, 200, widthTwips() - 640, 550);
    placeAccountControls(800);
}

void SetPasswordDialog::okClicked()
{
    ErrorReport(m_context).guard(QStringLiteral("Change Passwords"), [this] {
        const PasswordChange::Outcome outcome =
            m_change.submit(m_txtLogin->text(), m_txtPass1->text(), m_txtPass2->text());
        if (outcome.result == PasswordChange::Result::LockedOut) {
            // On lock-out the first notice is shown while the dialog is still up. The remaining
            // notices appear after closeWith has hidden it.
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
        // The outcomes below keep the dialog open and only move the user to the box that needs
        // attention.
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
            // The login and current password are frozen once checked, so the new password applies
            // to the login that was verified.
            m_txtLogin->setEnabled(false);
            m_txtPass1->setEnabled(false);
            m_lblPass2->show();
            m_txtPass2->show();
            m_txtPass2->setFocus();
            break;
        case PasswordChange::Result::AskConfirm:
            // The same box is reused for confirmation: it is relabelled and cleared, so the new
            // password must be typed again.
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

// The dialog is looked up among parent's direct children by its object name. With no parent, a new
// dialog is made on every call.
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
