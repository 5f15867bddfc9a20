/*
 * Edits the signed-on user's refresh interval as whole seconds in a line edit and saves it in
 * milliseconds. RefreshIntervalRules holds the parts without widgets: how a key is treated, the
 * two length checks, the conversion between seconds and milliseconds, and the database write. The
 * dialog wires these to events. Keys reach keyPressed through the box's event filter, and keyboard
 * focus leaving the box runs a deferred checkLeaving. OK runs accept, which checks, stores,
 * updates the document and refreshes the board. Each user action runs inside a CommandRunner step
 * named after it, and a successful OK and Cancel both end with the board's backAtBoard.
 */
#include "mainwindow/refreshintervaldialog.h"

#include "board/boardcommands.h"
#include "board/commandrunner.h"
#include "board/boardgeometry.h"
#include "common/dialogfit.h"
#include "common/dialogs.h"
#include "common/errorreport.h"
#include "mainwindow/refreshcontrol.h"
#include "store/appcontext.h"
#include "store/userview.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace RefreshIntervalRules {

namespace {
const QString Digits = QStringLiteral("1234567890");
}

KeyAction forKey(int key, const QString &text)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return KeyAction::MoveNext;
    if (key == Qt::Key_Escape)
        return KeyAction::RestoreValue;
    // A single printable non-digit, such as a letter, a space or punctuation, is rejected. Keys
    // such as Backspace or the arrows carry no printable text and fall through to Accept, as
    // digits do.
    if (text.size() == 1 && text.at(0).isPrint() && !Digits.contains(text.at(0)))
        return KeyAction::Reject;
    return KeyAction::Accept;
}

Notice numbersOnly() { return {QString(), QStringLiteral("You must supply Numbers")}; }

namespace {
// Only the length is tested. "0" passes as one character, so zero (refresh off) is a valid entry,
// and with at most MaxDigits digits the largest value is 9999 seconds.
bool lengthOk(const QString &text) { return !text.isEmpty() && text.size() <= MaxDigits; }
}  // namespace

std::optional<Notice> leavingCheck(const QString &text)
{
    if (lengthOk(text))
        return std::nullopt;
    return Notice{MessageTitle, QStringLiteral("Between 1 and 4 Characters are allowed")};
}

std::optional<Notice> okCheck(const QString &text)
{
    if (lengthOk(text))
        return std::nullopt;
    return Notice{MessageTitle,
                           joinLines({QStringLiteral("Length must be between 1 and 4 characters,"),
                                      QStringLiteral("you can set the value to 0 seconds, this sets refresh Off")})};
}

// Integer division drops any part second: 12500 ms shows as "12".
QString secondsText(qint32 intervalMs) { return QString::number(intervalMs / 1000); }

// Empty text gives 0 and "90" gives 90000. Once okCheck has passed there are at most four digits,
// so the result stays at or below 9999000, well inside qint32.
qint32 intervalFor(const QString &text) { return text.isEmpty() ? 0 : text.toInt() * 1000; }

void store(ProjectDatabase &db, const QString &userId, qint32 intervalMs)
{
    // Finding or making the row and updating it share one transaction, which is committed only
    // after the update has run.
    Transaction transaction(db);
    const qint64 row = UserView::ensureViewRow(db, userId);
    // System_name and Owner are rewritten on every store, so a row just made by ensureViewRow gets
    // the view prefix and the user. The interval goes into Time_banding_units.
    db.exec(QStringLiteral("UPDATE tblOrg SET System_name = ?, Owner = ?, Time_banding_units = ? WHERE Org_Id = ?"),
            {UserView::ViewRowPrefix + userId, userId, intervalMs, row});
    transaction.commit();
}

}  // namespace RefreshIntervalRules

RefreshIntervalDialog::RefreshIntervalDialog(AppContext &context, BoardCommands &board, QWidget *parent)
    : QDialog(parent), m_context(context), m_board(board)
{
    setObjectName(QStringLiteral("frmRefreshInt"));
    setWindowTitle(QStringLiteral("Update Refresh Interval"));

    m_label = new QLabel(QStringLiteral("Enter a suitable value in seconds"), this);
    m_label->setObjectName(QStringLiteral("lblPN"));
    m_box = new QLineEdit(this);
    m_box->setObjectName(QStringLiteral("txtPN"));
    // Pasted text keeps to digits as typed text does.
    m_box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_box));
    // With the filter, keyPressed sees each key before the line edit does, and the dialog can
    // react when the box loses the focus.
    m_box->installEventFilter(this);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(m_ok, &QPushButton::clicked, this, &RefreshIntervalDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &RefreshIntervalDialog::reject);
    setTabOrder(m_box, m_ok);
    setTabOrder(m_ok, m_cancel);

    // The width is the larger of WidthTwips and the box's left edge plus its 500-twip width and a
    // 120-twip margin. With boxLeft 2600 that is 3220, so 4000 holds; with boxLeft 3500 it becomes
    // 4120.
    const TwipScale scale = TwipScale::forDevice(*this);
    // Wide enough for the label's whole text beside the box.
    resize(scale.toPixels(QSize(std::max(WidthTwips, boxLeftTwips() + 500 + 120), HeightTwips)));

    // The box opens on the interval in force, fully selected, so typing replaces it.
    m_box->setText(RefreshIntervalRules::secondsText(m_context.document.options.refreshInterval));
    m_box->selectAll();
    m_box->setFocus();
}

RefreshIntervalDialog *RefreshIntervalDialog::open(AppContext &context, BoardCommands &board, QWidget *parent)
{
    // The caller gets a pointer it does not own: WA_DeleteOnClose deletes the dialog once it
    // closes, so the pointer must not be kept past that.
    auto *dialog = new RefreshIntervalDialog(context, board, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The board and the main window wait while it is open.
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    dialog->m_box->setFocus();
    return dialog;
}

int RefreshIntervalDialog::boxLeftTwips() const
{
    const TwipScale scale = TwipScale::forDevice(*this);
    // The label text's width in pixels, plus one pixel, converted to twips and rounded up.
    const int textTwips = int(std::ceil(scale.toTwipsX(m_label->fontMetrics().horizontalAdvance(m_label->text()) + 1)));
    // The label text starts at 120 twips and the box starts 60 twips past its end, but never left
    // of 2600. A 2300-twip text gives 2480, so the box stays at 2600; a 2500-twip text gives 2680.
    return std::max(2600, 120 + textTwips + 60);
}

void RefreshIntervalDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    const TwipScale scale = TwipScale::forDevice(*this);
    const int width = int(scale.toTwipsX(this->width()));
    const int height = int(scale.toTwipsY(this->height()));
    // Below 2550 by 1050 twips the controls are left where they are.
    if (width < 2550 || height < 1050)
        return;
    // The box stands right of the label's text, never over it.
    const int boxLeft = boxLeftTwips();
    // The label runs from 120 twips to 60 twips short of the box.
    m_label->setGeometry(scale.toPixels(QRectF(120, 180, boxLeft - 60 - 120, 255)));
    m_box->setGeometry(scale.toPixels(QRectF(boxLeft, 120, 500, 315)));
    // Both buttons are placed from the right edge and are 1095 twips wide. Cancel ends at width
    // minus 120, and OK ends 120 twips left of Cancel.
    m_ok->setGeometry(scale.toPixels(QRectF(width - 2430, 555, 1095, 375)));
    m_cancel->setGeometry(scale.toPixels(QRectF(width - 1215, 555, 1095, 375)));
    DialogFit::fit(this);
}

bool RefreshIntervalDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box) {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // A true result means the key was dealt with and is kept from the line edit. For
            // Accept the result is false, so the edit types the character.
            if (keyPressed(key->key(), key->text()))
                return true;
        } else if (event->type() == QEvent::ShortcutOverride) {
            // Escape belongs to the box while it has the focus, not to the
            // dialog's Cancel.
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Escape) {
                key->accept();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            // This is the widget that takes the focus. It is tested below so that only a move to
            // another control inside this dialog counts as leaving the box.
            QWidget *next = QApplication::focusWidget();
            // Leaving by the mouse is for OK (which checks on its own) or
            // Cancel (which is never held up); leaving the window is no
            // leaving of the box.
            if (reason != Qt::MouseFocusReason && next && next != m_box && isAncestorOf(next))
                QTimer::singleShot(0, this, &RefreshIntervalDialog::checkLeaving);
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool RefreshIntervalDialog::keyPressed(int key, const QString &text)
{
    bool handled = false;
    // handled becomes true only when the lambda runs to its end. The Accept case returns early, so
    // the key goes on to the box.
    CommandRunner(m_context, m_board).step(QStringLiteral("Refresh Interval Invalid Keys"), [&] {
        switch (RefreshIntervalRules::forKey(key, text)) {
        case RefreshIntervalRules::KeyAction::Accept:
            return;
        case RefreshIntervalRules::KeyAction::Reject:
            // The rejected character is swallowed: the filter returns true, so it never reaches
            // the box.
            m_context.dialogs.beep();
            say(RefreshIntervalRules::numbersOnly());
            break;
        case RefreshIntervalRules::KeyAction::MoveNext:
            focusNextChild();
            break;
        case RefreshIntervalRules::KeyAction::RestoreValue:
            // Escape drops the edit and brings back the interval held in the document.
            m_box->setText(RefreshIntervalRules::secondsText(m_context.document.options.refreshInterval));
            focusBox();
            break;
        }
        handled = true;
    });
    return handled;
}

void RefreshIntervalDialog::checkLeaving()
{
    CommandRunner(m_context, m_board).step(QStringLiteral("Refresh Interval Text Box"), [this] {
        // The check runs deferred, after the focus change. If the focus has come back to the box
        // by then, there is nothing to check.
        if (m_box->hasFocus())
            return;
        if (const auto message = RefreshIntervalRules::leavingCheck(m_box->text())) {
            say(*message);
            // A failing text pulls the focus back into the box, so the keyboard cannot move on
            // past an empty or over-long value.
            focusBox();
        }
    });
}

void RefreshIntervalDialog::say(const Notice &message) { showNotice(m_context.dialogs, message); }

void RefreshIntervalDialog::focusBox() { m_box->setFocus(Qt::OtherFocusReason); }

void RefreshIntervalDialog::accept()
{
    CommandRunner(m_context, m_board).step(QStringLiteral("Refresh Int OK Click"), [this] {
        const QString text = m_box->text();
        // Leaving the box by the keyboard is checked as the box is left; an
        // OK that finds the focus still in the box checks it here.
        if (m_box->hasFocus()) {
            if (const auto message = RefreshIntervalRules::leavingCheck(text)) {
                say(*message);
                focusBox();
                return;
            }
        }
        // When the box had the focus, its text has already passed the same length test. okCheck
        // below can therefore fail only when the focus was elsewhere, and it then shows the OK
        // wording.
        m_ok->setFocus(Qt::OtherFocusReason);
        if (const auto message = RefreshIntervalRules::okCheck(text)) {
            say(*message);
            focusBox();
            return;
        }
        ProjectSession &session = m_context.session;
        BoardDocument &document = m_context.document;
        const qint32 interval = RefreshIntervalRules::intervalFor(text);
        RefreshIntervalRules::store(m_context.db, session.userId, interval);
        document.options.refreshInterval = interval;
        // The dialog closes first. The refresh and the warnings that follow read the new interval
        // already set in the document.
        QDialog::accept();

        m_board.refreshBoard();
        // Zero means refresh off, so the user is warned, with a second warning when remindMe is
        // set.
        if (document.options.refreshInterval == 0) {
            RefreshWarnings::refreshNotSet(m_context.dialogs);
            if (document.options.remindMe)
                RefreshWarnings::reminderAffected(m_context.dialogs);
        }
        m_board.backAtBoard();
    });
}

void RefreshIntervalDialog::reject()
{
    CommandRunner(m_context, m_board).step(QStringLiteral("Refresh Interval Cancel Clicked"), [this] {
        QDialog::reject();
        // Nothing stored, but the refresh the menu stopped comes back.
        m_board.backAtBoard();
    });
}
