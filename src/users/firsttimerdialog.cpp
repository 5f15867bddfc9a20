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
    : UserDialog(context, QStringLiteral("frmFirstTimer"), QStringLiteral("KivCards Lite Initial Set Up"), WidthTwips,
                 HeightTwips, parent),
      m_setUp(context, folders)
{
    m_frame->setTitle(QStringLiteral("First Time"));
    m_lblMain->setText(QStringLiteral("This is the first time KivCards has been used here. ")
                       + QStringLiteral("Please choose a Login ID and a Password for the first user."));
    m_optFullUser = addOption(QStringLiteral("optFullUser"), QStringLiteral("Full User"));
    m_optReadOnly = addOption(QStringLiteral("optReadOnly"), QStringLiteral("Read Only"));
    m_optFullUser->setChecked(true);
    m_lblLogin = addLabel(QStringLiteral("lblLogin"), QStringLiteral("Login ID"));
    m_txtLogin = addBox(QStringLiteral("txtLogin"), false);
    m_lblPass1 = addLabel(QStringLiteral("lblPass1"), QStringLiteral("Password (min 6)"));
    m_txtPass1 = addBox(QStringLiteral("txtPass1"), true);
    m_lblPass2 = addLabel(QStringLiteral("lblPass2"), QStringLiteral("Confirm Password"));
    m_txtPass2 = addBox(QStringLiteral("txtPass2"), true);

    setTabOrder(m_optFullUser, m_optReadOnly);
    setTabOrder(m_optReadOnly, m_txtLogin);
    setTabOrder(m_txtLogin, m_txtPass1);
    setTabOrder(m_txtPass1, m_txtPass2);
    setTabOrder(m_txtPass2, m_ok);
    setTabOrder(m_ok, m_cancel);
    m_txtLogin->setFocus();
}

void FirstTimerDialog::layoutControls()
{
    const int half = widthTwips() / 2;
    place(m_lblMain, 200, 400, widthTwips() - 640, 1000);
    place(m_optFullUser, 200, 1600, half - 300, 300);
    place(m_optReadOnly, half, 1600, half - 500, 300);
    place(m_lblLogin, 200, 2050, 1600, 300);
    place(m_txtLogin, 1700, 2000, 1800, 300);
    place(m_lblPass1, 200, 2450, 1600, 300);
    place(m_txtPass1, 1700, 2400, 1800, 300);
    place(m_lblPass2, 200, 2850, 1600, 300);
    place(m_txtPass2, 1700, 2800, 1800, 300);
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
        switch (outcome.result) {
        case FirstTimeSetUp::Result::LoginMissing:
            m_txtLogin->setFocus();
            break;
        case FirstTimeSetUp::Result::Mismatch:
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
    m_context.state.abortStartup = true;
    closeWith({FirstTimeSetUp::cancelled()}, Rejected);
}
