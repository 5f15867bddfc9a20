#pragma once

#include "users/signoncheck.h"
#include "users/userdialog.h"

class QCheckBox;
class QLineEdit;

// frmSignOn: the login and password asked for at every start. Accepted when
// the user is signed on; rejected, with abortStartup set, when the user
// cancels or runs out of attempts.
class SignOnDialog : public UserDialog {
    Q_OBJECT
public:
    explicit SignOnDialog(AppContext &context, QWidget *parent = nullptr);

    int failedAttempts() const { return m_check.failedAttempts(); }

protected:
    void okClicked() override;
    void cancelClicked() override;
    void layoutControls() override;

private:
    SignOnCheck m_check;
    QLabel *m_lblLogin;
    QLineEdit *m_txtLogin;
    QLabel *m_lblPass1;
    QLineEdit *m_txtPass1;
    QLabel *m_lblAssist;
    QCheckBox *m_chkAssist;
};
