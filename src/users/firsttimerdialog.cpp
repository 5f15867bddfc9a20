/*
 * Shows the first-run account form and hands each OK press to FirstTimeSetUp, which owns every
 * check and every write. The dialog accepts only on Done. Otherwise it shows the returned notices
 * and moves focus to the box at fault. Cancel marks the startup as aborted before rejecting.
 */
#include "users/firsttimerdialog.h"

#include "common/kiverror.h"
#include "store/appcontext.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
constexpr int WidthTwips = 4965;
constexpr int HeightTwips = 4300;
}  // namespace

FirstTimerDialog::FirstTimerDialog(AppContext &context, const InstallFolders &folders, QWidget *parent)
    : UserAccountDialog(context, QStringLiteral("frmFirstTimer"), QStringLiteral("KivCards Lite Initial Set Up"),
                        WidthTwips, HeightTwips, QStringLiteral("Password (min 6)"),
                        QStringLiteral("Confirm Password"), parent),
      m_setUp(context, folders)
{
    m_frame->setTitle(QStringLiteral("First Time"));
    m_lblMain->setText(QStringLiteral("This is the first time KivCards has been used here. ")
                       + QStringLiteral("Please choose a Login ID and a Password for the first user."));
    // Full rights are the default, so read-only has to be picked.
    m_optFullUser->setChecked(true);

    chainTabOrder({m_optFullUser, m_optReadOnly, m_txtLogin, m_txtPass1, m_txtPass2, m_ok, m_cancel});
    m_txtLogin->setFocus();
}

void FirstTimerDialog::layoutControls()
{
    // The label spans the dialog's width less its margins; the shared account controls start
    // lower, at 1600, below its text.
    place(m_lblMain, 200, 400, widthTwips() - 640, 1000);
    placeAccountControls(1600);
}

void FirstTimerDialog::okClicked()
{
    try {
        const FirstTimeSetUp::Outcome outcome = m_setUp.submit(m_txtLogin->text(), m_txtPass1->text(),
                                                               m_txtPass2->text(), m_optReadOnly->isChecked());
        if (outcome.result == FirstTimeSetUp::Result::Done) {
            accept();
            return;
        }
        showMessages(outcome.notices);
        // Done has already returned above; its case is listed so that the switch names every
        // result.
        switch (outcome.result) {
        case FirstTimeSetUp::Result::LoginMissing:
        case FirstTimeSetUp::Result::LoginNotStorable:
            m_txtLogin->setFocus();
            break;
        case FirstTimeSetUp::Result::Mismatch:
            // Both boxes are emptied so the pair is typed afresh.
            m_txtPass1->clear();
            m_txtPass2->clear();
            m_txtPass1->setFocus();
            break;
        case FirstTimeSetUp::Result::PasswordLength:
            m_txtPass1->setFocus();
            break;
        case FirstTimeSetUp::Result::Done:
            break;
        }
    } catch (const KivError &error) {
        // The dialog stays open, so the user can try again.
        showMessages({FirstTimeSetUp::unexpectedError(error)});
    }
}

void FirstTimerDialog::cancelClicked()
{
    // Set before closing, so the code that ran the dialog can read it once the dialog returns.
    m_context.session.abortStartup = true;
    closeWith({FirstTimeSetUp::cancelled()}, Rejected);
}
