/*
 * Lets the user rename a board panel. renamePanel checks the user's right, runs a modal dialog
 * seeded with the current heading, and hands back the new name only after it has been written to
 * tblPanel. The dialog checks the name's length when the focus leaves the text box and when OK is
 * pressed. Its event filter shares the flags m_leftBoxForOk and m_cancelPressed with okClicked and
 * reject, so a mouse press on OK leaves the check to okClicked and a press on Cancel skips it.
 * Controls are placed in twips in resizeEvent.
 */
#include "mainwindow/panelrename.h"

#include "common/dialogfit.h"
#include "common/errorreport.h"
#include "store/appcontext.h"
#include "common/dialogtwips.h"
#include "users/userrights.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace PanelRename {

// Empty names are refused as well as long ones; the length is counted as QString::size counts it.
bool lengthAllowed(const QString &name) { return !name.isEmpty() && name.size() <= MaxLength; }

// The two refusals differ in wording: this one is for leaving the box and for OK pressed from it,
// the next for OK reached any other way.
Notice leavingBoxRefusal() { return {QString(), QStringLiteral("Between 1 and of 24 Characters are allowed")}; }

Notice okRefusal() { return {QString(), QStringLiteral("Length must be between 1 and 24 characters")}; }

void storeName(ProjectDatabase &db, int panel, const QString &name)
{
    // The name goes in as a bound parameter, so quotes in it need no escaping.
    QSqlQuery query =
        db.exec(QStringLiteral("UPDATE tblPanel SET Display_name = ? WHERE Panel = ?"), {name, panel});
    // No row affected means the panel number has no row in tblPanel; that is raised as a KivError
    // for the caller to handle.
    if (query.numRowsAffected() < 1)
        throw KivError(ErrorNumber::NoCurrentRecord, QStringLiteral("The project has no panel %1 in tblPanel").arg(panel),
                       QStringLiteral("KivCards Database"));
}

}  // namespace PanelRename

namespace {
constexpr int InnerWidth = 4880;
constexpr int InnerHeight = 1100;
}  // namespace

// CustomizeWindowHint with only WindowTitleHint gives a title bar without the system buttons, so
// the dialog is left through OK, Cancel or Escape.
PanelNameDialog::PanelNameDialog(AppContext &context, int panel, const QString &heading, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_context(context), m_panel(panel)
{
    setObjectName(QStringLiteral("frmPanelName"));
    setWindowTitle(QStringLiteral("Update Panel Name"));
    setModal(true);
    DialogTwips::useLayoutFont(this);

    m_lblPN = new QLabel(QStringLiteral("Enter a suitable name (max 24)"), this);
    m_lblPN->setObjectName(QStringLiteral("lblPN"));
    m_lblPN->setWordWrap(true);
    m_lblPN->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_txtPN = new QLineEdit(heading, this);
    m_txtPN->setObjectName(QStringLiteral("txtPN"));
    // Selecting the current heading lets typing replace it outright.
    m_txtPN->selectAll();
    m_txtPN->installEventFilter(this);
    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // OK is the default button, so Enter in the box presses it; Cancel is kept from becoming the
    // default when it gets the focus.
    m_cmdOK->setDefault(true);
    m_cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdCancel->setAutoDefault(false);
    setTabOrder(m_txtPN, m_cmdOK);
    setTabOrder(m_cmdOK, m_cmdCancel);
    m_txtPN->setFocus();

    connect(m_cmdOK, &QPushButton::clicked, this, &PanelNameDialog::okClicked);
    connect(m_cmdCancel, &QPushButton::clicked, this, &PanelNameDialog::reject);

    // The size is fixed, so the user cannot resize the dialog.
    setFixedSize(DialogTwips::toPixels(this, InnerWidth), DialogTwips::toPixels(this, InnerHeight));
}

QString PanelNameDialog::name() const { return m_txtPN->text(); }

void PanelNameDialog::resizeEvent(QResizeEvent *event)
{
    const int w = InnerWidth;
    // The caption wraps in the room left of the text box.
    m_lblPN->setGeometry(DialogTwips::rect(this, 120, 180, 2220, 375));
    // The box starts at 2400 and ends 100 short of the 4880 inner width; OK spans 2450 to 3545 and
    // Cancel 3665 to 4760.
    m_txtPN->setGeometry(DialogTwips::rect(this, 2400, 120, w - 2500, 315));
    m_cmdOK->setGeometry(DialogTwips::rect(this, w - 2430, 555, 1095, 375));
    m_cmdCancel->setGeometry(DialogTwips::rect(this, w - 1215, 555, 1095, 375));
    DialogFit::fit(this);
    QDialog::resizeEvent(event);
}

bool PanelNameDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Coming back into the box clears a flag left by a press on OK whose click never completed, so
    // a later OK is not taken as coming from the box.
    if (watched == m_txtPN && event->type() == QEvent::FocusIn)
        m_leftBoxForOk = false;
    if (watched != m_txtPN || event->type() != QEvent::FocusOut || m_cancelPressed)
        return QDialog::eventFilter(watched, event);

    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    // Only a move of the focus inside the dialog counts as leaving the box,
    // not the dialog losing the focus to a message or another window.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return QDialog::eventFilter(watched, event);

    // By the time FocusOut arrives the focus has already moved, so focusWidget() is where it went.
    const QWidget *next = QApplication::focusWidget();
    if (reason == Qt::MouseFocusReason && next == m_cmdCancel) {
        // Pressing Cancel is never held up by the check.
        m_cancelPressed = true;
    } else if (reason == Qt::MouseFocusReason && next == m_cmdOK) {
        // OK runs the box's check itself, once.
        m_leftBoxForOk = true;
    } else {
        // The check shows a message and moves the focus: it runs after the
        // focus change has finished.
        QMetaObject::invokeMethod(this, &PanelNameDialog::checkLeavingBox, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

void PanelNameDialog::checkLeavingBox()
{
    // The dialog may have closed, or the name been corrected, before this queued call runs; either
    // way nothing is shown.
    if (m_cancelPressed || !isVisible() || PanelRename::lengthAllowed(m_txtPN->text()))
        return;
    showNotice(m_context.dialogs, PanelRename::leavingBoxRefusal());
    m_txtPN->setFocus();
}

void PanelNameDialog::okClicked()
{
    // The flag is used up here, so it counts for this one click only.
    const bool leftBoxForOk = std::exchange(m_leftBoxForOk, false);
    // Enter pressed in the box triggers OK while the box still has the focus. Both that case and a
    // mouse press on OK coming from the box get the leaving-box wording.
    const bool fromBox = leftBoxForOk || m_txtPN->hasFocus();
    const QString name = m_txtPN->text();
    if (!PanelRename::lengthAllowed(name)) {
        showNotice(m_context.dialogs, fromBox ? PanelRename::leavingBoxRefusal() : PanelRename::okRefusal());
        m_txtPN->setFocus();
        return;
    }
    // The dialog closes only when guard reports that the store went through; otherwise it stays
    // open with the name.
    const bool stored = ErrorReport(m_context).guard(QStringLiteral("Panel OK Click"), [&] {
        PanelRename::storeName(m_context.db, m_panel, name);
    });
    if (stored)
        accept();
}

void PanelNameDialog::reject()
{
    // Set before closing, so the box losing the focus as the dialog goes does not queue a check.
    // Escape also comes through here.
    m_cancelPressed = true;
    QDialog::reject();
}

// heading holds the current name shown in the box and, when true is returned, the stored new name.
// It is left untouched on a refusal or Cancel.
bool renamePanel(AppContext &context, int panel, QString &heading, QWidget *parent)
{
    // A refused right ends the call before any dialog is built.
    if (UserRights::refuse(context, UserRights::Guarded::PanelRename))
        return false;
    PanelNameDialog dialog(context, panel, heading, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    heading = dialog.name();
    return true;
}
