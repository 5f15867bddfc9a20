#pragma once

#include "board/reanalyse.h"

#include <QDialog>
#include <QList>


class BoardCommands;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
struct AppContext;

// frmFlip, "Re Analyse the Data": the list of card fields the board can be
// regrouped by. OK re-analyses by the chosen field (ReanalyseBoard); OK with
// nothing chosen says so. The dialog closes after either, and on Cancel.
class FlipDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int WidthTwips = 4680;
    static constexpr int HeightTwips = 3195;

    static inline const QString LoadOperation = QStringLiteral("Loading Flip Form");
    static inline const QString ResizeOperation = QStringLiteral("Flip Form Resize");
    static inline const QString ClickOperation = QStringLiteral("Flip Click");
    static inline const QString NothingChosenTitle = QStringLiteral("Flip data error");
    static inline const QString NothingChosenText = QStringLiteral("You must select something from the drop down list");

    // The dialog's Load: the refresh paused (until the user is back at the
    // board), the field list and the explanation.
    FlipDialog(AppContext &context, BoardCommands &board, QWidget *parent = nullptr);

    // Toolbar button 7: refused once the board is re-analysed, else the
    // dialog shown over the board's dialog parent (modeless; it deletes
    // itself when closed). Returns the dialog, or nullptr when refused.
    static FlipDialog *open(AppContext &context, BoardCommands &board);

    const QList<FlipFieldEntry> &fields() const { return m_fields; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void okClicked();

    AppContext &m_context;
    BoardCommands &m_board;
    QList<FlipFieldEntry> m_fields;
    QGroupBox *m_frame = nullptr;
    QLabel *m_label = nullptr;
    QComboBox *m_fieldBox = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_ok = nullptr;
};
