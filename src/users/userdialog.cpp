/*
 * Builds the frame, main label and buttons shared by the user dialogs and routes the buttons to
 * the subclass's okClicked and cancelClicked. The size is fixed from twips at construction, but
 * placement waits for showEvent. There layoutAll places the frame and buttons, then the subclass's
 * controls, then fits the dialog. Subclasses end the dialog through closeWith, which hides the
 * window before showing its messages.
 */
#include "users/userdialog.h"

#include "common/dialogfit.h"
#include "store/appcontext.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
constexpr int FrameMargin = 120;
}

UserDialog::UserDialog(AppContext &context, const QString &name, const QString &caption, int widthTwips,
                       int heightTwips, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_context(context),
      m_widthTwips(widthTwips), m_heightTwips(heightTwips)
{
    setObjectName(name);
    setWindowTitle(caption);
    setModal(true);
    DialogTwips::useLayoutFont(this);

    m_frame = new QGroupBox(this);
    m_frame->setObjectName(QStringLiteral("fraMain"));
    m_lblMain = addLabel(QStringLiteral("lblMain"), QString());
    m_lblMain->setWordWrap(true);

    m_cancel = new QPushButton(QStringLiteral("Cancel"), m_frame);
    m_cancel->setObjectName(QStringLiteral("cmdMain(0)"));
    // Cancel never becomes the default on focus, so Enter always goes to OK.
    m_cancel->setAutoDefault(false);
    m_ok = new QPushButton(QStringLiteral("OK"), m_frame);
    m_ok->setObjectName(QStringLiteral("cmdMain(1)"));
    m_ok->setDefault(true);
    // The lambdas call the virtual handlers, so each subclass's override runs.
    connect(m_ok, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancelClicked(); });

    setFixedSize(DialogTwips::toPixels(this, widthTwips), DialogTwips::toPixels(this, heightTwips));
}

Dialogs &UserDialog::dialogs() { return m_context.dialogs; }

// Escape and closing the window go through the subclass's cancel path. Subclasses close with
// done(), so this does not recurse.
void UserDialog::reject() { cancelClicked(); }

QLabel *UserDialog::addLabel(const QString &name, const QString &text)
{
    auto *label = new QLabel(text, m_frame);
    label->setObjectName(name);
    return label;
}

QLineEdit *UserDialog::addBox(const QString &name, bool password)
{
    auto *box = new QLineEdit(m_frame);
    box->setObjectName(name);
    if (password)
        box->setEchoMode(QLineEdit::Password);
    return box;
}

QRadioButton *UserDialog::addOption(const QString &name, const QString &text)
{
    auto *option = new QRadioButton(text, m_frame);
    option->setObjectName(name);
    return option;
}

void UserDialog::place(QWidget *control, int left, int top, int width, int height)
{
    control->setGeometry(DialogTwips::rect(this, left, top, width, height));
}

void UserDialog::chainTabOrder(std::initializer_list<QWidget *> controls)
{
    QWidget *previous = nullptr;
    // Each control is linked to the next: {a, b, c} sets a→b and b→c. An empty or single-item list
    // sets nothing.
    for (QWidget *control : controls) {
        if (previous)
            setTabOrder(previous, control);
        previous = control;
    }
}

void UserDialog::layoutAll()
{
    // The frame is inset 120 twips on each side; a width of 4965 gives a frame 4725 wide.
    m_frame->setGeometry(DialogTwips::rect(this, FrameMargin, FrameMargin, m_widthTwips - 2 * FrameMargin,
                                           m_heightTwips - 2 * FrameMargin));
    // Button i (0 Cancel, 1 OK) from the right, above the bottom.
    const QList<QPushButton *> buttons{m_cancel, m_ok};
    for (int i = 0; i < buttons.size(); ++i)
        place(buttons.at(i), m_widthTwips - (i + 1) * 1500, m_heightTwips - 800, 1095, 375);
    // Subclass controls are placed after the frame and buttons, and DialogFit runs last on the
    // finished layout.
    layoutControls();
    DialogFit::fit(this);
}

void UserDialog::showEvent(QShowEvent *event)
{
    layoutAll();
    QDialog::showEvent(event);
}

void UserDialog::closeWith(const QList<Notice> &notices, int result)
{
    setResult(result);
    // The window is hidden before the messages, so they appear once the dialog has gone from view.
    // done() then ends any exec loop with result.
    hide();
    showMessages(notices);
    done(result);
}
