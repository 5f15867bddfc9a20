#pragma once

#include "users/firsttimesetup.h"
#include "users/useraccountdialog.h"

// frmFirstTimer: the first run on a workstation creates its first user.
// Accepted when the user, the settings and the starter project exist;
// rejected, with abortStartup set, when the user cancels.
class FirstTimerDialog : public UserAccountDialog {
    Q_OBJECT
public:
    FirstTimerDialog(AppContext &context, const InstallFolders &folders, QWidget *parent = nullptr);

protected:
    void okClicked() override;
    void cancelClicked() override;
    void layoutControls() override;

private:
    FirstTimeSetUp m_setUp;
};
