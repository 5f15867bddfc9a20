#pragma once

#include "users/firsttimesetup.h"
#include "users/userdialog.h"

// frmFirstTimer: the first run on a workstation creates its first user.
// Accepted when the user, the settings and the starter project exist;
// rejected, with abortStartup set, when the user cancels.
class FirstTimerDialog : public UserDialog {
    Q_OBJECT
public:
    FirstTimerDialog(AppContext &context, const InstallFolders &folders, QWidget *parent = nullptr);

protected:
    void okClicked() override;
    void cancelClicked() override;
    void layoutControls() override;

private:
    FirstTimeSetUp m_setUp;
    QRadioButton *m_optFullUser;
    QRadioButton *m_optReadOnly;
    QLabel *m_lblLogin;
    QLineEdit *m_txtLogin;
    QLabel *m_lblPass1;
    QLineEdit *m_txtPass1;
    QLabel *m_lblPass2;
    QLineEdit *m_txtPass2;
};
