#pragma once

#include "common/dialogtwips.h"
#include "common/notice.h"

#include <QDialog>
#include <QRect>

#include <initializer_list>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
struct AppContext;

// The common frame of the sign-on, set-up and change-password dialogs: a
// fixed dialog without a close box whose controls sit on the frame fraMain,
// with the buttons cmdMain(0) "Cancel" (the cancel button, also Escape) and
// cmdMain(1) "OK" (the default button).
class UserDialog : public QDialog {
    Q_OBJECT
public:
    UserDialog(AppContext &context, const QString &name, const QString &caption, int widthTwips, int heightTwips,
               QWidget *parent);

    // Escape and closing the window act as Cancel.
    void reject() override;

protected:
    virtual void okClicked() = 0;
    virtual void cancelClicked() = 0;
    // Places the controls; the frame and the buttons are placed already.
    virtual void layoutControls() = 0;

    QLabel *addLabel(const QString &name, const QString &text);
    QLineEdit *addBox(const QString &name, bool password);
    QRadioButton *addOption(const QString &name, const QString &text);
    // Places a control of the frame, in twips from the frame's top left.
    void place(QWidget *control, int left, int top, int width, int height);
    // Tab moves from each control to the next one given.
    void chainTabOrder(std::initializer_list<QWidget *> controls);
    int widthTwips() const { return m_widthTwips; }
    int heightTwips() const { return m_heightTwips; }

    // Shows the messages, then closes the dialog with result.
    void closeWith(const QList<Notice> &notices, int result);
    void showMessages(const QList<Notice> &notices) { showNotices(dialogs(), notices); }
    Dialogs &dialogs();

    void showEvent(QShowEvent *event) override;

    AppContext &m_context;
    QGroupBox *m_frame;
    QLabel *m_lblMain;
    QPushButton *m_cancel;
    QPushButton *m_ok;

private:
    void layoutAll();
    int m_widthTwips;
    int m_heightTwips;
};
