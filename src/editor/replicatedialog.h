#pragma once

#include "editor/carddraft.h"
#include "editor/replicaterun.h"

#include <QDialog>

#include <array>
#include <optional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
struct AppContext;

// frmReplicate, "Replicate a KivCard": the seven options (optRep0..6), the
// starting date (DTPickerRep), the number box (txtOccs under lblOccs),
// "Warn of Conflicts" (chkRep), Cancel (cmdRep0) and OK (cmdRep1). It only
// gathers the choice; ReplicateRun does the work. OK closes the dialog after
// a complete run; a run stopped by a check or a No leaves it open.
class ReplicateDialog : public QDialog {
    Q_OBJECT
public:
    // card: the editor's card as it shows now; boardDate: the board's date.
    ReplicateDialog(AppContext &context, const CardDraft &card, const QDate &boardDate, QWidget *parent = nullptr);

    ReplicateRequest request() const;
    // The completed colour the editor turns to once a completed card was copied.
    std::optional<quint32> editorColour() const { return m_editorColour; }
    // Every copy written while the dialog was open.
    const QList<qint64> &created() const { return m_created; }

    void choose(ReplicateOption option);
    void replicate();  // cmdRep(1), OK

    static inline const QString Title = QStringLiteral("Replicate a KivCard");

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build();
    bool countKey(const QString &keyText);
    void leaveCount();

    AppContext &m_context;
    CardDraft m_card;
    QDate m_boardDate;
    ReplicateOption m_option = ReplicateOption::JustOne;
    std::optional<quint32> m_editorColour;
    QList<qint64> m_created;
    bool m_countRefused = false;  // the last move out of txtOccs was refused
    bool m_leaving = false;

    std::array<QRadioButton *, ReplicateRules::OptionCount> m_options{};
    QDateEdit *m_from = nullptr;
    QLabel *m_dateLabel = nullptr;
    QLineEdit *m_count = nullptr;
    QLabel *m_countLabel = nullptr;
    QCheckBox *m_warn = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_ok = nullptr;
};
