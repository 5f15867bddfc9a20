#pragma once

#include "board/reanalyse.h"

#include <QDialog>
#include <QList>

#include <functional>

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

    // The dialog's Load: the field list and the explanation. suspendRefresh
    // stops the board's timed refresh while the dialog is up.
    FlipDialog(AppContext &context, ReanalyseBoard::Hooks hooks, const std::function<void()> &suspendRefresh,
               QWidget *parent = nullptr);

    // Toolbar button 7: refused once the board is re-analysed, else the
    // dialog shown (modeless; it deletes itself when closed). Returns the
    // dialog, or nullptr when refused or when it could not load.
    static FlipDialog *open(AppContext &context, ReanalyseBoard::Hooks hooks,
                            const std::function<void()> &suspendRefresh, QWidget *parent);

    const QList<FlipFieldEntry> &fields() const { return m_fields; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void okClicked();

    AppContext &m_context;
    ReanalyseBoard::Hooks m_hooks;
    QList<FlipFieldEntry> m_fields;
    QGroupBox *m_frame = nullptr;
    QLabel *m_label = nullptr;
    QComboBox *m_fieldBox = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_ok = nullptr;
};
