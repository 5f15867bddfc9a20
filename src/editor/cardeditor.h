#pragma once

#include "editor/cardloader.h"
#include "editor/dropdownlists.h"

#include "board/refreshpause.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <functional>

class BoardCommands;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTimeEdit;
class QTimer;
struct AppContext;
struct Notice;

// PrintCardReport for the editor's print button: the main window's reports.
class CardPrinter {
public:
    virtual ~CardPrinter() = default;
    virtual void printCard(qint64 ref) = 0;
};

// The card editor: a paper T card floating over the board. One frameless
// window draws both parts of the card and their shadows: the top part
// frmKivTop (dates, times, the panel list, Removed and Complete, Kiv3..Kiv12
// and the X / replicate / print / done buttons on picKivTop) and the lower
// part frmKivBase hanging below it (Kiv13..Kiv20 and the memo on picKivBase),
// each with its dark shadow (frmTopShadow, frmBaseShadow) behind it. It is
// modal over the board and the main window and closes only by a save or by X.
//
// The rules it works with are plain classes: CardLoader (the Load), CardSave
// and CardExit (the two ways out), FieldRules and DropDownRules (what the
// controls do), OpenDocument (the lower labels).
class CardEditor : public QDialog {
    Q_OBJECT
public:
    // Opening the editor. The board the editor floats over (none in some
    // tests): its refresh paused while the editor is open, RefreshBoard after
    // a save (and after an exit that follows a replication on the board's
    // date), the opened card's button shown again and the focus back to the
    // board's txtDummy when it closes. Without a printer btnPrint stays
    // disabled. Each loads it, places it over frame (the main
    // window; nullptr puts it at the screen's origin), shows it and returns
    // it, or returns nullptr when the opening is refused (flip mode). The
    // editor deletes itself when it closes.

    // position is the board's press on a panel (its height and time), which
    // a new card takes.

    // A card pressed on the board with the open button: the request names
    // the card the board shows on the button; the button stays hidden
    // (hiddenButton) until the editor closes.
    static CardEditor *openCardButton(AppContext &context, QWidget *frame, const EditorBoard &board, int cardButton,
                                      BoardCommands *commands = nullptr, CardPrinter *printer = nullptr,
                                      PanelPoint position = {});
    // A card given by its reference (a row of the Find dialog).
    static CardEditor *openCard(AppContext &context, QWidget *frame, const EditorBoard &board, qint64 ref,
                                BoardCommands *commands = nullptr, CardPrinter *printer = nullptr,
                                PanelPoint position = {});
    // A new card in a panel: a double-click on panel (its height and time
    // come from the press before it), or toolbar button 5 with panel 1.
    // Refused in flip mode with "Sorry No Creation during Flip mode".
    static CardEditor *openNewCard(AppContext &context, QWidget *frame, const EditorBoard &board, int panel,
                                   BoardCommands *commands = nullptr, CardPrinter *printer = nullptr,
                                   PanelPoint position = {});
    // A new card filled from the template card templateRef (fast create).
    // Refused in flip mode with "Fast Card Create Not allowed in Flip mode".
    static CardEditor *openFromTemplate(AppContext &context, QWidget *frame, const EditorBoard &board,
                                        qint64 templateRef, BoardCommands *commands = nullptr,
                                        CardPrinter *printer = nullptr, PanelPoint position = {});

    static inline const QString NoCreationTitle = QStringLiteral("Sorry No Creation during Flip mode");
    static inline const QString NoCreationText = QStringLiteral("It is inadvisable to Create KivCards in Re Analyse mode");
    static inline const QString NoFastCreateText = QStringLiteral("Fast Card Create Not allowed in Flip mode");
    static inline const QString SaveFirstText = QStringLiteral("You must save the card first");

    CardEditor(AppContext &context, BoardCommands *commands, CardPrinter *printer, QWidget *frame = nullptr);
    ~CardEditor() override;

    // Runs the Load for the request (the card, the template or the new
    // card's panel and position) and fills the controls.
    void load(const EditorRequest &request, const EditorBoard &board);
    // Moves the editor to its place over frame's inner area and shows it.
    void showOver(QWidget *frame);

    // The card as the controls hold it now.
    CardDraft draft() const;
    const EditorLoad &loaded() const { return m_load; }
    // What the editor was asked to open; cardRef is the card it shows (the
    // template's for a template) until the editor is left.
    const EditorRequest &request() const { return m_request; }
    // The board's card button hidden while the editor is open (0: none).
    int hiddenButton() const { return m_hiddenButton; }
    // The field whose drop-down list was filled last: its control and column.
    const QString &focusedFieldControl() const { return m_focusedFieldControl; }
    const QString &focusedFieldColumn() const { return m_focusedFieldColumn; }
    quint32 cardColour() const { return m_colour; }

    // btnDone and btnExit.
    void save();
    void exitEditor();
    // btnHistory: the card's changes; a version chosen there is restored.
    void showHistory();
    // Puts the card's state before the change entryId into the controls; the
    // next save writes it back (recorded as a restore).
    void restoreVersion(qint64 entryId);

signals:
    void saved(qint64 ref);
    void editorClosed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    enum class Part { Top, Base };

    static void showDate(QDateEdit *picker, const QDate &date, const QString &unreadable);
    static QString unreadableShown(const QDateEdit *picker);

    void build();
    void buildTop();
    void buildBase();
    void setTabChain();
    void applyLoad();
    void setColour(quint32 colour);
    // Chooses the editor's font: see EditorText.
    void fitText();
    bool textFits(const QFont &font) const;
    void setPartsVisible(bool visible);
    void showAgain();
    void closeEditor();
    // An editor whose card was gone at its Load: closed unshown, the board
    // redrawn; always nullptr.
    static CardEditor *discardUnshown(CardEditor *editor);
    // Keeps the card lock alive while the editor holds it (see CardLock).
    void startLockRefresh();
    void refreshLock();
    void say(const Notice &notice);

    // Focus handlers.
    void leaveStartDate();
    void leaveEndDate();
    void leaveStartTime();
    void leaveEndTime();
    // An end before its start: the notice is given and the start takes the
    // focus back.
    void refuseEnd(const Notice &notice, QWidget *start);
    void leavePanelList();
    void leaveField(int field, QWidget *destination);
    void leaveMemo();
    void enterField(int field);
    void leaveCombo(DropDownRules::Box box);
    bool validateCombo(DropDownRules::Box box);
    // Shows what the rules say on leaving a drop-down list: its corrected
    // text and the notice. True when the list keeps the focus.
    bool applyComboLeave(QComboBox *list, const DropDownRules::Leave &leave);
    void chooseListEntry(DropDownRules::Box box);
    void chooseColour();
    void openLabel(int field);
    void printCard();
    void replicateCard();

    int fieldOf(const QObject *object) const;
    QLineEdit *field(int n) const { return m_fields.at(size_t(n - 3)); }
    QComboBox *comboFor(int field) const;
    QComboBox *combo(DropDownRules::Box box) const;
    QLineEdit *focusedField() const;
    // The window takes this size: the card's own, or less with scroll bars.
    void fitWindow(const QSize &size);
    QWidget *control(const QString &name) const;

    AppContext &m_context;
    BoardCommands *m_commands = nullptr;
    CardPrinter *m_printer = nullptr;
    RefreshPause m_pause;  // while the editor is open
    EditorBoard m_board;
    EditorRequest m_request;
    EditorLoad m_load;
    int m_hiddenButton = 0;
    QString m_focusedFieldControl;
    QString m_focusedFieldColumn;
    quint32 m_colour = 0;
    bool m_closing = false;
    int m_quiet = 0;  // > 0 while a handler shows a message or moves the focus itself

    QWidget *m_sheet = nullptr;          // the card's parts and shadows
    QScrollArea *m_scroller = nullptr;   // around m_sheet on a screen too small for it
    QWidget *m_topShadow = nullptr;
    QWidget *m_baseShadow = nullptr;
    QFrame *m_top = nullptr;
    QFrame *m_base = nullptr;
    QWidget *m_picTop = nullptr;
    QWidget *m_picBase = nullptr;
    QDateEdit *m_startDate = nullptr;
    QDateEdit *m_endDate = nullptr;
    QTimeEdit *m_startTime = nullptr;
    QTimeEdit *m_endTime = nullptr;
    QComboBox *m_panel = nullptr;
    QCheckBox *m_removed = nullptr;    // Check2
    QCheckBox *m_completed = nullptr;  // Check1
    QPushButton *m_exit = nullptr;
    QPushButton *m_replicate = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_history = nullptr;
    // The card history's name for the next save.
    QString m_saveKind;
    QPushButton *m_done = nullptr;
    std::array<QLineEdit *, 18> m_fields{};
    std::array<QLabel *, 18> m_fieldLabels{};
    QPlainTextEdit *m_memo = nullptr;
    QLabel *m_viewOnly = nullptr;  // lblViewOnly: says why the card cannot be saved
    QTimer *m_lockRefresh = nullptr;
    QComboBox *m_cboTop = nullptr;
    QComboBox *m_cboBase = nullptr;
};
