#pragma once

#include "users/passwordchange.h"
#include "users/useraccountdialog.h"

// frmSetPassword: replaces a user's password. Shown modeless; closing it
// hides it, and showing it again starts from the first step while the count
// of wrong current passwords carries on.
class SetPasswordDialog : public UserAccountDialog {
    Q_OBJECT
public:
    explicit SetPasswordDialog(AppContext &context, QWidget *parent = nullptr);

    int failedAttempts() const { return m_attempts.failures(); }

protected:
    void okClicked() override;
    void cancelClicked() override;
    void layoutControls() override;
    void showEvent(QShowEvent *event) override;

private:
    void restart();

    AttemptCounter m_attempts;
    PasswordChange m_change;
};

// The "Pass&word" menu command: shows parent's change-password dialog,
// creating it the first time, so that its count of wrong attempts lasts for
// the run. The caller suspends the board refresh first.
SetPasswordDialog *showChangePassword(AppContext &context, QWidget *parent);
