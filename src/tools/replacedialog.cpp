/*
 * Shows the Find and Replace dialog, gathers the user's choices into a ReplaceRequest and hands it
 * to ReplaceCommand when OK is pressed, then moves the focus to the control the outcome names.
 * Construction builds the controls, places them in twips scaled to the screen, pauses board
 * refreshing and fills the field and panel lists. The pause ends, and the board takes the focus
 * back, when the dialog finishes. An event filter on the Replace box refuses text that is too long
 * when the box loses focus, and refuses non-digit keys while the colour field is chosen. A field
 * counts as chosen only after the user activates it, because only then does the hidden system
 * label hold its column; Clear empties that label again.
 */
#include "tools/replacedialog.h"

#include "board/boardcommands.h"
#include "board/boardgeometry.h"
#include "board/commandrunner.h"
#include "common/dialogfit.h"
#include "common/dialogs.h"
#include "common/errorreport.h"
#include "store/appcontext.h"
#include "store/schema.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Operation names given to CommandRunner for the load, the field choice and the layout steps.
const QString LoadOperation = QStringLiteral("Find and Replace Load");
const QString ListOperation = QStringLiteral("Find and Replace");
const QString ResizeOperation = QStringLiteral("Find and Replace Resize");

// The dialog's inner size, in twips.
constexpr int InnerWidth = 5800;
// The dialog is fixed at 5800 by 5600 twips in build, and layOut measures every position against
// this frame.
constexpr int InnerHeight = 5600;

// The only characters replaceKey lets through into the Replace box while the colour field is
// chosen.
const QString Digits = QStringLiteral("0123456789");

}  // namespace

// The dialog lives on the stack for the modal exec, so it is destroyed, along with its refresh
// pause, when exec returns.
void ReplaceDialog::open(AppContext &context, BoardCommands &board, const QStringList &panelHeadings, QWidget *parent)
{
    ReplaceDialog dialog(context, board, panelHeadings, parent);
    dialog.exec();
}

ReplaceDialog::ReplaceDialog(AppContext &context, BoardCommands &board, const QStringList &panelHeadings,
                             QWidget *parent)
    : QDialog(parent), m_context(context), m_board(board)
{
    setObjectName(QStringLiteral("frmReplace"));
    setWindowTitle(Caption);
    build();
    // The refresh pause is taken before the database is opened and the lists are filled, and
    // m_pause holds it until the finished handler ends it.
    CommandRunner(m_context, m_board).step(LoadOperation, [this, &panelHeadings] {
        m_pause = m_board.pauseRefresh();
        m_context.db.ensureOpen();
        load(panelHeadings);
    });
    // Cancel and every other way of closing emit finished, so the board's refresh resumes and its
    // focus returns however the dialog is left.
    connect(this, &QDialog::finished, this, [this] {
        m_pause.end();
        m_board.focusBoard();
    });
}

// Creates every control as a child of the frame without a geometry. layOut places them, which is
// why it runs last, once the fixed size is set.
void ReplaceDialog::build()
{
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("fraRplB"));
    m_frame->setFrameShape(QFrame::Box);
    auto *caption = new QLabel(QStringLiteral("Find and Replace"), m_frame);
    caption->setObjectName(QStringLiteral("fraRplBCaption"));
    caption->move(120, 4);
    caption->adjustSize();

    m_instruction = new QLabel(QStringLiteral("Use this form to Find and Replace text,")
                                   + QStringLiteral(" also in this way by choosing the panel label e.g. Owning_Panel then")
                                   + QStringLiteral(" you can effectively move cards in bulk between panels.")
                                   + QStringLiteral(" If you want to populate an empty field or fill an empty field use"
                                                    " the radio buttons."),
                               m_frame);
    m_instruction->setObjectName(QStringLiteral("lblRplB"));
    m_instruction->setWordWrap(true);
    m_useDate = new QCheckBox(QStringLiteral("Use Displayed Date"), m_frame);
    m_useDate->setObjectName(QStringLiteral("chkDate"));
    m_useDate->setChecked(true);
    m_usePanel = new QCheckBox(QStringLiteral("Use a Specific Panel"), m_frame);
    m_usePanel->setObjectName(QStringLiteral("chkPanel"));
    m_fieldList = new QComboBox(m_frame);
    m_fieldList->setObjectName(QStringLiteral("cboRplB"));
    m_panelList = new QComboBox(m_frame);
    m_panelList->setObjectName(QStringLiteral("cboPanel"));
    m_panelList->setVisible(false);
    m_findEmpty = new QRadioButton(QStringLiteral("Find Empty Fields"), m_frame);
    m_findEmpty->setObjectName(QStringLiteral("optFindnull"));
    m_replaceEmpty = new QRadioButton(QStringLiteral("Replace with Empty"), m_frame);
    m_replaceEmpty->setObjectName(QStringLiteral("optReplNull"));
    m_userView = new QLabel(m_frame);
    m_userView->setObjectName(QStringLiteral("lblUsrView"));
    m_userView->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_systemView = new QLabel(m_frame);
    m_systemView->setObjectName(QStringLiteral("lblSysview"));
    m_systemView->hide();
    m_findLabel = new QLabel(QStringLiteral("Find"), m_frame);
    m_findLabel->setObjectName(QStringLiteral("lblFind"));
    m_find = new QLineEdit(m_frame);
    m_find->setObjectName(QStringLiteral("txtFind"));
    m_replaceLabel = new QLabel(QStringLiteral("Replace"), m_frame);
    m_replaceLabel->setObjectName(QStringLiteral("lblReplace"));
    m_replace = new QLineEdit(m_frame);
    m_replace->setObjectName(QStringLiteral("txtReplace"));
    // The filter lets eventFilter see the Replace box's key presses and focus losses before the
    // box itself does.
    m_replace->installEventFilter(this);

    m_cancel = new QPushButton(QStringLiteral("Cancel"), m_frame);
    m_cancel->setObjectName(QStringLiteral("cmdMain0"));
    m_cancel->setAutoDefault(false);
    m_ok = new QPushButton(QStringLiteral("OK"), m_frame);
    m_ok->setObjectName(QStringLiteral("cmdMain1"));
    // OK is the only default button, so Enter in a box that does not consume it presses OK. Cancel
    // and Clear are kept from becoming the default button when they take the focus.
    m_ok->setDefault(true);
    m_clearButton = new QPushButton(QStringLiteral("Clear"), m_frame);
    m_clearButton->setObjectName(QStringLiteral("cmdMain2"));
    m_clearButton->setToolTip(QStringLiteral("Use this button to Clear the Selection"));
    m_clearButton->setAutoDefault(false);

    setTabOrder(m_useDate, m_usePanel);
    setTabOrder(m_usePanel, m_fieldList);
    setTabOrder(m_fieldList, m_panelList);
    setTabOrder(m_panelList, m_find);
    setTabOrder(m_find, m_replace);
    setTabOrder(m_replace, m_ok);
    setTabOrder(m_ok, m_cancel);
    setTabOrder(m_cancel, m_clearButton);

    // The panel list shows only while Use a Specific Panel is ticked. Hiding it keeps its
    // selection, and request() still reads that selection.
    connect(m_usePanel, &QCheckBox::toggled, m_panelList, &QWidget::setVisible);
    // activated fires only on a user's choice, not on the setCurrentIndex calls in load and
    // pressClear, so fieldChosen and its warnings run only for real choices.
    connect(m_fieldList, &QComboBox::activated, this, &ReplaceDialog::fieldChosen);
    connect(m_findEmpty, &QRadioButton::toggled, this, &ReplaceDialog::emptyOptionChosen);
    connect(m_replaceEmpty, &QRadioButton::toggled, this, &ReplaceDialog::emptyOptionChosen);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, &ReplaceDialog::pressOk);
    connect(m_clearButton, &QPushButton::clicked, this, &ReplaceDialog::pressClear);

    // Twips become pixels at this widget's device scale. At 96 dots per inch a pixel is 15 twips,
    // so 5800 by 5600 twips gives about 387 by 373 pixels.
    const TwipScale scale = TwipScale::forDevice(*this);
    setFixedSize(scale.toPixels(QSize(InnerWidth, InnerHeight)));
    CommandRunner(m_context, m_board).step(ResizeOperation, [this] { layOut(); });
}

// Each control is placed in twips from the frame's top-left corner. The boxes and buttons are
// counted up from the bottom edge h, so changing InnerHeight moves them together.
void ReplaceDialog::layOut()
{
    const TwipScale scale = TwipScale::forDevice(*this);
    const int w = InnerWidth;
    const int h = InnerHeight;
    const auto place = [&scale](QWidget *widget, int left, int top, int width, int height) {
        widget->setGeometry(scale.toPixels(QRectF(left, top, width, height)));
    };
    m_frame->setGeometry(rect());
    place(m_instruction, 320, 500, w - 800, 1000);
    place(m_useDate, 800, 1500, 2200, 300);
    place(m_usePanel, 3450, 1500, 2000, 300);
    place(m_fieldList, 800, 2000, 1500, 315);
    place(m_panelList, 3450, 2000, 1500, 315);
    place(m_findEmpty, 3450, 2400, 2000, 275);
    place(m_replaceEmpty, 3450, 2700, 2000, 275);
    place(m_userView, 800, h - 2000, 2000, 450);
    place(m_systemView, 320, h - 1500, 2000, 300);
    place(m_findLabel, 320, h - 1500, 450, 310);
    place(m_find, 800, h - 1500, 1750, 310);
    place(m_replaceLabel, 2650, h - 1500, 780, 310);
    place(m_replace, 3450, h - 1500, 1750, 310);
    // Buttons are laid out from the right in steps of 1750 twips. With w 5800 and h 5600, Cancel
    // sits at left 4050, OK at 2300 and Clear at 550, all at top 4800.
    const QList<QPushButton *> buttons{m_cancel, m_ok, m_clearButton};
    for (int index = 0; index < buttons.size(); ++index)
        place(buttons.at(index), w - (index + 1) * 1750, h - 800, 1000, 375);
    DialogFit::fit(this);
}

// Fills the combo in the same order as m_fields (the aliases, then colour and memo), so a combo
// index is also an index into m_fields.
void ReplaceDialog::load(const QStringList &panelHeadings)
{
    m_fields = ReplaceFields::load(m_context.db, m_context.session);
    for (const ReplaceField &field : m_fields)
        m_fieldList->addItem(field.display);
    // At first no field and no panel are shown as chosen, so the user must pick one. check stops a
    // request that has no field.
    m_fieldList->setCurrentIndex(-1);
    m_panelList->addItems(panelHeadings);
    m_panelList->setCurrentIndex(-1);
}

// A field counts as chosen only when the combo points into m_fields and fieldChosen has filled the
// system label. Before any choice, or after Clear, this returns null and request() leaves the
// field unset.
const ReplaceField *ReplaceDialog::chosenField() const
{
    const int index = m_fieldList->currentIndex();
    return index >= 0 && index < m_fields.size() && !m_systemView->text().isEmpty() ? &m_fields.at(index) : nullptr;
}

void ReplaceDialog::fieldChosen(int index)
{
    CommandRunner(m_context, m_board).step(ListOperation, [this, index] {
        // An index outside m_fields leaves the labels unchanged and shows no messages.
        if (index < 0 || index >= m_fields.size())
            return;
        const ReplaceField &field = m_fields.at(index);
        // Every warning ReplaceRules gives for the field's kind is shown before the labels change,
        // for example the Y and N instruction for Removed or Completed.
        for (const ReplaceMessage &message : ReplaceRules::fieldChosen(field, m_context.session))
            m_context.dialogs.message(message.title, message.text);
        m_userView->setText(field.display);
        // This qualified column in the hidden label is what chosenField tests to treat the field
        // as chosen.
        m_systemView->setText(field.qualified());
        DialogFit::fit(this);
    });
}

// Each toggle of either radio button calls this. Only the checked button decides: Find Empty
// disables Find, Replace with Empty disables Replace, and the other box is enabled again.
void ReplaceDialog::emptyOptionChosen()
{
    if (m_findEmpty->isChecked()) {
        m_find->setEnabled(false);
        m_replace->setEnabled(true);
    } else if (m_replaceEmpty->isChecked()) {
        m_replace->setEnabled(false);
        m_find->setEnabled(true);
    }
}

ReplaceRequest ReplaceDialog::request() const
{
    ReplaceRequest request;
    if (const ReplaceField *field = chosenField())
        request.field = *field;
    request.useDisplayedDate = m_useDate->isChecked();
    request.displayed = m_board.displayedDate();
    request.usePanel = m_usePanel->isChecked();
    // The panel list's index 0 is panel 1, so the third heading gives panel 3. With nothing
    // selected the panel stays unset, and check refuses that when Use a Specific Panel is ticked.
    if (m_panelList->currentIndex() >= 0)
        request.panel = m_panelList->currentIndex() + 1;
    // The two radio buttons are exclusive, so at most one empty option is set; when neither is
    // checked the option is None.
    request.empty = m_findEmpty->isChecked()      ? EmptyOption::FindEmpty
                    : m_replaceEmpty->isChecked() ? EmptyOption::ReplaceWithEmpty
                                                  : EmptyOption::None;
    request.find = m_find->text();
    request.replace = m_replace->text();
    return request;
}

// Resets the field choice, the empty options and both texts but keeps the date and panel choices,
// then puts the focus back on the field list.
void ReplaceDialog::pressClear()
{
    m_userView->clear();
    m_systemView->clear();
    m_fieldList->setCurrentIndex(-1);
    m_find->setEnabled(true);
    m_replace->setEnabled(true);
    // A checked auto-exclusive radio button cannot be unchecked by setChecked(false), so
    // exclusivity is turned off for a moment to clear both buttons.
    for (QRadioButton *option : {m_findEmpty, m_replaceEmpty}) {
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
    }
    m_find->clear();
    m_replace->clear();
    m_fieldList->setFocus();
}

// A replacement that is too long is refused here without running the command. This applies only
// while the box is enabled, because a disabled Replace is not used.
void ReplaceDialog::pressOk()
{
    // A replacement refused on leaving its box is never used.
    if (m_replace->isEnabled() && m_replace->text().size() > Schema::CardTextMaxLength) {
        // Said already when a click on OK took the focus from the box.
        if (m_replace->text() != m_refusedReplace)
            leavingReplace();
        // Clearing the recorded text lets the same text be refused again on the next press of OK,
        // when no focus loss has already reported it.
        m_refusedReplace.clear();
        return;
    }
    ReplaceOutcome outcome;
    // The outcome is copied out of the lambda so the focus can be moved after the runner finishes.
    // The lambda asks for a board refresh only when refreshBoard says cards were counted.
    CommandRunner(m_context, m_board).runDeciding(ReplaceCommand::Operation, [this, &outcome] {
        outcome = ReplaceCommand(m_context).run(request());
        return outcome.refreshBoard() ? AfterCommand::RefreshAndResume : AfterCommand::Nothing;
    });
    // The outcome names the control that holds the problem, such as the Find box when a whole
    // number was expected; None leaves the focus where it is.
    switch (outcome.focus) {
    case ReplaceFocus::FieldList: m_fieldList->setFocus(); break;
    case ReplaceFocus::FindBox: m_find->setFocus(); break;
    case ReplaceFocus::ReplaceBox: m_replace->setFocus(); break;
    case ReplaceFocus::None: break;
    }
}

// Returns true when the text fits CardTextMaxLength. Otherwise it records the text as refused,
// reports it once and puts the focus back in the box.
bool ReplaceDialog::leavingReplace()
{
    if (m_replace->text().size() <= Schema::CardTextMaxLength)
        return true;
    // Showing the message takes the focus from the box, which causes another FocusOut. While this
    // flag is set, eventFilter skips the length check, so the message does not repeat.
    m_checkingLength = true;
    m_refusedReplace = m_replace->text();
    m_context.dialogs.message(LengthTitle, LengthText);
    m_replace->setFocus();
    m_checkingLength = false;
    return false;
}

// Acts only while the colour field is chosen. Enter moves to the next control instead of pressing
// OK, digits and control keys pass through, and any other printable key is swallowed with a beep
// and a message. Returns true when it consumes the key.
bool ReplaceDialog::replaceKey(QKeyEvent *event)
{
    const ReplaceField *field = chosenField();
    if (!field || field->kind != ReplaceKind::Colour)
        return false;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return true;
    }
    const QString text = event->text();
    // Keys with no text, such as the arrows, and control characters such as Backspace (code below
    // 32) pass through to the box.
    if (text.isEmpty() || text.at(0).unicode() < 32 || Digits.contains(text.at(0)))
        return false;
    m_context.dialogs.beep();
    const QString word = m_context.session.colourWord().toLower();
    m_context.dialogs.message(
        QStringLiteral("Find and Replace Invalid %1 Code").arg(m_context.session.colourWord()),
        joinLines({QStringLiteral("Only Numerics are valid for %1 replacement,").arg(word),
                   QStringLiteral("try creating a report which contains %1 to").arg(word),
                   QStringLiteral("identify and replace the %1 you want. Be Careful").arg(word)}));
    m_replace->setFocus();
    return true;
}

// Key presses that replaceKey consumes stop here, and a focus loss runs the length check. Every
// other event still goes on to QDialog, including the focus-out.
bool ReplaceDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_replace) {
        if (event->type() == QEvent::KeyPress && replaceKey(static_cast<QKeyEvent *>(event)))
            return true;
        if (event->type() == QEvent::FocusOut && !m_checkingLength)
            leavingReplace();
    }
    return QDialog::eventFilter(watched, event);
}
