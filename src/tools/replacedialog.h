#pragma once

#include "board/refreshpause.h"

#include "tools/replacecommand.h"

#include <QDialog>

class BoardCommands;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
struct AppContext;

// frmReplace, "KivCards Find and Replace": one field of many cards changed at
// once. The dialog gathers the field, the date and panel restrictions, the
// find and replace texts and the empty-field options; ReplaceCommand does the
// rest. It stays open after a replace; Cancel closes it.
class ReplaceDialog : public QDialog {
    Q_OBJECT
public:
    // panelHeadings: the captions of the board's panels, panel 1 first.
    ReplaceDialog(AppContext &context, BoardCommands &board, const QStringList &panelHeadings,
                  QWidget *parent = nullptr);

    // Runs the dialog modally.
    static void open(AppContext &context, BoardCommands &board, const QStringList &panelHeadings, QWidget *parent);

    // What the controls hold now.
    ReplaceRequest request() const;
    const QList<ReplaceField> &fields() const { return m_fields; }

    // The buttons: Cancel, OK and Clear.
    void pressOk();
    void pressClear();

    static inline const QString Caption = QStringLiteral("KivCards Find and Replace");
    static inline const QString LengthTitle = QStringLiteral("Find and Replace Replace Length");
    static inline const QString LengthText = QStringLiteral("The length of this field is too long");

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void layOut();
    void load(const QStringList &panelHeadings);
    void fieldChosen(int index);
    void emptyOptionChosen();
    bool replaceKey(QKeyEvent *event);
    bool leavingReplace();
    const ReplaceField *chosenField() const;

    AppContext &m_context;
    BoardCommands &m_board;
    RefreshPause m_pause;  // while the dialog is up
    QList<ReplaceField> m_fields;
    bool m_checkingLength = false;
    QString m_refusedReplace;  // the replacement last refused on leaving its box

    QFrame *m_frame = nullptr;
    QLabel *m_instruction = nullptr;
    QCheckBox *m_useDate = nullptr;
    QCheckBox *m_usePanel = nullptr;
    QComboBox *m_fieldList = nullptr;
    QComboBox *m_panelList = nullptr;
    QRadioButton *m_findEmpty = nullptr;
    QRadioButton *m_replaceEmpty = nullptr;
    QLabel *m_userView = nullptr;
    QLabel *m_systemView = nullptr;
    QLabel *m_findLabel = nullptr;
    QLineEdit *m_find = nullptr;
    QLabel *m_replaceLabel = nullptr;
    QLineEdit *m_replace = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_clearButton = nullptr;
};
