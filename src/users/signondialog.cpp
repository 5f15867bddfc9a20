/*
 * The sign-on window. It builds its login, password and assist controls on the UserDialog frame
 * and passes each OK press to SignOnCheck, which counts wrong passwords and writes the user into
 * the session. The dialog only maps each Result to messages, focus and closing. Both lock-out and
 * Cancel set abortStartup before closing Rejected.
 */
#include "users/signondialog.h"

#include "common/errorreport.h"
#include "store/appcontext.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr int WidthTwips = 4965;
constexpr int HeightTwips = 4100;
}  // namespace

SignOnDialog::SignOnDialog(AppContext &context, QWidget *parent)
    : UserDialog(context, QStringLiteral("frmSignOn"), QStringLiteral("KivCards Lite Sign On"), WidthTwips,
                 HeightTwips, parent),
      m_check(context.settings, context.session)
{
    m_frame->setTitle(QStringLiteral("Please Login"));
    m_lblMain->setText(QStringLiteral("Please provide your Username and Password.")
                       + QStringLiteral(" Remember the Password is Case Sensitive and must be at least 6 Characters "));
    m_lblLogin = addLabel(QStringLiteral("lblLogin"), QStringLiteral("Login ID"));
    m_txtLogin = addBox(QStringLiteral("txtLogin"), false);
    m_lblPass1 = addLabel(QStringLiteral("lblPass1"), QStringLiteral("Password"));
    m_txtPass1 = addBox(QStringLiteral("txtPass1"), true);
    m_lblAssist = addLabel(QStringLiteral("lblAssist"), QStringLiteral("Assist Mode"));
    m_chkAssist = new QCheckBox(m_frame);
    m_chkAssist->setObjectName(QStringLiteral("chkAssist"));
    m_chkAssist->setToolTip(QStringLiteral("No Cards Displayed"));

    // Labels are left out of the chain, so Tab moves only between input controls and buttons.
    chainTabOrder({m_txtLogin, m_txtPass1, m_chkAssist, m_ok, m_cancel});

    // A login and password given on the command line are filled in; the user
    // still presses OK.
    if (!context.session.cmdLineUser.isEmpty()) {
        m_txtLogin->setText(context.session.cmdLineUser);
        // The password is filled only together with a command-line login.
        m_txtPass1->setText(context.session.cmdLinePassword);
    }
    m_txtLogin->setFocus();
}

void SignOnDialog::layoutControls()
{
    place(m_lblMain, 200, 500, widthTwips() - 640, 600);
    place(m_lblLogin, 200, 1250, 1600, 300);
    // Each caption sits 50 twips lower than its box, as UserAccountDialog does with CaptionDrop.
    place(m_txtLogin, 1700, 1200, 1800, 300);
    place(m_lblPass1, 200, 1650, 1600, 300);
    place(m_txtPass1, 1700, 1600, 1800, 300);
    place(m_lblAssist, 200, 2800, 1215, 255);
    // The box starts just right of its 1215-twip caption (at 1415) and is 390 twips wide.
    place(m_chkAssist, 1215 + 200, 2800, 195 * 2, 255);
}

void SignOnDialog::okClicked()
{
    ErrorReport(m_context).guard(QStringLiteral("KivCards Lite Sign On"), [this] {
        const SignOnCheck::Outcome outcome =
            m_check.submit(m_txtLogin->text(), m_txtPass1->text(), m_chkAssist->isChecked());
        switch (outcome.result) {
        case SignOnCheck::Result::SignedOn:
            // accept() closes with no message; submit has already set userId and userStrength.
            accept();
            return;
        case SignOnCheck::Result::LockedOut:
            showMessages(outcome.notices.mid(0, 1));
            m_txtPass1->clear();
            // abortStartup is set here, not in submit, so that SignOnCheck only reports the
            // lock-out. closeWith ends through done(), not reject(), so the cancel notice is not
            // added.
            m_context.session.abortStartup = true;
            closeWith(outcome.notices.mid(1), Rejected);
            return;
        default:
            break;
        }
        showMessages(outcome.notices);
        switch (outcome.result) {
        case SignOnCheck::Result::LoginMissing:
            // A missing login leaves focus where it was.
            break;
        case SignOnCheck::Result::PasswordTooShort:
            m_txtPass1->setFocus();
            break;
        case SignOnCheck::Result::UnknownLogin:
        case SignOnCheck::Result::LoginNotStorable:
            m_txtLogin->setFocus();
            break;
        case SignOnCheck::Result::WrongPassword:
            // The wrong password is cleared for retyping; the login is kept.
            m_txtPass1->clear();
            m_txtPass1->setFocus();
            break;
        default:
            break;
        }
    });
}

void SignOnDialog::cancelClicked()
{
    // Also reached through reject(), so Escape ends the start-up too.
    m_context.session.abortStartup = true;
    closeWith({SignOnCheck::cancelled()}, Rejected);
}
