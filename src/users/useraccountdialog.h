#pragma once

#include "users/userdialog.h"

// The controls the set-up and change-password dialogs have in common: the
// user's rights as the options optFullUser and optReadOnly, then three rows
// of a caption and a box: the login (lblLogin, txtLogin) and two passwords
// (lblPass1, txtPass1 and lblPass2, txtPass2).
class UserAccountDialog : public UserDialog {
    Q_OBJECT
public:
    UserAccountDialog(AppContext &context, const QString &name, const QString &caption, int widthTwips,
                      int heightTwips, const QString &pass1Caption, const QString &pass2Caption, QWidget *parent);

protected:
    // Places the rights options top twips down the frame and the rows of
    // boxes under them.
    void placeAccountControls(int top);

    QRadioButton *m_optFullUser;
    QRadioButton *m_optReadOnly;
    QLabel *m_lblLogin;
    QLineEdit *m_txtLogin;
    QLabel *m_lblPass1;
    QLineEdit *m_txtPass1;
    QLabel *m_lblPass2;
    QLineEdit *m_txtPass2;
};
