/*
 * Runs the modal, frameless card editor: each opener builds it, loads a card (by board button, by
 * reference, new, or from a template) through CardLoader and places it over the main window.
 * applyLoad copies the loaded CardDraft into the widgets, and draft() reads them back over the
 * loaded draft so hidden values survive; save hands that draft to CardSave and the X button asks
 * CardExit. Focus-out events caught by eventFilter run the date, time, field and list rules, while
 * the m_quiet counter keeps the focus moves the editor makes itself from running them. A timer
 * refreshes the card's lock while the editor holds an existing card it may save, and closeEditor
 * ends the board's refresh pause taken at load.
 */
#include "editor/cardeditor.h"

#include "board/boardcommands.h"
#include "board/boardgeometry.h"
#include "board/dragdrop.h"
#include "common/colour.h"
#include "editor/cardexit.h"
#include "editor/cardrestore.h"
#include "editor/historydialog.h"
#include "editor/cardsave.h"
#include "editor/editorlabels.h"
#include "editor/editorplacement.h"
#include "editor/editortext.h"
#include "editor/fieldrules.h"
#include "editor/opendocument.h"
#include "editor/replicatedialog.h"
#include "common/errorreport.h"
#include "store/appcontext.h"
#include "store/cardhistory.h"
#include "store/cardlock.h"
#include "common/notice.h"
#include "users/userrights.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimeEdit>
#include <QTimer>

#include <utility>

namespace {

// The focus moves the user makes; a window losing the activation or a popup
// opening does not take the focus away from a control.
bool countsAsLeaving(Qt::FocusReason reason)
{
    // E.g. switching to another application gives ActiveWindowFocusReason and runs no rule, while
    // Tab, Backtab, mouse and OtherFocusReason moves count.
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
           && reason != Qt::MenuBarFocusReason;
}

QPalette backgroundPalette(const QWidget *widget, const QColor &colour)
{
    // Only the Window role is replaced; every other colour comes from the widget's present
    // palette.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    return palette;
}

// Window masks and stacking need a window system; the offscreen platform
// (tests, servers) has none.
bool hasWindowSystem()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QStringLiteral("offscreen") && platform != QStringLiteral("minimal");
}

// Counts a handler's own messages and focus moves, during which the focus
// changes they cause are not the user's.
class Quiet {
public:
    // The counter rises for the Quiet's lifetime and falls at scope exit, so nested Quiets keep
    // the editor quiet until the outermost one ends; eventFilter ignores focus-outs while it is
    // above 0.
    explicit Quiet(int &counter) : m_counter(counter) { ++m_counter; }
    ~Quiet() { --m_counter; }
    Quiet(const Quiet &) = delete;
    Quiet &operator=(const Quiet &) = delete;

private:
    int &m_counter;
};

}  // namespace

// --- opening ------------------------------------------------------------------

CardEditor *CardEditor::openCardButton(AppContext &context, QWidget *frame, const EditorBoard &board, int cardButton,
                                       BoardCommands *commands, CardPrinter *printer, PanelPoint position)
{
    // openRequest turns the board button into a request; the press position is added only once the
    // button is known to show a card.
    EditorRequest request = CardPress::openRequest(context.document, cardButton);
    if (request.cardRef == 0)
        return nullptr;  // the button shows no card
    request.position = position;
    auto *editor = new CardEditor(context, commands, printer, frame);
    editor->load(request, board);
    // When the load marks the card gone, the editor is torn down before it is ever shown and
    // nullptr is returned.
    if (editor->m_load.gone)
        return discardUnshown(editor);
    editor->showOver(frame);
    // Recorded after showing, so closeEditor knows to clear the board's hidden card when the
    // editor closes.
    editor->m_hiddenButton = cardButton;
    return editor;
}

CardEditor *CardEditor::openCard(AppContext &context, QWidget *frame, const EditorBoard &board, qint64 ref,
                                 BoardCommands *commands, CardPrinter *printer, PanelPoint position)
{
    auto *editor = new CardEditor(context, commands, printer, frame);
    editor->load(EditorRequest::card(ref, position), board);
    if (editor->m_load.gone)
        return discardUnshown(editor);
    editor->showOver(frame);
    return editor;
}

CardEditor *CardEditor::openNewCard(AppContext &context, QWidget *frame, const EditorBoard &board, int panel,
                                    BoardCommands *commands, CardPrinter *printer, PanelPoint position)
{
    // Flip mode refuses new cards with a message and creates no editor.
    if (context.document.flipMode()) {
        context.dialogs.message(NoCreationTitle, NoCreationText, MessageIcon::None, MessageButtons::Ok);
        return nullptr;
    }
    auto *editor = new CardEditor(context, commands, printer, frame);
    editor->load(EditorRequest::newCard(panel, position), board);
    editor->showOver(frame);
    return editor;
}

CardEditor *CardEditor::openFromTemplate(AppContext &context, QWidget *frame, const EditorBoard &board,
                                         qint64 templateRef, BoardCommands *commands, CardPrinter *printer,
                                         PanelPoint position)
{
    if (context.document.flipMode()) {
        context.dialogs.message(QString(), NoFastCreateText, MessageIcon::None, MessageButtons::Ok);
        return nullptr;
    }
    // A template reference of zero or below names no template, so nothing opens and no message is
    // shown.
    if (templateRef <= 0)
        return nullptr;
    auto *editor = new CardEditor(context, commands, printer, frame);
    editor->load(EditorRequest::fromTemplate(templateRef, position), board);
    if (editor->m_load.gone)
        return discardUnshown(editor);
    editor->showOver(frame);
    return editor;
}

CardEditor *CardEditor::discardUnshown(CardEditor *editor)
{
    // cardRef is cleared before closing; closeEditor ends the pause, the board is refreshed and
    // focused, and the editor is deleted later from the event loop.
    editor->m_request.cardRef = 0;
    editor->closeEditor();
    if (BoardCommands *board = editor->m_commands) {
        board->refreshBoard();
        board->focusBoard();
    }
    editor->deleteLater();
    return nullptr;
}

// --- construction ---------------------------------------------------------------

namespace {

// The memo's place in the lower part, in twips, and the room the view-only
// notice takes from its top.
constexpr int MemoTop = 2250;
// With the view-only notice shown, the memo starts 420 twips lower and is 420 twips shorter (see
// applyLoad).
constexpr int MemoHeight = 2295;
constexpr int ViewOnlyHeight = 420;

}  // namespace

// Frameless and application-modal: the card's shape stands for the window. build lays out every
// control in twips and fitText picks a font for the design captions; applyLoad fits it again for
// the loaded captions.
CardEditor::CardEditor(AppContext &context, BoardCommands *commands, CardPrinter *printer, QWidget *frame)
    : QDialog(frame, Qt::Dialog | Qt::FramelessWindowHint), m_context(context), m_commands(commands),
      m_printer(printer)
{
    setObjectName(QStringLiteral("CardEditor"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("KivCard"));
    build();
    fitText();
    m_lockRefresh = new QTimer(this);
    m_lockRefresh->setObjectName(QStringLiteral("tmrLockRefresh"));
    // The timer is created stopped; startLockRefresh starts it only for a card the editor may
    // save.
    m_lockRefresh->setInterval(CardLock::RefreshIntervalMs);
    connect(m_lockRefresh, &QTimer::timeout, this, &CardEditor::refreshLock);
}

CardEditor::~CardEditor() = default;

namespace {

// Positions in twips, turned into this device's pixels.
class TwipPlacer {
public:
    // The scale is taken from the editor's own device, so twips become that device's pixels.
    explicit TwipPlacer(const QWidget &device) : m_scale(TwipScale::forDevice(device)) {}
    QRect rect(int left, int top, int width, int height) const
    {
        return m_scale.toPixels(QRectF(left, top, width, height));
    }
    // Turns a twip rectangle from EditorPlacement into device pixels.
    QRect rect(const QRect &twips) const { return m_scale.toPixels(QRectF(twips)); }
    template <typename W>
    W *place(W *widget, int left, int top, int width, int height) const
    {
        // Returns the widget so creation, naming and placing can be chained in one expression.
        widget->setGeometry(rect(left, top, width, height));
        return widget;
    }

private:
    TwipScale m_scale;
};

template <typename W>
W *named(W *widget, const QString &name)
{
    // Object names let applyLoad and control() find widgets by name with findChild, and let the
    // load's captions reach labels by name.
    widget->setObjectName(name);
    return widget;
}

}  // namespace

void CardEditor::build()
{
    const TwipPlacer twips(*this);
    const EditorPlacement layout = EditorPlacement::centredIn({}).local();
    const QRect bounds = twips.rect(layout.bounds());
    // The window's fixed size is the card's bounds in pixels; fitWindow may shrink it later and
    // put the sheet in a scroll area.
    setFixedSize(bounds.size());
    m_sheet = named(new QWidget(this), QStringLiteral("picSheet"));
    m_sheet->setGeometry(QRect(QPoint(0, 0), bounds.size()));

    const QColor shadow = colourFromBgr(EditorPlacement::ShadowColour);
    auto makeShadow = [&](const QString &name, const QRect &rect) {
        auto *widget = named(new QWidget(m_sheet), name);
        widget->setGeometry(twips.rect(rect));
        widget->setAutoFillBackground(true);
        widget->setPalette(backgroundPalette(widget, shadow));
        widget->setEnabled(false);
        return widget;
    };
    // The shadows first, so that the card parts lie over them.
    m_topShadow = makeShadow(QStringLiteral("frmTopShadow"), layout.topShadow);
    m_baseShadow = makeShadow(QStringLiteral("frmBaseShadow"), layout.baseShadow);

    auto makePart = [&](const QString &name, const QString &pictureName, const QRect &rect, QWidget *&picture) {
        auto *part = named(new QFrame(m_sheet), name);
        part->setGeometry(twips.rect(rect));
        part->setFrameShape(QFrame::Box);
        part->setLineWidth(1);
        picture = named(new QWidget(part), pictureName);
        picture->setGeometry(part->rect());
        picture->setAutoFillBackground(true);
        return part;
    };
    m_top = makePart(QStringLiteral("frmKivTop"), QStringLiteral("picKivTop"), layout.top, m_picTop);
    m_base = makePart(QStringLiteral("frmKivBase"), QStringLiteral("picKivBase"), layout.base, m_picBase);

    QRegion shape;
    // The mask is the union of both parts and their shadows, so only the card's shape belongs to
    // the window.
    for (const QRect &rect : {layout.topShadow, layout.baseShadow, layout.top, layout.base})
        shape += twips.rect(rect);
    if (hasWindowSystem())
        setMask(shape);

    buildTop();
    buildBase();
    setTabChain();
}

void CardEditor::buildTop()
{
    const TwipPlacer twips(*this);
    QWidget *pic = m_picTop;
    auto label = [&](const QString &name, const QString &caption, int left, int top, int width, int height,
                     Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
        auto *widget = twips.place(named(new QLabel(caption, pic), name), left, top, width, height);
        widget->setAlignment(alignment);
        return widget;
    };
    // Dates use the system locale's short format, which widestText later measures when fitting the
    // font.
    const QString dateFormat = QLocale::system().dateFormat(QLocale::ShortFormat);
    auto datePicker = [&](const QString &name, int top) {
        auto *picker = twips.place(named(new QDateEdit(pic), name), 840, top, 1035, 285);
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(dateFormat);
        return picker;
    };
    auto timePicker = [&](const QString &name, int top) {
        auto *picker = twips.place(named(new QTimeEdit(pic), name), 2700, top, 800, 285);
        picker->setDisplayFormat(QStringLiteral("HH:mm"));
        // New pickers show 12:00 until a card is loaded into them.
        picker->setTime(CardDraft::DefaultTime);
        return picker;
    };

    label(QStringLiteral("lblKiv_Start"), QStringLiteral("Kiv_Start"), 60, 90, 735, 195);
    m_startDate = datePicker(QStringLiteral("dtpStartDate"), 30);
    label(QStringLiteral("lblStart_Time"), QStringLiteral("StartTime"), 1920, 60, 735, 225);
    m_startTime = timePicker(QStringLiteral("dtpStartTime"), 30);
    label(QStringLiteral("lblKiv_End"), QStringLiteral("Kiv_End"), 60, 390, 735, 225);
    m_endDate = datePicker(QStringLiteral("dtpEndDate"), 360);
    label(QStringLiteral("lblEnd_Time"), QStringLiteral("EndTime"), 1920, 390, 735, 165);
    m_endTime = timePicker(QStringLiteral("dtpEndTime"), 360);

    label(QStringLiteral("lblOwning_Panel"), QStringLiteral("Panel"), 3540, 120, 795, 195);
    m_panel = twips.place(named(new QComboBox(pic), QStringLiteral("cboPanel")), 4320, 30, 1215, 315);
    m_panel->setEditable(false);

    // The buttons right of the panel list; btnDone sits on the window itself.
    const int right = 4320 + 1215;
    QStyle *style = this->style();
    auto button = [&](QWidget *parent, const QString &name, int offset, const QString &tip) {
        // Each top-row button is 300 twips square, placed at its offset from the panel list's
        // right edge at 4320 + 1215 = 5535 twips.
        auto *widget = twips.place(named(new QPushButton(parent), name), right + offset, 30, 300, 300);
        widget->setToolTip(tip);
        widget->setFocusPolicy(Qt::StrongFocus);
        return widget;
    };
    m_exit = button(pic, QStringLiteral("btnExit"), 205, QStringLiteral("Exit No Change"));
    m_exit->setText(QStringLiteral("X"));
    QFont bold = m_exit->font();
    bold.setBold(true);
    bold.setPointSizeF(9.75);
    // The X caption is drawn bold at 9.75 points; this explicit size stays when fitText changes
    // the editor's font.
    m_exit->setFont(bold);
    m_replicate = button(pic, QStringLiteral("btnReplicate"), 505, QStringLiteral("Replicate this card"));
    m_replicate->setIcon(style->standardIcon(QStyle::SP_FileDialogListView));
    m_print = button(pic, QStringLiteral("btnPrint"), 805, CardLoader::printToolTipFor(0));
    m_print->setIcon(style->standardIcon(QStyle::SP_FileIcon));
    m_history = twips.place(named(new QPushButton(pic), QStringLiteral("btnHistory")), right + 205, 360, 900, 300);
    m_history->setText(QStringLiteral("History..."));
    m_history->setToolTip(QStringLiteral("Who changed this card, and when"));
    m_history->setEnabled(false);
    m_done = button(m_top, QStringLiteral("btnDone"), 1105, QStringLiteral("OK save me"));
    m_done->setIcon(style->standardIcon(QStyle::SP_DialogApplyButton));
    // A click on the save button first asks the drop-down box for validation
    // and only then moves the focus (see eventFilter).
    m_done->setFocusPolicy(Qt::TabFocus);
    // btnDone is a child of frmKivTop, beside picKivTop; raise keeps it drawn above that picture.
    m_done->raise();
    // Icons take three quarters of each button's size: a 20-pixel button gets a 15-pixel icon.
    for (QPushButton *widget : {m_exit, m_replicate, m_print, m_done})
        widget->setIconSize(widget->size() * 3 / 4);
    // Replicate, print and history stay off until applyLoad enables them from the load.
    m_replicate->setEnabled(false);
    m_print->setEnabled(false);

    const Qt::Alignment rightAligned = Qt::AlignRight | Qt::AlignVCenter;
    label(QStringLiteral("lblRemoved"), QStringLiteral("Removed"), 4140, 420, 975, 255, rightAligned);
    m_removed = twips.place(named(new QCheckBox(pic), QStringLiteral("Check2")), 5160, 450, 195, 195);
    m_removed->setToolTip(QStringLiteral("Removed"));
    label(QStringLiteral("lblComplete"), QStringLiteral("Complete"), 5640, 420, 975, 255, rightAligned);
    m_completed = twips.place(named(new QCheckBox(pic), QStringLiteral("Check1")), 6720, 450, 195, 195);
    m_completed->setToolTip(QStringLiteral("Completed"));

    // Fields 3 to 7 fill the five rows on the left and 8 to 12 the same rows on the right; e.g.
    // field 9 uses row (9 - 3) % 5 = 1, top 930 twips, at 4320 on the right.
    static constexpr int rows[] = {660, 930, 1200, 1470, 1740};
    for (int n = 3; n <= 12; ++n) {
        const bool left = n <= 7;
        const int top = rows[(n - 3) % 5];
        const QString labelName = EditorLabels::controlFor(QStringLiteral("lblKiv%1").arg(n));
        // Both arrays are indexed n - 3, so index 0 holds field 3 and index 17 field 20.
        m_fieldLabels.at(size_t(n - 3)) =
            label(labelName, QStringLiteral("Kiv%1").arg(n), left ? 60 : 3540, top, 735, 255);
        m_fields.at(size_t(n - 3)) =
            twips.place(named(new QLineEdit(pic), FieldLists::controlName(n)), left ? 840 : 4320, top, 2655, 255);
    }

    // cboTop is only created here; buildBase sets it up together with cboBase.
    m_cboTop = named(new QComboBox(pic), QStringLiteral("cboTop"));

    // The pickers, panel list and save button feed eventFilter their focus moves and presses;
    // picKivTop sends it clicks on its empty space for the colour.
    for (QWidget *watched : std::initializer_list<QWidget *>{m_startDate, m_endDate, m_startTime, m_endTime, m_panel,
                                                             m_done, pic})
        watched->installEventFilter(this);
    connect(m_exit, &QPushButton::clicked, this, &CardEditor::exitEditor);
    connect(m_done, &QPushButton::clicked, this, &CardEditor::save);
    connect(m_print, &QPushButton::clicked, this, &CardEditor::printCard);
    connect(m_replicate, &QPushButton::clicked, this, &CardEditor::replicateCard);
    connect(m_history, &QPushButton::clicked, this, &CardEditor::showHistory);
}

void CardEditor::buildBase()
{
    const TwipPlacer twips(*this);
    QWidget *pic = m_picBase;
    for (int n = 13; n <= 20; ++n) {
        // Rows lie 270 twips apart from 60: field 13 at 60, field 20 at 60 + 7 * 270 = 1950; field
        // 20 is 30 twips taller.
        const int top = 60 + (n - 13) * 270;
        const QString labelName = EditorLabels::controlFor(QStringLiteral("lblKiv%1").arg(n));
        auto *label = twips.place(named(new QLabel(QStringLiteral("Kiv%1").arg(n), pic), labelName), 60, top, 915, 255);
        // Labels 13 to 20 act as links: a left-button release on one opens the document its field
        // names (see eventFilter).
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        m_fieldLabels.at(size_t(n - 3)) = label;
        m_fields.at(size_t(n - 3)) = twips.place(named(new QLineEdit(pic), FieldLists::controlName(n)), 1020, top,
                                                 2835, n == 20 ? 285 : 255);
    }
    m_memo = twips.place(named(new QPlainTextEdit(pic), QStringLiteral("txtMemo")), 60, MemoTop, 3795, MemoHeight);
    // Over the memo's top, when another user has the card.
    m_viewOnly = twips.place(named(new QLabel(pic), QStringLiteral("lblViewOnly")), 60, MemoTop, 3795, ViewOnlyHeight);
    m_viewOnly->setWordWrap(true);
    m_viewOnly->hide();
    // The memo's scroll bar is always shown.
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the memo instead of typing a tab, so leaveMemo can send the focus on to the save
    // button.
    m_memo->setTabChangesFocus(true);
    m_memo->installEventFilter(this);

    m_cboBase = named(new QComboBox(pic), QStringLiteral("cboBase"));
    for (QComboBox *box : {m_cboTop, m_cboBase}) {
        // Both lists take free typing, never add typed text as an entry, start hidden, and are
        // laid over a field by enterField.
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setCompleter(nullptr);  // typing is free: nothing is completed for the user
        box->setMaxVisibleItems(12);
        box->hide();
        box->installEventFilter(this);
        const DropDownRules::Box which = box == m_cboTop ? DropDownRules::Box::Top : DropDownRules::Box::Base;
        // activated fires on the user's choice from the list; chooseListEntry copies the entry
        // into the field that opened the list.
        connect(box, &QComboBox::activated, this, [this, which](int) { chooseListEntry(which); });
    }
    for (QLineEdit *field : m_fields)
        field->installEventFilter(this);
}

void CardEditor::setTabChain()
{
    // Tab goes through the dates and times, the panel list and both ticks, fields 3 to 20 in
    // order, the memo, then save, X, replicate and print.
    QList<QWidget *> chain{m_startDate, m_startTime, m_endDate, m_endTime, m_panel, m_removed, m_completed};
    for (QLineEdit *field : m_fields)
        chain << field;
    chain << m_memo << m_done << m_exit << m_replicate << m_print;
    // Each pair is linked in turn, so the chain runs in the list's order; enterField later puts
    // each open list right after its field.
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

// --- load and show ----------------------------------------------------------------

void CardEditor::load(const EditorRequest &request, const EditorBoard &board)
{
    // The board's refresh stays paused from the load until closeEditor ends the pause.
    if (m_commands)
        m_pause = m_commands->pauseRefresh();
    m_request = request;
    m_board = board;
    // The loader reads the card, captions, lists and rights into m_load; applyLoad then shows all
    // of it.
    m_load = CardLoader(m_context, QDate::currentDate()).run(m_request, board);
    applyLoad();
}

void CardEditor::applyLoad()
{
    const CardDraft &draft = m_load.draft;
    // An unreadable stored date wins over these dates: showDate shows its text instead. A card
    // without dates starts today and ends on the start picker's date, so the start must be set
    // before the end.
    showDate(m_startDate, draft.startDate.isValid() ? draft.startDate : QDate::currentDate(), draft.unreadableStart);
    showDate(m_endDate, draft.endDate.isValid() ? draft.endDate : m_startDate->date(), draft.unreadableEnd);
    m_startDate->setToolTip(m_load.startDateToolTip);
    m_startTime->setTime(draft.startTime.isValid() ? draft.startTime : CardDraft::DefaultTime);
    m_endTime->setTime(draft.endTime.isValid() ? draft.endTime : CardDraft::DefaultTime);
    for (int n = 3; n <= 20; ++n)
        field(n)->setText(draft.text(n));
    m_memo->setPlainText(draft.memo);
    m_completed->setChecked(draft.completed);
    m_removed->setChecked(draft.removed);

    m_panel->clear();
    m_panel->addItems(m_load.panelEntries);
    // panelSelection indexes the entries just added, so the list is filled before the selection is
    // set.
    m_panel->setCurrentIndex(m_load.panelSelection);

    // Captions map control names to their alias texts; a name with no matching label is skipped.
    for (auto it = m_load.captions.cbegin(); it != m_load.captions.cend(); ++it) {
        if (auto *label = findChild<QLabel *>(it.key()))
            label->setText(it.value());
    }

    m_done->setEnabled(m_load.doneAllowed);
    const TwipPlacer twips(*this);
    const bool viewOnly = !m_load.viewOnlyText.isEmpty();
    m_viewOnly->setText(m_load.viewOnlyText);
    m_viewOnly->setVisible(viewOnly);
    // With the view-only notice the memo's top is 2250 + 420 = 2670 twips and its height 2295 -
    // 420 = 1875.
    const int memoTop = viewOnly ? MemoTop + ViewOnlyHeight : MemoTop;
    m_memo->setGeometry(twips.rect(60, memoTop, 3795, MemoHeight - (memoTop - MemoTop)));
    // Runs after m_load is set, since the lock's conditions come from the draft, the rights and
    // the view-only text.
    startLockRefresh();
    m_replicate->setEnabled(m_load.replicateAllowed);
    // History needs a saved card and the history store in the database.
    m_history->setEnabled(!draft.isNew() && CardHistory::isPresent(m_context.db));
    // A fast create keeps its own kind for the save; restoreVersion later switches the kind to
    // Restore.
    m_saveKind = m_load.fastCreate ? CardHistory::Kind::FastCreate : CardHistory::Kind::Save;
    m_print->setEnabled(m_load.printAllowed && m_printer != nullptr);
    m_print->setToolTip(m_load.printToolTip);
    setColour(draft.colour);
    // The aliases may be longer than the design captions.
    fitText();
    // A long value shows its beginning, not its end.
    for (QLineEdit *field : m_fields)
        field->setCursorPosition(0);
}

void CardEditor::startLockRefresh()
{
    // The editor holds the lock of an existing card it may save.
    const bool holding = !m_load.draft.isNew() && m_load.doneAllowed && m_load.viewOnlyText.isEmpty()
                         && !m_load.fastCreate && !m_context.db.isReadOnly();
    // Each condition must hold; a reload that loses any of them stops the refresh.
    if (holding)
        m_lockRefresh->start();
    else
        m_lockRefresh->stop();
}

void CardEditor::refreshLock()
{
    try {
        // Renews this user's lock on the loaded card at each timer tick.
        CardLock::refresh(m_context.db, m_context.session.userId, m_load.draft.ref());
    } catch (const KivError &) {
        // Another user holds the file just now; the next tick tries again,
        // long before the lock could go stale. Nothing to say meanwhile.
    }
}

bool CardEditor::textFits(const QFont &font) const
{
    using EditorText::fits;
    using EditorText::room;
    // The first control that does not fit at font ends the check: non-wrapping labels with their
    // text, the four pickers with their widest text, each field with EditorText::AverageValue.
    for (const QLabel *label : findChildren<QLabel *>()) {
        if (label->wordWrap())
            continue;  // wraps onto its lines
        if (!fits(font, label->text(), room(*label)))
            return false;
    }
    for (const QDateTimeEdit *picker : std::initializer_list<const QDateTimeEdit *>{m_startDate, m_endDate,
                                                                                   m_startTime, m_endTime}) {
        if (!fits(font, EditorText::widestText(*picker, font), room(*picker)))
            return false;
    }
    for (const QLineEdit *field : m_fields) {
        if (!fits(font, EditorText::AverageValue, room(*field)))
            return false;
    }
    return true;
}

void CardEditor::fitText()
{
    // The card keeps its size in twips; the text takes the largest size at
    // which every label, date, time and a full field show whole.
    QFont chosen = QApplication::font(this);
    // A preferred family, when one is installed, replaces the application font's family before the
    // size is searched.
    const QString family = EditorText::preferredFamily(QFontDatabase::families());
    if (!family.isEmpty())
        chosen.setFamily(family);
    // Steps down by PointStep from the largest size; if nothing fits, the font keeps the last size
    // tried, which is not below SmallestPointSize.
    for (double size = EditorText::LargestPointSize; size >= EditorText::SmallestPointSize;
         size -= EditorText::PointStep) {
        chosen.setPointSizeF(size);
        if (textFits(chosen))
            break;
    }
    setFont(chosen);
}

void CardEditor::showOver(QWidget *frame)
{
    const TwipScale scale = TwipScale::forDevice(*this);
    QPoint origin;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (frame) {
        // The frame's size goes into twips so the card can be centred in it; the centred top-left
        // comes back as a global pixel position.
        const QSize inner(int(scale.toTwipsX(frame->width())), int(scale.toTwipsY(frame->height())));
        const EditorPlacement placement = EditorPlacement::centredIn(inner);
        origin = frame->mapToGlobal(scale.toPixels(QPointF(placement.bounds().topLeft())));
        // The screen under the main window's middle.
        const QScreen *under = QGuiApplication::screenAt(frame->mapToGlobal(frame->rect().center()));
        // Falls back to the frame's own screen when no screen lies under its middle.
        screen = under ? under : frame->screen();
    }
    QRect window(origin, m_sheet->size());
    // Without any screen the window keeps the sheet's size at the computed origin.
    if (screen)
        window = EditorPlacement::keptInside(window, screen->availableGeometry(),
                                             style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
    // A window smaller than the sheet gets a scroll area; an equal size keeps the masked window.
    fitWindow(window.size());
    move(window.topLeft());
    show();
    showAgain();
}

void CardEditor::fitWindow(const QSize &size)
{
    if (size == this->size())
        return;
    // The scroll area is created once; the sheet moves into it and stays there.
    if (!m_scroller) {
        m_scroller = named(new QScrollArea(this), QStringLiteral("scrCard"));
        m_scroller->setFrameShape(QFrame::NoFrame);
        m_scroller->setWidget(m_sheet);
        // The shape of the card would cut the scroll bars off.
        clearMask();
    }
    setFixedSize(size);
    m_scroller->setGeometry(rect());
}

void CardEditor::setColour(quint32 colour)
{
    m_colour = colour;
    // Both pictures take the same colour; m_colour keeps the BGR value for draft() and the colour
    // dialog.
    const QColor shown = colourFromBgr(colour);
    for (QWidget *picture : {m_picTop, m_picBase})
        picture->setPalette(backgroundPalette(picture, shown));
}

void CardEditor::setPartsVisible(bool visible)
{
    // Hiding the parts moves the focus; Quiet keeps those moves from running the leave rules.
    const Quiet quiet(m_quiet);
    m_top->setVisible(visible);
    m_base->setVisible(visible);
}

void CardEditor::showAgain()
{
    // Brings back the parts a save may have hidden and puts the editor in front again.
    setPartsVisible(true);
    if (hasWindowSystem())
        raise();
    activateWindow();
}

void CardEditor::showDate(QDateEdit *picker, const QDate &date, const QString &unreadable)
{
    // A stored date the program cannot read is shown as stored, as the
    // picker's text for its lowest date, until the user picks a date.
    picker->setSpecialValueText(unreadable);
    // The special value text shows only while the date equals minimumDate, so the picker is set to
    // its minimum to display it.
    picker->setDate(unreadable.isEmpty() ? date : picker->minimumDate());
}

QString CardEditor::unreadableShown(const QDateEdit *picker)
{
    // The unreadable text counts only while the picker still sits at its minimum; any other date
    // the user picks drops it from the draft.
    const bool stillShown = !picker->specialValueText().isEmpty() && picker->date() == picker->minimumDate();
    return stillShown ? picker->specialValueText() : QString();
}

CardDraft CardEditor::draft() const
{
    // Starts from the loaded draft, so values without a control (kivRef, owningPanel, cardY,
    // rowVersion) carry through; only the shown controls are read back.
    CardDraft draft = m_load.draft;
    draft.startDate = m_startDate->date();
    draft.endDate = m_endDate->date();
    draft.unreadableStart = unreadableShown(m_startDate);
    draft.unreadableEnd = unreadableShown(m_endDate);
    draft.startTime = m_startTime->time();
    draft.endTime = m_endTime->time();
    for (int n = 3; n <= 20; ++n)
        draft.text(n) = field(n)->text();
    draft.memo = m_memo->toPlainText();
    draft.completed = m_completed->isChecked();
    draft.removed = m_removed->isChecked();
    draft.colour = m_colour;
    return draft;
}

void CardEditor::say(const Notice &notice)
{
    const Quiet quiet(m_quiet);
    // The message box takes the focus; Quiet keeps that move from running the leave rules.
    showNotice(m_context.dialogs, notice);
}

// --- the card's history ----------------------------------------------------------------

void CardEditor::showHistory()
{
    const CardDraft current = draft();
    // A new card has no history, so nothing opens.
    if (current.isNew())
        return;
    QList<CardHistory::Entry> entries;
    try {
        entries = CardHistory::forCard(m_context.db, current.ref());
    } catch (const KivError &error) {
        // A failed read is reported under the save operation's name, and no history dialog opens.
        ErrorReport(m_context).report(error, CardSave::Operation);
        return;
    }
    HistoryDialog dialog(entries, current.ref(), this);
    // Only an accepted dialog with a chosen entry restores anything.
    if (dialog.exec() == QDialog::Accepted && dialog.chosen())
        restoreVersion(dialog.chosen()->id);
}

void CardEditor::restoreVersion(qint64 entryId)
{
    CardDraft restored = draft();
    // stateBefore gives the card's column values before that entry; an empty list leaves the
    // editor as it is.
    const QList<CardHistory::ColumnChange> state = CardHistory::stateBefore(m_context.db, restored.ref(), entryId);
    if (state.isEmpty())
        return;
    // The earlier values are laid over what is shown now and then shown as if loaded; the next
    // save is recorded as a restore.
    CardRestore::applyEarlierState(restored, state);
    m_load.draft = restored;
    applyLoad();
    m_saveKind = CardHistory::Kind::Restore;
}

// --- the two ways out ------------------------------------------------------------------

void CardEditor::save()
{
    // Once closing has begun, a further click or key on save does nothing.
    if (m_closing)
        return;
    CardDraft card = draft();
    // CardSave may call the callback to hide the card parts; a failed save brings them back below.
    const SaveOutcome outcome =
        CardSave(m_context, QDate::currentDate(), m_saveKind).save(card, [this] { setPartsVisible(false); });
    if (!outcome.saved()) {
        // The attempt may have set cardY and newCardY; they are kept in the loaded draft for the
        // next attempt.
        m_load.draft.cardY = card.cardY;
        m_load.draft.newCardY = card.newCardY;
        // reload means the save found another user's change it will not save over.
        if (outcome.reload) {
            // The other user's version replaces what was typed here.
            m_load = CardLoader(m_context, QDate::currentDate()).run(m_request, m_board);
            applyLoad();
        } else {
            // The user saw the other change and may save over it.
            m_load.draft.rowVersion = card.rowVersion;
        }
        // A failure after an overbooking question answered Yes would leave the
        // modal editor invisible: it always comes back.
        if (outcome.showEditorAgain || outcome.status == SaveOutcome::Status::Failed)
            showAgain();
        // The focus moves below are the editor's own, so they run no leave rules.
        const Quiet quiet(m_quiet);
        if (outcome.focus == EditorFocus::StartTime)
            m_startTime->setFocus(Qt::OtherFocusReason);
        else if (outcome.focus == EditorFocus::ExitButton)
            m_exit->setFocus(Qt::OtherFocusReason);
        return;
    }

    // A successful save closes the editor before the board is refreshed and focused.
    closeEditor();
    m_context.document.placement.bandStackCount = 0;
    m_request.cardRef = 0;
    if (m_commands) {
        m_commands->refreshBoard();
        m_commands->focusBoard();
    }
    // saved is emitted last, after the board has been refreshed, with the reference the save
    // returned.
    emit saved(outcome.ref);
}

void CardEditor::exitEditor()
{
    if (m_closing)
        return;
    // CardExit decides whether the editor may close; when it may not, the editor stays open as it
    // is.
    const ExitOutcome outcome = CardExit::run(m_context, QDate::currentDate());
    if (!outcome.closed)
        return;
    m_request.cardRef = 0;
    closeEditor();
    // The board is refreshed only when the exit asks for it, but gets the focus back in every
    // case.
    if (outcome.refreshBoard && m_commands)
        m_commands->refreshBoard();
    if (m_commands)
        m_commands->focusBoard();
}

void CardEditor::closeEditor()
{
    // m_closing is set first, so closeEvent accepts and the focus-outs caused by closing run no
    // rules.
    m_closing = true;
    // exchange clears the hidden button, so a second close does not clear the board's hidden card
    // again.
    const int button = std::exchange(m_hiddenButton, 0);
    m_request.templateRef = 0;
    if (button > 0 && m_commands)
        m_commands->setHiddenCard(0);
    // The board's refresh may come back (the board's focus and any pause
    // still held elsewhere decide when).
    m_pause.end();
    // The dialog ends as accepted before editorClosed is emitted.
    done(QDialog::Accepted);
    emit editorClosed();
}

void CardEditor::closeEvent(QCloseEvent *event)
{
    // Only a save or X close the editor; it has no other way out.
    if (!m_closing)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void CardEditor::reject()
{
    // Escape leaves the card as X does.
    exitEditor();
}

// --- focus and mouse -------------------------------------------------------------------

int CardEditor::fieldOf(const QObject *object) const
{
    // Fields are numbered 3 to 20; 0 means the object is none of them, which callers test as
    // false.
    for (int n = 3; n <= 20; ++n) {
        if (field(n) == object)
            return n;
    }
    return 0;
}

QComboBox *CardEditor::combo(DropDownRules::Box box) const
{
    return box == DropDownRules::Box::Top ? m_cboTop : m_cboBase;
}

// Fields up to 12 lie on the top part and share cboTop; 13 to 20 share cboBase.
QComboBox *CardEditor::comboFor(int fieldNumber) const { return fieldNumber <= 12 ? m_cboTop : m_cboBase; }

QLineEdit *CardEditor::focusedField() const
{
    return findChild<QLineEdit *>(m_focusedFieldControl);
}

QWidget *CardEditor::control(const QString &name) const { return findChild<QWidget *>(name); }

bool CardEditor::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusOut: {
        const auto *focus = static_cast<QFocusEvent *>(event);
        // No rule runs during a close, during the editor's own messages and focus moves, or for
        // window, popup and menu bar focus changes.
        if (m_closing || m_quiet > 0 || !countsAsLeaving(focus->reason()))
            break;
        // The widget taking the focus, if any; leaveField uses it to tell a field's own list from
        // a real move away.
        QWidget *destination = QApplication::focusWidget();
        // X leaves without saving: nothing is checked on the way to it, so
        // no message can keep the user in a field (an over-long value, an
        // end before its start).
        if (destination == m_exit)
            break;
        if (watched == m_startDate)
            leaveStartDate();
        else if (watched == m_endDate)
            leaveEndDate();
        else if (watched == m_startTime)
            leaveStartTime();
        else if (watched == m_endTime)
            leaveEndTime();
        else if (watched == m_panel)
            leavePanelList();
        else if (watched == m_memo)
            leaveMemo();
        else if (watched == m_cboTop)
            leaveCombo(DropDownRules::Box::Top);
        else if (watched == m_cboBase)
            leaveCombo(DropDownRules::Box::Base);
        else if (const int n = fieldOf(watched))
            leaveField(n, destination);
        break;
    }
    case QEvent::FocusIn: {
        const auto *focus = static_cast<QFocusEvent *>(event);
        // Backtab into a field does not open its list, and neither do window or popup focus
        // changes.
        if (m_closing || focus->reason() == Qt::BacktabFocusReason || !countsAsLeaving(focus->reason()))
            break;
        if (const int n = fieldOf(watched))
            enterField(n);
        break;
    }
    case QEvent::KeyPress:
        if (watched == m_cboTop || watched == m_cboBase) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Only keys that type a character can beep, and only when DropDownRules finds the
            // list's present text calls for it.
            if (!key->text().isEmpty() && DropDownRules::beepsOnKey(static_cast<QComboBox *>(watched)->currentText()))
                m_context.dialogs.beep();
        }
        break;
    case QEvent::MouseButtonPress:
        // Returning true swallows the press, so a list that refuses its text keeps the focus and
        // the save never runs.
        if (watched == m_done && m_done->isEnabled()
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            // The save button asks for validation before it takes the focus.
            for (const auto box : {DropDownRules::Box::Top, DropDownRules::Box::Base}) {
                if (!validateCombo(box))
                    return true;  // the move is cancelled, and with it the click
            }
            // The save button takes Tab focus only, so a click passing validation moves the focus
            // to it here.
            m_done->setFocus(Qt::MouseFocusReason);
        } else if (watched == m_picTop) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // Only presses on the picture's empty space, not on a control over it, open the colour
            // dialog; the press is consumed.
            if (mouse->button() == Qt::LeftButton && !m_picTop->childAt(mouse->position().toPoint())) {
                chooseColour();
                return true;
            }
        }
        break;
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        auto *label = qobject_cast<QLabel *>(watched);
        // The release must lie inside the label, so a press dragged off it opens nothing.
        if (label && mouse->button() == Qt::LeftButton && label->rect().contains(mouse->position().toPoint())) {
            for (int n = 13; n <= 20; ++n) {
                if (m_fieldLabels.at(size_t(n - 3)) == label)
                    openLabel(n);
            }
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void CardEditor::leaveStartDate()
{
    // endDateAfterStart returns the end date to set, if any, given whether the card is new and its
    // start date.
    if (const auto end = FieldRules::endDateAfterStart(m_load.draft.isNew(), m_startDate->date()))
        m_endDate->setDate(*end);
}

void CardEditor::leaveEndDate()
{
    // An end before its start shows the notice and sends the focus back to the start date.
    if (const auto notice = FieldRules::endDateCheck(m_startDate->date(), m_endDate->date()))
        refuseEnd(*notice, m_startDate);
}

void CardEditor::leaveStartTime()
{
    // The session's time-band interval goes into the rule that may move the end time after the
    // start.
    if (const auto end = FieldRules::endTimeAfterStart(m_load.draft.isNew(), m_startTime->time(),
                                                       m_context.session.settings.timeBandInterval))
        m_endTime->setTime(*end);
}

void CardEditor::leaveEndTime()
{
    if (const auto notice = FieldRules::endTimeCheck(m_startTime->time(), m_endTime->time()))
        refuseEnd(*notice, m_startTime);
}

// The notice and showAgain come first; the focus move back to the start is quiet, so the control
// the user had moved to runs no leave rule.
void CardEditor::refuseEnd(const Notice &notice, QWidget *start)
{
    say(notice);
    showAgain();
    const Quiet quiet(m_quiet);
    start->setFocus(Qt::OtherFocusReason);
}

void CardEditor::leavePanelList()
{
    // The panel choice goes straight into the loaded draft, which draft() copies into every save.
    m_load.draft.owningPanel = FieldRules::panelText(m_panel->currentIndex());
}

void CardEditor::leaveField(int n, QWidget *destination)
{
    // The field's drop-down list taking over is not a move away from it.
    if (destination && destination == comboFor(n))
        return;
    // Field 11's text and whether field 12 has a list go into the rule for every field; index 12 -
    // 3 = 9 is field 12.
    const FieldRules::FieldLeave leave =
        FieldRules::leaveField(n, field(n)->text(), field(11)->text(), m_load.fieldHasList.at(12 - 3));
    if (leave.notice)
        say(*leave.notice);
    if (leave.focusField) {
        const Quiet quiet(m_quiet);
        field(leave.focusField)->setFocus(Qt::OtherFocusReason);
    }
}

void CardEditor::leaveMemo()
{
    // Leaving the memo sends a full user on to the save button, but only while it is enabled.
    if (UserRights::isFullUser(m_context.session) && m_done->isEnabled()) {
        const Quiet quiet(m_quiet);
        m_done->setFocus(Qt::OtherFocusReason);
    }
}

void CardEditor::enterField(int n)
{
    const BoardDocument &document = m_context.document;
    // Only fields with a list open one; the list is laid exactly over the field and takes the
    // focus.
    if (!m_load.fieldHasList.at(size_t(n - 3)))
        return;
    const auto box = n <= 12 ? DropDownRules::Box::Top : DropDownRules::Box::Base;
    QComboBox *list = combo(box);
    QLineEdit *text = field(n);
    ErrorReport(m_context).guard(FieldLists::controlName(n), [&] {
        m_focusedFieldControl = FieldLists::controlName(n);
        m_focusedFieldColumn = FieldLists::qualifiedColumn(n);
        list->setGeometry(text->geometry());
        // The list follows its field in the tab order.
        QWidget::setTabOrder(text, list);

        QStringList values;
        const QString fillOperation = box == DropDownRules::Box::Top ? QStringLiteral("KivCard pop cbo Top")
                                                                     : QStringLiteral("KivCard pop cbo Base");
        // The fill has its own guard and operation name, nested inside the field's.
        ErrorReport(m_context).guard(fillOperation, [&] {
            values = FieldLists::values(m_context.db, m_focusedFieldColumn, document.options.ignorePanel1);
        });
        list->clear();
        list->addItems(values);
        // No entry is selected, and the edit text is the field's value, so the list starts out
        // showing what the field held.
        list->setCurrentIndex(-1);
        list->setEditText(text->text());
        list->show();
        list->raise();
        list->setFocus(Qt::OtherFocusReason);
    });
}

bool CardEditor::validateCombo(DropDownRules::Box box)
{
    QComboBox *list = combo(box);
    // A hidden list, or one without the focus, has nothing to check and lets the save click
    // through.
    if (!list->isVisible() || !list->hasFocus())
        return true;
    // applyComboLeave returns true when the list keeps the focus, so the result is inverted: true
    // here means the click may go on.
    return !applyComboLeave(list, DropDownRules::validate(box, list->currentText()));
}

bool CardEditor::applyComboLeave(QComboBox *list, const DropDownRules::Leave &leave)
{
    // A notice replaces the list's text with the rule's text before the message shows.
    if (leave.notice) {
        list->setEditText(leave.text);
        say(*leave.notice);
    }
    // true tells the caller that the focus stays in the list and it must stop.
    if (!leave.keepFocus)
        return false;
    const Quiet quiet(m_quiet);
    list->setFocus(Qt::OtherFocusReason);
    return true;
}

void CardEditor::leaveCombo(DropDownRules::Box box)
{
    QComboBox *list = combo(box);
    if (!list->isVisible())
        return;
    const QString operation =
        box == DropDownRules::Box::Top ? QStringLiteral("cboTop Lost Focus") : QStringLiteral("cboBase Lost Focus");
    ErrorReport(m_context).guard(operation, [&] {
        const DropDownRules::Leave leave = DropDownRules::lostFocus(box, list->currentText());
        if (applyComboLeave(list, leave))
            return;
        {
            // Hiding the list moves the focus; Quiet keeps that from counting as the user's move.
            const Quiet quiet(m_quiet);
            list->hide();
        }
        // The field that opened the list takes the rule's text for the list.
        if (QLineEdit *target = focusedField()) {
            target->setText(leave.text);
            target->show();
        }
        // Leaving field 12's list goes on to field 13 when it is enabled, else to the base part.
        if (box == DropDownRules::Box::Top && m_focusedFieldControl == FieldLists::controlName(12)) {
            QWidget *next = field(13)->isEnabled() ? static_cast<QWidget *>(field(13)) : m_base;
            next->setFocus(Qt::OtherFocusReason);
        }
    });
}

void CardEditor::chooseListEntry(DropDownRules::Box box)
{
    QComboBox *list = combo(box);
    const QString operation =
        box == DropDownRules::Box::Top ? QStringLiteral("cboTop Lost Focus") : QStringLiteral("cboBase Lost Focus");
    ErrorReport(m_context).guard(operation, [&] {
        QLineEdit *target = focusedField();
        if (!target)
            return;
        target->setText(list->currentText());
        target->show();
        const int n = fieldOf(target);
        // The next control taking the focus makes the list lose it, and leaveCombo then copies its
        // text and hides it; the hide below runs quiet.
        if (QWidget *next = control(FieldLists::nextControl(n)))
            next->setFocus(Qt::OtherFocusReason);  // the list's loss of the focus copies and hides it
        const Quiet quiet(m_quiet);
        list->hide();
    });
}

void CardEditor::chooseColour()
{
    const QString title = QStringLiteral("Card ") + m_context.session.colourWord();
    const auto chosen = m_context.dialogs.chooseColour(title, m_colour);
    // Cancel keeps the present colour.
    setColour(chosen.value_or(m_colour));
}

void CardEditor::openLabel(int n)
{
    OpenDocument::open(m_context.dialogs, field(n)->text());
}

void CardEditor::printCard()
{
    if (!m_printer)
        return;
    // The buttons are hidden while printing and shown again after the guarded print returns.
    const QList<QPushButton *> buttons{m_done, m_exit, m_replicate, m_print};
    for (QPushButton *button : buttons)
        button->hide();
    ErrorReport(m_context).guard(QStringLiteral("KivTop Print"), [&] { m_printer->printCard(m_request.cardRef); });
    for (QPushButton *button : buttons)
        button->show();
}

void CardEditor::replicateCard()
{
    ErrorReport(m_context).guard(QStringLiteral("KivTop Replicate"), [&] {
        // A new card must be saved before it can be replicated.
        if (m_load.draft.isNew()) {
            m_context.dialogs.message(QString(), SaveFirstText, MessageIcon::None, MessageButtons::Ok);
            return;
        }
        // The copies are made from the card as it shows now; copies on the
        // board's date redraw the board when the editor is left.
        const QDate boardDate = m_commands ? m_commands->displayedDate() : m_board.date;
        // The dialog receives the card as it shows now, with the board's date when a board is
        // attached, else the date the editor was loaded for.
        ReplicateDialog dialog(m_context, draft(), boardDate, this);
        dialog.exec();
        // The replicate dialog may give the card a new colour, which the editor then shows.
        if (const auto colour = dialog.editorColour())
            setColour(*colour);
    });
    // Runs after the guard, bringing the editor back in front once the replicate dialog has
    // closed.
    showAgain();
}
